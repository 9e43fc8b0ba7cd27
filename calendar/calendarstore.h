#pragma once

#include <functional>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

#include "calendar/appointment.h"

class TDatabase;

// Which pending reminders a check lists.
enum class TDueCheck {
    Timer,   // those whose reminder moment is not after now (the timer's check)
    All,     // every pending reminder (the "Lopende afspraken" command)
};

// How a save of an edited appointment went.
enum class TSaveOutcome {
    Failed,
    Added,        // it was new
    Updated,
    AddedAsNew,   // another user had deleted it: stored as a new appointment
};

// The shared calendar table (shared.Calendar in the data folder's shared.sqlite, attached to
// every administration's connection): its reads and writes, window-free. Every write is one
// immediate transaction and writes only the columns it changes, so two programs sharing the
// table never undo each other's work. Identifiers come from one counter kept in shared.sqlite,
// so administrations sharing the table never hand out the same one.
class TCalendarStore
{
public:
    // administration: the open administration's name, whose contacts cal_cnr refers to when
    // CAL_ADMIN is empty or equal to it. adminIni: its admin.ini, which keeps a copy of the
    // identifier counter (may be empty).
    explicit TCalendarStore(TDatabase& db, const QString& administration = {}, const QString& adminIni = {});

    TDatabase& Database() const { return m_db; }
    QString Administration() const { return m_administration; }
    QString LastError() const { return m_error; }

    // Creates the index of the reminder check when it is missing (the first check does it too).
    bool Prepare();

    // Appointments of a day, of a range of days (both included), in date and time order.
    QList<TAppointment> OnDay(const QDate& day);
    QList<TAppointment> Between(const QDate& first, const QDate& last);
    // The days of the range that hold at least one appointment, in order.
    QList<QDate> DaysWithAppointments(const QDate& first, const QDate& last);
    std::optional<TAppointment> Find(qint64 id);
    // Whether an appointment with that date, time and subject exists.
    bool Exists(const QDate& date, const QTime& time, const QString& subject);
    int Count();
    // Whether any appointment carries the event list number.
    bool HasEventList(qint64 number);

    // Pending reminders (reminder on, not shown; an empty shown flag counts as not shown) in
    // date and time order.
    QList<TAppointment> DueReminders(const QDateTime& now, TDueCheck check = TDueCheck::Timer);
    // The statement of that check (its plan is checked by the tests).
    static QString DueCheckSql(TDueCheck check);

    // Stores a new appointment; its id is set. False with LastError() on failure.
    bool Add(TAppointment& appointment);
    // Stores new appointments in one transaction (all or none); their ids are set.
    bool AddAll(QList<TAppointment>& appointments);
    // Writes every field of an edited appointment; one deleted meanwhile is added as new, and
    // one without an id is added.
    TSaveOutcome Save(TAppointment& appointment);
    bool Remove(qint64 id);
    // Removes the appointments of an event list; the count removed, -1 on failure. Number 0
    // is no list and removes nothing.
    int RemoveEventList(qint64 number);

    // Moves an appointment to another moment (a drag): the reminder moment moves with it, the
    // reminder counts as shown when the new moment is not in the future, and a time at the
    // start of the subject becomes the new time. False when it no longer exists.
    bool Move(qint64 id, const QDateTime& to, const QDateTime& now);
    // Text typed over an appointment in the day grid: the subject becomes the text; when it
    // starts with another time, the appointment moves to that time as a drag moves it.
    bool Retype(qint64 id, const QString& text, const QDateTime& now);
    bool SwitchReminderOff(qint64 id);
    bool SetMessage(qint64 id, const QString& message);
    // The reminder list closed: the ticked ones are shown, the others come back 5 minutes
    // after now.
    bool MarkShown(const QList<qint64>& ids);
    bool Postpone(const QList<qint64>& ids, const QDateTime& now);

    // The contact number valid in the open administration: cal_cnr when the appointment
    // belongs to it (CAL_ADMIN empty or its name), otherwise 0.
    qint64 OwnContact(const TAppointment& appointment) const;

private:
    // Reads the stored appointment under the write lock, lets change adjust it and writes its
    // moment and subject back, in one transaction.
    bool RewriteMoment(qint64 id, const std::function<void(TAppointment&)>& change);
    QList<TAppointment> Select(const QString& where, const QVariantList& binds, const QString& order = {});
    bool Insert(TAppointment& appointment, qint64 id);
    bool Write(const QString& sql, const QVariantList& binds, int* changed = nullptr);
    bool Fail(const QString& reason);
    bool Transaction();
    bool Commit();

    TDatabase& m_db;
    QString m_administration;
    QString m_adminIni;
    QString m_error;
    bool m_prepared = false;
};

// A new appointment typed into an empty slot of the day grid: the text is the subject, the
// time the text's leading "hh:mm" or else the slot's hour, the reminder on 15 minutes before
// and already shown when that moment is past.
TAppointment AppointmentFromTypedText(const QString& text, const QDate& date, int slotHour, const QString& message,
                                      const QDateTime& now);
// An appointment moved to another moment (see TCalendarStore::Move).
void MoveAppointment(TAppointment& appointment, const QDateTime& to, const QDateTime& now);
