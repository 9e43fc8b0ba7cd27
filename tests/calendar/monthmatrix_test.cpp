#include "calendar/monthmatrix.h"

#include <gtest/gtest.h>

TEST(MonthMatrix, CellsAndDates)
{
    // March 2026 starts on a Sunday, August 2026 on a Saturday.
    const QDate march(2026, 3, 1);
    const QDate august(2026, 8, 1);
    ASSERT_EQ(SundayWeekday(march), 1);
    ASSERT_EQ(SundayWeekday(august), 7);

    struct Case
    {
        QDate firstShown;
        int cell;
        QDate date;   // invalid: an empty cell
    };
    const Case cases[] = {
        {march, 0, QDate(2026, 3, 1)},      {march, 30, QDate(2026, 3, 31)},   {march, 31, QDate()},
        {march, 41, QDate()},               {august, 0, QDate()},              {august, 5, QDate()},
        {august, 6, QDate(2026, 8, 1)},     {august, 36, QDate(2026, 8, 31)},  {august, 37, QDate()},
        // The next month, and the one before (negative cells).
        {march, 42 + 3, QDate(2026, 4, 1)}, {march, -42 + 0, QDate(2026, 2, 1)},
        // December to January of the next year.
        {QDate(2026, 12, 1), 42 + 5, QDate(2027, 1, 1)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateOfCell(c.firstShown, c.cell), c.date) << c.cell;
        if (c.date.isValid()) {
            EXPECT_EQ(CellOfDate(c.firstShown, c.date), c.cell) << c.date.toString().toStdString();
        }
    }
    // Every day of three years maps to its cell and back.
    for (QDate d(2025, 1, 1); d < QDate(2028, 1, 1); d = d.addDays(1))
        ASSERT_EQ(DateOfCell(QDate(2025, 1, 1), CellOfDate(QDate(2025, 1, 1), d)), d);
}

TEST(MonthMatrix, GeometryAndPoints)
{
    // Font height 11: minimum cell 22 x 15, header 33.
    TMonthGeometry one = MonthGeometry(160, 130, 11);
    EXPECT_EQ(one.across, 1);
    EXPECT_EQ(one.down, 1);
    EXPECT_EQ(one.cellWidth, 22);
    EXPECT_EQ(one.cellHeight, 16);
    EXPECT_EQ(one.headerHeight, 33);
    EXPECT_EQ(one.CellAt(QPoint(5, 10)), -1);            // in the header
    EXPECT_EQ(one.CellAt(QPoint(0, 33)), 0);
    EXPECT_EQ(one.CellAt(QPoint(22 * 6 + 1, 33 + 16 * 5 + 1)), 41);
    EXPECT_EQ(one.CellAt(QPoint(22 * 7, 40)), -1);       // right of the block

    TMonthGeometry two = MonthGeometry(340, 300, 11);
    EXPECT_EQ(two.across, 2);
    EXPECT_EQ(two.down, 2);
    EXPECT_EQ(two.cellWidth, (340 - 6 + 3) / 14);
    EXPECT_EQ(two.gapX, (340 - 14 * two.cellWidth) / 1);
    EXPECT_EQ(two.Months(), 4);
    for (int cell : {0, 6, 41, 42, 50, 83, 84, 125, 126, 167}) {
        const QPoint origin = two.CellOrigin(cell);
        EXPECT_EQ(two.CellAt(origin + QPoint(1, 1)), cell) << cell;
    }
    // Between the blocks: no cell.
    EXPECT_EQ(two.CellAt(QPoint(7 * two.cellWidth + 1, 40)), two.gapX > 1 ? -1 : 42);
    // Tiny controls still get one block of the minimum size.
    const TMonthGeometry tiny = MonthGeometry(10, 10, 11);
    EXPECT_EQ(tiny.Months(), 1);
    EXPECT_EQ(tiny.cellWidth, 22);
}
