/*
 * Manages event lists on disk and their appointments in the calendar store. ImportEventList turns
 * an .imp file into appointments through EventLineAppointment. It adds them in one call, under a
 * list number no other list uses. SynchronizeEventLists removes unwanted installed lists, imports
 * wanted ones not yet installed and records the outcome in EvInstalled.dat. That file is read and
 * written by ReadInstalledLists and WriteInstalledLists.
 */
#include "calendar/eventlists.h"

#include "calendar/calendarstore.h"
#include "foundation/records.h"
#include "foundation/textfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QRegularExpression>
#include <QSet>

namespace {

const QString kInstalledFile = QStringLiteral("EvInstalled.dat");

QDate EventDate(const QString& text)
{
    // Day and month take one or two digits and the year one to four, with spaces allowed around
    // the whole date.
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{1,4})\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return {};
    int year = match.captured(3).toInt();
    if (match.captured(3).size() <= 2)
        year += year > 49 ? 1900 : 2000;
    // An impossible day such as 31/2 yields an invalid date, which the caller rejects.
    return QDate(year, match.captured(2).toInt(), match.captured(1).toInt());
}

QTime EventTime(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Forms with and without seconds and without a leading zero are tried; anything else, blank
    // included, becomes noon.
    for (const QString& format : {QStringLiteral("HH:mm:ss"), QStringLiteral("H:mm:ss"), QStringLiteral("HH:mm"),
                                  QStringLiteral("H:mm")}) {
        const QTime time = QTime::fromString(trimmed, format);
        if (time.isValid())
            return time;
    }
    return QTime(12, 0);
}

} // namespace

QStringList AvailableEventLists(const QString& eventsFolder, const QString& languageSuffix)
{
    QStringList names;
    for (const QString& line : LoadTextLines(eventsFolder + QStringLiteral("Events") + languageSuffix + QStringLiteral(".txt")))
        if (!line.trimmed().isEmpty())
            names << line.trimmed();
    return names;
}

bool WriteAvailableEventLists(const QString& eventsFolder, const QString& languageSuffix, const QStringList& names)
{
    return SaveTextLines(eventsFolder + QStringLiteral("Events") + languageSuffix + QStringLiteral(".txt"), names);
}

QList<TInstalledList> ReadInstalledLists(const QString& eventsFolder)
{
    QList<TInstalledList> lists;
    for (const QString& line : LoadTextLines(eventsFolder + kInstalledFile)) {
        // Fields 1 and 2 as WriteInstalledLists writes them. A number that does not parse is read
        // as 0, and lines without a name are dropped.
        const QString name = FieldOf(line, 1).trimmed();
        if (!name.isEmpty())
            lists.append({name, FieldOf(line, 2).trimmed().toLongLong()});
    }
    return lists;
}

bool WriteInstalledLists(const QString& eventsFolder, const QList<TInstalledList>& lists)
{
    QStringList lines;
    for (const TInstalledList& list : lists)
        lines << list.name + QLatin1Char('|') + QString::number(list.number) + QLatin1Char('|');
    return SaveTextLines(eventsFolder + kInstalledFile, lines);
}

bool EventLineAppointment(const QString& line, qint64 number, const QDateTime& now, TAppointment* appointment)
{
    TAppointment a;
    a.date = EventDate(FieldOf(line, 2));
    if (!a.date.isValid())
        return false;
    a.time = EventTime(FieldOf(line, 7));
    a.subject = FieldOf(line, 1);
    // The message repeats the subject, then labelled place and country lines and the free text.
    // Each appears only when non-empty and ends in a newline.
    QString message = a.subject + QLatin1Char('\n');
    if (const QString place = FieldOf(line, 4); !place.isEmpty())
        message += Translate(NL("Plaats")) + QStringLiteral(":  ") + place + QLatin1Char('\n');
    if (const QString country = FieldOf(line, 5); !country.isEmpty())
        message += Translate(NL("Land")) + QStringLiteral(":  ") + country + QLatin1Char('\n');
    if (const QString further = FieldOf(line, 6); !further.isEmpty())
        message += further + QLatin1Char('\n');
    a.message = message;
    a.eventList = number;
    // The reminder moment is always set a day before the appointment's moment; only remind decides
    // whether it is active.
    a.SetReminderMoment(a.Moment().addDays(-1));
    // The date must be strictly later than today, so an event dated today or earlier gets no
    // reminder.
    a.remind = EvalBool(FieldOf(line, 3).trimmed()) && a.date > now.date();
    *appointment = a;
    return true;
}

