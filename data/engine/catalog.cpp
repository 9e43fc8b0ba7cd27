#include "data/engine/catalog.h"

#include <QSqlError>
#include <QSqlQuery>

#include "data/engine/connection.h"
#include "data/engine/engine_statement.h"

namespace {

// Both placeholders are bound, table first and schema second. ORDER BY cid keeps the columns in
// their declared order.
const QString kColumnInfo =
    QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?, ?) ORDER BY cid");

TColumnInfo ColumnOfRow(const QVariant& name, const QVariant& type, const QVariant& notNull,
                        const QVariant& defaultValue, const QVariant& pk)
{
    TColumnInfo column;
    column.name = name.toString();
    column.declaredType = type.toString();
    column.notNull = notNull.toInt() != 0;
    // A NULL dflt_value means the column has no default, so defaultValue stays invalid.
    if (defaultValue.isValid() && !defaultValue.isNull())
        column.defaultValue = defaultValue.toString();
    // pk is 0 outside the key, otherwise the 1-based position, e.g. 2 for b in PRIMARY KEY(a, b).
    column.primaryKey = pk.toInt();
    return column;
}

// The system table of a schema ("temp" has its own name).
QString MasterOf(const QString& schema)
{
    // Any schema other than temp is quoted and put in front of sqlite_master.
    return schema.compare(QLatin1String("temp"), Qt::CaseInsensitive) == 0
        ? QStringLiteral("sqlite_temp_master") : QuoteIdentifier(schema) + QStringLiteral(".sqlite_master");
}

} // namespace

QList<TColumnInfo> TableColumnInfo(TDatabase& db, const QString& table, const QString& schema)
{
    QList<TColumnInfo> columns;
    TStatementCache::Lease st = db.statements().Borrow(kColumnInfo);
    // A failed borrow or bind gives an empty list, the same result as a table that does not exist.
    if (!st.ok() || !st->bind(1, table) || !st->bind(2, schema))
        return columns;
    while (st->nextRow())
        columns.append(ColumnOfRow(st->column(0), st->column(1), st->column(2), st->column(3), st->column(4)));
    return columns;
}

QList<TColumnInfo> TableColumnInfo(const QSqlDatabase& db, const QString& table, const QString& schema)
{
    QList<TColumnInfo> columns;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(kColumnInfo);
    q.addBindValue(table);
    q.addBindValue(schema);
    if (!q.exec())
        return columns;
    while (q.next())
        columns.append(ColumnOfRow(q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)));
    return columns;
}

bool HasColumn(TDatabase& db, const QString& table, const QString& column, const QString& schema)
{
    // Fetches the full column list on every call and compares names with case ignored.
    for (const TColumnInfo& info : TableColumnInfo(db, table, schema))
        if (info.name.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TableExists(const QSqlDatabase& db, const QString& tableName, const QString& schema)
{
    if (!IsSafeIdentifier(schema))
        return false;
    QSqlQuery q(db);
    // Only the schema is pasted into the text; the table name is bound. Views do not count here,
    // unlike TDatabase::TableExists, which accepts 'view' too.
    q.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE type = 'table' AND name = ? COLLATE NOCASE").arg(MasterOf(schema)));
    q.addBindValue(tableName);
    // True as soon as one row comes back.
    return q.exec() && q.next();
}

bool SchemaAttached(const QSqlDatabase& db, const QString& schema)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM pragma_database_list WHERE name = ?"));
    q.addBindValue(schema);
    return q.exec() && q.next();
}

QList<TSchemaObject> TableIndexesAndTriggers(const QSqlDatabase& db, const QString& table, const QString& schema)
{
    QList<TSchemaObject> objects;
    if (!IsSafeIdentifier(schema))
        return objects;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // sql IS NOT NULL leaves out the automatic indexes SQLite makes for PRIMARY KEY and UNIQUE,
    // whose sql column is NULL.
    q.prepare(QStringLiteral("SELECT type, name, sql FROM %1 WHERE type IN ('index', 'trigger') "
                             "AND tbl_name = ? COLLATE NOCASE AND sql IS NOT NULL")
                  .arg(MasterOf(schema)));
    q.addBindValue(table);
    if (!q.exec())
        return objects;
    while (q.next())
        objects.append({q.value(0).toString() == QLatin1String("index"), q.value(1).toString(), q.value(2).toString()});
    return objects;
}

bool AttachDatabaseFile(TDatabase& db, const QString& file, const QString& alias, QString* error)
{
    if (!IsSafeIdentifier(alias)) {
        if (error)
            *error = QStringLiteral("bad alias '%1'").arg(alias);
        return false;
    }
    QSqlQuery attach(db.sql());
    // ATTACH cannot take the alias as a parameter, so it is quoted into the text; the file path is
    // bound.
    attach.prepare(QStringLiteral("ATTACH DATABASE ? AS %1").arg(QuoteIdentifier(alias)));
    attach.addBindValue(file);
    if (attach.exec())
        return true;
    if (error)
        *error = attach.lastError().text();
    return false;
}

void DetachDatabaseFile(TDatabase& db, const QString& alias)
{
    if (IsSafeIdentifier(alias))
        QSqlQuery(db.sql()).exec(QStringLiteral("DETACH DATABASE %1").arg(QuoteIdentifier(alias)));
}

void OptimizeDatabase(TDatabase& db)
{
    // Runs through TDatabase::Exec, so a busy database can raise the retry question.
    db.Exec(QStringLiteral("PRAGMA optimize"));
}
