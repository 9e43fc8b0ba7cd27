// history_bench [home folder] [name]
// The contact history on a generated administration (quillon-generate; made in a temporary
// home folder when none is given), each row beside plain sqlite3 doing the same in the same
// run: appending entries to a "Log" of 500,000, one at a time and 100,000 in one transaction,
// the history window for one contact, its list of every contact, and deleting 100,000 entries.
// The administration is changed: entries are added and deleted.

#include "bench/benchhome.h"
#include "bench/plainsqlite.h"
#include "data/engine/busyretry.h"
#include "data/engine/connection.h"
#include "data/engine/engine_statement.h"
#include "data/engine/table.h"
#include "selections/history.h"
#include "selections/windows/historywindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Rows written before any timing, numbered 1 to 500,000 by lognr, so the deletions below find
// every id from 1 to 200,000 present.
const int kLogSize = 500000;
// Size of the timed batch append and of each side's deletions.
const int kBatch = 100000;

// Prints one result row: the engine time, the plain time, engine over plain, and the target text.
// For example, 0.8 and 0.4 ms print a ratio of 2.00, and a plain time of 0 prints 0.00 rather than
// dividing by it.
void Print(const char* what, double engine, double plain, const char* target)
{
    std::printf("%-48s %9.3f %9.3f %6.2f  %s\n", what, engine, plain, plain > 0 ? engine / plain : 0.0, target);
}

