#pragma once

#include <QString>
#include <QVariant>

// Text conditions with one meaning in SQL and in a per-record test. A pattern is the user's:
// "*" is any run of characters, "?" exactly one, every other character (also "%" and "_")
// stands for itself; the whole text must match; case and accents are ignored. An empty field
// (NULL or '') matches no pattern.

// An SQL condition with its values, to be joined into a larger WHERE.
struct TBoundSql
{
    QString sql;
    QVariantList binds;
};

// columnSql: an already quoted column reference (a."ComName"). Positive conditions add an
// accent-blind range on the pattern's literal start, so an index on the column is used.
TBoundSql WildcardMatchSql(const QString& columnSql, const QString& pattern);
// The negation, which an empty field meets.
TBoundSql WildcardMismatchSql(const QString& columnSql, const QString& pattern);
TBoundSql EmptyTextSql(const QString& columnSql);
TBoundSql FilledTextSql(const QString& columnSql);

// The same tests on a value.
bool WildcardMatches(const QString& text, const QString& pattern);
bool IsEmptyText(const QVariant& value);
