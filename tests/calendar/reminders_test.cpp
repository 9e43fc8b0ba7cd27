/*
 * Tests the functions behind the appointment dialog and the reminder list without any widget.
 * Input builds a TAppointmentInput with the subject Dentist, a lead given as an index into the
 * lead choices and a remind flag; AppointmentFromInput turns it into a TAppointment, optionally
 * over a stored one, and InputOfAppointment turns it back, so reopening shows the same choices.
 * PastQuestionOf decides which question the dialog asks about past times, ReminderLine formats one
 * list line, RemindersCheckedIn says which modules check, and CloseReminderList writes a closed
 * list into the store.
 */
#include "calendarfixture.h"

#include "calendar/calendartime.h"
#include "calendar/reminders.h"

namespace {

const QDateTime kNow(QDate(2026, 12, 13), QTime(10, 0));

// The lead is an index, not minutes: index 6 gives a reminder one hour before, as the 10:30 case
// and the tomorrow-at-10:00 case below show.
TAppointmentInput Input(const QDate& date, const QTime& time, int lead, bool remind = true)
{
    TAppointmentInput in;
    in.date = date;
    in.time = time;
    in.subject = QStringLiteral("Dentist");
    in.leadIndex = lead;
    in.remind = remind;
    return in;
}

} // namespace

TEST(AppointmentDialog, QuestionsAboutThePast)
{
    struct Case
    {
        TAppointmentInput input;
        TPastQuestion question;
    };
    // The appointment at exactly kNow counts as past because it is not later than now, and a past
    // appointment is asked about even when it has no reminder.
    const Case cases[] = {
        {Input(kNow.date().addDays(1), QTime(10, 0), 6), TPastQuestion::None},
        {Input(kNow.date(), QTime(10, 30), 6), TPastQuestion::ReminderInPast},   // reminder 09:30
        {Input(kNow.date(), QTime(10, 30), 6, false), TPastQuestion::None},
        {Input(kNow.date(), QTime(10, 0), 0), TPastQuestion::AppointmentInPast}, // now is not future
        {Input(kNow.date().addDays(-1), QTime(10, 0), 3, false), TPastQuestion::AppointmentInPast},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PastQuestionOf(c.input, kNow), c.question) << c.input.time.toString().toStdString();
    // Only questions that are asked carry a text; None has an empty one.
    EXPECT_FALSE(PastQuestionText(TPastQuestion::ReminderInPast).isEmpty());
    EXPECT_TRUE(PastQuestionText(TPastQuestion::None).isEmpty());
}

TEST(AppointmentDialog, OkForAFutureAndAPastAppointment)
{
    // Tomorrow 10:00 with "1 uur".
    TAppointment a = AppointmentFromInput(Input(kNow.date().addDays(1), QTime(10, 0, 42), 6), nullptr, kNow);
    EXPECT_EQ(a.subject, QStringLiteral("10:00 Dentist"));
    EXPECT_EQ(a.time, QTime(10, 0));
    EXPECT_EQ(a.ReminderMoment(), QDateTime(kNow.date().addDays(1), QTime(9, 0)));
    EXPECT_TRUE(a.remind);
    EXPECT_FALSE(a.displayed);
    EXPECT_FALSE(a.perYear);

    // Yesterday (after "Ja"): stored as shown.
    a = AppointmentFromInput(Input(kNow.date().addDays(-1), QTime(10, 0), 6), nullptr, kNow);
    EXPECT_TRUE(a.displayed);
    // Without a reminder: shown.
    a = AppointmentFromInput(Input(kNow.date().addDays(1), QTime(10, 0), 6, false), nullptr, kNow);
    EXPECT_TRUE(a.displayed);
}

