#include "calendar/calendartime.h"

#include <QtMath>

#include <cmath>

namespace {

constexpr qint64 kMsecsPerDay = 86400000;

qint64 EpochJulianDay()
{
    return QDate(1899, 12, 30).toJulianDay();
}

} // namespace

double CalendarDays(const QDateTime& moment)
{
    // A local moment is taken as it reads (also inside a clock change); others are made local.
    const QDateTime local = moment.timeSpec() == Qt::LocalTime ? moment : moment.toLocalTime();
    const double day = double(local.date().toJulianDay() - EpochJulianDay());
    return day + double(local.time().msecsSinceStartOfDay()) / double(kMsecsPerDay);
}

QDateTime CalendarDateTime(double days)
{
    if (!std::isfinite(days))
        return {};
    double whole = std::floor(days);
    // Seconds: "now + 0.0034722" is 299.998 seconds later and means five minutes.
    qint64 seconds = qRound64((days - whole) * 86400.0);
    if (seconds >= 86400) {
        whole += 1;
        seconds -= 86400;
    }
    const QDate date = QDate::fromJulianDay(EpochJulianDay() + qint64(whole));
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(seconds * 1000)));
}
