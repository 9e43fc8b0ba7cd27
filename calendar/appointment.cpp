/*
 * Converts an appointment's reminder moment between its stored day-number form and QDateTime
 * through calendartime. It also reads, replaces and strips a leading "hh:mm" in subjects, where
 * LeadingTime is the check the other subject functions rely on. Reminder leads map to and from a
 * fixed table of 21 entries, each with a caption and a number of seconds.
 */
#include "calendar/appointment.h"

#include "calendar/calendartime.h"

QDateTime TAppointment::ReminderMoment() const
{
    return CalendarDateTime(show);
}

void TAppointment::SetReminderMoment(const QDateTime& local)
{
    show = CalendarDays(local);
}

bool LeadingTime(const QString& subject, QTime* time)
{
    // The length and the ':' at index 2 are checked before any character is read. The ASCII bound
    // rejects digits from other scripts that isDigit accepts.
    if (subject.size() < 5 || subject.at(2) != u':')
        return false;
    for (int i : {0, 1, 3, 4})
        if (!subject.at(i).isDigit() || subject.at(i).unicode() > 127)
            return false;
    const int hour = subject.left(2).toInt();
    const int minute = subject.mid(3, 2).toInt();
    if (hour >= 24 || minute >= 60)
        return false;
    if (time)
        *time = QTime(hour, minute);
    return true;
}

QString ReplaceLeadingTime(const QString& subject, const QTime& time)
{
    if (!LeadingTime(subject))
        return subject;
    // mid(5) keeps the rest, including the space: "09:00 Dentist" with 14:30 gives "14:30
    // Dentist".
    return time.toString(QStringLiteral("HH:mm")) + subject.mid(5);
}

QString SubjectWithoutTime(const QString& subject)
{
    // mid(6) also drops the space after the time; "09:00" alone gives an empty string.
    return LeadingTime(subject) ? subject.mid(6) : subject;
}

QString SubjectWithTime(const QTime& time, const QString& subject)
{
    return time.toString(QStringLiteral("HH:mm")) + QLatin1Char(' ') + subject;
}

namespace {

struct Lead
{
    const char* caption;
    qint64 seconds;
};

constexpr qint64 kMinute = 60;
constexpr qint64 kHour = 3600;
constexpr qint64 kDay = 86400;

constexpr Lead kLeads[kLeadCount] = {
    {"0 min", 0},          {"5 min", 5 * kMinute},   {"10 min", 10 * kMinute}, {"15 min", 15 * kMinute},
    {"30 min", 30 * kMinute}, {"45 min", 45 * kMinute}, {"1 uur", 1 * kHour},  {"2 uur", 2 * kHour},
    {"3 uur", 3 * kHour},  {"4 uur", 4 * kHour},     {"5 uur", 5 * kHour},     {"6 uur", 6 * kHour},
    {"7 uur", 7 * kHour},  {"8 uur", 8 * kHour},     {"9 uur", 9 * kHour},     {"10 uur", 10 * kHour},
    {"11 uur", 11 * kHour}, {"12 uur", 12 * kHour},  {"1 Dag", 1 * kDay},      {"2 Dagen", 2 * kDay},
    {"1 Week", 7 * kDay},
};

} // namespace

qint64 LeadSeconds(int index)
{
    // An index outside the list gives 0 seconds rather than reading past the table.
    return index >= 0 && index < kLeadCount ? kLeads[index].seconds : 0;
}

QString LeadCaption(int index)
{
    return index >= 0 && index < kLeadCount ? QString::fromUtf8(kLeads[index].caption) : QString();
}

// The table ascends, so the last entry not above seconds is the largest. For example, 4000 gives
// index 6 ("1 uur", since 3600 ≤ 4000 < 7200), and a negative value leaves index 0.
int LeadIndexOf(qint64 seconds)
{
    int index = 0;
    for (int i = 0; i < kLeadCount; ++i)
        if (kLeads[i].seconds <= seconds)
            index = i;
    return index;
}
