// mailmerge_bench [home folder] [name]
// Merging an e-mail template for one contact on a generated administration (quillon-generate;
// made in a temporary home folder when none is given): PrepareContactMessage on the contacts
// table's current record, walking the table, beside plain sqlite3 reading the same fields of
// the same rows and pasting them into the same text in the same run. Nothing is changed.

#include "bench/benchhome.h"
#include "bench/plainsqlite.h"
#include "data/engine/busyretry.h"
#include "data/engine/connection.h"
#include "data/engine/table.h"
#include "data/shareddb.h"
#include "mailing/contactmessage.h"

#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Times merging a fixed e-mail template for up to kContacts contacts. The engine side walks the
// contacts table from its first record and calls PrepareContactMessage on each current record. The
// bare walk is then timed alone. Plain sqlite3 statements then read the same profile and contact
// columns and paste them into equivalent text. Each figure is a median over kRuns runs divided by
// the number of contacts, giving milliseconds per contact. Every produced length is added to one
// sink, and the program fails when the sink stays 0.
const int kContacts = 5000;
const int kRuns = 5;

// The plain side below fills the starred placeholders from the profile row and the others from the
// contact row; %%SysteemDatum%% is matched there by today's date in the short locale format.
const TEmailTemplate kTemplate{
    QStringLiteral("Offerte voor %%ComName%% van %%*company%%"),
    QStringLiteral("%%*company%%\r\n%%*Address%%\r\n%%*Zip%% %%*Place%%\r\n\r\n%%ComName%%\r\n%%Address%%\r\n"
                   "%%Zip%% %%Place%%\r\n\r\n%%*Place%%, %%SysteemDatum%%\r\n\r\nBeste %%GivenName%% %%Name%%,\r\n\r\n"
                   "Hierbij onze offerte. Uw adres bij ons: %%Emailaddress%%.\r\n\r\nMet vriendelijke groeten,\r\n"
                   "%%*Name%%\r\n%%*Telephone office%%\r\n%%*Email%%\r\n")};

