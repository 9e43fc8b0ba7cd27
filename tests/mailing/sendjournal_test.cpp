/*
 * Tests TSendJournal, which records per template which contacts a mailing run has served. The
 * states Busy, Sent and Unknown are kept in the administration database, so they survive a reopen.
 * A contact becomes Sent together with its history row or not at all, and it stays Busy until it
 * is sent or refused. EmailHistoryNote builds the note text for such a history row.
 */
#include <gtest/gtest.h>

#include <QVariant>

#include <memory>

#include "common/testfolder.h"
#include "data/engine/connection.h"
#include "data/tabletemplate.h"
#include "mailing/sendjournal.h"
#include "selections/history.h"

namespace {

// An administration with the fixed tables (its "Log" history) in a temporary folder.
class SendJournalTest : public ::testing::Test
{
protected:
    void SetUp() override { Open(); }

    // Resets db first, so a second call closes the old connection before the same file is opened
    // again; the tests use this as a restart. CreateAdministrationTables must accept an existing
    // database and keep its rows, because the crash test calls this again on it.
    void Open()
    {
        db.reset();
        QString error;
        db = TDatabase::Open(folder.file(QStringLiteral("admin.sqlite")), QString(), &error);
        ASSERT_TRUE(db) << error.toStdString();
        // Every busy prompt gets false without anyone being asked.
        db->SetBusyAsker([](const QString&) { return false; });
        ASSERT_TRUE(CreateAdministrationTables(db->sql(), &error)) << error.toStdString();
    }
    THistoryPlace Place() { return HistoryPlaceAt(db.get(), folder.path()); }
    int Count(const QString& sql, const QVariantList& binds = {}) { return db->Scalar(sql, binds).toInt(); }
    // Counts the Log rows of type 3 for one contact.
    int EmailEntries(qint64 contact)
    {
        return Count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE ltype = 3 AND pnr = ?"), {contact});
    }

    TestFolder folder;
    std::unique_ptr<TDatabase> db;
};

// Without attachments the note is the body alone. With attachments, a Bijlage line follows and
// each path gets a line of its own, every line ended by CR LF.
TEST(EmailHistoryNote, AttachmentsFollowTheBodyOnLinesOfTheirOwn)
{
    EXPECT_EQ(EmailHistoryNote(QStringLiteral("Dag Jan"), {}), QStringLiteral("Dag Jan"));
    EXPECT_EQ(EmailHistoryNote(QStringLiteral("Dag Jan"), {QStringLiteral("/a/f.pdf"), QStringLiteral("/a/f_1.pdf")}),
              QStringLiteral("Dag Jan\r\nBijlage:\r\n/a/f.pdf\r\n/a/f_1.pdf\r\n"));
}

// A StartRun that serves nobody leaves no unfinished run, and MarkBusy writes no history. MarkSent
// with the history flag set writes one row whose ldata is the address; with the flag cleared it
// writes none. The template name is matched regardless of case, and the run stays unfinished until
// FinishRun.
TEST_F(SendJournalTest, SentGoesWithItsHistoryEntryAndARunStaysOpenUntilFinished)
{
    TSendJournal journal(*db, QStringLiteral("\\KLANTEN\\Januari"), Place());
    EXPECT_FALSE(journal.HasUnfinishedRun());
    ASSERT_TRUE(journal.StartRun(false));
    EXPECT_FALSE(journal.HasUnfinishedRun()) << "a run that served nobody is nothing to continue";

    ASSERT_TRUE(journal.MarkBusy(7));
    EXPECT_EQ(journal.StateOf(7), TJournalState::Busy);
    EXPECT_EQ(EmailEntries(7), 0);
    QString error;
    ASSERT_TRUE(journal.MarkSent(7, true, QStringLiteral("Jan Peeters"), QStringLiteral("jan@peeters.be"),
                                 QStringLiteral("Dag Jan"), &error))
        << error.toStdString();
    EXPECT_EQ(journal.StateOf(7), TJournalState::Sent);
    EXPECT_EQ(EmailEntries(7), 1);
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT ldata FROM Log WHERE pnr = 7")).toString(),
              QStringLiteral("jan@peeters.be"));

