// The selections in the running window: the page's buttons, the menu, the dialog, drops on a
// button, Delete and F2 in the explorer, and the module switch.

#include "common/dropevents.h"
#include "mainwindow_fixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBox>

#include "../foundation/dialogdriver.h"
#include "data/dm.h"
#include "data/engine/connection.h"
#include "data/engine/table.h"
#include "selections/filterstring.h"
#include "selections/selectionicon.h"
#include "selections/selections.h"
#include "selections/selectionservice.h"
#include "selections/windows/iconchooser.h"
#include "selections/windows/newselection.h"
#include "selections/windows/recordselections.h"
#include "selections/windows/selectionspage.h"
#include "shell/windows/explorer.h"
#include "shell/windows/explorergrid.h"

namespace {

// This finds a window action by its object name and returns null when there is none.
QAction* Action(TfrmMain& w, const char* name)
{
    return w.findChild<QAction*>(QString::fromLatin1(name));
}

} // namespace

// Unlike the other fixtures, this one builds its own window through Started and owns it in w. It
// then adds four contacts: Smits in Gent and the rest in Brugge. ids holds their keys in that
// order, so ids[0] is the only contact in Gent. total counts every record shown afterwards,
// including any that MakeAdministration created.
class MainWindowSelectionsTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        MakeAdministration();
        w = Started();
        ASSERT_TRUE(started);
        w->show();
        TTable* contacts = w->DataModule()->tabContacts;
        for (const char* name : {"Smits", "Dupont", "Peeters", "Janssens"}) {
            contacts->Append();
            contacts->FieldByName(QStringLiteral("Name"))->SetValue(QString::fromLatin1(name));
            // Only the name starting with 'S', Smits, gets Gent; the dynamic "Gent" selection
            // later relies on this.
            contacts->FieldByName(QStringLiteral("Place"))->SetValue(QString::fromLatin1(name[0] == 'S' ? "Gent" : "Brugge"));
            ASSERT_TRUE(contacts->Post());
            // Field 0 is read after Post, so it holds the key the posted record received.
            ids << contacts->Field(0)->AsVariant();
        }
        // The selection set of module 1, the contacts.
        selections = w->Selections()->Of(1);
        ASSERT_TRUE(selections);
        // Entered again, so the explorer counts the records added past it.
        w->SwitchModule(1);
        total = w->DataModule()->tabContacts->RecordCount();
    }
    void TearDown() override
    {
        // The window is destroyed before the base tear-down runs.
        w.reset();
        MainWindowTest::TearDown();
    }

    int Static(const char* name, const QVariantList& members)
    {
        // An empty filter with false makes a static selection. Its number is above 1 because
        // selection 1, the search result's, already exists.
        const int number = selections->Create(QString::fromLatin1(name), {}, QString(), false);
        EXPECT_GT(number, 1);
        selections->AddRecords(number, members);
        return number;
    }
    int Dynamic(const char* name, const char* place)
    {
        TSearchConditions conditions;
        // Condition operator 0 on Place. The last argument to Create makes the selection dynamic,
        // so its members follow the filter.
        conditions.rows[0] = {QStringLiteral("Place"), 0, QString::fromLatin1(place)};
        return selections->Create(QString::fromLatin1(name), {}, FilterStringOf(conditions), true);
    }
    TSelectionsPage* Page() const { return w->SelectionsPage(); }
    // This counts the rows of the contacts table, which follows the active selection.
    int Shown() const { return w->DataModule()->tabContacts->RecordCount(); }

    std::unique_ptr<TfrmMain> w;
    TSelections* selections = nullptr;
    QVariantList ids;
    int total = 0;
};