// Only a contact chosen in the dialog re-links an appointment: storing the open
// administration's name over another administration's contact would point its number at a
// different person.
TEST(AppointmentDialog, EditingKeepsTheSubjectAndTheLink)
{
    TAppointment stored;
    stored.id = 7;
    stored.subject = QStringLiteral("09:00 Dentist");
    stored.contactNumber = 12;
    stored.contactName = QStringLiteral("Jan");
    stored.administration = QStringLiteral("Other");
    TAppointmentInput in = Input(kNow.date().addDays(2), QTime(9, 0), 3);
    in.subject = stored.subject;
    in.administration = QStringLiteral("Mine");
    // The stored subject already carries its time, so it is kept as it is instead of getting a
    // second prefix; id, administration and contact are taken from the stored appointment.
    TAppointment edited = AppointmentFromInput(in, &stored, kNow);
    EXPECT_EQ(edited.id, 7);
    EXPECT_EQ(edited.subject, QStringLiteral("09:00 Dentist"));
    EXPECT_EQ(edited.administration, QStringLiteral("Other"));
    EXPECT_EQ(edited.contactNumber, 12);

    // Only with contactChosen set does the input's contact, and with it the administration Mine,
    // replace the stored link.
    in.contactChosen = true;
    in.contactNumber = 3;
    in.contactName = QStringLiteral("Piet");
    edited = AppointmentFromInput(in, &stored, kNow);
    EXPECT_EQ(edited.administration, QStringLiteral("Mine"));
    EXPECT_EQ(edited.contactNumber, 3);
    EXPECT_EQ(edited.contactName, QStringLiteral("Piet"));
}

TEST(AppointmentDialog, ReopeningSelectsTheStoredLead)
{
    // Every lead choice must survive the trip to an appointment and back unchanged.
    for (int lead = 0; lead < kLeadCount; ++lead) {
        const TAppointment a = AppointmentFromInput(Input(kNow.date().addDays(10), QTime(10, 0), lead), nullptr, kNow);
        const TAppointmentInput back = InputOfAppointment(a);
        EXPECT_EQ(back.leadIndex, lead) << lead;
        EXPECT_TRUE(back.remind);
    }
    // Moved by hand 35 minutes before: the largest lead not above it.
    TAppointment a = AppointmentFromInput(Input(kNow.date().addDays(10), QTime(10, 0), 3), nullptr, kNow);
    // Setting the reminder 35 minutes before the appointment matches no lead exactly, and index 4
    // is expected back.
    a.SetReminderMoment(a.Moment().addSecs(-35 * 60));
    EXPECT_EQ(InputOfAppointment(a).leadIndex, 4);
    // A shown appointment reopens with its reminder switched off.
    a.displayed = true;
    EXPECT_FALSE(InputOfAppointment(a).remind);
}

TEST(ReminderList, LinesAndTheModulesThatCheck)
{
    TAppointment a;
    a.date = QDate(2026, 12, 14);
    a.time = QTime(9, 30);
    a.subject = QStringLiteral("09:30 Dentist");
    a.SetReminderMoment(QDateTime(a.date, QTime(9, 15)));
    // The line gives the appointment's full date and time, the reminder moment with a two-digit
    // year, and the subject without its leading time.
    EXPECT_EQ(ReminderLine(a), QStringLiteral("14/12/2026 09:30 (Herinnering: 14/12/26 09:15) Subject: Dentist"));
    // Only modules 1, 6 and 7 among 0 to 8 check reminders.
    for (int module = 0; module <= 8; ++module)
        EXPECT_EQ(RemindersCheckedIn(module), module == 1 || module == 6 || module == 7) << module;
}

TEST_F(CalendarTest, ClosingTheReminderList)
{
    const qint64 ticked = Add(*storeA, Appointment(kNow.date(), QTime(10, 5), QStringLiteral("ticked")));
    const qint64 unticked = Add(*storeA, Appointment(kNow.date(), QTime(10, 10), QStringLiteral("unticked")));
    ASSERT_EQ(storeA->DueReminders(kNow).size(), 2);

    // Not in timer mode ("Lopende afspraken"): the unticked one stays as it was.
    ASSERT_TRUE(CloseReminderList(*storeA, {ticked, unticked}, {}, false, kNow));
    EXPECT_EQ(storeB->DueReminders(kNow).size(), 2);

    // In timer mode the ticked one becomes shown and the unticked one is postponed: due again at
    // 300 seconds past kNow but not at 299.
    ASSERT_TRUE(CloseReminderList(*storeA, {ticked, unticked}, {ticked}, true, kNow));
    EXPECT_TRUE(storeB->DueReminders(kNow.addSecs(299)).isEmpty());
    const QList<TAppointment> back = storeB->DueReminders(kNow.addSecs(300));
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back.first().id, unticked);
    EXPECT_TRUE(storeB->Find(ticked)->displayed);
}
