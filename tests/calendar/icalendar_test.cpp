/*
 * Tests reading and writing iCalendar text. ReadICalendar parses a calendar into appointments
 * relative to a given now: it resolves time zones, unfolds and unescapes text, expands repetitions
 * within a window, and honours alarms, exceptions and cancelled events. ImportICalendar adds a
 * file's events to a store, skipping those already there, and ExportICalendar writes dates back
 * out. A round-trip test exports, deletes, imports and compares, and a summary test checks the
 * text reported after an import.
 */
#include "calendarfixture.h"

#include "calendar/calendartime.h"
#include "calendar/icalendar.h"

#include <QFile>
#include <QTimeZone>

namespace {

// The fixed now that decides which events are past and where the repetition window lies.
const QDateTime kNow(QDate(2026, 6, 1), QTime(10, 0));

// Wraps event text in the minimal calendar envelope with version and product lines.
QByteArray Calendar(const QByteArray& body)
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//Test//EN\r\n" + body + "END:VCALENDAR\r\n";
    return text;
}

// The UID is a hash of the event's own lines, so two identical events get the same UID and count
// as duplicates on import.
QByteArray Event(const QByteArray& lines)
{
    return "BEGIN:VEVENT\r\nUID:x-" + QByteArray::number(qHash(lines)) + "\r\nDTSTAMP:20260101T000000Z\r\n" + lines
           + "END:VEVENT\r\n";
}

// New York in 2026: UTC-5 in winter, UTC-4 from 8 March to 1 November.
const QByteArray kNewYork = "BEGIN:VTIMEZONE\r\nTZID:Custom/NewYork\r\n"
                            "BEGIN:STANDARD\r\nDTSTART:19701101T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\n"
                            "TZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\nEND:STANDARD\r\n"
                            "BEGIN:DAYLIGHT\r\nDTSTART:19700308T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\n"
                            "TZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";

// Appointments report moments in local time, so UTC expectations are converted to local before
// comparing.
QDateTime Utc(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC).toLocalTime();
}

} // namespace

TEST(ICalendarRead, TimesZonesAndTexts)
{
    struct Case
    {
        const char* name;
        QByteArray event;
        QDateTime moment;
        QString subject;
        QString message;
    };
    // 09:00 in the custom zone is 13:00 UTC in June at −4 and 14:00 in December at −5. 09:00 in
    // Tokyo, at +9, is midnight UTC. A floating time is taken as local wall time, and a date-only
    // start becomes 12:00.
    const Case cases[] = {
        {"UTC", Event("DTSTART:20260610T080000Z\r\nSUMMARY:Call\r\n"), Utc(2026, 6, 10, 8, 0), {}, {}},
        {"TZID of the file's own VTIMEZONE (summer)",
         Event("DTSTART;TZID=Custom/NewYork:20260610T090000\r\nSUMMARY:Call\r\n"), Utc(2026, 6, 10, 13, 0), {}, {}},
        {"TZID of the file's own VTIMEZONE (winter)",
         Event("DTSTART;TZID=Custom/NewYork:20261210T090000\r\nSUMMARY:Call\r\n"), Utc(2026, 12, 10, 14, 0), {}, {}},
        {"TZID known to the system", Event("DTSTART;TZID=Asia/Tokyo:20260610T090000\r\nSUMMARY:Call\r\n"),
         Utc(2026, 6, 10, 0, 0), {}, {}},
        {"floating", Event("DTSTART:20260610T091500\r\nSUMMARY:Call\r\n"), QDateTime(QDate(2026, 6, 10), QTime(9, 15)),
         {}, {}},
        {"whole day", Event("DTSTART;VALUE=DATE:20261225\r\nSUMMARY:Kerstmis\r\n"),
         QDateTime(QDate(2026, 12, 25), QTime(12, 0)), QStringLiteral("Kerstmis"), {}},
        {"folded lines and escapes",
         Event("DTSTART:20260610T091500\r\nSUMMARY:Lunch\\, then a walk\\; and \r\n more\r\n"
               "DESCRIPTION:Line one\\nLine two\\, with a comma\r\n"),
         QDateTime(QDate(2026, 6, 10), QTime(9, 15)), QStringLiteral("09:15 Lunch, then a walk; and more"),
         QStringLiteral("Line one\nLine two, with a comma")},
    };
    for (const Case& c : cases) {
        QList<TAppointment> read;
        // Every case carries the custom VTIMEZONE, which the Custom/NewYork cases rely on and the
        // others must leave alone.
        const TICalendarImport result = ReadICalendar(Calendar(kNewYork + c.event), kNow, &read);
        ASSERT_TRUE(result.ok) << c.name;
        ASSERT_EQ(read.size(), 1) << c.name;
        EXPECT_EQ(read.first().Moment(), c.moment) << c.name << " got " << read.first().Moment().toString().toStdString();
        // Timed events get their time put before the subject by SubjectWithTime, while whole-day
        // events keep the bare subject.
        const QString subject = c.subject.isEmpty() ? SubjectWithTime(c.moment.time(), QStringLiteral("Call")) : c.subject;
        EXPECT_EQ(read.first().subject, subject) << c.name;
        // The continuation line loses its leading space, joining "and " to "more", and the escapes
        // \, \; and \n become a comma, a semicolon and a newline.
        EXPECT_EQ(read.first().message, c.message) << c.name;
        // Without a VALARM there is no reminder, and the appointment counts as already displayed.
        EXPECT_FALSE(read.first().remind) << c.name;
        EXPECT_TRUE(read.first().displayed) << c.name;
    }
}

