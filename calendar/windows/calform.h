#pragma once

#include <QDateTime>
#include <QWidget>

#include <functional>

#include "calendar/calsettings.h"
#include "calendar/windows/appointmentdialog.h"

class QGroupBox;
class TCalendarStore;
class TDayGrid;
class TMessageEdit;
class tCalenderMatrix;

// The calendar module's window: the month view in which the user picks days, the day grid
// (`DrawGrid`) with a column per chosen day, and the message panel of the current cell. The
// main window hosts it on the "Calender" page while module 5 is current.
class TfrmCal : public QWidget
{
    Q_OBJECT
public:
    // dataFolder holds "ovra.ini" and "cal.ini" (ends with "/").
    TfrmCal(TCalendarStore& store, const QString& dataFolder, QWidget* parent = nullptr);
    // Keeps the chosen days in "cal.ini" and a message being typed.
    ~TfrmCal() override;

    // Refills the day grid from the chosen days.
    void Rebuild();
    // New colours, rings and message panel (the settings changed); the grid is redrawn.
    void SetLook(const TCalendarLook& look);
    const TCalendarLook& Look() const { return m_look; }
    // The ring colours of the days shown: grey where appointments are, light blue for today.
    void MarkRange(const QDate& last, const QDate& first);
    // Shows the day alone, with the first row of the time's hour current.
    void JumpTo(const QDate& date, const QTime& time);
    // The appointment dialog for the current slot (lead "15 min").
    void AddAppointment();
    // The appointment dialog for the current cell's appointment (a new one on an empty cell).
    void EditAppointment();
    // Asks, then deletes the current cell's appointment.
    void DeleteAppointment();
    void SwitchReminderOff();
    // The events dialog; then the rings and the grid are refreshed. False when cancelled.
    bool ChooseEvents();

    // The print table "calprint" for the chosen days, or for a range of days.
    bool FillPrintTable(QString* error = nullptr);
    bool FillPrintTable(const QDate& first, const QDate& last, QString* error = nullptr);

    QList<QDate> ChosenDays() const;
    // "Now" for every rule that compares with it (tests set a fixed moment).
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    // Passed to the appointment dialogs (contact chooser, history).
    TAppointmentHooks appointmentHooks;
    // Opens the events dialog; the form's own when empty.
    std::function<bool()> eventsDialog;
    // The screen width that decides the lines per office hour; 0: the screen's own.
    void SetScreenWidth(int width) { m_screenWidth = width; }

    tCalenderMatrix* MonthView() const { return m_monthView; }
    TDayGrid* Grid() const { return m_grid; }
    TMessageEdit* MessageBox() const { return m_message; }
    QGroupBox* MessagePanel() const { return m_messagePanel; }
    TCalendarStore& Store() const { return m_store; }

    // A drop of a dragged appointment on a day cell, and on a day of the month view.
    void DropOnCell(qint64 id, int column, int row);
    void DropOnDay(qint64 id, const QDate& day);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Enter();
    void ShowDetails();
    void StoreMessage();
    void OnTextCommitted(int column, int row, const QString& text);
    void OpenDialog(const TAppointmentRequest& request);
    bool MonthViewDragEvent(QEvent* event);
    QDateTime Now() const { return clock(); }
    int ScreenWidth() const;
    QDate DayOfColumn(int column) const;
    void Report(const QString& error) const;

    TCalendarStore& m_store;
    QString m_dataFolder;
    TCalendarLook m_look;
    tCalenderMatrix* m_monthView = nullptr;
    TDayGrid* m_grid = nullptr;
    QGroupBox* m_messagePanel = nullptr;
    TMessageEdit* m_message = nullptr;
    qint64 m_detailsId = 0;     // the appointment whose message the box shows
    bool m_entered = false;
    int m_screenWidth = 0;
};
