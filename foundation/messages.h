#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "foundation/translate.h"

// Results of Ask, as the program has always compared them.
constexpr int AskFirst = 1;
constexpr int AskSecond = 7;
constexpr int AskClosed = 2;

// Shown texts, as asked; and what the user did. Lets tests and batch tools answer the dialogs
// without a window.
struct MessageRequest
{
    QString text;          // translated when asked
    QStringList buttons;   // translated captions
    bool asksText = false; // AskText
    QString initialText;
    QString checkCaption;
    bool checked = false;
    QStringList forbiddenNames;
    bool numbersOnly = false;
};
struct MessageAnswer
{
    int result = AskClosed;
    QString text;
    bool checked = false;
};
using MessageHook = std::function<MessageAnswer(const MessageRequest&)>;
// While set, ShowNotice, Ask and AskText call the hook instead of showing a window. AskText
// still refuses a forbidden or empty answer (it then counts as cancelled).
void SetMessageHook(MessageHook hook);
// What answers when no hook is set: the message window of the widgets library. Without either
// (command-line tools) a message goes to the log and a question counts as closed.
void SetMessagePresenter(MessageHook presenter);

// AskText's check: an empty text, or one of the forbidden names (case and blanks ignored).
bool IsForbiddenName(const QString& text, const QStringList& forbidden);
bool IsRefusedName(const QString& text, const QStringList& forbidden);

void ShowNotice(const QString& text, bool translate = true,
                const QString& buttonCaption = NL("OK"));
// 1 for the first button, 7 for the second, 2 when the window is closed otherwise.
int Ask(const QString& text, bool translate = true, const QString& firstCaption = NL("Ja"),
        const QString& secondCaption = NL("Nee"));
// The trimmed text on OK, an empty text otherwise; with a check box caption, "|TRUE" or
// "|FALSE" for its state follows in both cases.
QString AskText(const QString& title, const QStringList& forbiddenNames = {},
                const QString& initialText = {}, const QString& checkCaption = {},
                bool checked = false, bool numbersOnly = false);
