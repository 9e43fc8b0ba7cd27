/*
 * Imports a two-row CSV through File > Importeren in the contacts module and checks both the list
 * and the Adressen table. The wizard and its two message boxes are answered by WhenShown
 * callbacks. Each callback is set up before the click that shows its window, because that click
 * may block in a modal loop.
 */
#include "mainwindow_fixture.h"
#include "wizard_helpers.h"

#include "data/dm.h"
#include "data/engine/connection.h"
#include "data/engine/dataset.h"
#include "data/engine/datasource.h"
#include "shell/windows/explorer.h"
#include "shell/windows/explorergrid.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {

// File > Importeren in the contacts module, through the built libintake.so.
class ImportWindowTest : public ShownMainWindowTest
{
protected:
    void SetUp() override
    {
        ShownMainWindowTest::SetUp();
        MakeAdministration();
        // The library's own foundation finds the home folder as the program's does.
        qputenv("QUILLON_HOME", home.path().toUtf8());
    }
    void TearDown() override
    {
        // The base TearDown frees the window before the variable is removed.
        ShownMainWindowTest::TearDown();
        qunsetenv("QUILLON_HOME");
    }
    // Record count of the current data source's dataset, which is what the list shows.
    int Rows() { return window->CurrentDataSource()->DataSet()->RecordCount(); }
};

} // namespace

TEST_F(ImportWindowTest, FileImporterenReadsACsvAndTheListShowsIt)
{
    ASSERT_NO_FATAL_FAILURE(ShowStartedWindow());
    ASSERT_EQ(window->CurrentModule(), 1);
    const int before = Rows();
    // A header line and two records, with CRLF line ends and ';' separators.
    home.write(QStringLiteral("contacts.csv"), "Name;Place;Zip\r\nPeeters;Gent;9000\r\nClaes;Brugge;8000\r\n");
    const QString file = home.file(QStringLiteral("contacts.csv"));

    bool wizardShown = false;
    WhenShown(QStringLiteral("formImport"), [&](QWidget* wizard) {
        wizardShown = true;
        wizard->findChild<QLineEdit*>(QStringLiteral("editBrontabel"))->setText(file);
        auto* next = wizard->findChild<QPushButton*>(QStringLiteral("btnNext"));
        QTest::mouseClick(next, Qt::LeftButton);  // the links
        QTest::mouseClick(next, Qt::LeftButton);  // the duplicate check
        // Set up before the last Next click, which brings up a question. The notice that follows
        // "Ja" gets its own callback inside this one for the same reason.
        WhenShown(QStringLiteral("TmyMsgDlg"), [](QWidget* question) {
            WhenShown(QStringLiteral("TmyMsgDlg"), [](QWidget* notice) {
                QTest::mouseClick(ButtonOf(notice, QStringLiteral("OK")), Qt::LeftButton);
            });
            QTest::mouseClick(ButtonOf(question, QStringLiteral("Ja")), Qt::LeftButton);
        });
        QTest::mouseClick(next, Qt::LeftButton);
    });
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("btnMMBestand")), Qt::LeftButton);
    QApplication::processEvents();
    QMenu* menu = window->FileMenu();
    ASSERT_TRUE(menu->isVisible());
    QAction* action = FindMenuAction(menu, QStringLiteral("&Importeren"));
    ASSERT_TRUE(action && action->isVisible() && action->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    QApplication::processEvents();

    EXPECT_TRUE(wizardShown);
    // The list shows the new contacts at once.
    EXPECT_EQ(Rows(), before + 2);
    // Exactly one Gent row, so the Peeters record was stored once.
    EXPECT_EQ(window->DataModule()->Database()->Scalar(QStringLiteral("SELECT count(*) FROM Adressen WHERE Place = 'Gent'")).toInt(),
              1);
}
