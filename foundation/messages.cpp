/*
 * Sends every notice and question through one answering step: a hook set by SetMessageHook comes
 * first, then a presenter, and with neither the text goes to the log. ShowNotice, Ask and AskText
 * build a MessageRequest with translated text and buttons and read back the MessageAnswer. The
 * name checks decide which typed names AskText turns into an empty answer.
 */
#include "foundation/messages.h"

#include <QtDebug>

#include "foundation/textutil.h"

namespace {

MessageHook& Hook()
{
    static MessageHook hook;
    return hook;
}

MessageHook& Presenter()
{
    static MessageHook presenter;
    return presenter;
}

// No window can exist: a message goes to the log and a question counts as closed.
MessageAnswer LogOnly(const MessageRequest& request)
{
    qWarning().noquote() << request.text;
    MessageAnswer answer;
    // Only the check state is carried over; the other answer fields keep their defaults.
    answer.checked = request.checked;
    return answer;
}

MessageAnswer Answer(const MessageRequest& request)
{
    // The hook is asked before the presenter, so it answers even while a window presenter is
    // installed.
    if (Hook())
        return Hook()(request);
    if (Presenter())
        return Presenter()(request);
    return LogOnly(request);
}

}  // namespace

void SetMessageHook(MessageHook hook)
{
    Hook() = std::move(hook);
}

void SetMessagePresenter(MessageHook presenter)
{
    Presenter() = std::move(presenter);
}

bool IsForbiddenName(const QString& text, const QStringList& forbidden)
{
    const QString name = text.trimmed();
    for (const QString& f : forbidden) {
        // Both sides are trimmed and case is ignored: " Main " matches "main".
        if (name.compare(f.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool IsRefusedName(const QString& text, const QStringList& forbidden)
{
    return text.trimmed().isEmpty() || IsForbiddenName(text, forbidden);
}

void ShowNotice(const QString& text, bool translate, const QString& buttonCaption)
{
    MessageRequest request;
    request.text = translate ? Translate(text) : text;
    request.buttons = QStringList{Translate(buttonCaption)};
    Answer(request);
}

int Ask(const QString& text, bool translate, const QString& firstCaption,
        const QString& secondCaption)
{
    MessageRequest request;
    request.text = translate ? Translate(text) : text;
    request.buttons = QStringList{Translate(firstCaption), Translate(secondCaption)};
    return Answer(request).result;
}

QString AskText(const QString& title, const QStringList& forbiddenNames,
                const QString& initialText, const QString& checkCaption, bool checked,
                bool numbersOnly)
{
    MessageRequest request;
    request.text = Translate(title);
    request.buttons = QStringList{Translate(NL("OK")), Translate(NL("Annuleren"))};
    request.asksText = true;
    request.initialText = initialText;
    request.checkCaption = checkCaption.isEmpty() ? QString() : Translate(checkCaption);
    request.checked = checked;
    request.forbiddenNames = forbiddenNames;
    request.numbersOnly = numbersOnly;
    const MessageAnswer a = Answer(request);

    // A name counts only with the first button and when it is neither blank nor forbidden;
    // otherwise the name part is empty.
    const bool accepted = a.result == AskFirst && !IsRefusedName(a.text, forbiddenNames);
    QString result = accepted ? a.text.trimmed() : QString();
    // With a check box, "|" and the check state are appended even to a refused name, so "|" plus
    // the state alone still reports the box.
    if (!checkCaption.isEmpty())
        result += QLatin1Char('|') + BoolText(a.checked);
    return result;
}