void PlainExec(sqlite3* db, const char* sql)
{
    // Result codes and error text are not read; only the time the statement takes counts.
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// One entry as plain SQL would append it: the next identifier and the INSERT.
void PlainAppend(sqlite3* db, sqlite3_stmt* next, sqlite3_stmt* insert, qint64 contact)
{
    // Both statements are prepared once and reused, so each is reset before it steps again. The
    // new number is one above the highest lognr already in the table, whichever connection wrote
    // it.
    sqlite3_reset(next);
    sqlite3_step(next);
    const qint64 id = sqlite3_column_int64(next, 0) + 1;
    sqlite3_reset(insert);
    sqlite3_bind_int64(insert, 1, id);
    sqlite3_bind_int64(insert, 2, contact);
    sqlite3_step(insert);
    (void)db;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The asker returns false for every message it is handed.
    SetDefaultBusyAsker([](const QString&) { return false; });
    QTemporaryDir temporary;
    BenchHome bench;
    // With no home folder given, the administration is generated inside the temporary folder,
    // which stays alive until main returns.
    if (!PrepareBenchHome(app.arguments(), temporary, "history_bench", &bench))
        return 1;
    // The administration folder ends in a slash because the admin file name is appended straight
    // to it.
    const QString folder = QDir(bench.home).absoluteFilePath(QStringLiteral("data/") + bench.name) + QLatin1Char('/');
    const QString admin = folder + QStringLiteral("admin.sqlite");
    QString error;
    std::unique_ptr<TDatabase> db = TDatabase::Open(admin, QString(), &error);
    // A second connection on the same file, so the plain side reads and writes the very rows the
    // engine does.
    sqlite3* plain = OpenPlainSqlite(admin, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
    if (!db || !plain) {
        std::fprintf(stderr, "history_bench: cannot open %s: %s\n", qPrintable(admin), qPrintable(error));
        return 1;
    }
    // The contact count and the lowest contact number spread the log rows over the contacts as
    // firstContact + i % contacts.
    const int contacts = db->Scalar(QStringLiteral("SELECT count(*) FROM Adressen")).toInt();
    const qint64 firstContact = db->Scalar(QStringLiteral("SELECT MIN(nummer) FROM Adressen")).toLongLong();
    // A Log of 500,000 entries spread over the contacts, five a day.
    db->Exec(QStringLiteral("DELETE FROM Log"));
    // The recursive CTE numbers the rows 1 to kLogSize, and i / 5 puts five rows on each day. For
    // example, row 7 gets lognr 7, ltype 1 + 7 % 9 = 8, and pnr firstContact + 7 when there are
    // more than 7 contacts.
    db->Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                            "INSERT INTO Log (lognr, Datum, Tijd, ltype, pnr, BeNaam, ldata) "
                            "SELECT i, date('2020-01-01', '+' || (i / 5) || ' days'), '10:00:00', 1 + i % 9, "
                            "? + i % ?, 'Contact', 'data ' || i FROM n"),
             {kLogSize, firstContact, contacts});
    const THistoryPlace place = HistoryPlaceAt(db.get(), folder);

    std::printf("Log of %d entries, %d contacts\n", kLogSize, contacts);
    std::printf("%-48s %9s %9s %6s  %s\n", "operation (ms)", "engine", "sqlite3", "ratio", "target");

    sqlite3_stmt* next = nullptr;
    sqlite3_stmt* insert = nullptr;
    // Prepared once for both plain append measurements and finalized only after the batch.
    sqlite3_prepare_v2(plain, "SELECT MAX(lognr) FROM Log", -1, &next, nullptr);
    sqlite3_prepare_v2(plain,
                       "INSERT INTO Log (lognr, ltype, pnr, BeNaam, ldata, Notitie) VALUES (?, 1, ?, 'Contact', "
                       "'09 123 45 67', NULL)",
                       -1, &insert, nullptr);

    // One entry, its own transaction (the median of 1,000).
    qint64 contact = firstContact;
    // Each engine call commits on its own; the plain side matches this with BEGIN IMMEDIATE and
    // COMMIT around every single append.
    const double addOne = MedianMs(
        [&] {
            AddHistoryEntry(place, htTelephone, contact, QStringLiteral("Contact"), 0, QString(),
                            QStringLiteral("09 123 45 67"));
        },
        1000);
    const double plainOne = MedianMs(
        [&] {
            // IMMEDIATE takes the write lock at the start, since this transaction writes anyway.
            PlainExec(plain, "BEGIN IMMEDIATE");
            PlainAppend(plain, next, insert, contact);
            PlainExec(plain, "COMMIT");
        },
        1000);
    Print("AddHistoryEntry, median of 1,000", addOne, plainOne, "< 1 ms");

    // 100,000 in the caller's one transaction.
    const double addBatch = TimeMs([&] {
        // The engine calls below run inside this open transaction, so one commit covers all
        // 100,000.
        db->Transaction();
        // Contacts cycle with i % contacts; when i equals contacts, the entry goes back to
        // firstContact.
        for (int i = 0; i < kBatch; ++i)
            AddHistoryEntry(place, htPrintedReport, firstContact + i % contacts, QStringLiteral("Contact"), 0,
                            QStringLiteral("Lijst afgedrukt"), QStringLiteral("Lijst"));
        db->Commit();
    });
    const double plainBatch = TimeMs([&] {
        PlainExec(plain, "BEGIN IMMEDIATE");
        for (int i = 0; i < kBatch; ++i)
            PlainAppend(plain, next, insert, firstContact + i % contacts);
        PlainExec(plain, "COMMIT");
    });
    Print("100,000 entries in one transaction", addBatch, plainBatch, "< 2000 ms");
    // Finalized here because every later plain step prepares its own statement.
    sqlite3_finalize(next);
    sqlite3_finalize(insert);

    // The window for one contact: opened, its contacts listed, filtered, shown.
    TTable contactsTable;
    contactsTable.SetDatabase(db.get());
    contactsTable.SetTableName(QStringLiteral("Adressen"));
    contactsTable.Open();
    // Contact firstContact + 7 becomes the current row: the one the window shows and the plain
    // query filters on.
    contactsTable.Locate(QStringLiteral("nummer"), firstContact + 7);
    THistorySetup setup;
    setup.place = place;
    setup.contacts = &contactsTable;
    std::vector<double> windowTimes;
    std::vector<double> listTimes;
    for (int run = 0; run < 5; ++run) {
        // A fresh window each run, built outside the timer, so only showing it is measured.
        THistoriekII window(setup);
        windowTimes.push_back(TimeMs([&] {
            window.ShowCurrentContact();
            window.show();
            // processEvents lets the pending show and paint events run inside the timed span.
            QApplication::processEvents();
        }));
        auto* list = window.findChild<QComboBox*>(QStringLiteral("cbContacten"));
        listTimes.push_back(TimeMs([&] {
            list->showPopup();
            QApplication::processEvents();
        }));
        // Closed before the window is destroyed at the end of the run.
        list->hidePopup();
    }
    // The plain side prepares its statement inside the timed work and turns ldata (column 4) into
    // a QString, so text conversion is paid on this side too.
    const double plainWindow = MedianMs(
        [&] {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(plain,
                               "SELECT lognr, Datum, Tijd, ltype, ldata, BeNaam, Notitie FROM Log WHERE pnr = ? "
                               "ORDER BY Datum, Tijd",
                               -1, &st, nullptr);
            sqlite3_bind_int64(st, 1, firstContact + 7);
            while (sqlite3_step(st) == SQLITE_ROW)
                (void)QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 4)));
            sqlite3_finalize(st);
        },
        5);
    // Median of the five window runs, against the median of five plain queries.
    Print("history window for one contact", Median(windowTimes), plainWindow, "< 150 ms");
    const double plainList = MedianMs(
        [&] {
            sqlite3_stmt* st = nullptr;
            // Ordered by ComName through the QCI collation, the same collation the contacts table
            // declares.
            sqlite3_prepare_v2(plain, "SELECT nummer FROM Adressen ORDER BY ComName COLLATE QCI", -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW)
                (void)sqlite3_column_int64(st, 0);
            sqlite3_finalize(st);
        },
        5);
    Print("its list of every contact opened", Median(listTimes), plainList, "< 100 ms");

    // Deleting 100,000 entries: the first half of the batch through the engine, the second
    // half of the old entries through plain SQL.
    QList<qint64> ids;
    // Ids 1 to 100,000 go to the engine and 100,001 to 200,000 to the plain side, so the two never
    // delete the same row.
    for (qint64 id = 1; id <= kBatch; ++id)
        ids.append(id);
    const double deleteEngine = TimeMs([&] { DeleteHistoryEntryIds(place, ids); });
    const double deletePlain = TimeMs([&] {
        sqlite3_stmt* st = nullptr;
        PlainExec(plain, "BEGIN IMMEDIATE");
        // One prepared DELETE, rebound for each id inside a single transaction, is the plain
        // counterpart of the engine's batch call.
        sqlite3_prepare_v2(plain, "DELETE FROM Log WHERE lognr = ?", -1, &st, nullptr);
        for (qint64 id = kBatch + 1; id <= 2 * kBatch; ++id) {
            sqlite3_reset(st);
            sqlite3_bind_int64(st, 1, id);
            sqlite3_step(st);
        }
        sqlite3_finalize(st);
        PlainExec(plain, "COMMIT");
    });
    Print("deleting 100,000 entries", deleteEngine, deletePlain, "< 2000 ms");
    // Only the plain handle is closed by hand; db is released by its unique_ptr when main returns.
    sqlite3_close(plain);
    return 0;
}
