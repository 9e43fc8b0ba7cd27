/*
 * Tests TCalendarStore on the calendar table that administrations A and B share. Most tests write
 * through one store and read through the other, so each check also shows that both programs see
 * the same rows and draw from one identifier counter. The tests cover day and range queries, a
 * round trip of every field, ids, imports as one transaction, saving a record deleted elsewhere,
 * the due-reminder query and its index, postponing, moving, retyping from the grid, removing event
 * lists and sample data. kNow is the moment the past, future and due checks use.
 */
#include "calendarfixture.h"

#include "calendar/calendartime.h"
#include "calendar/sampleappointments.h"
#include "data/counters.h"

#include <QSqlQuery>

namespace {

// The day after kNow, so appointments on it lie in the future.
const QDate kDay(2026, 12, 14);
const QDateTime kNow(QDate(2026, 12, 13), QTime(10, 0));

} // namespace

TEST_F(CalendarTest, AppointmentsOfADayAndARangeInTimeOrder)
{
    Add(*storeA, Appointment(kDay, QTime(14, 0), QStringLiteral("14:00 late")));
    Add(*storeA, Appointment(kDay, QTime(9, 0), QStringLiteral("09:00 first")));
    Add(*storeA, Appointment(kDay, QTime(9, 0), QStringLiteral("09:00 second")));
    Add(*storeA, Appointment(kDay.addDays(2), QTime(8, 0), QStringLiteral("other day")));

    // Sorted by time; at an equal time, insertion order decides ("first" before "second").
    EXPECT_EQ(Subjects(storeA->OnDay(kDay)),
              (QStringList{QStringLiteral("09:00 first"), QStringLiteral("09:00 second"), QStringLiteral("14:00 late")}));
    // Both ends of the range count: kDay through kDay+2 returns all four.
    EXPECT_EQ(storeA->Between(kDay, kDay.addDays(2)).size(), 4);
    EXPECT_TRUE(storeA->OnDay(kDay.addDays(1)).isEmpty());
    EXPECT_EQ(storeA->DaysWithAppointments(kDay.addDays(-30), kDay.addDays(30)),
              (QList<QDate>{kDay, kDay.addDays(2)}));
    EXPECT_TRUE(storeA->Exists(kDay, QTime(9, 0), QStringLiteral("09:00 second")));
    // The time must match exactly; 09:01 finds nothing.
    EXPECT_FALSE(storeA->Exists(kDay, QTime(9, 1), QStringLiteral("09:00 second")));
}

TEST_F(CalendarTest, EveryFieldComesBackAsStored)
{
    // 10:30:15 with a 3600 s lead gives a reminder at 09:30:15, seconds kept.
    TAppointment a = Appointment(kDay, QTime(10, 30, 15), QStringLiteral("Visit"), 3600);
    a.message = QString(300, u'x');
    a.contactNumber = 42;
    a.contactName = QStringLiteral("Élodie Peeters");
    a.administration = QStringLiteral("A");
    a.perYear = true;
    a.eventList = 7;
    const qint64 id = Add(*storeA, a);
    const std::optional<TAppointment> read = storeB->Find(id);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->date, a.date);
    EXPECT_EQ(read->time, a.time);
    EXPECT_EQ(read->subject, a.subject);
    // The 300-character message comes back cut to kMessageLimit.
    EXPECT_EQ(read->message.size(), kMessageLimit);
    EXPECT_TRUE(read->remind);
    EXPECT_FALSE(read->displayed);
    EXPECT_EQ(read->ReminderMoment(), QDateTime(kDay, QTime(9, 30, 15)));
    EXPECT_EQ(read->contactNumber, 42);
    EXPECT_EQ(read->contactName, a.contactName);
    EXPECT_TRUE(read->perYear);
    EXPECT_EQ(read->eventList, 7);
    // The contact counts as own only for the administration stored on the record; B gets 0.
    EXPECT_EQ(storeA->OwnContact(*read), 42);
    EXPECT_EQ(storeB->OwnContact(*read), 0);
}

