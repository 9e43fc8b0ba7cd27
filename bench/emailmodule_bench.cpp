// emailmodule_bench [contacts, default 10000] [messages, default 200]
// The e-mail module on an administration of its own (made in a temporary folder):
//  1. preparing the e-mail window's records for every contact (PrepareMailRecords over the
//     whole list: merge, address rule, the journal's states), beside plain sqlite3 reading the
//     same fields and pasting them into the same text in the same run;
//  2. direct mode (SendDirect: merge, journal, log, one STARTTLS login) to aiosmtpd on
//     127.0.0.1, beside python3's smtplib sending the same number of messages over one login.
// Alternating rounds; medians.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

#include "bench/benchhome.h"
#include "bench/benchsmtp.h"
#include "bench/plainsqlite.h"
#include "data/engine/busyretry.h"
#include "data/engine/connection.h"
#include "data/engine/table.h"
#include "data/tabletemplate.h"
#include "mailing/directmail.h"
#include "mailing/email.h"
#include "mailing/sendjournal.h"
#include "selections/history.h"

namespace {

// Measures the e-mail module on a fresh administration. main fills a contact table with
// contactCount generated rows, then alternates five rounds of PrepareMailRecords over the whole
// list with a plain sqlite3 loop that pastes the same fields into the same subject and body. It
// then creates a certificate, starts a local SMTP server, and alternates five rounds of SendDirect
// to the first messageCount contacts with a python3 smtplib script sending as many messages. Both
// pairs print as medians with ratio and target. kTemplate's %%Field%% markers name contact
// columns, and the plain loop hard-codes the same text around those fields.
const TEmailTemplate kTemplate{QStringLiteral("Offerte voor %%ComName%%"),
                               QStringLiteral("Beste %%GivenName%% %%Name%%,\r\n\r\nHierbij onze offerte voor "
                                              "%%ComName%%, %%Address%%, %%Zip%% %%Place%%.\r\n\r\nMet vriendelijke "
                                              "groeten,\r\nElla")};

// Returns the column as a QString, or a null QString when sqlite3_column_text gives null for an
// SQL NULL, so NULL fields paste as empty text.
QString Text(sqlite3_stmt* st, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SetDefaultBusyAsker([](const QString&) { return false; });
    // Counts come from the first two arguments; text that is not a number yields 0.
    const int contactCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int messageCount = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 200;
    QTemporaryDir folder;
    const QString adminFile = folder.filePath(QStringLiteral("admin.sqlite"));
    QString error;
    // The administration file is new in the temporary folder. CreateAdministrationTables adds the
    // administration tables, and the contact table is created separately below.
    std::unique_ptr<TDatabase> db = TDatabase::Open(adminFile, QString(), &error);
    if (!db || !CreateAdministrationTables(db->sql(), &error)) {
        std::fprintf(stderr, "emailmodule_bench: %s\n", qPrintable(error));
        return 1;
    }
    // Only the merged columns and the mail address are created; nummer as INTEGER PRIMARY KEY is
    // the rowid.
    db->Exec(QStringLiteral("CREATE TABLE Adressen (nummer INTEGER PRIMARY KEY, ComName CHAR(99), GivenName CHAR(40), "
                            "Name CHAR(40), Address CHAR(60), Zip CHAR(10), Place CHAR(40), Emailaddress CHAR(60))"));
    // One transaction around all contact inserts instead of one commit per contact.
    db->Transaction();
    // Every contact gets a distinct company name, street number and mail address built from n.
    for (int n = 1; n <= contactCount; ++n)
        db->Exec(QStringLiteral("INSERT INTO Adressen VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {n, QStringLiteral("Bakkerij Peeters %1").arg(n), QStringLiteral("Jan"), QStringLiteral("Peeters"),
                  QStringLiteral("Kerkstraat %1").arg(n), QStringLiteral("9000"), QStringLiteral("Gent"),
                  QStringLiteral("klant%1@example.be").arg(n)});
    db->Commit();
    TTable contacts;
    contacts.SetDatabase(db.get());
    contacts.SetTableName(QStringLiteral("Adressen"));
    if (!contacts.Open()) {
        std::fprintf(stderr, "emailmodule_bench: %s\n", qPrintable(contacts.LastError()));
        return 1;
    }
    // run carries the template and history logging for both the preparation and SendDirect.
    TMailRun run;
    run.emailTemplate = kTemplate;
    run.logToHistory = true;
    sqlite3* plain = OpenPlainSqlite(adminFile, "PRAGMA journal_mode=WAL");
    sqlite3_stmt* rows = nullptr;
    // The plain side keeps one prepared statement for all rounds and resets it before each pass.
    sqlite3_prepare_v2(plain, "SELECT nummer, ComName, GivenName, Name, Address, Zip, Place, Emailaddress FROM Adressen "
                              "ORDER BY nummer", -1, &rows, nullptr);

    std::printf("\nE-mail module benchmark: %d contacts, %d messages, alternating, median of 5\n", contactCount,
                messageCount);
    std::printf("%-50s %10s %10s %7s  %s\n", "operation (ms)", "Quillon", "peer", "ratio", "target");
    // sink adds up sizes of every result so the work is used. A sink of zero at the end turns into
    // exit status 1.
    qsizetype sink = 0;
    std::vector<double> prepared, pasted;
    for (int round = 0; round < 5; ++round) {
        prepared.push_back(TimeMs([&] {
            // Each round makes a fresh journal and starts a run in it before preparing, so journal
            // state does not carry between rounds.
            TSendJournal journal(*db, QStringLiteral("Bench"));
            journal.StartRun(false);
            sink += PrepareMailRecords(contacts, WholeListScope(contacts), run, journal).size();
        }));
        pasted.push_back(TimeMs([&] {
            // Resetting is needed because the previous round stepped the statement to its end.
            sqlite3_reset(rows);
            QList<QPair<QString, QString>> messages;
            while (sqlite3_step(rows) == SQLITE_ROW) {
                const QString comName = Text(rows, 1);
                // The subject is the literal "Offerte voor " plus ComName; the body strings mirror
                // kTemplate around GivenName, Name, ComName, Address, Zip and Place.
                messages.append({QStringLiteral("Offerte voor ") + comName,
                                 QStringLiteral("Beste ") + Text(rows, 2) + QLatin1Char(' ') + Text(rows, 3)
                                     + QStringLiteral(",\r\n\r\nHierbij onze offerte voor ") + comName
                                     + QStringLiteral(", ") + Text(rows, 4) + QStringLiteral(", ") + Text(rows, 5)
                                     + QLatin1Char(' ') + Text(rows, 6)
                                     + QStringLiteral(".\r\n\r\nMet vriendelijke groeten,\r\nElla")});
                // The mail column is read too, so the plain side fetches the same fields the
                // template and the address need.
                sink += Text(rows, 7).size();
            }
            sink += messages.size();
        }));
    }
    const double p = Median(prepared), q = Median(pasted);
    std::printf("%-50s %10.1f %10.1f %7.2f  %s %s\n", "preparing the window (plain sqlite3 paste)", p, q,
                q > 0 ? p / q : 0.0, "< 3000 ms", p < 3000 ? "ok" : "MISSED");
    sqlite3_finalize(rows);
    sqlite3_close(plain);

    // Direct mode to a local server beside smtplib.
    if (!MakeCertificate(folder.path())) {
        std::fprintf(stderr, "emailmodule_bench: openssl failed\n");
        return 1;
    }
    const QString cert = folder.filePath(QStringLiteral("cert.pem"));
    QProcess server;
    // A port of 0 means the server could not be started.
    const int port = StartBenchSmtpServer(server, folder.path(), "emailmodule_bench");
    if (port == 0)
        return 1;
    // The smtplib peer receives the unmerged template body as a file.
    QFile bodyFile(folder.filePath(QStringLiteral("body.txt")));
    bodyFile.open(QIODevice::WriteOnly);
    bodyFile.write(kTemplate.body.toUtf8());
    bodyFile.close();
    MailSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = port;
    settings.userName = QStringLiteral("jan");
    settings.caFile = cert;
    QList<int> recNos;
    // Recipients are records 1 to min(messageCount, contactCount), e.g. 1 to 200 with the
    // defaults.
    for (int n = 1; n <= qMin(messageCount, contactCount); ++n)
        recNos << n;
    int failures = 0;
    std::vector<double> direct, smtplib;
    for (int round = 0; round < 5; ++round) {
        direct.push_back(TimeMs([&] {
            TEmail mail;
            mail.SetAccount(settings, QStringLiteral("geheim"), {QStringLiteral("Ella"), QStringLiteral("ella@example.be")});
            TSendJournal journal(*db, QStringLiteral("Direct"), HistoryPlaceAt(db.get(), folder.path()));
            journal.StartRun(false);
            TDirectMailLog log(folder.filePath(QStringLiteral("directmail.log")));
            const TMailRunResult result = SendDirect(mail, contacts, RowsScope(contacts, recNos), run, journal, log);
            // Failures count the recipients SendDirect did not report as sent.
            failures += int(recNos.size()) - result.sent;
        }));
        smtplib.push_back(TimeMs([&] {
            QProcess process;
            // The peer gets the port, certificate, user name, password, message count and body
            // file.
            process.start(BenchPython(), {QStringLiteral(QUILLON_SOURCE_DIR "/bench/smtplib_peer.py"), QString::number(port),
                                   cert, QStringLiteral("jan"), QStringLiteral("geheim"),
                                   QString::number(recNos.size()), bodyFile.fileName()});
            // A peer that takes over ten minutes or exits nonzero counts as a single failure,
            // whatever the number of messages.
            if (!process.waitForFinished(600000) || process.exitCode() != 0)
                ++failures;
        }));
    }
    const double d = Median(direct), s = Median(smtplib);
    std::printf("%-50s %10.1f %10.1f %7.2f  %s %s\n", "direct mode, one login (python3 smtplib, whole run)", d, s,
                s > 0 ? d / s : 0.0, "<= smtplib", d <= s ? "ok" : "MISSED");
    // The server's input is closed, and it gets up to ten seconds to finish.
    server.closeWriteChannel();
    server.waitForFinished(10000);
    if (failures)
        std::printf("%d sends failed\n", failures);
    // Status 1 when any send failed or nothing was produced at all.
    return failures || sink == 0 ? 1 : 0;
}
