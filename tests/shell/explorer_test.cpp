// The fixture's administration maker is shared with the data tests.
#include "data/store_fixture.cpp"

#include "explorer_fixture.h"

#include "data/recorddeletion.h"
#include "foundation/settingsfile.h"
#include "data/engine/collation.h"
#include "shell/windows/columnpicklist.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Clicks the entry of the pick list that is about to open (the entry's text), or presses
// Esc when the text is empty. *seen gets the entries shown.
void AnswerPickList(const QString& text, QStringList* seen)
{
    // The lambda runs from the event loop, not now, so it fires only once the caller has opened
    // the pick list and is waiting in it; AnswerPickList must therefore be called before the call
    // that opens the list.
    QTimer::singleShot(0, [text, seen] {
        // Only a list shown as the active popup is found; anything else reports a failure and
        // clicks nothing, so the waiting caller is left to its own timeout.
        auto* list = qobject_cast<TfrmList*>(QApplication::activePopupWidget());
        if (!list) {
            ADD_FAILURE() << "no pick list";
            return;
        }
        QTreeWidget* tree = list->List();
        // Each entry is recorded as first column, a bar, then second column, for example
        // "3|2024003", so tests can filter on either part.
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            seen->append(tree->topLevelItem(i)->text(0) + QLatin1Char('|') + tree->topLevelItem(i)->text(1));
        // An empty text means cancel: Esc closes the list without a choice.
        if (text.isEmpty()) {
            QTest::keyClick(list, Qt::Key_Escape);
            return;
        }
        // The first entry whose first or second column equals the text wins; the click goes to the
        // viewport at the item's visual centre, because the tree's mouse handling lives on its
        // viewport.
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = tree->topLevelItem(i);
            if (item->text(0) == text || item->text(1) == text) {
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
                return;
            }
        }
        // Esc after the failure closes the popup, so the caller's modal wait ends instead of
        // hanging the test run.
        ADD_FAILURE() << "no entry " << text.toStdString();
        QTest::keyClick(list, Qt::Key_Escape);
    });
}

} // namespace

using Explorer = ExplorerFixture;

// Quick search on the default sort column: typing moves to the first record whose sort value
// starts with the folded text.
TEST_F(Explorer, QuickSearchBoxFindsTextAsTypedCaseAndAccentsIgnored)
{
    EXPECT_EQ(explorer->SortField(), QStringLiteral("ComName"));
    // Lowercase typing finds a name stored with a capital, so case does not count in the match.
    TypeInSearch(QStringLiteral("smi"));
    EXPECT_EQ(Current(), QStringLiteral("Smith"));
    TypeInSearch(QStringLiteral("smits"));
    EXPECT_EQ(Current(), QStringLiteral("SMITS"));
    // Both spellings fold to "elodie": the first in the list is found, the other follows it.
    TypeInSearch(QString::fromUtf8("\xc3\x89lo"));
    EXPECT_EQ(FoldText(Current()), QStringLiteral("elodie"));
    // The id of the first match is kept so the next record can be shown to be a different one with
    // the same folded name.
    const int found = CurrentId();
    Data().Next();
    EXPECT_EQ(FoldText(Current()), QStringLiteral("elodie"));
    EXPECT_NE(CurrentId(), found);
    // Nothing found: the record stays; the grid shows the current record selected.
    TypeInSearch(QStringLiteral("smi"));
    // Starting from the record found by "smi", a text that matches nothing must leave the dataset
    // where it was.
    TypeInSearch(QStringLiteral("qq"));
    EXPECT_EQ(Current(), QStringLiteral("Smith"));
    // The grid's current row must follow the dataset, and that row must also be selected, not just
    // current.
    EXPECT_EQ(explorer->Grid()->currentIndex().row(), Data().CurrentRow());
    EXPECT_TRUE(explorer->Grid()->selectionModel()->isRowSelected(Data().CurrentRow(), {}));
}

