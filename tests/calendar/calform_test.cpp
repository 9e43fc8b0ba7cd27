/*
 * Drives the calendar window TfrmCal end to end with real mouse, key and drag events against
 * storeA, with storeB as a second connection to the same appointments. The fixture opens the form
 * at a fixed moment and screen width. It answers every message box with `answer` and records the
 * text in `messages`, so each test can assert both the store's contents and what the user was
 * told. Cells are addressed by 1-based column and row, with rows taken from the layout's first row
 * of each hour. A grid model index is one less in both.
 */
#include "calendarfixture.h"

#include "calendar/calendartime.h"
#include "calendar/windows/appointmentdialog.h"
#include "calendar/windows/calform.h"
#include "calendar/windows/daygrid.h"
#include "calendar/windows/messageedit.h"
#include "calendar/windows/monthview.h"
#include "foundation/dialogdriver.h"
#include "foundation/settingsfile.h"
#include "foundation/widgets/bledit.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QMimeData>
#include <QTest>
#include <QTimeEdit>

namespace {

// kNow lies on the Sunday before kMonday, so a drop onto that Sunday before 10:00 is in the past.
const QDateTime kNow(QDate(2026, 12, 13), QTime(10, 0));   // a Sunday
const QDate kMonday(2026, 12, 14);
const QDate kTuesday(2026, 12, 15);

// The calendar form of administration A on a 1024-pixel screen (3 lines per office hour),
// showing Monday 14 December 2026, with "now" fixed. Questions are answered with `answer`.
class CalendarForm : public CalendarTest
{
protected:
    void SetUp() override
    {
        CalendarTest::SetUp();
        // Every question is answered with whatever `answer` holds when it is asked, so a test
        // changes it just before the key that raises the message.
        SetMessageHook([this](const MessageRequest& request) {
            messages.append(request.text);
            MessageAnswer a;
            a.result = answer;
            return a;
        });
        // CALFIRSTTIME is set to FALSE so opening the form asks no first-entry question, and
        // CALBOODSVENSTER to TRUE so the message panel is shown.
        WriteSetting(data + QStringLiteral("ovra.ini"), QStringLiteral("CALFIRSTTIME"), QStringLiteral("FALSE"));
        WriteSetting(data + QStringLiteral("ovra.ini"), QStringLiteral("CALBOODSVENSTER"), QStringLiteral("TRUE"));
    }
    void TearDown() override
    {
        // The form is destroyed first because closing it writes any pending edit into storeA,
        // which the base class tears down afterwards.
        form.reset();
        CalendarTest::TearDown();
    }

    void Open()
    {
        form = std::make_unique<TfrmCal>(*storeA, data);
        // The clock is replaced before the form is shown, so today's column, the rings and every
        // past-or-future decision use kNow.
        form->clock = [] { return kNow; };
        form->SetScreenWidth(1024);
        form->resize(1000, 700);
        form->show();
        form->activateWindow();
        // Key clicks go to QApplication::focusWidget(), which needs an active window. Without it,
        // Type and Key would have no target.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // Jumping to Monday 09:00 gives every test the same chosen day and current row.
        form->JumpTo(kMonday, QTime(9, 0));
    }

    TDayGrid* Grid() const { return form->Grid(); }
    const TDayLayout& Layout() const { return Grid()->Layout(); }
    // position counts lines within the hour, so RowOf(9, 3) is the fourth line of 09:00. That row
    // is only meaningful while the hour has that many lines.
    int RowOf(int hour, int position = 0) const { return Layout().firstRowOfHour.at(hour) + position; }
    QPoint Centre(int column, int row) const { return Grid()->CellRect(column, row).center(); }

