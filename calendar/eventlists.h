#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "calendar/appointment.h"

class TCalendarStore;

// Event lists (public holidays and the like) in the home folder's events/ folder:
// "Events<suffix>.txt" names the available lists, "<name>.imp" holds one (line 1 its number,
// then "subject|d/m/y|reminder|place|country|message|time|" lines) and "EvInstalled.dat" the
// installed ones ("name|number|").

struct TInstalledList
{
    QString name;
    qint64 number = 0;
};

// "Events" + the language suffix ("", "f", "e", "d") + ".txt": the names, blank lines left out.
QStringList AvailableEventLists(const QString& eventsFolder, const QString& languageSuffix);
// Rewrites "Events<suffix>.txt" with the names.
bool WriteAvailableEventLists(const QString& eventsFolder, const QString& languageSuffix, const QStringList& names);
QList<TInstalledList> ReadInstalledLists(const QString& eventsFolder);
bool WriteInstalledLists(const QString& eventsFolder, const QList<TInstalledList>& lists);

// One line of an event list as an appointment of the list number; false for a line whose date
// is impossible. A two-digit year above 49 is 19xx, otherwise 20xx; the time is 12:00:00 when
// missing or no time; the reminder is due a day before and on only for a future date.
bool EventLineAppointment(const QString& line, qint64 number, const QDateTime& now, TAppointment* appointment);

struct TEventListImport
{
    bool ok = false;
    QString error;        // why nothing was imported (translated, for the user)
    qint64 number = 0;    // the number the list's appointments carry
    int added = 0;
    int badLines = 0;     // impossible dates
    int cut = 0;          // messages cut to the calendar's length
};

// Imports "<name>.imp" in one transaction. A number already taken by an installed list or by
// appointments of another list moves to the next free one, so removing one list never takes
// another's appointments. A list numbered 0 is empty: nothing is imported.
TEventListImport ImportEventList(TCalendarStore& store, const QString& eventsFolder, const QString& name,
                                 const QList<TInstalledList>& installed, const QDateTime& now);

// Makes the installed lists those named: removed lists lose their appointments (a number 0
// removes none), new ones are imported; EvInstalled.dat is rewritten. The import results of
// the new lists, in order.
QList<TEventListImport> SynchronizeEventLists(TCalendarStore& store, const QString& eventsFolder,
                                              const QStringList& wanted, const QDateTime& now);
