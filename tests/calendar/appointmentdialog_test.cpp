/*
 * Drives the appointment dialog and the period dialog through their widgets and checks what ends
 * up in the shared calendar. Each appointment test opens TdlNewAppointment on administration A's
 * store with its clock fixed at kNow. It then types and clicks as a user would, presses OK, and
 * reads the result back through storeA, or acts through storeB to play a second program. The
 * fixture's message hook records every message text, and each question gets the value of answer,
 * so a case chooses "Ja" or "Nee" before opening. The period dialog tests need no store and build
 * TdlPeriode directly.
 */
#include "calendarfixture.h"

#include "calendar/calendartime.h"
#include "calendar/windows/appointmentdialog.h"
#include "calendar/windows/messageedit.h"
#include "calendar/windows/perioddialog.h"
#include "foundation/widgets/bledit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

namespace {

// The dialog's "now", so past-or-future checks do not depend on when the test runs. From tomorrow
// 10:00, a one-week lead gives a reminder six days before kNow.
const QDateTime kNow(QDate(2026, 12, 13), QTime(10, 0));

// The appointment dialog of administration A with "now" fixed; questions answered with
// `answer`.
class AppointmentDialogTest : public CalendarTest
{
protected:
    void SetUp() override
    {
        CalendarTest::SetUp();
        // Replaces the hook installed by CalendarTest::SetUp, so it must come after that call; it
        // still records the text and also returns answer as the result.
        SetMessageHook([this](const MessageRequest& request) {
            messages.append(request.text);
            MessageAnswer a;
            a.result = answer;
            return a;
        });
    }

    // Sets the clock before showing and waits until the window is exposed, so that isVisible()
    // after OK tells whether the dialog closed. It uses EXPECT rather than ASSERT because the
    // helper returns a value.
    std::unique_ptr<TdlNewAppointment> Open(const TAppointmentRequest& request, const TAppointmentHooks& hooks = {})
    {
        auto dialog = std::make_unique<TdlNewAppointment>(*storeA, request, hooks);
        dialog->clock = [] { return kNow; };
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
    // A request for a new appointment; its id stays at the default, while editing tests set
    // request.id instead.
    static TAppointmentRequest NewAt(const QDate& date, const QTime& time)
    {
        TAppointmentRequest request;
        request.date = date;
        request.time = time;
        return request;
    }

    int answer = AskFirst;
};

} // namespace

TEST_F(AppointmentDialogTest, OkInTheFutureAndInThePast)
{
    // lead is the index in the lead combo box; stored means the appointment is in the store and
    // the dialog has closed; displayed is the expected flag of the stored record.
    struct Case
    {
        QDate date;
        int lead;
        int answer;
        QString question;   // empty: none
        bool stored;
        bool displayed;
    };
    const Case cases[] = {
        // Tomorrow 10:00 with "1 uur": no question, reminder at 09:00.
        {kNow.date().addDays(1), 6, AskFirst, {}, true, false},
        // Yesterday: the question about the past; "Ja" stores it as shown.
        {kNow.date().addDays(-1), 6, AskFirst, QStringLiteral("U maakt een afspraak in het verleden! Toch toevoegen?"),
         true, true},
        // "Nee" leaves the dialog open.
        {kNow.date().addDays(-1), 6, AskSecond, QStringLiteral("U maakt een afspraak in het verleden! Toch toevoegen?"),
         false, false},
        // Tomorrow with "1 Week": the reminder lies in the past.
        {kNow.date().addDays(1), 20, AskFirst,
         QStringLiteral("U maakt een afspraak met de herinnering in het verleden! Toch toevoegen?"), true, false},
    };
    for (const Case& c : cases) {
        // The four cases share one set of assertions, so each failure is labelled with its date
        // and lead index.
        SCOPED_TRACE(c.date.toString().toStdString() + " " + std::to_string(c.lead));
        // A fresh dialog per case and a cleared list, so messages.first() is this case's question;
        // an expected empty text means no message at all.
        messages.clear();
        answer = c.answer;
        auto dialog = Open(NewAt(c.date, QTime(10, 0)));
        QTest::keyClicks(dialog->SubjectEdit(), QStringLiteral("Tandarts"));
        dialog->LeadBox()->setCurrentIndex(c.lead);
        dialog->OkButton()->click();
        EXPECT_EQ(messages.isEmpty() ? QString() : messages.first(), c.question);
        // The dialog stays open exactly when nothing was stored.
        EXPECT_EQ(dialog->isVisible(), !c.stored);
        const QList<TAppointment> day = storeA->OnDay(c.date);
        if (!c.stored) {
            EXPECT_TRUE(day.isEmpty());
            continue;
        }
        ASSERT_FALSE(day.isEmpty());
        const TAppointment& a = day.last();
        // The typed subject gets the appointment's time put in front of it.
        EXPECT_EQ(a.subject, QStringLiteral("10:00 Tandarts"));
        // Reminder = moment minus the lead. For lead index 6 ("1 uur"), tomorrow 10:00 minus 3600
        // s gives 09:00.
        EXPECT_EQ(a.ReminderMoment(), QDateTime(c.date, QTime(10, 0)).addSecs(-LeadSeconds(c.lead)));
        EXPECT_EQ(a.displayed, c.displayed);
        // Cases two and three use the same day, and the "Nee" case expects that day to be empty,
        // so each stored appointment is removed here.
        ASSERT_TRUE(storeA->Remove(a.id));
    }
}

TEST_F(AppointmentDialogTest, ReopeningSelectsTheLeadAndKeepsTheSubject)
{
    struct Case
    {
        qint64 leadSeconds;
        QString caption;
    };
    // The largest entry not above the difference.
    const Case cases[] = {
        {2 * 86400, QStringLiteral("2 Dagen")},
        {35 * 60, QStringLiteral("30 min")},
        {3 * 86400, QStringLiteral("2 Dagen")},
        {15 * 3600, QStringLiteral("12 uur")},
        {7 * 86400, QStringLiteral("1 Week")},
    };
    for (const Case& c : cases) {
        // Each case adds another 09:00 appointment on 2026-12-20 with that lead. Reopening by id
        // must pick the caption, e.g. 35 minutes shows "30 min" and 15 hours shows "12 uur".
        const qint64 id = Add(*storeA, Appointment(QDate(2026, 12, 20), QTime(9, 0), QStringLiteral("09:00 Overleg"),
                                                   c.leadSeconds));
        TAppointmentRequest request;
        request.id = id;
        auto dialog = Open(request);
        EXPECT_EQ(dialog->LeadBox()->currentText(), c.caption);
        EXPECT_TRUE(dialog->ReminderBox()->isChecked());
        // The title quotes the stored subject.
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Afspraak \"09:00 Overleg\""));
    }
    // Changing the time changes the subject's leading time; OK keeps the subject as typed.
    TAppointmentRequest request;
    // Five appointments now share that day and time; whichever comes first is edited.
    request.id = storeA->OnDay(QDate(2026, 12, 20)).first().id;
    auto dialog = Open(request);
    // Only the leading time in the subject is rewritten, "09:00" becoming "11:30".
    dialog->TimeEdit()->setTime(QTime(11, 30));
    EXPECT_EQ(dialog->SubjectEdit()->text(), QStringLiteral("11:30 Overleg"));
    dialog->OkButton()->click();
    const TAppointment stored = *storeA->Find(request.id);
    EXPECT_EQ(stored.subject, QStringLiteral("11:30 Overleg"));
    EXPECT_EQ(stored.time, QTime(11, 30));
}