// On a date column a partial date does not move the record; only a full date does.
TEST_F(Explorer, DateTypedInFullMovesTheGridPartNot)
{
    explorer->OpenExplorer();
    ASSERT_TRUE(explorer->IsOpen());
    Data().First();
    SelectColumn("Birthday");
    // The caption is built from the field's own display label, so the test holds whatever label
    // the field carries.
    EXPECT_EQ(explorer->SearchCaption()->text(), QStringLiteral("Snelzoeken in <%1>").arg(Data().FieldByName(QStringLiteral("Birthday"))->DisplayLabel()));
    const QString before = Current();
    TypeInSearch(QStringLiteral("25-12-200"));
    EXPECT_EQ(Current(), before);
    // keyClicks appends the last digit to the text already in the box, which completes the date
    // and moves the record.
    QTest::keyClicks(explorer->SearchBox(), QStringLiteral("0"));
    EXPECT_EQ(Current(), QStringLiteral("SMITS"));
}

// Keys typed in the grid itself feed the search and are echoed into the search box.
TEST_F(Explorer, GridTypeAheadCutToColumnSizeAndShownInTheBox)
{
    explorer->OpenExplorer();
    SelectColumn("Title");  // 20 characters
    explorer->Grid()->setFocus();
    QTest::keyClicks(explorer->Grid(), QStringLiteral("mm"));
    EXPECT_EQ(Current("Title"), QStringLiteral("Mme"));
    EXPECT_EQ(explorer->SearchBox()->text(), QStringLiteral("mm"));
    // Backspace drops the last typed letter, so "mm" becomes "m" and the following "ll" makes the
    // search text "mll".
    QTest::keyClick(explorer->Grid(), Qt::Key_Backspace);
    QTest::keyClicks(explorer->Grid(), QStringLiteral("ll"));
    EXPECT_EQ(Current("Title"), QStringLiteral("Mlle"));
    // Three letters plus 25 more would be 28 characters; the typed text stops at 19 for this
    // 20-character column, and no further record matches.
    QTest::keyClicks(explorer->Grid(), QString(25, QLatin1Char('x')));
    EXPECT_EQ(explorer->Grid()->typedText.size(), 19);
    EXPECT_EQ(explorer->SearchBox()->text().size(), 19);
    EXPECT_EQ(Current("Title"), QStringLiteral("Mlle"));
    // Enter in the open grid closes it.
    QTest::keyClick(explorer->Grid(), Qt::Key_Return);
    EXPECT_FALSE(explorer->IsOpen());
}

// Clicking a letter that has no records moves to the first record under a following letter, and
// the list marks that letter.
TEST_F(Explorer, LetterClickMovesOnToTheNextLetterWithRecords)
{
    QListWidget* letters = explorer->LetterList();
    ASSERT_TRUE(letters->isVisible());
    EXPECT_EQ(explorer->Grid()->columnWidth(0), 155);
    // The helper takes the first exact match and clicks its centre in viewport coordinates;
    // first() needs the letter to be in the list.
    auto click = [&](char letter) {
        QListWidgetItem* item = letters->findItems(QString(QLatin1Char(letter)), Qt::MatchExactly).first();
        QTest::mouseClick(letters->viewport(), Qt::LeftButton, {}, letters->visualItemRect(item).center());
    };
    click('C');
    EXPECT_EQ(Current(), QStringLiteral("Dupont"));
    EXPECT_EQ(letters->currentItem()->text(), QStringLiteral("D"));
    // The current record lands on the first record at or after T, and in this data that record is
    // under Z.
    click('T');
    EXPECT_EQ(Current(), QStringLiteral("Zola"));
    // The letter follows the record.
    TypeInSearch(QStringLiteral("ada"));
    EXPECT_EQ(letters->currentItem()->text(), QStringLiteral("A"));
}

