#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include "calendar/appointment.h"

class TCalendarStore;

// Exchange with other calendar programs in iCalendar (RFC 5545), through libical.

// What an import did.
struct TICalendarImport
{
    bool ok = false;
    QString error;       // why nothing was imported (translated, for the user)
    int added = 0;
    int skipped = 0;     // already in the calendar (date, time and subject), cancelled, or
                         // without a usable start
    int cut = 0;         // messages cut to the calendar's length
    int capped = 0;      // events whose repetitions were cut at kMaxOccurrences
};

// Files above this size are refused.
inline constexpr qint64 kMaxICalendarBytes = 20 * 1024 * 1024;
// Repetitions are expanded from one year before now to five years after it, at most this
// many per event.
inline constexpr int kMaxOccurrences = 1000;

// The appointments of an iCalendar text, as the calendar stores them: times made local;
// a whole-day event at 12:00:00 with its summary as subject, a timed one with "hh:mm " before
// it; the description as message; an alarm sets the reminder (shown already when the
// appointment is past); cancelled events are left out (and counted as skipped). Repetitions
// (RRULE with EXDATE and changed instances) are expanded. ok is false, with nothing read, for a
// text that is no iCalendar.
TICalendarImport ReadICalendar(const QByteArray& text, const QDateTime& now, QList<TAppointment>* appointments);

// Imports a file in one transaction; appointments whose date, time and subject are already
// there are skipped, so a second import adds nothing.
TICalendarImport ImportICalendar(TCalendarStore& store, const QString& file, const QDateTime& now);

// The appointments as an iCalendar text: UTF-8 with CR LF; one VEVENT per appointment with a
// stable UID and DTSTART in the local zone; SUMMARY the subject without its leading time,
// DESCRIPTION the message, CONTACT the linked contact's name, a VALARM with the lead of a
// pending reminder. An appointment at 12:00:00 whose subject has no time is a whole-day event.
QByteArray ICalendarText(const QList<TAppointment>& appointments, const QDateTime& now);

// What the user is told after an import: the appointments added and skipped, and what was
// cut (messages, repetitions), translated.
QString ICalendarImportSummary(const TICalendarImport& result);

// Writes the appointments of the days, or of a range, to a file (atomically); *written gets
// their number.
bool ExportICalendar(TCalendarStore& store, const QList<QDate>& days, const QString& file, QString* error = nullptr,
                     int* written = nullptr);
bool ExportICalendar(TCalendarStore& store, const QDate& first, const QDate& last, const QString& file,
                     QString* error = nullptr, int* written = nullptr);
