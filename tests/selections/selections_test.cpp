/*
 * Exercises TSelections against the fixture's Adressen contacts and its categorieA rows. Each
 * selection has a number, and a record's membership is the character at that position of its LISTS
 * string. The row's aantal column holds a stored member count. The tests create, add, remove and
 * delete selections, then read LISTS and aantal back directly through the fixture, so they check
 * what is written and not only what the class reports. Dynamic selections are driven through
 * stored filter strings, a table's BeforePost hook and a rebuild. Two tests open a second
 * connection to the same file to check that another program's changes are seen and that counts
 * stay true.
 */
#include "selectionsfixture.h"

#include "data/engine/table.h"
#include "foundation/translate.h"
#include "selections/filterstring.h"
#include "selections/selections.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

// The five contact numbers the fixture inserts, used to add every record at once.
QVariantList AllIds()
{
    return {1, 2, 3, 4, 5};
}

} // namespace

class Selections : public SelectionsFixture
{
protected:
    void SetUp() override
    {
        SelectionsFixture::SetUp();
        // The second argument picks the tables: 1 reaches Adressen and categorieA, as the reads
        // below show. A fresh instance per test carries no state over.
        selections = std::make_unique<TSelections>(*db, 1);
    }
    void AddCategory(int number, const char* name, int count = 0)
    {
        // Inserts a category row directly rather than through Create, with a chosen number and
        // stored count; dyna 0 leaves it static.
        Exec("INSERT INTO categorieA (cnr, categorie, aantal, dyna) VALUES (?, ?, ?, 0)",
             {number, QString::fromUtf8(name), count});
    }
    // Turns parsed conditions into the filter string that Create and SetConditions take for
    // dynamic selections.
    QString Filter(const TSearchConditions& conditions) { return FilterStringOf(conditions); }

    std::unique_ptr<TSelections> selections;
};

TEST_F(Selections, AddingPadsTheMembershipStringAndCountsOnlyNewMembers)
{
    AddCategory(5, "Klanten");
    Exec("UPDATE Adressen SET LISTS = '01' WHERE nummer = 1");
    // Record 1 starts as '01', already a member of 2. Adding it to 5 pads the string with zeros to
    // length 5 and sets the fifth character, giving '01001'. It also raises aantal by one.
    EXPECT_EQ(selections->AddRecords(5, {1}), 1);
    EXPECT_EQ(Lists(1), QStringLiteral("01001"));
    EXPECT_EQ(StoredCount(5), 1);
    // A second add of the same record finds the '1' already there, returns 0 and leaves the stored
    // count alone.
    EXPECT_EQ(selections->AddRecords(5, {1}), 0);
    EXPECT_EQ(StoredCount(5), 1);
    // 5 records of which 1 already was a member: 4 added.
    EXPECT_EQ(selections->AddRecords(5, AllIds()), 4);
    EXPECT_EQ(StoredCount(5), 5);
    // 2 and 3 are members and are removed; 99 has no row, so it is not counted.
    EXPECT_EQ(selections->RemoveRecords(5, {2, 3, 99}), 2);
    EXPECT_EQ(StoredCount(5), 3);
    EXPECT_EQ(selections->MemberCount(5), 3);
    // Record 2 began as '0' and was padded to '00001' by the add; removal clears it to '00000' and
    // keeps the padded length.
    EXPECT_EQ(Lists(2), QStringLiteral("00000"));
    EXPECT_EQ(Lists(1), QStringLiteral("01001"));
}

TEST_F(Selections, NewNumbersFillTheFirstGapAndStartEmpty)
{
    AddCategory(2, "Twee");
    AddCategory(3, "Drie");
    AddCategory(5, "Vijf");
    // Number 1 is free but not offered: the search starts at 2, so with 2, 3 and 5 taken the first
    // gap is 4.
    EXPECT_EQ(selections->Create(QStringLiteral("Vier"), {}, {}, false), 4);
    ASSERT_TRUE(selections->AddRecords(3, {1, 2}));
    // Record 1 holds the fixture's one-character '0'; adding it to 3 pads it to '001'.
    EXPECT_EQ(Lists(1), QStringLiteral("001"));
    // Deleting clears position 3 in the members' strings, as record 1's '000' shows, and removes
    // the row, so Find returns nothing.
    ASSERT_TRUE(selections->Delete(3));
    EXPECT_EQ(Lists(1), QStringLiteral("000"));
    EXPECT_FALSE(selections->Find(3));
    // A number left with "1"s by hand (or by an older program) starts empty all the same.
    Exec("UPDATE Adressen SET LISTS = '0010' WHERE nummer = 4");
    // Create reuses the freed 3 and clears that position before use. Record 4's stray '1' is
    // therefore not counted, and both the computed and the stored count are 0.
    EXPECT_EQ(selections->Create(QStringLiteral("Opnieuw drie"), {}, {}, false), 3);
    EXPECT_EQ(selections->MemberCount(3), 0);
    EXPECT_EQ(StoredCount(3), 0);
    QStringList names;
    // List comes back ordered by number, although 4 and the new 3 were created after 5.
    for (const TSelectionInfo& info : selections->List())
        names << QString::number(info.number) + info.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("2Twee"), QStringLiteral("3Opnieuw drie"), QStringLiteral("4Vier"),
                                  QStringLiteral("5Vijf")}));
}

