#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include "calendar/appointment.h"

class TCalendarStore;

// The window-free half of the appointment dialog and of the reminder list.

// The line of a due appointment in the reminder list: date, time, reminder moment, subject
// without its leading time.
QString ReminderLine(const TAppointment& appointment);

// The reminder list closed: the ticked appointments are shown for good; in timer mode the
// others come back five minutes after now. False with the store's error when a write failed.
bool CloseReminderList(TCalendarStore& store, const QList<qint64>& listed, const QList<qint64>& ticked,
                       bool timerMode, const QDateTime& now);

// Whether the timer looks for due reminders in a module: contacts, products and documents.
bool RemindersCheckedIn(int module);

// What the appointment dialog holds when OK is pressed.
struct TAppointmentInput
{
    QDate date;
    QTime time;
    QString subject;
    QString message;
    bool remind = true;
    int leadIndex = 3;
    // The contact chosen with "Contact wijzigen" in this dialog (for a new appointment also the
    // one it was opened for); contactChosen false leaves the stored link as it is.
    bool contactChosen = false;
    qint64 contactNumber = 0;
    QString contactName;
    QString administration;
};

// The question OK asks first, if any.
enum class TPastQuestion {
    None,
    AppointmentInPast,   // "U maakt een afspraak in het verleden! Toch toevoegen?"
    ReminderInPast,      // "U maakt een afspraak met de herinnering in het verleden! Toch toevoegen?"
};
TPastQuestion PastQuestionOf(const TAppointmentInput& input, const QDateTime& now);
// The Dutch text of the question (translate for display); empty for None.
QString PastQuestionText(TPastQuestion question);

// The appointment OK stores: existing is the stored one being edited (nullptr for a new one,
// whose subject gets "hh:mm " in front). The time is cut to whole minutes, the reminder moment
// is the moment less the lead, the reminder counts as shown when it is off or the moment is
// not in the future.
TAppointment AppointmentFromInput(const TAppointmentInput& input, const TAppointment* existing, const QDateTime& now);

// The dialog's input for a stored appointment: its lead is the largest not above its
// difference, the reminder ticked when it is on and not yet shown.
TAppointmentInput InputOfAppointment(const TAppointment& appointment);

// The history entry of an appointment linked to a contact (written when LBKAL allows):
// type 7 with a reminder, 8 without, the subject as its title.
struct TAppointmentHistory
{
    qint64 contact = 0;
    int type = 8;
    QString title;
    QString text;   // translated
};
TAppointmentHistory AppointmentHistoryOf(const TAppointment& appointment, qint64 contact);
