#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// One row of the shared calendar table.
struct TAppointment
{
    qint64 id = 0;              // cal_id; 0 before it is stored
    QDate date;                 // cal_date
    QTime time;                 // cal_time
    QString subject;            // cal_Subject
    QString message;            // Cal_Message
    bool remind = false;        // cal_remind
    double show = 0;            // cal_show: the reminder moment (see calendartime.h)
    bool displayed = false;     // Cal_Displayed; an empty value counts as false
    qint64 contactNumber = 0;   // cal_cnr; 0 when none
    QString contactName;        // Cal_contact
    QString administration;     // CAL_ADMIN: whose contact cal_cnr is
    bool perYear = false;       // CAL_PERYEAR
    qint64 eventList = 0;       // CAL_EVENT: the event list it came from, 0 for none

    QDateTime Moment() const { return QDateTime(date, time); }
    QDateTime ReminderMoment() const;
    void SetReminderMoment(const QDateTime& local);
    // The reminder is on and has not been shown.
    bool Pending() const { return remind && !displayed; }
};

// The longest message the calendar keeps.
inline constexpr int kMessageLimit = 254;

// A subject that begins with a time "hh:mm" (hour below 24, ":" third, minutes below 60).
bool LeadingTime(const QString& subject, QTime* time = nullptr);
// The subject with its leading time replaced by the time's "hh:mm"; unchanged without one.
QString ReplaceLeadingTime(const QString& subject, const QTime& time);
// The subject without its first six characters when they start with a time ("09:00 Dentist"
// gives "Dentist").
QString SubjectWithoutTime(const QString& subject);
// "hh:mm " + subject, as a new appointment's subject is stored.
QString SubjectWithTime(const QTime& time, const QString& subject);

// The reminder lead times of the appointment dialog's list: 0, 5, 10, 15, 30, 45 minutes,
// 1 to 12 hours, 1 and 2 days, 1 week.
inline constexpr int kLeadCount = 21;
// The lead of an index in seconds (an index outside the list counts as 0).
qint64 LeadSeconds(int index);
// "0 min", ..., "1 uur", ..., "1 Dag", "2 Dagen", "1 Week" (Dutch; translate for display).
QString LeadCaption(int index);
// The index of the largest lead not above the difference between an appointment and its
// reminder moment; 0 when the reminder moment is after the appointment.
int LeadIndexOf(qint64 seconds);