TEST_F(Selections, NoNumberBeyondTheMembershipColumn)
{
    // A product table whose LISTS column is only three characters wide.
    Exec("CREATE TABLE Products (P_ID INTEGER PRIMARY KEY, P_NAME CHAR(40), LISTS CHAR(3), INLIST BOOLEAN)");
    Exec("CREATE TABLE categorieP (cnr INTEGER, categorie CHAR(60), aantal INTEGER, ima GRAPHIC, dyna BOOLEAN, "
         "dynax MEMO_TEXT(240))");
    // The second argument 6 reaches Products and categorieP. The membership column's width of 3
    // caps the selection numbers at 3.
    TSelections products(*db, 6);
    EXPECT_EQ(products.MaximumNumber(), 3);
    EXPECT_EQ(products.Create(QStringLiteral("a"), {}, {}, false), 2);
    EXPECT_EQ(products.Create(QStringLiteral("b"), {}, {}, false), 3);
    QString error;
    // With 2 and 3 taken and 3 the maximum, Create returns 0 and writes the message into the
    // optional error argument. No row is added, as List's size of 2 shows.
    EXPECT_EQ(products.Create(QStringLiteral("c"), {}, {}, false, &error), 0);
    EXPECT_EQ(error, QStringLiteral("Maximum aantal selecties is bereikt"));
    EXPECT_EQ(products.List().size(), 2);
}

TEST_F(Selections, SelectionOneIsTheSearchResultUnderTheLanguageName)
{
    // Called twice: the second call adds no second row.
    ASSERT_TRUE(selections->EnsureSearchResultSelection());
    ASSERT_TRUE(selections->EnsureSearchResultSelection());
    const QList<TSelectionInfo> list = selections->List();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.first().number, 1);
    const int language = LanguageIndex();
    // Expected display names for language indexes 1 to 4; 3 and 4 share one.
    const char* names[] = {"ZR", "RUR", "SR", "SR"};
    for (int i = 1; i <= 4; ++i) {
        SetLanguageIndex(i);
        EXPECT_EQ(SelectionDisplayName(list.first()), QString::fromUtf8(names[i - 1]));
    }
    // Restores the language index, so later tests see the one they started with.
    SetLanguageIndex(language);
    TSelectionInfo customers;
    customers.number = 2;
    customers.name = QStringLiteral("Klanten");
    // Any other number shows its stored name unchanged.
    EXPECT_EQ(SelectionDisplayName(customers), QStringLiteral("Klanten"));
}

TEST_F(Selections, SearchResultsAddReplaceAndRemove)
{
    AddCategory(2, "Gent");
    // ConditionFields gives this module's searchable columns. ConditionsToSql turns one condition
    // row into SQL text plus bound values.
    const QList<TSearchField> fields = selections->ConditionFields();
    TSqlCondition gent;
    // Place equal to 'gent' matches contacts 1 ('Gent') and 5 ('gent'), so the comparison ignores
    // case.
    ASSERT_TRUE(ConditionsToSql(One(QStringLiteral("Place"), toEqual, QStringLiteral("gent")), fields, QString(), true, &gent));
    TSqlCondition positive;
    // Amount greater than 0 matches 1 (1.5), 2 (2.75) and 4 (10); 3 has no amount and 5 has -1.
    ASSERT_TRUE(ConditionsToSql(One(QStringLiteral("Amount"), coGreater, QStringLiteral("0")), fields, QString(), true, &positive));
    ASSERT_TRUE(selections->AddRecords(2, {2}));
    // Contact 2 is already a member, so adding the Gent matches adds only 1 and 5 and returns 2.
    // The stored count goes from 1 to 3.
    EXPECT_EQ(selections->AddWhere(2, gent), 2);
    EXPECT_EQ(StoredCount(2), 3);
    // Replacing: exactly the result's records remain, the count is theirs.
    EXPECT_EQ(selections->ReplaceWhere(2, positive), 3);
    // Replacing drops 5 and adds 4: membership becomes {1, 2, 4}, and aantal is set to that
    // result's size, 3.
    EXPECT_EQ(IdsWhere(MembersOfSelectionSql(QStringLiteral("LISTS"), 2)), Ids({1, 2, 4}));
    EXPECT_EQ(StoredCount(2), 3);
    // Of the Gent matches only 1 is still a member, so exactly one is removed.
    EXPECT_EQ(selections->RemoveWhere(2, gent), 1);
    EXPECT_EQ(IdsWhere(MembersOfSelectionSql(QStringLiteral("LISTS"), 2)), Ids({2, 4}));
    EXPECT_EQ(StoredCount(2), 2);
}

