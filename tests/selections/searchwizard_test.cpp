/*
 * Drives the save-search-result wizard (TdlgWMZoek) and the icon chooser (Tfrm_Icoon) with real
 * mouse clicks and key presses. Run arms a WhenModal callback before calling RunSearchWizard,
 * which blocks while the window is open. The steps then run inside the shown window and press its
 * buttons. Afterwards the tests check several things: the categorieA rows, each contact's
 * membership string, the messages caught by the hook installed in SetUp, and the setup callbacks
 * recorded in activated, membersChanged and selectionsChanged. The hook answers every message with
 * AskFirst, so no message box waits for a user. The IconChooser tests run ChooseIcon the same way
 * and compare the icon number it returns.
 */
#include "selectionsfixture.h"

#include "foundation/dialogdriver.h"
#include "foundation/imagestrip.h"
#include "foundation/messages.h"
#include "foundation/settingsfile.h"
#include "selections/filterstring.h"
#include "selections/selectionicon.h"
#include "selections/selections.h"
#include "selections/storesearchresult.h"
#include "selections/windows/iconchooser.h"
#include "selections/windows/searchwizard.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>

namespace {

// The build directory macro is pasted into the literal, so the icon strip is read from the built
// share folder.
const QString kProgramFolder = QStringLiteral(QUILLON_BINARY_DIR "/share/quillon/");

// ASSERT_* inside this void helper ends only the helper, not the test. The click lands at x =
// min(8, width / 2): for a 10 pixel wide button that is x = 5, for a wide one x = 8.
void Click(QAbstractButton* button)
{
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString() << " " << button->text().toStdString();
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString() << " " << button->text().toStdString();
    // Near the left edge: a radio button or check box takes clicks only on its mark and text.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(std::min(8, button->width() / 2), button->height() / 2));
}

// Picks icon `number` in the chooser the wizard opens, by keyboard: arrows from the first
// icon, then Enter.
void PickIconByKeys(QWidget* outer, int number)
{
    // The callback waits for a modal window opened over outer, so it must be armed before the
    // click that opens the chooser. With eight columns, icon 10 is 2 presses of Right and 1 of
    // Down from the first icon.
    WhenModal(
        [number](QWidget* modal) {
            auto* chooser = qobject_cast<Tfrm_Icoon*>(modal);
            ASSERT_TRUE(chooser);
            for (int i = 0; i < number % Tfrm_Icoon::kColumns; ++i)
                QTest::keyClick(chooser->Grid(), Qt::Key_Right);
            for (int i = 0; i < number / Tfrm_Icoon::kColumns; ++i)
                QTest::keyClick(chooser->Grid(), Qt::Key_Down);
            QTest::keyClick(chooser->Grid(), Qt::Key_Return);
        },
        outer);
}

} // namespace

class SearchWizard : public SelectionsFixture
{
protected:
    void SetUp() override
    {
        SelectionsFixture::SetUp();
        selections = std::make_unique<TSelections>(*db, 1);
        ovraIni = folder.file(QStringLiteral("ovra.ini"));
        // FALSE makes the wizard start with its show-after-search box checked, as
        // TheCheckBoxKeepsDontShowZoeken relies on.
        ASSERT_TRUE(WriteSetting(ovraIni, QStringLiteral("DONTSHOWZOEKEN"), QStringLiteral("FALSE")));
        // Each message text is kept in order for the tests to compare; answering AskFirst returns
        // at once instead of showing a box.
        SetMessageHook([this](const MessageRequest& request) {
            messages.append(request.text);
            MessageAnswer answer;
            answer.result = AskFirst;
            return answer;
        });
    }
    // The hook captures this, so it must be removed before the fixture goes away.
    void TearDown() override { SetMessageHook(nullptr); }

    // The row is written directly with a count of 0; dynamic goes into dyna as 1 or 0.
    void AddCategory(int number, const char* name, bool dynamic = false)
    {
        Exec("INSERT INTO categorieA (cnr, categorie, aantal, dyna) VALUES (?, ?, 0, ?)",
             {number, QString::fromUtf8(name), dynamic ? 1 : 0});
    }