// Another user deleted it while the dialog was open: it is stored as a new appointment after
// a notice, never written over another record.
TEST_F(AppointmentDialogTest, DeletedByAnotherUserIsSavedAsNew)
{
    const qint64 id = Add(*storeA, Appointment(QDate(2026, 12, 20), QTime(9, 0), QStringLiteral("09:00 Overleg")));
    TAppointmentRequest request;
    request.id = id;
    auto dialog = Open(request);
    // Deleted through the other connection while the dialog holds the old id; B then adds a record
    // of its own, which saving must leave alone.
    ASSERT_TRUE(storeB->Remove(id));
    const qint64 other = Add(*storeB, Appointment(QDate(2026, 12, 21), QTime(9, 0), QStringLiteral("Van B")));
    dialog->OkButton()->click();
    // Exactly one message, the notice naming another user.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("andere gebruiker")));
    EXPECT_FALSE(dialog->isVisible());
    // Saved under a new id; B's record keeps its subject.
    EXPECT_NE(dialog->Saved().id, id);
    EXPECT_EQ(storeA->Find(dialog->Saved().id)->subject, QStringLiteral("09:00 Overleg"));
    EXPECT_EQ(storeA->Find(other)->subject, QStringLiteral("Van B"));
}

TEST_F(AppointmentDialogTest, TypingIntoTheDatePickerIsIgnoredAndMessagesStopAtTheLimit)
{
    auto dialog = Open(NewAt(QDate(2026, 12, 20), QTime(9, 0)));
    dialog->DateEdit()->setFocus();
    // Typed digits and the Up key both leave the date unchanged.
    QTest::keyClicks(dialog->DateEdit(), QStringLiteral("0101"));
    QTest::keyClick(dialog->DateEdit(), Qt::Key_Up);
    EXPECT_EQ(dialog->DateEdit()->date(), QDate(2026, 12, 20));
    dialog->MessageEdit()->setFocus();
    // 300 characters typed, but the text stops at kMessageLimit.
    QTest::keyClicks(dialog->MessageEdit(), QString(300, QLatin1Char('x')));
    EXPECT_EQ(dialog->MessageEdit()->toPlainText().size(), kMessageLimit);
    // Unticking the reminder disables the lead and stores it as shown.
    dialog->ReminderBox()->click();
    EXPECT_FALSE(dialog->LeadBox()->isEnabled());
    EXPECT_FALSE(dialog->ContactButton()->isVisible());   // no chooser yet
    EXPECT_EQ(dialog->ContactLabel()->text(), QStringLiteral("Niet gekoppeld"));
    dialog->OkButton()->click();
    const TAppointment a = storeA->OnDay(QDate(2026, 12, 20)).first();
    EXPECT_FALSE(a.remind);
    // A record stored without a reminder has its displayed flag set.
    EXPECT_TRUE(a.displayed);
    EXPECT_EQ(a.message.size(), kMessageLimit);
}

