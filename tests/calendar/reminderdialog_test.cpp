/*
 * Exercises the reminder list dialog, the ticker that opens it and the events dialog against
 * storeA from the CalendarTest fixture. The fixture hands the dialog a clock that reads the member
 * now, so a test moves time by assigning now and calling CheckDueReminders again; messages raised
 * by the code land in the fixture's messages list. The tests check which reminders each mode
 * lists, what closing the list writes back into the store, the caption, message and locate button
 * for the current line, which modules make the ticker check and sound, and how event lists are
 * installed, renumbered, removed and imported.
 */
#include "calendarfixture.h"

#include "calendar/calendartime.h"
#include "calendar/eventlists.h"
#include "calendar/windows/eventsdialog.h"
#include "calendar/windows/messageedit.h"
#include "calendar/windows/reminderdialog.h"
#include "foundation/settingsfile.h"
#include "foundation/textfile.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// A fixed moment keeps the reminder times in the expected lines stable: 13 December 2026 at 10:00.
const QDateTime kNow(QDate(2026, 12, 13), QTime(10, 0));

class ReminderDialogTest : public CalendarTest
{
protected:
    // The dialog is created after the base SetUp because it needs storeA; the clock captures this,
    // so later assignments to now are seen by the dialog.
    void SetUp() override
    {
        CalendarTest::SetUp();
        dialog = std::make_unique<TdlAppointments>(*storeA);
        dialog->clock = [this] { return now; };
    }
    // The dialog is destroyed before the base teardown so it never outlives the store it refers
    // to.
    void TearDown() override
    {
        dialog.reset();
        CalendarTest::TearDown();
    }
    // Returns the list's item texts in row order, which is what the expected lines are compared
    // against.
    QStringList Lines() const
    {
        QStringList lines;
        for (int i = 0; i < dialog->List()->count(); ++i)
            lines << dialog->List()->item(i)->text();
        return lines;
    }

    QDateTime now = kNow;
    std::unique_ptr<TdlAppointments> dialog;
};

} // namespace

// Tomorrow's 15-minute reminder must not hide a "1 Week" reminder that is due now.
TEST_F(ReminderDialogTest, TimerModeListsEveryDueReminder)
{
    // Tomorrow at 09:00 with the default lead is not due yet at kNow, so timer mode must skip it
    // while the listing mode includes it.
    Add(*storeA, Appointment(kNow.date().addDays(1), QTime(9, 0), QStringLiteral("09:00 Morgen")));
    // The lead is 7 * 86400 = 604800 seconds, one week: the reminder for 16 December 09:00 fell on
    // 9 December 09:00, already past, so it is due now.
    Add(*storeA, Appointment(kNow.date().addDays(3), QTime(9, 0), QStringLiteral("09:00 Volgende week"), 7 * 86400));
    // With the default lead the 10:05 appointment reminds at 09:50, as the expected line shows,
    // which is before kNow and so due.
    Add(*storeA, Appointment(kNow.date(), QTime(10, 5), QStringLiteral("10:05 Nu")));
    // The argument true selects timer mode; the result is true when at least one reminder is
    // listed.
    EXPECT_TRUE(dialog->CheckDueReminders(true));
    EXPECT_EQ(Lines(), (QStringList{
                           QStringLiteral("13/12/2026 10:05 (Herinnering: 13/12/26 09:50) Subject: Nu"),
                           QStringLiteral("16/12/2026 09:00 (Herinnering: 09/12/26 09:00) Subject: Volgende week"),
                       }));
    // A second tick lists nothing twice; "Lopende afspraken" lists every pending one.
    EXPECT_TRUE(dialog->CheckDueReminders(true));
    // Running the check again keeps the two lines instead of adding copies.
    EXPECT_EQ(dialog->List()->count(), 2);
    EXPECT_TRUE(dialog->CheckDueReminders(false));
    EXPECT_EQ(dialog->List()->count(), 3);
}

