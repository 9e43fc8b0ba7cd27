/*
 * Converts between iCalendar text and the calendar's appointments through libical. On import,
 * ReadICalendar parses the text, first collects the separately written instances (RECURRENCE-ID)
 * of each UID, and then hands every VEVENT that is not cancelled to Reader. Reader resolves zones
 * to local time, expands repetitions inside a window around now, and appends appointments while
 * counting into one TICalendarImport. ImportICalendar then drops duplicates and stores the rest in
 * one AddAll call. On export, ICalendarText builds one VCALENDAR with the system zone's VTIMEZONE
 * and one VEVENT per appointment, and ExportICalendar writes it through QSaveFile.
 */
#include "calendar/icalendar.h"

#include "calendar/calendarstore.h"
#include "calendar/calendartime.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QTimeZone>

#include <libical/ical.h>

#include <memory>
#include <vector>

namespace {

// Lets unique_ptr release a parsed or built component tree with icalcomponent_free.
struct ComponentDeleter
{
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

struct IteratorDeleter
{
    void operator()(icalrecur_iterator* i) const { icalrecur_iterator_free(i); }
};
using IteratorPtr = std::unique_ptr<icalrecur_iterator, IteratorDeleter>;

// libical getters return null for an absent property, so a missing summary or description becomes
// an empty QString rather than a crash.
QString Text(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Export compares zones against this pointer to tell UTC from a named zone.
icaltimezone* Utc()
{
    return icaltimezone_get_utc_timezone();
}

// A date-time property's value with its TZID resolved: the calendar's own VTIMEZONE first,
// then the system's zone of that name.
icaltimetype Resolved(icalcomponent* component, icalproperty* property, icaltimetype time)
{
    // Dates and UTC values are returned unchanged; only a local time that carries a TZID gets a
    // zone attached.
    icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    if (!parameter || time.is_date || icaltime_is_utc(time))
        return time;
    const char* tzid = icalparameter_get_tzid(parameter);
    if (!tzid)
        return time;
    icaltimezone* zone = nullptr;
    // Walks up to the enclosing VCALENDAR and looks for its VTIMEZONE of that TZID; the loop stops
    // at the first zone found.
    for (icalcomponent* c = component; c && !zone; c = icalcomponent_get_parent(c))
        if (icalcomponent_isa(c) == ICAL_VCALENDAR_COMPONENT)
            zone = icalcomponent_get_timezone(c, tzid);
    // The fallbacks are libical's built-in zones, by TZID and then by location name; with no match
    // the time stays floating and LocalOf reads it as local wall-clock time.
    if (!zone)
        zone = icaltimezone_get_builtin_timezone_from_tzid(tzid);
    if (!zone)
        zone = icaltimezone_get_builtin_timezone(tzid);
    if (zone)
        time.zone = zone;
    return time;
}

// Local time of a value; a whole day is its date at noon, a floating time is read as local.
QDateTime LocalOf(const icaltimetype& time)
{
    // A DATE value 2026-05-01 becomes 2026-05-01 12:00 local, which is how the calendar stores a
    // whole-day appointment. A zoned value goes through epoch seconds, so a time in another zone
    // lands at the matching local instant.
    const QDate date(time.year, time.month, time.day);
    if (time.is_date)
        return QDateTime(date, QTime(12, 0));
    if (time.zone) {
        const time_t seconds = icaltime_as_timet_with_zone(time, time.zone);
        return QDateTime::fromSecsSinceEpoch(qint64(seconds)).toLocalTime();
    }
    return QDateTime(date, QTime(time.hour, time.minute, time.second));
}

// An instance left out of the expansion: an EXDATE, or a RECURRENCE-ID written separately.
struct Exclusion
{
    // Local time of the excluded instance; with wholeDay only its date is compared.
    QDateTime moment;
    bool wholeDay = false;
};

// An EXDATE;VALUE=DATE:20260501 removes any occurrence whose local date is 2026-05-01. A timed
// exclusion must equal the occurrence to the second.
bool Excluded(const QList<Exclusion>& exclusions, const icaltimetype& occurrence)
{
    const QDateTime local = LocalOf(occurrence);
    for (const Exclusion& e : exclusions)
        if (e.wholeDay ? e.moment.date() == local.date() : e.moment == local)
            return true;
    return false;
}

// now, windowStart, windowEnd, result and out must be set before Read; result and out point at the
// caller's objects and are not owned.
struct Reader
{
    QDateTime now;
    QDateTime windowStart;
    QDateTime windowEnd;
    TICalendarImport* result = nullptr;
    QList<TAppointment>* out = nullptr;

    // One appointment at an occurrence of the event.
    void Emit(icalcomponent* event, const icaltimetype& start)
    {
        // A timed appointment gets its time put before the summary through SubjectWithTime, while
        // a whole-day one keeps the bare summary. Export's WholeDay relies on that difference.
        TAppointment a;
        const QDateTime moment = LocalOf(start);
        a.date = moment.date();
        a.time = moment.time();
        const QString summary = Text(icalcomponent_get_summary(event));
        a.subject = start.is_date ? summary : SubjectWithTime(a.time, summary);
        a.message = Text(icalcomponent_get_description(event));
        // The cut is counted per emitted appointment, so a long description on a repeating event
        // adds one to cut for every occurrence.
        if (a.message.size() > kMessageLimit) {
            a.message.truncate(kMessageLimit);
            ++result->cut;
        }
        if (icalproperty* contact = icalcomponent_get_first_property(event, ICAL_CONTACT_PROPERTY))
            a.contactName = Text(icalproperty_get_contact(contact));
        // Without an alarm, the reminder moment is the appointment itself and it is marked
        // displayed.
        a.SetReminderMoment(moment);
        a.displayed = true;
        // Only the first VALARM and its first TRIGGER are read. An absolute trigger time is used
        // as it stands; otherwise the signed duration is added to the start, so TRIGGER:-PT15M on
        // a 10:00 appointment reminds at 09:45.
        if (icalcomponent* alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT)) {
            if (icalproperty* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY)) {
                const icaltriggertype when = icalproperty_get_trigger(trigger);
                a.remind = true;
                if (!icaltime_is_null_time(when.time))
                    a.SetReminderMoment(LocalOf(Resolved(alarm, trigger, when.time)));
                else
                    a.SetReminderMoment(moment.addSecs(icaldurationtype_as_int(when.duration)));
                // The reminder counts as already shown only when the appointment itself is past,
                // whatever the trigger time.
                a.displayed = !(moment > now);
            }
        }
        out->append(a);
    }

