/*
 * Drives the month view through real mouse and key events and through its public selection and
 * ring API. The fixture sizes the view to its minimum so a single month block is laid out, shows
 * December 2026 and clears the selection, so every test starts from the same empty state. Centre
 * turns a date into a pixel inside its cell by going date to cell index to cell origin in the
 * view's own geometry, and Click sends a left click there. The tests cover clicks with modifiers,
 * dragging, paging, key moves, rings and painting.
 */
#include "calendar/windows/monthview.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

// One month block, showing December 2026 (starts on a Tuesday).
class MonthView : public ::testing::Test
{
protected:
    // Resizing before show makes the first layout use the minimum size; the assertion on one month
    // guards every cell index and point below, which assume one block of 42 cells.
    void SetUp() override
    {
        view.resize(view.minimumSize());
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_EQ(view.Geometry().Months(), 1);
        // December 2026 starts on a Tuesday, so cells 0 and 1 are empty and the 1st sits in cell
        // 2, the 8th in cell 9.
        view.ShowFrom(QDate(2026, 12, 1));
        view.ClearSelection();
    }
    // Adding half a cell to the origin keeps the point away from the cell borders, so rounding in
    // the geometry cannot move a click into a neighbour.
    QPoint Centre(const QDate& date) const
    {
        const QPoint origin = view.Geometry().CellOrigin(view.CellOfDate(date));
        return origin + QPoint(view.Geometry().cellWidth / 2, view.Geometry().cellHeight / 2);
    }
    void Click(const QDate& date, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(&view, Qt::LeftButton, modifiers, Centre(date));
    }
    tCalenderMatrix view;
};

// Both ends are included; a from larger than to yields an empty list.
QList<QDate> Days(int from, int to)
{
    QList<QDate> days;
    for (int d = from; d <= to; ++d)
        days << QDate(2026, 12, d);
    return days;
}

} // namespace

// Each step builds on the one before: the shift-click extends from the 8th, the control-click then
// takes the 9th out of that range, and the next control-click adds the 20th as the fourth entry.
TEST_F(MonthView, ClicksSelectDaysRangesAndToggles)
{
    QSignalSpy changed(&view, &tMatrix::changed);
    Click(QDate(2026, 12, 8));
    EXPECT_EQ(view.SelectedDates(), Days(8, 8));
    EXPECT_EQ(changed.count(), 1);
    Click(QDate(2026, 12, 11), Qt::ShiftModifier);
    EXPECT_EQ(view.SelectedDates(), Days(8, 11));
    Click(QDate(2026, 12, 9), Qt::ControlModifier);
    EXPECT_EQ(view.SelectedDates(), (QList<QDate>{QDate(2026, 12, 8), QDate(2026, 12, 10), QDate(2026, 12, 11)}));
    Click(QDate(2026, 12, 20), Qt::ControlModifier);
    EXPECT_EQ(view.SelectedCount(), 4);
    EXPECT_EQ(view.SelectedDate(3), QDate(2026, 12, 20));
    // A plain click: that day alone.
    Click(QDate(2026, 12, 31));
    EXPECT_EQ(view.SelectedDates(), Days(31, 31));
    // Empty cells (before the 1st) take no click.
    QTest::mouseClick(&view, Qt::LeftButton, {}, view.Geometry().CellOrigin(0) + QPoint(2, 2));
    EXPECT_EQ(view.SelectedDates(), Days(31, 31));
}

