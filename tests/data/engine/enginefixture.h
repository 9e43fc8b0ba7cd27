/*
 * Gives each engine test a database opened over two files in a fresh test folder, with the
 * Adressen table and its two indexes, plus helpers to run SQL, insert a contact, open the table as
 * a TTable and list its names in order. Busy questions go to a handler that records each one in
 * questions and answers no to all of them.
 */
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>

#include "common/testfolder.h"
#include "data/engine/connection.h"
#include "data/engine/table.h"

// A fresh admin.sqlite and shared.sqlite per test with a small contacts table:
// nummer (INTEGER PRIMARY KEY), ComName, Name, Place, INLIST, CreatingDate, Amount, Notes;
// "iAdr1" on ComName and "iAdr3" on Place, both case-insensitive.
class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        db = TDatabase::Open(folder.file(QStringLiteral("admin.sqlite")),
                             folder.file(QStringLiteral("shared.sqlite")), &error);
        // An assertion in SetUp stops the test if the open fails, and the engine's error is
        // streamed with it.
        ASSERT_TRUE(db) << error.toStdString();
        // Every question is appended to questions and answered false.
        db->SetBusyAsker([this](const QString& question) {
            questions << question;
            return false;
        });
        Exec("CREATE TABLE Adressen (nummer INTEGER PRIMARY KEY, ComName CHAR(99), Name CHAR(40), "
             "Place CHAR(40), INLIST BOOLEAN, CreatingDate DATE, Amount FLOAT, Notes MEMO(240))");
        Exec("CREATE INDEX Adressen_iadr1 ON Adressen(ComName COLLATE QCI)");
        Exec("CREATE INDEX Adressen_iadr3 ON Adressen(Place COLLATE QCI)");
    }

    // A failed ASSERT here returns only from this helper, so the calling test goes on; the message
    // carries both the SQL and the engine's error.
    void Exec(const char* sql, const QVariantList& binds = {})
    {
        QString error;
        ASSERT_TRUE(db->Exec(QString::fromUtf8(sql), binds, &error)) << sql << ": " << error.toStdString();
    }

    // Name gets the same text as ComName, an empty place binds a null QVariant so Place is stored
    // as NULL rather than '', and inList is stored as 1 or 0.
    void AddContact(qint64 id, const QString& name, const QString& place = {}, bool inList = false)
    {
        Exec("INSERT INTO Adressen (nummer, ComName, Name, Place, INLIST) VALUES (?, ?, ?, ?, ?)",
             {id, name, name, place.isEmpty() ? QVariant() : QVariant(place), inList ? 1 : 0});
    }

    // SetIndexName and Open use EXPECT, so a failure is reported but the table is still returned.
    // The default iAdr1 gives ComName order.
    std::unique_ptr<TTable> OpenContacts(const QString& index = QStringLiteral("iAdr1"))
    {
        auto table = std::make_unique<TTable>();
        table->setObjectName(QStringLiteral("tabContacts"));
        table->SetDatabase(db.get());
        table->SetTableName(QStringLiteral("Adressen"));
        EXPECT_TRUE(table->SetIndexName(index));
        EXPECT_TRUE(table->Open()) << table->LastError().toStdString();
        return table;
    }

    // The ComName of every row in the data set's order.
    static QStringList Names(TDataSet& ds)
    {
        QStringList names;
        // The field index is looked up once, and each row is then read by its position.
        const int field = ds.FieldByName(QStringLiteral("ComName"))->Index();
        for (int row = 0; row < ds.RecordCount(); ++row)
            names << ds.DisplayTextAt(row, field);
        return names;
    }

    TestFolder folder;
    // Owned by the fixture; tables opened by OpenContacts hold only the raw pointer.
    std::unique_ptr<TDatabase> db;
    QStringList questions;
};
