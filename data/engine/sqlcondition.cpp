/*
 * Builds WHERE fragments with bound values for text tests that ignore case and accents, plus
 * in-memory tests that agree with them. Range conditions under the QCI collation let an index
 * serve prefix and equality searches. LIKE with a backslash escape handles "contains" and wildcard
 * patterns: the user's "*" and "?" are translated and every other character is escaped. The values
 * of each fragment line up with its "?" marks in order.
 */
#include "data/engine/sqlcondition.h"

#include <QStringList>

#include "data/engine/collation.h"
#include "data/engine/engine_statement.h"

namespace {

const QString kCollation = QStringLiteral(" COLLATE QCI");
// The LIKE escape; the registered LIKE folds accents and case like the collation.
constexpr QChar kEscape = u'\\';

QString QuotedColumn(const QString& column)
{
    // Each part between dots is trimmed and quoted on its own, so "a. ComName" becomes quoted a, a
    // dot, and quoted ComName.
    QStringList parts = column.split(QLatin1Char('.'));
    for (QString& part : parts)
        part = QuoteIdentifier(part.trimmed());
    return parts.join(QLatin1Char('.'));
}

// A typed character as a literal of a LIKE pattern.
void AppendLiteral(QString& pattern, QChar c)
{
    // The escape character itself is escaped too, so a typed backslash stays literal, and "50%"
    // becomes "50\%".
    if (c == u'%' || c == u'_' || c == kEscape)
        pattern += kEscape;
    pattern += c;
}

QString EscapedForLike(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 4);
    for (const QChar c : text)
        AppendLiteral(escaped, c);
    return escaped;
}

// The user's pattern ("*" any run, "?" one character, the rest literal) as a LIKE pattern.
QString LikePattern(const QString& pattern)
{
    QString out;
    out.reserve(pattern.size() + 4);
    for (const QChar c : pattern) {
        if (c == u'*')
            out += u'%';
        else if (c == u'?')
            out += u'_';
        else
            AppendLiteral(out, c);
    }
    return out;
}

// The characters before the first wildcard.
QString LiteralStart(const QString& pattern)
{
    // For "Lie*ge" this gives "Lie"; for "*x" it is empty, and no range is added.
    int end = 0;
    while (end < pattern.size() && pattern.at(end) != u'*' && pattern.at(end) != u'?')
        ++end;
    return pattern.left(end);
}

QString LikeSql(const QString& columnSql)
{
    return columnSql + QStringLiteral(" LIKE ? ESCAPE '\\'");
}

} // namespace

TSqlCondition StartsWithText(const QString& column, const QString& value)
{
    // A range on the collation, so an index on the column serves it.
    const QString key = TextOrder(column);
    // The two values form a half-open range, from value up to PrefixUpperBound(value), compared
    // under the QCI collation.
    return {key + QStringLiteral(" >= ? AND ") + key + QStringLiteral(" < ?"), {value, PrefixUpperBound(value)}};
}

TSqlCondition ContainsText(const QString& column, const QString& value)
{
    // The value is escaped before it is wrapped in "%", so "a_b" finds only a literal underscore.
    return {LikeSql(QuotedColumn(column)), {QString(QLatin1Char('%') + EscapedForLike(value) + QLatin1Char('%'))}};
}

TSqlCondition EqualsText(const QString& column, const QString& value)
{
    return {TextOrder(column) + QStringLiteral(" = ?"), {value}};
}

QString TextOrder(const QString& column)
{
    return QuotedColumn(column) + kCollation;
}

TSqlCondition WildcardMatchSql(const QString& columnSql, const QString& pattern)
{
    TSqlCondition result;
    const QString start = LiteralStart(pattern);
    // The range only narrows the rows to look at. The LIKE that follows still decides the match,
    // so rows in the range that fail the pattern are dropped.
    if (!start.isEmpty()) {
        const QString key = columnSql + kCollation;
        result.sql = key + QStringLiteral(" >= ? AND ") + key + QStringLiteral(" < ? AND ");
        result.values << FoldText(start) << PrefixUpperBound(start);
    }
    // LIKE lets '' meet "%"; an empty field meets no pattern.
    result.sql = QLatin1Char('(') + result.sql + columnSql + QStringLiteral(" <> '' AND ") + LikeSql(columnSql)
                 + QLatin1Char(')');
    result.values << LikePattern(pattern);
    return result;
}

TSqlCondition WildcardMismatchSql(const QString& columnSql, const QString& pattern)
{
    // NULL and '' are tested first because LIKE on NULL yields NULL. NOT would keep that NULL, and
    // the row would be dropped instead of matched.
    return {QStringLiteral("(%1 IS NULL OR %1 = '' OR NOT (%2))").arg(columnSql, LikeSql(columnSql)),
            {LikePattern(pattern)}};
}

TSqlCondition EmptyTextSql(const QString& columnSql)
{
    return {QStringLiteral("(%1 IS NULL OR %1 = '')").arg(columnSql), {}};
}

TSqlCondition FilledTextSql(const QString& columnSql)
{
    return {QStringLiteral("(%1 IS NOT NULL AND %1 <> '')").arg(columnSql), {}};
}

bool WildcardMatches(const QString& text, const QString& pattern)
{
    // The empty check mirrors the "<> ''" of WildcardMatchSql, and the same translated pattern and
    // escape are used as in SQL.
    return !text.isEmpty() && FoldedLikeMatches(LikePattern(pattern), text, kEscape);
}

bool IsEmptyText(const QVariant& value)
{
    return value.isNull() || value.toString().isEmpty();
}
