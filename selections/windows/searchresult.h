#pragma once

#include <QString>
#include <QVariantList>

#include <functional>

#include "data/engine/sqlcondition.h"

// A search's result as the search form hands it to the wizard that stores it in a selection
// (opened through TSearchSetup::openWizard).
//
// `where` is every test the found records meet: the view's bound (the active selection's
// members, the document kind) and the condition rows, with unqualified columns and bound
// values, so TSelections::AddWhere, ReplaceWhere and RemoveWhere take it as it is. It is
// evaluated again when used: a record changed since the search counts as it is then.
struct TSearchResult
{
    int context = 0;        // 1 contacts, 6 products, ...
    QString table;          // the table searched ("Adressen", "Products")
    QString identifier;     // its identifier column (the first)
    TSqlCondition where;
    int count = 0;          // the records found
    // The identifiers of the records meeting `where`, in the table's order; read from the
    // database when called.
    std::function<QVariantList()> identifiers;
};
