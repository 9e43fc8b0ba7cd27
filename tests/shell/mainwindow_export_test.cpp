#include "mainwindow_fixture.h"

#include "data/dm.h"
#include "export/windows/exportdialog.h"
#include "foundation/textfile.h"
#include "shell/features.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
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
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TdlExport*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        dialog->chooseFile = [&out](const QString&) { return out.file(QStringLiteral("contacts.txt")); };
        // Every field, then "Ok".
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnAll")), Qt::LeftButton);
        EXPECT_TRUE(dialog->findChild<QPushButton*>(QStringLiteral("btnExportPlus"))->isVisible());
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
        if (dialog->isVisible())
            dialog->reject();
    });
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    QApplication::processEvents();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(Said(Translate(NL("De data zijn geëxporteerd")))) << messages.join(u'\n').toStdString();
    const QStringList lines = LoadTextLines(out.file(QStringLiteral("contacts.txt")));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("\"nummer\"|"))) << lines.first().toStdString();
    EXPECT_EQ(lines.size(), 1 + window->DataModule()->Database()->Scalar(QStringLiteral("SELECT COUNT(*) FROM Adressen")).toInt());
}