TEST_F(Selections, ActivatingIsAFilterOnTheMembershipPosition)
{
    AddCategory(3, "Drie");
    ASSERT_EQ(selections->AddRecords(3, {2, 5}), 2);
    TTable table;
    table.SetDatabase(db.get());
    table.SetTableName(QStringLiteral("Adressen"));
    // MembersOfSelectionFilter(3) tests the third character of LISTS; only contacts 2 and 5 have
    // it set.
    ASSERT_TRUE(table.SetFilter(MembersOfSelectionFilter(3)));
    ASSERT_TRUE(table.SetFiltered(true));
    ASSERT_TRUE(table.Open()) << table.LastError().toStdString();
    EXPECT_EQ(table.RecordCount(), 2);
    // Nothing is written: no INLIST flag, no membership change.
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT count(*) FROM Adressen WHERE INLIST <> 0")).toInt(), 0);
    ASSERT_TRUE(selections->RemoveRecords(3, {5}));
    // Refresh runs the filter again, so the removal made through TSelections shows in the open
    // table.
    ASSERT_TRUE(table.Refresh());
    EXPECT_EQ(table.RecordCount(), 1);
    EXPECT_EQ(table.FieldByName(QStringLiteral("nummer"))->AsInteger(), 2);
    // Turning the filter off brings back all five contacts.
    ASSERT_TRUE(table.SetFiltered(false));
    EXPECT_EQ(table.RecordCount(), 5);
}

TEST_F(Selections, AStoredCountThatDiffersIsCorrected)
{
    // The category starts with a stored count of 40 that matches no members.
    AddCategory(2, "Twee", 40);
    ASSERT_EQ(selections->AddRecords(2, {1, 2}), 2);
    // AddRecords adds the number of new members to the stored value instead of recounting, so 40 +
    // 2 gives 42.
    EXPECT_EQ(StoredCount(2), 42);
    // CorrectStoredCount counts the marked members, writes that number and returns it: 2.
    EXPECT_EQ(selections->CorrectStoredCount(2), 2);
    EXPECT_EQ(StoredCount(2), 2);
    // With the third argument true, the given 0 is written as the count; adding 0 would have left
    // 2.
    ASSERT_TRUE(selections->AdjustMemberCount(2, 0, true));
    EXPECT_EQ(StoredCount(2), 0);
    // A missing row changes nothing.
    EXPECT_TRUE(selections->AdjustMemberCount(9, 1));
    // AdjustMemberCount reported success on number 9 without creating its row.
    EXPECT_FALSE(selections->Find(9));
}

TEST_F(Selections, ADynamicSelectionFollowsEverySave)
{
    TSearchConditions gent = One(QStringLiteral("Place"), toEqual, QStringLiteral("GENT"));
    // Create with a filter and dynamic true fills the selection at once. Place equal to 'GENT'
    // matches contacts 1 and 5 regardless of case.
    const int number = selections->Create(QStringLiteral("Gent"), {}, Filter(gent), true);
    ASSERT_EQ(number, 2);
    EXPECT_EQ(IdsWhere(MembersOfSelectionSql(QStringLiteral("LISTS"), 2)), Ids({1, 5}));
    EXPECT_EQ(StoredCount(2), 2);

    TTable table;
    table.SetDatabase(db.get());
    table.SetTableName(QStringLiteral("Adressen"));
    // Runs before each post; when UpdateMembershipBeforePost fails, the post is aborted with
    // TSelections' last error.
    table.BeforePost = [this](TDataSet& record) {
        if (!selections->UpdateMembershipBeforePost(record))
            record.Abort(selections->LastError());
    };
    ASSERT_TRUE(table.Open());
    ASSERT_TRUE(table.Locate(QStringLiteral("nummer"), 2));
    ASSERT_TRUE(table.Edit());
    // Contact 2 now meets the condition: the hook sets its second character, making '01', and
    // raises the stored count to 3.
    table.FieldByName(QStringLiteral("Place"))->SetValue(QStringLiteral("gent"));
    ASSERT_TRUE(table.Post()) << table.LastError().toStdString();
    EXPECT_EQ(Lists(2), QStringLiteral("01"));
    EXPECT_EQ(StoredCount(2), 3);
    ASSERT_TRUE(table.Edit());
    // Leaving the condition clears the position again and lowers the count to 2.
    table.FieldByName(QStringLiteral("Place"))->SetValue(QStringLiteral("Brussel"));
    ASSERT_TRUE(table.Post());
    EXPECT_EQ(Lists(2), QStringLiteral("00"));
    EXPECT_EQ(StoredCount(2), 2);
    // Another field: nothing changes.
    ASSERT_TRUE(table.Edit());
    table.FieldByName(QStringLiteral("ComName"))->SetValue(QStringLiteral("Dubois"));
    ASSERT_TRUE(table.Post());
    EXPECT_EQ(StoredCount(2), 2);
}

