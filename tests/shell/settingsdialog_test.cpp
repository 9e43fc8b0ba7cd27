/*
 * Tests the settings dialog's administration list and backup page, using a shown main window with
 * two administrations. "Groot" is open and "Klein" sits beside it. Each test opens the dialog with
 * Ctrl+S through the window's runSettings hook, clicks on the live dialog, and then rejects it.
 * Afterwards the checks read the window's open administration, its current module, the DEFADMIN
 * setting, the exit marker and the messages the fixture collected. The cases cover listing,
 * switching, a damaged database, an unsaved report design, selection state across a switch,
 * deleting, restoring and creating an administration.
 */
#include "data/dm.h"
#include "mainwindow_fixture.h"

#include "data/engine/fileconnection.h"
#include "shell/adminarchive.h"
#include "shell/exitbackup.h"
#include "reports/reportdesign.h"
#include "reports/windows/reportdesigner.h"
#include "shell/features.h"
#include "shell/windows/adminpages.h"
#include "shell/windows/newadmin.h"
#include "shell/windows/settingsdialog.h"
#include "selections/selections.h"
#include "selections/selectionservice.h"
#include "selections/windows/selectionspage.h"
#include "shell/windows/explorer.h"
#include "data/engine/table.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QSqlQuery>
#include <QTabWidget>

namespace {

// The main window on "Groot", beside "Klein"; Ctrl+S opens the settings, which the test
// drives with key clicks and button clicks.
class SettingsDialogTest : public ShownMainWindowTest
{
protected:
    void SetUp() override
    {
        // The base setup must run first, because it builds the window and folders that
        // MakeAdministration writes into.
        ShownMainWindowTest::SetUp();
        MakeAdministration(QStringLiteral("Klein"), false);
        // Groot is made last and without the extra argument, and every test expects it to be the
        // administration open after ShowStartedWindow.
        MakeAdministration(QStringLiteral("Groot"));
    }
    // Opens the settings with Ctrl+S and runs work on the shown dialog.
    void WithSettings(const std::function<void(TfrmSettings&)>& work)
    {
        bool ran = false;
        // The hook runs synchronously inside the Ctrl+S key click, so capturing ran and work by
        // reference is valid for the whole call.
        window->runSettings = [&](TfrmSettings& dialog) {
            dialog.show();
            // A failed ASSERT returns from this lambda only, so a dialog that is never exposed
            // leaves ran false and the EXPECT after the key click reports it.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            ran = true;
            work(dialog);
            // Rejecting after work closes the dialog when work has left it open. Anything work
            // triggered, such as a switch, has already happened by then.
            dialog.reject();
        };
        // A dialog shown before leaves the window inactive, and shortcuts go to the active one.
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The shortcut reaches the window only when it is the active window, which is why the
        // activation wait comes before this line.
        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(ran) << "Ctrl+S opened no settings dialog";
    }
    static QListWidget* AdminList(TfrmSettings& dialog)
    {
        // This returns nullptr when the dialog has no list with that object name, so callers
        // assert on it before use.
        return dialog.findChild<QListWidget*>(QStringLiteral("lbAdmins"));
    }
    static void Choose(QListWidget* list, const QString& name)
    {
        // value(0) gives nullptr when nothing matches exactly, so the ASSERT reports which name
        // was missing rather than crashing on a null item.
        QListWidgetItem* item = list->findItems(name, Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr) << name.toStdString();
        list->setFocus();
        // Both the current item and the selection are set, so the dialog sees the choice whichever
        // of the two its buttons follow.
        list->setCurrentItem(item);
        item->setSelected(true);
    }
    static void Click(TfrmSettings& dialog, const char* button)
    {
        auto* found = dialog.findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(found, nullptr) << button;
        // A disabled button ignores mouse clicks, so without this check a click that did nothing
        // would surface later as a confusing failure.
        ASSERT_TRUE(found->isEnabled()) << button;
        QTest::mouseClick(found, Qt::LeftButton);
    }
    qint64 Contacts()
    {
        QSqlQuery q(window->DataModule()->Database()->sql());
        // This returns -1 when the query fails or yields no row, which keeps a failure apart from
        // a table that really has zero contacts.
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM Adressen")) && q.next() ? q.value(0).toLongLong() : -1;
    }
};

TEST_F(SettingsDialogTest, ListsAdministrationsAndNeverOffersToDeleteTheOpenOne)
{
    ShowStartedWindow();
    WithSettings([&](TfrmSettings& dialog) {
        // The first two pages are expected to be the general page and the backup page, in that
        // order.
        EXPECT_EQ(dialog.Pages()->tabText(0), QStringLiteral("algemeen"));
        EXPECT_EQ(dialog.Pages()->tabText(1), QStringLiteral("back-up"));
        QListWidget* list = AdminList(dialog);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count(), 2);
        auto* remove = dialog.findChild<QPushButton*>(QStringLiteral("btnVerwijderAdmin"));
        auto* rename = dialog.findChild<QPushButton*>(QStringLiteral("btnHernoemAdmin"));
        // Groot is the open administration, so both remove and rename must be unavailable for it,
        // while Klein allows both.
        Choose(list, QStringLiteral("Groot"));
        EXPECT_FALSE(remove->isEnabled());
        EXPECT_FALSE(rename->isEnabled());
        Choose(list, QStringLiteral("Klein"));
        EXPECT_TRUE(remove->isEnabled());
        EXPECT_TRUE(rename->isEnabled());
    });
}