    void Read(icalcomponent* event, const QList<Exclusion>& exclusions)
    {
        // An event without a usable start cannot be placed: counted as skipped.
        icalproperty* dtstart = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
        if (!dtstart) {
            ++result->skipped;
            return;
        }
        const icaltimetype start = Resolved(event, dtstart, icalproperty_get_dtstart(dtstart));
        if (icaltime_is_null_time(start) || !icaltime_is_valid_time(start)) {
            ++result->skipped;
            return;
        }
        icalproperty* rrule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
        // A single event is emitted even when it lies outside the window; only repetitions are
        // limited to it.
        if (!rrule) {
            Emit(event, start);
            return;
        }
        // The RECURRENCE-ID instances passed in, plus this event's own EXDATEs.
        QList<Exclusion> excluded = exclusions;
        for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
            const icaltimetype time = Resolved(event, p, icalproperty_get_exdate(p));
            excluded.append({LocalOf(time), bool(time.is_date)});
        }
        // A rule that libical cannot turn into an iterator yields nothing, and the event is not
        // counted as skipped.
        IteratorPtr iterator(icalrecur_iterator_new(icalproperty_get_rrule(rrule), start));
        if (!iterator)
            return;
        int emitted = 0;
        // Bounded, so a rule that never reaches the window cannot hold the import up.
        for (int step = 0; step < 200000; ++step) {
            icaltimetype occurrence = icalrecur_iterator_next(iterator.get());
            if (icaltime_is_null_time(occurrence))
                break;
            // Occurrences take the start's zone and date flag, so LocalOf converts them like the
            // start and they compare with exclusions in the same local terms.
            occurrence.zone = start.zone;
            occurrence.is_date = start.is_date;
            const QDateTime local = LocalOf(occurrence);
            // Occurrences arrive in order, so the first one past the window ends the expansion.
            // Earlier ones are passed over but still use up steps.
            if (local > windowEnd)
                break;
            if (local < windowStart || Excluded(excluded, occurrence))
                continue;
            // The check runs before emitting, so an event with exactly 1000 occurrences in the
            // window is not capped; only a 1001st one adds one to capped and stops the event.
            if (emitted == kMaxOccurrences) {
                ++result->capped;
                break;
            }
            Emit(event, occurrence);
            ++emitted;
        }
    }
};

