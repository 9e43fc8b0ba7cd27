/*
 * Defines the profiles table and keeps one row per administration in it, matched on the admin
 * column without regard to case. Positions matter throughout: column 0 is the identifier, column 1
 * the administration, and the company data follows. UpgradeProfilesTable rebuilds an older table
 * by copy, drop and rename inside one transaction. StoreProfile reads the live columns of
 * whichever schema holds the table, then updates the row or inserts it with a computed identifier.
 * DeleteProfile and RenameAdministrationInSharedTables act on the unqualified tables of the
 * connection.
 */
#include "data/profiles.h"

#include "data/engine/catalog.h"
#include "data/engine/engine_statement.h"
#include "data/engine/schema.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

#include <algorithm>

namespace {

// A column of the live table and the length its text is cut to; size stays 0 for non-text columns,
// so StoreProfile cuts nothing there.
struct ProfileColumn
{
    QString name;
    int size = 0;   // declared size; 0: none
};

// The profile table of the connection: the attached shared one, else the main one.
QString ProfileTable(QSqlDatabase db)
{
    if (SchemaAttached(db, QStringLiteral("shared")))
        return QStringLiteral("shared.profiles");
    return QStringLiteral("main.profiles");
}

QList<ProfileColumn> ReadColumns(QSqlDatabase db, const QString& table, QString* error)
{
    // The schema is the part before the dot: "shared.profiles" gives "shared".
    const QString schema = table.section(QLatin1Char('.'), 0, 0);
    QList<ProfileColumn> columns;
    for (const TColumnInfo& info : TableColumnInfo(db, QStringLiteral("profiles"), schema)) {
        ProfileColumn column;
        column.name = info.name;
        // DataTypeOfDeclared fills the size from the declared type; it is kept only for text
        // columns.
        if (DataTypeOfDeclared(info.declaredType, &column.size) != dtText)
            column.size = 0;
        columns.append(column);
    }
    // Fewer than two columns leaves no identifier and administration column, which is treated as a
    // missing table; the caller tests the size, not the message.
    if (columns.size() < 2 && error)
        *error = QStringLiteral("the profiles table is missing");
    return columns;
}

} // namespace

QStringList ProfileColumns()
{
    QStringList names;
    const TableDefinition table = ProfileTableDefinition();
    // Starting at 2 skips the identifier and admin columns.
    for (qsizetype i = 2; i < table.fields.size(); ++i)
        names.append(table.fields.at(i).name);
    return names;
}

TableDefinition ProfileTableDefinition()
{
    TableDefinition table;
    table.name = QStringLiteral("profiles");
    table.fields = {
        ColumnDefinition(QStringLiteral("id"), dtInteger),
        ColumnDefinition(QStringLiteral("admin"), dtText, 60),
        ColumnDefinition(QStringLiteral("Name"), dtText, 60),
        ColumnDefinition(QStringLiteral("company"), dtText, 60),
        ColumnDefinition(QStringLiteral("Position"), dtText, 60),
        ColumnDefinition(QStringLiteral("Zip"), dtText, 10),
        ColumnDefinition(QStringLiteral("Address"), dtText, 60),
        ColumnDefinition(QStringLiteral("Place"), dtText, 50),
        ColumnDefinition(QStringLiteral("Telephone Private"), dtText, 20),
        ColumnDefinition(QStringLiteral("Telephone office"), dtText, 20),
        ColumnDefinition(QStringLiteral("Fax"), dtText, 20),
        ColumnDefinition(QStringLiteral("Gsm"), dtText, 20),
        ColumnDefinition(QStringLiteral("Email"), dtText, 60),
        ColumnDefinition(QStringLiteral("Website"), dtText, 60),
        ColumnDefinition(QStringLiteral("vatnr"), dtText, 20),
        ColumnDefinition(QStringLiteral("Accountnr"), dtText, 34),
        ColumnDefinition(QStringLiteral("CreditCard"), dtText, 30),
        ColumnDefinition(QStringLiteral("hr"), dtText, 30),
        ColumnDefinition(QStringLiteral("Country"), dtText, 40),
    };
    return table;
}