TEST_F(SettingsDialogTest, SwitchWritesTheDefaultOnlyOnceTheOtherIsOpen)
{
    ShowStartedWindow();
    WithSettings([&](TfrmSettings& dialog) {
        Choose(AdminList(dialog), QStringLiteral("Klein"));
        // Opening happens during the click, inside the dialog hook, so the checks below see the
        // state after the switch.
        Click(dialog, "btnOpenAdmin");
    });
    EXPECT_EQ(window->Administration()->Name(), QStringLiteral("Klein"));
    EXPECT_EQ(ReadSetting(OvraIni(), QStringLiteral("DEFADMIN")), QStringLiteral("Klein"));
    EXPECT_TRUE(LoadExitMarker().contains(QStringLiteral("Klein")));
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("Klein")));
    // After a switch the window lands on module 1, the contacts module.
    EXPECT_EQ(window->CurrentModule(), 1);

    // A damaged administration: the previous one stays open and the next start opens it.
    QFile damaged(DataFolder() + QStringLiteral("Groot/admin.sqlite"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write(QByteArray(8192, 'x'));
    damaged.close();
    // Clearing first means Said only sees the messages from this one switch attempt.
    messages.clear();
    EXPECT_FALSE(window->SwitchAdministration(QStringLiteral("Groot")));
    EXPECT_TRUE(Said(QStringLiteral("Administratie <Groot> kan niet geopend worden"))) << messages.join(u'\n').toStdString();
    ASSERT_NE(window->Administration(), nullptr);
    EXPECT_EQ(window->Administration()->Name(), QStringLiteral("Klein"));
    EXPECT_EQ(window->Administration()->Status(), asOpen);
    // DEFADMIN still names Klein, because the default is written only after the other
    // administration has opened.
    EXPECT_EQ(ReadSetting(OvraIni(), QStringLiteral("DEFADMIN")), QStringLiteral("Klein"));
}

TEST_F(SettingsDialogTest, AChangedReportDesignIsAskedAboutBeforeAnotherAdministrationOpens)
{
    const bool wasAvailable = IsFeatureAvailable(TFeature::ListDesigner);
    SetFeatureAvailable(TFeature::ListDesigner, true);
    // The guard puts the feature flag back when the test leaves by any path, including a failed
    // ASSERT, so later tests see the original availability.
    const auto restore = qScopeGuard([wasAvailable] { SetFeatureAvailable(TFeature::ListDesigner, wasAvailable); });
    ShowStartedWindow();
    // The layout button moves the window to module 3, where the report designer lives.
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("btnLayoutLijsten")), Qt::LeftButton);
    ASSERT_EQ(window->CurrentModule(), 3);
    auto* designer = window->findChild<TReportDesignerForm*>();
    ASSERT_TRUE(designer);
    // Adding a group changes the design, so IsModified turns true and switching away has to ask.
    designer->Design()->AddGroup(QStringLiteral("ComName"), 40);
    ASSERT_TRUE(designer->Design()->IsModified());
    const ReportTemplate changed = designer->Design()->Template();

    // "Nee" keeps the administration and the design whole; "Ja" lets the other one open.
    for (const int answer : {int(AskSecond), int(AskFirst)}) {
        // The hook records each message text and returns the chosen answer, so the test both sees
        // the unsaved-list question and decides it.
        SetMessageHook([this, answer](const MessageRequest& request) {
            messages.append(request.text);
            return MessageAnswer{answer, QString(), false};
        });
        messages.clear();
        WithSettings([&](TfrmSettings& dialog) {
            Choose(AdminList(dialog), QStringLiteral("Klein"));
            Click(dialog, "btnOpenAdmin");
        });
        EXPECT_TRUE(Said(QStringLiteral("Lijst is niet bewaard"))) << messages.join(u'\n').toStdString();
        if (answer == AskSecond) {
            // With the refusal the switch is abandoned: Groot stays open, the same designer object
            // remains, and the template still holds the added group.
            EXPECT_EQ(window->Administration()->Name(), QStringLiteral("Groot"));
            EXPECT_EQ(window->CurrentModule(), 3);
            ASSERT_EQ(window->findChild<TReportDesignerForm*>(), designer);
            EXPECT_EQ(designer->Design()->Template(), changed);
        }
    }
    // Only the AskFirst pass lets Klein open, and the window then goes to module 1.
    EXPECT_EQ(window->Administration()->Name(), QStringLiteral("Klein"));
    EXPECT_EQ(window->CurrentModule(), 1);
}