    void ClickCell(int column, int row)
    {
        // Row and column are 1-based here while the model is 0-based, hence the minus one.
        // Scrolling first keeps the cell's centre inside the viewport so the click lands on it.
        Grid()->scrollTo(Grid()->model()->index(row - 1, column - 1));
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, Centre(column, row));
    }
    // Real keys into whatever has the focus: the grid, then the editor it opens.
    void Type(const QString& text)
    {
        // Each character goes through toLatin1, so the typed text must stay within Latin-1.
        for (QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        // The editor commits on Return through a queued call.
        QCoreApplication::processEvents();
    }

    // Drags an appointment onto a target with real drag events.
    static bool Drop(QWidget* target, const QPoint& at, qint64 id)
    {
        // The mime data must outlive all three events, which share its pointer.
        std::unique_ptr<QMimeData> data(AppointmentMimeData(id));
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        // A rejected move means the target refuses this spot, so no drop is sent, just as with a
        // real drag.
        if (!move.isAccepted())
            return false;
        QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }

    QPoint DayCentre(const QDate& day) const
    {
        const tCalenderMatrix* view = form->MonthView();
        // CellOrigin gives a cell's top-left corner, and adding half a cell puts the point in its
        // middle.
        return view->Geometry().CellOrigin(view->CellOfDate(day))
               + QPoint(view->Geometry().cellWidth / 2, view->Geometry().cellHeight / 2);
    }

    std::unique_ptr<TfrmCal> form;
    // AskFirst accepts a question and AskSecond declines it, as the delete and first-entry tests
    // show.
    int answer = AskFirst;
};

} // namespace

TEST_F(CalendarForm, RebuildLaysOutTheChosenDays)
{
    Add(*storeA, Appointment(kMonday, QTime(9, 0), QStringLiteral("09:00 a")));
    Add(*storeA, Appointment(kMonday, QTime(9, 10), QStringLiteral("09:10 b")));
    Add(*storeA, Appointment(kMonday, QTime(9, 20), QStringLiteral("09:20 c")));
    Add(*storeA, Appointment(kMonday, QTime(9, 30), QStringLiteral("09:30 d")));
    Add(*storeA, Appointment(kTuesday, QTime(9, 0), QStringLiteral("09:00 e")));
    Open();
    // Selecting Tuesday adds it beside Monday. Rebuild is called explicitly before the layout is
    // read.
    form->MonthView()->SelectDate(kTuesday);
    form->Rebuild();
    ASSERT_EQ(Layout().days, (QList<QDate>{kMonday, kTuesday}));
    EXPECT_EQ(Grid()->model()->columnCount(), 2);
    // Four appointments in hour 9 widen it from three lines to four, one per appointment.
    EXPECT_EQ(Layout().linesPerHour.at(9), 4);
    // The layout counts one row more than the grid model shows.
    EXPECT_EQ(Grid()->model()->rowCount(), Layout().rowCount - 1);
    EXPECT_EQ(Grid()->CellText(1, RowOf(9, 3)), QStringLiteral("09:30 d"));
    EXPECT_EQ(Grid()->CellText(2, RowOf(9)), QStringLiteral("09:00 e"));
    // Tuesday has only one appointment at 9, so its second line of that hour stays empty even
    // though the hour has four lines.
    EXPECT_TRUE(Grid()->CellText(2, RowOf(9, 1)).isEmpty());
    // The day columns share the width the time column leaves, a pixel per line.
    EXPECT_EQ(Grid()->verticalHeader()->width(), 84);
    EXPECT_EQ(Grid()->columnWidth(0) + Grid()->columnWidth(1) + 2, Grid()->viewport()->width());
    // Grey rings on the chosen days with appointments.
    EXPECT_TRUE(form->MonthView()->RingColour(kTuesday).isValid());
    // Grabbing paints the whole grid once, running the drawing code for headers, rings, bells and
    // cells; nothing is compared.
    Grid()->grab();   // paints headers, rings, bells and cells
}

