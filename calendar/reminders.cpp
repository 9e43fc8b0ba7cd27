/*
 * Turns an appointment dialog's input into a stored appointment and back, and builds the
 * reminder-list line and the contact history entry for one appointment. TAppointmentInput is the
 * dialog's plain data. AppointmentFromInput builds the appointment that OK stores, and
 * InputOfAppointment fills the dialog for a stored one. PastQuestionOf decides whether OK must
 * first ask about a moment or reminder in the past, and PastQuestionText gives that question's
 * text. CloseReminderList writes what the reminder list decided back to the store.
 */
#include "calendar/reminders.h"

#include "calendar/calendarstore.h"
#include "calendar/calendartime.h"
#include "foundation/dates.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

QString ReminderLine(const TAppointment& appointment)
{
    return DateTextOf(appointment.date) + QLatin1Char(' ') + appointment.time.toString(QStringLiteral("HH:mm"))
           + QLatin1Char(' ') + Translate(NL("(Herinnering: "))
           + appointment.ReminderMoment().toString(QStringLiteral("dd/MM/yy HH:mm")) + QStringLiteral(") Subject: ")
           + SubjectWithoutTime(appointment.subject);
}

bool CloseReminderList(TCalendarStore& store, const QList<qint64>& listed, const QList<qint64>& ticked,
                       bool timerMode, const QDateTime& now)
{
    QList<qint64> shown;
    QList<qint64> postponed;
    // Every listed id goes to exactly one list: ticked ones to shown, all others to postponed.
    for (qint64 id : listed)
        (ticked.contains(id) ? shown : postponed).append(id);
    // Shown ones are written first; when that write fails nothing is postponed, and the store's
    // error is left for the caller.
    if (!store.MarkShown(shown))
        return false;
    // Outside timer mode the unticked ones are left untouched and only the first write decides the
    // result.
    return !timerMode || store.Postpone(postponed, now);
}

bool RemindersCheckedIn(int module)
{
    return module == 1 || module == 6 || module == 7;
}

TPastQuestion PastQuestionOf(const TAppointmentInput& input, const QDateTime& now)
{
    const QDateTime moment(input.date, input.time);
    // A moment equal to now counts as past, because only a later moment passes this test.
    if (!(moment > now))
        return TPastQuestion::AppointmentInPast;
    // Example: now 10:00, appointment 10:10 with a lead of 900 seconds gives a reminder at 09:55,
    // which is before now, so the reminder question is asked.
    if (input.remind && moment.addSecs(-LeadSeconds(input.leadIndex)) < now)
        return TPastQuestion::ReminderInPast;
    return TPastQuestion::None;
}

QString PastQuestionText(TPastQuestion question)
{
    switch (question) {
    case TPastQuestion::AppointmentInPast: return NL("U maakt een afspraak in het verleden! Toch toevoegen?");
    case TPastQuestion::ReminderInPast:
        return NL("U maakt een afspraak met de herinnering in het verleden! Toch toevoegen?");
    case TPastQuestion::None: break;
    }
    return {};
}

TAppointment AppointmentFromInput(const TAppointmentInput& input, const TAppointment* existing, const QDateTime& now)
{
    // An edited appointment keeps every field this function does not set, such as its id and
    // contact link.
    TAppointment a = existing ? *existing : TAppointment{};
    a.date = input.date;
    // Seconds are dropped, so 09:30:45 is stored as 09:30.
    a.time = QTime(input.time.hour(), input.time.minute());
    a.SetReminderMoment(a.Moment().addSecs(-LeadSeconds(input.leadIndex)));
    // Only a new appointment gets its time put in front of the subject; an edited subject is
    // stored as typed.
    a.subject = existing ? input.subject : SubjectWithTime(a.time, input.subject);
    a.message = input.message.left(kMessageLimit);
    a.remind = input.remind;
    // Compares the uncut input time with now. A reminder for a moment already past is marked shown
    // at once, so it is never listed.
    a.displayed = !input.remind || !(QDateTime(input.date, input.time) > now);
    // Without a choice in the dialog the link copied from the existing appointment, or the empty
    // default, stays.
    if (input.contactChosen) {
        a.administration = input.administration;
        a.contactNumber = input.contactNumber;
        a.contactName = input.contactName;
    }
    a.perYear = false;
    return a;
}

TAppointmentInput InputOfAppointment(const TAppointment& appointment)
{
    TAppointmentInput input;
    input.date = appointment.date;
    input.time = appointment.time;
    input.subject = appointment.subject;
    input.message = appointment.message;
    input.remind = appointment.Pending();
    // The lead is recovered from the stored reminder moment, which is kept in days. Example:
    // moment 10:00, show 09:45, difference 0.0104 day, rounded to 900 seconds.
    const qint64 difference = qRound64((CalendarDays(appointment.Moment()) - appointment.show) * 86400.0);
    input.leadIndex = LeadIndexOf(difference);
    input.contactNumber = appointment.contactNumber;
    input.contactName = appointment.contactName;
    input.administration = appointment.administration;
    return input;
}

TAppointmentHistory AppointmentHistoryOf(const TAppointment& appointment, qint64 contact)
{
    TAppointmentHistory entry;
    entry.contact = contact;
    entry.type = appointment.remind ? 7 : 8;
    entry.title = appointment.subject;
    const QString lineBreak = QStringLiteral("\r\n");
    // The format has ten placeholders, filled in order: kind, break, subject, break, date, time,
    // two breaks, message, break.
    entry.text = FillPlaceholders(
        Translate(NL("%s%sOnderwerp : %s%sDatum en tijd : %s %s%s%sBoodschap: %s%s")),
        {Translate(appointment.remind ? NL("Afspraak") : NL("Notitie")), lineBreak, appointment.subject, lineBreak,
         DateTextOf(appointment.date), appointment.time.toString(QStringLiteral("HH:mm")), lineBreak, lineBreak,
         appointment.message, lineBreak});
    return entry;
}
