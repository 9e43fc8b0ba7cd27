/*
 * Shows due reminders in a non-modal, checkable list and hands them back to the store when the
 * dialog closes. CheckDueReminders appends the appointments the store reports as due and keeps
 * copies in m_listed, which list items find again by the id in Qt::UserRole. Edits to the message
 * box are written to the store when the current row changes, before editing and on closing. done
 * passes every listed id and the ticked ones to CloseReminderList. TReminderTicker owns one dialog
 * made on first use, fills it on each tick or on request, and plays the configured sound.
 */
#include "calendar/windows/reminderdialog.h"

#include "calendar/calendarstore.h"
#include "calendar/reminders.h"
#include "calendar/windows/messageedit.h"
#include "foundation/messages.h"
#include "foundation/settingsfile.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSoundEffect>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kNoSound = NL("Standaardgeluid is niet juist ingesteld of geluid is niet beschikbaar!");

} // namespace

TdlAppointments::TdlAppointments(TCalendarStore& store, QWidget* parent) : TfrmDefaultDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("dlAppointments"));
    setWindowTitle(NL("Afspraken:"));
    setModal(false);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("clbAppointments"));
    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* markAll = new QAction(NL("Alles markeren"), m_list);
    auto* edit = new QAction(NL("Afspraak aanpassen"), m_list);
    m_list->addAction(markAll);
    m_list->addAction(edit);
    m_caption = new QLabel(NL("Afspraak"), this);
    m_message = new TMessageEdit(this);
    m_message->setObjectName(QStringLiteral("MemoMessage"));
    m_locate = new QPushButton(NL("Contact opzoeken"), this);
    // Hidden until a selected appointment has its own contact and the locateContact hook is set.
    m_locate->setVisible(false);
    m_calendar = new QPushButton(NL("Kalender"), this);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(NL("OK"), QDialogButtonBox::AcceptRole);

    auto* row = new QHBoxLayout;
    row->addWidget(m_locate);
    row->addWidget(m_calendar);
    row->addStretch();
    row->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(NL("Overzicht van lopende afspraken:"), this));
    layout->addWidget(m_list, 2);
    layout->addWidget(m_caption);
    layout->addWidget(m_message, 1);
    layout->addLayout(row);
    // A reminder line is long: date, time, reminder moment and subject.
    resize(640, 420);

    connect(markAll, &QAction::triggered, this, &TdlAppointments::MarkAll);
    connect(edit, &QAction::triggered, this, &TdlAppointments::EditSelected);
    connect(m_list, &QListWidget::currentItemChanged, this, &TdlAppointments::OnSelected);
    connect(m_locate, &QPushButton::clicked, this, [this] {
        if (const TAppointment* a = AppointmentOf(m_list->currentItem()); a && locateContact)
            locateContact(m_store.OwnContact(*a));
    });
    connect(m_calendar, &QPushButton::clicked, this, [this] {
        // The dialog closes through done, so ticks and message edits are handed on before the
        // calendar opens.
        done(QDialog::Accepted);
        if (openCalendar)
            openCalendar();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &TdlAppointments::accept);
}

bool TdlAppointments::CheckDueReminders(bool timerMode)
{
    m_timerMode = timerMode;
    // Timer mode asks the store for TDueCheck::Timer and otherwise for TDueCheck::All. The mode is
    // kept for the rebuild after editing and for closing.
    const QList<TAppointment> due =
        m_store.DueReminders(clock(), timerMode ? TDueCheck::Timer : TDueCheck::All);
    for (const TAppointment& a : due) {
        // Appointments already listed are skipped, so repeated checks keep the existing rows and
        // their ticks.
        if (Listed().contains(a.id))
            continue;
        m_listed.append(a);
        auto* item = new QListWidgetItem(ReminderLine(a), m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, a.id);
    }
    if (!m_list->currentItem() && m_list->count() > 0)
        m_list->setCurrentRow(0);
    // True whenever the list holds anything, including rows from earlier checks.
    return m_list->count() > 0;
}

QList<qint64> TdlAppointments::Listed() const
{
    QList<qint64> ids;
    for (const TAppointment& a : m_listed)
        ids << a.id;
    return ids;
}

const TAppointment* TdlAppointments::AppointmentOf(const QListWidgetItem* item) const
{
    if (!item)
        return nullptr;
    // Rows are matched to appointments by the id stored in Qt::UserRole; the pointer returned
    // points into m_listed.
    const qint64 id = item->data(Qt::UserRole).toLongLong();
    for (const TAppointment& a : m_listed)
        if (a.id == id)
            return &a;
    return nullptr;
}

void TdlAppointments::MarkAll()
{
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setCheckState(Qt::Checked);
}

void TdlAppointments::SetInCalendar(bool inCalendar)
{
    m_calendar->setEnabled(!inCalendar);
}

