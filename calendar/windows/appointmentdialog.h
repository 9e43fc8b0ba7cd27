#pragma once

#include <QDateTime>

#include <functional>
#include <optional>

#include "calendar/reminders.h"
#include "foundation/widgets/defaultdialog.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTimeEdit;
class TBlEdit;
class TCalendarStore;
class TMessageEdit;

// What the appointment dialog asks of the rest of the program; each may be left empty.
struct TAppointmentHooks
{
    // "Contact wijzigen": the user picks a contact (number holds the linked one, 0 for none,
    // to start from); false when none was picked. Without it the button is hidden.
    std::function<bool(qint64* number, QString* name)> chooseContact;
    // The history entry of an appointment linked to a contact of the open administration.
    std::function<void(const TAppointmentHistory& entry)> writeHistory;
};

// Which appointment the dialog opens: a stored one (id), or a new one at a date and time.
struct TAppointmentRequest
{
    qint64 id = 0;
    QDate date;
    QTime time;
    int leadIndex = 3;
    qint64 contactNumber = 0;
    QString contactName;
};

// The appointment dialog ("Toevoegen aan Kalender"; 'Afspraak "%s"' for a stored one).
class TdlNewAppointment : public TfrmDefaultDialog
{
    Q_OBJECT
public:
    TdlNewAppointment(TCalendarStore& store, const TAppointmentRequest& request, const TAppointmentHooks& hooks = {},
                      QWidget* parent = nullptr);

    // What the fields hold now.
    TAppointmentInput Input() const;
    // The appointment OK stored.
    const TAppointment& Saved() const { return m_saved; }

    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    QDateEdit* DateEdit() const { return m_date; }
    QTimeEdit* TimeEdit() const { return m_time; }
    TBlEdit* SubjectEdit() const { return m_subject; }
    TMessageEdit* MessageEdit() const { return m_message; }
    QCheckBox* ReminderBox() const { return m_remind; }
    QComboBox* LeadBox() const { return m_leads; }
    QLabel* ContactLabel() const { return m_contactLabel; }
    QPushButton* ContactButton() const { return m_contactButton; }
    QPushButton* OkButton() const { return m_ok; }

public Q_SLOTS:
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Load(const TAppointmentInput& input);
    void OnTimeChanged();
    void ChooseContact();
    void ShowContact();

    TCalendarStore& m_store;
    TAppointmentHooks m_hooks;
    std::optional<TAppointment> m_existing;
    TAppointment m_saved;
    bool m_contactChosen = false;
    qint64 m_contactNumber = 0;
    QString m_contactName;
    QTime m_shownTime;

    QDateEdit* m_date = nullptr;
    QTimeEdit* m_time = nullptr;
    TBlEdit* m_subject = nullptr;
    TMessageEdit* m_message = nullptr;
    QCheckBox* m_remind = nullptr;
    QComboBox* m_leads = nullptr;
    QLabel* m_contactLabel = nullptr;
    QPushButton* m_contactButton = nullptr;
    QPushButton* m_ok = nullptr;
};

// Opens the dialog modally; the stored appointment, or nothing when cancelled.
std::optional<TAppointment> OpenAppointmentDialog(TCalendarStore& store, const TAppointmentRequest& request,
                                                  const TAppointmentHooks& hooks = {}, QWidget* parent = nullptr,
                                                  const std::function<QDateTime()>& clock = {});