TEST_F(SettingsDialogTest, SwitchShowsTheOtherAdministrationsSelectionsWithNoActiveList)
{
    {
        // Each database handle is scoped so it closes before the window starts and opens the same
        // files.
        auto db = AdministrationDatabase(QStringLiteral("Klein"));
        for (int n = 2; n <= 4; ++n)
            ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, Name) VALUES (%1, 'klant %1')").arg(n)));
    }
    {
        auto db = AdministrationDatabase(QStringLiteral("Groot"));
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, Name) VALUES (3, 'Zeger')")));
    }
    ShowStartedWindow();
    // Both administrations get a selection of the same number, so a list left active would show.
    ASSERT_TRUE(window->SwitchAdministration(QStringLiteral("Klein")));
    // This is counted while no selection is active on Klein, so it is the full contact count, 4
    // after the three inserted contacts.
    const int kleinTotal = window->DataModule()->tabContacts->RecordCount();
    const int leveranciers = window->Selections()->Of(1)->Create(QStringLiteral("Leveranciers"), {}, QString(), false);
    ASSERT_TRUE(window->SwitchAdministration(QStringLiteral("Groot")));
    TSelections* groot = window->Selections()->Of(1);
    const int klanten = groot->Create(QStringLiteral("Klanten"), {}, QString(), false);
    // Both creations return the same number, so a selection left active after the switch would
    // match a Klein selection and show.
    ASSERT_EQ(klanten, leveranciers);
    groot->AddRecords(klanten, {QVariant(3)});
    // The page is rebuilt so a button exists for the new selection before it is clicked.
    window->RebuildSelectionsPage();
    TSelectionButton* button = window->SelectionsPage()->ButtonOf(klanten);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(window->Selections()->ActiveSelection(1), klanten);
    ASSERT_TRUE(window->CardCaption().startsWith(QStringLiteral("KLANTEN - ")));
    // Leaving the contacts module remembers Groot's contact 3; Klein has a contact 3 too.
    window->SwitchModule(6);
    window->SwitchModule(1);
    ASSERT_EQ(window->LastContact(), 3);
    ASSERT_EQ(window->DataModule()->tabContacts->Field(0)->AsInteger(), 3);

    WithSettings([&](TfrmSettings& dialog) {
        Choose(AdminList(dialog), QStringLiteral("Klein"));
        Click(dialog, "btnOpenAdmin");
    });
    ASSERT_EQ(window->Administration()->Name(), QStringLiteral("Klein"));
    // After the switch no selection is active, even though Klein has a selection with the same
    // number.
    EXPECT_EQ(window->Selections()->ActiveSelection(1), 0);
    TSelectionsPage* page = window->SelectionsPage();
    QStringList captions;
    for (TSelectionButton* shown : page->Buttons())
        captions << shown->text();
    EXPECT_TRUE(captions.contains(QStringLiteral("Leveranciers"))) << captions.join(u',').toStdString();
    EXPECT_FALSE(captions.contains(QStringLiteral("Klanten"))) << captions.join(u',').toStdString();
    EXPECT_TRUE(page->AllButton()->isChecked());
    EXPECT_FALSE(page->ButtonOf(leveranciers)->isChecked());
    EXPECT_EQ(window->DataModule()->tabContacts->RecordCount(), kleinTotal);
    // Klein starts on its first record, not on the remembered contact 3 from Groot.
    EXPECT_EQ(window->DataModule()->tabContacts->RecNo(), 1) << "Klein opens on its first contact";
    EXPECT_TRUE(window->CardCaption().startsWith(QStringLiteral("CONTACTEN - "))) << window->CardCaption().toStdString();
    // The explorer heading ends with the record count in brackets, which equals Klein's full total
    // when no selection filters it.
    EXPECT_TRUE(window->Explorer()->HeadingText().endsWith(QStringLiteral("[%1]").arg(kleinTotal)))
        << window->Explorer()->HeadingText().toStdString();
}