TEST_F(CalendarForm, TypingIntoAnEmptySlotMakesAnAppointment)
{
    Open();
    ClickCell(1, RowOf(9));
    // The message typed first goes with the new appointment.
    form->MessageBox()->setFocus();
    QTest::keyClicks(form->MessageBox(), QStringLiteral("Bel eerst"));
    Grid()->setFocus();
    Type(QStringLiteral("14:30 Tandarts"));
    // Typing on a focused cell opens its editor, and the following characters go into it.
    ASSERT_TRUE(Grid()->Editing());
    // Focus to another cell ends the edit.
    ClickCell(1, RowOf(11));
    EXPECT_FALSE(Grid()->Editing());
    const QList<TAppointment> day = storeA->OnDay(kMonday);
    ASSERT_EQ(day.size(), 1);
    EXPECT_EQ(day.first().subject, QStringLiteral("14:30 Tandarts"));
    // The time comes from the typed subject, not from the 09:00 slot that was clicked.
    EXPECT_EQ(day.first().time, QTime(14, 30));
    EXPECT_TRUE(day.first().remind);
    // The default lead is 15 minutes, so 14:30 gives a reminder at 14:15.
    EXPECT_EQ(day.first().ReminderMoment(), QDateTime(kMonday, QTime(14, 15)));
    EXPECT_FALSE(day.first().displayed);
    EXPECT_EQ(day.first().message, QStringLiteral("Bel eerst"));
    // Until the next rebuild it stays in the 09:00 slot.
    ASSERT_NE(Layout().ItemAt(1, RowOf(9)), nullptr);
    EXPECT_EQ(Layout().ItemAt(1, RowOf(9))->appointment.id, day.first().id);
    form->Rebuild();
    EXPECT_EQ(Grid()->CellText(1, RowOf(14)), QStringLiteral("14:30 Tandarts"));

    // Without a time: the slot's hour; Return ends the edit too.
    ClickCell(1, RowOf(16));
    Type(QStringLiteral("Boodschappen"));
    Key(Qt::Key_Return);
    ASSERT_EQ(storeA->OnDay(kMonday).size(), 2);
    // With no leading time the slot's hour is used, here 16:00.
    EXPECT_EQ(storeA->OnDay(kMonday).last().time, QTime(16, 0));
}

// A time typed over an appointment moves it, its reminder with it, as a drag does.
TEST_F(CalendarForm, RetypingAnAppointmentWithATimeMovesIt)
{
    // The lead here is 30 minutes, so after the move to 11:15 the reminder follows to 10:45.
    const qint64 id = Add(*storeA, Appointment(kMonday, QTime(9, 0), QStringLiteral("09:00 Overleg"), 30 * 60));
    Open();
    ClickCell(1, RowOf(9));
    Type(QStringLiteral("11:15 Overleg"));
    Key(Qt::Key_Return);
    const TAppointment a = *storeA->Find(id);
    EXPECT_EQ(a.subject, QStringLiteral("11:15 Overleg"));
    EXPECT_EQ(a.time, QTime(11, 15));
    EXPECT_EQ(a.ReminderMoment(), QDateTime(kMonday, QTime(10, 45)));
    // Same time: only the subject.
    ClickCell(1, RowOf(9));
    Type(QStringLiteral("11:15 Overleg met Jan"));
    Key(Qt::Key_Return);
    EXPECT_EQ(storeA->Find(id)->time, QTime(11, 15));
    EXPECT_EQ(storeA->Find(id)->subject, QStringLiteral("11:15 Overleg met Jan"));
}

TEST_F(CalendarForm, DeleteAsksAndEmptyCellsSayNothingIsSelected)
{
    const qint64 id = Add(*storeA, Appointment(kMonday, QTime(9, 0), QStringLiteral("09:00 Overleg")));
    Open();
    ClickCell(1, RowOf(10));
    // Delete on a cell without an appointment only reports that nothing is selected.
    Key(Qt::Key_Delete);
    EXPECT_EQ(messages.last(), QStringLiteral("Er is niets geselecteerd!"));
    ClickCell(1, RowOf(9));
    answer = AskSecond;
    // Declining the question keeps the appointment.
    Key(Qt::Key_Delete);
    EXPECT_EQ(messages.last(), QStringLiteral("Afspraak \"09:00 Overleg\" wordt verwijderd!"));
    EXPECT_TRUE(storeA->Find(id));
    answer = AskFirst;
    // Accepting deletes the appointment and clears the cell at once.
    Key(Qt::Key_Delete);
    EXPECT_FALSE(storeA->Find(id));
    EXPECT_TRUE(Grid()->CellText(1, RowOf(9)).isEmpty());
}

TEST_F(CalendarForm, ControlHSwitchesTheReminderOff)
{
    const qint64 id = Add(*storeA, Appointment(kMonday, QTime(9, 0), QStringLiteral("09:00 Overleg")));
    Open();
    ClickCell(1, RowOf(9));
    ASSERT_TRUE(storeA->Find(id)->remind);
    // Ctrl+H acts as a command, not as a typed 'h'. The reminder goes off, no editor opens, and
    // the laid-out item is no longer pending.
    Key(Qt::Key_H, Qt::ControlModifier);
    EXPECT_FALSE(storeA->Find(id)->remind);
    EXPECT_FALSE(Grid()->Editing());
    EXPECT_FALSE(Layout().ItemAt(1, RowOf(9))->appointment.Pending());
}