// Collected into a list up front, so the two passes over the events in ReadICalendar can walk them
// independently.
QList<icalcomponent*> Children(icalcomponent* parent, icalcomponent_kind kind)
{
    QList<icalcomponent*> list;
    for (icalcomponent* c = icalcomponent_get_first_component(parent, kind); c;
         c = icalcomponent_get_next_component(parent, kind))
        list.append(c);
    return list;
}

// An event without a UID gives an empty key, so all such RECURRENCE-ID instances share one
// exclusion list.
QString UidOf(icalcomponent* event)
{
    return Text(icalcomponent_get_uid(event));
}

} // namespace

// The list is cleared even when the text is refused. A UTF-8 byte order mark is removed, and the
// header check ignores case and surrounding whitespace. The parsed root may be a VCALENDAR itself
// or a wrapper holding several, and each of them is read.
TICalendarImport ReadICalendar(const QByteArray& text, const QDateTime& now, QList<TAppointment>* appointments)
{
    TICalendarImport result;
    appointments->clear();
    QByteArray body = text;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    if (!body.trimmed().toUpper().startsWith("BEGIN:VCALENDAR")) {
        result.error = Translate(NL("Dit is geen iCalendar bestand!"));
        return result;
    }
    ComponentPtr root(icalparser_parse_string(body.constData()));
    if (!root) {
        result.error = Translate(NL("Dit is geen iCalendar bestand!"));
        return result;
    }
    QList<icalcomponent*> calendars;
    if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT)
        calendars << root.get();
    else
        calendars = Children(root.get(), ICAL_VCALENDAR_COMPONENT);
    if (calendars.isEmpty()) {
        result.error = Translate(NL("Dit is geen iCalendar bestand!"));
        return result;
    }

    Reader reader;
    reader.now = now;
    // Repetitions are expanded only between one year before and five years after now.
    reader.windowStart = now.addYears(-1);
    reader.windowEnd = now.addYears(5);
    reader.result = &result;
    reader.out = appointments;
    for (icalcomponent* calendar : calendars) {
        const QList<icalcomponent*> events = Children(calendar, ICAL_VEVENT_COMPONENT);
        // Instances written on their own (RECURRENCE-ID) replace the ones of their series.
        QHash<QString, QList<Exclusion>> replaced;
        // First pass: every separately written instance is recorded under its UID, so the master
        // series leaves that occurrence out. A cancelled instance is recorded too, which removes
        // the occurrence from its series.
        for (icalcomponent* event : events) {
            icalproperty* id = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
            if (!id)
                continue;
            const icaltimetype time = Resolved(event, id, icalproperty_get_recurrenceid(id));
            replaced[UidOf(event)].append({LocalOf(time), bool(time.is_date)});
        }
        for (icalcomponent* event : events) {
            if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED) {
                ++result.skipped;
                continue;
            }
            // The instance itself is read as a plain event with no exclusions of its own; the
            // master of the same UID gets the collected list.
            const bool isInstance = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY) != nullptr;
            reader.Read(event, isInstance ? QList<Exclusion>{} : replaced.value(UidOf(event)));
        }
    }
    // A calendar without any events is still ok, with nothing added.
    result.ok = true;
    return result;
}

