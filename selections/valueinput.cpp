/*
 * Checks the whole edited text against the field type: integer types keep only digits, float and
 * money also allow one separator, and any other type passes unchanged.
 */
#include "selections/valueinput.h"

#include "selections/searchfields.h"

namespace {

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

bool AcceptValueInput(int type, QString* text, QChar decimalSeparator)
{
    const bool integer = type == sfSmallInt || type == sfInteger || type == sfAutoInc;
    const bool decimal = type == sfFloat || type == sfMoney;
    if (!integer && !decimal)
        return true;
    QString accepted;
    accepted.reserve(text->size());
    bool separator = false;
    for (const QChar c : *text) {
        if (IsDigit(c)) {
            accepted += c;
        } else if (decimal && (c == QLatin1Char(',') || c == QLatin1Char('.') || c == decimalSeparator)) {
            if (separator)
                return false;
            separator = true;
            // Any of ',', '.' or the caller's separator is stored as the caller's separator, so
            // with ',' the input "1.5" becomes "1,5". "1.5.2" is refused at the second separator
            // and *text stays as it was.
            accepted += decimalSeparator;
        } else {
            return false;
        }
    }
    *text = accepted;
    return true;
}
