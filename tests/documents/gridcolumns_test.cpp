/*
 * Tests how grid column layouts are loaded from a folder's ini files, turned into ordered and
 * captioned columns, and toggled field by field. Each layout line reads
 * "position|field|width|caption|", and a position of -1 hides that field. Each test first points
 * the program folder at an empty temporary home, so any default layout comes from the shipped
 * resources. The `admin` folder holds the layout files that the tests write and read.
 */
#include "documents/gridcolumns.h"

#include "common/testfolder.h"
#include "foundation/homefolder.h"
#include "foundation/textfile.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace {

// Reduces columns to their field numbers, so one assertion can compare a whole layout and its
// order.
QList<int> Fields(const QList<GridColumn>& columns)
{
    QList<int> fields;
    for (const GridColumn& column : columns)
        fields.append(column.field);
    return fields;
}

class GridColumnsTest : public ::testing::Test
{
protected:
    void SetUp() override { SetProgramFolder(home.path()); }
    // Clears the program folder so the next test does not inherit this test's temporary home.
    void TearDown() override { SetProgramFolder(QString()); }

    QString Folder() const { return admin.path(); }
    void Write(const QString& name, const QStringList& lines) const
    {
        // A failed ASSERT here only returns from this helper, so the calling test keeps running.
        ASSERT_TRUE(SaveTextLines(admin.file(name), lines));
    }

    TestFolder home;    // no install folder: the shipped resources give the default
    TestFolder admin;
};

TEST_F(GridColumnsTest, AMissingFileIsMadeFromTheShippedOneForEachKind)
{
    const QList<GridLayoutLine> sales = LoadGridLayout(Folder(), false);
    EXPECT_TRUE(QFileInfo::exists(admin.file(QStringLiteral("sgfact.ini"))));
    // The purchase file is only made when the purchase layout is first loaded, so each kind has
    // its own file.
    EXPECT_FALSE(QFileInfo::exists(admin.file(QStringLiteral("sgfactA.ini"))));
    EXPECT_EQ(Fields(BuildGridColumns(sales, QStringLiteral("EUR"))), QList<int>({1, 2, 3, 5, 6, 9}));

    const QList<GridLayoutLine> purchase = LoadGridLayout(Folder(), true);
    EXPECT_TRUE(QFileInfo::exists(admin.file(QStringLiteral("sgfactA.ini"))));
    // Purchase invoices show the depreciation too.
    EXPECT_EQ(Fields(BuildGridColumns(purchase, QStringLiteral("EUR"))), QList<int>({1, 2, 3, 5, 6, 9, 7, 8}));
    // What was made reads back the same.
    EXPECT_EQ(Fields(BuildGridColumns(LoadGridLayout(Folder(), false), QStringLiteral("EUR"))),
              QList<int>({1, 2, 3, 5, 6, 9}));
}

TEST_F(GridColumnsTest, ColumnsFollowThePositionsAndPricesAreCaptionedWithTheCurrency)
{
    // Positions 0, 1 and 2 give the order Product (2), then 9, then 3. The line at -1 drops field
    // 1. Price captions become the currency code, and field 9 adds "i".
    Write(QStringLiteral("sgfact.ini"), {QStringLiteral("2|3|70|Prijs|"), QStringLiteral("0|2|200|Product|"),
                                         QStringLiteral("-1|1|50|Aantal|"), QStringLiteral("1|9|90|Prijs (BTWi)|")});
    const QList<GridColumn> columns = BuildGridColumns(LoadGridLayout(Folder(), false), QStringLiteral("USD"));
    EXPECT_EQ(Fields(columns), QList<int>({2, 9, 3}));
    EXPECT_EQ(columns.at(0).caption, QStringLiteral("Product"));
    EXPECT_EQ(columns.at(1).caption, QStringLiteral("USDi"));
    EXPECT_EQ(columns.at(2).caption, QStringLiteral("USD"));
    EXPECT_EQ(columns.at(2).width, 70);
}

TEST_F(GridColumnsTest, EveryColumnHiddenShowsThemAllInFileOrder)
{
    // With no line given a position, the columns come out in file order and none is dropped.
    Write(QStringLiteral("sgfact.ini"), {QStringLiteral("-1|2|200|Product|"), QStringLiteral("-1|1|50|Aantal|"),
                                         QStringLiteral("-1|6|55|Korting|")});
    EXPECT_EQ(Fields(BuildGridColumns(LoadGridLayout(Folder(), false), QStringLiteral("EUR"))),
              QList<int>({2, 1, 6}));
}

TEST_F(GridColumnsTest, ADamagedFileFallsBackToTheDefault)
{
    // The cases are an empty file, unparsable lines, a layout without field 2 and an unknown field
    // 44. Each one must give the default fields.
    const QList<QStringList> damaged = {
        {},
        {QStringLiteral("garbage"), QStringLiteral("x|y|z|")},
        {QStringLiteral("0|1|50|Aantal|")},             // no description to type a code into
        {QStringLiteral("0|44|50|Nothing|")},
    };
    for (const QStringList& lines : damaged) {
        Write(QStringLiteral("sgfact.ini"), lines);
        EXPECT_EQ(Fields(BuildGridColumns(LoadGridLayout(Folder(), false), QStringLiteral("EUR"))),
                  QList<int>({1, 2, 3, 5, 6, 9}))
            << lines.join(u'/').toStdString();
    }
}

TEST_F(GridColumnsTest, ToggleHidesAShownFieldAndAppendsAHiddenOneKeepingTheGridsOrderAndWidths)
{
    const QList<GridLayoutLine> lines = DefaultGridLayout(false);
    // The user moved the price in front and widened the quantity.
    const QList<int> shown = {3, 1, 2, 5, 6, 9};
    const QList<int> widths = {80, 64, 250, 45, 55, 80};

    // Field 4 is hidden, so it is appended after the user's order. The widths come from the grid,
    // so field 1 keeps 64 and not the default.
    const QList<GridLayoutLine> withEuro = ToggleGridColumn(lines, shown, widths, 4);
    EXPECT_EQ(Fields(BuildGridColumns(withEuro, QStringLiteral("EUR"))), QList<int>({3, 1, 2, 5, 6, 9, 4}));
    for (const GridLayoutLine& line : withEuro) {
        if (line.field == 1) {
            EXPECT_EQ(line.width, 64);
        }
    }
    // Field 5 is shown, so toggling it removes it and leaves the rest in order.
    const QList<GridLayoutLine> withoutVat = ToggleGridColumn(lines, shown, widths, 5);
    EXPECT_EQ(Fields(BuildGridColumns(withoutVat, QStringLiteral("EUR"))), QList<int>({3, 1, 2, 6, 9}));

    // A saved layout must load back with the same order.
    ASSERT_TRUE(SaveGridLayout(Folder(), false, withEuro));
    EXPECT_EQ(Fields(BuildGridColumns(LoadGridLayout(Folder(), false), QStringLiteral("EUR"))),
              QList<int>({3, 1, 2, 5, 6, 9, 4}));
}

} // namespace
