#pragma once

#include <QPlainTextEdit>

// The message box of an appointment: it stops at the length the calendar keeps, so nothing is
// cut without the user seeing it.
class TMessageEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TMessageEdit(QWidget* parent = nullptr);

private:
    void KeepWithinLimit();
};
