/*
 * Locates, builds and reads the shared SQLite file that holds the postcodes, calendar and profiles
 * common to every administration. EnsureSharedDatabase upgrades the profiles table of an existing
 * file; otherwise it builds a new file under a ".new" name, where CreateSharedTables creates the
 * missing tables and FillPostcodes loads the postcode CSV in one transaction, and then renames it
 * into place. ProfileOf and OwnProfileOf read one profiles row for an administration; the second
 * refuses a row that belongs to another administration.
 */
#include "data/shareddb.h"

#include "data/engine/engine_statement.h"
#include "data/engine/fileconnection.h"
#include "data/engine/schema.h"
#include "data/profiles.h"
#include "data/tabletemplate.h"
#include "foundation/homefolder.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

QString SharedDatabaseFile(const QString& dataFolder)
{
    return dataFolder + QStringLiteral("shared.sqlite");
}

QString PostcodeListFile(const QString& dataFolder)
{
    const QString local = dataFolder + QStringLiteral("belgian-postcodes.csv");
    // A copy in the data folder wins over the resource copy; the resource path is returned without
    // checking that it exists.
    if (QFile::exists(local))
        return local;
    return ResourceFolder() + QStringLiteral("data/belgian-postcodes.csv");
}

namespace {

// The tables the shared file must have: Post with an index on code, Calendar indexed on date then
// time, and the profiles table whose definition comes from ProfileTableDefinition.
QList<TableDefinition> SharedTables()
{
    return {
        {QStringLiteral("Post"),
         {ColumnDefinition(QStringLiteral("code"), dtText, 10), ColumnDefinition(QStringLiteral("gemeente"), dtText, 60)},
         {},
         {{QStringLiteral("iCode"), {QStringLiteral("code")}, false}},
         false},
        {QStringLiteral("Calendar"),
         {ColumnDefinition(QStringLiteral("cal_id"), dtInteger), ColumnDefinition(QStringLiteral("cal_date"), dtDate),
          ColumnDefinition(QStringLiteral("cal_time"), dtTime), ColumnDefinition(QStringLiteral("cal_Subject"), dtText, 100),
          ColumnDefinition(QStringLiteral("Cal_Message"), dtText, 254), ColumnDefinition(QStringLiteral("cal_remind"), dtBoolean),
          ColumnDefinition(QStringLiteral("cal_show"), dtFloat), ColumnDefinition(QStringLiteral("Cal_Displayed"), dtBoolean),
          ColumnDefinition(QStringLiteral("cal_cnr"), dtInteger), ColumnDefinition(QStringLiteral("Cal_contact"), dtText, 100),
          ColumnDefinition(QStringLiteral("CAL_ADMIN"), dtText, 60), ColumnDefinition(QStringLiteral("CAL_PERYEAR"), dtBoolean),
          ColumnDefinition(QStringLiteral("CAL_EVENT"), dtInteger)},
         {},
         {{QStringLiteral("indDate"), {QStringLiteral("cal_date"), QStringLiteral("cal_time")}, false}}},
        ProfileTableDefinition(),
    };
}

bool FillPostcodes(QSqlDatabase db, const QString& csvFile, QString* error)
{
    QSqlQuery count(db);
    // The row count is read first, so a Post table that already has rows is left as it is and
    // running the load again never duplicates postcodes.
    if (!count.exec(QStringLiteral("SELECT COUNT(*) FROM \"Post\"")) || !count.next()) {
        if (error)
            *error = count.lastError().text();
        return false;
    }
    if (count.value(0).toInt() > 0)
        return true;
    QFile file(csvFile);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(csvFile);
        return false;
    }
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO \"Post\" (code, gemeente) VALUES (?, ?)"));
    bool header = true;
    while (!file.atEnd()) {
        // Each line is decoded as UTF-8 and trimmed, which also drops its line ending; the first
        // line is the header and is skipped.
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (header) {
            header = false;
            continue;
        }
        // A plain comma split: fields after the second are ignored, and a line with fewer than two
        // fields or an empty code is skipped. For example, "1000,Brussel,x" inserts ("1000",
        // "Brussel").
        const QStringList fields = line.split(QLatin1Char(','));
        if (fields.size() < 2 || fields.at(0).trimmed().isEmpty())
            continue;
        insert.bindValue(0, fields.at(0).trimmed());
        insert.bindValue(1, fields.at(1).trimmed());
        // The first insert that fails stops the load with its error; the caller rolls the
        // transaction back, so no partial list remains.
        if (!insert.exec()) {
            if (error)
                *error = insert.lastError().text();
            return false;
        }
    }
    return true;
}

} // namespace

bool CreateSharedTables(QSqlDatabase db, const QString& postcodeCsv, QString* error)
{
    // Table creation and the postcode load share one transaction, so any failure rolls all of it
    // back.
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    for (const TableDefinition& table : SharedTables()) {
        if (!CreateTableIfMissing(db, table, error)) {
            db.rollback();
            return false;
        }
    }
    if (!FillPostcodes(db, postcodeCsv, error)) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        if (error)
            *error = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

bool EnsureSharedDatabase(const QString& dataFolder, QString* error)
{
    const QString file = SharedDatabaseFile(dataFolder);
    if (QFile::exists(file)) {
        // Files of earlier versions get the profile columns the program works with now.
        TFileConnection connection(file);
        if (!connection.IsOpen()) {
            if (error)
                *error = connection.Error();
            return false;
        }
        // An existing file only gets its profiles table upgraded; its other tables are not created
        // here and the postcodes are not reloaded.
        return UpgradeProfilesTable(connection.Sql(), error);
    }
    // Built under a temporary name and renamed, so a crash never leaves a half-filled file
    // that would pass for the real one.
    const QString building = file + QStringLiteral(".new");
    // A leftover ".new" file from an earlier failed build is removed before the name is used
    // again.
    QFile::remove(building);
    bool ok = false;
    {
        // The connection lives in its own block, so it is destroyed before the file is renamed or
        // removed.
        TFileConnection connection(building);
        if (connection.IsOpen())
            ok = CreateSharedTables(connection.Sql(), PostcodeListFile(dataFolder), error);
        else if (error)
            *error = connection.Error();
    }
    if (ok)
        ok = QFile::rename(building, file);
    if (!ok)
        QFile::remove(building);
    return ok;
}

QSqlRecord ProfileOf(QSqlDatabase db, const QString& administrationName, const QString& tableName)
{
    QString table;
    // Each dot-separated part is quoted separately, so "shared.profiles" becomes a quoted schema
    // plus a quoted table rather than one identifier that contains a dot.
    for (const QString& part : tableName.split(QLatin1Char('.')))
        table += (table.isEmpty() ? QString() : QStringLiteral(".")) + QuoteIdentifier(part);
    QSqlQuery q(db);
    // Ordering by the comparison puts the row whose admin matches, case ignored, first. Ties fall
    // back to the first column, so with no match the row with the lowest first column is returned.
    q.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY (admin = ? COLLATE NOCASE) DESC, 1 LIMIT 1").arg(table));
    q.addBindValue(administrationName);
    if (q.exec() && q.next())
        return q.record();
    return QSqlRecord();
}

QSqlRecord OwnProfileOf(QSqlDatabase db, const QString& administrationName, const QString& tableName)
{
    const QSqlRecord profile = ProfileOf(db, administrationName, tableName);
    // ProfileOf may return another administration's row as a fallback, so the admin column is
    // compared again here and such a row gives an empty record.
    if (profile.value(QStringLiteral("admin")).toString().compare(administrationName, Qt::CaseInsensitive) != 0)
        return QSqlRecord();
    return profile;
}
