/*
 * Tests the rules shared by the search wizard and the new selection dialog. They cover the name
 * check, the order in which the dialog refuses input and the limit on selections. They also cover
 * the list entries with captions and hints, reading a record's membership string, the conditions
 * summary, and adding, removing and re-filtering members. The plain tests work on TSelectionInfo
 * lists built by Info. The SelectionRulesDb tests use the fixture's database through a TSelections
 * for module 1.
 */
#include "selectionsfixture.h"

#include "foundation/translate.h"
#include "selections/filterstring.h"
#include "selections/selectionrules.h"
#include "selections/selections.h"
#include "selections/storesearchresult.h"

namespace {

// Only number, name and dynamic are filled; the other fields keep their defaults.
TSelectionInfo Info(int number, const char* name, bool dynamic = false)
{
    TSelectionInfo info;
    info.number = number;
    info.name = QString::fromUtf8(name);
    info.dynamic = dynamic;
    return info;
}

} // namespace

// The wizard and the new selection dialog share one name check: blanks around a name and
// letter case do not make it another name; selection 1 also goes by its language name.
TEST(SelectionRules, OneNameCheckForTheWizardAndTheDialog)
{
    // In this language selection 1 shows as ZR, so both ZR and its stored name count as taken.
    SetLanguageIndex(1);
    // The third name is stored with blanks around it and still matches a name typed without them.
    const QList<TSelectionInfo> existing{Info(1, "ZoekResultaat"), Info(2, "Klanten"), Info(3, "  Leveranciers ")};
    // Only blanks around a name are ignored, so "Klant en" is a different name; empty and blank
    // names are not taken here, since other checks refuse them.
    const struct { const char* name; bool taken; } cases[] = {
        {"Klanten", true},       {"KLANTEN", true},      {"  klanten  ", true},   {"Leveranciers", true},
        {"ZR", true},            {"zoekresultaat", true}, {"Klanten 2", false},   {"Klant en", false},
        {"", false},             {"   ", false},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(SelectionNameTaken(existing, name), c.taken) << c.name;
        // Both windows refuse exactly the names the check finds taken.
        EXPECT_EQ(NewSelectionRefusal(existing, name, true) == Translate(NL("Selectie met dezelfde naam bestaat al!")), c.taken)
            << c.name;
        // The dialog has its own refusal text, so each window is compared against its own message.
        EXPECT_EQ(NewSelectionDialogRefusal(existing, name, false, false, true)
                      == Translate(NL("Selectie met hetzelfde naam  bestaat al!")),
                  c.taken)
            << c.name;
    }
}

TEST(SelectionRules, DialogChecksInItsOrder)
{
    const QList<TSelectionInfo> existing{Info(2, "Klanten")};
    // The order is a blank name, then a taken name, then missing conditions (for dynamic
    // selections only), then a missing icon; an empty refusal means accepted.
    const struct { const char* name; bool dynamic; bool conditions; bool icon; const char* refusal; } cases[] = {
        {"", true, false, false, "Naam voor selectie is niet gedefinieerd!"},
        {"  ", false, true, true, "Naam voor selectie is niet gedefinieerd!"},
        {"klanten", true, false, false, "Selectie met hetzelfde naam  bestaat al!"},
        {"Nieuw", true, false, false, "Selectievoorwaarden zijn niet gedefinieerd!"},
        {"Nieuw", true, true, false, "Icoon is nog niet gedefinieerd!"},
        {"Nieuw", false, false, false, "Icoon is nog niet gedefinieerd!"},
        {"Nieuw", false, false, true, ""},
        {"Nieuw", true, true, true, ""},
    };
    for (const auto& c : cases) {
        const QString refusal = NewSelectionDialogRefusal(existing, QString::fromUtf8(c.name), c.dynamic, c.conditions, c.icon);
        // An empty C string in the table stands for no refusal.
        EXPECT_EQ(refusal, c.refusal[0] ? Translate(QString::fromUtf8(c.refusal)) : QString()) << c.name;
    }
}

TEST(SelectionRules, NewSelectionRefusedAtTheMaximum)
{
    // One below the limit still allows a new selection; at the limit it is refused.
    EXPECT_TRUE(NewSelectionLimitRefusal(kMaximumSelections - 1).isEmpty());
    EXPECT_EQ(NewSelectionLimitRefusal(kMaximumSelections), Translate(NL("Maximum aantal selecties is bereikt")));
}

TEST(SelectionRules, EntriesCarryKindAndHint)
{
    SetLanguageIndex(1);
    // Entry captions use the shown name, ZR for selection 1; the hint names the kind and puts the
    // name in angle brackets.
    const QList<TSelectionEntry> entries = SelectionEntries({Info(1, "ZoekResultaat"), Info(4, "Gent", true)});
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].caption, QStringLiteral("ZR"));
    EXPECT_EQ(entries[0].hint, QStringLiteral("Statische selectie: <ZR>"));
    EXPECT_EQ(entries[1].hint, QStringLiteral("Dynamische selectie: <Gent>"));
    // The kind line gives the same text without the angle brackets.
    EXPECT_EQ(SelectionKindLine(entries[1]), QStringLiteral("Dynamische selectie: Gent"));
}

