/*
 * Provides helpers for one-off queries on the connection's statement cache. ForEachRow hands every
 * row to a callback, and ReadFirstRow reads only the first row. Both retry while the database
 * reports busy or locked and AskRetry agrees. TableColumnNames lists a main-schema table's
 * columns, and CaseBlindEquals gives a one-parameter condition.
 */
#include "data/engine/engine_rows.h"

#include "data/engine/catalog.h"
#include "data/engine/connection.h"
#include "data/engine/sqlcondition.h"
#include "data/engine/engine_statement.h"

#include <sqlite3.h>

bool ForEachRow(TDatabase& db, const QString& sql, const QVariantList& binds,
                const std::function<void(const QVariantList& row)>& visit, QString* error)
{
    if (!db.handle()) {
        if (error)
            *error = QStringLiteral("database closed");
        return false;
    }
    TStatementCache::Lease statement = db.statements().Borrow(sql);
    if (!statement.ok()) {
        if (error)
            *error = statement.error();
        return false;
    }
    for (;;) {
        // Reset and rebind on each pass so a busy retry starts the query over.
        statement->reset();
        statement->bindAll(binds);
        // Rows are collected first, so a busy retry never hands a row twice.
        std::vector<QVariantList> rows;
        const int columns = statement->columnCount();
        int rc;
        while ((rc = statement->step()) == SQLITE_ROW) {
            QVariantList row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row.append(statement->column(i));
            rows.push_back(std::move(row));
        }
        // The low byte is the primary result code, so extended busy and locked codes are retried
        // too.
        const int primary = rc & 0xff;
        if ((primary == SQLITE_BUSY || primary == SQLITE_LOCKED) && db.AskRetry())
            continue;
        if (rc != SQLITE_DONE) {
            if (error)
                *error = statement->error();
            return false;
        }
        // visit runs only after the whole result has been read, so a failure partway hands it no
        // rows at all.
        for (const QVariantList& row : rows)
            visit(row);
        if (error)
            error->clear();
        return true;
    }
}

RowRead ReadFirstRow(TDatabase& db, const QString& sql, const QVariantList& binds, QVariantList* values,
                     QString* error)
{
    values->clear();
    TStatementCache::Lease statement = db.statements().Borrow(sql);
    // A bind failure reports the statement's own message, a prepare failure the lease's.
    if (!statement.ok() || !statement->bindAll(binds)) {
        if (error)
            *error = statement.ok() ? statement->error() : statement.error();
        return RowRead::Failed;
    }
    int rc = statement->step();
    while (((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) && db.AskRetry()) {
        statement->reset();
        statement->bindAll(binds);
        rc = statement->step();
    }
    // SQLITE_DONE on the first step means no row matched; *values stays empty.
    if (rc == SQLITE_DONE)
        return RowRead::Missing;
    if (rc != SQLITE_ROW) {
        if (error)
            *error = statement->error();
        return RowRead::Failed;
    }
    const int count = statement->columnCount();
    values->reserve(count);
    for (int i = 0; i < count; ++i)
        values->append(statement->column(i));
    return RowRead::Found;
}

QStringList TableColumnNames(TDatabase& db, const QString& table)
{
    QStringList names;
    for (const TColumnInfo& column : TableColumnInfo(db, table, QStringLiteral("main")))
        names.append(column.name);
    return names;
}

QString CaseBlindEquals(const QString& column)
{
    // Only the SQL text of the condition is used; the caller binds the value.
    return EqualsText(column, QString()).sql;
}
