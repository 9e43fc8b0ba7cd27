#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

#include "calendar/appointment.h"

// The day grid's texts, window-free: the day headers and the details of the current cell.

// The header cell's text: the locale's short date with the month as a number and the year in
// four digits.
QString DayHeaderText(const QDate& day, const QLocale& locale = QLocale());

// The lines of a day's header, shorter as the column narrows (translated).
struct TDayHeading
{
    QString weekday;     // "MAANDAG" (below 120 pixels "MA")
    QString monthYear;   // "december 2026" (below 120 pixels "dec 2026")
    QString week;        // "week 51" (ISO 8601), only wider than 139 pixels
    QString day;         // "14"
};
TDayHeading DayHeadingOf(const QDate& day, int columnWidth);

// What the grid shows of its current cell (translated): the hint, the message panel's title
// and its text. An empty cell (nullptr) shows "Boodschap" and no text.
struct TCellDetails
{
    QString hint;
    QString title;
    QString message;
};
TCellDetails CellDetailsOf(const TAppointment* appointment);