TEST_F(MonthView, DraggingSelectsTheRange)
{
    QTest::mousePress(&view, Qt::LeftButton, {}, Centre(QDate(2026, 12, 14)));
    // The move is built by hand so its buttons carry Qt::LeftButton, which tells the view the
    // button is still held between press and release.
    QMouseEvent move(QEvent::MouseMove, Centre(QDate(2026, 12, 17)), view.mapToGlobal(Centre(QDate(2026, 12, 17))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, Centre(QDate(2026, 12, 17)));
    EXPECT_EQ(view.SelectedDates(), Days(14, 17));
}

// The 24th is selected and ringed before paging; after the page the selection is expected to
// survive while the ring on that day is gone, and rangeChanged fires exactly once.
TEST_F(MonthView, PageDownFromDecemberKeepsTheSelection)
{
    Click(QDate(2026, 12, 24));
    QSignalSpy range(&view, &tMatrix::rangeChanged);
    view.SetRingColour(Qt::gray, true, QDate(2026, 12, 24));
    QTest::keyClick(&view, Qt::Key_PageDown);
    EXPECT_EQ(view.FirstShownDate(), QDate(2027, 1, 1));
    EXPECT_EQ(view.LastShownDate(), QDate(2027, 1, 31));
    EXPECT_EQ(range.count(), 1);
    EXPECT_EQ(view.SelectedDates(), Days(24, 24));
    EXPECT_FALSE(view.RingColour(QDate(2026, 12, 24)).isValid());   // the rings are set again
    QTest::keyClick(&view, Qt::Key_PageUp);
    EXPECT_EQ(view.FirstShownDate(), QDate(2026, 12, 1));
    // A click near the left end of the title strip turns back too.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(5, 3));
    EXPECT_EQ(view.FirstShownDate(), QDate(2026, 11, 1));
    EXPECT_EQ(view.SelectedDates(), Days(24, 24));
}

// The steps run in order from a single selection on 31 December; each checks the one selected date
// and which month is shown, so leaving the shown month scrolls the view to the month of the new
// date.
TEST_F(MonthView, KeysMoveASingleSelection)
{
    Click(QDate(2026, 12, 31));
    struct Step
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        QDate date;
        QDate firstShown;
    };
    const Step steps[] = {
        {Qt::Key_Left, {}, QDate(2026, 12, 30), QDate(2026, 12, 1)},
        {Qt::Key_Right, {}, QDate(2026, 12, 31), QDate(2026, 12, 1)},
        {Qt::Key_Right, {}, QDate(2027, 1, 1), QDate(2027, 1, 1)},     // into the next month
        {Qt::Key_Up, {}, QDate(2026, 12, 25), QDate(2026, 12, 1)},
        {Qt::Key_Down, {}, QDate(2027, 1, 1), QDate(2027, 1, 1)},
        {Qt::Key_End, {}, QDate(2027, 1, 31), QDate(2027, 1, 1)},
        {Qt::Key_Home, {}, QDate(2027, 1, 1), QDate(2027, 1, 1)},
        {Qt::Key_End, Qt::ControlModifier, QDate(2027, 1, 31), QDate(2027, 1, 1)},
        {Qt::Key_Home, Qt::ControlModifier, QDate(2027, 1, 1), QDate(2027, 1, 1)},
    };
    for (const Step& s : steps) {
        // The key is stored as an int in the step table, so it is cast back to Qt::Key here.
        QTest::keyClick(&view, Qt::Key(s.key), s.modifiers);
        EXPECT_EQ(view.SelectedDates(), QList<QDate>{s.date}) << s.key;
        EXPECT_EQ(view.FirstShownDate(), s.firstShown) << s.key;
    }
}

// SelectDate adds to the selection rather than replacing it, so two calls leave two dates; an
// invalid date is refused and leaves the count alone.
TEST_F(MonthView, SelectingDatesAndRings)
{
    EXPECT_TRUE(view.SelectDate(QDate(2026, 12, 5)));
    EXPECT_TRUE(view.SelectDate(QDate(2026, 12, 6)));
    EXPECT_FALSE(view.SelectDate(QDate()));
    EXPECT_EQ(view.SelectedCount(), 2);
    view.SetRingColour(QColor(174, 174, 255), false, QDate(2026, 12, 5));
    EXPECT_EQ(view.RingColour(QDate(2026, 12, 5)), QColor(174, 174, 255));
    // Setting an invalid colour with the second argument true is expected to clear the ring, so
    // RingColour then reports an invalid colour.
    view.SetRingColour(QColor(), true, QDate(2026, 12, 5));
    EXPECT_FALSE(view.RingColour(QDate(2026, 12, 5)).isValid());
    EXPECT_EQ(view.DateAt(Centre(QDate(2026, 12, 9))), QDate(2026, 12, 9));
    view.SetDropHighlight(QDate(2026, 12, 9));
    // The grab makes the view paint once with rings, the drop highlight and a selection present;
    // nothing is compared against the image.
    view.grab();   // paints with rings, highlight and selection
}
