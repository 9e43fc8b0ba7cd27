// replace_bench [home folder] [name]
// Find and replace on a generated administration (quillon-generate; made in a temporary home
// folder when none is given), with the contacts' record rules and the administration's
// selections, beside one plain UPDATE doing the same in the same run: "in alle records" over
// a text column, "zoektekst vervangen" matching one contact in ten, and the time from a stop
// request to the pass returning (everything rolled back). The administration is changed.

#include "bench/benchhome.h"
#include "data/engine/busyretry.h"
#include "data/engine/connection.h"
#include "data/recordrules.h"
#include "data/recordvaluerules.h"
#include "selections/replace.h"
#include "selections/selections.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>
#include <vector>

namespace {

const int kRuns = 5;

void Print(const char* what, double ms, double plain, const char* target)
{
    if (plain >= 0)
        std::printf("%-52s %9.2f %9.2f %6.2f  %s\n", what, ms, plain, plain > 0 ? ms / plain : 0.0, target);
    else
        std::printf("%-52s %9.2f %9s %6s  %s\n", what, ms, "-", "", target);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SetDefaultBusyAsker([](const QString&) { return false; });
    QTemporaryDir temporary;
    BenchHome bench;
    if (!PrepareBenchHome(app.arguments(), temporary, "replace_bench", &bench))
        return 1;
    const QString admin = QDir(bench.home).absoluteFilePath(QStringLiteral("data/") + bench.name + QStringLiteral("/admin.sqlite"));
    QString error;
    std::unique_ptr<TDatabase> db = TDatabase::Open(admin, QString(), &error);
    if (!db) {
        std::fprintf(stderr, "replace_bench: cannot open %s: %s\n", qPrintable(admin), qPrintable(error));
        return 1;
    }
    const int contacts = db->Scalar(QStringLiteral("SELECT count(*) FROM Adressen")).toInt();
    // One contact in ten lives in a "straat".
    db->Exec(QStringLiteral("UPDATE Adressen SET Address = 'Stationsstraat ' || nummer WHERE nummer % 10 = 0"));
    db->Exec(QStringLiteral("UPDATE Adressen SET Address = 'Kerkplein ' || nummer WHERE nummer % 10 <> 0"));
    const int matching = db->Scalar(QStringLiteral("SELECT count(*) FROM Adressen WHERE Address LIKE '%straat%'")).toInt();

    // The contacts' rules as a post applies them (no list active), and the selections.
    TSelections selections(*db, 1);
    TReplaceRules rules;
    rules.values.columns = ContactValueRuleColumns();
    rules.values.apply = [](TRecordValues& record) { ApplyContactValueRules(record, false); };
    rules.selections = &selections;

    TReplaceRequest all;
    all.table = QStringLiteral("Adressen");
    all.keyColumn = QStringLiteral("nummer");
    all.column = QStringLiteral("Place");
    all.where = TReplaceWhere::AllRecords;
    int changed = 0;
    int run = 0;
    auto replace = [&](TReplaceRequest& request, const TReplaceProgress& progress = {}) {
        const TReplacePlan plan = PlanReplace(*db, request, rules);
        changed = RunReplace(*db, request, plan, progress, rules);
    };

    std::vector<double> pass;
    std::vector<double> plain;
    for (int i = 0; i < kRuns; ++i) {
        // Each run writes another value, so every record changes every time.
        all.value = QStringLiteral("Bench %1").arg(++run);
        pass.push_back(TimeMs([&] { replace(all); }));
        const QString value = QStringLiteral("Bench %1").arg(++run);
        plain.push_back(TimeMs([&] {
            db->Transaction();
            db->Exec(QStringLiteral("UPDATE Adressen SET Place = ?, C_CHANGED = 1"), {value});
            db->Commit();
        }));
    }
    const int allChanged = changed;

    TReplaceRequest found;
    found.table = all.table;
    found.keyColumn = all.keyColumn;
    found.column = QStringLiteral("Address");
    found.where = TReplaceWhere::SearchFor;
    found.textMode = TReplaceTextMode::ReplaceFound;
    std::vector<double> search;
    for (int i = 0; i < kRuns; ++i) {
        // There and back: every run finds the one in ten.
        found.searched = i % 2 == 0 ? QStringLiteral("straat") : QStringLiteral("laan");
        found.value = i % 2 == 0 ? QStringLiteral("laan") : QStringLiteral("straat");
        search.push_back(TimeMs([&] { replace(found); }));
    }
    const int foundChanged = changed;

    // A stop halfway: from the request to the pass returning, all of it rolled back.
    std::vector<double> stop;
    for (int i = 0; i < kRuns; ++i) {
        all.value = QStringLiteral("Gestopt");
        QElapsedTimer since;
        int written = 0;
        TReplaceProgress progress;
        progress.step = [&] {
            if (++written < contacts / 2)
                return true;
            since.start();
            return false;
        };
        replace(all, progress);
        stop.push_back(since.nsecsElapsed() / 1e6);
    }
    const int stopped = db->Scalar(QStringLiteral("SELECT count(*) FROM Adressen WHERE Place = 'Gestopt'")).toInt();

    std::printf("replace_bench: %d contacts (%d in all records, %d found, %d after a stop)\n", contacts, allChanged,
                foundChanged, stopped);
    std::printf("%-52s %9s %9s %6s  %s\n", "what (ms, median of 5)", "pass", "UPDATE", "ratio", "target");
    Print("\"in alle records\" on Place, rules and selections", Median(pass), Median(plain), "< 3000 ms, <= 5x UPDATE");
    Print("\"zoektekst vervangen\" on Address", Median(search), -1,
          qPrintable(QStringLiteral("< 1000 ms (%1 matching)").arg(matching)));
    Print("stop request to the pass returning (halfway)", Median(stop), -1, "< 200 ms");
    return 0;
}