TEST_F(Selections, RebuildingCoversEveryRecordAndAMissingFieldHasNoMembers)
{
    // Amount above 0 gives members 1, 2 and 4 at creation.
    const int number = selections->Create(QStringLiteral("Positief"), {}, Filter(One(QStringLiteral("Amount"), coGreater, QStringLiteral("0"))), true);
    ASSERT_EQ(number, 2);
    // Changed behind its back (another program, an import): a rebuild sets it right.
    Exec("UPDATE Adressen SET LISTS = '01' WHERE nummer = 5");
    Exec("UPDATE Adressen SET LISTS = '00' WHERE nummer = 1");
    // The rebuild evaluates every contact again: it clears 5's stray '1', restores 1's, and
    // recounts to 3.
    ASSERT_TRUE(selections->RebuildDynamicSelection(2));
    EXPECT_EQ(IdsWhere(MembersOfSelectionSql(QStringLiteral("LISTS"), 2)), Ids({1, 2, 4}));
    EXPECT_EQ(StoredCount(2), 3);

    // No contact can meet a condition on a column Adressen lacks, so the members and the stored
    // count both drop to 0.
    ASSERT_TRUE(selections->SetConditions(2, Filter(One(QStringLiteral("Removed"), toEqual, QStringLiteral("x")))));
    EXPECT_EQ(selections->MemberCount(2), 0);
    EXPECT_EQ(StoredCount(2), 0);
    // EvaluateDynamicSelections takes a LISTS string and a field getter and returns the string
    // that the dynamic conditions give. With every field null, selection 2's position is cleared.
    EXPECT_EQ(selections->EvaluateDynamicSelections(QStringLiteral("01"), [](const QString&) { return QVariant(); }),
              QStringLiteral("00"));
}

TEST_F(Selections, TheDynamicListIsReadAgainAfterAnotherProgramChangedIt)
{
    // The first read finds no dynamic selection; the loop below waits for this instance to read
    // the list again.
    ASSERT_EQ(selections->DynamicSelections().size(), 0);
    QString error;
    // A second connection to the same database file acts as the other program.
    auto other = TDatabase::Open(folder.file(QStringLiteral("admin.sqlite")), QString(), &error);
    ASSERT_TRUE(other) << error.toStdString();
    TSelections elsewhere(*other, 1);
    ASSERT_EQ(elsewhere.Create(QStringLiteral("Gent"), {}, Filter(One(QStringLiteral("Place"), toEqual, QStringLiteral("gent"))), true), 2);
    // Another program's commit is seen within the engine's check interval.
    QElapsedTimer wait;
    wait.start();
    // Polls every 50 ms for up to 2 seconds until this instance sees the new selection.
    while (selections->DynamicSelections().isEmpty() && wait.elapsed() < 2000)
        QThread::msleep(50);
    ASSERT_EQ(selections->DynamicSelections().size(), 1);
    EXPECT_EQ(selections->DynamicSelections().first().number, 2);
}

TEST_F(Selections, TwoProgramsAddingAtOnceKeepTrueCounts)
{
    AddCategory(2, "Samen");
    AddCategory(3, "Eigen");
    QString error;
    auto other = TDatabase::Open(folder.file(QStringLiteral("admin.sqlite")), QString(), &error);
    ASSERT_TRUE(other) << error.toStdString();
    TSelections second(*other, 1);
    // Overlapping additions from both sides, each program with its own selection active.
    for (int round = 0; round < 3; ++round) {
        selections->AddRecords(2, {1, 2, 3});
        second.AddRecords(2, {3, 4, 5});
        second.AddRecords(3, {1});
        selections->RemoveRecords(2, {1});
    }
    // After each round selection 2 holds 2, 3, 4 and 5. The stored count written through both
    // connections must equal those 4 members, not the sum of every add.
    EXPECT_EQ(StoredCount(2), selections->MemberCount(2));
    EXPECT_EQ(StoredCount(2), 4);
    EXPECT_EQ(StoredCount(3), 1);
    // Contact 1 ends outside selection 2 and inside 3: '001'.
    EXPECT_EQ(Lists(1), QStringLiteral("001"));
}
