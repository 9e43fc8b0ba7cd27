/*
 * Fills an empty calendar store with generated appointments in one AddAll call. A fixed-seed
 * Mersenne Twister picks each field, so the values depend on the exact order of the draws.
 * Reordering, adding or removing any draw changes every appointment generated after it.
 */
#include "calendar/sampleappointments.h"

#include "calendar/calendarstore.h"

#include <QStringList>

#include <random>

bool FillSampleAppointments(TCalendarStore& store, int count, const QDate& around, int contacts, QString* error)
{
    // Nothing to do counts as success, so a store that already holds appointments is left as it
    // is.
    if (count <= 0 || store.Count() > 0)
        return true;
    static const QStringList subjects{
        QStringLiteral("Overleg"),         QStringLiteral("Offerte bespreken"), QStringLiteral("Klant bellen"),
        QStringLiteral("Levering"),        QStringLiteral("Demo"),              QStringLiteral("Tandarts"),
        QStringLiteral("Factuur opvolgen"), QStringLiteral("Lunch"),            QStringLiteral("Teamvergadering")};
    std::mt19937 random(20260101);
    // Both bounds are inclusive, so number(0, 3) yields 0, 1, 2 or 3.
    auto number = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const QDate first = around.addYears(-5);
    // Dates run from five years before to five years after the day, both ends included.
    const int days = int(first.daysTo(around.addYears(5)));
    const QDateTime now(around, QTime(12, 0));
    QList<TAppointment> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        TAppointment a;
        a.date = first.addDays(number(0, days));
        // Hours 7 to 19 at quarter hours: 07:00 to 19:45.
        a.time = QTime(number(7, 19), 15 * number(0, 3));
        a.subject = SubjectWithTime(a.time, subjects.at(number(0, int(subjects.size()) - 1)));
        // The second draw is made only for future moments, because && stops early. That skip is
        // part of the fixed sequence.
        a.remind = a.Moment() > now && number(0, 9) < 7;
        a.SetReminderMoment(a.Moment().addSecs(-LeadSeconds(number(0, 8))));
        a.displayed = !(a.Moment() > now);
        // One in four appointments gets a contact, numbered from 2 up to contacts.
        if (contacts > 1 && number(0, 3) == 0) {
            a.contactNumber = number(2, contacts);
            a.contactName = QStringLiteral("Contact %1").arg(a.contactNumber);
            a.administration = store.Administration();
        }
        list.append(a);
    }
    if (store.AddAll(list))
        return true;
    if (error)
        *error = store.LastError();
    return false;
}
