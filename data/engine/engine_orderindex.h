#pragma once

#include <QString>
#include <QStringList>

class TDatabase;

// An index that lets a list read a table in its order instead of sorting every row: over the
// columns in plain (binary) order, the way ORDER BY compares them. Made once, when missing;
// a database that cannot take it now (busy, read-only) is left alone and the list sorts.
// True when the index exists afterwards.
bool EnsureOrderIndex(TDatabase& db, const QString& table, const QStringList& columns);

// The index's name: "<table>_order_<column>_<column>...".
QString OrderIndexName(const QString& table, const QStringList& columns);
