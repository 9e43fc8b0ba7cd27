// The document page on a generated administration (quillon-generate; made in a temporary
// folder unless a home folder is given), offscreen, beside plain SQL on the same connection:
// the contact chooser opening on every contact and a quick-search keystroke in it, a typed
// product code filling its line, and the grid showing and repainting a 1,000-line document.
//   documentpage_bench [home] [administration]

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>
#include <vector>

#include "bench/benchhome.h"
#include "data/administration.h"
#include "data/dm.h"
#include "data/engine/busyretry.h"
#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "data/engine/table.h"
#include "documents/factuur.h"
#include "documents/productlines.h"
#include "documents/windows/documentpage.h"
#include "documents/windows/kiezer.h"
#include "documents/windows/sgfactuur.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/widgets/install.h"

namespace {

// Prints one table row. The verdict uses the median of the page timings only. The plain SQL column
// shows its median to three decimals, or "-" when no plain timings were taken.
void Row(const char* what, const std::vector<double>& measured, const std::vector<double>& plain, double target)
{
    const double median = Median(measured);
    const QString sql = plain.empty() ? QStringLiteral("-") : QString::number(Median(plain), 'f', 3);
    std::printf("%-44s %10.3f %10s %10.1f  %s\n", what, median, qPrintable(sql), target, median < target ? "ok" : "SLOW");
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is set only when the variable is unset, so a platform chosen by the
    // caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallFoundationWindows();
    // The busy asker declines at once and the message hook returns an empty answer, so no prompt
    // waits for a user during timing.
    SetDefaultBusyAsker([](const QString&) { return false; });
    SetMessageHook([](const MessageRequest&) { return MessageAnswer{}; });
    QTemporaryDir temporary;
    BenchHome bench;
    // PrepareBenchHome gets the program's arguments and the temporary folder; when it fails, main
    // returns 1 with nothing measured.
    if (!PrepareBenchHome(app.arguments(), temporary, "documentpage_bench", &bench))
        return 1;
    SetProgramFolder(bench.home);
    Tdm dm;
    TAdministration admin(DataFolder() + bench.name, bench.name, &dm);
    if (admin.Status() != asOpen) {
        std::fprintf(stderr, "documentpage_bench: %s\n", qPrintable(admin.StatusReason()));
        return 1;
    }
    TDatabase& db = *dm.Database();
    const QString folder = dm.AdministrationFolder();
    QVariantList count;
    // The contact count is printed above the table so times can be read against the number of rows
    // the chooser walks.
    ReadFirstRow(db, QStringLiteral("SELECT COUNT(*) FROM Adressen"), {}, &count);
    std::printf("%lld contacts\n\n", count.value(0).toLongLong());
    std::printf("%-44s %10s %10s %10s\n", "", "page", "plain SQL", "target");
    std::printf("%-44s %10s %10s %10s\n", "", "ms", "ms", "ms");

    // The chooser opening until its first screen is painted.
    std::vector<double> open, openSql;
    for (int round = 0; round < 7; ++round) {
        open.push_back(TimeMs([&] {
            // A fresh chooser is built in every round, so each timing includes its loading.
            // repaint() paints at once, so the first screen is drawn inside the timed lambda.
            TdlKiezer chooser(db, folder, TdlKiezer::Contacts, 7);
            chooser.show();
            chooser.Grid()->viewport()->repaint();
        }));
        openSql.push_back(TimeMs([&] {
            int rows = 0;
            // The plain counterpart walks every contact's rowid in the chooser's name order. Ties
            // on ComName are broken by rowid.
            ForEachRow(db, QStringLiteral("SELECT rowid FROM Adressen ORDER BY ComName COLLATE QCI, rowid"), {},
                       [&rows](const QVariantList&) { ++rows; });
        }));
    }
    Row("contact chooser opens, first screen shown", open, openSql, 150);

    // Quick search in the chooser: each keystroke until the grid shows the record.
    TdlKiezer chooser(db, folder, TdlKiezer::Contacts, 7);
    chooser.show();
    // Pending show and layout events are handled before the loop, so they are not counted in the
    // first keystroke.
    app.processEvents();
    std::vector<double> key, keySql;
    for (const QString& typed : {QStringLiteral("peeters"), QStringLiteral("janssens"), QStringLiteral("willems"),
                                 QStringLiteral("maes"), QStringLiteral("dubois"), QStringLiteral("lambert")}) {
        // The box is emptied before each name, so every name is typed from an empty search.
        chooser.SearchBox()->clear();
        for (const QChar c : typed) {
            key.push_back(TimeMs([&] {
                QTest::keyClick(chooser.SearchBox(), c.toLatin1());
                chooser.Grid()->viewport()->repaint();
            }));
        }
        // The plain side runs one seek for each prefix of the typed name. "maes" gives four
        // queries: "m", "ma", "mae" and "maes". Over the six names both vectors get 39 entries.
        for (int n = 1; n <= typed.size(); ++n) {
            keySql.push_back(TimeMs([&] {
                QVariantList row;
                // The first name at or after the prefix in QCI order is the record a quick search
                // would land on.
                ReadFirstRow(db, QStringLiteral("SELECT rowid FROM Adressen WHERE ComName COLLATE QCI >= ? "
                                                "ORDER BY ComName COLLATE QCI LIMIT 1"),
                             {typed.left(n)}, &row);
            }));
        }
    }
    Row("chooser quick-search keystroke -> shown", key, keySql, 10);

    // A document of 1,000 lines on the page, and typed codes.
    FactuurSetup setup = ReadFactuurSetup(OvraIni(), DataFolder());
    // Both options are overridden after reading the setup, so the ini's values cannot change the
    // path that is measured.
    setup.options.GROEPIFSAME = false;
    setup.options.SCANNERMODE = false;
    TDocumentPage page;
    page.resize(1000, 700);
    TFactuur factuur(&page, setup);
    // The filler gets lambdas rather than values, so the database and folder are looked up each
    // time it runs.
    factuur.SetProductFiller(ProductFillerOn([&] { return dm.Database(); }, [&] { return folder; }));
    page.Bind(&factuur, &dm);
    page.show();
    // A page that is never exposed only gives a warning; the timings still run.
    if (!QTest::qWaitForWindowExposed(&page))
        std::fprintf(stderr, "documentpage_bench: the page was not shown\n");
    QStringList codes;
    // At most 1,000 product codes are read in P_ID order. An administration with fewer products
    // gives a shorter document.
    ForEachRow(db, QStringLiteral("SELECT P_CODE FROM Products ORDER BY P_ID LIMIT 1000"), {},
               [&codes](const QVariantList& row) { codes.append(row.value(0).toString()); });
    DocumentHeader header;
    header.F_ID = 1;
    header.F_CURRENCY = setup.mainCurrency;
    // Document id 1 is loaded with no lines, so the page starts empty before the codes are typed.
    factuur.LoadLines(header, {});
    std::vector<double> fill, fillSql;
    for (int i = 0; i < codes.size(); ++i) {
        // The line index is read before each edit. The empty line appended after it is where the
        // next code goes.
        const int line = factuur.LineCount();
        fill.push_back(TimeMs([&] { factuur.ApplyCellEdit(LF_DESCRIPTION, codes.at(i), line); }));
        factuur.AppendEmptyLine();
        // Only the first 200 codes get a plain lookup; the plain median comes from those.
        if (i < 200) {
            fillSql.push_back(TimeMs([&] {
                QVariantList row;
                // The QCI collation makes this the case-insensitive exact match a typed code is
                // looked up by.
                ReadFirstRow(db, QStringLiteral("SELECT * FROM Products WHERE P_CODE COLLATE QCI = ?"), {codes.at(i)}, &row);
            }));
        }
    }
    Row("typed product code fills its line", fill, fillSql, 5);

    std::vector<double> show, repaint;
    for (int round = 0; round < 7; ++round) {
        show.push_back(TimeMs([&] {
            factuur.ShowLines();
            page.Grid()->viewport()->repaint();
        }));
        // Scrolled somewhere inside, so every visible row is painted again.
        page.Grid()->scrollTo(page.Grid()->Model()->index(500 + round * 50, 0));
        repaint.push_back(TimeMs([&] { page.Grid()->viewport()->repaint(); }));
    }
    // The real line count is printed, because fewer products in the file give a shorter document.
    std::printf("(%d lines)\n", factuur.LineCount());
    // Neither grid timing has a plain SQL counterpart, so their plain column shows "-".
    Row("1,000-line document shown (cells, heights)", show, {}, 100);
    Row("1,000-line grid repaint", repaint, {}, 30);
    return 0;
}