bool UpgradeProfilesTable(QSqlDatabase db, QString* error)
{
    const QList<TColumnInfo> present = TableColumnInfo(db, QStringLiteral("profiles"));
    // A table without the administration column is no profile table of ours: left for the
    // opening to report.
    const bool hasAdmin = std::any_of(present.cbegin(), present.cend(), [](const TColumnInfo& c) {
        return c.name.compare(QLatin1String("admin"), Qt::CaseInsensitive) == 0;
    });
    // Without an admin column the table is left alone and the call still succeeds.
    if (!hasAdmin)
        return true;
    const TableDefinition wanted = ProfileTableDefinition();
    const auto inShape = [&] {
        // The first columns must carry the wanted names in order, case ignored; extra columns
        // after them are allowed, so a table with unknown trailing columns counts as in shape.
        if (present.size() < wanted.fields.size())
            return false;
        for (qsizetype i = 0; i < wanted.fields.size(); ++i)
            if (present.at(i).name.compare(wanted.fields.at(i).name, Qt::CaseInsensitive) != 0)
                return false;
        return true;
    };
    if (inShape())
        return true;

    // The new table: the known columns in their places, then whatever else the old one held.
    TableDefinition rebuilt = wanted;
    rebuilt.name = QStringLiteral("profiles_upgrade");
    QStringList targets;
    QStringList sources;
    // Looping over the wanted fields first keeps the copy pairs in the new order; a known column
    // the old table lacks is simply not copied and stays empty in the new rows.
    for (const FieldDefinition& field : wanted.fields) {
        for (const TColumnInfo& column : present) {
            if (column.name.compare(field.name, Qt::CaseInsensitive) == 0) {
                targets.append(QuoteIdentifier(field.name));
                sources.append(QuoteIdentifier(column.name));
            }
        }
    }
    for (const TColumnInfo& column : present) {
        const bool known = std::any_of(wanted.fields.cbegin(), wanted.fields.cend(), [&](const FieldDefinition& f) {
            return f.name.compare(column.name, Qt::CaseInsensitive) == 0;
        });
        if (known)
            continue;
        int size = 0;
        const int type = DataTypeOfDeclared(column.declaredType, &size);
        // A declared type DataTypeOfDeclared does not recognise (0) becomes text of size 254 so
        // the column and its values are still carried over.
        rebuilt.fields.append(ColumnDefinition(column.name, type ? type : dtText, type ? size : 254));
        targets.append(QuoteIdentifier(column.name));
        sources.append(QuoteIdentifier(column.name));
    }

    const auto run = [&](const QString& sql) {
        QSqlQuery q(db);
        if (q.exec(sql))
            return true;
        if (error)
            *error = q.lastError().text();
        return false;
    };
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    // Steps run in order and stop at the first failure: clear a leftover profiles_upgrade, create
    // it, copy every row, drop the old table, rename. The old table is dropped only after the copy
    // succeeded.
    const bool ok = run(QStringLiteral("DROP TABLE IF EXISTS profiles_upgrade"))
        && CreateTableIfMissing(db, rebuilt, error)
        && run(QStringLiteral("INSERT INTO profiles_upgrade (%1) SELECT %2 FROM profiles")
                   .arg(targets.join(u','), sources.join(u',')))
        && run(QStringLiteral("DROP TABLE profiles"))
        && run(QStringLiteral("ALTER TABLE profiles_upgrade RENAME TO profiles"));
    // When a step failed, its own message is already in *error; only a failed commit takes the
    // connection's error. Either way the transaction is rolled back.
    if (!ok || !db.commit()) {
        if (ok && error)
            *error = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

QMap<QString, QString> ProfileValues(const QSqlRecord& profile)
{
    QMap<QString, QString> values;
    // Starting at 2 leaves out the identifier and administration, matching the keys StoreProfile
    // accepts.
    for (int i = 2; i < profile.count(); ++i)
        values.insert(profile.fieldName(i), profile.value(i).toString());
    return values;
}

bool StoreProfile(QSqlDatabase db, const QString& administration, const QMap<QString, QString>& values,
                  QString* error)
{
    const QString name = administration.trimmed();
    if (name.isEmpty()) {
        if (error)
            *error = QStringLiteral("a profile needs an administration name");
        return false;
    }
    const QString table = ProfileTable(db);
    const QList<ProfileColumn> columns = ReadColumns(db, table, error);
    if (columns.size() < 2)
        return false;
    // Column 1 is the identifier, column 2 the administration; the company data follows.
    QStringList names;
    QVariantList binds;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const ProfileColumn* found = nullptr;
        // The search starts at column 2, so a key can never address the identifier or the
        // administration column.
        for (int i = 2; i < columns.size() && !found; ++i)
            if (columns.at(i).name.compare(it.key(), Qt::CaseInsensitive) == 0)
                found = &columns.at(i);
        if (!found) {
            if (error)
                *error = QStringLiteral("%1 is no profile column").arg(it.key());
            return false;
        }
        names.append(QuoteIdentifier(found->name));
        // Text longer than the declared size is cut: for a size of 10, "1234567890AB" is stored as
        // "1234567890".
        binds.append(found->size > 0 ? it.value().left(found->size) : it.value());
    }
    const QString key = QuoteIdentifier(columns.at(0).name);
    const QString admin = QuoteIdentifier(columns.at(1).name);
    // Built from the schema part of ProfileTable, giving for example "shared.profiles".
    const QString quotedTable = table.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".profiles");

    auto run = [&](const QString& sql, const QVariantList& bound, int* changed) {
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant& v : bound)
            q.addBindValue(v);
        if (!q.exec()) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        if (changed)
            *changed = q.numRowsAffected();
        return true;
    };

    int changed = 0;
    // With values, the update itself shows whether the row exists: the affected-row count stays 0
    // when no administration matches.
    if (!names.isEmpty()) {
        QStringList sets;
        for (const QString& n : names)
            sets.append(n + QStringLiteral(" = ?"));
        QVariantList bound = binds;
        bound.append(name);
        if (!run(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ? COLLATE NOCASE").arg(quotedTable, sets.join(u','), admin),
                 bound, &changed))
            return false;
    } else {
        // Without values nothing needs writing; an existing row alone counts as done.
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? COLLATE NOCASE").arg(quotedTable, admin));
        q.addBindValue(name);
        if (q.exec() && q.next())
            changed = 1;
    }
    if (changed > 0)
        return true;
    // One statement: the identifier is taken and the row stored under the same write lock, and
    // a row another program added meanwhile is not doubled.
    QStringList marks;
    // One placeholder for each named column, in the order of names and binds.
    for (int i = 0; i < names.size(); ++i)
        marks.append(QStringLiteral("?"));
    const QString columnsText = names.isEmpty() ? QString() : QStringLiteral(", ") + names.join(u',');
    const QString marksText = marks.isEmpty() ? QString() : QStringLiteral(", ") + marks.join(u',');
    QVariantList bound{name};
    bound += binds;
    bound.append(name);
    // Binds are the administration name, the column values, then the name again for the existence
    // test. With Name and Zip given, the columns are the identifier, admin, Name and Zip. MAX of
    // an empty table is NULL, so the first profile gets identifier 1.
    return run(QStringLiteral("INSERT INTO %1 (%2, %3%4) SELECT COALESCE(MAX(%2), 0) + 1, ?%5 FROM %1 "
                              "WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE %3 = ? COLLATE NOCASE)")
                   .arg(quotedTable, key, admin, columnsText, marksText),
               bound, nullptr);
}