TEST_F(MainWindowSelectionsTest, AButtonShowsItsMembersAndAllesShowsEveryRecord)
{
    const int klanten = Static("Klanten", {ids[0], ids[2]});
    // The page is rebuilt so that the new selection has a button.
    w->RebuildSelectionsPage();
    auto* lookOut = w->findChild<QToolBox*>(QStringLiteral("LookOut1"));
    auto* navigation = w->findChild<QWidget*>(QStringLiteral("LOPSelecties"));
    ASSERT_GE(lookOut->indexOf(navigation), 0);
    TSelectionButton* button = Page()->ButtonOf(klanten);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), QStringLiteral("Klanten"));
    // The search result's selection is there too, first.
    EXPECT_EQ(Page()->Buttons().first()->Number(), 1);

    // The selections page is made current so the click reaches a visible button.
    lookOut->setCurrentWidget(navigation);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(w->Selections()->ActiveSelection(1), klanten);
    EXPECT_EQ(Shown(), 2);
    // The heading shows shown/total while a selection is active, and just the total otherwise.
    EXPECT_TRUE(w->Explorer()->HeadingText().contains(QStringLiteral("[2/%1]").arg(total)))
        << w->Explorer()->HeadingText().toStdString();
    // The caption names the selection in place of the module.
    EXPECT_TRUE(w->CardCaption().startsWith(QStringLiteral("KLANTEN - "))) << w->CardCaption().toStdString();
    EXPECT_TRUE(button->isChecked());

    QTest::mouseClick(Page()->AllButton(), Qt::LeftButton);
    EXPECT_TRUE(w->CardCaption().startsWith(QStringLiteral("CONTACTEN - "))) << w->CardCaption().toStdString();
    EXPECT_EQ(w->Selections()->ActiveSelection(1), 0);
    EXPECT_EQ(Shown(), total);
    EXPECT_TRUE(Page()->AllButton()->isChecked());
    EXPECT_FALSE(button->isChecked());
    EXPECT_TRUE(w->Explorer()->HeadingText().endsWith(QStringLiteral("[%1]").arg(total)));
}

TEST_F(MainWindowSelectionsTest, NewStaticSelectionFromTheMenuRefusalsFirst)
{
    Static("Klanten", {});
    w->RebuildSelectionsPage();
    int dialogs = 0;
    // The first name, "klanten", differs from the existing "Klanten" only in case and is refused
    // while the dialog stays open. The name is then cleared, and "Prospecten" is typed and
    // accepted with an icon.
    w->runNewSelection = [&](TdlNewSelection& dialog) {
        ++dialogs;
        EXPECT_FALSE(dialog.ConditionsLabel());
        QTimer::singleShot(0, &dialog, [&dialog] {
            QTest::keyClicks(dialog.NameEdit(), QStringLiteral("klanten"));
            QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
            dialog.NameEdit()->clear();
            QTest::keyClicks(dialog.NameEdit(), QStringLiteral("Prospecten"));
            // The icon chooser: Enter takes the first icon.
            WhenModal([](QWidget* modal) {
                auto* chooser = qobject_cast<Tfrm_Icoon*>(modal);
                ASSERT_TRUE(chooser);
                QTest::keyClick(chooser->Grid(), Qt::Key_Return);
            }, &dialog);
            QTest::mouseClick(dialog.IconButton(), Qt::LeftButton);
            QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
            // The dialog is rejected if it is still open, so exec returns even when a step above
            // failed.
            if (dialog.isVisible())
                dialog.reject();
        });
        return dialog.exec();
    };
    QMenu* menu = w->SelectionsMenu();
    QMenu* newMenu = menu->findChild<QMenu*>(QStringLiteral("mnuNieuw"));
    ASSERT_TRUE(newMenu);
    // The first item of the "Nieuw" menu opens the dialog without conditions, that is, a static
    // selection.
    newMenu->actions()[0]->trigger();
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(Said(QStringLiteral("Selectie met hetzelfde naam  bestaat al!")));
    int made = 0;
    for (const TSelectionInfo& info : selections->List())
        if (info.name == QStringLiteral("Prospecten"))
            made = info.number;
    ASSERT_GT(made, 0);
    // Made, active and its button pressed.
    EXPECT_EQ(w->Selections()->ActiveSelection(1), made);
    ASSERT_TRUE(Page()->ButtonOf(made));
    EXPECT_TRUE(Page()->ButtonOf(made)->isChecked());
    // A new static selection has no members, so it shows no records.
    EXPECT_EQ(Shown(), 0);
}

