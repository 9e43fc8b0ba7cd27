/*
 * Sends mailing runs over SMTP to a local test server and checks what arrives, the session log,
 * the history and the send journal that lets an interrupted run go on. Send opens a TSendJournal
 * for the Offerte mailing, starts a fresh run or continues the unfinished one, and hands it with a
 * TDirectMailLog to SendDirect for the given scope of contacts. LogLines reads the log back with
 * session stamps cut off. The last test kills a child process mid-run and continues in-process,
 * checking that each contact ends with one mail.
 */
#include "mailing/directmail.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QThread>
#include <QJsonArray>

#include <gtest/gtest.h>

#include "mailing/sendjournal.h"
#include "mailrunfixture.h"
#include "selections/history.h"
#include "smtptestserver.h"

namespace {

class DirectMailTest : public MailRunFixture
{
protected:
    void SetUp() override
    {
        MailRunFixture::SetUp();
        logFile = data.file(QStringLiteral("directmail.log"));
    }

    // One run per call; continueLast decides whether StartRun opens a new run or carries on the
    // unfinished one, and SendDirect works with the fixture's run settings.
    TMailRunResult Send(TEmail& mail, const TMailScope& scope, bool continueLast = false)
    {
        TSendJournal journal(*db, QStringLiteral("Offerte"), HistoryPlaceAt(db.get(), data.path()));
        EXPECT_TRUE(journal.StartRun(continueLast));
        TDirectMailLog log(logFile);
        return SendDirect(mail, *contacts, scope, run, journal, log);
    }

    QStringList LogLines()
    {
        // Session lines carry a stamp after their first two words. section(' ', 0, 1) cuts 'Begin
        // session: <stamp>' to 'Begin session:' so whole lines can be compared.
        QStringList lines = QString::fromUtf8(data.read(QStringLiteral("directmail.log"))).split(u'\n', Qt::SkipEmptyParts);
        for (QString& line : lines)
            if (line.startsWith(QStringLiteral("Begin session: ")) || line.startsWith(QStringLiteral("End Session ")))
                line = line.section(QLatin1Char(' '), 0, 1);
        return lines;
    }
    QString logFile;
};

TEST_F(DirectMailTest, MailsEachContactOnceWithOneLoginAndAppendsTheLog)
{
    {
        // A line from an earlier session shows that the run appends to the log instead of
        // overwriting it.
        QFile old(logFile);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("vorige sessie\n");
    }
    const QString attachment = data.file(QStringLiteral("prijzen-2026-kwartaal.pdf"));
    {
        QFile f(attachment);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 prijzen");
    }
    run.attachments = {attachment};
    // In plain mode the server counts logins, so a count of 1 for two mails shows one login serves
    // the whole run.
    SmtpTestServer server(SmtpTestServer::Mode::Plain);
    TEmail mail;
    Account(mail, server.port());

    const TMailRunResult result = Send(mail, WholeListScope(*contacts));
    // Of the three fixture contacts, 1 and 3 get mail and 2 has no address.
    EXPECT_EQ(result.sent, 2);
    EXPECT_EQ(result.noAddress, 1);
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(server.logins(), 1);
    ASSERT_EQ(server.messageCount(), 2);
    // Contact 1's two addresses go into one envelope.
    EXPECT_EQ(Strings(server.envelope(1)[QStringLiteral("to")]),
              (QStringList{QStringLiteral("jan@peeters.be"), QStringLiteral("boekhouding@peeters.be")}));
    const QJsonObject second = server.message(2);
    EXPECT_EQ(second[QStringLiteral("headers")][QStringLiteral("subject")].toString(), QStringLiteral("Offerte voor Zoë Ünal"));
    const QJsonArray parts = second[QStringLiteral("parts")].toArray();
    ASSERT_EQ(parts.size(), 2) << "direct mode sends the attachments";
    EXPECT_EQ(parts[1][QStringLiteral("filename")].toString(), QStringLiteral("prijzen-2026-kwartaal.pdf"));

    // The old line stays, then one session follows: a PARSING line per contact, then that
    // contact's outcome.
    EXPECT_EQ(LogLines(), (QStringList{QStringLiteral("vorige sessie"), QStringLiteral("Begin session:"),
                                       QStringLiteral("  PARSING DATA FOR:1"), QStringLiteral("  1 SEND OK"),
                                       QStringLiteral("  PARSING DATA FOR:2"), QStringLiteral("  2 NO E-MAIL ADRESS"),
                                       QStringLiteral("  PARSING DATA FOR:3"), QStringLiteral("  3 SEND OK"),
                                       QStringLiteral("End Session")}));
    // One history entry per sent mail. Contact 3's Log note holds the body with CRLF line ends,
    // plus the attachment path after 'Bijlage:'.
    EXPECT_EQ(HistoryEntries(), 2);
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT Notitie FROM Log WHERE pnr = 3")).toString(),
              QStringLiteral("Dag Zoë Ünal,\r\ntot ziens\r\nBijlage:\r\n") + attachment + QStringLiteral("\r\n"));
    // A run that reached its end leaves no unfinished run in the journal.
    EXPECT_FALSE(TSendJournal(*db, QStringLiteral("Offerte")).HasUnfinishedRun());
}