TEST_F(CalendarForm, InsertOpensTheDialogAtTheSlot)
{
    Open();
    ClickCell(1, RowOf(15));
    ModalWatchdog watchdog;
    // The dialog runs modally inside the Insert key press. Its checks and its OK click therefore
    // have to run from this callback, which is registered before the key is sent.
    WhenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<TdlNewAppointment*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->DateEdit()->date(), kMonday);
        EXPECT_EQ(dialog->TimeEdit()->time(), QTime(15, 0));
        // Lead index 3 is 15 minutes, the same default a typed appointment gets.
        EXPECT_EQ(dialog->LeadBox()->currentIndex(), 3);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Toevoegen aan Kalender"));
        QTest::keyClicks(dialog->SubjectEdit(), QStringLiteral("Klant"));
        dialog->OkButton()->click();
    });
    Key(Qt::Key_Insert);
    const QList<TAppointment> day = storeA->OnDay(kMonday);
    ASSERT_EQ(day.size(), 1);
    // The dialog puts the chosen time in front of the typed subject.
    EXPECT_EQ(day.first().subject, QStringLiteral("15:00 Klant"));
    EXPECT_EQ(day.first().ReminderMoment(), QDateTime(kMonday, QTime(14, 45)));
    // The new appointment shows in the 15:00 cell as soon as the dialog closes.
    EXPECT_EQ(Grid()->CellText(1, RowOf(15)), QStringLiteral("15:00 Klant"));
}

TEST_F(CalendarForm, DoubleClickOpensTheAppointment)
{
    Add(*storeA, Appointment(kMonday, QTime(9, 0), QStringLiteral("09:00 Overleg"), 2 * 86400));
    Open();
    ModalWatchdog watchdog;
    WhenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<TdlNewAppointment*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Afspraak \"09:00 Overleg\""));
        // A two-day lead is shown by its caption, the same text LeadCaption(19) gives.
        EXPECT_EQ(dialog->LeadBox()->currentText(), QStringLiteral("2 Dagen"));
        dialog->reject();
    });
    // The dialog is rejected, so nothing is stored.
    QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, Centre(1, RowOf(9)));
}

TEST_F(CalendarForm, DragsOntoTheGrid)
{
    // The seconds in the time and the one-hour lead show exactly what a drop keeps.
    const qint64 id = Add(*storeA, Appointment(kMonday, QTime(9, 20, 5), QStringLiteral("09:20 Overleg"), 3600));
    Open();
    form->MonthView()->SelectDate(kTuesday);
    form->Rebuild();
    // A press and a move on an appointment start its drag.
    QTest::mousePress(Grid()->viewport(), Qt::LeftButton, {}, Centre(1, RowOf(9)));
    QTest::mouseMove(Grid()->viewport(), Centre(1, RowOf(9)) + QPoint(0, 20));
    QTest::mouseRelease(Grid()->viewport(), Qt::LeftButton, {}, Centre(1, RowOf(9)) + QPoint(0, 20));

    // Its own cell takes no drop.
    EXPECT_FALSE(Drop(Grid()->viewport(), Centre(1, RowOf(9)), id));
    // The second row of 11:00 on Tuesday: the hour of that row, minutes and seconds kept.
    EXPECT_TRUE(Drop(Grid()->viewport(), Centre(2, RowOf(11, 1)), id));
    TAppointment a = *storeA->Find(id);
    EXPECT_EQ(a.date, kTuesday);
    // Only the hour comes from the target row: 09:20:05 becomes 11:20:05, and the subject's
    // leading time is rewritten to match.
    EXPECT_EQ(a.time, QTime(11, 20, 5));
    EXPECT_EQ(a.subject, QStringLiteral("11:20 Overleg"));
    // The one-hour lead is kept, so the reminder moves to 10:20:05.
    EXPECT_EQ(a.ReminderMoment(), QDateTime(kTuesday, QTime(10, 20, 5)));
    EXPECT_FALSE(a.displayed);
    EXPECT_EQ(Grid()->CellText(2, RowOf(11)), QStringLiteral("11:20 Overleg"));
    // Into the past (Sunday, before now): shown.
    form->MonthView()->SelectDate(kNow.date());
    form->Rebuild();
    // Today's column is found by its date, plus one for the 1-based column.
    const int sunday = int(Layout().days.indexOf(kNow.date())) + 1;
    EXPECT_TRUE(Drop(Grid()->viewport(), Centre(sunday, RowOf(8)), id));
    // 08:00 on Sunday is before kNow (10:00), so the appointment is marked displayed.
    EXPECT_TRUE(storeA->Find(id)->displayed);
    // One deleted by another user meanwhile is skipped.
    ASSERT_TRUE(storeB->Remove(id));
    EXPECT_TRUE(Drop(Grid()->viewport(), Centre(2, RowOf(12)), id));
    // The drop is still accepted but brings nothing back, and the store stays empty.
    EXPECT_EQ(storeA->Count(), 0);
}

