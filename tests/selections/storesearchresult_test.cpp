/*
 * Tests storing a search result as a selection: when the search wizard is wanted, which refusal a
 * new selection name gets, the cap on selections, removing a result from a selection, and the
 * selection icon's trip through a bitmap. Each fixture test starts from SelectionsFixture's
 * database with a new TSelections over it. AddCategories inserts numbered rows named S<n> into
 * categorieA so that selections exist before the call under test. The icon test needs no database
 * and is a plain TEST.
 */
#include "selectionsfixture.h"

#include "foundation/settingsfile.h"
#include "selections/filterstring.h"
#include "selections/selectionicon.h"
#include "selections/selections.h"
#include "selections/storesearchresult.h"

class SearchResultStore : public SelectionsFixture
{
protected:
    void SetUp() override
    {
        SelectionsFixture::SetUp();
        // Made after the base SetUp so that *db already exists; gtest builds a new fixture per
        // test, so every test gets its own TSelections.
        selections = std::make_unique<TSelections>(*db, 1);
    }
    // Inserts one row per number from 'from' to 'to' inclusive, named S plus the number, with
    // aantal and dyna zero; from greater than to inserts nothing. AddCategories(2, 2) gives the
    // single row cnr 2 named S2.
    void AddCategories(int from, int to)
    {
        for (int number = from; number <= to; ++number)
            Exec("INSERT INTO categorieA (cnr, categorie, aantal, dyna) VALUES (?, ?, 0, 0)",
                 {number, QStringLiteral("S%1").arg(number)});
    }

    std::unique_ptr<TSelections> selections;
};

TEST_F(SearchResultStore, TheWizardFollowsOnlySearchesOfContactsAndProductsWhenAskedFor)
{
    const QString ini = folder.file(QStringLiteral("ovra.ini"));
    // A missing key counts as true: by default no wizard.
    EXPECT_FALSE(SearchWizardWanted(ini, 1, 5));
    // The setting is stored inverted: turning the wizard on writes DONTSHOWZOEKEN as FALSE.
    ASSERT_TRUE(SetSearchWizardShownAfterSearch(ini, true));
    EXPECT_EQ(ReadSetting(ini, QStringLiteral("DONTSHOWZOEKEN")), QStringLiteral("FALSE"));
    // With the wizard on, contexts 1 and 6 want it when there is at least one row; zero rows, and
    // contexts 5, 7 and 100, do not.
    const struct { int context; int rows; bool wanted; } cases[] = {
        {1, 5, true}, {6, 1, true}, {1, 0, false}, {5, 5, false}, {7, 5, false}, {100, 5, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchWizardWanted(ini, c.context, c.rows), c.wanted) << c.context << " " << c.rows;
    // Turning it off writes TRUE, and the wizard then stays away even for context 1 with 5 rows,
    // which wanted it above.
    ASSERT_TRUE(SetSearchWizardShownAfterSearch(ini, false));
    EXPECT_EQ(ReadSetting(ini, QStringLiteral("DONTSHOWZOEKEN")), QStringLiteral("TRUE"));
    EXPECT_FALSE(SearchWizardWanted(ini, 1, 5));
}

TEST_F(SearchResultStore, ANewSelectionIsRefusedForTheFirstReasonInOrder)
{
    AddCategories(2, 2);
    // Selection 1 is stored as ZoekResultaat; the cases show it is also matched under its shown
    // name zr.
    Exec("INSERT INTO categorieA (cnr, categorie, aantal, dyna) VALUES (1, 'ZoekResultaat', 0, 0)");
    Exec("UPDATE categorieA SET categorie = 'Klanten' WHERE cnr = 2");
    // The list is read once, after both rows are in place, and every case checks against it.
    const QList<TSelectionInfo> existing = selections->List();
    const QString noIcon = QStringLiteral("Icoon is nog niet gedefinieerd!");
    const QString taken = QStringLiteral("Selectie met dezelfde naam bestaat al!");
    const QString noName = QStringLiteral("Geef naam voor selectie");
    // Names compare without case and with outer spaces trimmed, as KLANTEN and '  klanten ' show.
    // A blank name is refused for lacking a name only once the icon is there. An empty expected
    // refusal means the name is accepted.
    const struct { const char* name; bool icon; QString refusal; } cases[] = {
        {"Klanten", false, noIcon}, // the icon is checked first
        {"", false, noIcon},
        {"KLANTEN", true, taken},
        {"  klanten ", true, taken},
        {"zr", true, taken},        // selection 1 under its shown name
        {"zoekresultaat", true, taken},
        {"", true, noName},
        {"   ", true, noName},
        {"Klanten Gent", true, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NewSelectionRefusal(existing, QString::fromUtf8(c.name), c.icon), c.refusal) << c.name;
}

// The selections page has room for 252 selections besides "Alles": the 253rd is refused in
// the transaction that would make it, so two programs cannot both pass the limit.
TEST_F(SearchResultStore, NoSelectionBeyondTheMaximum)
{
    // Fills categorieA up to one below the cap, so the next Create lands exactly on it.
    AddCategories(1, kMaximumSelections - 1);
    QString error;
    // The returned value equals kMaximumSelections, the number after the filled rows; a refused
    // Create returns 0 and fills error.
    EXPECT_EQ(selections->Create(QStringLiteral("Laatste"), {}, {}, false, &error), kMaximumSelections);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(selections->Create(QStringLiteral("Te veel"), {}, {}, false, &error), 0);
    EXPECT_EQ(error, QStringLiteral("Maximum aantal selecties is bereikt"));
    // The refused Create left no row behind.
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT count(*) FROM categorieA")).toInt(), kMaximumSelections);
    // StoreSearchResult passes on the same refusal through its outcome, with neither ok nor
    // created set.
    const TResultOutcome outcome = StoreSearchResult(*selections, {}, {0, QStringLiteral("Nog een"), {}, false},
                                                     QStringLiteral("Contacten"));
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.created);
    EXPECT_EQ(outcome.message, QStringLiteral("Maximum aantal selecties is bereikt"));
}

TEST_F(SearchResultStore, RemovingCountsOnlyRealMembers)
{
    AddCategories(2, 2);
    ASSERT_EQ(selections->AddRecords(2, {1, 2, 3}), 3);
    // The result matches nummer 2, 3 and 4. Only 2 and 3 are members of selection 2, so the
    // removal counts 2 and leaves member 1.
    const TSqlCondition result{QStringLiteral("nummer IN (2, 3, 4)"), {}};
    EXPECT_TRUE(CanRemoveResultFrom(*selections, 2));
    const TResultOutcome outcome = RemoveSearchResult(*selections, 2, result, QStringLiteral("Contacten"));
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.count, 2);
    EXPECT_EQ(outcome.message, QStringLiteral("<2> Contacten werden verwijderd uit de selectie <S2>"));
    // Both the stored count and the member count drop from 3 to 1.
    EXPECT_EQ(StoredCount(2), 1);
    EXPECT_EQ(selections->MemberCount(2), 1);
}

