/*
 * Counts the euro change for a cash payment in some currency and splits it into notes and coins,
 * largest first; the user's message is built from that result.
 */
#include "documents/cashchange.h"

#include "documents/money.h"
#include "foundation/numbers.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <cmath>

namespace {

// Note and coin values in cents, largest first, as the greedy split needs.
constexpr qint64 kPieces[] = {50000, 20000, 10000, 5000, 2000, 1000, 500, 200, 100, 50, 20, 10, 5, 2, 1};

qint64 Cents(double amount)
{
    return std::llround(RoundHalfEven(2, amount) * 100.0);
}

QString Amount(qint64 cents)
{
    return FormatFloat(double(cents) / 100.0, 2);
}

} // namespace

std::optional<CashChange> CountCashChange(double dueEuro, double paid, const CurrencyRecord& currency)
{
    if (!currency.HasRate())
        return std::nullopt;
    CashChange change;
    change.dueCents = Cents(dueEuro);
    change.paid = paid;
    change.currency = currency.code;
    // Paid becomes euro by dividing by the rate and is then rounded ties to even; an underpayment
    // gives a negative change and no pieces.
    change.changeCents = Cents(paid / currency.rate - dueEuro);
    qint64 rest = change.changeCents;
    for (qint64 piece : kPieces) {
        if (rest < piece)
            continue;
        // For example, 9667 cents takes 50.00, 2 x 20.00, 5.00, 1.00, 0.50, 0.10, 0.05 and 0.02.
        change.pieces.append({rest / piece, piece});
        rest %= piece;
    }
    return change;
}

QString CashChangeText(const CashChange& change)
{
    QStringList lines;
    lines << FillPlaceholders(Translate(NL("Te betalen:      %s EUR")), {Amount(change.dueCents)})
          << FillPlaceholders(Translate(NL("Betaald:         %s %s")), {FormatFloat(change.paid, 2), change.currency})
          << FillPlaceholders(Translate(NL("Terug te geven:  %s EUR")), {Amount(change.changeCents)}) << QString();
    for (const ChangePiece& piece : change.pieces)
        lines << QString::number(piece.count) + Amount(piece.cents).rightJustified(15);
    return lines.join(QLatin1Char('\n'));
}

QString PreferredChangeCurrency(const QString& mainCurrency, const QString& alternativeCurrency)
{
    return IsEuroCode(mainCurrency) ? alternativeCurrency : mainCurrency;
}
