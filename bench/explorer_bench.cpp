// The explorer on a generated administration (quillon-generate; made in a temporary folder
// unless a home folder is given), offscreen, beside plain SQL on the same connection:
// a quick-search keystroke until the grid shows the found record, a letter click, a page
// down in the open explorer with every column, and a jump to the end.
//   explorer_bench [home] [administration]   (QT_QPA_PLATFORM=xcb under Xvfb for a real X server)

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench/benchhome.h"
#include "data/administration.h"
#include "data/engine/busyretry.h"
#include "data/engine/connection.h"
#include "data/dm.h"
#include "data/modules.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "shell/windows/explorer.h"
#include "shell/windows/explorergrid.h"
#include "foundation/widgets/install.h"

namespace {

// Prints one result line with the explorer's median, the plain SQL median and the target, all in
// milliseconds. The verdict is "ok" only when the explorer's median is strictly below the target.
// The plain SQL figure is there for comparison and never decides the verdict.
void Row(const char* what, const std::vector<double>& explorer, const std::vector<double>& plain, double target)
{
    const double median = Median(explorer);
    std::printf("%-44s %10.3f %10.3f %10.1f  %s\n", what, median, Median(plain), target,
                median < target ? "ok" : "SLOW");
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is forced only when no platform is set, so a caller can still choose
    // xcb under Xvfb. The variable has to be set before QApplication is constructed, because that
    // is when Qt reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallFoundationWindows();
    // Both hooks answer without a user: a busy database is never retried, since the asker returns
    // false, and every message gets a default answer. A run therefore never waits on a dialog.
    SetDefaultBusyAsker([](const QString&) { return false; });
    SetMessageHook([](const MessageRequest&) { return MessageAnswer{}; });
    const QStringList args = app.arguments();
    QTemporaryDir temporary;
    BenchHome bench;
    // When the home folder or administration cannot be prepared, the run ends with exit code 1
    // before anything is opened. The temporary folder is owned by main, so it lives as long as the
    // run.
    if (!PrepareBenchHome(args, temporary, "explorer_bench", &bench))
        return 1;
    const QString home = bench.home;
    const QString name = bench.name;
    // The program folder is set before DataFolder() is used to build the administration's path on
    // the next lines.
    SetProgramFolder(home);
    Tdm dm;
    TAdministration admin(DataFolder() + name, name, &dm);
    // Any status other than asOpen ends the run, with the status reason on stderr and exit code 1.
    if (admin.Status() != asOpen) {
        std::fprintf(stderr, "explorer_bench: %s\n", qPrintable(admin.StatusReason()));
        return 1;
    }
    admin.SetModule(std::make_unique<TContacts_Module>(dm, admin.AdminIni()));
    QWidget window;
    // The main window's font, which the explorer inherits there.
    window.setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    window.resize(1200, 800);
    // The explorer starts narrow and is docked against the right edge of the 1200-pixel window, at
    // x = 1200 - kNarrowWidth, with the full 800-pixel height.
    auto* explorer = new TExplorer(&window);
    explorer->move(1200 - TExplorer::kNarrowWidth, 0);
    explorer->resize(TExplorer::kNarrowWidth, 800);
    explorer->SetAdministration(&admin);
    explorer->BindDataSource(dm.dsPersPerCat, 1);
    window.show();
    // Running the event loop once lets the window show and lay out before anything is timed, so
    // setup cost stays out of the measurements.
    app.processEvents();
    TDataSet& contacts = *explorer->DataSet();
    // The plain SQL peers below go through this same database as the explorer, so both sides read
    // the same file through the same connection.
    TDatabase& db = *dm.Database();
    const QString sortField = explorer->SortField();
    std::printf("%d contacts, sorted by %s\n\n", contacts.RecordCount(), qPrintable(sortField));
    std::printf("%-44s %10s %10s %10s\n", "", "explorer", "plain SQL", "target");
    std::printf("%-44s %10s %10s %10s\n", "", "ms", "ms", "ms");

    // EXPLORER_BENCH_SHOTS=<folder>: pictures of the narrow and the open explorer, to look at.
    const QString shots = qEnvironmentVariable("EXPLORER_BENCH_SHOTS");
    if (!shots.isEmpty())
        window.grab().save(shots + QStringLiteral("/narrow.png"));

    // Quick search: each keystroke of a few names, until the grid has painted the record.
    const QStringList names = {QStringLiteral("peeters"), QStringLiteral("janssens"), QStringLiteral("de smet"),
                               QStringLiteral("willems"), QStringLiteral("maes"), QStringLiteral("claes"),
                               QStringLiteral("vermeulen"), QStringLiteral("dubois"), QStringLiteral("lambert")};
    std::vector<double> keystroke, keystrokeSql;
    QLineEdit* box = explorer->SearchBox();
    TDBGridwListX* grid = explorer->Grid();
    // For each name the box is focused and cleared, then every character is typed and timed on its
    // own. A seven-letter name gives seven samples.
    for (const QString& typed : names) {
        box->setFocus();
        box->clear();
        for (const QChar c : typed) {
            keystroke.push_back(TimeMs([&] {
                // keyClick takes a char, so each character is converted with toLatin1. The names
                // here are plain lowercase letters and a space.
                QTest::keyClick(box, c.toLatin1());
                // repaint paints at once, unlike update, so the cost of drawing the grid falls
                // inside the timed lambda.
                grid->viewport()->repaint();
            }));
        }
        // The peer does as many lookups as there were keystrokes, one for each prefix: "m", "ma",
        // "mae", "maes". Each lookup finds the first row at or after the prefix in the QCI
        // collation.
        for (int n = 1; n <= typed.size(); ++n) {
            keystrokeSql.push_back(TimeMs([&] {
                db.Scalar(QStringLiteral("SELECT rowid FROM Adressen WHERE ComName COLLATE QCI >= ? "
                                         "ORDER BY ComName COLLATE QCI LIMIT 1"),
                          {typed.left(n)});
            }));
        }
    }
    // Target: 10 ms per keystroke, measured until the record is painted.
    Row("quick-search keystroke -> record shown", keystroke, keystrokeSql, 10);

    // Letter clicks.
    std::vector<double> letter, letterSql;
    QListWidget* letters = explorer->LetterList();
    // Three rounds over every entry in the letter list give three samples per letter.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < letters->count(); ++i) {
            QListWidgetItem* item = letters->item(i);
            letter.push_back(TimeMs([&] {
                // The click lands on the centre of the item's rectangle in viewport coordinates,
                // which is where the list widget takes mouse input.
                QTest::mouseClick(letters->viewport(), Qt::LeftButton, {}, letters->visualItemRect(item).center());
                grid->viewport()->repaint();
            }));
            // The peer finds the first row whose name is at or after the letter's text, in the
            // same collation.
            letterSql.push_back(TimeMs([&] {
                db.Scalar(QStringLiteral("SELECT rowid FROM Adressen WHERE ComName COLLATE QCI >= ? "
                                         "ORDER BY ComName COLLATE QCI LIMIT 1"),
                          {item->text()});
            }));
        }
    }
    Row("letter click", letter, letterSql, 20);

    // The open explorer with every column: page down, painted.
    explorer->OpenExplorer();
    // After opening, the explorer is stretched over the whole 1200 by 800 window. The
    // processEvents call that follows lays out the wider grid before any paging is timed.
    explorer->resize(1200, 800);
    explorer->move(0, 0);
    app.processEvents();
    // Paging starts from the first record.
    contacts.First();
    grid->setFocus();
    std::vector<double> page, pageSql, pageKey, pageRead, pagePaint;
    // pageRows is the number of rows that fit the viewport; for example, a 780-pixel viewport with
    // 20-pixel rows gives 39. qMax keeps it at least 1, so the LIMIT and OFFSET below are never 0
    // rows.
    const int pageRows = qMax(1, grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize());
    for (int i = 0; i < 60; ++i) {
        // Between keystrokes the event loop runs, as it does for a user paging through.
        app.processEvents();
        double key = 0, read = 0, paint = 0;
        page.push_back(TimeMs([&] {
            // One page down is split into three nested timings that together make up the outer
            // sample: the key press with its cursor move, reading every cell of the visible rows
            // through the model, and painting.
            key = TimeMs([&] { QTest::keyClick(grid, Qt::Key_PageDown); });
            read = TimeMs([&] {
                // rowAt(0) is the row at the top of the viewport, or -1 when there is none. In
                // that case the r >= 0 test skips reading, and the rowCount test stops at the last
                // row.
                const int top = grid->rowAt(0);
                for (int r = top; r >= 0 && r < top + pageRows && r < grid->model()->rowCount(); ++r) {
                    for (int c = 0; c < grid->model()->columnCount(); ++c)
                        grid->model()->index(r, c).data();
                }
            });
            paint = TimeMs([&] { grid->viewport()->repaint(); });
        }));
        pageKey.push_back(key);
        pageRead.push_back(read);
        pagePaint.push_back(paint);
        // The peer reads one page at the offset the grid should have reached on iteration i, which
        // is (i+1)*pageRows. With 39 rows a page that gives offsets 39, 78, 117 and so on.
        pageSql.push_back(TimeMs([&] {
            db.Exec(QStringLiteral("SELECT * FROM Adressen ORDER BY ComName COLLATE QCI LIMIT ? OFFSET ?"),
                    {pageRows, (i + 1) * pageRows});
        }));
    }
    // Thirty repaints with no key pressed measure what painting rows that are already read costs
    // on its own.
    std::vector<double> paintOnly;
    for (int i = 0; i < 30; ++i)
        paintOnly.push_back(TimeMs([&] { grid->viewport()->repaint(); }));
    std::printf("(open explorer: %d columns, %d rows a page; painting a page already read: %.3f ms)\n",
                int(grid->Columns().size()), pageRows, Median(paintOnly));
    Row("open explorer, all columns: page down", page, pageSql, 5);
    std::printf("  (of which: key and move %.3f ms, reading the cells %.3f ms, painting %.3f ms)\n", Median(pageKey),
                Median(pageRead), Median(pagePaint));

    // Jump to the end and back.
    std::vector<double> end, endSql;
    for (int i = 0; i < 20; ++i) {
        // Every sample starts back at the first record, with the event loop run in between, so
        // each Ctrl+End travels the whole data set.
        contacts.First();
        app.processEvents();
        end.push_back(TimeMs([&] {
            QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
            grid->viewport()->repaint();
        }));
        endSql.push_back(TimeMs([&] {
            // The peer reaches the last page by reversing the order and taking pageRows rows.
            db.Exec(QStringLiteral("SELECT * FROM Adressen ORDER BY ComName COLLATE QCI DESC LIMIT ?"), {pageRows});
        }));
    }
    // The current record equals the record count only on the last record. When the jump falls
    // short, the label says so, so a fast but wrong result stands out.
    const bool atEnd = contacts.RecNo() == contacts.RecordCount();
    if (!shots.isEmpty())
        window.grab().save(shots + QStringLiteral("/open-end.png"));
    Row(atEnd ? "jump to the end (Ctrl+End)" : "jump to the end (Ctrl+End) NOT AT END", end, endSql, 20);
    explorer->CloseExplorer();
    return 0;
}