// The heading is the sort field's label with the record count in brackets, or active-list count
// over total count while a list is active.
TEST_F(Explorer, HeadingShowsCountAndActiveListCount)
{
    const QString label = Data().FieldByName(QStringLiteral("ComName"))->DisplayLabel();
    EXPECT_EQ(explorer->HeadingButton()->text(), label + QStringLiteral(" [7]"));
    TListHooks lists;
    // The hooks report list 2 active for module 1 only, with 12 members, so with 340 contacts the
    // heading reads "[12/340]".
    lists.activeList = [](int module) { return module == 1 ? 2 : 0; };
    lists.activeListCount = [](int) { return 12; };
    explorer->SetListHooks(lists);
    explorer->Counts().contacts = 340;
    explorer->UpdateHeading();
    EXPECT_EQ(explorer->HeadingButton()->text(), label + QStringLiteral(" [12/340]"));
    // Documents show no count.
    Bind(7);
    EXPECT_FALSE(explorer->HeadingButton()->text().contains(QLatin1Char('[')));
}

// The sort-column pick list offers only indexed columns; picking one changes the sort, the grid
// columns, the stored setting and the table index.
TEST_F(Explorer, SortColumnPickListChoosesIndexedColumnsUnderlined)
{
    QStringList seen;
    AnswerPickList(QStringLiteral("Zip"), &seen);
    ASSERT_TRUE(explorer->ChooseSortColumn());
    // LISTS and Notes must not be offered, and ComName appears exactly once.
    EXPECT_FALSE(seen.filter(QStringLiteral("|LISTS")).size());
    EXPECT_FALSE(seen.filter(QStringLiteral("|Notes")).size());
    EXPECT_EQ(seen.filter(QStringLiteral("|ComName")).size(), 1);
    EXPECT_EQ(explorer->SortField(), QStringLiteral("Zip"));
    EXPECT_EQ(explorer->Grid()->Columns(), QStringList{QStringLiteral("Zip")});
    // The choice is stored as the field's index under VELDNR1; the -1 default makes a missing key
    // fail the comparison.
    EXPECT_EQ(ReadSettingInt(admin->AdminIni(), QStringLiteral("VELDNR1"), -1), Data().FindField(QStringLiteral("Zip"))->Index());
    EXPECT_TRUE(explorer->HeadingButton()->text().startsWith(Data().FieldByName(QStringLiteral("Zip"))->DisplayLabel()
                                                             + QStringLiteral(" [")));
    EXPECT_EQ(dm.tabContacts->IndexFields(), QStringList{QStringLiteral("Zip")});
    // Esc cancels.
    AnswerPickList(QString(), &seen);
    EXPECT_FALSE(explorer->ChooseSortColumn());
    EXPECT_EQ(explorer->SortField(), QStringLiteral("Zip"));
}

// In documents some columns search on Enter rather than while typing.
TEST_F(Explorer, DocumentAmountAndCustomerQueriesOnEnter)
{
    Bind(7);
    explorer->OpenExplorer();
    ASSERT_TRUE(explorer->IsOpen());
    Data().First();
    SelectColumn("totvalincTB");
    // One unpaid document with 121,00 open: found at once.
    TypeInSearch(QStringLiteral("121.00"));
    QTest::keyClick(explorer->SearchBox(), Qt::Key_Return);
    EXPECT_EQ(CurrentId(), 1);
    // The query run is written to sql.txt in the data folder.
    EXPECT_TRUE(QFile::exists(fx.dataFolder() + QStringLiteral("sql.txt")));
    // Three documents of SMITS: the pick list lists them as identifier and number.
    SelectColumn("KLANTNAAM");
    TypeInSearch(QStringLiteral("smi"));
    QStringList seen;
    // Several documents match, so Enter opens a pick list; it is answered by document number, and
    // the test expects the third document to be chosen.
    AnswerPickList(QStringLiteral("2024003"), &seen);
    QTest::keyClick(explorer->SearchBox(), Qt::Key_Return);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("1|2024001"), QStringLiteral("2|2024002"), QStringLiteral("3|2024003")}));
    EXPECT_EQ(CurrentId(), 3);
}