TEST_F(ReminderDialogTest, ClosingMarksTheTickedAndPostponesTheOthers)
{
    const qint64 ticked = Add(*storeA, Appointment(kNow.date(), QTime(10, 5), QStringLiteral("10:05 A")));
    const qint64 left = Add(*storeA, Appointment(kNow.date(), QTime(10, 6), QStringLiteral("10:06 B")));
    ASSERT_TRUE(dialog->CheckDueReminders(true));
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // Only the first line, the 10:05 appointment, is ticked before closing.
    dialog->List()->item(0)->setCheckState(Qt::Checked);
    dialog->close();
    EXPECT_TRUE(storeA->Find(ticked)->displayed);
    EXPECT_FALSE(storeA->Find(left)->displayed);
    // The unticked reminder is moved to kNow plus kPostponeDays in calendar days, and the checks
    // below expect that to come back between four and five minutes and one second later.
    EXPECT_NEAR(storeA->Find(left)->show, CalendarDays(kNow) + kPostponeDays, 1e-9);
    // Back at the first tick at least five minutes later.
    now = kNow.addSecs(4 * 60);
    EXPECT_FALSE(dialog->CheckDueReminders(true));
    now = kNow.addSecs(5 * 60 + 1);
    EXPECT_TRUE(dialog->CheckDueReminders(true));
    // Listed returns the ids on the list, so only the postponed appointment is back; the ticked
    // one is marked displayed and stays away.
    EXPECT_EQ(dialog->Listed(), QList<qint64>{left});
    // Outside timer mode the unticked ones stay as they are.
    dialog->close();
    // Outside timer mode closing must not postpone, so the reminder moment read before the close
    // is expected unchanged after it.
    ASSERT_TRUE(dialog->CheckDueReminders(false));
    const double before = storeA->Find(left)->show;
    dialog->close();
    EXPECT_EQ(storeA->Find(left)->show, before);
}

TEST_F(ReminderDialogTest, MessagesCaptionsAndMarkingAll)
{
    // Both appointments share date, time, message and contact number and differ in administration
    // and contact name, so only the administration decides whether locating is offered.
    TAppointment own = Appointment(kNow.date(), QTime(10, 5), QStringLiteral("10:05 Eigen"));
    own.message = QStringLiteral("Eerste");
    own.contactNumber = 5;
    own.contactName = QStringLiteral("Jan");
    own.administration = QStringLiteral("A");
    const qint64 ownId = Add(*storeA, own);
    TAppointment foreign = own;
    foreign.administration = QStringLiteral("B");
    foreign.contactName = QStringLiteral("Piet");
    Add(*storeA, foreign);
    qint64 located = 0;
    // The callback records the contact number the dialog asks to locate, in place of a real
    // lookup.
    dialog->locateContact = [&located](qint64 contact) { located = contact; };
    ASSERT_TRUE(dialog->CheckDueReminders(false));
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // Selecting a row fills the caption with the contact name and the edit with the stored
    // message.
    dialog->List()->setCurrentRow(0);
    EXPECT_EQ(dialog->Caption()->text(), QStringLiteral("Jan"));
    EXPECT_EQ(dialog->MessageEdit()->toPlainText(), QStringLiteral("Eerste"));
    ASSERT_TRUE(dialog->LocateButton()->isVisible());
    dialog->LocateButton()->click();
    EXPECT_EQ(located, 5);
    // An edited message is stored when another line is selected.
    dialog->MessageEdit()->selectAll();
    QTest::keyClicks(dialog->MessageEdit(), QStringLiteral("Tweede"));
    // Moving to another row writes the edited text of the row being left back into the store, so
    // the new text is read from storeA, not from the dialog.
    dialog->List()->setCurrentRow(1);
    EXPECT_EQ(storeA->Find(ownId)->message, QStringLiteral("Tweede"));
    // Another administration's contact cannot be located here.
    EXPECT_EQ(dialog->Caption()->text(), QStringLiteral("Piet"));
    EXPECT_FALSE(dialog->LocateButton()->isVisible());
    // The first action on the list marks every line; after closing, no reminder of any kind is
    // due.
    dialog->List()->actions().at(0)->trigger();   // "Alles markeren"
    dialog->close();
    EXPECT_TRUE(storeA->DueReminders(kNow, TDueCheck::All).isEmpty());
}