TEST(ICalendarRead, RepetitionsAlarmsAndCancelledEvents)
{
    // Weekly five times from the 1st gives the 1st, 8th, 15th, 22nd and 29th. EXDATE drops the 8th
    // and 22nd, leaving three.
    const QByteArray body =
        Event("DTSTART:20260601T090000\r\nRRULE:FREQ=WEEKLY;COUNT=5\r\nEXDATE:20260608T090000,20260622T090000\r\n"
              "SUMMARY:Weekly\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:x\r\nTRIGGER:-PT30M\r\nEND:VALARM\r\n")
        + Event("DTSTART:20260602T100000\r\nSTATUS:CANCELLED\r\nSUMMARY:Off\r\n")
        + Event("SUMMARY:No start\r\n") + Event("DTSTART:2026\r\nSUMMARY:Bad start\r\n");
    QList<TAppointment> read;
    const TICalendarImport result = ReadICalendar(Calendar(body), kNow, &read);
    ASSERT_TRUE(result.ok);
    // The cancelled event, the one with no start and the one with an unreadable start.
    EXPECT_EQ(result.skipped, 3);
    QList<QDate> dates;
    for (const TAppointment& a : read) {
        dates << a.date;
        EXPECT_EQ(a.time, QTime(9, 0));
        EXPECT_TRUE(a.remind);
        // TRIGGER:-PT30M puts each reminder 1800 seconds before its occurrence.
        EXPECT_EQ(a.ReminderMoment(), a.Moment().addSecs(-1800));
        // The first one, this morning, is past: its reminder counts as shown.
        EXPECT_EQ(a.displayed, !(a.Moment() > kNow)) << a.date.toString().toStdString();
    }
    EXPECT_EQ(dates, (QList<QDate>{QDate(2026, 6, 1), QDate(2026, 6, 15), QDate(2026, 6, 29)}));
}

