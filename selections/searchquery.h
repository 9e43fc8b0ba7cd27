#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "data/engine/sqlcondition.h"
#include "selections/filterstring.h"
#include "selections/searchfields.h"

// A search of one context over its table.
struct TSearchRequest
{
    int context = 1;
    QString table;                  // the context's table ("Adressen")
    QString identifier;             // its first column: a result row finds its record by it
    QList<TSearchField> fields;     // the field list the rows were chosen from
    TSearchConditions conditions;
    int documentKind = 0;           // context 7: the document kind shown
    int activeSelection = 0;        // contexts 1 and 6: the active selection (0: none)
    QString orderBy;                // a result column to order by (another name: the table's order)
};

struct TSearchQuery
{
    TSqlCondition where;        // every test the result meets: view and rows (unqualified columns)
    QString sql;            // the result: identifier, the context's key columns, the fields used
    QString countSql;       // its number of rows
    QStringList columns;    // the result's columns after the identifier
};

// The context's key columns shown first ("ComName"; "cal_date", "cal_time"; "P_ID";
// "F_FACNR"; "Datum", "Tijd").
QStringList SearchKeyColumns(int context);

// Builds the query. False with the message for the user when no row takes part ("Vul eerst de
// zoek-criteria in") or a value does not read. The result stays inside the view: the
// document kind in context 7, the active selection's members in contexts 1 and 6.
bool BuildSearchQuery(const TSearchRequest& request, TSearchQuery* query, QString* error);

// The statement with its values written in, for the "sql.text" log copy only.
QString LoggedSql(const QString& sql, const QVariantList& binds);