TEST_F(CalendarForm, DragsOntoTheMonthView)
{
    const qint64 id = Add(*storeA, Appointment(kMonday, QTime(9, 0), QStringLiteral("09:00 Overleg"), 86400));
    Open();
    tCalenderMatrix* view = form->MonthView();
    const QDate friday(2026, 12, 18);
    // A drop on a month-view day changes only the date. The time stays 09:00, and the one-day lead
    // puts the reminder on the 17th.
    EXPECT_TRUE(Drop(view, DayCentre(friday), id));
    TAppointment a = *storeA->Find(id);
    EXPECT_EQ(a.date, friday);
    EXPECT_EQ(a.time, QTime(9, 0));
    EXPECT_EQ(a.ReminderMoment(), QDateTime(QDate(2026, 12, 17), QTime(9, 0)));
    // The day is chosen, ringed, and shows the appointment.
    EXPECT_TRUE(form->ChosenDays().contains(friday));
    EXPECT_TRUE(view->RingColour(friday).isValid());
    const int column = int(Layout().days.indexOf(friday)) + 1;
    EXPECT_EQ(Grid()->CellText(column, RowOf(9)), QStringLiteral("09:00 Overleg"));
    // An empty cell before the 1st: a beep, nothing moves.
    const QPoint empty = view->Geometry().CellOrigin(view->CellOfDate(QDate(2026, 12, 1)) - 1) + QPoint(2, 2);
    ASSERT_FALSE(view->DateAt(empty).isValid());
    Drop(view, empty, id);
    // The appointment stays on Friday.
    EXPECT_EQ(storeA->Find(id)->date, friday);
}

TEST_F(CalendarForm, ShiftAndControlClicksChooseTheColumns)
{
    Open();
    tCalenderMatrix* view = form->MonthView();
    QTest::mouseClick(view, Qt::LeftButton, {}, DayCentre(kMonday));
    EXPECT_EQ(Layout().days, QList<QDate>{kMonday});
    // Shift extends the choice from Monday through Thursday the 17th, four days in all.
    QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, DayCentre(QDate(2026, 12, 17)));
    EXPECT_EQ(Layout().days.size(), 4);
    EXPECT_EQ(Grid()->model()->columnCount(), 4);
    QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier, DayCentre(kTuesday));
    // Control toggles a day, so clicking the already chosen Tuesday removes it.
    EXPECT_EQ(Layout().days, (QList<QDate>{kMonday, QDate(2026, 12, 16), QDate(2026, 12, 17)}));
    QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier, DayCentre(QDate(2026, 12, 24)));
    // Control on a day not yet chosen adds it.
    EXPECT_EQ(Layout().days.last(), QDate(2026, 12, 24));
}