TEST_F(AppointmentDialogTest, ContactChosenAndItsHistory)
{
    QList<TAppointmentHistory> written;
    TAppointmentHooks hooks;
    // Stands in for the contact chooser: fills in number and name and reports a choice.
    hooks.chooseContact = [](qint64* number, QString* name) {
        *number = 42;
        *name = QStringLiteral("Jan Peeters");
        return true;
    };
    // Collects history entries instead of writing them, so the single expected entry can be
    // inspected.
    hooks.writeHistory = [&written](const TAppointmentHistory& entry) { written.append(entry); };
    auto dialog = Open(NewAt(QDate(2026, 12, 20), QTime(9, 0)), hooks);
    ASSERT_TRUE(dialog->ContactButton()->isVisible());
    dialog->ContactButton()->click();
    EXPECT_EQ(dialog->ContactLabel()->text(), QStringLiteral("Jan Peeters"));
    QTest::keyClicks(dialog->SubjectEdit(), QStringLiteral("Offerte"));
    dialog->OkButton()->click();
    const TAppointment a = storeA->OnDay(QDate(2026, 12, 20)).first();
    EXPECT_EQ(a.contactNumber, 42);
    EXPECT_EQ(a.administration, QStringLiteral("A"));
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written.first().contact, 42);
    EXPECT_EQ(written.first().type, 7);
    EXPECT_EQ(written.first().title, QStringLiteral("09:00 Offerte"));
    // Lines are joined with CRLF, the date is shown as dd/MM/yyyy, and the empty message still
    // gets its "Boodschap: " line.
    EXPECT_EQ(written.first().text,
              QStringLiteral("Afspraak\r\nOnderwerp : 09:00 Offerte\r\nDatum en tijd : 20/12/2026 09:00\r\n\r\n"
                             "Boodschap: \r\n"));
}

TEST(PeriodDialog, FromTodayToThirtyDaysLater)
{
    TdlPeriode dialog(QDate(2026, 12, 13));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Kies periode"));
    // The period runs from the given day to 30 days later: 2026-12-13 plus 30 is 2027-01-12.
    EXPECT_EQ(dialog.Period(), std::make_pair(QDate(2026, 12, 13), QDate(2027, 1, 12)));
    dialog.ToEdit()->setDate(QDate(2026, 12, 1));
    // A "to" date before the "from" date comes back with the two swapped.
    EXPECT_EQ(dialog.Period(), std::make_pair(QDate(2026, 12, 1), QDate(2026, 12, 13)));
}

TEST(PeriodDialog, ForPrintingOffersTheChosenDaysAndPrintingAtOnce)
{
    TdlPeriode plain(QDate(2026, 12, 13));
    // Without the third argument neither the selection box nor the print button exists.
    EXPECT_EQ(plain.SelectionBox(), nullptr);
    EXPECT_EQ(plain.PrintButton(), nullptr);
    EXPECT_FALSE(plain.SelectionChosen());

    TdlPeriode dialog(QDate(2026, 12, 13), nullptr, true);
    dialog.SelectionBox()->click();
    EXPECT_TRUE(dialog.SelectionChosen());
    EXPECT_FALSE(dialog.FromEdit()->isEnabled()) << "the chosen days need no range";
    EXPECT_FALSE(dialog.PrintAtOnce());
    // The print button accepts the dialog and sets PrintAtOnce.
    dialog.PrintButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.PrintAtOnce());
}
