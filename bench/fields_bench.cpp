// fields_bench <home folder> [name] [runs]
// Adding and removing a user column of the contacts table through the data layer (with the
// contacts open in the data module, its definition file and side files), beside plain
// ALTER TABLE statements through sqlite3 on the same file, in the same run.

#include "data/administration.h"
#include "data/engine/collation.h"
#include "data/columnops.h"
#include "data/dm.h"
#include "data/fieldkinds.h"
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

// The vector is taken by copy so the caller's order stays untouched. For an even count the upper
// middle is used: {5,1,3,2} sorts to {1,2,3,5}, and index 2 gives 3. An empty vector gives 0.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values.at(values.size() / 2);
}

// Opens admin.sqlite in the given folder read/write for one statement only. The collation is
// registered and WAL with full sync is set before the clock starts, so only the statement itself
// is timed. Returns false when the open or the statement fails.
bool Plain(const QString& folder, const char* sql, double* ms)
{
    sqlite3* db = nullptr;
    const QByteArray file = (folder + QStringLiteral("admin.sqlite")).toUtf8();
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed here as well.
        sqlite3_close(db);
        return false;
    }
    RegisterQuillonCollation(db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    QElapsedTimer timer;
    timer.start();
    const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    *ms = timer.nsecsElapsed() / 1e6;
    sqlite3_close(db);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: fields_bench <home folder> [name] [runs]\n");
        return 2;
    }
    // Every question (the removal's) is answered with Ja; a notice means something went wrong.
    SetMessageHook([](const MessageRequest& request) {
        // A request with fewer than two buttons is a notice, which here means an error, so its
        // text is printed.
        if (request.buttons.size() < 2)
            std::fprintf(stderr, "fields_bench: %s\n", qPrintable(request.text));
        return MessageAnswer{AskFirst, {}, false};
    });
    SetProgramFolder(QDir(args.at(1)).absolutePath());
    const QString name = args.size() > 2 ? args.at(2) : QStringLiteral("Groot");
    // Runs default to 5. A non-numeric count becomes 0 through toInt, and std::max raises it to 1.
    const int runs = args.size() > 3 ? std::max(1, args.at(3).toInt()) : 5;
    const QString folder = DataFolder() + name + QLatin1Char('/');

    std::vector<double> add, remove, addPrice, removePrice, plainAdd, plainRemove;
    int records = 0;
    // Run 0 is a warm-up. The loop goes runs+1 times, and only samples from run > 0 are kept, so
    // each median covers exactly runs samples.
    for (int run = 0; run <= runs; ++run) {
        {
            // The data module and administration live only in this block. They are destroyed
            // before the plain statements below open the same file.
            Tdm dm;
            TAdministration administration(folder, name, &dm);
            if (administration.Status() != asOpen) {
                std::fprintf(stderr, "fields_bench: status %d: %s\n", administration.Status(),
                             qPrintable(administration.StatusReason()));
                return 1;
            }
            records = dm.tabContacts->RecordCount();
            // The contacts stay open, with the cursor on the last record, while the column changes
            // are timed.
            dm.tabContacts->Last();
            const TFieldContext contacts = FieldContextOf(&dm, 2);
            const TFieldContext products = FieldContextOf(&dm, 8);
            QElapsedTimer timer;
            timer.start();
            // AddNewField returns an empty string on failure. A removal is attempted only after
            // its add succeeded.
            const bool added = !AddNewField(contacts, QStringLiteral("BENCHFIELD"), 14, 20).isEmpty();
            const double addMs = timer.nsecsElapsed() / 1e6;
            timer.restart();
            const bool removed = added && RemoveField(contacts, QStringLiteral("BENCHFIELD"));
            const double removeMs = timer.nsecsElapsed() / 1e6;
            timer.restart();
            const bool priceAdded = !AddNewField(products, QStringLiteral("BENCHPRICE"), 10, 0).isEmpty();
            const double addPriceMs = timer.nsecsElapsed() / 1e6;
            timer.restart();
            const bool priceRemoved = priceAdded && RemoveField(products, QStringLiteral("BENCHPRICE"));
            const double removePriceMs = timer.nsecsElapsed() / 1e6;
            // Any failed change ends the run with exit code 1, before its times are kept.
            if (!added || !removed || !priceAdded || !priceRemoved) {
                std::fprintf(stderr, "fields_bench: a column change failed\n");
                return 1;
            }
            if (run > 0) {
                add.push_back(addMs);
                remove.push_back(removeMs);
                addPrice.push_back(addPriceMs);
                removePrice.push_back(removePriceMs);
            }
        }
        double a = 0, r = 0;
        // The plain peer adds and then drops a column of the same table in the same file. Each
        // statement gets its own connection.
        if (!Plain(folder, "ALTER TABLE Adressen ADD COLUMN BENCHPLAIN CHAR(20)", &a)
            || !Plain(folder, "ALTER TABLE Adressen DROP COLUMN BENCHPLAIN", &r)) {
            std::fprintf(stderr, "fields_bench: plain ALTER TABLE failed\n");
            return 1;
        }
        if (run > 0) {
            plainAdd.push_back(a);
            plainRemove.push_back(r);
        }
    }
    std::printf("User columns on administration %s (%d contacts), median of %d runs\n", qPrintable(name), records, runs);
    std::printf("%-52s %12s %12s %8s %8s\n", "operation", "quillon ms", "sqlite3 ms", "ratio", "target");
    // The ratio prints as 0 when the plain time is 0, so nothing is divided by zero.
    auto row = [](const char* what, double ms, double plain, const char* target) {
        std::printf("%-52s %12.1f %12.1f %8.2f %8s\n", what, ms, plain, plain > 0 ? ms / plain : 0.0, target);
    };
    const double pa = Median(plainAdd);
    const double pr = Median(plainRemove);
    row("add a contacts column (contacts open, .dat, .grw)", Median(add), pa, "<1000 ms");
    row("remove it (asked, dropped, reopened, files)", Median(remove), pr, "<3000 ms");
    // Per its label, the price change involves two columns, so it is compared with twice the plain
    // figures.
    row("add a product price with its euro companion", Median(addPrice), 2 * pa, "<1000 ms");
    row("remove the price and its companion", Median(removePrice), 2 * pr, "<3000 ms");
    return 0;
}
