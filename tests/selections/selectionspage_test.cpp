/*
 * Drives the selection widgets with Qt Test: the page of selection buttons, the selections menu,
 * the per-record list popup, the icon chooser and the new or change selection dialog. Entries are
 * built from TSelectionInfo through SelectionEntries. Clicks, keys and drops go through QTest and
 * the drop helper, with QSignalSpy catching what each widget emits. The dialog tests run on the
 * fixture's database and replace the message box and the icon and condition editors with hooks, so
 * each refusal and each answer can be checked in order.
 */
#include "selectionsfixture.h"

#include "common/dropevents.h"

#include "foundation/dialogdriver.h"
#include "foundation/messages.h"
#include "foundation/translate.h"
#include "selections/filterstring.h"
#include "selections/selectionicon.h"
#include "selections/selectionrules.h"
#include "selections/selections.h"
#include "selections/windows/iconchooser.h"
#include "selections/windows/newselection.h"
#include "selections/windows/recordselections.h"
#include "selections/windows/selectionsmenu.h"
#include "selections/windows/selectionspage.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolBox>
#include <QVBoxLayout>

namespace {

// MIME type of the dragged record payload; the page's acceptsRecords looks at its first line.
const char* kRecords = "application/x-quillon-records";

// Makes one page entry the way the application does, through SelectionEntries, from a number, a
// name and a kind.
TSelectionEntry Entry(int number, const char* caption, bool dynamic)
{
    TSelectionInfo info;
    info.number = number;
    info.name = QString::fromUtf8(caption);
    info.dynamic = dynamic;
    return SelectionEntries({info}).first();
}

} // namespace

TEST(SelectionsPage, AllesAndOneRadioGroupOfButtons)
{
    SetLanguageIndex(1);
    TSelectionsPage page;
    page.resize(104, 400);
    page.show();
    QSignalSpy clicked(&page, &TSelectionsPage::selectionClicked);
    // Selection 1 is shown under its language name whatever name is stored.
    page.Rebuild({Entry(1, "ZoekResultaat", false), Entry(2, "Klanten", false), Entry(5, "Gent", true)});
    ASSERT_EQ(page.Buttons().size(), 3);
    EXPECT_EQ(page.AllButton()->objectName(), QStringLiteral("xbtnSelectAll"));
    EXPECT_EQ(page.AllButton()->text(), QStringLiteral("Alles"));
    // Before any click the All button is pressed, which Pressed reports as 0.
    EXPECT_TRUE(page.AllButton()->isChecked());
    EXPECT_EQ(page.Buttons()[0]->text(), QStringLiteral("ZR"));
    EXPECT_EQ(page.Buttons()[1]->toolTip(), QStringLiteral("Statische selectie: <Klanten>"));
    EXPECT_EQ(page.Buttons()[2]->toolTip(), QStringLiteral("Dynamische selectie: <Gent>"));
    // The button's tag property carries the selection number.
    EXPECT_EQ(page.Buttons()[2]->property("tag").toInt(), 5);
    // The dark border marks the dynamic selection; captions are white.
    EXPECT_TRUE(page.Buttons()[2]->styleSheet().contains(QStringLiteral("2px solid #202020")));
    EXPECT_FALSE(page.Buttons()[1]->styleSheet().contains(QStringLiteral("#202020")));
    EXPECT_TRUE(page.Buttons()[1]->styleSheet().contains(QStringLiteral("color: white")));

    // The buttons and All form one exclusive group: pressing one unchecks All. Each click emits
    // selectionClicked with its number, or 0 for All.
    QTest::mouseClick(page.Buttons()[2], Qt::LeftButton);
    EXPECT_EQ(page.Pressed(), 5);
    EXPECT_FALSE(page.AllButton()->isChecked());
    QTest::mouseClick(page.AllButton(), Qt::LeftButton);
    EXPECT_EQ(page.Pressed(), 0);
    EXPECT_TRUE(page.AllButton()->isChecked());
    ASSERT_EQ(clicked.size(), 2);
    EXPECT_EQ(clicked[0][0].toInt(), 5);
    EXPECT_EQ(clicked[1][0].toInt(), 0);

    // A rebuild keeps the pressed button and drops the buttons of deleted selections.
    page.Press(2);
    page.Rebuild({Entry(1, "ZoekResultaat", false), Entry(2, "Klanten", false)});
    ASSERT_EQ(page.Buttons().size(), 2);
    EXPECT_EQ(page.Pressed(), 2);
    // Pressing a number that has no button falls back to All, reported as 0.
    page.Press(5);
    EXPECT_EQ(page.Pressed(), 0);
}

