#pragma once

#include <QDate>
#include <QPoint>

// The month view's arithmetic, window-free: months as blocks of 7 columns (Sunday to Saturday)
// by 6 rows = 42 cells, numbered block by block, row by row.

inline constexpr int kMonthColumns = 7;
inline constexpr int kMonthRows = 6;
inline constexpr int kCellsPerMonth = kMonthColumns * kMonthRows;

// Sunday 1 ... Saturday 7.
int SundayWeekday(const QDate& date);

// The cell of a date when the view starts with the month of firstShown (may lie outside the
// months shown, or be negative).
int CellOfDate(const QDate& firstShown, const QDate& date);
// The date of a cell, invalid for a cell before the 1st or after the last day of its month.
QDate DateOfCell(const QDate& firstShown, int cell);

// The layout of blocks for a control size and font height.
struct TMonthGeometry
{
    int across = 1;          // blocks side by side
    int down = 1;            // blocks one under the other
    int cellWidth = 0;
    int cellHeight = 0;
    int headerHeight = 0;    // also the offset of the first block
    int gapX = 0;            // between blocks across
    int gapY = 0;            // from one block's cells to the next block's cells
    int titleHeight = 0;     // the month title strip within the header

    int Months() const { return across * down; }
    // The cell under a point, or -1 in a gap, a header or outside.
    int CellAt(const QPoint& point) const;
    // The top-left corner of a cell.
    QPoint CellOrigin(int cell) const;
    // Where block b's header starts.
    QPoint BlockOrigin(int block) const;
};
TMonthGeometry MonthGeometry(int width, int height, int fontHeight);
