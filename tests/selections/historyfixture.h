/*
 * Gives each history test a fresh SQLite database in a TestFolder with the administration tables,
 * a minimal Adressen table with three contacts, and a history place bound to that database and
 * folder. A message hook records every shown text in shown and answers with answer, so tests can
 * both read prompts and decide them; TearDown removes the hook again. The helpers add entries
 * through AddHistoryEntry, read a Log row back by identifier, count rows, and write document files
 * into a contact's subfolder.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QVariant>

#include <memory>

#include "common/testfolder.h"
#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "data/tabletemplate.h"
#include "foundation/messages.h"
#include "selections/history.h"

// An administration folder with the fixed tables (the "Log" table as an administration gets
// it) and three contacts; questions are answered "Ja" and every shown text is kept.
class HistoryFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        db = TDatabase::Open(folder.file(QStringLiteral("admin.sqlite")), QString(), &error);
        ASSERT_TRUE(db) << error.toStdString();
        db->SetBusyAsker([](const QString&) { return false; });
        ASSERT_TRUE(CreateAdministrationTables(db->sql(), &error)) << error.toStdString();
        Exec("CREATE TABLE Adressen (nummer INTEGER PRIMARY KEY, ComName CHAR(99))");
        Exec("CREATE INDEX Adressen_iadr1 ON Adressen(ComName COLLATE QCI)");
        Exec("INSERT INTO Adressen VALUES (1, 'Jan Peeters'), (2, 'Anna Claes'), (3, 'Bakkerij Zoet')");
        place = HistoryPlaceAt(db.get(), folder.path());
        SetMessageHook([this](const MessageRequest& request) {
            shown.append(request.text);
            return MessageAnswer{answer, {}, false};
        });
    }
    void TearDown() override { SetMessageHook(nullptr); }

    void Exec(const char* sql, const QVariantList& binds = {})
    {
        QString error;
        ASSERT_TRUE(db->Exec(QString::fromUtf8(sql), binds, &error)) << sql << ": " << error.toStdString();
    }
    // Adds an entry and gives its identifier (the highest).
    qint64 Add(int type, qint64 contact, const QString& data = {}, const QString& note = {}, int kind = 0)
    {
        QString error;
        EXPECT_TRUE(AddHistoryEntry(place, type, contact, QStringLiteral("Naam %1").arg(contact), kind, note, data, &error))
            << error.toStdString();
        // If the add fails, this still returns the previous highest identifier.
        return db->Scalar(QStringLiteral("SELECT MAX(lognr) FROM Log")).toLongLong();
    }
    QVariantList Entry(qint64 id)
    {
        QVariantList row;
        // Tests index this row by position, so the column order here must not change.
        ReadFirstRow(*db, QStringLiteral("SELECT ltype, pnr, BeNaam, ldata, Notitie, Datum, Tijd FROM Log WHERE lognr = ?"),
                     {id}, &row);
        return row;
    }
    int Count() { return db->Scalar(QStringLiteral("SELECT COUNT(*) FROM Log")).toInt(); }
    // A document in the contact's folder.
    QString Document(qint64 contact, const QString& name)
    {
        // The subfolder is named after the contact number, which is where history deletion looks
        // for a Word entry's file.
        QDir(folder.path()).mkpath(QString::number(contact));
        const QString path = folder.file(QString::number(contact) + QLatin1Char('/') + name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("document");
        return path;
    }

    TestFolder folder;
    std::unique_ptr<TDatabase> db;
    THistoryPlace place;
    // Every text passed to the message hook, in order.
    QStringList shown;
    // The answer the hook gives to every question; tests set AskSecond to decline.
    int answer = AskFirst;
};