TEST(SelectionsPage, ButtonMenuNamesTheKindAndChangesTheSelection)
{
    SetLanguageIndex(1);
    TSelectionsPage page;
    page.show();
    page.Rebuild({Entry(2, "Klanten", false), Entry(5, "Gent", true)});
    QSignalSpy change(&page, &TSelectionsPage::changeRequested);
    // Opens the context menu of the dynamic selection's button at a point on that button.
    page.ShowButtonMenu(page.Buttons()[1], page.Buttons()[1]->mapToGlobal(QPoint(2, 2)));
    QMenu* menu = page.ButtonMenu();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->objectName(), QStringLiteral("popLijstBtns"));
    ASSERT_EQ(menu->actions().size(), 2);
    // The first item names the kind and the selection and is disabled, so it only serves as a
    // caption.
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Dynamische selectie: Gent"));
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Selectie wijzigen"));
    // Down moves past the disabled caption to the change item, and Return triggers it, emitting
    // changeRequested with the button's number.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_EQ(change.size(), 1);
    EXPECT_EQ(change[0][0].toInt(), 5);
}

TEST(SelectionsPage, DropsOnlyOnStaticButtonsAndOnlyWhatThePageAccepts)
{
    TSelectionsPage page;
    page.show();
    page.Rebuild({Entry(2, "Klanten", false), Entry(5, "Gent", true)});
    // Accepts only payloads whose first line is 1; the products payload starts with 6.
    page.acceptsRecords = [](const QMimeData* data) { return data->data(QString::fromLatin1(kRecords)).startsWith("1\n"); };
    QSignalSpy dropped(&page, &TSelectionsPage::recordsDropped);
    QMimeData contacts;
    contacts.setData(QString::fromLatin1(kRecords), "1\n7\n8");
    QMimeData products;
    products.setData(QString::fromLatin1(kRecords), "6\n7");
    EXPECT_FALSE(Drop(page.Buttons()[1], &contacts)); // dynamic
    EXPECT_FALSE(Drop(page.Buttons()[0], &products)); // another module's rows
    // A static button with accepted data takes the drop, and recordsDropped carries that button's
    // selection, 2.
    EXPECT_TRUE(Drop(page.Buttons()[0], &contacts));
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_EQ(dropped[0][0].toInt(), 2);
}

TEST(SelectionsMenu, ItemsPerSelectionAndTheirState)
{
    SetLanguageIndex(1);
    QMenu menu;
    QList<int> activated, removed, added;
    QList<bool> made;
    int shownAll = 0, removedFromActive = 0;
    // Each command records its calls so the triggers below can be checked.
    TSelectionsMenuCommands commands;
    commands.showAll = [&] { ++shownAll; };
    commands.activate = [&](int n) { activated << n; };
    commands.newSelection = [&](bool dynamic) { made << dynamic; };
    commands.remove = [&](int n) { removed << n; };
    commands.add = [&](int n) { added << n; };
    commands.removeFromActive = [&] { ++removedFromActive; };
    // Fills the given QMenu and calls the commands from its items.
    TSelectionsMenu selections(&menu, commands);
    selections.Rebuild({Entry(1, "ZoekResultaat", false), Entry(2, "Klanten", false), Entry(5, "Gent", true)});
    // Rebuilt twice: the items are not doubled.
    selections.Rebuild({Entry(1, "ZoekResultaat", false), Entry(2, "Klanten", false), Entry(5, "Gent", true)});
    auto captions = [](QMenu* m) {
        QStringList texts;
        for (QAction* a : m->actions())
            texts << a->text();
        return texts;
    };
    // Activate lists all three, delete leaves out 1, add leaves out the dynamic 5, and new offers
    // static then dynamic.
    EXPECT_EQ(captions(selections.ActivateMenu()), (QStringList{"ZR", "Klanten", "Gent"}));
    EXPECT_EQ(captions(selections.DeleteMenu()), (QStringList{"Klanten", "Gent"}));
    EXPECT_EQ(captions(selections.AddMenu()), (QStringList{"ZR", "Klanten"}));
    EXPECT_EQ(captions(selections.NewMenu()), (QStringList{"Statisch", "Dynamisch"}));

    // With no active selection, show-all and remove-from-active are both disabled.
    selections.UpdateState(0, false);
    EXPECT_FALSE(selections.ShowAllItem()->isEnabled());
    EXPECT_FALSE(selections.RemoveFromActiveItem()->isEnabled());
    // An active selection enables show-all and checks its own activate item; remove-from-active
    // stays off while the second argument is false.
    selections.UpdateState(5, false);
    EXPECT_TRUE(selections.ShowAllItem()->isEnabled());
    EXPECT_FALSE(selections.RemoveFromActiveItem()->isEnabled());
    EXPECT_TRUE(selections.ActivateMenu()->actions()[2]->isChecked());
    // With the second argument true, remove-from-active is enabled, and the check moves to the
    // newly active selection.
    selections.UpdateState(2, true);
    EXPECT_TRUE(selections.RemoveFromActiveItem()->isEnabled());
    EXPECT_TRUE(selections.ActivateMenu()->actions()[1]->isChecked());
    EXPECT_FALSE(selections.ActivateMenu()->actions()[2]->isChecked());

    // Triggered by index: activate 5, delete 2 (the first delete item), add to 2, new dynamic,
    // then the two single items.
    selections.ActivateMenu()->actions()[2]->trigger();
    selections.DeleteMenu()->actions()[0]->trigger();
    selections.AddMenu()->actions()[1]->trigger();
    selections.NewMenu()->actions()[1]->trigger();
    selections.ShowAllItem()->trigger();
    selections.RemoveFromActiveItem()->trigger();
    EXPECT_EQ(activated, QList<int>{5});
    EXPECT_EQ(removed, QList<int>{2});
    EXPECT_EQ(added, QList<int>{2});
    EXPECT_EQ(made, QList<bool>{true});
    EXPECT_EQ(shownAll, 1);
    EXPECT_EQ(removedFromActive, 1);
}

