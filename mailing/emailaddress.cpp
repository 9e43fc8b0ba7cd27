/*
 * Checks a contact's address with plain character tests rather than a full address grammar.
 */
#include "mailing/emailaddress.h"

namespace {

bool IsAsciiPunctuation(char16_t c)
{
    // Printable ASCII other than letters and digits, plus 127: "a@b." fails on its end, ".a@b" on
    // its start, while "_a@b" passes.
    return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 127);
}

bool IsControl(QChar c)
{
    return c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
           || c.category() == QChar::Separator_Paragraph;
}

} // namespace

bool IsValidEmailAddress(const QString& address)
{
    if (address.isEmpty() || address.count(QLatin1Char('@')) != 1)
        return false;
    for (const QChar c : address) {
        if (c == QLatin1Char(' ') || IsControl(c))
            return false;
    }
    if (IsAsciiPunctuation(address.back().unicode()))
        return false;
    const char16_t first = address.front().unicode();
    return first == u'-' || first == u'_' || !IsAsciiPunctuation(first);
}