TEST_F(SearchResultStore, OnlyAStaticActiveSelectionGivesUpResults)
{
    AddCategories(2, 2);
    const int dynamic = selections->Create(QStringLiteral("Gent"), {}, FilterStringOf(One(QStringLiteral("Place"), 0, QStringLiteral("Gent"))), true);
    ASSERT_GT(dynamic, 0);
    // Number 0, a dynamic selection made with a filter, and 9, which has no row, are all refused;
    // only the static S2 passes.
    EXPECT_FALSE(CanRemoveResultFrom(*selections, 0));
    EXPECT_FALSE(CanRemoveResultFrom(*selections, dynamic));
    EXPECT_FALSE(CanRemoveResultFrom(*selections, 9));
    EXPECT_TRUE(CanRemoveResultFrom(*selections, 2));
}

TEST(SelectionIcon, StoredOnGreyAndShownWithGreyTransparent)
{
    // A red diagonal on a transparent 32x32 image, so corner pixels show what becomes of
    // transparency.
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    for (int i = 8; i < 24; ++i)
        icon.setPixel(i, i, qRgb(200, 0, 0));
    const QByteArray ima = SelectionIconBitmap(icon);
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(ima, "BMP"));
    EXPECT_EQ(stored.size(), QSize(32, 32));
    // Alpha is ORed away so that only the colour is compared, whatever alpha the loaded BMP
    // carries: transparency is stored as grey 808080.
    EXPECT_EQ(stored.pixel(0, 0) | 0xFF000000, 0xFF808080);
    EXPECT_EQ(stored.pixel(10, 10) | 0xFF000000, qRgb(200, 0, 0));
    const QImage shown = SelectionIconImage(ima);
    // On showing, the grey becomes fully transparent again, while the red stays opaque.
    EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
    EXPECT_EQ(shown.pixel(10, 10), qRgb(200, 0, 0));
    // An empty image gives an empty array, and bytes that are not a picture give a null image.
    EXPECT_TRUE(SelectionIconBitmap(QImage()).isEmpty());
    EXPECT_TRUE(SelectionIconImage(QByteArray("not a picture")).isNull());
}