TEST(RecordSelections, OneLinePerMembershipAClickChoosesAnotherSelection)
{
    SetLanguageIndex(1);
    const QList<TSelectionEntry> entries{Entry(2, "Klanten", false), Entry(5, "Gent", true)};
    // Created on the heap because the popup may delete itself when it closes; the QPointer tells
    // whether it still exists.
    auto* list = new TfrmLijsten(entries, 2, QStringLiteral("Jan Peeters"));
    QPointer<TfrmLijsten> guard(list);
    QSignalSpy chosen(list, &TfrmLijsten::selectionChosen);
    list->ShowAt(QPoint(10, 10));
    EXPECT_EQ(list->height(), TfrmLijsten::kHeight);
    EXPECT_EQ(list->toolTip(), QStringLiteral("Selecties voor Jan Peeters"));
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("Gent"));
    // Clicking the second line, Gent, emits its number and closes the popup.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].toInt(), 5);
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());

    // The active selection's line chooses nothing; Escape closes.
    auto* again = new TfrmLijsten(entries, 2, QStringLiteral("Jan Peeters"));
    QSignalSpy none(again, &TfrmLijsten::selectionChosen);
    again->ShowAt(QPoint(10, 10));
    QTest::mouseClick(again->viewport(), Qt::LeftButton, {}, again->visualItemRect(again->item(0)).center());
    EXPECT_TRUE(none.isEmpty());
    EXPECT_FALSE(again->isVisible());
    // A popup with no entries still opens and is closed by Escape.
    auto* empty = new TfrmLijsten({}, 0, QString());
    empty->ShowAt(QPoint(10, 10));
    EXPECT_EQ(empty->count(), 0);
    QTest::keyClick(empty, Qt::Key_Escape);
    EXPECT_FALSE(empty->isVisible());
}

TEST(RecordIconChooser, OnAMissingStripIsEmpty)
{
    TestFolder folder;
    // The new folder has no strip file, so the choice has its sizes and popup flag but no icons.
    const TIconChoice choice = RecordIconChoice(folder.file(QStringLiteral("bmp/conIcons.gmp")), QPoint(5, 5),
                                                QStringLiteral("Jan"), 3);
    EXPECT_EQ(choice.iconSize, 16);
    EXPECT_EQ(choice.cellSize, 18);
    EXPECT_EQ(choice.windowSize, QSize(162, 238));
    EXPECT_TRUE(choice.popup);
    Tfrm_Icoon chooser(choice);
    EXPECT_EQ(chooser.IconCount(), 0);
    // The tooltip is the translated template with %s replaced by the record's name.
    EXPECT_EQ(chooser.Grid()->toolTip(), Translate(NL("Kies icoon voor %s")).replace(QStringLiteral("%s"), QStringLiteral("Jan")));
    // With no icons to choose from, ChooseIcon yields no value.
    EXPECT_FALSE(ChooseIcon(nullptr, choice).has_value());
}