TEST_F(DirectMailTest, AnAttachmentBringsItsNumberedSiblingsUpToTheFirstGap)
{
    for (const char* name : {"f12.GIF", "f12_1.GIF", "f12_2.GIF", "f12_4.GIF"}) {
        QFile f(data.file(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The numbered siblings _1 and _2 come along; _3 is missing, so _4 is left out.
    EXPECT_EQ(AttachmentWithSiblings(data.file(QStringLiteral("f12.GIF"))),
              (QStringList{data.file(QStringLiteral("f12.GIF")), data.file(QStringLiteral("f12_1.GIF")),
                           data.file(QStringLiteral("f12_2.GIF"))}));
    // An empty path gives an empty list.
    EXPECT_TRUE(AttachmentWithSiblings(QString()).isEmpty());
}

TEST_F(DirectMailTest, ContinuingSkipsServedAndBusyContactsInSelectionOrder)
{
    {
        // A run in which contact 1 was marked busy and never finished, as if sending had been
        // interrupted.
        TSendJournal journal(*db, QStringLiteral("Offerte"));
        ASSERT_TRUE(journal.StartRun(false));
        ASSERT_TRUE(journal.MarkBusy(1));  // arrival unknown: never resent by itself
    }
    SmtpTestServer server(SmtpTestServer::Mode::Plain);
    TEmail mail;
    Account(mail, server.port());
    // Continuing in the order 3, 1: contact 3 is mailed and contact 1 is skipped as busy.
    const TMailRunResult result = Send(mail, RowsScope(*contacts, {3, 1}), true);
    EXPECT_EQ(result.sent, 1);
    EXPECT_EQ(result.skipped, 1);
    ASSERT_EQ(server.messageCount(), 1);
    EXPECT_EQ(Strings(server.envelope(1)[QStringLiteral("to")]), QStringList{QStringLiteral("zoe@unal.eu")});

    // Continuing once more mails nobody.
    const TMailRunResult again = Send(mail, RowsScope(*contacts, {3, 1}), true);
    // Contact 3 is now served and 1 is still busy, so nobody is mailed.
    EXPECT_EQ(again.sent, 0);
    EXPECT_EQ(server.messageCount(), 1);
}

TEST_F(DirectMailTest, AnUnreachableServerOrARefusedLoginEndsTheRunWithNobodyMarked)
{
    SmtpTestServer server(SmtpTestServer::Mode::Plain);
    struct Case
    {
        const char* what;
        int port;
        QString password;
    };
    // The case names give each setup: port 1 for an unreachable server, and the test server with a
    // wrong password.
    for (const Case& c : {Case{"unreachable", 1, QStringLiteral("geheim")},
                          Case{"wrong password", server.port(), QStringLiteral("fout")}}) {
        // Removing the log for each case makes the SEND FAILED count below belong to that case
        // alone.
        QFile::remove(logFile);
        TEmail mail;
        Account(mail, c.port, c.password);
        const TMailRunResult result = Send(mail, WholeListScope(*contacts));
        // Either failure ends the whole run before anyone is mailed or marked in the journal, and
        // is logged once.
        EXPECT_TRUE(MailFailureEndsRun(result.endingCode)) << c.what << ": " << result.endingCode;
        EXPECT_FALSE(result.endingText.isEmpty()) << c.what;
        EXPECT_FALSE(result.complete) << c.what;
        EXPECT_EQ(result.sent + result.failed, 0) << c.what;
        EXPECT_TRUE(TSendJournal(*db, QStringLiteral("Offerte")).States().isEmpty()) << c.what;
        EXPECT_EQ(LogLines().filter(QStringLiteral("SEND FAILED")).size(), 1) << c.what;
    }
    // Neither case delivered a mail or wrote history.
    EXPECT_EQ(server.messageCount(), 0);
    EXPECT_EQ(HistoryEntries(), 0);
}

TEST_F(DirectMailTest, TheWindowsRecordsStartInTheStateTheJournalAndTheAddressGive)
{
    TSendJournal journal(*db, QStringLiteral("Offerte"));
    ASSERT_TRUE(journal.StartRun(false));
    // Contact 1 goes from busy to sent, so it counts as served.
    ASSERT_TRUE(journal.MarkBusy(1));
    ASSERT_TRUE(journal.MarkSent(1, false, QString(), QString(), QString()));
    // The cursor is put on record 2 to check that preparing records moves it back there.
    ASSERT_TRUE(contacts->SetRecNo(2));
    struct Case
    {
        const char* what;
        QList<int> rows;
        QList<int> states;
    };
    // State codes as the cases use them: 1 served, 2 no valid address, 0 ready.
    const QList<Case> cases = {
        {"served", {1}, {1}},
        {"no valid address, then ready, in selection order", {2, 3}, {2, 0}},
    };
    for (const Case& c : cases) {
        const QList<TMailRecord> records = PrepareMailRecords(*contacts, RowsScope(*contacts, c.rows), run, journal);
        QList<int> states;
        for (const TMailRecord& record : records)
            states << record.state;
        EXPECT_EQ(states, c.states) << c.what;
        EXPECT_EQ(contacts->RecNo(), 2) << "the data set goes back to its record";
    }
    // Marking contact 3 busy turns it to state 2 as well, since its arrival is unknown, while its
    // message is still prepared.
    ASSERT_TRUE(journal.MarkBusy(3));
    const QList<TMailRecord> records = PrepareMailRecords(*contacts, WholeListScope(*contacts), run, journal);
    ASSERT_EQ(records.size(), 3);
    EXPECT_TRUE(records[0].sent);
    EXPECT_EQ(records[2].state, 2) << "left \"bezig\": arrival unknown";
    EXPECT_FALSE(records[2].sent);
    EXPECT_EQ(records[2].message.subject, QStringLiteral("Offerte voor Zoë Ünal"));
}

TEST_F(DirectMailTest, AfterAKilledRunContinuingGivesEveryContactOneMail)
{
    // Contacts 4 to 200 are added in one transaction, giving 200 in all with the fixture's three.
    ASSERT_TRUE(db->Transaction());
    for (int number = 4; number <= 200; ++number)
        Exec("INSERT INTO Adressen (nummer, ComName, Emailaddress) VALUES (?, ?, ?)",
             {number, QStringLiteral("Klant %1").arg(number), QStringLiteral("klant%1@example.be").arg(number)});
    ASSERT_TRUE(db->Commit());
    ASSERT_TRUE(contacts->Refresh());
    SmtpTestServer server(SmtpTestServer::Mode::Plain);
    // The 61st mail is held unanswered, so the child is stopped halfway however fast it runs.
    server.HoldAfter(60);

    QProcess child;
    TestFolder elsewhere;
    child.setWorkingDirectory(elsewhere.path());
    // The child runs the direct mailing on the same administration files and server and writes the
    // same log. Its working folder is elsewhere, so the test can check where admin.ini lands.
    child.start(QStringLiteral(QUILLON_DIRECTMAIL_CHILD),
                {db->adminFile(), db->sharedFile(), QString::number(server.port()), logFile});
    ASSERT_TRUE(child.waitForStarted());
    // Killed once the history's counter reached its file too (written a moment after the
    // entries, from the child's event loop, which runs while it waits for the server).
    const QString adminIniPath = QFileInfo(db->adminFile()).absolutePath() + QStringLiteral("/admin.ini");
    QDeadlineTimer deadline(120000);
    // Polls every 20 ms until 60 mails have arrived and admin.ini exists, stopping early if the
    // child ends or after 120 seconds.
    while ((server.messageCount() < 60 || !QFile::exists(adminIniPath)) && child.state() == QProcess::Running
           && !deadline.hasExpired())
        QThread::msleep(20);
    ASSERT_EQ(child.state(), QProcess::Running) << "the child ended before it could be stopped";
    ASSERT_FALSE(deadline.hasExpired()) << server.messageCount() << " mails arrived";
    child.kill();
    child.waitForFinished();
    // The server is released only after the kill, so the held 61st mail never completes and
    // exactly 60 arrived.
    server.Release();
    const int beforeContinuing = server.messageCount();
    ASSERT_EQ(beforeContinuing, 60);
    // The history's counter went beside the administration, not into the working folder.
    EXPECT_FALSE(QFile::exists(elsewhere.file(QStringLiteral("admin.ini"))));
    QFile adminIni(adminIniPath);
    ASSERT_TRUE(adminIni.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(adminIni.readAll()).contains(QStringLiteral("LogID"), Qt::CaseInsensitive));

    TSendJournal journal(*db, QStringLiteral("Offerte"));
    EXPECT_TRUE(journal.HasUnfinishedRun());
    // Contacts the kill left busy; at most one, since mails go out one at a time.
    const QList<qint64> busy = journal.States().keys(TJournalState::Busy);
    EXPECT_LE(busy.size(), 1) << "one message at a time is on its way";
    TEmail mail;
    Account(mail, server.port());
    const TMailRunResult result = Send(mail, WholeListScope(*contacts), true);
    EXPECT_TRUE(result.complete);
    // Every one of the 200 contacts is accounted for as sent, skipped or without an address.
    EXPECT_EQ(result.sent + result.skipped + result.noAddress, 200);
    EXPECT_EQ(server.messageCount(), beforeContinuing + result.sent);

    QHash<QString, int> mails;
    // Counts mails per first recipient address across both runs.
    for (int n = 1; n <= server.messageCount(); ++n)
        ++mails[Strings(server.envelope(n)[QStringLiteral("to")]).value(0)];
    for (int number = 4; number <= 200; ++number) {
        const int got = mails.value(QStringLiteral("klant%1@example.be").arg(number));
        // A contact left busy may or may not have received its mail, so it gets at most one; every
        // other contact gets exactly one.
        if (busy.contains(number))
            EXPECT_LE(got, 1) << "arrival unknown: never sent again by itself";
        else
            EXPECT_EQ(got, 1) << "contact " << number;
    }
    // Contacts 1 and 3 from the fixture are checked by address, contact 1 by its first address.
    EXPECT_EQ(mails.value(QStringLiteral("jan@peeters.be")), 1);
    EXPECT_EQ(mails.value(QStringLiteral("zoe@unal.eu")), 1);
    EXPECT_FALSE(TSendJournal(*db, QStringLiteral("Offerte")).HasUnfinishedRun());
}

} // namespace
