#pragma once

#include <QDate>
#include <QList>
#include <QString>

class TCalendarStore;

// The scratch table the calendar's print reports read.
QString CalendarPrintTableName();   // "calprint"

// Fills the connection's scratch table "calprint" for the days (in that order; repeated days
// once): per day three rows for hour 0 and for each hour 8 to 19 (cal_date, cal_time "hh:00",
// CAL_FULL false), each appointment in a row of its hour (cal_Subject, Cal_contact, cal_cnr,
// CAL_FULL true). An hour with more than three appointments, or one outside those hours, gets
// a row per appointment, so nothing is left off the page. cal_cnr is set only for contacts of
// the open administration, so the report's join never shows another administration's person.
// False with the reason when a step fails.
bool FillPrintTable(TCalendarStore& store, const QList<QDate>& days, QString* error = nullptr);
// The same for every day of a range (both included).
bool FillPrintTable(TCalendarStore& store, const QDate& first, const QDate& last, QString* error = nullptr);

// The report's query on the print table.
QString CalendarPrintQuery();