TEST_F(SettingsDialogTest, DeleteAsksAndRemovesTheChosenOne)
{
    ShowStartedWindow();
    WithSettings([&](TfrmSettings& dialog) {
        Choose(AdminList(dialog), QStringLiteral("Klein"));
        // The confirmation text is recorded, and the list drops to one entry while the dialog is
        // still open.
        Click(dialog, "btnVerwijderAdmin");
        EXPECT_TRUE(Said(QStringLiteral("Administratie <Klein> wordt verwijderd!")));
        EXPECT_EQ(AdminList(dialog)->count(), 1);
    });
    // The folder is removed from disk, while the open Groot is untouched.
    EXPECT_FALSE(QFileInfo::exists(DataFolder() + QStringLiteral("Klein")));
    EXPECT_EQ(window->Administration()->Name(), QStringLiteral("Groot"));
}

TEST_F(SettingsDialogTest, RestoreFromTheBackupPage)
{
    // Groot is archived first and the archive is copied under a second name, so the backup list
    // holds two archives.
    ASSERT_TRUE(ArchiveAdministration(DataFolder() + QStringLiteral("Groot"), Backup(QStringLiteral("Groot/01012026ES.zip")),
                                      false, QString()));
    ASSERT_TRUE(QFile::copy(Backup(QStringLiteral("Groot/01012026ES.zip")), Backup(QStringLiteral("Groot/02012026ES.zip"))));
    {
        auto db = AdministrationDatabase(QStringLiteral("Groot"));
        // This contact is added after the archive was made, so a successful restore takes the
        // count from 2 back to 1.
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, Name) VALUES (2, 'later')")));
    }
    ShowStartedWindow();
    ASSERT_EQ(Contacts(), 2);
    WithSettings([&](TfrmSettings& dialog) {
        dialog.ShowPage(QStringLiteral("back-up"));
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lbBackups"));
        ASSERT_NE(list, nullptr);
        // The test expects the first archive created to be listed first.
        ASSERT_EQ(list->item(0)->text(), QStringLiteral("01012026ES.zip"));
        // Two archives chosen: one is asked for.
        list->selectAll();
        // With both archives selected, restore refuses and asks for exactly one.
        Click(dialog, "btnRestore");
        EXPECT_TRUE(Said(QStringLiteral("Selecteer één back-up bestand!")));
        list->clearSelection();
        Choose(list, QStringLiteral("01012026ES.zip"));
        Click(dialog, "btnRestore");
        EXPECT_TRUE(Said(QStringLiteral("Herstellen is gelukt"))) << messages.join(u'\n').toStdString();
        // The safety archive is listed now.
        EXPECT_FALSE(list->findItems(BackupArchiveName(QDate::currentDate(), QStringLiteral("restoreCopy")),
                                     Qt::MatchExactly).isEmpty());
    });
    EXPECT_EQ(window->Administration()->Status(), asOpen);
    // The row added after archiving is gone, which confirms the restored data replaced the current
    // data.
    EXPECT_EQ(Contacts(), 1);
}

TEST_F(SettingsDialogTest, NewAdministrationDialogChecksAndCreates)
{
    ShowStartedWindow();
    // This hook replaces running the new-administration dialog. Its return value stands for the
    // dialog's result, which the window then acts on.
    window->runNewAdministration = [&](TdlNewAdmin& dialog) {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Nieuw administratie"));
        EXPECT_EQ(dialog.Templates()->currentText().toLower(), QStringLiteral("standaard"));
        EXPECT_FALSE(dialog.Preview()->pixmap().isNull()) << "the shipped picture of Standaard";
        dialog.NameEdit()->setFocus();
        // Pressing Return with an empty name triggers the name-and-template check.
        QTest::keyClick(dialog.NameEdit(), Qt::Key_Return);
        EXPECT_TRUE(Said(QStringLiteral("Kies naam en sjabloon voor administratie!")));
        // A lowercase name that matches the existing Klein is refused as a duplicate, so the name
        // comparison ignores case.
        QTest::keyClicks(dialog.NameEdit(), QStringLiteral("klein"));
        QTest::keyClick(dialog.NameEdit(), Qt::Key_Return);
        EXPECT_TRUE(Said(QStringLiteral("Er bestaat reeds een administratie met dezelfde naam!")));
        EXPECT_TRUE(dialog.NameEdit()->text().isEmpty()) << "cleared after every OK";
        QTest::keyClicks(dialog.NameEdit(), QStringLiteral("Nieuw bedrijf"));
        QTest::keyClick(dialog.NameEdit(), Qt::Key_Return);
        // The third entry is accepted, and the result returned here lets the window open the new
        // administration.
        return dialog.result();
    };
    WithSettings([&](TfrmSettings& dialog) { Click(dialog, "btnNieuwAdmin"); });
    ASSERT_NE(window->Administration(), nullptr);
    EXPECT_EQ(window->Administration()->Name(), QStringLiteral("Nieuw bedrijf"));
    // Creating the administration opens it and records it as the default administration.
    EXPECT_EQ(ReadSetting(OvraIni(), QStringLiteral("DEFADMIN")), QStringLiteral("Nieuw bedrijf"));
}

} // namespace