TEST_F(Explorer, SearchPanelMovesOnDoubleClickAndRemembersIt)
{
    // The search panel starts at the bottom; a double click moves it above the grid and the choice
    // is saved.
    EXPECT_TRUE(explorer->SearchPanelAtBottom());
    QTest::mouseDClick(explorer->SearchPanel(), Qt::LeftButton);
    EXPECT_FALSE(explorer->SearchPanelAtBottom());
    // The layout is applied first so the widgets' y positions already reflect the move when they
    // are compared.
    explorer->layout()->activate();
    EXPECT_LT(explorer->SearchPanel()->y(), explorer->Grid()->y());
    // The position is kept as the text FALSE under LETITDOWN in ovra.ini, so a second explorer
    // reading that file starts with the panel on top.
    EXPECT_EQ(ReadSetting(fx.dataFolder() + QStringLiteral("ovra.ini"), QStringLiteral("LETITDOWN")), QStringLiteral("FALSE"));
    TExplorer other;
    other.SetProgramSettings(fx.dataFolder() + QStringLiteral("ovra.ini"));
    EXPECT_FALSE(other.SearchPanelAtBottom());
}

// Ctrl+N puts a new record in insert state: nothing is stored or counted until it is posted,
// and a new record nobody touched is dropped.
TEST_F(Explorer, AddWaitsForThePostAndCountsWithTheActiveList)
{
    ASSERT_TRUE(explorer->CanAdd());
    int focused = 0;
    // Counting calls to focusFirstCard shows AddRecord asks for focus on the card exactly once.
    explorer->focusFirstCard = [&] { ++focused; };
    const QString label = Data().FieldByName(QStringLiteral("ComName"))->DisplayLabel();
    ASSERT_TRUE(explorer->AddRecord());
    EXPECT_EQ(focused, 1);
    EXPECT_EQ(Data().State(), TDataSetState::Insert);
    // Adding shows no message.
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
    Data().First();  // moved away untouched
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Adressen"), 7);
    // The untouched new record was dropped, so both the table count and the heading stay at seven.
    EXPECT_EQ(explorer->HeadingButton()->text(), label + QStringLiteral(" [7]"));

    ASSERT_TRUE(explorer->AddRecord());
    // Setting a field modifies the new record, so moving away posts it and both counts go to
    // eight.
    Data().FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("Claes"));
    EXPECT_EQ(explorer->HeadingButton()->text(), label + QStringLiteral(" [7]"));
    Data().First();  // moving away posts it
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Adressen"), 8);
    EXPECT_EQ(explorer->HeadingButton()->text(), label + QStringLiteral(" [8]"));
    EXPECT_FALSE(Data().FieldByName(QStringLiteral("INLIST"))->AsBoolean());

    TListHooks lists;
    QMap<int, int> members;
    // From here every module reports list 3 as active; its member count lives in the local map,
    // changed only through adjustMemberCount.
    lists.activeList = [](int) { return 3; };
    lists.activeListCount = [&] (int) { return members.value(3); };
    lists.adjustMemberCount = [&](int, int list, int delta) { members[list] += delta; };
    explorer->SetListHooks(lists);
    ASSERT_TRUE(explorer->AddRecord());
    // A cancelled insert must not change the member count.
    Data().Cancel();  // Esc on the card
    EXPECT_EQ(members.value(3), 0);
    ASSERT_TRUE(explorer->AddRecord());
    // The LISTS value is already filled in insert state, before any post.
    EXPECT_EQ(Current("LISTS"), QStringLiteral("001"));
    Data().FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("Dewulf"));
    ASSERT_TRUE(Data().Post());
    EXPECT_EQ(Current("LISTS"), QStringLiteral("001"));
    EXPECT_EQ(Current("Name"), QStringLiteral("Dewulf")) << "the explorer is on the new record";
    // Membership lives in LISTS alone; the shared INLIST flag stays false.
    EXPECT_FALSE(Data().FieldByName(QStringLiteral("INLIST"))->AsBoolean());
    EXPECT_EQ(members.value(3), 1);
    // One member of the active list over nine contacts: the seven at the start plus the two posted
    // records.
    EXPECT_EQ(explorer->HeadingButton()->text(), label + QStringLiteral(" [1/9]"));
    // Later posts of the same record count nothing.
    ASSERT_TRUE(Data().Edit());
    Data().FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("Dewulf-Peeters"));
    ASSERT_TRUE(Data().Post());
    EXPECT_EQ(members.value(3), 1);
    EXPECT_EQ(explorer->HeadingButton()->text(), label + QStringLiteral(" [1/9]"));
    // Documents other than templates need the contact chooser: not here.
    Bind(7);
    // In module 7 adding is refused until the documentKind hook returns 10.
    EXPECT_FALSE(explorer->CanAdd());
    explorer->documentKind = [] { return 10; };
    EXPECT_TRUE(explorer->CanAdd());
}

