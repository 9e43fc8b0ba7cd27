#pragma once

#include <QList>
#include <QString>

#include <array>

#include "selections/searchfields.h"

// One condition row: a field, an operator index (as in OperatorNames) and the value typed
// (a date row: the date as "dd/MM/yyyy"). A row without a field takes no part.
struct TConditionRow
{
    QString field;
    int op = -1;
    QString value;
    bool Used() const { return !field.isEmpty(); }
    bool operator==(const TConditionRow&) const = default;
};

// The five rows of a search or of a dynamic selection, joined by AND or OR.
struct TSearchConditions
{
    static constexpr int kRows = 5;
    std::array<TConditionRow, kRows> rows;
    bool useAnd = true;
    bool operator==(const TSearchConditions&) const = default;
    bool HasRows() const;
};

// The filter string: for each row its field name, operator index (-1 for none) and value,
// then "AND" or "OR", each followed by "|".
QString FilterStringOf(const TSearchConditions& conditions);
// Reads a filter string against a field list, loading what it can: a row whose field the list
// does not hold (a removed column, a damaged text) is dropped, an operator that is no number
// counts as 1, one the field's type has not drops the row, a date value that does not read
// becomes today. A missing join word reads as AND.
TSearchConditions ParseFilterString(const QString& text, const QList<TSearchField>& fields);

// The conditions a form starts with when nothing is stored: the entry at preferredIndex (or the
// last one when the list is shorter) in row 1 with operator 1 ("bevat" for text).
TSearchConditions DefaultConditions(const QList<TSearchField>& fields, int preferredIndex);

// The conditions saved for a context in admin.ini ("FILTERSTRING" + context); the defaults
// (sixth entry) when none are saved.
TSearchConditions LoadSavedConditions(const QString& adminIni, int context, const QList<TSearchField>& fields);
bool SaveConditions(const QString& adminIni, int context, const TSearchConditions& conditions);