TEST_F(CalendarForm, KeysMoveTheCurrentCellAndShowItsDetails)
{
    TAppointment a = Appointment(kMonday, QTime(10, 0), QStringLiteral("10:00 Overleg"));
    a.message = QStringLiteral("Agenda mailen");
    a.contactNumber = 3;
    a.contactName = QStringLiteral("Jan");
    const qint64 id = Add(*storeA, a);
    Open();
    ClickCell(1, RowOf(9));
    EXPECT_EQ(form->MessagePanel()->title(), QStringLiteral("Boodschap"));
    for (int i = 0; i < 3; ++i)
        Key(Qt::Key_Down);
    EXPECT_EQ(Grid()->CurrentRow(), RowOf(10));
    // With a linked contact the panel title names the contact, and the box shows the appointment's
    // message.
    EXPECT_EQ(form->MessagePanel()->title(), QStringLiteral("Gekoppeld aan: Jan"));
    EXPECT_EQ(form->MessageBox()->toPlainText(), QStringLiteral("Agenda mailen"));
    EXPECT_TRUE(Grid()->toolTip().startsWith(QStringLiteral("Onderwerp: 10:00 Overleg")));
    // Leaving the message box stores it.
    form->MessageBox()->setFocus();
    form->MessageBox()->selectAll();
    QTest::keyClicks(form->MessageBox(), QStringLiteral("Nieuwe agenda"));
    Grid()->setFocus();
    // Moving the focus back to the grid is what stores the edited message.
    EXPECT_EQ(storeA->Find(id)->message, QStringLiteral("Nieuwe agenda"));
    Key(Qt::Key_PageDown);
    EXPECT_GT(Grid()->CurrentRow(), RowOf(10));
    Key(Qt::Key_PageUp);
    // PageUp undoes PageDown exactly, returning to the 10:00 row.
    EXPECT_EQ(Grid()->CurrentRow(), RowOf(10));
}

TEST_F(CalendarForm, JumpToAndRings)
{
    Add(*storeA, Appointment(QDate(2027, 3, 2), QTime(16, 0), QStringLiteral("16:00 Later")));
    Add(*storeA, Appointment(QDate(2027, 3, 20), QTime(8, 0), QStringLiteral("08:00 Ook")));
    Open();
    // Jumping to 16:45 chooses only that day, scrolls the month view to it and selects the row of
    // hour 16, where the 16:00 appointment lies.
    form->JumpTo(QDate(2027, 3, 2), QTime(16, 45));
    EXPECT_EQ(form->ChosenDays(), QList<QDate>{QDate(2027, 3, 2)});
    EXPECT_LE(form->MonthView()->FirstShownDate(), QDate(2027, 3, 2));
    EXPECT_GE(form->MonthView()->LastShownDate(), QDate(2027, 3, 2));
    EXPECT_EQ(Grid()->CurrentRow(), RowOf(16));
    EXPECT_EQ(Grid()->CurrentItem()->appointment.subject, QStringLiteral("16:00 Later"));
    // MarkRange is given the later date first here. Days in the range with appointments get a
    // ring, and days without one do not.
    form->MarkRange(QDate(2027, 3, 31), QDate(2027, 3, 1));
    EXPECT_TRUE(form->MonthView()->RingColour(QDate(2027, 3, 20)).isValid());
    EXPECT_FALSE(form->MonthView()->RingColour(QDate(2027, 3, 21)).isValid());
    form->MarkRange(QDate(2026, 12, 31), QDate(2026, 12, 1));
    // Today gets a ring of this colour even though it has no appointment.
    EXPECT_EQ(form->MonthView()->RingColour(kNow.date()), QColor(174, 174, 255));
}

TEST_F(CalendarForm, ChosenDaysComeBackAndTheFirstEntryAsksOnce)
{
    // The first-entry flag is on, and the chosen-days file holds Tuesday.
    WriteSetting(data + QStringLiteral("ovra.ini"), QStringLiteral("CALFIRSTTIME"), QStringLiteral("TRUE"));
    WriteChosenDays(ChosenDaysFile(data), {kTuesday});
    int asked = 0;
    answer = AskSecond;
    form = std::make_unique<TfrmCal>(*storeA, data);
    form->clock = [] { return kNow; };
    // eventsDialog counts its calls, and declining the first question must leave it uncalled.
    form->eventsDialog = [&asked] { return ++asked > 0; };
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("De kalender kan u op de hoogte houden")));
    EXPECT_EQ(asked, 0);   // "Nee"
    EXPECT_FALSE(IsFirstCalendarEntry(data + QStringLiteral("ovra.ini")));
    // Today is appended after the stored days.
    EXPECT_EQ(form->ChosenDays(), (QList<QDate>{kTuesday, kNow.date()}));
    // The current row follows the current hour.
    EXPECT_EQ(Grid()->CurrentRow(), Layout().firstRowOfHour.at(10));
    form->MonthView()->SelectDate(QDate(2026, 12, 20));
    // Destroying the form writes the chosen days to the file, with Sunday the 20th appended.
    form.reset();
    EXPECT_EQ(ReadChosenDays(ChosenDaysFile(data)), (QList<QDate>{kTuesday, kNow.date(), QDate(2026, 12, 20)}));
    // Second entry: no question.
    form = std::make_unique<TfrmCal>(*storeA, data);
    form->show();
    // The count stays at one because the first entry was marked as done.
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(CalendarForm, MessagePanelFollowsTheSetting)
{
    Open();
    EXPECT_TRUE(form->MessagePanel()->isVisible());
    form.reset();
    // The setting is read when the form is built, so the form is destroyed and opened again.
    WriteSetting(data + QStringLiteral("ovra.ini"), QStringLiteral("CALBOODSVENSTER"), QStringLiteral("FALSE"));
    Open();
    EXPECT_FALSE(form->MessagePanel()->isVisible());
}

