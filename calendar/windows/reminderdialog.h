#pragma once

#include <QDateTime>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

#include "calendar/appointment.h"
#include "calendar/windows/appointmentdialog.h"
#include "foundation/widgets/defaultdialog.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSoundEffect;
class TCalendarStore;
class TMessageEdit;

// The reminder dialog ("Afspraken:"): a check list of the due appointments, the selected one's
// message (editable) and the buttons "Contact opzoeken" and "Kalender". Closing marks the
// ticked ones shown; in timer mode the others come back five minutes later.
class TdlAppointments : public TfrmDefaultDialog
{
    Q_OBJECT
public:
    explicit TdlAppointments(TCalendarStore& store, QWidget* parent = nullptr);

    // Lists the pending reminders not listed yet: in timer mode those due now, otherwise all
    // of them ("Lopende afspraken"). Whether the list holds anything.
    bool CheckDueReminders(bool timerMode);
    bool TimerMode() const { return m_timerMode; }
    // The listed appointments, in list order.
    QList<qint64> Listed() const;
    void MarkAll();
    // "Afspraak aanpassen": the appointment dialog for the selected line, then the list anew.
    void EditSelected();
    // Inside the calendar module "Kalender" is disabled.
    void SetInCalendar(bool inCalendar);

    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    // "Contact opzoeken": goes to the contact in the contacts module; the button is hidden
    // without it.
    std::function<void(qint64 contact)> locateContact;
    // "Kalender": opens the calendar module.
    std::function<void()> openCalendar;
    TAppointmentHooks appointmentHooks;

    QListWidget* List() const { return m_list; }
    TMessageEdit* MessageEdit() const { return m_message; }
    QLabel* Caption() const { return m_caption; }
    QPushButton* LocateButton() const { return m_locate; }
    QPushButton* CalendarButton() const { return m_calendar; }

public Q_SLOTS:
    void done(int result) override;

private:
    void OnSelected(QListWidgetItem* current, QListWidgetItem* previous);
    void StoreMessage(QListWidgetItem* item);
    const TAppointment* AppointmentOf(const QListWidgetItem* item) const;

    TCalendarStore& m_store;
    QList<TAppointment> m_listed;
    bool m_timerMode = true;
    QListWidget* m_list = nullptr;
    TMessageEdit* m_message = nullptr;
    QLabel* m_caption = nullptr;
    QPushButton* m_locate = nullptr;
    QPushButton* m_calendar = nullptr;
};

// The main window's reminder timer and the "Lopende afspraken" command, around the one
// reminder dialog it keeps for the whole run.
class TReminderTicker
{
public:
    // ovraIni: REMINDERSOUNDON and KALGELUID.
    TReminderTicker(TCalendarStore& store, const QString& ovraIni, QWidget* mainWindow);
    // Deletes the reminder dialog.
    ~TReminderTicker();

    // The timer's tick: in the contacts, products and documents modules the reminders due now
    // are listed and, while the main window is active, shown (not modal) with the sound.
    void Tick(int module, bool mainWindowActive);
    // "Lopende afspraken": every pending reminder, shown at once.
    void ShowRunning(bool inCalendar);
    TdlAppointments* Dialog();

    // Plays the sound file without waiting; false when it cannot. Qt Multimedia's by default.
    std::function<bool(const QString& file)> playSound;

private:
    void PlaySound();
    bool PlayWithSoundEffect(const QString& file);

    TCalendarStore& m_store;
    QString m_ovraIni;
    QWidget* m_mainWindow;
    // The ticker's own: it goes with the ticker (the store it reads goes too).
    QPointer<TdlAppointments> m_dialog;
    std::unique_ptr<QSoundEffect> m_sound;
};
