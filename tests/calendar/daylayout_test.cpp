/*
 * Tests LayOutDays, which turns a list of dates and each date's appointments into a grid of rows
 * and columns for a day view. The checks cover how many rows each hour gets, where each
 * appointment lands, which row opens first, and how the pixel width is split into columns.
 * Positions are then read back through HourOfRow and ItemAt.
 */
#include "calendar/daylayout.h"

#include <gtest/gtest.h>

namespace {

// Builds an appointment on one fixed day whose subject is its own hour and minute, so items can be
// told apart.
TAppointment At(int hour, int minute = 0)
{
    TAppointment a;
    a.date = QDate(2026, 12, 14);
    a.time = QTime(hour, minute);
    a.subject = QStringLiteral("%1:%2").arg(hour).arg(minute);
    return a;
}

const QList<QDate> kTwoDays{QDate(2026, 12, 14), QDate(2026, 12, 15)};

} // namespace

TEST(DayLayout, LinesPerHourFollowTheScreenAndTheBusiestDay)
{
    struct Case
    {
        int screen;
        int officeLines;
    };
    // Each screen width maps to 1, 2 or 3 lines per office hour, and hour 9 always gets 3 because
    // the first day holds three appointments then. The expected row count reads as one leading
    // row, eight one-line hours before 8, four after 19, eleven office hours at officeLines each,
    // and three rows for nine. At 800 that is 1 + 8 + 4 + 22 + 3 = 38.
    for (const Case& c : {Case{640, 1}, Case{800, 2}, Case{1024, 3}}) {
        // Three at nine on the first day, one on the other.
        const TDayLayout layout = LayOutDays(kTwoDays, {{At(9), At(9, 15), At(9, 30)}, {At(9)}}, c.screen, 800, 30, true);
        EXPECT_EQ(layout.linesPerHour.at(7), 1);
        EXPECT_EQ(layout.linesPerHour.at(8), c.officeLines);
        EXPECT_EQ(layout.linesPerHour.at(9), 3) << c.screen;
        EXPECT_EQ(layout.linesPerHour.at(20), 1);
        EXPECT_EQ(layout.firstRowOfHour.at(9), 1 + 8 + c.officeLines);
        EXPECT_EQ(layout.rowCount, 1 + 8 + 4 + (12 - 1) * c.officeLines + 3) << c.screen;
        ASSERT_EQ(layout.items.size(), 4);
        // The 09:30 item is third within its hour, so its row is two below the hour's first row.
        EXPECT_EQ(layout.items.at(2).position, 2);
        EXPECT_EQ(layout.items.at(2).row, layout.firstRowOfHour.at(9) + 2);
        // The second day's item sits in column 2 and the first day's in column 1, as ItemAt below
        // confirms.
        EXPECT_EQ(layout.items.at(3).column, 2);
        EXPECT_EQ(layout.items.at(3).row, layout.firstRowOfHour.at(9));
        EXPECT_EQ(layout.HourOfRow(layout.firstRowOfHour.at(9) + 2), 9);
        EXPECT_EQ(layout.HourOfRow(layout.firstRowOfHour.at(10)), 10);
        EXPECT_EQ(layout.ItemAt(1, layout.firstRowOfHour.at(9) + 1)->appointment.time, QTime(9, 15));
    }
}

TEST(DayLayout, FirstVisibleRow)
{
    struct Case
    {
        QList<TAppointment> day;
        int firstVisible;
    };
    const Case cases[] = {
        {{}, 9},                       // nothing: row 9
        {{At(2)}, 3},                  // an early one is shown
        {{At(7)}, 8},
        {{At(10), At(14)}, 9},
        {{At(22)}, 0},                 // far down: scrolled so the last is on screen
    };
    for (const Case& c : cases) {
        const TDayLayout layout = LayOutDays({QDate(2026, 12, 14)}, {c.day}, 1024, 800, 20, true);
        // A 0 in the table marks a computed case: the last item's row must sit at the bottom of
        // the 20 visible rows set by the third numeric argument. An early 02:00 item opens at row
        // 3, which is one leading row plus hours 0 and 1.
        const int expected = c.firstVisible ? c.firstVisible : layout.items.last().row - 20 + 1;
        EXPECT_EQ(layout.firstVisibleRow, expected) << c.day.size();
    }
}

TEST(DayLayout, ColumnWidthsNeverBelowOnePixel)
{
    // With 805 pixels the hour column takes 84 and the two day columns differ by one pixel;
    // passing false narrows the hour column to 40.
    TDayLayout layout = LayOutDays(kTwoDays, {{}, {}}, 1024, 805, 20, true);
    EXPECT_EQ(layout.columnWidths, (QVector<int>{84, 359, 360}));
    layout = LayOutDays(kTwoDays, {{}, {}}, 1024, 805, 20, false);
    EXPECT_EQ(layout.columnWidths.first(), 40);
    QList<QDate> many;
    QList<QList<TAppointment>> empty;
    for (int i = 0; i < 60; ++i) {
        many << QDate(2026, 1, 1).addDays(i);
        empty << QList<TAppointment>{};
    }
    // 120 pixels cannot give sixty days a whole pixel each beside an hour column, yet each of the
    // 61 columns must still be at least one wide.
    layout = LayOutDays(many, empty, 1024, 120, 20, true);
    ASSERT_EQ(layout.columnWidths.size(), 61);
    for (int width : layout.columnWidths)
        EXPECT_GE(width, 1);
}
