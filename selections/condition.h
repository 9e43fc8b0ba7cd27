#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

#include "data/engine/sqlcondition.h"
#include "selections/filterstring.h"
#include "selections/searchfields.h"

// One meaning for a condition row, written once for the search's SQL and once for the
// per-record test of dynamic selections (they are tested against each other):
// - text (also memo and "in alle tekstvelden"): "gelijk aan" the value, "bevat" *value*,
//   "begint met" value*; "*" and "?" are wildcards, every other character is literal; case
//   and accents are ignored. An empty value tests "empty" (the negations: "filled"). The
//   negated operators are met by empty fields. "in alle tekstvelden" joins the text fields by
//   OR, and its negations by AND (no text field contains it);
// - numbers and dates: compared by value ("," or "." as decimal separator); an empty value
//   drops the row; an empty field meets no comparison, not even "niet gelijk aan";
// - yes/no: "is Ja" / "is Nee"; an empty field reads "Nee".

// What a row contributes to a search.
struct TRowCondition
{
    enum State { Skipped, Valid, Invalid } state = Skipped;
    TSqlCondition sql;       // Valid: the condition
    QString error;       // Invalid: the message naming the row (translated)
};

// The SQL condition of one row; alias is the table's alias in the query ("a"). rowNumber
// (from 1) names the row in the message of a value that does not read.
TRowCondition ConditionToSql(const TConditionRow& row, int rowNumber, const QList<TSearchField>& fields,
                             const QString& alias);

// A record's stored value (as the engine keeps it) of a column.
using TRecordValue = std::function<QVariant(const QString& column)>;

// Whether a record meets one row; nullopt when the row takes no part (no field, a field the
// list lacks, an empty number or date value, a value that does not read).
std::optional<bool> EvaluateCondition(const TConditionRow& row, const QList<TSearchField>& fields,
                                      const TRecordValue& valueOf);

// Rows joined by AND or OR: rows that take no part are skipped; with none left the result is
// false. The per-record counterpart of ConditionsToSql.
bool EvaluateConditions(const TSearchConditions& conditions, const QList<TSearchField>& fields,
                        const TRecordValue& valueOf);

// The WHERE of the rows, joined in row order by AND or OR; empty when no row takes part.
// strict: a value that does not read fails with its message (a search); otherwise its row is
// skipped (a stored dynamic selection, as the per-record test does).
bool ConditionsToSql(const TSearchConditions& conditions, const QList<TSearchField>& fields, const QString& alias,
                     bool strict, TSqlCondition* where, QString* error = nullptr);

// alias."column", quoted.
QString ColumnRef(const QString& alias, const QString& column);
