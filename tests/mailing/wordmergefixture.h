/*
 * Sets up each merge test with a temporary program folder, a letter template built from
 * kLetterBody and kLetterHeader, and an SQLite administration with the standard tables plus an
 * Adressen table of three contacts opened as a TTable. Job turns row indexes into a complete
 * TWordMergeJob with a fixed date, a profile and a simple address-block merger. TearDown clears
 * the process-wide message hook and progress display.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

#include "common/testfolder.h"
#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "data/engine/table.h"
#include "data/tabletemplate.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "mailing/wordmerge.h"
#include "odffixture.h"

// A program folder with docsource/brief.ott and an administration "Demo" holding three
// contacts; the merge's questions get `answer` and every shown text is kept.
// A letter: the profile's company in the header, the contact's fields in the body.
inline const QByteArray kLetterBody(
    "<text:p>Aan <text:bookmark-start text:name=\"X_ComName\"/>[naam]<text:bookmark-end text:name=\"X_ComName\"/></text:p>"
    "<text:p>Tel. <text:bookmark text:name=\"X_Telephone_private\"/>, btw <text:bookmark text:name=\"X_C_VAT\"/></text:p>"
    "<text:p><text:bookmark text:name=\"X_ABLOK\"/></text:p>"
    "<text:p><text:bookmark text:name=\"Z_Note\"/><text:bookmark text:name=\"X_Nothing\"/>Met vriendelijke groeten</text:p>");
// Its one Y_ bookmark is filled from the profile that Job sets to the company name.
inline const QByteArray kLetterHeader("<text:p><text:bookmark text:name=\"Y_Company\"/></text:p>");

// Stops once the given number of contacts was started (Esc in the progress window).
class StoppingDisplay : public ProgressDisplay
{
public:
    explicit StoppingDisplay(int contacts) : m_contacts(contacts) {}
    // Each caption is kept in order; only the per-contact captions count as a started contact.
    void Show(const QString& caption, int) override
    {
        captions.append(caption);
        if (caption.startsWith(QLatin1String("Document opmaken voor")))
            ++m_started;
    }
    void SetPosition(int) override {}
    void Step() override {}
    // A count of zero or less never asks to stop; with 1 the request is raised as soon as the
    // first contact's caption is shown.
    bool StopRequested() const override { return m_contacts > 0 && m_started >= m_contacts; }
    void Hide() override {}
    QStringList captions;

private:
    int m_contacts;
    int m_started = 0;
};

class WordMergeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = folder.path() + QStringLiteral("home/");
        admin = home + QStringLiteral("Demo/");
        ASSERT_TRUE(QDir().mkpath(admin));
        ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("docsource")));
        QString error;
        db = TDatabase::Open(admin + QStringLiteral("admin.sqlite"), QString(), &error);
        ASSERT_TRUE(db) << error.toStdString();
        ASSERT_TRUE(CreateAdministrationTables(db->sql(), &error)) << error.toStdString();
        // The column name with a space must be quoted; the X_Telephone_private bookmark reaches
        // it.
        Exec("CREATE TABLE Adressen (nummer INTEGER PRIMARY KEY, ComName CHAR(100), \"Telephone private\" CHAR(20), "
             "C_VAT FLOAT, Place CHAR(50))");
        // Contact 11 has every field set, 12 has a NULL telephone and VAT, and 13 has an empty
        // telephone and < and > in its name to test escaping.
        Exec("INSERT INTO Adressen VALUES (11, 'Jan Peeters & Zn', '03 123 45 67', 21, 'Antwerpen'), "
             "(12, 'Anna Claes', NULL, NULL, 'Gent'), (13, 'Bakkerij <Zoet>', '', 6, 'Brugge')");
        contacts.SetDatabase(db.get());
        contacts.SetTableName(QStringLiteral("Adressen"));
        ASSERT_TRUE(contacts.Open()) << contacts.LastError().toStdString();
        templatePath = home + QStringLiteral("docsource/brief.ott");
        ASSERT_TRUE(WriteOdfTemplate(templatePath, kLetterBody, kLetterHeader));
        // Every message is recorded and answered with the current answer, so a test sets answer
        // before running the merge.
        SetMessageHook([this](const MessageRequest& request) {
            shown.append(request.text);
            return MessageAnswer{answer, {}, false};
        });
    }
    void TearDown() override
    {
        // Both are process-wide and refer to this test's objects, so they are cleared before the
        // fixture goes.
        SetMessageHook(nullptr);
        SetProgressDisplay(nullptr);
    }
    void Exec(const char* sql)
    {
        QString error;
        ASSERT_TRUE(db->Exec(QString::fromUtf8(sql), {}, &error)) << sql << ": " << error.toStdString();
    }
    TWordMergeJob Job(const QList<int>& rows, bool combined)
    {
        TWordMergeJob job;
        // No suffix here; the merge finds brief.ott itself.
        job.templatePath = home + QStringLiteral("docsource/brief");
        // Indexes into the opened table's rows, not contact numbers: 0 is contact 11.
        job.rows = rows;
        job.combined = combined;
        job.contacts = &contacts;
        TFieldValues profile;
        profile.Set(QStringLiteral("Company"), QStringLiteral("Drukkerij Vanhove"));
        job.profile = profile;
        job.administrationFolder = admin;
        job.programFolder = home;
        job.history = HistoryPlaceAt(db.get(), admin);
        // The fixed date that every expected document name (20030305) depends on.
        job.today = QDate(2003, 3, 5);
        // Replaces the two placeholders; when Place is not found the value stays empty, so that
        // placeholder is removed.
        job.mergeAddressBlock = [](const QString& text, const TMergeContact& contact) {
            QString value;
            contact.values.Find(QStringLiteral("Place"), &value);
            return QString(text).replace(QStringLiteral("<ComName>"), contact.name).replace(QStringLiteral("<Place>"), value);
        };
        return job;
    }
    QByteArray Content(const QString& path) { return ZipEntry(path, QStringLiteral("content.xml")); }
    // Counts all Log rows, so callers compare the count before and after a merge.
    int HistoryCount() { return db->Scalar(QStringLiteral("SELECT COUNT(*) FROM Log")).toInt(); }

    TestFolder folder;
    QString home;
    QString admin;
    QString templatePath;
    // contacts keeps db's raw pointer, and members are destroyed in reverse order, so contacts
    // goes before db and db before folder.
    std::unique_ptr<TDatabase> db;
    TTable contacts;
    QStringList shown;
    // AskFirst unless a test picks another answer.
    int answer = AskFirst;
};