// The file is refused before reading when it exceeds kMaxICalendarBytes.
TICalendarImport ImportICalendar(TCalendarStore& store, const QString& file, const QDateTime& now)
{
    TICalendarImport result;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        result.error = Translate(NL("Het bestand kan niet gelezen worden!"));
        return result;
    }
    if (in.size() > kMaxICalendarBytes) {
        result.error = Translate(NL("Het bestand is groter dan 20 MB en wordt niet ingelezen!"));
        return result;
    }
    QList<TAppointment> read;
    result = ReadICalendar(in.readAll(), now, &read);
    if (!result.ok)
        return result;
    QList<TAppointment> fresh;
    QSet<QString> queued;
    for (const TAppointment& a : read) {
        // For example, a whole-day "Feest" on 2026-05-01 gives the key "2026-05-0112:00:00Feest".
        // Duplicates inside the file and appointments already in the store are both counted as
        // skipped, on top of what ReadICalendar skipped.
        const QString key = a.date.toString(Qt::ISODate) + a.time.toString(Qt::ISODate) + a.subject;
        if (queued.contains(key) || store.Exists(a.date, a.time, a.subject)) {
            ++result.skipped;
            continue;
        }
        queued.insert(key);
        fresh.append(a);
    }
    // AddAll stores the fresh appointments together. On failure ok turns false, added stays 0, and
    // the store's error is reported.
    if (!store.AddAll(fresh)) {
        result.ok = false;
        result.error = store.LastError();
        return result;
    }
    result.added = int(fresh.size());
    return result;
}

namespace {

// The zone DTSTART is written in: the system's own, or UTC when libical does not know it.
icaltimezone* ExportZone()
{
    // The common UTC names map straight to UTC; any other id libical does not know also falls back
    // to UTC, and DTSTART is then written as a UTC time.
    const QByteArray id = QTimeZone::systemTimeZoneId();
    if (id.isEmpty() || id == "UTC" || id == "Etc/UTC" || id == "Etc/GMT" || id == "GMT")
        return Utc();
    icaltimezone* zone = icaltimezone_get_builtin_timezone(id.constData());
    return zone ? zone : Utc();
}

// A DATE value with no time part, as used for whole-day events.
icaltimetype DateValue(const QDate& date)
{
    icaltimetype t = icaltime_null_date();
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    t.is_date = 1;
    return t;
}

// For UTC the instant is converted. For a named zone the local wall-clock fields are copied and
// tagged with the zone, and EventOf adds the TZID parameter.
icaltimetype ZonedValue(const QDateTime& local, icaltimezone* zone)
{
    if (zone == Utc())
        return icaltime_from_timet_with_zone(time_t(local.toSecsSinceEpoch()), 0, Utc());
    icaltimetype t = icaltime_null_time();
    t.year = local.date().year();
    t.month = local.date().month();
    t.day = local.date().day();
    t.hour = local.time().hour();
    t.minute = local.time().minute();
    t.second = local.time().second();
    t.zone = zone;
    return t;
}

// This inverts the import rule. A timed appointment at exactly 12:00 keeps its leading time in the
// subject, so it is still exported as timed.
bool WholeDay(const TAppointment& a)
{
    return a.time == QTime(12, 0) && !LeadingTime(a.subject);
}

// The UID is built from the appointment's id, so exporting the same appointment again gives the
// same UID. A whole-day event ends on the next date, as DTEND is exclusive. A timed event has no
// DTEND, and its TZID uses the zone's location, the same name ICalendarText gives the VTIMEZONE.
icalcomponent* EventOf(const TAppointment& a, icaltimezone* zone, const icaltimetype& stamp)
{
    icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    icalcomponent_set_uid(event, QStringLiteral("quillon-calendar-%1").arg(a.id).toUtf8().constData());
    icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));
    if (WholeDay(a)) {
        icalcomponent_add_property(event, icalproperty_new_dtstart(DateValue(a.date)));
        icalcomponent_add_property(event, icalproperty_new_dtend(DateValue(a.date.addDays(1))));
    } else {
        icalproperty* start = icalproperty_new_dtstart(ZonedValue(a.Moment(), zone));
        if (zone != Utc())
            icalproperty_add_parameter(start, icalparameter_new_tzid(icaltimezone_get_location(zone)));
        icalcomponent_add_property(event, start);
    }
    const QByteArray summary = SubjectWithoutTime(a.subject).toUtf8();
    icalcomponent_add_property(event, icalproperty_new_summary(summary.constData()));
    if (!a.message.isEmpty())
        icalcomponent_add_property(event, icalproperty_new_description(a.message.toUtf8().constData()));
    if (!a.contactName.isEmpty())
        icalcomponent_add_property(event, icalproperty_new_contact(a.contactName.toUtf8().constData()));
    if (a.Pending()) {
        icalcomponent* alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        icaltriggertype trigger;
        trigger.time = icaltime_null_time();
        // The lead is the distance in days between the appointment and a.show, turned into
        // seconds. A reminder half a day ahead gives 43200, written as a negative duration of 12
        // hours.
        const qint64 lead = qRound64((CalendarDays(a.Moment()) - a.show) * 86400.0);
        trigger.duration = icaldurationtype_from_int(int(-lead));
        icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
        icalcomponent_add_property(alarm, icalproperty_new_description(summary.constData()));
        icalcomponent_add_component(event, alarm);
    }
    return event;
}

