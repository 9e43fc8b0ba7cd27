/*
 * Tests the holiday generator: the Easter date for a year, the public holidays of four countries
 * in several languages, and WriteHolidayLists. Its output must match the event files shipped in
 * the source tree byte for byte. A last test copies those shipped files into a calendar folder and
 * installs the Belgian list through SynchronizeEventLists. That is the same path used for any
 * event list.
 */
#include "calendarfixture.h"

#include <QDir>
#include <QFile>

#include "calendar/eventlists.h"
#include "calendar/holidays.h"
#include "foundation/textfile.h"

namespace {

// Built from a build-time macro, so the tests read the shipped files straight from the source
// tree.
const QString kShipped = QStringLiteral(QUILLON_SOURCE_DIR "/resources/events/");

TEST(Holidays, EasterFollowsTheGregorianRule)
{
    // Years with Easter in March and in April, including a far year on the earliest possible date.
    const struct { int year; int month; int day; } cases[] = {
        {2024, 3, 31}, {2025, 4, 20}, {2026, 4, 5}, {2027, 3, 28}, {2028, 4, 16},
        {2029, 4, 1},  {2030, 4, 21}, {2031, 4, 13}, {2038, 4, 25}, {2285, 3, 22},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EasterSunday(c.year), QDate(c.year, c.month, c.day)) << c.year;
}

// Searches the language-1 list, Dutch in the cases below, and returns an invalid date when no
// holiday has that name, so the comparison fails.
QDate DateOf(THolidayCountry country, int year, const QString& dutchName)
{
    for (const THoliday& h : PublicHolidays(country, year, 1))
        if (h.name == dutchName)
            return h.date;
    return {};
}

TEST(Holidays, KnownDatesOfTheFourCountries)
{
    const struct { THolidayCountry country; int year; const char* name; QDate date; } cases[] = {
        {THolidayCountry::Belgium, 2027, "Paasmaandag", QDate(2027, 3, 29)},
        {THolidayCountry::Belgium, 2026, "Hemelvaartsdag", QDate(2026, 5, 14)},
        {THolidayCountry::Belgium, 2026, "Pinkstermaandag", QDate(2026, 5, 25)},
        {THolidayCountry::Belgium, 2030, "Nationale feestdag", QDate(2030, 7, 21)},
        {THolidayCountry::Netherlands, 2026, "Koningsdag", QDate(2026, 4, 27)},
        // 27 April 2031 is a Sunday: the day before.
        {THolidayCountry::Netherlands, 2031, "Koningsdag", QDate(2031, 4, 26)},
        {THolidayCountry::Netherlands, 2028, "Goede Vrijdag", QDate(2028, 4, 14)},
        {THolidayCountry::France, 2029, "Overwinning 1945", QDate(2029, 5, 8)},
        {THolidayCountry::France, 2031, "Pinkstermaandag", QDate(2031, 6, 2)},
        {THolidayCountry::Germany, 2027, "Dag van de Duitse Eenheid", QDate(2027, 10, 3)},
        {THolidayCountry::Germany, 2029, "Goede Vrijdag", QDate(2029, 3, 30)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateOf(c.country, c.year, QString::fromUtf8(c.name)), c.date) << c.name << " " << c.year;
    // Language 1 gives twelve Belgian holidays a year. Language 4 lists the German names starting
    // with New Year, and language 2 the French ones with Easter Monday second.
    EXPECT_EQ(PublicHolidays(THolidayCountry::Belgium, 2026, 1).size(), 12);
    EXPECT_EQ(PublicHolidays(THolidayCountry::Germany, 2026, 4).first().name, QStringLiteral("Neujahr"));
    EXPECT_EQ(PublicHolidays(THolidayCountry::France, 2026, 2).at(1).name, QStringLiteral("Lundi de Pâques"));
}

// The shipped files are the tool's output, byte for byte.
TEST(Holidays, TheShippedListsAreTheToolsOutput)
{
    TestFolder out;
    // Writes every list for the six years 2026 through 2031.
    ASSERT_TRUE(WriteHolidayLists(out.path(), 2026, 2031));
    const QStringList made = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    // Sixteen of the 21 files are .imp lists with distinct numbers, as the last check shows, and
    // one is EvInstalled.dat.
    EXPECT_EQ(made.size(), 4 * 4 + 4 + 1);
    // Both listings are sorted by name, so equal lists mean the same file names in the same order.
    EXPECT_EQ(QDir(kShipped).entryList(QDir::Files, QDir::Name), made);
    for (const QString& name : made) {
        QFile mine(out.path() + name);
        QFile shipped(kShipped + name);
        ASSERT_TRUE(mine.open(QIODevice::ReadOnly) && shipped.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(mine.readAll(), shipped.readAll()) << name.toStdString();
    }
    // The shipped install record is empty, so a fresh copy starts with no list installed.
    EXPECT_EQ(QFile(kShipped + QStringLiteral("EvInstalled.dat")).size(), 0);
    // Every list number is its own.
    QSet<qint64> numbers;
    for (const QString& name : made)
        if (name.endsWith(QStringLiteral(".imp")))
            numbers.insert(LoadTextLines(kShipped + name).value(0).toLongLong());
    EXPECT_EQ(numbers.size(), 16);
}

using HolidayImport = CalendarTest;

// The Belgian list, installed as the events dialog installs it, puts Easter Monday 2027 in the
// calendar as a whole day without a reminder.
TEST_F(HolidayImport, TheBelgianListInstallsSixYearsOfHolidays)
{
    const QString events = folder.path() + QStringLiteral("events/");
    ASSERT_TRUE(QDir().mkpath(events));
    // Copies every shipped file, the empty install record included, as a first setup would.
    for (const QString& name : QDir(kShipped).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(kShipped + name, events + name));
    const QStringList dutch = AvailableEventLists(events, QString());
    // The Dutch index offers four lists with the Belgian one first, and the French index puts
    // France third.
    ASSERT_EQ(dutch.size(), 4);
    EXPECT_EQ(dutch.first(), QString::fromUtf8("Feestdagen België 2026-2031"));
    EXPECT_EQ(AvailableEventLists(events, QStringLiteral("f")).value(2), QString::fromUtf8("Jours fériés France 2026-2031"));

    const QDateTime now(QDate(2026, 1, 1), QTime(8, 0));
    // With now at the start of the first year, all six years lie ahead: 6 × 12 = 72 holidays, none
    // rejected.
    const QList<TEventListImport> imported = SynchronizeEventLists(*storeA, events, {dutch.first()}, now);
    ASSERT_EQ(imported.size(), 1);
    EXPECT_TRUE(imported.first().ok) << imported.first().error.toStdString();
    EXPECT_EQ(imported.first().added, 6 * 12);
    EXPECT_EQ(imported.first().badLines, 0);
    const QList<TAppointment> day = storeA->OnDay(QDate(2027, 3, 29));
    ASSERT_EQ(day.size(), 1);
    EXPECT_EQ(day.first().subject, QStringLiteral("Paasmaandag"));
    // Holidays carry no time of their own, so they land on the noon default without a reminder.
    EXPECT_EQ(day.first().time, QTime(12, 0));
    EXPECT_FALSE(day.first().remind);
    EXPECT_TRUE(day.first().message.contains(QString::fromUtf8("België")));
    EXPECT_EQ(ReadInstalledLists(events).size(), 1);
}

} // namespace
