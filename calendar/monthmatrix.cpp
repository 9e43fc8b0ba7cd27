/*
 * Lays months out as blocks of kMonthColumns by kMonthRows cells whose weeks start on Sunday, and
 * maps between dates, cell numbers and pixels. A cell number is the month's offset from the first
 * shown month times kCellsPerMonth plus the position inside the block. CellOfDate and DateOfCell
 * convert dates to and from that number, and MonthGeometry sizes the cells and gaps from the
 * widget size and font height. BlockOrigin, CellOrigin and CellAt use those sizes to turn cell
 * numbers into points and back.
 */
#include "calendar/monthmatrix.h"

#include <QtMath>

#include <cmath>

// Converts Qt's numbering to Sunday 1 through Saturday 7: Sunday (7) becomes 1 and Monday (1)
// becomes 2.
int SundayWeekday(const QDate& date)
{
    // Qt: Monday 1 ... Sunday 7.
    return date.dayOfWeek() % 7 + 1;
}

// Only the year and month of firstShown count. With January 2026 shown first, 2026-03-05 gives
// months 2; March 1 is a Sunday, weekday 1; so the cell is 2*kCellsPerMonth + 5 + 1 - 2, position
// 4 of its block. Earlier months give negative cells.
int CellOfDate(const QDate& firstShown, const QDate& date)
{
    const int months = 12 * (date.year() - firstShown.year()) + date.month() - firstShown.month();
    return months * kCellsPerMonth + date.day() + SundayWeekday(QDate(date.year(), date.month(), 1)) - 2;
}

QDate DateOfCell(const QDate& firstShown, int cell)
{
    // floor rather than truncation, so a negative cell such as -1 falls in the month before, at
    // position kCellsPerMonth - 1.
    const int offset = int(std::floor(double(cell) / kCellsPerMonth));
    const int position = cell - offset * kCellsPerMonth;
    const QDate first = QDate(firstShown.year(), firstShown.month(), 1).addMonths(offset);
    const int weekday = SundayWeekday(first);
    // Padding cells before the 1st or after the last day give a null QDate.
    if (position < weekday - 1 || position > weekday + first.daysInMonth() - 2)
        return {};
    return first.addDays(position - weekday + 1);
}

namespace {

// Halves to the even neighbour, as the layout rules round.
int RoundEven(double value)
{
    // nearbyint uses the default round-to-nearest-even mode: 7.5 becomes 8 but 10.5 becomes 10.
    return int(std::nearbyint(value));
}

} // namespace

TMonthGeometry MonthGeometry(int width, int height, int fontHeight)
{
    TMonthGeometry g;
    const int w0 = 2 * fontHeight;
    const int h0 = RoundEven(1.4 * fontHeight);
    g.headerHeight = RoundEven(3.0 * fontHeight);
    g.titleHeight = RoundEven(1.5 * fontHeight);
    // Counts how many blocks at the minimum cell size, with 3 pixels between them, fit; at least
    // one. The inner qMax guards against a zero divisor when the font height is 0.
    g.across = qMax(1, (width + 3) / qMax(1, kMonthColumns * w0 + 3));
    g.down = qMax(1, height / qMax(1, kMonthRows * h0 + g.headerHeight));
    // Cells grow to share the width; what is left is spread over the gaps between blocks. gapY
    // includes the next block's header, which is why it equals headerHeight with a single row.
    g.cellWidth = qMax(w0, (width - 3 * g.across + 3) / (kMonthColumns * g.across));
    if (g.across > 1)
        g.gapX = (width - kMonthColumns * g.across * g.cellWidth) / (g.across - 1);
    g.cellHeight = qMax(h0, (height - g.down * g.headerHeight) / (kMonthRows * g.down));
    g.gapY = g.headerHeight;
    if (g.down > 1)
        g.gapY = (height - (kMonthRows * g.cellHeight + g.headerHeight) * g.down) / (g.down - 1) + g.headerHeight;
    return g;
}

QPoint TMonthGeometry::BlockOrigin(int block) const
{
    const int column = block % across;
    const int row = block / across;
    // The header sits above the cells; the first block's header starts at the top.
    return {column * (kMonthColumns * cellWidth + gapX),
            row * (kMonthRows * cellHeight + gapY)};
}

QPoint TMonthGeometry::CellOrigin(int cell) const
{
    const int block = cell / kCellsPerMonth;
    const int position = cell % kCellsPerMonth;
    const QPoint origin = BlockOrigin(block);
    return {origin.x() + (position % kMonthColumns) * cellWidth,
            origin.y() + headerHeight + (position / kMonthColumns) * cellHeight};
}

// Returns -1 for points in headers, gaps or beyond the blocks. The formula matches CellOrigin when
// kCellsPerMonth equals kMonthColumns times kMonthRows.
int TMonthGeometry::CellAt(const QPoint& point) const
{
    if (point.x() < 0 || point.y() < headerHeight || cellWidth <= 0 || cellHeight <= 0)
        return -1;
    const int blockWidth = kMonthColumns * cellWidth;
    const int blockHeight = kMonthRows * cellHeight;
    const int blockColumn = point.x() / (blockWidth + gapX);
    const int blockRow = (point.y() - headerHeight) / (blockHeight + gapY);
    const int x = point.x() - blockColumn * (blockWidth + gapX);
    const int y = point.y() - headerHeight - blockRow * (blockHeight + gapY);
    if (blockColumn >= across || blockRow >= down || x >= blockWidth || y >= blockHeight)
        return -1;
    const int column = x / cellWidth;
    const int row = y / cellHeight;
    return kMonthColumns * (row + kMonthRows * (blockColumn + across * blockRow)) + column;
}
