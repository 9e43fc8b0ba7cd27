/*
 * Drives the export dialog from the running main window and reads the written file back. The first
 * test reaches the dialog through the File menu's "&Exporteren" while the contacts module is
 * current. The second opens the documents list from the Extra menu and presses its export button,
 * so two modal dialogs nest. Each dialog gets a callback that is set up before the click that
 * opens it, and each callback replaces chooseFile with a file in a test folder, so no file dialog
 * appears.
 */
#include "mainwindow_fixture.h"

#include "data/dm.h"
#include "documents/windows/invdocs.h"
#include "export/windows/exportdialog.h"
#include "foundation/textfile.h"
#include "shell/features.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

class ExportWindowTest : public ShownMainWindowTest
{
};

} // namespace

TEST_F(ExportWindowTest, FileExporterenOpensTheDialogOverTheContacts)
{
    MakeAdministration();
    ShowStartedWindow();
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("btnMenuContacts")), Qt::LeftButton);
    ASSERT_EQ(window->CurrentModule(), 1);
    EXPECT_TRUE(IsMenuItemAvailable(QStringLiteral("&Exporteren"), 169));
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("btnMMBestand")), Qt::LeftButton);
    QApplication::processEvents();
    QMenu* menu = window->FileMenu();
    QAction* item = FindMenuAction(menu, QStringLiteral("&Exporteren"));
    ASSERT_TRUE(item && item->isVisible() && item->isEnabled());
    TestFolder out;
    bool seen = false;
    // A zero timeout fires only once an event loop runs again, which is the modal loop of the
    // dialog opened by the click below. ASSERT_NE leaves only this lambda, so seen stays false and
    // the check after the click fails instead.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TdlExport*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        dialog->chooseFile = [&out](const QString&) { return out.file(QStringLiteral("contacts.txt")); };
        // Every field, then "Ok".
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnAll")), Qt::LeftButton);
        EXPECT_TRUE(dialog->findChild<QPushButton*>(QStringLiteral("btnExportPlus"))->isVisible());
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
        // If Ok left the dialog open, rejecting it ends its modal loop, so the test does not hang.
        if (dialog->isVisible())
            dialog->reject();
    });
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    QApplication::processEvents();
    EXPECT_TRUE(seen);
    // The message hook collected every message, so the success text is searched there and the
    // whole list is printed on failure.
    EXPECT_TRUE(Said(Translate(NL("De data zijn geëxporteerd")))) << messages.join(u'\n').toStdString();
    const QStringList lines = LoadTextLines(out.file(QStringLiteral("contacts.txt")));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("\"nummer\"|"))) << lines.first().toStdString();
    // One header line plus one line per row of Adressen, counted through the window's own database
    // connection.
    EXPECT_EQ(lines.size(), 1 + window->DataModule()->Database()->Scalar(QStringLiteral("SELECT COUNT(*) FROM Adressen")).toInt());
}

TEST_F(ExportWindowTest, DocumentListExportsItsRowsToCsv)
{
    MakeAdministration();
    ASSERT_TRUE(SaveTextLines(DataFolder() + QStringLiteral("EuroConvert.ini"), {QStringLiteral("EUR|1|2|")}));
    WriteSetting(OvraIni(), QStringLiteral("MUNT"), QStringLiteral("EUR"));
    {
        auto db = AdministrationDatabase();
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, Name, ComName) VALUES (900, 'Janssens NV', 'Janssens NV')")));
        // The second number holds a semicolon; the read-back shows it stays inside one
        // '|'-separated cell.
        for (const auto& [id, number] : {std::pair{1, "F1"}, std::pair{2, "F2;B"}, std::pair{3, "F3"}})
            ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO factuur (F_ID, F_FACNR, F_FACDATE, F_TYPE, F_CID, F_CURRENCY, F_TOTVAL, "
                                                "F_TOTEURO, F_VATCOEF, F_PREPAYED, F_PAYED) "
                                                "VALUES (?, ?, '2026-06-01', 1, 900, 'EUR', 100, 100, 1.21, 0, 0)"),
                                 {id, QString::fromLatin1(number)}));
    }
    ShowStartedWindow();
    window->findChild<QToolButton*>(QStringLiteral("btnMenuFacs"))->click();
    ASSERT_EQ(window->CurrentModule(), 7);
    TestFolder out;
    int listed = -1;
    bool exported = false;
    // WhenModal polls for the documents list every 10 ms. If the list never shows up, the callback
    // never runs, listed stays -1 and the wait below times out.
    WhenModal<TdlInvDocs>([&](TdlInvDocs* list) {
        listed = list->grid()->model()->rowCount();
        QPushButton* button = list->exportButton();
        EXPECT_TRUE(button->isVisible() && button->isEnabled());
        // Queued before the export button is pressed, because that press runs the export dialog's
        // modal loop.
        WhenModal<TdlExport>([&](TdlExport* dialog) {
            dialog->chooseFile = [&out](const QString&) { return out.file(QStringLiteral("list.csv")); };
            // A list exports its own query: no sorting, no "export +".
            EXPECT_FALSE(dialog->findChild<QComboBox*>(QStringLiteral("cbSorteren"))->isEnabled());
            EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("btnExportPlus"))->isVisible());
            auto* csv = dialog->findChild<QRadioButton*>(QStringLiteral("rbCsv"));
            csv->setFocus();
            QTest::keyClick(csv, Qt::Key_Space);
            auto* all = dialog->findChild<QPushButton*>(QStringLiteral("btnAll"));
            all->setFocus();
            QTest::keyClick(all, Qt::Key_Space);
            auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("btnOk"));
            ok->setFocus();
            QTest::keyClick(ok, Qt::Key_Space);
            exported = dialog->result() == QDialog::Accepted;
            if (dialog->isVisible())
                dialog->reject();
        });
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        // Closing the list ends the outer modal loop, so no modal widget is left for the wait
        // below.
        list->reject();
    });
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("btnMMExtra")), Qt::LeftButton);
    QMenu* menu = window->ExtraMenu();
    QAction* documents = FindMenuAction(menu, QStringLiteral("Documenten"));
    ASSERT_TRUE(documents && documents->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(documents).center());
    // Waits up to 10 s for both callbacks to have run: listed is set and every modal dialog is
    // closed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed >= 0 && !QApplication::activeModalWidget(); }, 10000));
    EXPECT_TRUE(exported) << messages.join(u'\n').toStdString();
    EXPECT_EQ(listed, 3);
    // Read back: a header, then one line per listed document with its number in its own cell.
    const QStringList lines = LoadTextLines(out.file(QStringLiteral("list.csv")));
    ASSERT_EQ(lines.size(), 1 + listed) << lines.join(u'\n').toStdString();
    const QStringList header = lines.first().split(QLatin1Char('|'));
    // Header cells are quoted names, so the column is found by its quoted form; -1 means it is
    // missing.
    const qsizetype number = header.indexOf(QStringLiteral("\"F_FACNR\""));
    ASSERT_GE(number, 0) << lines.first().toStdString();
    QStringList numbers;
    for (const QString& line : lines.mid(1))
        numbers.append(line.split(QLatin1Char('|')).value(number));
    // Sorted because the order of the list's rows is not checked.
    numbers.sort();
    EXPECT_EQ(numbers, QStringList({QStringLiteral("\"F1\""), QStringLiteral("\"F2;B\""), QStringLiteral("\"F3\"")}));
}
