#include "data/engine/engine_rows.h"

#include "data/engine/connection.h"
#include "data/engine/engine_statement.h"

#include <sqlite3.h>

RowRead ReadFirstRow(TDatabase& db, const QString& sql, const QVariantList& binds, QVariantList* values,
                     QString* error)
{
    values->clear();
    TStatementCache::Lease statement = db.statements().Borrow(sql);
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
    if (!IsSafeIdentifier(table))
        return names;
    TStatementCache::Lease statement =
        db.statements().Borrow(QStringLiteral("SELECT name FROM pragma_table_info(?, 'main')"));
    if (!statement.ok() || !statement->bind(1, table))
        return names;
    while (statement->step() == SQLITE_ROW)
        names.append(statement->column(0).toString());
    return names;
}

QString CaseBlindEquals(const QString& column)
{
    return QuoteIdentifier(column) + QStringLiteral(" = ? COLLATE QCI");
}
