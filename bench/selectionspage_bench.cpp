// selectionspage_bench [home folder] [name]
// The selections page and menus of the main window with 252 selections on a generated
// administration (quillon-generate: 100,000 contacts; made in a temporary folder unless a home
// folder is given), offscreen, beside plain SQL reading the same rows on the same connection:
// rebuilding the page and the menus, a button click until the first page of members is
// painted, and F2 until the record's selections are listed.
// Targets: rebuild < 150 ms, click < 150 ms, F2 < 50 ms.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <vector>

#include "bench/benchhome.h"
#include "bench/benchwindow.h"
#include "data/dm.h"
#include "data/engine/busyretry.h"
#include "data/engine/connection.h"
#include "data/engine/table.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/settingsfile.h"
#include "foundation/translate.h"
#include "foundation/widgets/install.h"
#include "selections/filterstring.h"
#include "selections/selectionicon.h"
#include "selections/selections.h"
#include "selections/selectionservice.h"
#include "selections/windows/recordselections.h"
#include "selections/windows/selectionspage.h"
#include "shell/windows/explorer.h"
#include "shell/windows/explorergrid.h"
#include "shell/windows/mainwindow.h"

namespace {

// Prints one result line with the median of the window timings, the median of the plain SQL
// timings and the target. "ok" appears only when the window median is strictly below the target,
// so the plain column is shown for comparison and never decides the verdict.
void Row(const char* what, const std::vector<double>& window, const std::vector<double>& plain, double target)
{
    const double median = Median(window);
    std::printf("%-44s %10.3f %10.3f %10.1f  %s\n", what, median, Median(plain), target, median < target ? "ok" : "SLOW");
}

// Fills a square of kSelectionIconSize with one colour whose hue steps 37 degrees per index and
// wraps at 360, so neighbouring selections differ; for example i = 10 gives 370 % 360 = 10.
// SelectionIconBitmap turns the image into the bytes that Create takes.
QByteArray Icon(int i)
{
    QImage image(kSelectionIconSize, kSelectionIconSize, QImage::Format_ARGB32);
    image.fill(QColor::fromHsv((i * 37) % 360, 200, 220));
    return SelectionIconBitmap(image);
}

// Handles pending events first, so queued show and layout work is done, then repaints
// synchronously, so each timed step includes painting.
void Settle(QWidget& w)
{
    QApplication::processEvents();
    w.repaint();
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is used only when none is set, so the run needs no display but a
    // caller can still choose another platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallFoundationWindows();
    // The message hook and the busy asker answer at once with a default answer and false, so no
    // dialog or retry prompt can stall a timed loop.
    SetMessageHook([](const MessageRequest&) { return MessageAnswer{}; });
    SetDefaultBusyAsker([](const QString&) { return false; });
    QTemporaryDir temporary;
    BenchHome bench;
    if (!PrepareBenchHome(app.arguments(), temporary, "selectionspage_bench", &bench))
        return 1;
    UseBenchAdministration(bench);
    const auto w = StartBenchWindow("selectionspage_bench");
    if (!w)
        return 1;
    Settle(*w);
    // Both are taken from the started window, so the plain SQL below runs on the same connection
    // the window reads from.
    TSelections& selections = *w->Selections()->Of(1);
    TDatabase& db = *w->DataModule()->Database();
    const QString key = selections.KeyColumn();
    // Up to 252: static ones of about 400 members each, and two dynamic ones.
    for (int i = int(selections.List().size()); i < kMaximumSelections - 2; ++i) {
        const int number = selections.Create(QStringLiteral("Selectie %1").arg(i), Icon(i), QString(), false);
        // Each static selection keeps the contacts whose key leaves remainder i after division by
        // 250; for example, selection 7 holds keys 7, 257, 507 and so on.
        selections.AddWhere(number, {QStringLiteral("(%1 % 250) = ?").arg(key), {i}});
    }
    // The two dynamic selections are built from a search condition on Place and passed as a filter
    // string with the last argument true, unlike the static ones.
    for (const char* place : {"Gent", "Brugge"}) {
        TSearchConditions conditions;
        conditions.rows[0] = {QStringLiteral("Place"), 0, QString::fromLatin1(place)};
        selections.Create(QString::fromLatin1(place), Icon(0), FilterStringOf(conditions), true);
    }
    // The list is read after the creation loops, so the printed count includes the new selections.
    const QList<TSelectionInfo> all = selections.List();
    std::printf("%d contacts, %d selections\n\n", w->DataModule()->tabContacts->RecordCount(), int(all.size()));
    std::printf("%-44s %10s %10s %10s\n", "", "window", "plain SQL", "target");
    std::printf("%-44s %10s %10s %10s\n", "", "ms", "ms", "ms");

    std::vector<double> rebuild, rebuildSql;
    // Ten rounds: the window rebuilds the page and menus and settles the page, then one query
    // reads the same selection columns.
    for (int i = 0; i < 10; ++i) {
        rebuild.push_back(TimeMs([&] {
            w->RebuildSelectionsPage();
            Settle(*w->SelectionsPage());
        }));
        rebuildSql.push_back(TimeMs([&] {
            db.Exec(QStringLiteral("SELECT cnr, categorie, aantal, dyna, dynax, ima FROM categorieA ORDER BY cnr"));
        }));
    }
    Row("page and menus rebuilt (252 selections)", rebuild, rebuildSql, 150);

    TExplorer* explorer = w->Explorer();
    TDBGridwListX* grid = explorer->Grid();
    std::vector<double> click, clickSql;
    for (int i = 0; i < 20; ++i) {
        // The product is taken before the addition, so the index is 2 + (i * 11 % 240); i = 19
        // gives 209 + 2 = 211. value() returns null past the last button, which ends the loop
        // early.
        TSelectionButton* button = w->SelectionsPage()->Buttons().value(2 + i * 11 % 240);
        if (!button)
            break;
        click.push_back(TimeMs([&] {
            QTest::mouseClick(button, Qt::LeftButton);
            // The grid viewport is repainted inside the timing, so a click counts until its first
            // page is painted.
            grid->viewport()->repaint();
        }));
        clickSql.push_back(TimeMs([&] {
            // The plain equivalent counts the contacts whose LISTS has '1' at the button's number,
            // then reads the first 40 of them by ComName.
            db.Scalar(QStringLiteral("SELECT count(*) FROM Adressen WHERE substr(LISTS, ?, 1) = '1'"), {button->Number()});
            db.Exec(QStringLiteral("SELECT * FROM Adressen WHERE substr(LISTS, ?, 1) = '1' ORDER BY ComName LIMIT 40"),
                    {button->Number()});
        }));
    }
    Row("button click -> first page shown", click, clickSql, 150);

    // Clicking the All button first puts every contact back in the grid before the F2 rounds.
    QTest::mouseClick(w->SelectionsPage()->AllButton(), Qt::LeftButton);
    TTable* contacts = w->DataModule()->tabContacts;
    std::vector<double> f2, f2Sql;
    for (int i = 0; i < 20; ++i) {
        // Each round moves 997 records on, so each F2 works on another contact.
        contacts->MoveBy(997);
        // The record's first field is read before the timing, so the plain query looks up the same
        // contact.
        const QVariant id = contacts->Field(0)->AsVariant();
        grid->setFocus();
        f2.push_back(TimeMs([&] {
            QTest::keyClick(grid, Qt::Key_F2);
            if (auto* list = w->findChild<TfrmLijsten*>())
                list->repaint();
        }));
        // The list window is deleted after each round, so the next findChild finds the new one.
        if (auto* list = w->findChild<TfrmLijsten*>())
            delete list;
        f2Sql.push_back(TimeMs([&] {
            db.Scalar(QStringLiteral("SELECT LISTS FROM Adressen WHERE %1 = ?").arg(key), {id});
            db.Exec(QStringLiteral("SELECT cnr, categorie, ima FROM categorieA ORDER BY cnr"));
        }));
    }
    Row("F2 -> the record's selections listed", f2, f2Sql, 50);
    w->close();
    return 0;
}