TEventListImport ImportEventList(TCalendarStore& store, const QString& eventsFolder, const QString& name,
                                 const QList<TInstalledList>& installed, const QDateTime& now)
{
    TEventListImport result;
    bool read = false;
    const QStringList lines = LoadTextLines(eventsFolder + name + QStringLiteral(".imp"), &read);
    bool numbered = false;
    const qint64 number = lines.isEmpty() ? 0 : lines.first().trimmed().toLongLong(&numbered);
    if (!read || !numbered || number < 0) {
        result.error = Translate(NL("Het evenementenbestand %s is niet geldig!")).replace(QStringLiteral("%s"), name);
        return result;
    }
    result.ok = true;
    // Number 0 marks an empty list: it is reported ok, with nothing added and number left at 0.
    if (number == 0)
        return result;
    QSet<qint64> taken;
    for (const TInstalledList& list : installed)
        if (list.name.compare(name, Qt::CaseInsensitive) != 0)
            taken.insert(list.number);
    result.number = number;
    // Example: file number 101, another installed list holding 101 and the store holding 102 give
    // 103.
    while (taken.contains(result.number) || store.HasEventList(result.number))
        ++result.number;

    QList<TAppointment> appointments;
    for (int i = 1; i < lines.size(); ++i) {
        if (lines.at(i).trimmed().isEmpty())
            continue;
        TAppointment a;
        if (!EventLineAppointment(lines.at(i), result.number, now, &a)) {
            ++result.badLines;
            continue;
        }
        // Long messages are cut to kMessageLimit and counted rather than rejected.
        if (a.message.size() > kMessageLimit) {
            a.message.truncate(kMessageLimit);
            ++result.cut;
        }
        appointments.append(a);
    }
    // All appointments go in one AddAll call; on failure added stays 0 and the store's error is
    // reported.
    if (!store.AddAll(appointments)) {
        result.ok = false;
        result.error = store.LastError();
        return result;
    }
    result.added = int(appointments.size());
    return result;
}

QList<TEventListImport> SynchronizeEventLists(TCalendarStore& store, const QString& eventsFolder,
                                              const QStringList& wanted, const QDateTime& now)
{
    QList<TInstalledList> installed = ReadInstalledLists(eventsFolder);
    auto isWanted = [&](const QString& name) {
        return wanted.contains(name, Qt::CaseInsensitive);
    };
    // Walks backwards so removeAt does not shift entries still to be visited.
    for (int i = installed.size() - 1; i >= 0; --i) {
        if (isWanted(installed.at(i).name))
            continue;
        if (store.RemoveEventList(installed.at(i).number) < 0)
            continue;   // kept installed: its appointments are still there
        installed.removeAt(i);
    }
    QList<TEventListImport> results;
    // installed grows as imports succeed and is passed to each import, so a later new list sees
    // earlier numbers as taken. A name repeated in wanted is skipped once its first import
    // succeeded.
    for (const QString& name : wanted) {
        bool present = false;
        for (const TInstalledList& list : installed)
            present = present || list.name.compare(name, Qt::CaseInsensitive) == 0;
        if (present)
            continue;
        const TEventListImport result = ImportEventList(store, eventsFolder, name, installed, now);
        results.append(result);
        if (result.ok)
            installed.append({name, result.number});
    }
    // Rewritten even when nothing changed; its result is not reported.
    WriteInstalledLists(eventsFolder, installed);
    return results;
}