TEST(ICalendarRead, RepetitionsStayInTheWindowAndAreCapped)
{
    // Daily since 2020: only from a year before now, to five years after it, at most 1,000.
    QList<TAppointment> read;
    // The window runs from a year before kNow to five years after it, over two thousand days.
    // Daily repetition therefore reaches kMaxOccurrences first, and the series is cut and counted
    // once in capped. The first occurrence is the day after kNow less one year.
    TICalendarImport result = ReadICalendar(
        Calendar(Event("DTSTART:20200101T080000\r\nRRULE:FREQ=DAILY\r\nSUMMARY:Daily\r\n")), kNow, &read);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(read.size(), kMaxOccurrences);
    EXPECT_EQ(result.capped, 1);
    EXPECT_EQ(read.first().date, kNow.date().addYears(-1).addDays(1));

    // Yearly: within the window, nothing cut; past ones count as shown.
    result = ReadICalendar(
        Calendar(Event("DTSTART;VALUE=DATE:20000214\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:Valentijn\r\n"
                       "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:x\r\nTRIGGER:-P1D\r\nEND:VALARM\r\n")),
        kNow, &read);
    // The window starts after the date in kNow's previous year and ends five years on, so 2026
    // through 2031 give six occurrences and none is cut.
    EXPECT_EQ(result.capped, 0);
    ASSERT_EQ(read.size(), 6);
    EXPECT_EQ(read.first().date, QDate(2026, 2, 14));
    // The 2026 date precedes kNow, so it counts as shown; the 2027 one lies ahead.
    EXPECT_TRUE(read.first().displayed);
    EXPECT_EQ(read.at(1).date, QDate(2027, 2, 14));
    EXPECT_FALSE(read.at(1).displayed);
    EXPECT_EQ(read.at(1).subject, QStringLiteral("Valentijn"));
    // A whole day sits at 12:00, so TRIGGER:-P1D puts the reminder at noon the day before.
    EXPECT_EQ(read.at(1).ReminderMoment(), QDateTime(QDate(2027, 2, 13), QTime(12, 0)));
    EXPECT_EQ(read.last().date, QDate(2031, 2, 14));
}

TEST(ICalendarRead, AChangedInstanceReplacesItsOccurrence)
{
    // Both events share one UID. The second's RECURRENCE-ID names the series' 09:00 second
    // occurrence, which it replaces with an 11:30 start and its own subject.
    const QByteArray body = "BEGIN:VEVENT\r\nUID:series\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260601T090000\r\n"
                            "RRULE:FREQ=DAILY;COUNT=3\r\nSUMMARY:Standup\r\nEND:VEVENT\r\n"
                            "BEGIN:VEVENT\r\nUID:series\r\nDTSTAMP:20260101T000000Z\r\nRECURRENCE-ID:20260602T090000\r\n"
                            "DTSTART:20260602T113000\r\nSUMMARY:Standup moved\r\nEND:VEVENT\r\n";
    QList<TAppointment> read;
    ASSERT_TRUE(ReadICalendar(Calendar(body), kNow, &read).ok);
    QStringList subjects;
    for (const TAppointment& a : read)
        subjects << a.date.toString(Qt::ISODate) + QLatin1Char(' ') + a.subject;
    // Sorted because the position of the replacement in the result is not asserted.
    subjects.sort();
    EXPECT_EQ(subjects, (QStringList{QStringLiteral("2026-06-01 09:00 Standup"),
                                     QStringLiteral("2026-06-02 11:30 Standup moved"),
                                     QStringLiteral("2026-06-03 09:00 Standup")}));
}

TEST(ICalendarRead, LongMessagesAreCutAndCounted)
{
    QList<TAppointment> read;
    // 300 characters exceed kMessageLimit, so the message is cut to the limit and counted once in
    // cut.
    const QByteArray description = "DESCRIPTION:" + QByteArray(300, 'a') + "\r\n";
    const TICalendarImport result =
        ReadICalendar(Calendar(Event("DTSTART:20260610T080000\r\nSUMMARY:x\r\n" + description)), kNow, &read);
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read.first().message.size(), kMessageLimit);
    EXPECT_EQ(result.cut, 1);
}

TEST(ICalendarRead, TextsThatAreNoCalendar)
{
    // Empty input, plain text, a vCard and binary bytes must each fail with an error and no
    // appointments.
    for (const QByteArray& text : {QByteArray(), QByteArray("hello"), QByteArray("BEGIN:VCARD\r\nEND:VCARD\r\n"),
                                   QByteArray("\x89PNG\r\n\x1a\n")}) {
        QList<TAppointment> read;
        const TICalendarImport result = ReadICalendar(text, kNow, &read);
        EXPECT_FALSE(result.ok) << text.constData();
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_TRUE(read.isEmpty());
    }
}

