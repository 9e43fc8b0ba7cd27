/*
 * Caps the text at kMessageLimit on every change by deleting the overflow just before the cursor,
 * which is where typed or pasted text lands.
 */
#include "calendar/windows/messageedit.h"

#include "calendar/appointment.h"

TMessageEdit::TMessageEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &TMessageEdit::KeepWithinLimit);
}

void TMessageEdit::KeepWithinLimit()
{
    const QString text = toPlainText();
    if (text.size() <= kMessageLimit)
        return;
    // Typing or pasting past the limit: what does not fit is dropped where it was inserted.
    QTextCursor cursor = textCursor();
    const int position = qMin(cursor.position(), kMessageLimit);
    const int excess = int(text.size()) - kMessageLimit;
    // With the text 5 over the limit and the cursor at 40, characters 35 to 39 are removed, and
    // the cursor then goes back to no further than the limit.
    const int from = qMax(0, cursor.position() - excess);
    cursor.setPosition(from);
    cursor.setPosition(from + excess, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.setPosition(qMin(position, int(toPlainText().size())));
    setTextCursor(cursor);
}
