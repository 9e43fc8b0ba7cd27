#pragma once

#include <QElapsedTimer>
#include <QString>

#include "foundation/translate.h"

// Where a long loop's progress is shown. The widgets library installs the progress window;
// without a display (command-line tools, core tests) loops run unseen and never stop early.
class ProgressDisplay
{
public:
    virtual ~ProgressDisplay() = default;
    // The caption is already translated.
    virtual void Show(const QString& caption, int maximum) = 0;
    virtual void SetPosition(int position) = 0;
    virtual void Step() = 0;
    virtual bool StopRequested() const = 0;
    virtual void Hide() = 0;
};

void SetProgressDisplay(ProgressDisplay* display);
ProgressDisplay* CurrentProgressDisplay();

// Runs a loop under the progress display: shown on creation, hidden on destruction. Pending
// events are handled at every step, so the user can ask to stop.
//
//     ProgressRun progress(NL("Selectie opbouwen"), rows.size());
//     for (const auto& row : rows) {
//         if (!progress.Step())
//             break;
//         ...
//     }
class ProgressRun
{
public:
    ProgressRun(const QString& caption, int maximum, bool translate = true);
    ~ProgressRun();
    ProgressRun(const ProgressRun&) = delete;
    ProgressRun& operator=(const ProgressRun&) = delete;

    // Advances one step, lets the window handle pending input and tells whether to go on.
    bool Step();
    // Moves to a position (clamped by the display); false when the user asked to stop.
    bool SetPosition(int position);
    // Lets pending input be handled without advancing; false when the user asked to stop.
    bool KeepGoing();
    // Step() for loops of many quick steps: pending input is handled at most every 50 ms, the
    // stop asked for is still seen at the next step.
    bool Advance();
    bool Stopped() const;

private:
    ProgressDisplay* m_display;
    QElapsedTimer m_sinceEvents;
};
