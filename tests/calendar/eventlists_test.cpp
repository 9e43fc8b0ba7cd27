/*
 * Tests how event-list lines become appointments, and how lists in a folder are installed into a
 * store, numbered, recorded in EvInstalled.dat and removed again. EventLineAppointment parses one
 * pipe-separated line, and ImportEventList reads one .imp file whose first line is the list
 * number. SynchronizeEventLists compares the wanted names with the installed record. It imports
 * new lists and deletes the appointments of dropped ones by their list number.
 */
#include "calendarfixture.h"

#include "calendar/eventlists.h"
#include "foundation/textfile.h"

namespace {

const QDateTime kNow(QDate(2026, 6, 1), QTime(10, 0));

} // namespace

TEST(EventLines, DatesTimesAndMessages)
{
    struct Case
    {
        const char* line;
        bool valid;
        QDate date;
        QTime time;
        bool remind;
    };
    // Two-digit years below 50 fall in the 2000s and from 50 on in the 1900s, and a missing or
    // unreadable time becomes 12:00. A reminder is set only when the flag reads true in any letter
    // case and the date lies after kNow's day. So the noon event on kNow's own day, two hours
    // ahead, gets none.
    const Case cases[] = {
        {"Feest|3/10/99|true||||", true, QDate(1999, 10, 3), QTime(12, 0), false},
        {"Feest|3/10/04|true||||", true, QDate(2004, 10, 3), QTime(12, 0), false},
        {"Feest|3/10/49|true||||", true, QDate(2049, 10, 3), QTime(12, 0), true},
        {"Feest|3/10/50|true||||", true, QDate(1950, 10, 3), QTime(12, 0), false},
        {"Feest|25/12/2026|TRUE||||20:30|", true, QDate(2026, 12, 25), QTime(20, 30), true},
        {"Feest|25/12/2026|false||||nonsense|", true, QDate(2026, 12, 25), QTime(12, 0), false},
        {"Feest|1/6/2026|true||||", true, QDate(2026, 6, 1), QTime(12, 0), false},   // today: not in the future
        {"Feest|31/2/2026|true||||", false, {}, {}, false},
        {"Feest|2026-12-25|true||||", false, {}, {}, false},
        {"Feest||true||||", false, {}, {}, false},
    };
    for (const Case& c : cases) {
        TAppointment a;
        ASSERT_EQ(EventLineAppointment(QString::fromUtf8(c.line), 9, kNow, &a), c.valid) << c.line;
        if (!c.valid)
            continue;
        EXPECT_EQ(a.date, c.date) << c.line;
        EXPECT_EQ(a.time, c.time) << c.line;
        EXPECT_EQ(a.remind, c.remind) << c.line;
        EXPECT_EQ(a.eventList, 9);
        // Event appointments are reminded one day ahead of their moment, whether or not the
        // reminder is on.
        EXPECT_EQ(a.ReminderMoment(), a.Moment().addDays(-1)) << c.line;
        EXPECT_EQ(a.subject, QStringLiteral("Feest"));
    }
    TAppointment a;
    ASSERT_TRUE(EventLineAppointment(QStringLiteral("Carnaval|16/2/2027|false|Aalst|België|Optocht|"), 1, kNow, &a));
    // The message joins the subject, the labelled place and country, and the extra text, each on
    // its own line ending in a newline.
    EXPECT_EQ(a.message, QStringLiteral("Carnaval\nPlaats:  Aalst\nLand:  België\nOptocht\n"));
}

// CalendarTest supplies folder, storeA, storeB and the Appointment and Add helpers. The counts
// taken through storeA after work through storeB show both stores see the same appointments.
class EventLists : public CalendarTest
{
protected:
    void SetUp() override
    {
        CalendarTest::SetUp();
        events = folder.path() + QStringLiteral("events/");
        ASSERT_TRUE(QDir().mkpath(events));
        // Belgie holds one blank line and one impossible date; only the date counts as a bad line.
        WriteList(QStringLiteral("Belgie"), {QStringLiteral("5"), QStringLiteral("Nieuwjaar|1/1/27|true||België||"),
                                             QStringLiteral(""), QStringLiteral("Kerstmis|25/12/26|true||België||"),
                                             QStringLiteral("Fout|30/2/27|true||||")});
        // The same number as Belgie: it must not share it.
        WriteList(QStringLiteral("Nederland"), {QStringLiteral("5"), QStringLiteral("Koningsdag|27/4/27|false||||")});
        // Leeg carries number 0 and Kapot a non-numeric first line; neither is in Events.txt, so
        // they are reached only by name.
        WriteList(QStringLiteral("Leeg"), {QStringLiteral("0"), QStringLiteral("Niets|1/1/27|true||||")});
        WriteList(QStringLiteral("Kapot"), {QStringLiteral("vijf"), QStringLiteral("Iets|1/1/27|true||||")});
        // The blank middle line must not show up as an available list.
        ASSERT_TRUE(SaveTextLines(events + QStringLiteral("Events.txt"),
                                  {QStringLiteral("Belgie"), QString(), QStringLiteral("Nederland")}));
    }
    void WriteList(const QString& name, const QStringList& lines)
    {
        ASSERT_TRUE(SaveTextLines(events + name + QStringLiteral(".imp"), lines));
    }
    // Counts one list's appointments over a span wide enough to hold every test date.
    int OfList(qint64 number)
    {
        int n = 0;
        for (const TAppointment& a : storeA->Between(QDate(1900, 1, 1), QDate(2100, 1, 1)))
            n += a.eventList == number;
        return n;
    }
    QString events;
};