TEST_F(MainWindowSelectionsTest, TheMaximumRefusesTheDialog)
{
    // Selection 1 and 250 more: 251 selections, one more may be made.
    ASSERT_TRUE(selections->Find(1));
    // Together with selection 1, this leaves exactly one free place below kMaximumSelections.
    for (int i = 0; i < kMaximumSelections - 2; ++i)
        ASSERT_GT(selections->Create(QStringLiteral("S%1").arg(i), {}, QString(), false), 0);
    w->RebuildSelectionsPage();
    int dialogs = 0;
    w->runNewSelection = [&](TdlNewSelection&) {
        ++dialogs;
        return int(QDialog::Rejected);
    };
    // With one place left the dialog still opens. Rejecting it makes NewSelection return false.
    EXPECT_FALSE(w->NewSelection(true));
    EXPECT_EQ(dialogs, 1);
    ASSERT_GT(selections->Create(QStringLiteral("laatste"), {}, QString(), false), 0);
    w->RebuildSelectionsPage();
    EXPECT_EQ(Page()->Buttons().size(), kMaximumSelections);
    messages.clear();
    // At the maximum the dialog is not opened at all; only the message comes.
    EXPECT_FALSE(w->NewSelection(false));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Maximum aantal selecties is bereikt")});
    EXPECT_EQ(int(selections->List().size()), kMaximumSelections);
}

TEST_F(MainWindowSelectionsTest, DropsAddToAStaticButtonOnlyAndAllRowsModeAddsTheView)
{
    const int klanten = Static("Klanten", {});
    const int gent = Dynamic("Gent", "Gent");
    w->RebuildSelectionsPage();
    // RecordsMimeData takes the module number and record keys: this one drags two contacts, the
    // next one a record of module 6.
    std::unique_ptr<QMimeData> two(RecordsMimeData(1, {ids[1].toLongLong(), ids[3].toLongLong()}));
    std::unique_ptr<QMimeData> products(RecordsMimeData(6, {ids[0].toLongLong()}));
    // A dynamic button refuses drops, and so does a static button offered records of another
    // module; either way nothing is added.
    EXPECT_FALSE(Drop(Page()->ButtonOf(gent), two.get()));
    EXPECT_FALSE(Drop(Page()->ButtonOf(klanten), products.get()));
    EXPECT_EQ(selections->MemberCount(klanten), 0);
    EXPECT_TRUE(Drop(Page()->ButtonOf(klanten), two.get()));
    EXPECT_EQ(selections->MemberCount(klanten), 2);
    EXPECT_TRUE(Said(QStringLiteral("<2> ")));

    // With all rows selected the drag holds only the marked row; the whole view is meant.
    Action(*w, "actAllesSelecteren")->trigger();
    ASSERT_TRUE(w->Explorer()->AllSelected());
    std::unique_ptr<QMimeData> one(RecordsMimeData(1, {ids[0].toLongLong()}));
    EXPECT_TRUE(Drop(Page()->ButtonOf(klanten), one.get()));
    EXPECT_EQ(selections->MemberCount(klanten), total);
    EXPECT_EQ(selections->Find(klanten)->count, total);
}

TEST_F(MainWindowSelectionsTest, DeleteTakesTheRowOutOfTheStaticSelectionAndF2ListsItsSelections)
{
    const int klanten = Static("Klanten", {ids[0], ids[1], ids[2]});
    const int gent = Dynamic("Gent", "Gent");
    w->RebuildSelectionsPage();
    // Activating the static selection shows its three members.
    ASSERT_TRUE(w->ActivateSelection(klanten));
    ASSERT_EQ(Shown(), 3);
    // Adding and deleting records stay possible in a static selection.
    EXPECT_TRUE(Action(*w, "actVerwijderen")->isEnabled());

    TDBGridwListX* grid = w->Explorer()->Grid();
    TTable* contacts = w->DataModule()->tabContacts;
    // The record is located by its key field's name, whatever that column is called.
    ASSERT_TRUE(contacts->Locate(contacts->Field(0)->FieldName(), ids[0]));
    // F2: the record's selections, the dynamic one by its place.
    grid->setFocus();
    // F2 lists the selections the current record belongs to. Smits is a member of Klanten and
    // lives in Gent, so both selections appear, the static one first.
    QTest::keyClick(grid, Qt::Key_F2);
    auto* list = w->findChild<TfrmLijsten*>();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->NumberAt(0), klanten);
    EXPECT_EQ(list->NumberAt(1), gent);
    // Choosing the other selection keeps the record current.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(w->Selections()->ActiveSelection(1), gent);
    EXPECT_EQ(contacts->Field(0)->AsVariant(), ids[0]);
    EXPECT_TRUE(Page()->ButtonOf(gent)->isChecked());
    // A dynamic selection: Delete takes nothing out, adding and deleting wait.
    EXPECT_FALSE(Action(*w, "actVerwijderen")->isEnabled());
    EXPECT_FALSE(Action(*w, "actToevoegen")->isEnabled());
    messages.clear();
    // Under a dynamic selection, Delete asks nothing and removes nothing: Smits alone remains
    // shown.
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(Shown(), 1);

    ASSERT_TRUE(w->ActivateSelection(klanten));
    ASSERT_TRUE(contacts->Locate(contacts->Field(0)->FieldName(), ids[1]));
    grid->setFocus();
    // In the static selection, Delete asks to take the row out of the selection, and the recorded
    // question shows the wording.
    QTest::keyClick(grid, Qt::Key_Delete);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Alle geselecteerde "))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral("uit selectie <Klanten> verwijderen?")));
    EXPECT_EQ(Shown(), 2);
    EXPECT_EQ(selections->Find(klanten)->count, 2);
    // The record's LISTS value no longer marks it as a member of Klanten.
    EXPECT_FALSE(IsMember(w->DataModule()->Database()->Scalar(QStringLiteral("SELECT LISTS FROM Adressen WHERE %1 = ?").arg(selections->KeyColumn()), {ids[1]}).toString(), klanten));
    // The record itself stays.
    w->DeactivateSelection();
    EXPECT_EQ(Shown(), total);
}

