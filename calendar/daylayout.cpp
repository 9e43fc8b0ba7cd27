/*
 * Computes the day grid's geometry: how many rows each hour gets, the cell of each appointment,
 * the column widths and the row to scroll to first. LayOutDays fills a TDayLayout in a fixed
 * order. It sets the lines per hour, then item positions, then the cumulative first row of each
 * hour, then item rows, widths and the first visible row. The lookup methods rely on
 * firstRowOfHour rising with the hour, as it is built there.
 */
#include "calendar/daylayout.h"

#include <utility>

int OfficeLinesForScreenWidth(int screenWidth)
{
    if (screenWidth <= 640)
        return 1;
    if (screenWidth <= 800)
        return 2;
    return 3;
}

int TDayLayout::HourOfRow(int row) const
{
    if (row < 1)
        return -1;
    int hour = 0;
    // Scans every hour and keeps the last one whose band starts at or above the row, which works
    // because first rows rise with the hour. Example: with first rows 9 and 11 for hours 8 and 9,
    // row 10 gives hour 8.
    for (int h = 0; h < firstRowOfHour.size(); ++h)
        if (firstRowOfHour.at(h) <= row)
            hour = h;
    return hour;
}

const TGridItem* TDayLayout::ItemAt(int column, int row) const
{
    // A linear search, so the first item found in a cell wins.
    for (const TGridItem& item : items)
        if (item.column == column && item.row == row)
            return &item;
    return nullptr;
}

TGridItem* TDayLayout::ItemAt(int column, int row)
{
    return const_cast<TGridItem*>(std::as_const(*this).ItemAt(column, row));
}

int TDayLayout::FirstRowOf(const QTime& time) const
{
    const int hour = time.isValid() ? time.hour() : 0;
    // An invalid time counts as hour 0, and a layout without hour bands answers row 1.
    return hour < firstRowOfHour.size() ? firstRowOfHour.at(hour) : 1;
}

QVector<int> DayColumnWidths(int dayCount, int clientWidth, bool rings)
{
    QVector<int> widths{TimeColumnWidth(rings)};
    const int columns = dayCount + 1;
    if (columns > 1) {
        // One pixel is taken off for each grid line between columns. Example: 3 days, 400 pixels
        // and rings give available = 400 - 84 - 4 + 1 = 313. Each day then gets 104, and the last
        // gets 313 - 2 * 104 = 105, so the widths are 84, 104, 104, 105.
        const int available = clientWidth - widths.first() - columns + 1;
        const int each = qMax(1, available / (columns - 1));
        for (int i = 1; i < columns; ++i)
            widths.append(each);
        // The last column takes what the division left.
        widths.last() = qMax(1, available - each * (columns - 2));
    }
    return widths;
}

TDayLayout LayOutDays(const QList<QDate>& days, const QList<QList<TAppointment>>& appointments, int screenWidth,
                      int clientWidth, int visibleRows, bool rings)
{
    TDayLayout layout;
    layout.days = days;
    // Every hour starts with one line, and office hours get 1 to 3 by screen width. An hour then
    // grows to the largest number of appointments any single day has in it.
    layout.linesPerHour.fill(1, 24);
    const int office = OfficeLinesForScreenWidth(screenWidth);
    for (int hour = 8; hour <= 19; ++hour)
        layout.linesPerHour[hour] = office;

    // Days without an appointment list, and lists beyond the last day, are ignored.
    for (int i = 0; i < days.size() && i < appointments.size(); ++i) {
        QVector<int> perHour(24, 0);
        for (const TAppointment& a : appointments.at(i)) {
            const int hour = a.time.isValid() ? a.time.hour() : 0;
            TGridItem item;
            item.appointment = a;
            item.column = i + 1;
            // Positions are counted per day and hour, so a day's second appointment in the 10
            // o'clock hour lands one row below its first.
            item.position = perHour[hour]++;
            layout.items.append(item);
            layout.linesPerHour[hour] = qMax(layout.linesPerHour[hour], perHour[hour]);
        }
    }

    layout.firstRowOfHour.resize(24);
    int row = 1;
    for (int hour = 0; hour < 24; ++hour) {
        layout.firstRowOfHour[hour] = row;
        row += layout.linesPerHour[hour];
    }
    // One past the last body row, so the header row 0 is included in the count.
    layout.rowCount = row;

    int firstRow = -1;
    int lastRow = 0;
    for (TGridItem& item : layout.items) {
        const int hour = item.appointment.time.isValid() ? item.appointment.time.hour() : 0;
        item.row = layout.firstRowOfHour[hour] + item.position;
        firstRow = firstRow < 0 ? item.row : qMin(firstRow, item.row);
        lastRow = qMax(lastRow, item.row);
    }

    layout.columnWidths = DayColumnWidths(int(days.size()), clientWidth, rings);

    // When the earliest item lies in rows 1 to 8, the view starts there. Otherwise, when every
    // item lies before row 41, it starts at row 9. Otherwise it scrolls so the last item sits on
    // the bottom visible row.
    if (firstRow >= 1 && firstRow <= 8)
        layout.firstVisibleRow = firstRow;
    else if (lastRow < 41)
        layout.firstVisibleRow = 9;
    else
        layout.firstVisibleRow = qMax(1, lastRow - visibleRows + 1);
    return layout;
}
