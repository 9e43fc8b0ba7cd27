/*
 * Offers a list of names with a text question. The current question and its names sit in one
 * static slot, which OfferedChoices reads while AskText is being answered.
 */
#include "foundation/askchoice.h"

#include "foundation/messages.h"

#include <utility>

namespace {

// The question being asked (its translated title) and the names it offers.
struct Offer
{
    QString question;
    QStringList choices;
};

Offer& Current()
{
    static Offer offer;
    return offer;
}

} // namespace

QString AskChoice(const QString& title, const QStringList& choices, const QString& initialText)
{
    // The offer is exchanged and then restored, so an AskChoice asked from inside a hook or window
    // puts the outer offer back when it returns.
    const Offer outer = std::exchange(Current(), Offer{Translate(title), choices});
    const QString answer = AskText(title, {}, initialText);
    Current() = outer;
    return answer;
}

QStringList OfferedChoices(const MessageRequest& request)
{
    if (!request.asksText || request.text != Current().question)
        return {};
    return Current().choices;
}