namespace {

bool RunBound(QSqlDatabase db, const QString& sql, const QVariantList& values, QString* error)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& value : values)
        q.addBindValue(value);
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

} // namespace

bool DeleteProfile(QSqlDatabase db, const QString& administration, QString* error)
{
    // A missing table has no row to remove, which counts as success; deleting zero rows succeeds
    // too.
    if (!TableExists(db, QStringLiteral("profiles")))
        return true;
    return RunBound(db, QStringLiteral("DELETE FROM profiles WHERE admin = ? COLLATE NOCASE"), {administration},
                    error);
}

bool RenameAdministrationInSharedTables(QSqlDatabase db, const QString& oldName, const QString& newName,
                                        QString* error)
{
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    bool ok = true;
    // Each table is updated only when present; the first failing statement stops the rest and
    // leads to the rollback.
    if (TableExists(db, QStringLiteral("profiles")))
        ok = RunBound(db, QStringLiteral("UPDATE profiles SET admin = ? WHERE admin = ? COLLATE NOCASE"),
                      {newName, oldName}, error);
    if (ok && TableExists(db, QStringLiteral("Calendar")))
        ok = RunBound(db, QStringLiteral("UPDATE Calendar SET CAL_ADMIN = ? WHERE CAL_ADMIN = ? COLLATE NOCASE"),
                      {newName, oldName}, error);
    if (ok && db.commit())
        return true;
    // A statement failure keeps its own message; only a failed commit takes the connection's
    // error.
    if (ok && error)
        *error = db.lastError().text();
    db.rollback();
    return false;
}
