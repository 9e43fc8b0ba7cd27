// open_bench <home folder> [name] [runs]
// Opening an administration with all its tables through the data module, beside the same
// work done with plain sqlite3 calls on the same files, in the same run.

#include "data/administration.h"
#include "data/engine/collation.h"
#include "data/dm.h"
#include "data/shareddb.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Times opening an administration through TAdministration against a plain sqlite3 pass over the
// same files. There are runs + 1 rounds, and the first only warms the file cache. Each round
// builds a fresh data module and times only the construction of the administration. It then reads
// the contact count, destroys the administration and times PlainOpen. Median sorts a copy and
// returns the upper middle element without averaging, so for 10 runs it returns the sixth
// smallest; an empty list gives 0.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values.at(values.size() / 2);
}

// What opening the administration reads, as plain SQL: the connection, the attached shared
// database, every table's columns and the identifiers of every opened table in its order.
bool PlainOpen(const QString& folder, const QString& dataFolder, qint64* rows)
{
    sqlite3* db = nullptr;
    const QByteArray file = (folder + QStringLiteral("admin.sqlite")).toUtf8();
    // Without SQLITE_OPEN_CREATE a missing file fails here instead of being created; the handle is
    // closed because sqlite3 can return one even when opening fails.
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    // The program's collation is registered so that the COLLATE QCI scans below can be prepared.
    RegisterQuillonCollation(db);
    // Single quotes in the shared file's path are doubled for the SQL string literal. sqlite3_exec
    // runs the three statements in order and its result is ignored, so a failed ATTACH shows up
    // only when the shared.* scans fail to prepare.
    const QByteArray attach = QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA busy_timeout=3000; ATTACH DATABASE '%1' AS shared")
                                  .arg(SharedDatabaseFile(dataFolder).replace(QLatin1Char('\''), QStringLiteral("''")))
                                  .toUtf8();
    sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr);
    const char* scans[] = {
        "SELECT nummer FROM Adressen ORDER BY ComName COLLATE QCI, rowid",
        "SELECT * FROM categorieA LIMIT 1",
        "SELECT * FROM categorieP LIMIT 1",
        "SELECT * FROM Log LIMIT 1",
        "SELECT P_ID FROM Products ORDER BY P_CODE COLLATE QCI, rowid",
        "SELECT F_ID FROM factuur ORDER BY F_FACNR COLLATE QCI, rowid",
        "SELECT FL_ID FROM faclijn ORDER BY FL_FNR, rowid",
        "SELECT rowid FROM shared.Post ORDER BY code, rowid",
        "SELECT cal_id FROM shared.Calendar ORDER BY cal_date, cal_time, rowid",
        "SELECT id FROM shared.profiles ORDER BY id",
    };
    bool ok = true;
    for (const char* sql : scans) {
        sqlite3_stmt* statement = nullptr;
        // The first statement that cannot be prepared stops the pass; the earlier ones are already
        // finalized.
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            ok = false;
            break;
        }
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // Each row's first column is fetched and discarded, and rows counts the rows of all
            // scans together.
            sqlite3_column_int64(statement, 0);
            ++*rows;
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: open_bench <home folder> [name] [runs]\n");
        return 2;
    }
    SetMessageHook([](const MessageRequest&) { return MessageAnswer{}; });
    SetProgramFolder(QDir(args.at(1)).absolutePath());
    const QString name = args.size() > 2 ? args.at(2) : QStringLiteral("Groot");
    // runs has a floor of 1, so 0 or a non-number gives one measured round.
    const int runs = args.size() > 3 ? std::max(1, args.at(3).toInt()) : 10;
    const QString folder = DataFolder() + name + QLatin1Char('/');

    std::vector<double> engine;
    std::vector<double> plain;
    int records = 0;
    qint64 plainRows = 0;
    // The loop runs runs + 1 times; round 0 is measured but dropped below.
    for (int run = 0; run <= runs; ++run) {
        Tdm dm;
        QElapsedTimer timer;
        timer.start();
        auto administration = std::make_unique<TAdministration>(folder, name, &dm);
        const double ms = timer.nsecsElapsed() / 1e6;
        if (administration->Status() != asOpen) {
            std::fprintf(stderr, "open_bench: status %d: %s\n", administration->Status(),
                         qPrintable(administration->StatusReason()));
            return 1;
        }
        records = dm.tabContacts->RecordCount();
        // The administration is closed before the plain pass opens the same file.
        administration.reset();

        qint64 rows = 0;
        timer.restart();
        if (!PlainOpen(folder, DataFolder(), &rows)) {
            std::fprintf(stderr, "open_bench: plain sqlite3 open failed\n");
            return 1;
        }
        const double plainMs = timer.nsecsElapsed() / 1e6;
        if (run == 0)
            continue;   // the first round warms the file cache for both
        engine.push_back(ms);
        plain.push_back(plainMs);
        // The reported identifier count is that of the last round.
        plainRows = rows;
    }
    const double e = Median(engine);
    const double p = Median(plain);
    std::printf("Opening administration %s (%d contacts; %lld identifiers read by plain SQL), median of %d runs\n",
                qPrintable(name), records, static_cast<long long>(plainRows), runs);
    std::printf("%-44s %12s %12s %8s %8s\n", "operation", "quillon ms", "sqlite3 ms", "ratio", "target");
    // The target is only printed; the exit code is 0 whenever both sides opened.
    std::printf("%-44s %12.1f %12.1f %8.2f %8s\n", "open administration and all its tables", e, p, p > 0 ? e / p : 0.0,
                "<300 ms");
    return 0;
}