    // The where clause picks the contacts the wizard stores, while rows is the result count it
    // reports; the callbacks only record that they were called and with which selection number.
    TSearchWizardSetup Setup(const TSqlCondition& where, int rows)
    {
        TSearchWizardSetup setup(*selections);
        setup.where = where;
        setup.resultCount = rows;
        setup.module = 1;
        setup.plural = QStringLiteral("Contacten");
        setup.ovraIni = ovraIni;
        setup.programFolder = kProgramFolder;
        setup.activate = [this](int number) { activated.append(number); };
        setup.selectionsChanged = [this] { ++selectionsChanged; };
        setup.membersChanged = [this](int number) { membersChanged.append(number); };
        return setup;
    }

    // Runs the wizard with the steps done in it once it shows.
    bool Run(const TSearchWizardSetup& setup, std::function<void(TdlgWMZoek*)> steps)
    {
        // RunSearchWizard returns true when the wizard was finished and false when it was
        // cancelled or never opened.
        ModalWatchdog watchdog;
        // The steps run once the wizard shows; a window of another type fails the assertion.
        WhenModal([steps](QWidget* modal) {
            auto* wizard = qobject_cast<TdlgWMZoek*>(modal);
            ASSERT_TRUE(wizard);
            steps(wizard);
        });
        return RunSearchWizard(nullptr, setup);
    }

    // The caption is checked first, so a test notices when the choices made turned this button
    // into Voltooien.
    static void Next(TdlgWMZoek* wizard)
    {
        EXPECT_EQ(wizard->NextButton()->text(), QStringLiteral("Volgende"));
        Click(wizard->NextButton());
    }
    static void Back(TdlgWMZoek* wizard)
    {
        EXPECT_EQ(wizard->BackButton()->text(), QStringLiteral("Vorige"));
        Click(wizard->BackButton());
    }
    // The next button, reading "Voltooien" where the choice ends the wizard.
    static void Finish(TdlgWMZoek* wizard)
    {
        EXPECT_EQ(wizard->NextButton()->text(), QStringLiteral("Voltooien"));
        Click(wizard->NextButton());
    }
    static void Cancel(TdlgWMZoek* wizard)
    {
        EXPECT_EQ(wizard->CancelButton()->text(), QStringLiteral("Annuleren"));
        Click(wizard->CancelButton());
    }
    static void ClickItem(QListWidget* list, const QString& text)
    {
        // Exactly one item must carry the text; the click goes to its centre, since item
        // rectangles are in viewport coordinates.
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
    }
    static QStringList Items(QListWidget* list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }
    QSet<qint64> Members(int number)
    {
        QSet<qint64> ids;
        // Only contacts 1 through 5 are looked at.
        for (qint64 id = 1; id <= 5; ++id)
            if (IsMember(Lists(id), number))
                ids.insert(id);
        return ids;
    }
    // Counts every selection row, dynamic ones included.
    int Selections() { return db->Scalar(QStringLiteral("SELECT count(*) FROM categorieA")).toInt(); }

    // Contacts 1 and 5 live in Gent (one written "gent").
    const TSqlCondition inGent{QStringLiteral("upper(Place) = 'GENT'"), {}};
    // The bound 5 covers every contact the tests look at.
    const TSqlCondition everyone{QStringLiteral("nummer <= ?"), {5}};
    std::unique_ptr<TSelections> selections;
    QString ovraIni;
    QStringList messages;
    QList<int> activated;
    QList<int> membersChanged;
    int selectionsChanged = 0;
};

