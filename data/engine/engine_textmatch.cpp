/*
 * Turns the user's wildcard patterns into SQL conditions with bound values, and into a test on a
 * single value, so a filter means the same in a query as on a record in memory. The SQL builders
 * and WildcardMatches share LikePattern, which maps "*" and "?" to LIKE's "%" and "_" and escapes
 * everything else.
 */
#include "data/engine/engine_textmatch.h"

#include "data/engine/collation.h"

namespace {

const QChar kEscape = QLatin1Char('\\');

// The user's pattern as a LIKE pattern with "\" as escape.
QString LikePattern(const QString& pattern)
{
    QString out;
    out.reserve(pattern.size() + 4);
    for (QChar c : pattern) {
        if (c == QLatin1Char('*'))
            out += QLatin1Char('%');
        else if (c == QLatin1Char('?'))
            out += QLatin1Char('_');
        else {
            // Escaping keeps these literal in LIKE: "a_b*" becomes "a\_b%", so "_" no longer
            // stands for any one character.
            if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == kEscape)
                out += kEscape;
            out += c;
        }
    }
    return out;
}

// The characters before the first wildcard.
QString LiteralStart(const QString& pattern)
{
    int end = 0;
    while (end < pattern.size() && pattern.at(end) != QLatin1Char('*') && pattern.at(end) != QLatin1Char('?'))
        ++end;
    return pattern.left(end);
}

QString LikeSql(const QString& columnSql)
{
    return columnSql + QStringLiteral(" LIKE ? ESCAPE '\\'");
}

} // namespace

TBoundSql WildcardMatchSql(const QString& columnSql, const QString& pattern)
{
    TBoundSql result;
    const QString start = LiteralStart(pattern);
    if (!start.isEmpty()) {
        // For "Ab*c" the literal start is "Ab", so the column is bounded below by FoldText("Ab")
        // and above by PrefixUpperBound("Ab") under QCI. This lets an index narrow the rows before
        // LIKE checks the rest.
        result.sql = QStringLiteral("%1 COLLATE QCI >= ? AND %1 COLLATE QCI < ? AND ").arg(columnSql);
        result.binds << FoldText(start) << PrefixUpperBound(start);
    }
    // LIKE lets '' meet "%"; an empty field meets no pattern.
    result.sql = QLatin1Char('(') + result.sql + columnSql + QStringLiteral(" <> '' AND ") + LikeSql(columnSql)
                 + QLatin1Char(')');
    result.binds << LikePattern(pattern);
    return result;
}

TBoundSql WildcardMismatchSql(const QString& columnSql, const QString& pattern)
{
    // NULL is tested first because NOT applied to a LIKE on NULL is still NULL, and a WHERE drops
    // such rows.
    return {QStringLiteral("(%1 IS NULL OR %1 = '' OR NOT (%2))").arg(columnSql, LikeSql(columnSql)),
            {LikePattern(pattern)}};
}

TBoundSql EmptyTextSql(const QString& columnSql)
{
    return {QStringLiteral("(%1 IS NULL OR %1 = '')").arg(columnSql), {}};
}

TBoundSql FilledTextSql(const QString& columnSql)
{
    return {QStringLiteral("(%1 IS NOT NULL AND %1 <> '')").arg(columnSql), {}};
}

bool WildcardMatches(const QString& text, const QString& pattern)
{
    // The empty check matches the SQL's "<> ''", so an empty text matches no pattern here either.
    return !text.isEmpty() && FoldedLikeMatches(LikePattern(pattern), text, kEscape);
}

bool IsEmptyText(const QVariant& value)
{
    return value.isNull() || value.toString().isEmpty();
}
