#pragma once

#include <QString>
#include <QStringList>

struct MessageRequest;

// A name question that offers names to pick from while any other name may still be typed. It is
// AskText with the names alongside: the same hook and window answer it, so a hook that answers
// AskText answers this too; the message window shows the names as an editable list.

// As AskText: the trimmed name on OK, an empty text otherwise.
QString AskChoice(const QString& title, const QStringList& choices, const QString& initialText = {});

// The names offered with the request: those of the AskChoice being asked when the request is
// its question, none for any other message. For the window and for hooks.
QStringList OfferedChoices(const MessageRequest& request);