TEST_F(MainWindowSelectionsTest, TheModuleSwitchReappliesTheRememberedSelection)
{
    const int klanten = Static("Klanten", {ids[0]});
    w->RebuildSelectionsPage();
    ASSERT_TRUE(w->ActivateSelection(klanten));
    // Switching to products shows that module's own selections, where Klanten has no button.
    w->SwitchModule(6);
    auto* lookOut = w->findChild<QToolBox*>(QStringLiteral("LookOut1"));
    // The products have their own selections on the page.
    EXPECT_GE(lookOut->indexOf(w->findChild<QWidget*>(QStringLiteral("LOPSelecties"))), 0);
    EXPECT_EQ(Page()->ButtonOf(klanten), nullptr);
    EXPECT_TRUE(Page()->AllButton()->isChecked());
    // Coming back to the contacts reapplies Klanten, which was remembered for module 1.
    w->SwitchModule(1);
    EXPECT_EQ(w->Selections()->ActiveSelection(1), klanten);
    EXPECT_EQ(Shown(), 1);
    EXPECT_TRUE(w->Explorer()->HeadingText().contains(QStringLiteral("[1/%1]").arg(total)))
        << w->Explorer()->HeadingText().toStdString();
    ASSERT_TRUE(Page()->ButtonOf(klanten));
    EXPECT_TRUE(Page()->ButtonOf(klanten)->isChecked());
    // Deleted meanwhile: all records, "Alles" pressed.
    ASSERT_TRUE(selections->Delete(klanten));
    w->SwitchModule(6);
    w->SwitchModule(1);
    EXPECT_EQ(w->Selections()->ActiveSelection(1), 0);
    EXPECT_EQ(Shown(), total);
    EXPECT_TRUE(Page()->AllButton()->isChecked());
}

TEST_F(MainWindowSelectionsTest, DeletingFromTheMenuAsksAndShowsAllRecords)
{
    const int klanten = Static("Klanten", {ids[0]});
    w->RebuildSelectionsPage();
    ASSERT_TRUE(w->ActivateSelection(klanten));
    QMenu* deleteMenu = w->SelectionsMenu()->findChild<QMenu*>(QStringLiteral("mnuVerwijderen"));
    ASSERT_TRUE(deleteMenu);
    // Klanten is the only item here: selection 1 cannot be deleted and is not offered.
    ASSERT_EQ(deleteMenu->actions().size(), 1); // selection 1 cannot be deleted
    deleteMenu->actions()[0]->trigger();
    EXPECT_EQ(messages.value(0), QStringLiteral("Bent u zeker dat u de selectie <Klanten> wil verwijderen"));
    EXPECT_FALSE(selections->Find(klanten));
    EXPECT_EQ(Shown(), total);
    EXPECT_FALSE(Page()->ButtonOf(klanten));
    // The delete menu is rebuilt without the deleted selection.
    EXPECT_TRUE(deleteMenu->actions().isEmpty());
}
