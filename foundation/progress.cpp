#include "foundation/progress.h"

#include <QCoreApplication>

namespace {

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
    return !Stopped();
}

bool ProgressRun::Stopped() const
{
    return m_display && m_display->StopRequested();
}
