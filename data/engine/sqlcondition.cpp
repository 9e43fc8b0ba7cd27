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
    QStringList parts = column.split(QLatin1Char('.'));
    for (QString& part : parts)
        part = QuoteIdentifier(part.trimmed());
    return parts.join(QLatin1Char('.'));
}

QString EscapedForLike(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == u'%' || c == u'_' || c == kEscape)
            escaped += kEscape;
        escaped += c;
    }
    return escaped;
}

} // namespace

TSqlCondition StartsWithText(const QString& column, const QString& value)
{
    // A range on the collation, so an index on the column serves it.
    const QString key = TextOrder(column);
    return {key + QStringLiteral(" >= ? AND ") + key + QStringLiteral(" < ?"), {value, PrefixUpperBound(value)}};
}

TSqlCondition ContainsText(const QString& column, const QString& value)
{
    return {QuotedColumn(column) + QStringLiteral(" LIKE ? ESCAPE '\\'"),
            {QString(QLatin1Char('%') + EscapedForLike(value) + QLatin1Char('%'))}};
}

TSqlCondition EqualsText(const QString& column, const QString& value)
{
    return {TextOrder(column) + QStringLiteral(" = ?"), {value}};
}

QString TextOrder(const QString& column)
{
    return QuotedColumn(column) + kCollation;
}