TEST_F(SearchWizard, ANewSelectionGetsTheResultItsNameAndIcon)
{
    // With selection 1 taken, the new selection gets number 2.
    AddCategory(1, "ZR");
    const bool ok = Run(Setup(inGent, 2), [](TdlgWMZoek* wizard) {
        EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Opslaan van zoekresultaat"));
        EXPECT_TRUE(wizard->SaveChoice()->isChecked());
        Next(wizard);
        ASSERT_EQ(wizard->CurrentPage(), TdlgWMZoek::TargetPage);
        Click(wizard->NewChoice());
        Next(wizard);
        ASSERT_EQ(wizard->CurrentPage(), TdlgWMZoek::NewSelectionPage);
        EXPECT_EQ(wizard->NameEdit()->placeholderText(), QStringLiteral("[Naam van nieuwe selectie]"));
        QTest::keyClicks(wizard->NameEdit(), QStringLiteral("Klanten Gent"));
        // Armed before the icon button is clicked, since the click opens the chooser modally.
        PickIconByKeys(wizard, 10);
        Click(wizard->IconButton());
        EXPECT_FALSE(wizard->IconImage()->pixmap().isNull());
        // Without the selections page the wizard ends here.
        Finish(wizard);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(messages, QStringList{QStringLiteral("<2> Contacten werden toegevoegd aan selectie <Klanten Gent>")});
    const std::optional<TSelectionInfo> made = selections->Find(2);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, QStringLiteral("Klanten Gent"));
    EXPECT_FALSE(made->dynamic);
    // The stored count matches the two contacts in Gent.
    EXPECT_EQ(StoredCount(2), 2);
    EXPECT_EQ(Members(2), Ids({1, 5}));
    // The stored icon is icon 10 of the strip on the grey square.
    const QImage icon = ReadImageStrip(SelectionIconStripFile(kProgramFolder), 32).value(10);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(made->icon, SelectionIconBitmap(icon));
    // One new selection gives one selectionsChanged call and one membersChanged for number 2;
    // nothing is activated without the selections page.
    EXPECT_EQ(selectionsChanged, 1);
    EXPECT_EQ(membersChanged, QList<int>{2});
    EXPECT_TRUE(activated.isEmpty());
}

TEST_F(SearchWizard, AddingToAnExistingSelectionCountsOnlyNewMembers)
{
    AddCategory(1, "ZR");
    AddCategory(2, "Klanten");
    // Selection 3 is dynamic, so the list leaves it out.
    AddCategory(3, "Gent", true);
    ASSERT_EQ(selections->AddRecords(2, {2, 4}), 2);
    const bool ok = Run(Setup(everyone, 5), [](TdlgWMZoek* wizard) {
        Next(wizard);
        // Static selections only, with their icons, shown names and counts.
        EXPECT_EQ(Items(wizard->SelectionList()), (QStringList{QStringLiteral("ZR (0)"), QStringLiteral("Klanten (2)")}));
        // Picking an existing selection also moves the radio choice to ExistingChoice.
        ClickItem(wizard->SelectionList(), QStringLiteral("Klanten (2)"));
        EXPECT_TRUE(wizard->ExistingChoice()->isChecked());
        Next(wizard);
        // A selection that already has members leads to the add-or-replace page, with adding
        // preselected.
        ASSERT_EQ(wizard->CurrentPage(), TdlgWMZoek::ReplacePage);
        EXPECT_EQ(wizard->MembersLabel()->text(), QStringLiteral("Selectie <Klanten> bevat <2> records"));
        EXPECT_TRUE(wizard->AddChoice()->isChecked());
        Finish(wizard);
    });
    EXPECT_TRUE(ok);
    // Five results less the two members already in Klanten gives 3 new members.
    EXPECT_EQ(messages, QStringList{QStringLiteral("<3> Contacten werden toegevoegd aan selectie <Klanten>")});
    EXPECT_EQ(StoredCount(2), 5);
    EXPECT_EQ(Members(2), Ids({1, 2, 3, 4, 5}));
    // No selection was made, so the list of selections did not change.
    EXPECT_EQ(selectionsChanged, 0);
}

TEST_F(SearchWizard, ReplacingMakesTheResultTheMembers)
{
    AddCategory(2, "Klanten");
    // Contact 2 is dropped by the replace; contact 5 stays because it is in Gent.
    ASSERT_EQ(selections->AddRecords(2, {2, 5}), 2);
    const bool ok = Run(Setup(inGent, 2), [](TdlgWMZoek* wizard) {
        Next(wizard);
        ClickItem(wizard->SelectionList(), QStringLiteral("Klanten (2)"));
        Next(wizard);
        Click(wizard->ReplaceChoice());
        Finish(wizard);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("Alle Contacten in de selectie <Klanten> werden vervangen door <2> nieuwe Contacten")});
    EXPECT_EQ(Members(2), Ids({1, 5}));
    EXPECT_EQ(StoredCount(2), 2);
    EXPECT_EQ(membersChanged, QList<int>{2});
}

TEST_F(SearchWizard, AnEmptySelectionTakesTheResultWithoutTheAddOrReplaceQuestion)
{
    AddCategory(1, "ZR");
    const bool ok = Run(Setup(inGent, 2), [](TdlgWMZoek* wizard) {
        Next(wizard);
        // The only selection is preselected; being empty, it lets Voltooien appear already on the
        // target page.
        EXPECT_EQ(wizard->SelectionList()->currentItem()->text(), QStringLiteral("ZR (0)"));
        Finish(wizard);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(messages, QStringList{QStringLiteral("<2> Contacten werden toegevoegd aan selectie <ZR>")});
    EXPECT_EQ(Members(1), Ids({1, 5}));
}

// Icon first, then a name taken (in any letter case), then a blank name; the wizard stays on
// the page until all three are right.
TEST_F(SearchWizard, ANewSelectionIsCheckedInOrder)
{
    AddCategory(2, "Klanten");
    const bool ok = Run(Setup(inGent, 2), [this](TdlgWMZoek* wizard) {
        Next(wizard);
        Click(wizard->NewChoice());
        Next(wizard);
        // The name differs from Klanten only in letter case, which counts as the same name.
        QTest::keyClicks(wizard->NameEdit(), QStringLiteral("kLANTEN"));
        Finish(wizard);
        // The icon is checked before the name, though the name is wrong too.
        EXPECT_EQ(messages.value(0), QStringLiteral("Icoon is nog niet gedefinieerd!"));
        PickIconByKeys(wizard, 0);
        Click(wizard->IconButton());
        Finish(wizard);
        EXPECT_EQ(messages.value(1), QStringLiteral("Selectie met dezelfde naam bestaat al!"));
        // Clearing first, so the name is only blanks.
        wizard->NameEdit()->clear();
        QTest::keyClicks(wizard->NameEdit(), QStringLiteral("   "));
        Finish(wizard);
        EXPECT_EQ(messages.value(2), QStringLiteral("Geef naam voor selectie"));
        EXPECT_EQ(wizard->CurrentPage(), TdlgWMZoek::NewSelectionPage);
        EXPECT_TRUE(wizard->isVisible());
        // None of the refused attempts wrote a selection.
        EXPECT_EQ(Selections(), 1);
        QTest::keyClicks(wizard->NameEdit(), QStringLiteral("Prospecten"));
        Finish(wizard);
    });
    EXPECT_TRUE(ok);
    // Three refusals plus the message for the stored result.
    EXPECT_EQ(messages.size(), 4);
    // Klanten is number 2, so the new selection gets 3.
    EXPECT_EQ(selections->Find(3)->name, QStringLiteral("Prospecten"));
}

TEST_F(SearchWizard, NoStoresNothing)
{
    AddCategory(2, "Klanten");
    const bool ok = Run(Setup(everyone, 5), [](TdlgWMZoek* wizard) {
        // No selections page and no active selection, so removal is not offered.
        EXPECT_FALSE(wizard->RemoveChoice()->isVisible());
        Click(wizard->NoChoice());
        Finish(wizard);
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(Selections(), 1);
    EXPECT_TRUE(Members(2).isEmpty());
}

TEST_F(SearchWizard, PreviousGoesBackAlongThePathTakenAndCancelWritesNothing)
{
    AddCategory(2, "Klanten");
    ASSERT_EQ(selections->AddRecords(2, {2}), 1);
    QList<int> pages;
    const bool ok = Run(Setup(everyone, 5), [&pages](TdlgWMZoek* wizard) {
        // Presses one button and records the page it leads to.
        const auto step = [&](void (*press)(TdlgWMZoek*)) {
            press(wizard);
            pages.append(wizard->CurrentPage());
        };
        EXPECT_FALSE(wizard->BackButton()->isVisible());
        step(Next);
        Click(wizard->NewChoice());
        step(Next);
        step(Back);
        // Klanten has a member, so Next leads to the replace page instead of the new selection
        // page.
        ClickItem(wizard->SelectionList(), QStringLiteral("Klanten (1)"));
        step(Next);
        step(Back);
        // The second Back returns to the first page, where Back is hidden again.
        step(Back);
        EXPECT_FALSE(wizard->BackButton()->isVisible());
        step(Next);
        Cancel(wizard);
    });
    // Cancel makes RunSearchWizard return false, and nothing is stored.
    EXPECT_FALSE(ok);
    EXPECT_EQ(pages, (QList<int>{TdlgWMZoek::TargetPage, TdlgWMZoek::NewSelectionPage, TdlgWMZoek::TargetPage,
                                 TdlgWMZoek::ReplacePage, TdlgWMZoek::TargetPage, TdlgWMZoek::ChoicePage,
                                 TdlgWMZoek::TargetPage}));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(Selections(), 1);
    EXPECT_EQ(Members(2), Ids({2}));
}

TEST_F(SearchWizard, NoNewSelectionBeyondTheMaximum)
{
    // Fills the table up to the limit with static selections S1 onwards.
    for (int number = 1; number <= kMaximumSelections; ++number)
        Exec("INSERT INTO categorieA (cnr, categorie, aantal, dyna) VALUES (?, ?, 0, 0)",
             {number, QStringLiteral("S%1").arg(number)});
    const bool ok = Run(Setup(inGent, 2), [this](TdlgWMZoek* wizard) {
        Next(wizard);
        Click(wizard->NewChoice());
        Next(wizard);
        QTest::keyClicks(wizard->NameEdit(), QStringLiteral("Nog een"));
        PickIconByKeys(wizard, 3);
        Click(wizard->IconButton());
        Finish(wizard);
        // Only the limit is reported, though the name and icon were valid.
        EXPECT_EQ(messages, QStringList{QStringLiteral("Maximum aantal selecties is bereikt")});
        EXPECT_TRUE(wizard->isVisible());
        EXPECT_EQ(wizard->CurrentPage(), TdlgWMZoek::NewSelectionPage);
        Cancel(wizard);
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(Selections(), kMaximumSelections);
    EXPECT_EQ(selectionsChanged, 0);
    // No contact gained membership in any selection.
    for (qint64 id = 1; id <= 5; ++id)
        EXPECT_FALSE(Lists(id).contains(QLatin1Char('1'))) << id;
}

TEST_F(SearchWizard, WithTheSelectionsPageANewSelectionIsActivated)
{
    // With the box checked the new selection 2 is activated; unchecked, nothing is.
    const struct { bool activate; QList<int> activated; } cases[] = {{true, {2}}, {false, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.activate);
        // Each pass starts without selections, so Next skips the target choice.
        Exec("DELETE FROM categorieA");
        activated.clear();
        messages.clear();
        TSearchWizardSetup setup = Setup(inGent, 2);
        setup.selectionsPageAvailable = true;
        const bool ok = Run(setup, [&c](TdlgWMZoek* wizard) {
            Next(wizard);
            Next(wizard); // no selection yet: a new one is the only choice
            ASSERT_EQ(wizard->CurrentPage(), TdlgWMZoek::NewSelectionPage);
            QTest::keyClicks(wizard->NameEdit(), QStringLiteral("Gent"));
            PickIconByKeys(wizard, 1);
            Click(wizard->IconButton());
            Next(wizard);
            ASSERT_EQ(wizard->CurrentPage(), TdlgWMZoek::ActivatePage);
            // The activate box starts checked; one click clears it.
            EXPECT_TRUE(wizard->ActivateBox()->isChecked());
            if (!c.activate)
                Click(wizard->ActivateBox());
            Finish(wizard);
        });
        EXPECT_TRUE(ok);
        EXPECT_EQ(activated, c.activated);
        EXPECT_EQ(messages, QStringList{QStringLiteral("<2> Contacten werden toegevoegd aan selectie <Gent>")});
    }
}

TEST_F(SearchWizard, RemovingFromTheActiveStaticSelectionCountsOnlyItsMembers)
{
    AddCategory(2, "Klanten");
    ASSERT_EQ(selections->AddRecords(2, {1, 2, 3}), 3);
    // The result is 2, 3 and 4, of which only 2 and 3 are members of the active selection.
    TSearchWizardSetup setup = Setup({QStringLiteral("nummer IN (2, 3, 4)"), {}}, 3);
    setup.activeSelection = 2;
    setup.selectionsPageAvailable = true;
    const bool ok = Run(setup, [](TdlgWMZoek* wizard) {
        EXPECT_EQ(wizard->RemoveChoice()->text(), QStringLiteral("Uit huidige selectie verwijderen"));
        Click(wizard->RemoveChoice());
        Finish(wizard);
    });
    EXPECT_TRUE(ok);
    // Contact 4 was not a member, so only 2 removals are reported and stored.
    EXPECT_EQ(messages, QStringList{QStringLiteral("<2> Contacten werden verwijderd uit de selectie <Klanten>")});
    EXPECT_EQ(Members(2), Ids({1}));
    EXPECT_EQ(StoredCount(2), 1);
    EXPECT_EQ(membersChanged, QList<int>{2});
}

// The removal is offered only with the selections page and a static active selection.
TEST_F(SearchWizard, RemovalIsOfferedOnlyForAStaticActiveSelectionWithTheSelectionsPage)
{
    AddCategory(2, "Klanten");
    AddCategory(3, "Gent", true);
    // Removal is offered for the static active selection 2 with the page, but not without the
    // page, not for dynamic 3, and not without an active selection.
    const struct { int active; bool page; bool offered; } cases[] = {
        {2, true, true}, {2, false, false}, {3, true, false}, {0, true, false},
    };
    for (const auto& c : cases) {
        TSearchWizardSetup setup = Setup(everyone, 5);
        setup.activeSelection = c.active;
        setup.selectionsPageAvailable = c.page;
        bool offered = false;
        // The return value is not needed; each case just reads the choice's visibility and
        // cancels.
        Run(setup, [&offered](TdlgWMZoek* wizard) {
            offered = wizard->RemoveChoice()->isVisible();
            Cancel(wizard);
        });
        EXPECT_EQ(offered, c.offered) << c.active << " " << c.page;
    }
}

TEST_F(SearchWizard, TheCheckBoxKeepsDontShowZoeken)
{
    // The box state is written even when the wizard is then cancelled.
    const bool ok = Run(Setup(everyone, 5), [](TdlgWMZoek* wizard) {
        EXPECT_EQ(wizard->ShowAfterSearchBox()->text(), QStringLiteral("Deze wizard tonen na zoeken"));
        EXPECT_TRUE(wizard->ShowAfterSearchBox()->isChecked());
        Click(wizard->ShowAfterSearchBox());
        Cancel(wizard);
    });
    EXPECT_FALSE(ok);
    // Unchecking stores TRUE, after which SearchWizardWanted says no for module 1 with 5 rows.
    EXPECT_EQ(ReadSetting(ovraIni, QStringLiteral("DONTSHOWZOEKEN")), QStringLiteral("TRUE"));
    EXPECT_FALSE(SearchWizardWanted(ovraIni, 1, 5));
    // Opened by hand (the search form's save button) it shows the box unchecked.
    Run(Setup(everyone, 5), [](TdlgWMZoek* wizard) {
        // The second run opens with the box unchecked; clicking it stores FALSE again.
        EXPECT_FALSE(wizard->ShowAfterSearchBox()->isChecked());
        Click(wizard->ShowAfterSearchBox());
        Cancel(wizard);
    });
    EXPECT_EQ(ReadSetting(ovraIni, QStringLiteral("DONTSHOWZOEKEN")), QStringLiteral("FALSE"));
    EXPECT_TRUE(SearchWizardWanted(ovraIni, 1, 5));
}

// Only contacts and products have selections, and an empty result has nothing to store: the
// wizard returns at once, no window opens.
TEST_F(SearchWizard, OpensOnlyForAResultOfContactsOrProducts)
{
    // Modules 7, 5 and 100 are refused with a result, and module 1 is refused with no rows.
    const struct { int module; int rows; } refused[] = {{7, 5}, {5, 5}, {100, 5}, {1, 0}};
    for (const auto& c : refused) {
        TSearchWizardSetup setup = Setup(everyone, c.rows);
        setup.module = c.module;
        // No WhenModal is armed, so a window opening here would block the test.
        EXPECT_FALSE(RunSearchWizard(nullptr, setup)) << c.module << " " << c.rows;
    }
    EXPECT_TRUE(messages.isEmpty());
}

class IconChooser : public ::testing::Test
{
protected:
    // Runs the chooser with the steps done in it once it shows.
    static std::optional<int> Choose(std::function<void(Tfrm_Icoon*)> steps)
    {
        // Passes the chooser the selection icon strip from the build folder; the result is the
        // icon number, or nullopt when cancelled.
        ModalWatchdog watchdog;
        WhenModal([steps](QWidget* modal) {
            auto* chooser = qobject_cast<Tfrm_Icoon*>(modal);
            ASSERT_TRUE(chooser);
            steps(chooser);
        });
        return ChooseIcon(nullptr, SelectionIconChoice(kProgramFolder));
    }
    // The cell is at row number / 8 and column number % 8; scrolling first keeps its rectangle
    // inside the viewport.
    static void ClickCell(Tfrm_Icoon* chooser, int number)
    {
        QTableWidget* grid = chooser->Grid();
        const QModelIndex cell = grid->model()->index(number / Tfrm_Icoon::kColumns, number % Tfrm_Icoon::kColumns);
        grid->scrollTo(cell);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    }
};

TEST_F(IconChooser, ShowsTheSelectionIconsEightToARowCentredWithTheFirstPreselected)
{
    std::optional<int> chosen = Choose([](Tfrm_Icoon* chooser) {
        EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Icoon kiezer"));
        EXPECT_EQ(chooser->size(), QSize(320, 480));
        // 56 icons at 8 per row fill 7 rows of 36 pixel cells.
        EXPECT_EQ(chooser->IconCount(), 56);
        EXPECT_EQ(chooser->Grid()->columnCount(), 8);
        EXPECT_EQ(chooser->Grid()->rowHeight(0), 36);
        EXPECT_EQ(chooser->Grid()->columnWidth(0), 36);
        EXPECT_EQ(chooser->Grid()->currentIndex(), chooser->Grid()->model()->index(0, 0));
        const QPoint centre = chooser->screen()->availableGeometry().center();
        // A difference of up to 2 pixels is allowed for rounding when centring.
        EXPECT_LE((chooser->geometry().center() - centre).manhattanLength(), 2);
        // Enter takes the preselected icon.
        QTest::keyClick(chooser->Grid(), Qt::Key_Return);
    });
    EXPECT_EQ(chosen, 0);
}

TEST_F(IconChooser, KeysClicksAndEscape)
{
    // Arrows then Enter: row 2, column 3.
    EXPECT_EQ(Choose([](Tfrm_Icoon* chooser) {
                  // Down, Down, then three Rights, one Left and one Right end on row 2, column 3:
                  // 2 x 8 + 3 = 19. The keypad Enter is accepted too.
                  QTest::keyClick(chooser->Grid(), Qt::Key_Down);
                  QTest::keyClick(chooser->Grid(), Qt::Key_Down);
                  for (int i = 0; i < 3; ++i)
                      QTest::keyClick(chooser->Grid(), Qt::Key_Right);
                  QTest::keyClick(chooser->Grid(), Qt::Key_Left);
                  QTest::keyClick(chooser->Grid(), Qt::Key_Right);
                  QTest::keyClick(chooser->Grid(), Qt::Key_Enter);
              }),
              19);
    // A click on an icon returns its number at once: column + row x 8.
    EXPECT_EQ(Choose([](Tfrm_Icoon* chooser) { ClickCell(chooser, 45); }), 45);
    // Escape cancels.
    EXPECT_EQ(Choose([](Tfrm_Icoon* chooser) { QTest::keyClick(chooser->Grid(), Qt::Key_Escape); }), std::nullopt);
    // A click beside the icons cancels: on the window, or on the grid below the last row.
    EXPECT_EQ(Choose([](Tfrm_Icoon* chooser) { QTest::mouseClick(chooser, Qt::LeftButton, {}, QPoint(1, 1)); }),
              std::nullopt);
    EXPECT_EQ(Choose([](Tfrm_Icoon* chooser) {
                  QWidget* viewport = chooser->Grid()->viewport();
                  // Seven rows of 36 pixels end at 252, so the viewport must be taller than that
                  // plus a margin for the click 5 pixels above its bottom to land below the last
                  // row.
                  ASSERT_GT(viewport->height(), 7 * 36 + 10);
                  QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(20, viewport->height() - 5));
              }),
              std::nullopt);
}

TEST_F(IconChooser, AStripWithoutIconsOffersNothing)
{
    // No strip is found there, so ChooseIcon returns nullopt without opening a window, and
    // ChooseSelectionIcon returns an empty value.
    TIconChoice choice = SelectionIconChoice(QStringLiteral("/nonexistent/"));
    EXPECT_EQ(ChooseIcon(nullptr, choice), std::nullopt);
    EXPECT_TRUE(ChooseSelectionIcon(nullptr, QStringLiteral("/nonexistent/")).isEmpty());
}