// A record made from another module (the documents' "Nieuw") asks the one value a record is
// known by and stores nothing the user can't fill in: cancelling or typing nothing adds none.
TEST_F(Explorer, AddNamedAsksTheNameOrCodeFirstAndCancelAddsNothing)
{
    // Each case gives the module, its table, the field the new record is known by and the exact
    // prompt expected.
    const struct
    {
        int module;
        const char* table;
        const char* field;
        const char* prompt;
    } cases[] = {
        {1, "Adressen", "ComName", "Naam van het nieuwe contact:"},
        {6, "Products", "P_CODE", "Code van het nieuwe product:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        Bind(c.module);
        const QString count = QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(c.table);
        // The row count before the refusals is the baseline that every refusal must leave
        // unchanged.
        const int before = fx.Scalar(count).toInt();
        // Three refusals: the dialog closed with text in it, confirmed with nothing, and confirmed
        // with blanks only.
        for (const auto& [result, text] : {std::pair{AskClosed, QStringLiteral("Janssens")}, std::pair{AskFirst, QString()},
                                           std::pair{AskFirst, QStringLiteral("   ")}}) {
            answer = result;
            typed = text;
            shown.clear();
            // Each refusal asks once with the module's own prompt, stores nothing and leaves the
            // dataset in browse state.
            EXPECT_FALSE(explorer->AddNamedRecord());
            EXPECT_EQ(shown, QStringList{QString::fromLatin1(c.prompt)});
            EXPECT_EQ(fx.Scalar(count).toInt(), before);
            EXPECT_EQ(Data().State(), TDataSetState::Browse);
        }
        answer = AskFirst;
        // Surrounding blanks are trimmed before the value is stored, and exactly one row gets the
        // trimmed value.
        typed = QStringLiteral("  Janssens ");
        ASSERT_TRUE(explorer->AddNamedRecord());
        EXPECT_EQ(fx.Scalar(count).toInt(), before + 1);
        EXPECT_EQ(Current(c.field), QStringLiteral("Janssens"));
        EXPECT_EQ(fx.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 'Janssens'")
                                .arg(QString::fromLatin1(c.table), QString::fromLatin1(c.field)))
                      .toInt(),
                  1);
    }
}

TEST_F(Explorer, SelectAllModeAndDraggingRecords)
{
    EXPECT_TRUE(explorer->CanSelectAll());
    EXPECT_FALSE(explorer->CanClearSelection());
    explorer->SelectAll();
    EXPECT_TRUE(explorer->AllSelected());
    EXPECT_TRUE(explorer->CanClearSelection());
    // In select-all mode the grid's base colour becomes the application's highlight colour.
    EXPECT_EQ(explorer->Grid()->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Highlight));
    // Any normal use of the grid returns it to grey.
    QTest::keyClick(explorer->Grid(), Qt::Key_Down);
    EXPECT_FALSE(explorer->AllSelected());
    EXPECT_EQ(explorer->Grid()->palette().color(QPalette::Base), TDBGridwListX::NormalColour());

    // The grid needs a dragData hook; the mime data it returns is owned here, hence the
    // unique_ptr.
    ASSERT_TRUE(explorer->Grid()->dragData);
    std::unique_ptr<QMimeData> data(explorer->Grid()->dragData());
    int module = 0;
    QList<qint64> ids;
    // After the Down key left select-all mode, the drag carries module 1 and only the current
    // record's id.
    ASSERT_TRUE(ReadRecordsMimeData(data.get(), &module, &ids));
    EXPECT_EQ(module, 1);
    EXPECT_EQ(ids, QList<qint64>{CurrentId()});
}
