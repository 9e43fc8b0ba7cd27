#pragma once

#include <QDate>
#include <QList>
#include <QTime>
#include <QVector>

#include "calendar/appointment.h"

// The day grid's layout, window-free: one column per chosen day after the time column, a
// band of rows per hour, each appointment in a row of its hour band.

struct TGridItem
{
    TAppointment appointment;
    int column = 0;     // 1.. (0 is the time column)
    int row = 0;        // 1.. (0 is the header row)
    int position = 0;   // 0, 1, 2 ... within its hour band on its day
};

struct TDayLayout
{
    QVector<int> linesPerHour;    // 24 entries
    QVector<int> firstRowOfHour;  // 24 entries
    int rowCount = 1;             // header row included
    QList<QDate> days;            // column i + 1
    QList<TGridItem> items;
    QVector<int> columnWidths;    // column 0 first
    int firstVisibleRow = 9;

    // The hour of a body row (the nearest time label at or above it); -1 for the header.
    int HourOfRow(int row) const;
    // The item in a cell, or nullptr.
    const TGridItem* ItemAt(int column, int row) const;
    TGridItem* ItemAt(int column, int row);
    // The first row of the hour of a time.
    int FirstRowOf(const QTime& time) const;
};

// The width of the screen decides how many lines the office hours 8 to 19 get.
int OfficeLinesForScreenWidth(int screenWidth);

// The time column: 84 pixels with the binder rings, 40 without.
inline int TimeColumnWidth(bool rings) { return rings ? 84 : 40; }
// The time column's width, then each day's: the client width less the time column and a
// pixel per line, shared out, the last day taking the remainder; never below 1 pixel.
QVector<int> DayColumnWidths(int dayCount, int clientWidth, bool rings);

// Lays out the days (in their order) with the appointments of each (in date and time order).
// clientWidth: the grid's width; visibleRows: body rows that fit; rings: the time column shows
// the binder rings. No day column is narrower than 1 pixel.
TDayLayout LayOutDays(const QList<QDate>& days, const QList<QList<TAppointment>>& appointments, int screenWidth,
                      int clientWidth, int visibleRows, bool rings);