TEST_F(CalendarTest, AnImportAddsOnceAndRefusesBadFiles)
{
    const QString file = folder.file(QStringLiteral("in.ics"));
    // The last two events are byte-identical, so their UIDs match and the third is skipped.
    folder.write(QStringLiteral("in.ics"),
                 Calendar(Event("DTSTART:20260610T080000\r\nSUMMARY:One\r\n")
                          + Event("DTSTART:20260611T080000\r\nSUMMARY:Two\r\n")
                          + Event("DTSTART:20260611T080000\r\nSUMMARY:Two\r\n")));
    TICalendarImport result = ImportICalendar(*storeA, file, kNow);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.added, 2);
    EXPECT_EQ(result.skipped, 1);
    // Through storeB, which sees storeA's appointments, all three are found already present.
    result = ImportICalendar(*storeB, file, kNow);
    EXPECT_EQ(result.added, 0);
    EXPECT_EQ(result.skipped, 3);
    EXPECT_EQ(storeA->Count(), 2);

    folder.write(QStringLiteral("bad.ics"), "BEGIN:VCARD\r\n");
    EXPECT_FALSE(ImportICalendar(*storeA, folder.file(QStringLiteral("bad.ics")), kNow).ok);
    {
        QFile big(folder.file(QStringLiteral("big.ics")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        big.write(Calendar(Event("DTSTART:20260612T080000\r\nSUMMARY:Three\r\n")));
        // resize pads the valid calendar past kMaxICalendarBytes, so the size limit alone makes
        // the import fail and leaves the store unchanged.
        ASSERT_TRUE(big.resize(kMaxICalendarBytes + 1));
    }
    result = ImportICalendar(*storeA, folder.file(QStringLiteral("big.ics")), kNow);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(storeA->Count(), 2);
}

TEST_F(CalendarTest, ExportAndImportGiveTheSameAppointments)
{
    const QDate day(2026, 6, 10);
    // The 3600 seconds here end up as TRIGGER:-PT1H in the output.
    TAppointment timed = Appointment(day, QTime(9, 30), QStringLiteral("09:30 Dentist, upstairs; room 2"), 3600);
    timed.message = QStringLiteral("Bring the card\nand the letter");
    timed.contactName = QStringLiteral("Dr. Élodie Peeters");
    Add(*storeA, timed);
    // This one has no reminder and is written as a date-only start.
    TAppointment wholeDay = Appointment(day, QTime(12, 0), QStringLiteral("Wapenstilstand"), 0, false);
    wholeDay.displayed = true;
    Add(*storeA, wholeDay);
    // Like the whole-day one it is already displayed, so only the timed appointment gets a VALARM.
    TAppointment shown = Appointment(day.addDays(1), QTime(15, 0), QStringLiteral("15:00 Shown"), 900);
    shown.displayed = true;
    Add(*storeA, shown);

    const QString file = folder.file(QStringLiteral("out.ics"));
    QString error;
    int written = 0;
    // Exports both days, the end day included, writing the three appointments.
    ASSERT_TRUE(ExportICalendar(*storeA, day, day.addDays(1), file, &error, &written)) << error.toStdString();
    EXPECT_EQ(written, 3);
    const QByteArray text = folder.read(QStringLiteral("out.ics"));
    EXPECT_TRUE(text.startsWith("BEGIN:VCALENDAR\r\n"));
    // Every line feed must be part of a CR LF pair.
    EXPECT_EQ(text.count("\r\n"), text.count("\n"));
    EXPECT_EQ(text.count("BEGIN:VEVENT"), 3);
    EXPECT_EQ(text.count("BEGIN:VALARM"), 1);
    // The UID carries the store id, 1 for the first appointment added, so repeated exports give
    // the same UIDs.
    EXPECT_TRUE(text.contains("UID:quillon-calendar-1\r\n"));
    // The time prefix is dropped from the subject, and the comma and semicolon are escaped.
    EXPECT_TRUE(text.contains("SUMMARY:Dentist\\, upstairs\\; room 2"));
    EXPECT_TRUE(text.contains("DTSTART;VALUE=DATE:20260610"));
    EXPECT_TRUE(text.contains("TRIGGER:-PT1H"));
    // A zoned local start (in UTC when the system runs on UTC).
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    // Long lines may be folded, so the checks search the unfolded text.
    const QByteArray unfolded = QByteArray(text).replace("\r\n ", "");
    // On a UTC system the start is written in UTC form with no VTIMEZONE. Elsewhere a VTIMEZONE
    // named after the system zone id is written, and the start is given as local time in that
    // zone.
    if (zone == "UTC" || zone == "Etc/UTC") {
        EXPECT_TRUE(unfolded.contains("DTSTART:20260610T093000Z")) << text.constData();
        EXPECT_FALSE(unfolded.contains("BEGIN:VTIMEZONE"));
    } else {
        EXPECT_TRUE(unfolded.contains(QByteArray("BEGIN:VTIMEZONE\r\nTZID:" + zone + "\r\n"))) << text.constData();
        EXPECT_TRUE(unfolded.contains(QByteArray("DTSTART;TZID=" + zone + ":20260610T093000\r\n"))) << text.constData();
    }
    EXPECT_TRUE(text.contains("Élodie"));
    // The same UIDs on a second export.
    ASSERT_TRUE(ExportICalendar(*storeA, QList<QDate>{day.addDays(1), day}, file, &error));
    EXPECT_EQ(folder.read(QStringLiteral("out.ics")).count("UID:quillon-calendar-"), 3);

    ASSERT_TRUE(storeA->Remove(1) && storeA->Remove(2) && storeA->Remove(3));
    // Imported through storeB with now before every start, so the timed appointment is pending
    // again; the result is read back through storeA.
    const TICalendarImport result = ImportICalendar(*storeB, file, QDateTime(QDate(2026, 6, 1), QTime(8, 0)));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.added, 3);
    const QList<TAppointment> back = storeA->Between(day, day.addDays(1));
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(back.at(0).subject, timed.subject);
    EXPECT_EQ(back.at(0).Moment(), timed.Moment());
    EXPECT_EQ(back.at(0).message, timed.message);
    EXPECT_EQ(back.at(0).contactName, timed.contactName);
    EXPECT_TRUE(back.at(0).Pending());
    EXPECT_EQ(back.at(0).ReminderMoment(), timed.ReminderMoment());
    EXPECT_EQ(back.at(1).subject, wholeDay.subject);
    EXPECT_EQ(back.at(1).time, QTime(12, 0));
    EXPECT_FALSE(back.at(1).remind);
    EXPECT_EQ(back.at(2).subject, shown.subject);
    // The shown appointment was exported without an alarm, so it returns without a reminder.
    EXPECT_FALSE(back.at(2).remind);
    // And a second import of it adds nothing.
    EXPECT_EQ(ImportICalendar(*storeA, file, kNow).added, 0);
}

TEST(ICalendarSummary, CountsWhatWasAddedSkippedAndCut)
{
    TICalendarImport result;
    result.ok = true;
    result.added = 12;
    result.skipped = 3;
    EXPECT_EQ(ICalendarImportSummary(result), QStringLiteral("Toegevoegd: 12 afspraken. Overgeslagen: 3."));
    // The cut and capped lines appear only once their counts are nonzero, quoting the message
    // limit of 254 and the cap of 1000.
    result.cut = 2;
    result.capped = 1;
    EXPECT_EQ(ICalendarImportSummary(result),
              QStringLiteral("Toegevoegd: 12 afspraken. Overgeslagen: 3.\n"
                             "Boodschappen ingekort tot 254 tekens: 2.\n"
                             "Herhalingen afgebroken na 1000 keer: 1 afspraken."));
}
