#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

class TDatabase;

// What the database says about its own tables: columns, existence, the CREATE statements of
// indexes and triggers, attached files. Reached through these functions only, so the system
// tables and pragmas stay in the engine.

struct TColumnInfo
{
    QString name;
    QString declaredType;   // as written in CREATE TABLE ("CHAR(40)")
    bool notNull = false;
    QVariant defaultValue;  // the default's SQL text; invalid when the column has none
    int primaryKey = 0;     // position in the primary key from 1; 0 when not part of it
};

// The columns of schema.table in their order; empty when the table does not exist. The
// TDatabase form reuses the connection's prepared statement (data sets read it on open).
QList<TColumnInfo> TableColumnInfo(TDatabase& db, const QString& table,
                                   const QString& schema = QStringLiteral("main"));
QList<TColumnInfo> TableColumnInfo(const QSqlDatabase& db, const QString& table,
                                   const QString& schema = QStringLiteral("main"));
// Whether schema.table has the column; case ignored.
bool HasColumn(TDatabase& db, const QString& table, const QString& column,
               const QString& schema = QStringLiteral("main"));

// Whether schema holds the table; case ignored.
bool TableExists(const QSqlDatabase& db, const QString& tableName, const QString& schema = QStringLiteral("main"));
// Whether a database file is attached under the schema name ("shared").
bool SchemaAttached(const QSqlDatabase& db, const QString& schema);

// An index or trigger of a table with the statement that made it again.
struct TSchemaObject
{
    bool isIndex = false;   // else a trigger
    QString name;
    QString createSql;
};
// The indexes and triggers made for schema.table by CREATE statements (not the automatic
// indexes of a primary key or UNIQUE column), in the order they were made.
QList<TSchemaObject> TableIndexesAndTriggers(const QSqlDatabase& db, const QString& table,
                                             const QString& schema = QStringLiteral("main"));

// Attaches another database file under alias for the connection's next statements, and
// detaches it again. Fail inside a transaction.
bool AttachDatabaseFile(TDatabase& db, const QString& file, const QString& alias, QString* error = nullptr);
void DetachDatabaseFile(TDatabase& db, const QString& alias);

// Lets the database refresh its planner statistics after a bulk load.
void OptimizeDatabase(TDatabase& db);