void TdlAppointments::StoreMessage(QListWidgetItem* item)
{
    const TAppointment* shown = AppointmentOf(item);
    // Only a message the user changed is written. A failed save is reported, but the local copy
    // still takes the new text.
    if (!shown || !m_message->document()->isModified())
        return;
    const QString text = m_message->toPlainText();
    if (!m_store.SetMessage(shown->id, text))
        ShowNotice(m_store.LastError(), false);
    for (TAppointment& a : m_listed)
        if (a.id == shown->id)
            a.message = text;
    m_message->document()->setModified(false);
}

void TdlAppointments::OnSelected(QListWidgetItem* current, QListWidgetItem* previous)
{
    // The message edited for the row being left is saved before the box is refilled.
    StoreMessage(previous);
    const TAppointment* a = AppointmentOf(current);
    m_message->setPlainText(a ? a->message : QString());
    m_message->document()->setModified(false);
    const bool linked = a && (a->contactNumber != 0 || !a->contactName.isEmpty());
    // The caption shows the contact name when the appointment is linked by number or by name.
    m_caption->setText(linked ? a->contactName : Translate(NL("Afspraak")));
    m_locate->setVisible(a && locateContact && m_store.OwnContact(*a) != 0);
}

void TdlAppointments::EditSelected()
{
    const TAppointment* a = AppointmentOf(m_list->currentItem());
    if (!a)
        return;
    // Saved first so that the appointment dialog opens on the latest text.
    StoreMessage(m_list->currentItem());
    TAppointmentRequest request;
    request.id = a->id;
    OpenAppointmentDialog(m_store, request, appointmentHooks, this, clock);
    // The list anew: the changed appointment may no longer be due.
    m_list->clear();
    m_listed.clear();
    CheckDueReminders(m_timerMode);
}

void TdlAppointments::done(int result)
{
    StoreMessage(m_list->currentItem());
    QList<qint64> ticked;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->checkState() == Qt::Checked)
            ticked << m_list->item(i)->data(Qt::UserRole).toLongLong();
    // All listed ids go along with the ticked ones. A failure is reported, and the dialog still
    // closes.
    if (!CloseReminderList(m_store, Listed(), ticked, m_timerMode, clock()))
        ShowNotice(m_store.LastError(), false);
    m_list->clear();
    m_listed.clear();
    TfrmDefaultDialog::done(result);
}

TReminderTicker::TReminderTicker(TCalendarStore& store, const QString& ovraIni, QWidget* mainWindow)
    : m_store(store), m_ovraIni(ovraIni), m_mainWindow(mainWindow)
{
    playSound = [this](const QString& file) { return PlayWithSoundEffect(file); };
}

TReminderTicker::~TReminderTicker()
{
    // The dialog is deleted together with the ticker.
    delete m_dialog.data();
}

bool TReminderTicker::PlayWithSoundEffect(const QString& file)
{
    // Made once and reused for every later reminder.
    if (!m_sound) {
        m_sound = std::make_unique<QSoundEffect>();
        // A file that turns out unplayable once loaded is reported then; the reminder shows anyway.
        QObject::connect(m_sound.get(), &QSoundEffect::statusChanged, m_sound.get(), [sound = m_sound.get()] {
            if (sound->status() == QSoundEffect::Error)
                ShowNotice(kNoSound);
        });
    }
    m_sound->setSource(QUrl::fromLocalFile(file));
    // An error already present right after setSource makes the call return false, which PlaySound
    // then reports.
    if (m_sound->status() == QSoundEffect::Error)
        return false;
    m_sound->play();
    return true;
}

TdlAppointments* TReminderTicker::Dialog()
{
    if (!m_dialog)
        m_dialog = new TdlAppointments(m_store, m_mainWindow);
    return m_dialog;
}

void TReminderTicker::Tick(int module, bool mainWindowActive)
{
    // Nothing happens for a module in which reminders are not checked, or while the dialog is
    // already open.
    if (!RemindersCheckedIn(module))
        return;
    TdlAppointments* dialog = Dialog();
    if (dialog->isVisible() || !dialog->CheckDueReminders(true))
        return;
    // The sound plays whenever the hidden list holds rows, including rows left from earlier ticks,
    // but the dialog shows only while the main window is active.
    PlaySound();
    if (mainWindowActive) {
        dialog->SetInCalendar(false);
        dialog->show();
    }
}

void TReminderTicker::ShowRunning(bool inCalendar)
{
    TdlAppointments* dialog = Dialog();
    // Lists every due reminder, not only those the timer check picks, and raises the dialog above
    // other windows.
    dialog->CheckDueReminders(false);
    dialog->SetInCalendar(inCalendar);
    dialog->show();
    dialog->raise();
}

void TReminderTicker::PlaySound()
{
    // No sound plays unless REMINDERSOUNDON is on and KALGELUID names a file. An empty name stays
    // silent, while a missing or unplayable file gives the notice.
    if (!ReadSettingBool(m_ovraIni, QStringLiteral("REMINDERSOUNDON")))
        return;
    const QString file = ReadSetting(m_ovraIni, QStringLiteral("KALGELUID"));
    if (file.isEmpty())
        return;
    if (!QFileInfo(file).isFile() || !playSound || !playSound(file))
        ShowNotice(kNoSound);
}