TEST(SelectionRules, RecordListLeavesOutPositionsWithoutSelection)
{
    // Positions 2, 3 and 6 are "1"; no selection 3 exists (deleted, its column left behind).
    const QList<TSelectionInfo> existing{Info(6, "Zes"), Info(2, "Twee"), Info(4, "Vier")};
    // Positions count from 1, and entries come in number order, 2 before 6, whatever the order of
    // the existing list.
    const QList<TSelectionEntry> entries = RecordSelectionEntries(existing, QStringLiteral("011001"));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].number, 2);
    EXPECT_EQ(entries[1].number, 6);
    // An empty membership string gives no entries.
    EXPECT_TRUE(RecordSelectionEntries(existing, QString()).isEmpty());
}

class SelectionRulesDb : public SelectionsFixture
{
protected:
    void SetUp() override
    {
        SelectionsFixture::SetUp();
        selections = std::make_unique<TSelections>(*db, 1);
    }
    std::unique_ptr<TSelections> selections;
};

TEST_F(SelectionRulesDb, ConditionsSummaryOneLinePerRowWithTheJoinWord)
{
    SetLanguageIndex(1);
    TSearchConditions conditions;
    conditions.rows[0] = {QStringLiteral("Place"), 0, QStringLiteral("Gent")};
    // Row 1 is left empty and gives no line; operators 0 and 1 read as shown, and every line but
    // the last ends with the OR join word.
    conditions.rows[2] = {QStringLiteral("Visits"), 1, QStringLiteral("3")};
    conditions.useAnd = false;
    const QList<TSearchField> fields = Fields(false);
    const TSearchField* place = FindSearchField(fields, QStringLiteral("Place"));
    const TSearchField* visits = FindSearchField(fields, QStringLiteral("Visits"));
    ASSERT_TRUE(place && visits);
    EXPECT_EQ(ConditionsSummary(conditions, fields),
              (QStringList{QStringLiteral("<%1> gelijk aan \"Gent\" OF").arg(place->label),
                           QStringLiteral("<%1> groter dan \"3\"").arg(visits->label)}));
}

TEST_F(SelectionRulesDb, AllRowsOfTheViewMeanTheActiveSelectionsMembers)
{
    // Create returns the new selection's number, used as the target below.
    const int active = selections->Create(QStringLiteral("Actief"), {}, {}, false);
    const int target = selections->Create(QStringLiteral("Doel"), {}, {}, false);
    ASSERT_EQ(selections->AddRecords(active, {1, 4}), 2);
    TRecordsChoice all;
    all.all = true;
    // With an active selection, all means its members 1 and 4, so 2 are added.
    EXPECT_EQ(AddChosenRecords(*selections, target, active, all), 2);
    EXPECT_TRUE(IsMember(Lists(1), target));
    EXPECT_FALSE(IsMember(Lists(2), target));
    // Without an active selection the view is every record.
    EXPECT_EQ(AddChosenRecords(*selections, target, 0, all), 3);
    // Without an active selection all means the five contacts; 1 and 4 are already members, so 3
    // more are added, 5 stored.
    EXPECT_EQ(StoredCount(target), 5);

    TRecordsChoice marked;
    marked.ids = {4};
    // Only the marked record 4 is removed, leaving 4 members.
    EXPECT_EQ(RemoveChosenRecords(*selections, target, marked), 1);
    EXPECT_EQ(StoredCount(target), 4);
    EXPECT_EQ(RemoveChosenRecords(*selections, target, all), 4);
    EXPECT_EQ(StoredCount(target), 0);
    // The stored count and the member count agree at 0 after removing everyone.
    EXPECT_EQ(selections->MemberCount(target), 0);
    // The other selection keeps its members.
    EXPECT_EQ(selections->MemberCount(active), 2);
}

TEST_F(SelectionRulesDb, ChangingOnlyTheIconKeepsTheMembers)
{
    TSearchConditions gent;
    gent.rows[0] = {QStringLiteral("Place"), 0, QStringLiteral("Gent")};
    // A dynamic selection takes its members from the filter at once: contacts 1 and 5 in Gent.
    const int number = selections->Create(QStringLiteral("Gent"), QByteArray("a"), FilterStringOf(gent), true);
    ASSERT_GT(number, 0);
    EXPECT_EQ(StoredCount(number), 2);
    // A null filter pointer changes the icon only, and the two members stay.
    ASSERT_TRUE(ChangeSelection(*selections, number, QByteArray("b"), nullptr));
    EXPECT_EQ(selections->Find(number)->icon, QByteArray("b"));
    EXPECT_EQ(StoredCount(number), 2);

    TSearchConditions brugge;
    brugge.rows[0] = {QStringLiteral("Place"), 0, QStringLiteral("Brugge")};
    const QString filter = FilterStringOf(brugge);
    // An empty icon keeps the stored one, while the new filter refills the members.
    ASSERT_TRUE(ChangeSelection(*selections, number, QByteArray(), &filter));
    EXPECT_EQ(selections->Find(number)->icon, QByteArray("b"));
    // Only contact 4 is in Brugge, so contact 1 leaves the selection.
    EXPECT_EQ(StoredCount(number), 1);
    EXPECT_TRUE(IsMember(Lists(4), number));
    EXPECT_FALSE(IsMember(Lists(1), number));
}
