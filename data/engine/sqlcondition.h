#pragma once

#include <QString>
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