    ASSERT_TRUE(journal.MarkBusy(8));
    ASSERT_TRUE(journal.MarkSent(8, false, QStringLiteral("Anna"), QStringLiteral("anna@x.be"), QString()));
    EXPECT_EQ(EmailEntries(8), 0) << "\"Historiek\" not ticked";

    // The same template by another case is the same run; another template is not.
    EXPECT_TRUE(TSendJournal(*db, QStringLiteral("\\klanten\\januari")).HasUnfinishedRun());
    EXPECT_FALSE(TSendJournal(*db, QStringLiteral("Default")).HasUnfinishedRun());
    ASSERT_TRUE(journal.FinishRun());
    EXPECT_FALSE(journal.HasUnfinishedRun());
}

// Dropping Log makes the history insert fail. The contact must then stay Busy, and no transaction
// may be left open.
TEST_F(SendJournalTest, AFailedHistoryEntryLeavesTheContactBusy)
{
    TSendJournal journal(*db, QStringLiteral("Default"), Place());
    ASSERT_TRUE(journal.StartRun(false));
    ASSERT_TRUE(journal.MarkBusy(3));
    ASSERT_TRUE(db->Exec(QStringLiteral("DROP TABLE Log")));
    QString error;
    EXPECT_FALSE(journal.MarkSent(3, true, QStringLiteral("Zoë"), QStringLiteral("zoe@unal.eu"), QString(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(journal.StateOf(3), TJournalState::Busy) << "sent and logged go together, or neither";
    EXPECT_FALSE(db->InTransaction());
}

// The first journal goes out of scope and the database is reopened while contacts 2 and 3 are
// Busy. Their states come back from the database. MarkNotSent turns Busy into Unknown but leaves a
// Sent contact Sent.
TEST_F(SendJournalTest, ABusyContactSurvivesACrashAndOnlyARefusalClearsIt)
{
    {
        TSendJournal journal(*db, QStringLiteral("Default"), Place());
        ASSERT_TRUE(journal.StartRun(false));
        ASSERT_TRUE(journal.MarkBusy(1));
        ASSERT_TRUE(journal.MarkSent(1, true, QStringLiteral("Jan"), QStringLiteral("jan@x.be"), QString()));
        ASSERT_TRUE(journal.MarkBusy(2));
        ASSERT_TRUE(journal.MarkBusy(3));
    }
    Open();  // the program stopped while 2 and 3 were on their way
    TSendJournal journal(*db, QStringLiteral("Default"), Place());
    EXPECT_TRUE(journal.HasUnfinishedRun());
    EXPECT_EQ(journal.States(), (QHash<qint64, TJournalState>{{1, TJournalState::Sent}, {2, TJournalState::Busy},
                                                                {3, TJournalState::Busy}}));
    ASSERT_TRUE(journal.MarkNotSent(3));
    ASSERT_TRUE(journal.MarkNotSent(1));
    EXPECT_EQ(journal.StateOf(3), TJournalState::Unknown);
    EXPECT_EQ(journal.StateOf(1), TJournalState::Sent) << "a refusal never undoes an accepted message";
}

// In each pass, contact 1 is Sent and contact 2 is Busy under Default when the run is restarted.
// Continuing keeps both rows and a new run keeps none. In both passes, the Busy contact in the run
// for Andere stays as it was.
TEST_F(SendJournalTest, ContinuingKeepsWhatWasServedAndANewRunForgetsIt)
{
    struct Case
    {
        bool continueLast;
        int keptRows;
    };
    for (const Case& c : {Case{true, 2}, Case{false, 0}}) {
        TSendJournal journal(*db, QStringLiteral("Default"), Place());
        ASSERT_TRUE(journal.StartRun(false));
        ASSERT_TRUE(journal.MarkBusy(1));
        ASSERT_TRUE(journal.MarkSent(1, false, QString(), QString(), QString()));
        ASSERT_TRUE(journal.MarkBusy(2));
        TSendJournal other(*db, QStringLiteral("Andere"), Place());
        ASSERT_TRUE(other.StartRun(false));
        ASSERT_TRUE(other.MarkBusy(1));

        ASSERT_TRUE(journal.StartRun(c.continueLast));
        EXPECT_EQ(journal.States().size(), c.keptRows) << "continue " << c.continueLast;
        EXPECT_EQ(other.StateOf(1), TJournalState::Busy) << "another template's run is left alone";
    }
}

} // namespace