// QSaveFile replaces the target only on commit, so a failed open or a short write leaves the old
// file in place. The error text is stored only when a pointer is given.
bool WriteFile(const QString& file, const QByteArray& bytes, QString* error)
{
    QSaveFile out(file);
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit())
        return true;
    if (error)
        *error = out.errorString();
    return false;
}

} // namespace

// One DTSTAMP, now in UTC, is shared by every event. The serialised string comes from libical's
// buffer and is freed once copied. Line ends are converted only when the text has no CR LF at all.
QByteArray ICalendarText(const QList<TAppointment>& appointments, const QDateTime& now)
{
    ComponentPtr calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Quillon//Calendar//NL"));
    icaltimezone* zone = ExportZone();
    if (zone != Utc()) {
        // Under the zone's plain name ("Europe/Brussels"), which other calendar programs know,
        // rather than libical's prefixed one.
        icalcomponent* definition = icalcomponent_new_clone(icaltimezone_get_component(zone));
        if (icalproperty* tzid = icalcomponent_get_first_property(definition, ICAL_TZID_PROPERTY))
            icalproperty_set_tzid(tzid, icaltimezone_get_location(zone));
        icalcomponent_add_component(calendar.get(), definition);
    }
    const icaltimetype stamp = icaltime_from_timet_with_zone(time_t(now.toSecsSinceEpoch()), 0, Utc());
    for (const TAppointment& a : appointments)
        icalcomponent_add_component(calendar.get(), EventOf(a, zone, stamp));
    char* text = icalcomponent_as_ical_string_r(calendar.get());
    QByteArray bytes(text ? text : "");
    icalmemory_free_buffer(text);
    // RFC 5545 lines end in CR LF.
    if (!bytes.contains("\r\n"))
        bytes.replace("\n", "\r\n");
    return bytes;
}

namespace {

// *written is set before writing, so it holds the count even when the write fails. DTSTAMP is
// taken from the current time.
bool WriteAppointments(const QList<TAppointment>& appointments, const QString& file, QString* error, int* written)
{
    if (written)
        *written = int(appointments.size());
    return WriteFile(file, ICalendarText(appointments, QDateTime::currentDateTime()), error);
}

} // namespace

// A day listed twice is exported once; the days keep the order of their first appearance.
bool ExportICalendar(TCalendarStore& store, const QList<QDate>& days, const QString& file, QString* error,
                     int* written)
{
    QList<TAppointment> all;
    QSet<QDate> seen;
    for (const QDate& day : days) {
        if (seen.contains(day))
            continue;
        seen.insert(day);
        all += store.OnDay(day);
    }
    return WriteAppointments(all, file, error, written);
}

bool ExportICalendar(TCalendarStore& store, const QDate& first, const QDate& last, const QString& file, QString* error,
                     int* written)
{
    return WriteAppointments(store.Between(first, last), file, error, written);
}

// The added and skipped counts always appear; the lines on cut messages and capped repetitions
// appear only when those counts are above zero.
QString ICalendarImportSummary(const TICalendarImport& result)
{
    QString text = FillPlaceholders(Translate(NL("Toegevoegd: %d afspraken. Overgeslagen: %d.")),
                                    {QString::number(result.added), QString::number(result.skipped)});
    if (result.cut > 0)
        text += QLatin1Char('\n')
                + FillPlaceholders(Translate(NL("Boodschappen ingekort tot %d tekens: %d.")),
                                   {QString::number(kMessageLimit), QString::number(result.cut)});
    if (result.capped > 0)
        text += QLatin1Char('\n')
                + FillPlaceholders(Translate(NL("Herhalingen afgebroken na %d keer: %d afspraken.")),
                                   {QString::number(kMaxOccurrences), QString::number(result.capped)});
    return text;
}
