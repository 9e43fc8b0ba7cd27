/*
 * Shared Google Test fixture: each test gets a new SQLite database in a test folder, holding the
 * five Adressen contacts and an empty categorieA. Helpers run SQL under an assertion, read back a
 * contact's LISTS string or a category's stored count, and collect the contact numbers a piece of
 * SQL selects. IdsMeeting, with Fields, evaluates parsed conditions in memory over every stored
 * record, to set beside the SQL result that IdsWhere returns.
 */
#pragma once

#include <gtest/gtest.h>

#include <QSet>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

#include <memory>

#include "common/testfolder.h"
#include "data/engine/connection.h"
#include "data/engine/engine_statement.h"
#include "selections/condition.h"
#include "selections/searchfields.h"

// A small administration database: contacts of every column type, their membership strings,
// and an empty category table, as the administration's templates make them.
//   1 Jan Peeters      Gent    "belt op maandag"  1.5   1990-05-01  yes  3
//   2 Élodie Dubois    Liège   (none)             2.75  1985-12-24  no   0
//   3 O'Brien "x" 100% (none)  "50% korting"      (none)
//   4 a_b              Brugge  ""                 10    2000-01-01  yes  10
//   5 axb              gent    "Gent centrum"     -1    2020-02-29  no   5
class SelectionsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        db = TDatabase::Open(folder.file(QStringLiteral("admin.sqlite")), QString(), &error);
        ASSERT_TRUE(db) << error.toStdString();
        // Every busy question is answered false, so no test stops on a prompt.
        db->SetBusyAsker([](const QString&) { return false; });
        Exec("CREATE TABLE Adressen (nummer INTEGER PRIMARY KEY, ComName CHAR(99), Place CHAR(40), "
             "Notes MEMO_TEXT(240), Amount FLOAT, Born DATE, Active BOOLEAN, Visits INTEGER, "
             "LISTS CHAR(255), INLIST BOOLEAN)");
        // The index uses the engine's QCI collation; SQLite refuses the CREATE on a connection
        // where that collation is not registered.
        Exec("CREATE INDEX Adressen_iadr1 ON Adressen(ComName COLLATE QCI)");
        // Starts empty; each test adds the category rows, numbers and counts it needs.
        Exec("CREATE TABLE categorieA (cnr INTEGER, categorie CHAR(60), aantal INTEGER, ima GRAPHIC, "
             "dyna BOOLEAN, dynax MEMO_TEXT(240))");
        const QVariant none;
        AddContact(1, QStringLiteral("Jan Peeters"), QStringLiteral("Gent"), QStringLiteral("belt op maandag"), 1.5,
                   QStringLiteral("1990-05-01"), 1, 3);
        AddContact(2, QStringLiteral("Élodie Dubois"), QStringLiteral("Liège"), none, 2.75, QStringLiteral("1985-12-24"), 0, 0);
        AddContact(3, QStringLiteral("O'Brien \"x\" 100%"), none, QStringLiteral("50% korting"), none, none, none, none);
        AddContact(4, QStringLiteral("a_b"), QStringLiteral("Brugge"), QStringLiteral(""), 10, QStringLiteral("2000-01-01"), 1, 10);
        AddContact(5, QStringLiteral("axb"), QStringLiteral("gent"), QStringLiteral("Gent centrum"), -1,
                   QStringLiteral("2020-02-29"), 0, 5);
    }

    void Exec(const char* sql, const QVariantList& binds = {})
    {
        QString error;
        // ASSERT_TRUE inside a helper returns only from the helper. A failed statement marks the
        // test failed, but the caller keeps running.
        ASSERT_TRUE(db->Exec(QString::fromUtf8(sql), binds, &error)) << sql << ": " << error.toStdString();
    }

    // Each contact starts with LISTS '0', a single character, so the tests see padding; INLIST is
    // always 0.
    void AddContact(qint64 id, const QVariant& name, const QVariant& place, const QVariant& notes, const QVariant& amount,
                    const QVariant& born, const QVariant& active, const QVariant& visits, const QString& lists = QStringLiteral("0"))
    {
        Exec("INSERT INTO Adressen (nummer, ComName, Place, Notes, Amount, Born, Active, Visits, LISTS, INLIST) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)",
             {id, name, place, notes, amount, born, active, visits, lists});
    }

    QString Lists(qint64 id) { return db->Scalar(QStringLiteral("SELECT LISTS FROM Adressen WHERE nummer = ?"), {id}).toString(); }
    int StoredCount(int number)
    {
        // Reads the aantal column, the count TSelections keeps, as opposed to the members actually
        // marked in LISTS.
        return db->Scalar(QStringLiteral("SELECT aantal FROM categorieA WHERE cnr = ?"), {number}).toInt();
    }

    // The identifiers of the records meeting the SQL condition.
    QSet<qint64> IdsWhere(const TSqlCondition& where)
    {
        QSet<qint64> ids;
        TStatementCache::Lease st = db->statements().Borrow(
            QStringLiteral("SELECT nummer FROM Adressen WHERE ") + (where.sql.isEmpty() ? QStringLiteral("0") : where.sql));
        EXPECT_TRUE(st.ok()) << st.error().toStdString() << " in " << where.sql.toStdString();
        // The failure is already recorded; an empty set is returned so a bad statement is never
        // stepped.
        if (!st.ok())
            return ids;
        // Binds the condition's values in order to its placeholders.
        st->bindAll(where.values);
        while (st->step() == SQLITE_ROW)
            ids.insert(st->columnInt64(0));
        return ids;
    }

    // Every record, column by column, as stored.
    QList<QVariantMap> Records()
    {
        QList<QVariantMap> records;
        TStatementCache::Lease st = db->statements().Borrow(QStringLiteral("SELECT * FROM Adressen ORDER BY nummer"));
        while (st->step() == SQLITE_ROW) {
            QVariantMap record;
            for (int i = 0; i < st->columnCount(); ++i)
                record.insert(st->columnName(i).toUpper(), st->column(i));
            records.append(record);
        }
        return records;
    }

    QSet<qint64> IdsMeeting(const TSearchConditions& conditions, const QList<TSearchField>& fields)
    {
        QSet<qint64> ids;
        for (const QVariantMap& record : Records())
            if (EvaluateConditions(conditions, fields, [&](const QString& column) { return record.value(column.toUpper()); }))
                ids.insert(record.value(QStringLiteral("NUMMER")).toLongLong());
        return ids;
    }

    QList<TSearchField> Fields(bool searchUse = true)
    {
        // One search field per Adressen column, with its type; searchUse is passed on unchanged.
        return SearchFieldListOf({{QStringLiteral("nummer"), sfInteger},
                                  {QStringLiteral("ComName"), sfText},
                                  {QStringLiteral("Place"), sfText},
                                  {QStringLiteral("Notes"), sfMemo},
                                  {QStringLiteral("Amount"), sfFloat},
                                  {QStringLiteral("Born"), sfDate},
                                  {QStringLiteral("Active"), sfYesNo},
                                  {QStringLiteral("Visits"), sfInteger},
                                  {QStringLiteral("LISTS"), sfText},
                                  {QStringLiteral("INLIST"), sfYesNo}},
                                 searchUse);
    }

    static TSearchConditions One(const QString& field, int op, const QString& value)
    {
        TSearchConditions conditions;
        // Only the first condition row is filled; the others keep their default state.
        conditions.rows[0] = {field, op, value};
        return conditions;
    }

    TestFolder folder;
    std::unique_ptr<TDatabase> db;
};

inline QSet<qint64> Ids(std::initializer_list<qint64> ids)
{
    // Builds the expected set to compare with IdsWhere and IdsMeeting.
    return QSet<qint64>(ids);
}