// No day column is ever narrower than a pixel; narrow ones mark their appointments.
TEST_F(CalendarForm, ManyDaysInANarrowGrid)
{
    Add(*storeA, Appointment(kMonday, QTime(9, 0), QStringLiteral("09:00 a")));
    Open();
    // A 300 by 400 window leaves far too little room for 31 days at their normal width.
    form->resize(300, 400);
    QTest::mouseClick(form->MonthView(), Qt::LeftButton, {}, DayCentre(QDate(2026, 12, 1)));
    // A click on the 1st, then a Shift-click on the 31st, chooses all of December.
    QTest::mouseClick(form->MonthView(), Qt::LeftButton, Qt::ShiftModifier, DayCentre(QDate(2026, 12, 31)));
    ASSERT_EQ(Layout().days.size(), 31);
    for (int column = 0; column < Grid()->model()->columnCount(); ++column)
        EXPECT_GE(Grid()->columnWidth(column), 1);
    const QImage picture = Grid()->grab().toImage();
    // Column 14 is 14 December, the Monday holding the 09:00 appointment. The viewport offset
    // turns the cell rectangle into grab coordinates.
    const QRect cell = Grid()->CellRect(14, RowOf(9)).translated(Grid()->viewport()->pos());
    ASSERT_LE(cell.width(), 16);
    // A cell this narrow marks its appointment by painting in the text colour from its top-left
    // pixel.
    EXPECT_EQ(picture.pixelColor(cell.topLeft()), Grid()->Look().text);
}

TEST_F(CalendarForm, PrintTableOfTheChosenDays)
{
    Add(*storeA, Appointment(kMonday, QTime(9, 0), QStringLiteral("09:00 a")));
    Open();
    QString error;
    ASSERT_TRUE(form->FillPrintTable(&error)) << error.toStdString();
    // There are 39 rows for the day, three per printed hour for hour 0 and hours 8 to 19. The
    // single appointment fills one of them.
    EXPECT_EQ(dbA->Scalar(QStringLiteral("SELECT COUNT(*) FROM calprint WHERE cal_date = ?"),
                          {kMonday.toString(QStringLiteral("yyyy-MM-dd"))})
                  .toInt(),
              39);
    // The single appointment gives the only row flagged CAL_FULL.
    EXPECT_EQ(dbA->Scalar(QStringLiteral("SELECT COUNT(*) FROM calprint WHERE CAL_FULL = 1")).toInt(), 1);
}

// A rebuild while a slot is being typed into (a jump from the search form, a day clicked)
// keeps what was typed.
TEST_F(CalendarForm, ARebuildDuringTypingKeepsTheText)
{
    Open();
    ClickCell(1, RowOf(13));
    Type(QStringLiteral("Lunch"));
    ASSERT_TRUE(Grid()->Editing());
    // The jump rebuilds the grid, which commits the typed text at the slot's hour, 13:00.
    form->JumpTo(kTuesday, QTime(9, 0));
    EXPECT_FALSE(Grid()->Editing());
    ASSERT_EQ(storeA->OnDay(kMonday).size(), 1);
    EXPECT_EQ(storeA->OnDay(kMonday).first().time, QTime(13, 0));
    // Closing the calendar while typing keeps it too.
    ClickCell(1, RowOf(15));
    Type(QStringLiteral("Bellen"));
    // After the jump column 1 is Tuesday, so closing the form stores the typed text on that day.
    form.reset();
    ASSERT_EQ(storeA->OnDay(kTuesday).size(), 1);
    EXPECT_EQ(storeA->OnDay(kTuesday).first().subject, QStringLiteral("Bellen"));
}
