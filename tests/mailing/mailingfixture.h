/*
 * Builds a fresh administration for each test in a temporary data folder. It opens that
 * administration's own admin.sqlite together with the folder's shared.sqlite, seeds a shared
 * profile table once, fills an Adressen table with three contacts and opens a TTable over it.
 * Tests reach a contact by moving that single table cursor with Contact, so each returned
 * reference follows the latest call. OpenAdministration can be called again to switch
 * administrations within one data folder, which keeps the shared profiles.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QVariant>

#include <memory>

#include "common/testfolder.h"
#include "data/engine/connection.h"
#include "data/engine/table.h"

// An administration "Acme" (admin.sqlite with the data folder's shared.sqlite attached) whose
// profile is the second row of shared.profiles; the first row is another company's.
//   1 Jan Peeters   jan@peeters.be   cc: boekhouding@peeters.be  active   born 1990-05-01
//   2 (no ComName)  "a@b.be\nX:1"    cc: "twee@@x.be"            inactive
//   3 Zoë Ünal      zoe@unal.eu      (no cc)                      (null)   notes "%%ComName%% 100%"
class MailingFixture : public ::testing::Test
{
protected:
    void SetUp() override { OpenAdministration(QStringLiteral("Acme")); }

    void OpenAdministration(const QString& name)
    {
        // The table is released before the database because SetDatabase handed it a raw pointer to
        // that database.
        contacts.reset();
        db.reset();
        const QString folder = data.path() + name + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(folder));
        QString error;
        db = TDatabase::Open(folder + QStringLiteral("admin.sqlite"), data.file(QStringLiteral("shared.sqlite")), &error);
        ASSERT_TRUE(db) << error.toStdString();
        // The busy callback always answers false, so no test waits on a prompt.
        db->SetBusyAsker([](const QString&) { return false; });
        Exec("CREATE TABLE IF NOT EXISTS shared.profiles (id INTEGER, admin CHAR(60), Name CHAR(60), company CHAR(60), "
             "Email CHAR(60), \"Telephone office\" CHAR(20))");
        // The shared file outlives a switch of administration, so the profiles are inserted only
        // while the table is empty, and every administration sees the same two rows.
        if (db->Scalar(QStringLiteral("SELECT COUNT(*) FROM shared.profiles")).toInt() == 0) {
            Exec("INSERT INTO shared.profiles VALUES (1, 'Other', 'Eva Anders', 'Other BV', 'eva@other.nl', '030 1')");
            Exec("INSERT INTO shared.profiles VALUES (2, 'ACME', 'Piet Acme', 'Acme NV', 'piet@acme.be', '09 222')");
        }
        // There is no IF NOT EXISTS here: each name gets its own admin.sqlite, so opening the same
        // name twice in one test fails this step.
        Exec("CREATE TABLE Adressen (nummer INTEGER PRIMARY KEY, ComName CHAR(99), Emailaddress CHAR(60), cc CHAR(60), "
             "Active BOOLEAN, Born DATE, Notes MEMO_TEXT(240), WEBPASSWORD CHAR(20))");
        Exec("INSERT INTO Adressen VALUES (1, 'Jan Peeters', 'jan@peeters.be', 'boekhouding@peeters.be', 1, "
             "'1990-05-01', 'belt op maandag', 'geheim')");
        // The address with an embedded line feed is bound as a parameter rather than written into
        // the SQL text.
        Exec("INSERT INTO Adressen VALUES (2, NULL, ?, 'twee@@x.be', 0, NULL, NULL, NULL)",
             {QStringLiteral("a@b.be\nX:1")});
        Exec("INSERT INTO Adressen VALUES (3, 'Zoë Ünal', 'zoe@unal.eu', NULL, NULL, NULL, '%%ComName%% 100%', NULL)");
        contacts = std::make_unique<TTable>();
        contacts->SetDatabase(db.get());
        contacts->SetTableName(QStringLiteral("Adressen"));
        ASSERT_TRUE(contacts->Open()) << contacts->LastError().toStdString();
    }

    void Exec(const char* sql, const QVariantList& binds = {})
    {
        QString error;
        ASSERT_TRUE(db->Exec(QString::fromUtf8(sql), binds, &error)) << sql << ": " << error.toStdString();
    }

    // An unknown number is only an EXPECT failure, and the test then goes on with the table as
    // Locate left it.
    TTable& Contact(qint64 number)
    {
        EXPECT_TRUE(contacts->Locate(QStringLiteral("nummer"), number));
        return *contacts;
    }

    TestFolder data;
    std::unique_ptr<TDatabase> db;
    std::unique_ptr<TTable> contacts;
};
