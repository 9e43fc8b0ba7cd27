#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

#include "data/engine/engine_statement.h"

class TDatabase;

// A prepared INSERT of the named columns of a table, run once per row: bulk loads inside one
// transaction. The statement comes from the connection's cache; values are bound, never
// pasted.
class TBulkInsert
{
public:
    TBulkInsert(TDatabase& db, const QString& table, const QStringList& columns);

    bool IsReady() const { return m_statement.ok(); }
    QString Error() const { return m_error; }
    // The value of a column (from 0, in the order given); a column not set is NULL.
    void Set(int column, const QVariant& value);
    // Inserts the row and clears the values for the next one; false with Error() on failure.
    bool Insert();

private:
    // Per column the UTF-8 text SQLite reads in place, kept until the column is set again.
    // Declared before the statement, so the statement goes first.
    std::vector<QByteArray> m_texts;
    // Per column whether this row bound a value to it.
    std::vector<bool> m_bound;
    TStatementCache::Lease m_statement;
    QString m_error;
};
