/*
 * Checks the calendar's time arithmetic and subject rules. Moments are counted as fractional days
 * since 30 December 1899 in local time, and can be turned back into a QDateTime. Postponing adds
 * kPostponeDays in that same day unit. A subject may start with an "HH:MM" time, which can be
 * read, replaced, stripped or added. Reminder leads come from an indexed table, and LeadIndexOf
 * turns a time difference back into an index of that table.
 */
#include "calendar/appointment.h"
#include "calendar/calendartime.h"

#include <gtest/gtest.h>

TEST(CalendarTime, DaysSinceTheEpochInLocalTime)
{
    struct Case
    {
        QDateTime moment;
        double days;
    };
    // Day 0 is midnight on 30 December 1899, so 1 January 1900 is two days on and 18:00 on 31
    // December is 1 + 18/24 = 1.75. Each case is checked in both directions.
    const Case cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
        {QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 2.0},
        {QDateTime(QDate(1899, 12, 31), QTime(18, 0)), 1.75},
        {QDateTime(QDate(2026, 12, 13), QTime(12, 0)), 46369.5},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(CalendarDays(c.moment), c.days) << c.moment.toString().toStdString();
        EXPECT_EQ(CalendarDateTime(c.days), c.moment) << c.days;
    }
    // A NaN day count gives an invalid QDateTime, not some arbitrary date.
    EXPECT_FALSE(CalendarDateTime(std::numeric_limits<double>::quiet_NaN()).isValid());
}

TEST(CalendarTime, PostponingAddsFiveMinutes)
{
    for (const QDateTime& now : {QDateTime(QDate(2026, 12, 13), QTime(10, 0)),
                                 QDateTime(QDate(2026, 12, 13), QTime(23, 57, 30)),
                                 QDateTime(QDate(2027, 2, 28), QTime(23, 55))}) {
        // Five minutes is 300/86400 of a day. The second case crosses midnight to 00:02:30, and
        // the third runs from 28 February 2027 into 1 March.
        EXPECT_EQ(CalendarDateTime(CalendarDays(now) + kPostponeDays), now.addSecs(300)) << now.toString().toStdString();
    }
}

TEST(CalendarTime, AUtcMomentIsTakenInLocalTime)
{
    const QDateTime utc(QDate(2026, 7, 1), QTime(8, 0), Qt::UTC);
    // CalendarDays counts a UTC moment by its local wall-clock time, so the round trip returns the
    // same instant expressed in local time.
    EXPECT_EQ(CalendarDateTime(CalendarDays(utc)), utc.toLocalTime());
}

TEST(Subjects, LeadingTimes)
{
    struct Case
    {
        const char* subject;
        bool hasTime;
        QTime time;
    };
    // Only two ASCII digits, a colon and two more digits that form a valid time count. 24:00,
    // minute 60, a one-digit hour, a dot, an empty subject, letters and a full-width digit are all
    // refused, while a bare "23:59" is accepted.
    const Case cases[] = {
        {"09:00 Dentist", true, QTime(9, 0)}, {"23:59", true, QTime(23, 59)}, {"24:00 late", false, {}},
        {"12:60 odd", false, {}},             {"9:00 short", false, {}},      {"09.00 dot", false, {}},
        {"", false, {}},                      {"ab:cd", false, {}},           {"０9:00 wide", false, {}},
    };
    for (const Case& c : cases) {
        QTime time;
        EXPECT_EQ(LeadingTime(QString::fromUtf8(c.subject), &time), c.hasTime) << c.subject;
        if (c.hasTime) {
            EXPECT_EQ(time, c.time) << c.subject;
        }
    }
    EXPECT_EQ(ReplaceLeadingTime(QStringLiteral("09:00 Dentist"), QTime(11, 0)), QStringLiteral("11:00 Dentist"));
    // Without a leading time the subject comes back unchanged, both when replacing the time and
    // when stripping it.
    EXPECT_EQ(ReplaceLeadingTime(QStringLiteral("Dentist"), QTime(11, 0)), QStringLiteral("Dentist"));
    EXPECT_EQ(SubjectWithoutTime(QStringLiteral("09:00 Dentist")), QStringLiteral("Dentist"));
    EXPECT_EQ(SubjectWithoutTime(QStringLiteral("Dentist")), QStringLiteral("Dentist"));
    // Hour and minute are each padded to two digits.
    EXPECT_EQ(SubjectWithTime(QTime(7, 5), QStringLiteral("Run")), QStringLiteral("07:05 Run"));
}

TEST(Leads, TableOfLeadTimes)
{
    // Index 0 means no lead. The table runs to index 20, seven days, and index 21 lies past it and
    // also gives 0.
    EXPECT_EQ(LeadSeconds(0), 0);
    EXPECT_EQ(LeadSeconds(3), 15 * 60);
    EXPECT_EQ(LeadSeconds(4), 30 * 60);
    EXPECT_EQ(LeadSeconds(5), 45 * 60);
    EXPECT_EQ(LeadSeconds(6), 3600);
    EXPECT_EQ(LeadSeconds(17), 12 * 3600);
    EXPECT_EQ(LeadSeconds(18), 86400);
    EXPECT_EQ(LeadSeconds(19), 2 * 86400);
    EXPECT_EQ(LeadSeconds(20), 7 * 86400);
    EXPECT_EQ(LeadSeconds(21), 0);
    EXPECT_EQ(LeadCaption(19), QStringLiteral("2 Dagen"));
    EXPECT_EQ(LeadCaption(7), QStringLiteral("2 uur"));
}

// Reopening an appointment picks the largest lead not above its difference; the old
// derivation gave "2 uur" for 35 minutes, "0 min" for 3 days and an index past the list for
// 13 to 23 hours.
TEST(Leads, IndexOfADifference)
{
    struct Case
    {
        qint64 seconds;
        int index;
    };
    // Each difference maps to the largest lead not above it. For example, 14 minutes is below
    // index 3's 15 minutes and gives 2, 13 hours gives 17 (12 hours), a negative difference gives
    // 0, and 30 days stays at the last index, 20.
    const Case cases[] = {
        {-600, 0},        {0, 0},           {5 * 60, 1},      {14 * 60, 2},     {35 * 60, 4},
        {45 * 60, 5},     {3600, 6},        {2 * 3600, 7},    {13 * 3600, 17},  {23 * 3600, 17},
        {86400, 18},      {2 * 86400, 19},  {3 * 86400, 19},  {7 * 86400, 20},  {30 * 86400, 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LeadIndexOf(c.seconds), c.index) << c.seconds;
    // Every table entry maps back to its own index, so any lead taken from the table round-trips
    // exactly.
    for (int index = 0; index < kLeadCount; ++index)
        EXPECT_EQ(LeadIndexOf(LeadSeconds(index)), index) << index;
}