TEST_F(EventLists, InstallingClashingListsAndRemovingOne)
{
    EXPECT_EQ(AvailableEventLists(events, QString()), (QStringList{QStringLiteral("Belgie"), QStringLiteral("Nederland")}));
    // Number 6 is carried by appointments of a list no longer in EvInstalled.dat.
    TAppointment left = Appointment(QDate(2026, 7, 1), QTime(9, 0), QStringLiteral("left behind"));
    left.eventList = 6;
    Add(*storeA, left);

    // Belgie keeps 5. Nederland also asks for 5, but 5 is taken and 6 is still carried by the
    // left-behind appointment, so it gets 7. Leeg is installed as 0 and imports nothing, though
    // its file holds a valid line.
    QList<TEventListImport> results = SynchronizeEventLists(
        *storeA, events, {QStringLiteral("Belgie"), QStringLiteral("Nederland"), QStringLiteral("Leeg")}, kNow);
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(results.at(0).number, 5);
    EXPECT_EQ(results.at(0).added, 2);
    EXPECT_EQ(results.at(0).badLines, 1);
    EXPECT_EQ(results.at(1).number, 7);
    EXPECT_EQ(results.at(1).added, 1);
    EXPECT_TRUE(results.at(2).ok);
    EXPECT_EQ(results.at(2).number, 0);
    EXPECT_EQ(results.at(2).added, 0);
    // Each record is name, number and a trailing separator, in the order installed.
    EXPECT_EQ(LoadTextLines(events + QStringLiteral("EvInstalled.dat")),
              (QStringList{QStringLiteral("Belgie|5|"), QStringLiteral("Nederland|7|"), QStringLiteral("Leeg|0|")}));
    EXPECT_EQ(OfList(5), 2);
    EXPECT_EQ(OfList(7), 1);

    // Once installed, a list is not imported again.
    results = SynchronizeEventLists(*storeB, events,
                                    {QStringLiteral("Belgie"), QStringLiteral("Nederland"), QStringLiteral("Leeg")}, kNow);
    EXPECT_TRUE(results.isEmpty());
    // Two from Belgie, one from Nederland and the left-behind appointment.
    EXPECT_EQ(storeA->Count(), 4);

    // Removing Belgie takes exactly its appointments; Leeg (0) takes none.
    SynchronizeEventLists(*storeA, events, {QStringLiteral("Nederland")}, kNow);
    EXPECT_EQ(OfList(5), 0);
    EXPECT_EQ(OfList(6), 1);
    EXPECT_EQ(OfList(7), 1);
    EXPECT_EQ(storeA->Count(), 2);
    EXPECT_EQ(ReadInstalledLists(events).size(), 1);
}

TEST_F(EventLists, ABadFirstLineImportsNothing)
{
    // Kapot's first line is not a number, so the import fails, names the list in its error and
    // adds nothing.
    const TEventListImport result = ImportEventList(*storeA, events, QStringLiteral("Kapot"), {}, kNow);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains(QStringLiteral("Kapot")));
    EXPECT_FALSE(ImportEventList(*storeA, events, QStringLiteral("Missing"), {}, kNow).ok);
    EXPECT_EQ(storeA->Count(), 0);
    // A list that fails during a sync yields a result carrying an error and is not recorded as
    // installed.
    EXPECT_TRUE(SynchronizeEventLists(*storeA, events, {QStringLiteral("Kapot")}, kNow).first().error.size() > 0);
    EXPECT_TRUE(ReadInstalledLists(events).isEmpty());
}
