/*
 * Text helpers with 1-based positions, built on the case-ignoring PosCI. They cover slicing
 * between markers, one-pass placeholder filling, ASCII-only case changes, checks of names,
 * addresses and TRUE/FALSE expressions, and a reversible byte shift.
 */
#include "foundation/textutil.h"

#include "foundation/textfile.h"

#include <QStringList>

int PosCI(const QString& part, const QString& text)
{
    if (part.isEmpty())
        return 0;
    // indexOf gives -1 when the part is absent, so adding 1 yields 0 for not found, and "B" in
    // "abc" gives 1 + 1 = 2.
    return int(text.indexOf(part, 0, Qt::CaseInsensitive)) + 1;
}

QString TextBetween(const QString& text, const QString& start, const QString& end)
{
    QString rest = text;
    if (!start.isEmpty()) {
        const int p = PosCI(start, text);
        if (p == 0)
            return {};
        rest = text.mid(p - 1 + start.size());
    }
    // An empty end gives 0 here, so the whole rest is returned, and q == 1 means end comes right
    // after start. For "[A]xy[END]" with start "[A]": p = 1, rest "xy[END]", q = 3, result "xy".
    const int q = PosCI(end, rest);
    if (q == 1)
        return {};
    return q > 1 ? rest.left(q - 1) : rest;
}

QString SliceWithMarkers(const QString& text, const QString& start, const QString& end)
{
    const int p = PosCI(start, text);
    if (p == 0)
        return {};
    const QString rest = text.mid(p - 1 + start.size());
    const int q = PosCI(end, rest);
    if (q > 0)
        return start + rest.left(q - 1) + end;
    return start + rest;
}

QString ReplaceAll(const QString& text, const QString& oldText, const QString& newText)
{
    // Equal texts would change nothing, so the copy and the scan are skipped.
    if (oldText.isEmpty() || oldText == newText)
        return text;
    QString result = text;
    return result.replace(oldText, newText, Qt::CaseSensitive);
}

QString FillPlaceholders(const QString& text, const QStringList& values)
{
    QString result;
    result.reserve(text.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A "%" as the last character, or followed by anything other than s or d, is copied as it
        // is.
        const bool placeholder = text.at(i) == QLatin1Char('%') && i + 1 < text.size()
            && (text.at(i + 1) == QLatin1Char('s') || text.at(i + 1) == QLatin1Char('d'));
        if (placeholder && next < values.size()) {
            result += values.at(next++);
            // Skips the letter after "%". For example, "%s of %d" with the single value "3" gives
            // "3 of %d".
            ++i;
        } else {
            result += text.at(i);
        }
    }
    return result;
}

int CountChar(QChar c, const QString& text)
{
    return int(text.count(c));
}

QString Capitalize(const QString& text)
{
    QString result = text;
    for (QChar& ch : result) {
        if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
            ch = QChar(ch.unicode() + ('a' - 'A'));
    }
    if (!result.isEmpty())
        result[0] = result.at(0).toUpper();
    return result;
}

QString AfterChar(const QString& text, QChar c)
{
    const qsizetype p = text.indexOf(c);
    return p < 0 ? QString() : text.mid(p + 1);
}

QString BeforeChar(const QString& text, QChar c)
{
    const qsizetype p = text.indexOf(c);
    return p < 0 ? text : text.left(p);
}

QString TrimRightBlanks(const QString& text)
{
    qsizetype n = text.size();
    // Only spaces are removed; tabs and other white space stay.
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return text.left(n);
}

QString UpperAscii(const QString& text)
{
    QString result = text;
    for (QChar& ch : result) {
        if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'))
            ch = QChar(ch.unicode() - ('a' - 'A'));
    }
    return result;
}

QString PadRight(int width, const QString& text)
{
    if (width <= 0)
        return {};
    return text.leftJustified(width, QLatin1Char(' '), true);
}

bool IsEmailAddress(const QString& text)
{
    const QString address = text.trimmed();
    if (address.isEmpty() || address.count(QLatin1Char('@')) != 1)
        return false;
    // Trimming came first, so outer blanks are allowed, but any inner white space rejects the
    // address.
    for (const QChar ch : address) {
        if (ch.isSpace())
            return false;
    }
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    const QString domain = address.mid(at + 1);
    if (at == 0 || domain.isEmpty())
        return false;
    const qsizetype dot = domain.indexOf(QLatin1Char('.'));
    return dot > 0 && domain.size() - dot - 1 > 1;
}

QString SanitizeName(const QString& text, QChar c)
{
    QString result;
    result.reserve(text.size());
    for (const QChar ch : text) {
        const bool keep = (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            || (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
            || (ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) || ch == QLatin1Char('_');
        // With a blank as c, "a-b" gives "ab"; with "_" it gives "a_b".
        if (keep)
            result.append(ch);
        else if (c != QLatin1Char(' '))
            result.append(c);
    }
    return result;
}

bool EvalBool(const QString& text)
{
    // Splitting at every " and ", then every " or ", gives the same result as splitting at the
    // first one recursively, without a recursion as deep as the text is long.
    const QStringList terms = text.split(QLatin1String(" and "), Qt::KeepEmptyParts, Qt::CaseInsensitive);
    // An empty text is one empty term with one empty option, so it gives false. "TRUE or FALSE and
    // FALSE" splits into "TRUE or FALSE" and "FALSE", and so gives false.
    for (const QString& term : terms) {
        const QStringList options = term.split(QLatin1String(" or "), Qt::KeepEmptyParts, Qt::CaseInsensitive);
        bool any = false;
        for (const QString& option : options) {
            if (option.toUpper() == QLatin1String("TRUE")) {
                any = true;
                break;
            }
        }
        if (!any)
            return false;
    }
    return true;
}

QString BoolText(bool flag)
{
    return flag ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

namespace {

// The scrambling works on the Windows-1252 bytes the lines are stored as.
QString ShiftBytes(const QString& text, int even, int odd)
{
    QByteArray bytes = EncodeWindows1252(text);
    // The sum is cut to one byte, so 255 + 2 wraps to 1. Positions count bytes of the encoded
    // text.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(static_cast<unsigned char>(bytes.at(i)) + (i % 2 == 0 ? even : odd));
    return DecodeWindows1252(bytes);
}

} // namespace

QString ShiftText(const QString& text)
{
    return ShiftBytes(text, 2, 1);
}

QString UnshiftText(const QString& text)
{
    return ShiftBytes(text, -2, -1);
}
