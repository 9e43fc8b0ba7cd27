/*
 * One process-wide display pointer, set by SetProgressDisplay, is picked up by each ProgressRun
 * when it is created. The run forwards show, step and hide to that display and runs the event loop
 * so that a stop request can arrive.
 */
#include "foundation/progress.h"

#include <QCoreApplication>

namespace {

constexpr qint64 kAdvanceEventsMs = 50;

ProgressDisplay*& Display()
{
    static ProgressDisplay* display = nullptr;
    return display;
}

}  // namespace

void SetProgressDisplay(ProgressDisplay* display)
{
    Display() = display;
}

ProgressDisplay* CurrentProgressDisplay()
{
    return Display();
}

// The display is captured here, so installing another one during the run leaves this run on the
// old one.
ProgressRun::ProgressRun(const QString& caption, int maximum, bool translate)
    : m_display(Display())
{
    if (!m_display)
        return;
    m_display->Show(translate ? Translate(caption) : caption, maximum);
    QCoreApplication::processEvents();
}

ProgressRun::~ProgressRun()
{
    if (m_display)
        m_display->Hide();
}

bool ProgressRun::Step()
{
    if (m_display)
        m_display->Step();
    return KeepGoing();
}

bool ProgressRun::SetPosition(int position)
{
    if (m_display)
        m_display->SetPosition(position);
    return KeepGoing();
}

bool ProgressRun::KeepGoing()
{
    QCoreApplication::processEvents();
    m_sinceEvents.start();
    return !Stopped();
}

// The timer is invalid until the first KeepGoing, so the first Advance always handles events. With
// steps 10 ms apart, later calls handle events about every fifth step.
bool ProgressRun::Advance()
{
    if (m_display)
        m_display->Step();
    if (!m_sinceEvents.isValid() || m_sinceEvents.elapsed() >= kAdvanceEventsMs)
        return KeepGoing();
    return !Stopped();
}

bool ProgressRun::Stopped() const
{
    return m_display && m_display->StopRequested();
}