// The dialog over a real category table: typed names, the refusals in order, the conditions'
// summary and the change mode on the selection's number.
class NewSelectionDialog : public SelectionsFixture
{
protected:
    void SetUp() override
    {
        SelectionsFixture::SetUp();
        SetLanguageIndex(1);
        selections = std::make_unique<TSelections>(*db, 1);
        // Every message text is recorded; the hook answers with the first button when answerYes is
        // set and with the second otherwise.
        SetMessageHook([this](const MessageRequest& request) {
            messages.append(request.text);
            MessageAnswer answer;
            answer.result = answerYes ? AskFirst : AskSecond;
            return answer;
        });
    }
    // The hook captures this fixture, so it is cleared before the fixture is destroyed.
    void TearDown() override { SetMessageHook(nullptr); }

    TNewSelectionSetup Setup(bool dynamic, int number = 0)
    {
        TNewSelectionSetup setup(*selections);
        setup.dynamic = dynamic;
        setup.number = number;
        // The icon step returns a blank 32 by 32 bitmap without showing a window.
        setup.chooseIcon = [](QWidget*) { return SelectionIconBitmap(QImage(32, 32, QImage::Format_ARGB32)); };
        // The conditions step records which name it was opened for and returns whatever filter the
        // test placed in nextFilter.
        setup.editConditions = [this](QWidget*, const QString& name, const QString&) {
            editedFor = name;
            return nextFilter;
        };
        return setup;
    }

    std::unique_ptr<TSelections> selections;
    QStringList messages;
    bool answerYes = true;
    QString nextFilter;
    QString editedFor;
};

TEST_F(NewSelectionDialog, StaticRefusalsThenMade)
{
    // An existing Klanten for the duplicate check.
    ASSERT_GT(selections->Create(QStringLiteral("Klanten"), {}, {}, false), 0);
    TdlNewSelection dialog(Setup(false));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Nieuwe selectie"));
    EXPECT_EQ(dialog.ExplanationLabel()->text(), QStringLiteral("In een statische selectie moet u zelf items toevoegen of verwijderen"));
    EXPECT_EQ(dialog.NameEdit()->placeholderText(), QStringLiteral("[Kies naam]"));
    EXPECT_EQ(dialog.ConditionsLabel(), nullptr);
    // Three OK presses give the three refusals in order: an empty name, a name equal to Klanten
    // once blanks and case are ignored, then a missing icon. The dialog stays open throughout.
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    QTest::keyClicks(dialog.NameEdit(), QStringLiteral(" KLANTEN "));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    dialog.NameEdit()->clear();
    QTest::keyClicks(dialog.NameEdit(), QStringLiteral("Prospecten"));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Naam voor selectie is niet gedefinieerd!"),
                                     QStringLiteral("Selectie met hetzelfde naam  bestaat al!"),
                                     QStringLiteral("Icoon is nog niet gedefinieerd!")}));
    EXPECT_TRUE(dialog.isVisible());
    // The icon button calls chooseIcon and shows the returned bitmap.
    QTest::mouseClick(dialog.IconButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.IconImage()->pixmap().isNull());
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Number() is the number Create gave the new selection.
    const std::optional<TSelectionInfo> made = selections->Find(dialog.Number());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, QStringLiteral("Prospecten"));
    EXPECT_FALSE(made->dynamic);
    EXPECT_FALSE(made->icon.isEmpty());
}

TEST_F(NewSelectionDialog, DynamicNeedsConditionsAndIsFilledAtOnce)
{
    TdlNewSelection dialog(Setup(true));
    dialog.show();
    EXPECT_EQ(dialog.ExplanationLabel()->text(),
              QStringLiteral("Aan dynamische selectie worden items automatisch toegevoegd als ze aan door u bepaalde voorwaarden voldoen"));
    QTest::keyClicks(dialog.NameEdit(), QStringLiteral("Gentenaars"));
    QTest::mouseClick(dialog.IconButton(), Qt::LeftButton);
    // Name and icon are set, but a dynamic selection also needs conditions.
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Selectievoorwaarden zijn niet gedefinieerd!")});
    nextFilter = FilterStringOf(One(QStringLiteral("Place"), 0, QStringLiteral("gent")));
    // editConditions receives the typed name, and the label then summarises the returned filter.
    QTest::mouseClick(dialog.ConditionsButton(), Qt::LeftButton);
    EXPECT_EQ(editedFor, QStringLiteral("Gentenaars"));
    EXPECT_TRUE(dialog.ConditionsLabel()->text().contains(QStringLiteral("gelijk aan \"gent\"")));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // The dynamic selection is filled on acceptance: Place 'gent' matches contacts 1 and 5.
    EXPECT_EQ(StoredCount(dialog.Number()), 2);
    EXPECT_TRUE(selections->Find(dialog.Number())->dynamic);
}