TEST_F(ReminderDialogTest, TickerShowsDueRemindersOnlyInItsModules)
{
    TestFolder home;
    const QString ovra = home.path() + QStringLiteral("ovra.ini");
    // The ticker reads its sound file from the KALGELUID key of the given settings file; the file
    // holds only the bytes RIFF because playSound is replaced and never opens it.
    WriteSetting(ovra, QStringLiteral("KALGELUID"), home.path() + QStringLiteral("bell.wav"));
    home.write(QStringLiteral("bell.wav"), "RIFF");
    QWidget mainWindow;
    TReminderTicker ticker(*storeA, ovra, &mainWindow);
    ticker.Dialog()->clock = [this] { return now; };
    QStringList played;
    ticker.playSound = [&played](const QString& file) {
        played << file;
        return true;
    };
    Add(*storeA, Appointment(kNow.date(), QTime(10, 5), QStringLiteral("10:05 A")));
    // Module 5 is not among those that check reminders, so neither the dialog nor a sound may
    // appear.
    ticker.Tick(5, true);   // the calendar: not checked
    EXPECT_FALSE(ticker.Dialog()->isVisible());
    EXPECT_TRUE(played.isEmpty());
    ticker.Tick(1, true);
    EXPECT_TRUE(ticker.Dialog()->isVisible());
    EXPECT_EQ(played.size(), 1);
    // While the dialog is already visible a tick checks nothing, so the play count stays at one.
    ticker.Tick(1, true);   // already shown: no second check, no sound
    EXPECT_EQ(played.size(), 1);
    ticker.Dialog()->close();
    // Without sound: a message, and the reminder is still shown.
    WriteSetting(ovra, QStringLiteral("KALGELUID"), home.path() + QStringLiteral("missing.wav"));
    // Six minutes later the reminder left unticked when the dialog closed is due again.
    now = kNow.addSecs(6 * 60);
    // Module 7 checks reminders; the missing sound file is reported in a message starting with
    // Standaardgeluid, and the dialog still opens.
    ticker.Tick(7, true);
    EXPECT_TRUE(ticker.Dialog()->isVisible());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Standaardgeluid")));
    ticker.Dialog()->close();
    // With REMINDERSOUNDON set to FALSE no sound is tried, so no second message may appear.
    WriteSetting(ovra, QStringLiteral("REMINDERSOUNDON"), QStringLiteral("FALSE"));
    now = kNow.addSecs(12 * 60);
    // ShowRunning opens the list outside timer mode, with the calendar button disabled.
    ticker.ShowRunning(true);
    EXPECT_FALSE(ticker.Dialog()->CalendarButton()->isEnabled());
    EXPECT_FALSE(ticker.Dialog()->TimerMode());
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(ReminderDialogTest, EventsDialogInstallsAndRemovesLists)
{
    TestFolder home;
    const QString events = home.path();
    // Events.txt names the available lists; each .imp file starts with a list number line, here 7
    // in both, followed by one appointment per line.
    home.write(QStringLiteral("Events.txt"), "Feestdagen\r\nVerjaardagen\r\n");
    home.write(QStringLiteral("Feestdagen.imp"), "7\r\nKerstmis|25/12/2027|true|||||\r\nNieuwjaar|1/1/28|false|||||\r\n");
    home.write(QStringLiteral("Verjaardagen.imp"), "7\r\nJan|3/10/99|false|||||\r\n");
    TdlEvents dlg(*storeA, events, home.path() + QStringLiteral("ovra.ini"));
    dlg.clock = [] { return kNow; };
    // With no EVENTSURL setting the download button stays hidden.
    EXPECT_FALSE(dlg.DownloadButton()->isVisibleTo(&dlg));   // no EVENTSURL
    ASSERT_EQ(dlg.AvailableList()->count(), 2);
    dlg.AvailableList()->setCurrentRow(0);
    // Double-clicking an available entry installs it and takes it off the available list, so row 0
    // is chosen twice to install both lists.
    emit dlg.AvailableList()->itemDoubleClicked(dlg.AvailableList()->currentItem());
    dlg.AvailableList()->setCurrentRow(0);
    emit dlg.AvailableList()->itemDoubleClicked(dlg.AvailableList()->currentItem());
    ASSERT_EQ(dlg.InstalledList()->count(), 2);
    dlg.accept();
    // Two appointments come from the first file and one from the second, three in all.
    EXPECT_EQ(storeA->Count(), 3);
    // Both lists carried number 7: the second moved to the next free one.
    const QList<TInstalledList> installed = ReadInstalledLists(events);
    ASSERT_EQ(installed.size(), 2);
    EXPECT_NE(installed.at(0).number, installed.at(1).number);
    // Removing one takes exactly its appointments.
    TdlEvents again(*storeA, events, home.path() + QStringLiteral("ovra.ini"));
    again.InstalledList()->setCurrentRow(1);
    emit again.InstalledList()->itemDoubleClicked(again.InstalledList()->currentItem());
    again.accept();
    // Removing the second installed list leaves two appointments and one installed entry.
    EXPECT_EQ(storeA->Count(), 2);
    EXPECT_EQ(ReadInstalledLists(events).size(), 1);
    EXPECT_EQ(AvailableEventLists(events, QString()), (QStringList{QStringLiteral("Verjaardagen"),
                                                                   QStringLiteral("Feestdagen")}));
    // An outside file is copied in and offered; one from the folder itself is refused.
    TestFolder outside;
    outside.write(QStringLiteral("Extra.imp"), "9\r\n");
    // A file from outside the events folder is copied into it and shows up once among the
    // available lists.
    again.ImportFiles({outside.path() + QStringLiteral("Extra.imp")});
    EXPECT_TRUE(QFile::exists(events + QStringLiteral("Extra.imp")));
    EXPECT_EQ(again.AvailableList()->findItems(QStringLiteral("Extra"), Qt::MatchExactly).size(), 1);
    // A file already inside the events folder is refused with a message instead of being copied
    // onto itself.
    again.ImportFiles({events + QStringLiteral("Feestdagen.imp")});
    EXPECT_EQ(messages.last(), QStringLiteral("Deze evenementen bestanden zijn al beschikbaar!"));
}

// The built-in player: a file that is no sound is reported, and the reminder still shows.
TEST_F(ReminderDialogTest, TheBuiltInPlayerReportsAFileItCannotPlay)
{
    // No playSound is injected here, so the ticker uses its own player on a file whose bytes are
    // plain text.
    TestFolder home;
    const QString ovra = home.path() + QStringLiteral("ovra.ini");
    home.write(QStringLiteral("bell.wav"), "no sound at all");
    WriteSetting(ovra, QStringLiteral("KALGELUID"), home.path() + QStringLiteral("bell.wav"));
    QWidget mainWindow;
    TReminderTicker ticker(*storeA, ovra, &mainWindow);
    ticker.Dialog()->clock = [this] { return now; };
    Add(*storeA, Appointment(kNow.date(), QTime(10, 5), QStringLiteral("10:05 A")));
    ticker.Tick(1, true);
    EXPECT_TRUE(ticker.Dialog()->isVisible());
    // The report arrives asynchronously, so the test waits up to five seconds for the first
    // message.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !messages.isEmpty(); }, 5000));
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Standaardgeluid")));
}
