/*
 * Builds the temporary table that printing reads. FillScratchTable opens the query and creates a
 * table whose columns mirror the query's non-calculated fields. It inserts the leading blank rows,
 * copies each query row once and then duplicates those copies for further repeats, all inside one
 * savepoint. On success the query is closed and pointed at the new table. On a failure after the
 * savepoint, the savepoint is rolled back and released and the query is closed.
 */
#include "data/engine/scratch.h"

#include "data/engine/connection.h"
#include "data/engine/query.h"
#include "data/engine/engine_statement.h"
#include "data/engine/schema.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

QString ScratchTableName()
{
    return QStringLiteral("scratch");
}

namespace {

bool Run(QSqlDatabase db, const QString& sql, QString* error)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

// Result columns may repeat a name ("a.*, p.*" both carry LISTS); a table cannot.
QStringList UniqueNames(const QStringList& names)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString& name : names) {
        // Names are compared in lower case because SQLite column names ignore case: a second
        // "LISTS" becomes "LISTS_1", a third "LISTS_2".
        QString candidate = name.isEmpty() ? QStringLiteral("col") : name;
        for (int n = 1; seen.contains(candidate.toLower()); ++n)
            candidate = name + QStringLiteral("_%1").arg(n);
        seen.insert(candidate.toLower());
        result.append(candidate);
    }
    return result;
}

bool Fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

bool FillScratchTable(TDatabase& database, int rowCount, TQuery& query, int repeat, QString* error,
                      const QString& name)
{
    QSqlDatabase db = database.sql();
    const QString table = QStringLiteral("temp.") + QuoteIdentifier(name);
    // The drop runs before the savepoint, so a later rollback does not bring the old scratch rows
    // back.
    if (!Run(db, QStringLiteral("DROP TABLE IF EXISTS ") + table, error))
        return false;
    // An open query is used as it stands; a closed one is opened with its current parameters.
    if (!query.Active() && !query.Open())
        return Fail(error, query.LastError());

    QList<TField*> fields;
    QStringList names;
    for (int i = 0; i < query.FieldCount(); ++i) {
        TField* field = query.Field(i);
        // Calculated fields are left out, so fields, names and the table's columns stay parallel
        // by index.
        if (field->IsCalculated())
            continue;
        fields.append(field);
        names.append(field->FieldName());
    }
    if (fields.isEmpty())
        return Fail(error, QStringLiteral("the query has no columns"));
    names = UniqueNames(names);
    QStringList columns;
    QStringList quoted;
    QStringList marks;
    for (int i = 0; i < fields.size(); ++i) {
        // The declared type carries both code and size, so reading the scratch table back gives
        // fields of the same types.
        QString type = DeclaredTypeOf(fields.at(i)->DataType(), fields.at(i)->Size());
        columns.append(QuoteIdentifier(names.at(i)) + QLatin1Char(' ') + type);
        quoted.append(QuoteIdentifier(names.at(i)));
        marks.append(QStringLiteral("?"));
    }

    // Only the temporary database is written: a deferred savepoint takes no lock on the
    // administration, so printing never waits for another program's writes.
    if (!Run(db, QStringLiteral("SAVEPOINT fill_scratch"), error))
        return false;
    // Every failure after the savepoint ends here: the table and its rows are undone, the
    // savepoint is ended and the query is closed. Errors of these cleanup steps are ignored, so
    // the first reason is the one reported.
    auto rollback = [&](const QString& reason) {
        Run(db, QStringLiteral("ROLLBACK TO fill_scratch"), nullptr);
        Run(db, QStringLiteral("RELEASE fill_scratch"), nullptr);
        query.Close();
        return Fail(error, reason);
    };
    QString reason;
    if (!Run(db, QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(QuoteIdentifier(name), columns.join(u',')), &reason))
        return rollback(reason);
    // In the new table the blank rows take rowids 1 to rowCount, which the copy statement below
    // relies on.
    for (int i = 0; i < rowCount; ++i)
        if (!Run(db, QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table), &reason))
            return rollback(reason);

    QSqlQuery insert(db);
    if (!insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, quoted.join(u','), marks.join(u','))))
        return rollback(insert.lastError().text());
    qint64 copies = 0;
    // With repeat 0 or less no query row is copied, and only the blank rows remain.
    if (repeat > 0) {
        query.First();
        while (!query.Eof()) {
            for (int i = 0; i < fields.size(); ++i) {
                QVariant stored;
                const TField* field = fields.at(i);
                // A null field, or a value that cannot be converted to its stored form, is written
                // as NULL.
                if (field->IsNull() || !field->ToStored(field->AsVariant(), &stored))
                    stored = QVariant();
                insert.bindValue(i, stored);
            }
            if (!insert.exec())
                return rollback(insert.lastError().text());
            ++copies;
            // Next returning false while Eof is still false means the fetch failed, not that the
            // end was reached.
            if (!query.Next() && !query.Eof())
                return rollback(query.LastError());
        }
        if (!query.LastError().isEmpty())
            return rollback(query.LastError());
    }
    // Further copies come from the first one, so the query runs only once.
    for (int n = 1; n < repeat && copies > 0; ++n) {
        // With rowCount 2 and 3 copied rows, the first copy sits at rowids 3 to 5. Each pass
        // selects exactly that range and appends it again, so repeat 3 gives 9 query rows after
        // the 2 blank ones.
        const QString copy = QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %1 WHERE rowid > %3 AND rowid <= %4")
                                 .arg(table, quoted.join(u','))
                                 .arg(rowCount)
                                 .arg(rowCount + copies);
        if (!Run(db, copy, &reason))
            return rollback(reason);
    }
    insert.finish();
    query.Close();
    if (!Run(db, QStringLiteral("RELEASE fill_scratch"), error))
        return false;
    // The query is left closed and reads the table by its unqualified name, which SQLite looks up
    // in the temp schema first.
    query.SetSql(QStringLiteral("SELECT * FROM ") + QuoteIdentifier(name));
    return true;
}