// Each administration used to count the shared table's identifiers in its own counter: B,
// which had never seen A's deleted appointment 3, handed out 3 again.
TEST_F(CalendarTest, IdentifiersComeFromOneCounterForEveryAdministration)
{
    QList<qint64> ids;
    for (int i = 0; i < 3; ++i)
        ids << Add(*storeA, Appointment(kDay, QTime(9, i), QStringLiteral("a")));
    // A fresh database hands out ids from 1.
    EXPECT_EQ(ids, (QList<qint64>{1, 2, 3}));
    ASSERT_TRUE(storeA->Remove(3));
    // After A removes 3, B gets 4, so the id is not reused.
    EXPECT_EQ(Add(*storeB, Appointment(kDay, QTime(9, 0), QStringLiteral("b"))), 4);
    EXPECT_EQ(Add(*storeA, Appointment(kDay, QTime(9, 0), QStringLiteral("a"))), 5);
    // The shared counter holds the last id handed out.
    EXPECT_EQ(StoredCounter(dbA.get(), QStringLiteral("Calendar.dbID"), QStringLiteral("shared")), 5);

    // Interleaved posts of the two programs stay unique.
    QSet<qint64> seen;
    for (int i = 0; i < 20; ++i) {
        // Even i writes through B, odd i through A.
        TCalendarStore& store = i % 2 ? *storeA : *storeB;
        const qint64 id = Add(store, Appointment(kDay, QTime(10, i), QStringLiteral("x")));
        EXPECT_FALSE(seen.contains(id)) << id;
        seen.insert(id);
    }
}

TEST_F(CalendarTest, AnImportIsOneTransaction)
{
    QList<TAppointment> list{Appointment(kDay, QTime(9, 0), QStringLiteral("one")),
                             Appointment(kDay, QTime(10, 0), QStringLiteral("two"))};
    ASSERT_TRUE(storeA->AddAll(list));
    // AddAll writes the new ids back into the list.
    EXPECT_EQ(list.at(0).id, 1);
    EXPECT_EQ(list.at(1).id, 2);

    // The other program holds the write lock: nothing is stored, no identifier is used.
    ASSERT_TRUE(dbB->Transaction());
    QList<TAppointment> more{Appointment(kDay, QTime(11, 0), QStringLiteral("three"))};
    // A short busy timeout, so A's import fails quickly while B holds the lock.
    dbA->SetBusyTimeout(50);
    EXPECT_FALSE(storeA->AddAll(more));
    dbB->Rollback();
    EXPECT_EQ(storeA->Count(), 2);
    // Getting 3 shows the failed import used no identifier.
    EXPECT_EQ(Add(*storeA, Appointment(kDay, QTime(11, 0), QStringLiteral("three"))), 3);
}

// An appointment another user deleted while its dialog was open is stored as new, never
// written over another record.
TEST_F(CalendarTest, SavingAnAppointmentDeletedElsewhereAddsItAsNew)
{
    TAppointment mine = Appointment(kDay, QTime(9, 0), QStringLiteral("mine"));
    // A record without an id is added; once it has one, Save updates it.
    EXPECT_EQ(storeA->Save(mine), TSaveOutcome::Added);
    EXPECT_EQ(mine.id, 1);
    const qint64 other = Add(*storeB, Appointment(kDay, QTime(10, 0), QStringLiteral("other")));

    mine.subject = QStringLiteral("mine, changed");
    EXPECT_EQ(storeA->Save(mine), TSaveOutcome::Updated);
    EXPECT_EQ(storeB->Find(mine.id)->subject, QStringLiteral("mine, changed"));

    ASSERT_TRUE(storeB->Remove(mine.id));
    const qint64 oldId = mine.id;
    mine.subject = QStringLiteral("mine, again");
    // The old id is gone, so the record is added with a fresh id above B's 3, and B's record is
    // untouched.
    EXPECT_EQ(storeA->Save(mine), TSaveOutcome::AddedAsNew);
    EXPECT_GT(mine.id, other);
    EXPECT_NE(mine.id, oldId);
    EXPECT_EQ(storeB->Find(other)->subject, QStringLiteral("other"));
    // Both lie on kDay: 09:00 before 10:00.
    EXPECT_EQ(Subjects(storeB->OnDay(kDay)), (QStringList{QStringLiteral("mine, again"), QStringLiteral("other")}));
}

