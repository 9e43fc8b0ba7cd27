#pragma once

#include <QDateTime>

// A reminder moment (`cal_show`) is a floating number of days since 30 December 1899 in local
// time, the fraction being the time of day, so adding 0.0034722 moves it by five minutes.
// These two functions are the only conversion between it and a date and time.
double CalendarDays(const QDateTime& local);
// The moment of a number of days, to the nearest second; invalid for a NaN or infinite value.
QDateTime CalendarDateTime(double days);

// How far an unticked reminder is postponed when the reminder list closes (5 minutes).
inline constexpr double kPostponeDays = 0.0034722;
