#pragma once

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>

// The calendar's settings in "ovra.ini" and the chosen days kept in "cal.ini".

struct TCalendarLook
{
    bool rings = true;              // SHOWRINGS
    QColor background;              // CALBACKCOLOR: the grid body
    QColor headerBackground;        // CALTOPBACKCOLOR
    QColor text;                    // CALTEXTCOLOR
    QColor headerText;              // CALTOPTEXTCOLOR
    QColor monthBackground;         // CALCOLOR
    bool messagePanel = false;      // CALBOODSVENSTER
};

// A colour kept as blue * 65536 + green * 256 + red.
QColor ColourOfSetting(qint64 value);
TCalendarLook ReadCalendarLook(const QString& ovraIni);

// CALFIRSTTIME: the first entry into the calendar (a missing key counts as the first).
bool IsFirstCalendarEntry(const QString& ovraIni);
bool MarkCalendarEntered(const QString& ovraIni);

// The data folder's "cal.ini".
QString ChosenDaysFile(const QString& dataFolder);
// The chosen days, one date and time per line. A file with a line that is no date is emptied
// and gives no days.
QList<QDate> ReadChosenDays(const QString& file);
bool WriteChosenDays(const QString& file, const QList<QDate>& days);