// The old walk stopped at the first pending reminder in date order that was not yet due, so
// tomorrow's 15-minute reminder hid next week's "1 Week" reminder, due since yesterday.
TEST_F(CalendarTest, EveryPendingReminderNotAfterNowIsDue)
{
    // Reminders at kNow: tomorrow's is tomorrow 09:45, not due. Next week's is 12-12 10:00, due.
    // "now" is today 10:00, due since not after now.
    Add(*storeA, Appointment(kNow.date().addDays(1), QTime(10, 0), QStringLiteral("tomorrow"), 15 * 60));
    Add(*storeA, Appointment(kNow.date().addDays(6), QTime(10, 0), QStringLiteral("next week"), 7 * 86400));
    Add(*storeA, Appointment(kNow.date(), QTime(10, 5), QStringLiteral("now"), 5 * 60));
    // Excluded: one has no reminder, and the next is already displayed.
    Add(*storeA, Appointment(kNow.date(), QTime(9, 0), QStringLiteral("no reminder"), 0, false));
    TAppointment shown = Appointment(kNow.date(), QTime(8, 0), QStringLiteral("shown"), 0);
    shown.displayed = true;
    Add(*storeA, shown);
    // Reminder at 07:00 today, due once its NULL flag counts as not shown.
    const qint64 empty = Add(*storeA, Appointment(kNow.date(), QTime(7, 0), QStringLiteral("empty flag"), 0));
    // Written by another program that leaves the flag empty.
    ASSERT_TRUE(dbB->Exec(QStringLiteral("UPDATE shared.Calendar SET Cal_Displayed = NULL WHERE cal_id = ?"), {empty}));

    // Sorted by appointment moment, not by reminder moment, since "next week", whose reminder is
    // the earliest, comes last.
    EXPECT_EQ(Subjects(storeB->DueReminders(kNow)),
              (QStringList{QStringLiteral("empty flag"), QStringLiteral("now"), QStringLiteral("next week")}));
    // All also returns the pending reminder that is not yet due, but still leaves out the one
    // without a reminder and the displayed one.
    EXPECT_EQ(Subjects(storeB->DueReminders(kNow, TDueCheck::All)),
              (QStringList{QStringLiteral("empty flag"), QStringLiteral("now"), QStringLiteral("tomorrow"),
                           QStringLiteral("next week")}));
}

TEST_F(CalendarTest, TheDueCheckReadsItsIndex)
{
    // A shared.sqlite made before the index existed: the first check of a program adds it.
    ASSERT_TRUE(dbA->Exec(QStringLiteral("DROP INDEX shared.Calendar_indDue")));
    // C is opened after the drop and gets a store without an ini path; its first due check must
    // succeed.
    std::unique_ptr<TDatabase> dbC = OpenAdministration(QStringLiteral("C"));
    TCalendarStore storeC(*dbC, QStringLiteral("C"));
    storeC.DueReminders(kNow);
    EXPECT_TRUE(storeC.LastError().isEmpty()) << storeC.LastError().toStdString();
    for (TDueCheck check : {TDueCheck::Timer, TDueCheck::All}) {
        QSqlQuery plan(dbC->sql());
        // Asks SQLite for the plan of the same SQL the due check runs; the Timer variant has one
        // parameter, so a value is bound.
        ASSERT_TRUE(plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + TCalendarStore::DueCheckSql(check)));
        if (check == TDueCheck::Timer)
            plan.addBindValue(46000.0);
        ASSERT_TRUE(plan.exec());
        QString details;
        while (plan.next())
            details += plan.value(3).toString() + QLatin1Char('\n');
        EXPECT_TRUE(details.contains(QStringLiteral("Calendar_indDue"))) << details.toStdString();
    }
}

