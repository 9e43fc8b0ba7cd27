/*
 * Tests the address-block submenu of the Extra menu in a shown main window. SetUp makes an
 * administration, adds one contact with number 905, then shows the window; Items finds the submenu
 * under "Adresblok". Without a block file, copying to the clipboard leaves it alone and gives a
 * message. Once a block file with field placeholders exists, the current contact's values are
 * merged in and CRLF line ends become LF on the clipboard. "Wijzigen" opens the settings dialog on
 * its address-block tab.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>

#include "data/dm.h"
#include "data/engine/table.h"
#include "shell/windows/settingsdialog.h"
#include "mainwindow_fixture.h"

namespace {

class AddressBlockCommands : public ShownMainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        MakeAdministration();
        auto db = AdministrationDatabase();
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, ComName, Name) VALUES (?, ?, ?)"),
                             {905, QStringLiteral("Peeters BV"), QStringLiteral("An Peeters")}));
        ShowStartedWindow();
    }
    QMenu* Items()
    {
        QAction* block = FindMenuAction(window->ExtraMenu(), QStringLiteral("Adresblok"));
        return block ? block->menu() : nullptr;
    }
};

} // namespace

TEST_F(AddressBlockCommands, TheBlockIsMergedForTheCurrentContactOntoTheClipboard)
{
    QMenu* items = Items();
    ASSERT_TRUE(items);
    EXPECT_FALSE(FindMenuAction(items, QStringLiteral("Naar Word"))->isVisible());

    // Without a block the user is told how to make one, and the clipboard is left alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("vorige"));
    FindMenuAction(items, QStringLiteral("Naar Klembord"))->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("vorige"));
    ASSERT_FALSE(messages.isEmpty());

    QFile block(DataFolder() + QStringLiteral("Demo/addressblok.dat"));
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    // Placeholders are field names between double percent signs, each replaced by the current
    // contact's value.
    block.write("%%ComName%%\r\nT.a.v. %%Name%%\r\n");
    block.close();
    ASSERT_TRUE(window->DataModule()->tabContacts->Locate(QStringLiteral("nummer"), 905));
    FindMenuAction(items, QStringLiteral("Naar Klembord"))->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Peeters BV\nT.a.v. An Peeters\n"));
}

TEST_F(AddressBlockCommands, ChangingOpensTheSettingsOnTheAddressBlockPage)
{
    QString shown;
    // Queued to run inside the settings dialog's modal loop: it records the open tab and rejects,
    // so trigger() returns.
    QTimer::singleShot(0, [&shown] {
        auto* settings = qobject_cast<TfrmSettings*>(QApplication::activeModalWidget());
        ASSERT_TRUE(settings);
        shown = settings->Pages()->tabText(settings->Pages()->currentIndex());
        settings->reject();
    });
    FindMenuAction(Items(), QStringLiteral("Wijzigen"))->trigger();
    EXPECT_EQ(shown, QStringLiteral("adresblok"));
}