// Change mode works on the selection's number: two selections whose names differ only in
// blanks are never mixed up.
TEST_F(NewSelectionDialog, ChangeModeWorksOnTheNumberAndAsksOnlyForNewConditions)
{
    const QString gent = FilterStringOf(One(QStringLiteral("Place"), 0, QStringLiteral("Gent")));
    // Two dynamic rows with the same filter, whose names differ only by a trailing blank.
    Exec("INSERT INTO categorieA (cnr, categorie, aantal, dyna, dynax) VALUES (2, 'Gent', 0, 1, ?)", {gent});
    Exec("INSERT INTO categorieA (cnr, categorie, aantal, dyna, dynax) VALUES (3, 'Gent ', 0, 1, ?)", {gent});
    ASSERT_TRUE(selections->RebuildDynamicSelection(2));
    ASSERT_TRUE(selections->RebuildDynamicSelection(3));
    {
        // Only the icon: no question, the members stay.
        TdlNewSelection dialog(Setup(false, 3));
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Selectie wijzigen"));
        // In change mode the name cannot be edited.
        EXPECT_TRUE(dialog.NameEdit()->isReadOnly());
        ASSERT_TRUE(dialog.ConditionsLabel()); // dynamic from the stored row
        QTest::mouseClick(dialog.IconButton(), Qt::LeftButton);
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_FALSE(selections->Find(3)->icon.isEmpty());
        // Only selection 3 gets the icon; 2, whose name differs only by a blank, keeps none.
        EXPECT_TRUE(selections->Find(2)->icon.isEmpty());
    }
    // The filter that the next two dialogs receive from editConditions: Place 'Brugge'.
    nextFilter = FilterStringOf(One(QStringLiteral("Place"), 0, QStringLiteral("Brugge")));
    {
        // New conditions, "Nee": nothing changes.
        answerYes = false;
        TdlNewSelection dialog(Setup(false, 3));
        dialog.show();
        QTest::mouseClick(dialog.ConditionsButton(), Qt::LeftButton);
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        // Answering no to the change question rejects the dialog, and the two members found by the
        // Gent filter stay.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("U wilt selectievoorwaarden wijzigen.")));
        EXPECT_EQ(StoredCount(3), 2);
    }
    {
        answerYes = true;
        TdlNewSelection dialog(Setup(false, 3));
        dialog.show();
        QTest::mouseClick(dialog.ConditionsButton(), Qt::LeftButton);
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // Accepted with the new conditions, selection 3 is rebuilt to contact 4 alone, the one in
        // Brugge.
        EXPECT_EQ(StoredCount(3), 1);
        EXPECT_TRUE(IsMember(Lists(4), 3));
        // The selection whose name differs only by a blank keeps its conditions and members.
        EXPECT_EQ(selections->Find(2)->filter, gent);
        EXPECT_EQ(StoredCount(2), 2);
    }
}

// In the navigation bar the page lives in a tool box page, which scrolls it.
TEST(SelectionsPage, ShownInsideTheNavigationBar)
{
    QToolBox bar;
    // The bar is fixed at 104 pixels so the test can check the page does not grow wider.
    bar.setFixedWidth(104);
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    auto* page = new TSelectionsPage(holder);
    layout->addWidget(page, 1);
    bar.addItem(new QWidget, QStringLiteral("Menu"));
    bar.addItem(holder, QStringLiteral("Selecties"));
    bar.resize(104, 300);
    bar.show();
    bar.setCurrentWidget(holder);
    QList<TSelectionEntry> entries;
    // Thirty entries with long names, alternating static and dynamic.
    for (int i = 1; i <= 30; ++i)
        entries << Entry(i, "Selectie met een lange naam", i % 2 == 0);
    page->Rebuild(entries);
    QApplication::processEvents();
    bar.resize(104, 200);
    QApplication::processEvents();
    EXPECT_EQ(page->Buttons().size(), 30);
    // The page stays within the bar's 104 pixels after the bar shrinks to 200 high.
    EXPECT_LE(page->width(), 104);
    // Left and entered again while it is the open page.
    bar.removeItem(bar.indexOf(holder));
    holder->hide();
    QApplication::processEvents();
    bar.insertItem(1, holder, QStringLiteral("Selecties"));
    QApplication::processEvents();
    // After the page is removed and inserted again, a rebuild still replaces every button, leaving
    // three.
    page->Rebuild(entries.mid(0, 3));
    QApplication::processEvents();
    EXPECT_EQ(page->Buttons().size(), 3);
}