TEST_F(CalendarTest, PostponedRemindersReturnFiveMinutesLaterAndShownOnesNever)
{
    // With the default 15-minute lead, the reminders fall at 09:55 and 09:50, both due at kNow.
    const qint64 later = Add(*storeA, Appointment(kNow.date(), QTime(10, 10), QStringLiteral("later")));
    const qint64 seen = Add(*storeA, Appointment(kNow.date(), QTime(10, 5), QStringLiteral("seen")));
    ASSERT_EQ(storeA->DueReminders(kNow).size(), 2);

    ASSERT_TRUE(storeA->MarkShown({seen}));
    // Postponing sets the reminder to kNow + 300 s: nothing is due at 299 s, "later" is due at 300
    // s.
    ASSERT_TRUE(storeA->Postpone({later}, kNow));
    EXPECT_TRUE(storeB->DueReminders(kNow).isEmpty());
    EXPECT_TRUE(storeB->DueReminders(kNow.addSecs(299)).isEmpty());
    EXPECT_EQ(Subjects(storeB->DueReminders(kNow.addSecs(300))), QStringList{QStringLiteral("later")});
    EXPECT_EQ(storeB->Find(later)->ReminderMoment(), kNow.addSecs(300));
    // Three days on, "seen" is still left out because it was marked shown.
    EXPECT_TRUE(storeB->DueReminders(kNow.addDays(3)).size() == 1);
}

TEST_F(CalendarTest, MovingAnAppointment)
{
    struct Case
    {
        const char* subject;
        QDateTime to;
        const char* movedSubject;
        bool displayed;
    };
    const Case cases[] = {
        // Onto the 11:00 slot of the same day: minutes kept by the caller, subject follows.
        {"09:00 Dentist", QDateTime(kDay, QTime(11, 0)), "11:00 Dentist", false},
        // Onto another day of the month view: the time kept.
        {"Lunch", QDateTime(kDay.addDays(3), QTime(9, 0)), "Lunch", false},
        // Into the past: its reminder counts as shown.
        {"09:00 Old", QDateTime(kNow.date().addDays(-1), QTime(9, 0)), "09:00 Old", true},
    };
    for (const Case& c : cases) {
        // A fresh appointment per case, with a one-hour lead, moved through the other store.
        const qint64 id = Add(*storeA, Appointment(kDay, QTime(9, 0), QString::fromUtf8(c.subject), 3600));
        ASSERT_TRUE(storeB->Move(id, c.to, kNow)) << storeB->LastError().toStdString();
        const TAppointment moved = *storeA->Find(id);
        EXPECT_EQ(moved.Moment(), c.to) << c.subject;
        EXPECT_EQ(moved.subject, QString::fromUtf8(c.movedSubject));
        // The lead moves with the appointment: reminder = new moment minus 3600 s.
        EXPECT_EQ(moved.ReminderMoment(), c.to.addSecs(-3600)) << c.subject;
        // Moved to yesterday 09:00, the reminder falls at 08:00 yesterday, before kNow, so the
        // record is flagged displayed.
        EXPECT_EQ(moved.displayed, c.displayed) << c.subject;
    }
    // Deleted by another user: skipped.
    EXPECT_FALSE(storeA->Move(999, QDateTime(kDay, QTime(8, 0)), kNow));
}

