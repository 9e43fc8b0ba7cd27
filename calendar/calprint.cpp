/*
 * Builds the temporary print table for the calendar reports in two steps. First FillScratchTable
 * copies the selected appointments from shared.Calendar. An update then rounds each time to its
 * hour and clears other administrations' contact numbers. Next, every printed hour of every
 * requested day is topped up with blank rows, kRowsPerHour per hour in all. The two FillPrintTable
 * overloads only turn a day list or a range into a condition with named parameters for Fill.
 */
#include "calendar/calprint.h"

#include "calendar/calendarstore.h"
#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "data/engine/query.h"
#include "data/engine/scratch.h"

#include <QHash>
#include <QSet>

namespace {

// Hours with fewer appointments get blank rows up to this count; hours with more keep one row per
// appointment.
constexpr int kRowsPerHour = 3;

// Hour 0 and hours 8 to 19, thirteen hours per day; other hours get no blank rows.
QList<int> PrintedHours()
{
    QList<int> hours{0};
    for (int hour = 8; hour <= 19; ++hour)
        hours << hour;
    return hours;
}

QString HourText(int hour)
{
    // Two digits with a leading zero: 9 gives "09:00". It matches the text the UPDATE builds from
    // the first two characters of a time such as "09:30:00".
    return QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
}

QString DateKey(const QDate& day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

bool Fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

// The print table from the appointments the condition selects, then the empty slots.
bool Fill(TCalendarStore& store, const QList<QDate>& days, const QString& where,
          const QList<std::pair<QString, QVariant>>& params, QString* error)
{
    TDatabase& db = store.Database();
    const QString table = QStringLiteral("temp.") + CalendarPrintTableName();
    // The table's own columns, so the print table has their declared types.
    TQuery appointments;
    appointments.SetDatabase(&db);
    appointments.SetSql(QStringLiteral("SELECT cal_date, cal_time, cal_Subject, Cal_contact, cal_cnr, CAL_ADMIN, "
                                       "CAL_PERYEAR AS CAL_FULL FROM shared.Calendar WHERE ")
                        + where + QStringLiteral(" ORDER BY cal_date, cal_time, cal_id"));
    for (const auto& [name, value] : params)
        appointments.ParamByName(name)->SetValue(value);
    if (!FillScratchTable(db, 0, appointments, 1, error, CalendarPrintTableName()))
        return false;

    QString reason;
    // Each appointment is printed in a row of its hour; another administration's contact
    // number would join the wrong person.
    if (!db.Exec(QStringLiteral("UPDATE ") + table
                     + QStringLiteral(" SET cal_time = substr(cal_time, 1, 2) || ':00', CAL_FULL = 1, "
                                      "cal_cnr = CASE WHEN CAL_ADMIN IS NULL OR lower(CAL_ADMIN) = lower(?) "
                                      "THEN cal_cnr END"),
                 {store.Administration()}, &reason))
        return Fail(error, reason);

    QHash<QString, int> filled;
    // Counts appointments per day and hour after rounding, keyed "date hour" just as the lookup
    // below builds it.
    if (!ForEachRow(db,
                    QStringLiteral("SELECT cal_date, cal_time, COUNT(*) FROM ") + table
                        + QStringLiteral(" GROUP BY cal_date, cal_time"),
                    {}, [&](const QVariantList& row) {
                        filled.insert(row.at(0).toString() + QLatin1Char(' ') + row.at(1).toString(), row.at(2).toInt());
                    },
                    &reason))
        return Fail(error, reason);

    const QString insert = QStringLiteral("INSERT INTO ") + table
                           + QStringLiteral(" (cal_date, cal_time, CAL_FULL) VALUES (?, ?, 0)");
    for (const QDate& day : days) {
        for (int hour : PrintedHours()) {
            const int taken = filled.value(DateKey(day) + QLatin1Char(' ') + HourText(hour));
            // One appointment at 09:00 leaves two blank rows; three or more leave none.
            for (int row = taken; row < kRowsPerHour; ++row)
                if (!db.Exec(insert, {DateKey(day), HourText(hour)}, &reason))
                    return Fail(error, reason);
        }
    }
    return true;
}

} // namespace

QString CalendarPrintTableName()
{
    return QStringLiteral("calprint");
}

QString CalendarPrintQuery()
{
    // The left join keeps blank rows and rows whose cal_cnr was cleared. cal_full desc puts
    // appointments before blank rows within each hour.
    return QStringLiteral("SELECT cp.*, a.* from calprint cp LEFT OUTER JOIN adressen a ON cp.cal_cnr = a.nummer "
                          "ORDER BY cp.cal_date,cp.cal_time,cp.cal_full desc");
}

bool FillPrintTable(TCalendarStore& store, const QList<QDate>& days, QString* error)
{
    QList<QDate> distinct;
    QSet<QDate> seen;
    // Invalid days are skipped, and repeated days are kept once, at their first place.
    for (const QDate& day : days)
        if (day.isValid() && !seen.contains(day)) {
            seen.insert(day);
            distinct << day;
        }
    QStringList marks;
    QList<std::pair<QString, QVariant>> params;
    for (int i = 0; i < distinct.size(); ++i) {
        // One named parameter per day, :d0, :d1 and so on, bound by name in Fill.
        const QString name = QStringLiteral(":d%1").arg(i);
        marks << name;
        params.append({name, DateKey(distinct.at(i))});
    }
    // No day: a condition that holds for none, so the table is made, and empty.
    const QString where = marks.isEmpty() ? QStringLiteral("0 = 1")
                                          : QStringLiteral("cal_date IN (") + marks.join(u',') + QLatin1Char(')');
    return Fill(store, distinct, where, params, error);
}

bool FillPrintTable(TCalendarStore& store, const QDate& first, const QDate& last, QString* error)
{
    QList<QDate> days;
    // An invalid first day or a last day before the first gives no days, so no blank rows are
    // added.
    for (QDate day = first; day.isValid() && day <= last; day = day.addDays(1))
        days << day;
    return Fill(store, days, QStringLiteral("cal_date BETWEEN :first AND :last"),
                {{QStringLiteral(":first"), DateKey(first)}, {QStringLiteral(":last"), DateKey(last)}}, error);
}
