/*
 * Classifies recipient entries and checks addresses with a character-level rule.
 * IsValidMailAddress is the shared test. ParseMailEntry tries a bracketed literal first, then a
 * bare address, then "name <address>", and leaves anything else as a Name. SplitAddressField only
 * cuts a field on ';' and does no checking.
 */
#include "mailing/mailaddress.h"

#include <QRegularExpression>

namespace {

bool IsAsciiPunctuation(QChar c)
{
    const ushort u = c.unicode();
    // Code points 33-47, 58-64, 91-96 and 123-127 are the ASCII characters that are not letters,
    // digits, space or control characters, plus DEL.
    return (u >= 33 && u <= 47) || (u >= 58 && u <= 64) || (u >= 91 && u <= 96) || (u >= 123 && u <= 127);
}

bool IsForbiddenFirst(QChar c)
{
    const ushort u = c.unicode();
    // The same set without 45 ('-') and 95 ('_'), so an address may start with either of those
    // two.
    return (u >= 33 && u <= 44) || u == 46 || u == 47 || (u >= 58 && u <= 64) || (u >= 91 && u <= 94)
           || u == 96 || (u >= 123 && u <= 127);
}

bool HasControlOrBracket(const QString& text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // C0 controls, DEL, C1 controls (0x80-0x9F) and the Unicode line and paragraph separators
        // are refused along with the angle brackets.
        if (u < 32 || u == 127 || (u >= 0x80 && u < 0xA0) || c == u'<' || c == u'>'
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return true;
    }
    return false;
}

} // namespace

bool IsValidMailAddress(const QString& address)
{
    if (address.isEmpty() || HasControlOrBracket(address))
        return false;
    if (IsAsciiPunctuation(address.back()) || IsForbiddenFirst(address.front()))
        return false;
    return address.count(u'@') == 1 && !address.contains(u' ');
}

MailEntry ParseMailEntry(const QString& entry)
{
    MailEntry result;
    result.text = entry.trimmed();
    // Matches a literal only when the whole text is "[type:value]". The type may hold no ':' or
    // brackets and the value no brackets, so "[FAX:0123]" gives type FAX and value 0123.
    static const QRegularExpression literal(QStringLiteral("^\\[([^:\\]\\[]*):([^\\]\\[]*)\\]$"));
    // The greedy (.*) takes everything up to the last '<', so the address is whatever is inside
    // the final angle brackets.
    static const QRegularExpression named(QStringLiteral("^(.*)<([^<>]*)>$"));
    if (const auto m = literal.match(result.text); m.hasMatch()) {
        result.kind = MailEntryKind::Literal;
        result.literalType = m.captured(1).trimmed().toUpper();
        result.literalValue = m.captured(2).trimmed();
    } else if (IsValidMailAddress(result.text)) {
        result.kind = MailEntryKind::Address;
        result.mailbox.address = result.text;
    } else if (const auto n = named.match(result.text); n.hasMatch() && IsValidMailAddress(n.captured(2).trimmed())) {
        result.kind = MailEntryKind::NamedAddress;
        QString name = n.captured(1).trimmed();
        // Surrounding double quotes are dropped, so a quoted "Jan" becomes Jan. A single '"' is
        // kept, because the name must be at least 2 characters long.
        if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
            name = name.mid(1, name.size() - 2);
        result.mailbox = {name, n.captured(2).trimmed()};
    }
    return result;
}

QStringList SplitAddressField(const QString& field)
{
    QStringList pieces;
    for (const QString& piece : field.split(u';')) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            pieces << trimmed;
    }
    return pieces;
}