TEST_F(CalendarTest, TextTypedIntoTheGrid)
{
    // Into the empty 09:00 slot: the time of the text counts.
    TAppointment typed = AppointmentFromTypedText(QStringLiteral("14:30 Call Jan"), kDay, 9, QStringLiteral("note"), kNow);
    EXPECT_EQ(typed.time, QTime(14, 30));
    EXPECT_EQ(typed.subject, QStringLiteral("14:30 Call Jan"));
    EXPECT_EQ(typed.ReminderMoment(), QDateTime(kDay, QTime(14, 15)));
    EXPECT_TRUE(typed.remind);
    EXPECT_FALSE(typed.displayed);
    EXPECT_EQ(typed.message, QStringLiteral("note"));
    TAppointment plain = AppointmentFromTypedText(QStringLiteral("Call"), kNow.date(), 9, {}, kNow);
    // Text without a leading time takes the slot's hour, 09:00.
    EXPECT_EQ(plain.time, QTime(9, 0));
    EXPECT_TRUE(plain.displayed);   // 08:45 today is past

    // Over an existing appointment: a new leading time moves it, reminder included.
    const qint64 id = Add(*storeA, Appointment(kDay, QTime(9, 0), QStringLiteral("09:00 Call"), 15 * 60));
    // The new leading time moves the appointment and keeps the 15-minute lead, giving a reminder
    // at 11:15.
    ASSERT_TRUE(storeB->Retype(id, QStringLiteral("11:30 Call back"), kNow));
    TAppointment read = *storeA->Find(id);
    EXPECT_EQ(read.time, QTime(11, 30));
    EXPECT_EQ(read.subject, QStringLiteral("11:30 Call back"));
    EXPECT_EQ(read.ReminderMoment(), QDateTime(kDay, QTime(11, 15)));
    ASSERT_TRUE(storeB->Retype(id, QStringLiteral("no time now"), kNow));
    read = *storeA->Find(id);
    // Text without a leading time keeps the current time and only replaces the subject.
    EXPECT_EQ(read.time, QTime(11, 30));
    EXPECT_EQ(read.subject, QStringLiteral("no time now"));
}

TEST_F(CalendarTest, SmallWrites)
{
    const qint64 id = Add(*storeA, Appointment(kDay, QTime(9, 0), QStringLiteral("x")));
    ASSERT_TRUE(storeB->SwitchReminderOff(id));
    EXPECT_FALSE(storeA->Find(id)->remind);
    // 260 characters are cut to kMessageLimit, as when adding.
    ASSERT_TRUE(storeB->SetMessage(id, QString(260, u'm')));
    EXPECT_EQ(storeA->Find(id)->message.size(), kMessageLimit);
    ASSERT_TRUE(storeB->Remove(id));
    // After removal, Find returns an empty optional.
    EXPECT_FALSE(storeA->Find(id));
}

TEST_F(CalendarTest, RemovingAnEventListRemovesExactlyItsAppointments)
{
    for (qint64 list : {0, 3, 3, 4}) {
        TAppointment a = Appointment(kDay, QTime(9, 0), QStringLiteral("list %1").arg(list));
        a.eventList = list;
        Add(*storeA, a);
    }
    // List 0 removes nothing, even though one appointment carries eventList 0; list 3 removes its
    // two.
    EXPECT_EQ(storeB->RemoveEventList(0), 0);
    EXPECT_EQ(storeB->RemoveEventList(3), 2);
    EXPECT_EQ(Subjects(storeA->OnDay(kDay)), (QStringList{QStringLiteral("list 0"), QStringLiteral("list 4")}));
}

TEST_F(CalendarTest, SampleAppointmentsForTrials)
{
    QString error;
    // The 40 is passed as given. Every generated appointment must fall within five years either
    // side of today.
    ASSERT_TRUE(FillSampleAppointments(*storeA, 500, kNow.date(), 40, &error)) << error.toStdString();
    EXPECT_EQ(storeA->Count(), 500);
    const QList<TAppointment> all = storeB->Between(kNow.date().addYears(-5), kNow.date().addYears(5));
    EXPECT_EQ(all.size(), 500);
    int linked = 0;
    for (const TAppointment& a : all) {
        // Each sample subject starts with a time, and times run from 07:00 up to but not including
        // 20:00.
        EXPECT_TRUE(LeadingTime(a.subject));
        EXPECT_GE(a.time, QTime(7, 0));
        EXPECT_LT(a.time, QTime(20, 0));
        // Appointments up to today's noon must not be pending.
        if (a.Moment() <= QDateTime(kNow.date(), QTime(12, 0))) {
            EXPECT_FALSE(a.Pending());
        }
        linked += a.contactNumber != 0;
        if (a.contactNumber != 0) {
            EXPECT_EQ(storeA->OwnContact(a), a.contactNumber);
        }
    }
    // More than 50 are linked to a contact, each one owned by A.
    EXPECT_GT(linked, 50);
    // A calendar that holds appointments gets none added.
    ASSERT_TRUE(FillSampleAppointments(*storeB, 500, kNow.date(), 40, &error));
    EXPECT_EQ(storeA->Count(), 500);
}