QString Text(sqlite3_stmt* st, int column)
{
    // A NULL column yields a null QString, which the pasting below treats as empty text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SetDefaultBusyAsker([](const QString&) { return false; });
    QTemporaryDir temporary;
    BenchHome bench;
    if (!PrepareBenchHome(app.arguments(), temporary, "mailmerge_bench", &bench))
        return 1;
    const QString dataFolder = bench.home + QStringLiteral("data/");
    // The administration's file lies at <home>data/<name>/admin.sqlite, and the shared database
    // file comes from the same data folder.
    const QString admin = dataFolder + bench.name + QStringLiteral("/admin.sqlite");
    QString error;
    std::unique_ptr<TDatabase> db = TDatabase::Open(admin, SharedDatabaseFile(dataFolder), &error);
    sqlite3* plain = OpenPlainSqlite(admin, "PRAGMA journal_mode=WAL");
    // Both connections must open. The message shows only the engine's error, which is empty when
    // just the plain open failed.
    if (!db || !plain) {
        std::fprintf(stderr, "mailmerge_bench: cannot open %s: %s\n", qPrintable(admin), qPrintable(error));
        return 1;
    }
    const QString attach = QStringLiteral("ATTACH DATABASE '%1' AS shared").arg(SharedDatabaseFile(dataFolder));
    // The plain connection needs the shared database attached under the name shared for the
    // profile query below; the result of the ATTACH is not checked.
    sqlite3_exec(plain, attach.toUtf8().constData(), nullptr, nullptr, nullptr);

    TTable contacts;
    contacts.SetDatabase(db.get());
    contacts.SetTableName(QStringLiteral("Adressen"));
    if (!contacts.Open()) {
        std::fprintf(stderr, "mailmerge_bench: %s\n", qPrintable(contacts.LastError()));
        return 1;
    }
    const TMergeProfile profile = TMergeProfile::Load(*db, bench.name);
    // Tables with fewer than kContacts records are merged in full.
    const int count = std::min(kContacts, contacts.RecordCount());
    std::printf("%d contacts merged per run, profile %s\n", count, profile.IsEmpty() ? "missing" : "found");
    std::printf("%-52s %9s %9s %6s  %s\n", "operation (ms per contact)", "engine", "sqlite3", "ratio", "target");

    qsizetype sink = 0;
    const double merged = MedianMs(
        [&] {
            contacts.First();
            for (int i = 0; i < count; ++i) {
                const TContactMessage message = PrepareContactMessage(contacts, kTemplate, QStringLiteral("Emailaddress"), profile);
                // Adding the lengths to sink keeps the merge's result in use.
                sink += message.body.size() + message.subject.size();
                contacts.Next();
            }
        },
        kRuns) / count;

    // Reading one field per contact gives the cost of the walk itself, which is printed as the
    // part of the merge it accounts for.
    const double walked = MedianMs(
        [&] {
            contacts.First();
            for (int i = 0; i < count; ++i) {
                sink += contacts.Field(1)->AsString().size();
                contacts.Next();
            }
        },
        kRuns) / count;
    // The same fields read with one statement per contact and pasted into the same text.
    sqlite3_stmt* profileRow = nullptr;
    // The profile is selected by the administration's name, ignoring case.
    sqlite3_prepare_v2(plain,
                       "SELECT company, Address, Zip, Place, Name, \"Telephone office\", Email FROM shared.profiles "
                       "WHERE admin = ? COLLATE NOCASE",
                       -1, &profileRow, nullptr);
    sqlite3_stmt* rows = nullptr;
    // LIMIT is bound to count at each run, so the plain side reads as many rows as the engine side
    // walks.
    sqlite3_prepare_v2(plain, "SELECT ComName, Address, Zip, Place, GivenName, Name, Emailaddress FROM Adressen "
                              "ORDER BY nummer LIMIT ?",
                       -1, &rows, nullptr);
    const double pasted = MedianMs(
        [&] {
            const QByteArray name = bench.name.toUtf8();
            sqlite3_reset(profileRow);
            // SQLITE_TRANSIENT makes sqlite3 take its own copy of the name's bytes.
            sqlite3_bind_text(profileRow, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            // Seven empty strings, one per profile column; they stay empty when no profile row
            // matches.
            QStringList p(7);
            if (sqlite3_step(profileRow) == SQLITE_ROW) {
                for (int c = 0; c < 7; ++c)
                    p[c] = Text(profileRow, c);
            }
            // The date is formatted once per run, not once per contact.
            const QString today = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
            sqlite3_reset(rows);
            sqlite3_bind_int(rows, 1, count);
            while (sqlite3_step(rows) == SQLITE_ROW) {
                const QString comName = Text(rows, 0);
                const QString subject = QStringLiteral("Offerte voor ") + comName + QStringLiteral(" van ") + p[0];
                const QString body = p[0] + QStringLiteral("\r\n") + p[1] + QStringLiteral("\r\n") + p[2] + QLatin1Char(' ')
                                     + p[3] + QStringLiteral("\r\n\r\n") + comName + QStringLiteral("\r\n") + Text(rows, 1)
                                     + QStringLiteral("\r\n") + Text(rows, 2) + QLatin1Char(' ') + Text(rows, 3)
                                     + QStringLiteral("\r\n\r\n") + p[3] + QStringLiteral(", ") + today
                                     + QStringLiteral("\r\n\r\nBeste ") + Text(rows, 4) + QLatin1Char(' ') + Text(rows, 5)
                                     + QStringLiteral(",\r\n\r\nHierbij onze offerte. Uw adres bij ons: ") + Text(rows, 6)
                                     + QStringLiteral(".\r\n\r\nMet vriendelijke groeten,\r\n") + p[4]
                                     + QStringLiteral("\r\n") + p[5] + QStringLiteral("\r\n") + p[6] + QStringLiteral("\r\n");
                sink += body.size() + subject.size();
            }
        },
        kRuns) / count;
    // The target is only printed; the exit code does not depend on it.
    std::printf("%-52s %9.4f %9.4f %6.2f  %s\n", "PrepareContactMessage, walking the contacts", merged, pasted,
                pasted > 0 ? merged / pasted : 0.0, "< 0.1 ms");
    std::printf("%-52s %9.4f %9s %6s  %s\n", "of which walking (one field read per contact)", walked, "-", "", "");
    sqlite3_finalize(profileRow);
    sqlite3_finalize(rows);
    sqlite3_close(plain);
    return sink > 0 ? 0 : 1;
}
