/*
 * Names and creates a binary-collated index over a table's columns, so that ordered reads can walk
 * the index. A cached statement first checks sqlite_master for the name. CREATE INDEX runs only
 * when the index is missing and the connection is open and outside a transaction.
 */
#include "data/engine/engine_orderindex.h"

#include <sqlite3.h>

#include "data/engine/connection.h"
#include "data/engine/engine_statement.h"

QString OrderIndexName(const QString& table, const QStringList& columns)
{
    // For table "Adressen" and columns Name, Ort this gives "Adressen_order_Name_Ort".
    return table + QStringLiteral("_order_") + columns.join(QLatin1Char('_'));
}

bool EnsureOrderIndex(TDatabase& db, const QString& table, const QStringList& columns)
{
    // Every name must pass IsSafeIdentifier before it is quoted into SQL; an empty column list
    // makes no index.
    if (columns.isEmpty() || !IsSafeIdentifier(table))
        return false;
    QStringList quoted;
    for (const QString& column : columns) {
        if (!IsSafeIdentifier(column))
            return false;
        quoted << QuoteIdentifier(column) + QStringLiteral(" COLLATE BINARY");
    }
    const QString name = OrderIndexName(table, columns);
    {
        // The block scope sends the lease back to the cache, where it is reset, before CREATE
        // INDEX runs on the same handle.
        TStatementCache::Lease known = db.statements().Borrow(
            QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ? COLLATE NOCASE"));
        if (!known.ok())
            return false;
        known->bind(1, name);
        if (known->nextRow())
            return true;
    }
    // Inside an open transaction nothing is created and the caller gets false.
    if (!db.handle() || db.InTransaction())
        return false;
    // Straight on the handle: a busy database is not worth the busy question for this.
    const QByteArray sql = QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                               .arg(QuoteIdentifier(name), QuoteIdentifier(table), quoted.join(QStringLiteral(", ")))
                               .toUtf8();
    return sqlite3_exec(db.handle(), sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}
