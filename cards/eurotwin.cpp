/*
 * Links a price field to its euro twin. EuroTwinField names the twin by adding or dropping a
 * trailing "E". EuroTwinValue converts a typed amount through the CurrencyBook: toward euro for
 * the price kind, and from euro for the euro price kind.
 */
#include "cards/eurotwin.h"

#include "cards/fieldbuttonrules.h"
#include "documents/currency.h"
#include "foundation/numbers.h"

#include <cmath>

QString EuroTwinField(const QString& fieldName, int kind)
{
    if (kind == KindPrice)
        return fieldName + QLatin1Char('E');
    // The size check keeps a one-character name of kind 123 from giving an empty twin name.
    if (kind == KindEuroPrice && fieldName.size() > 1)
        return fieldName.left(fieldName.size() - 1);
    return QString();
}

QVariant EuroTwinValue(const CurrencyBook& book, const QString& currency, int kind, const QString& typed)
{
    const QString text = typed.trimmed();
    // Empty text counts as 0. Text that FloatOrDefault cannot read yields NaN, which the next test
    // turns into a null QVariant.
    const double amount = text.isEmpty() ? 0.0 : FloatOrDefault(text, std::nan(""));
    if (std::isnan(amount))
        return QVariant();
    if (amount == 0.0)
        return 0.0;
    // Find, not Lookup: this runs on every key, a missing rate must not ask each time.
    const CurrencyRecord record = book.Find(currency);
    // A euro currency needs no rate of its own, so only a non-euro currency without a rate clears
    // the twin.
    if (!IsEuroCode(currency) && !record.HasRate())
        return QVariant();
    const QString euro = QStringLiteral("EUR");
    return kind == KindPrice ? book.ConvertAmount(currency, euro, amount)
                             : book.ConvertAmount(euro, currency, amount);
}
