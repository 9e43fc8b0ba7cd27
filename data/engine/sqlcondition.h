#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

// A piece of a WHERE clause with its values, to be bound in order ("?"). Text comparisons
// are accent- and case-blind, as users expect ("liège" finds "Liège", "Élodie" sorts with
// the E's); how the database does that is the engine's business. Typed text is always
// literal: "%", "_" and quotes are plain characters.
struct TSqlCondition
{
    QString sql;
    QVariantList values;
};

// A column name, optionally qualified ("a.ComName"); each part is quoted.
//
// The column's text starts with value. Uses the column's case-insensitive index when it has
// one. An empty value matches every row that has a text.
TSqlCondition StartsWithText(const QString& column, const QString& value);
// The column's text contains value anywhere. An empty value matches every row that has a text.
TSqlCondition ContainsText(const QString& column, const QString& value);
// The column's text equals value.
TSqlCondition EqualsText(const QString& column, const QString& value);

// The ORDER BY (or index) key of a text column in that same order: "col" + the collation.
QString TextOrder(const QString& column);

// Text conditions with one meaning in SQL and in a per-record test. A pattern is the user's:
// "*" is any run of characters, "?" exactly one, every other character (also "%" and "_")
// stands for itself; the whole text must match; case and accents are ignored. An empty field
// (NULL or '') matches no pattern.


// columnSql: an already quoted column reference (a."ComName"). Positive conditions add an
// accent-blind range on the pattern's literal start, so an index on the column is used.
TSqlCondition WildcardMatchSql(const QString& columnSql, const QString& pattern);
// The negation, which an empty field meets.
TSqlCondition WildcardMismatchSql(const QString& columnSql, const QString& pattern);
TSqlCondition EmptyTextSql(const QString& columnSql);
TSqlCondition FilledTextSql(const QString& columnSql);

// The same tests on a value.
bool WildcardMatches(const QString& text, const QString& pattern);
bool IsEmptyText(const QVariant& value);
