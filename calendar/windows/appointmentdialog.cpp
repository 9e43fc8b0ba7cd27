/*
 * Implements the modal appointment dialog for a new or a stored appointment. The constructor
 * builds the fields and connects them, then loads a TAppointmentInput made from the request or
 * from the stored appointment. On OK, accept reads the fields back through Input. It asks the past
 * question when one applies, saves through the store, writes a history entry through the hooks and
 * only then closes. OpenAppointmentDialog wraps this into one call that returns the saved
 * appointment. The clock member lets callers replace the current time used by accept.
 */
#include "calendar/windows/appointmentdialog.h"

#include "calendar/calendarstore.h"
#include "calendar/windows/messageedit.h"
#include "foundation/messages.h"
#include "foundation/textutil.h"
#include "foundation/widgets/bledit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Keys that leave the date picker alone: moving on, the dialog's keys, opening the calendar.
bool PassesDatePicker(const QKeyEvent* key)
{
    // Returns true for the keys the date edit may receive. Every other key press is swallowed by
    // eventFilter.
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F4: return true;
    // Alt+Down opens the calendar popup, while a plain Down would step the date, so only the
    // modified key passes.
    case Qt::Key_Down: return key->modifiers() & Qt::AltModifier;
    default: return false;
    }
}

} // namespace

TdlNewAppointment::TdlNewAppointment(TCalendarStore& store, const TAppointmentRequest& request,
                                     const TAppointmentHooks& hooks, QWidget* parent)
    : TfrmDefaultDialog(parent), m_store(store), m_hooks(hooks)
{
    setObjectName(QStringLiteral("dlNewAppointment"));
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("dtpDate"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // Only the calendar changes the date: typing is ignored.
    m_date->installEventFilter(this);
    if (QLineEdit* edit = m_date->findChild<QLineEdit*>())
        edit->installEventFilter(this);
    m_time = new QTimeEdit(this);
    m_time->setObjectName(QStringLiteral("dtpTime"));
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    m_subject = new TBlEdit(this);
    m_subject->setObjectName(QStringLiteral("edSubject"));
    m_subject->SetEnterLikeTab(false);
    m_message = new TMessageEdit(this);
    m_message->setObjectName(QStringLiteral("MemoMessage"));
    m_remind = new QCheckBox(NL("herinnering"), this);
    m_remind->setObjectName(QStringLiteral("cbReminder"));
    m_leads = new QComboBox(this);
    m_leads->setObjectName(QStringLiteral("ComboHer"));
    for (int i = 0; i < kLeadCount; ++i)
        m_leads->addItem(LeadCaption(i));
    m_contactLabel = new QLabel(this);
    m_contactButton = new QPushButton(NL("Contact wijzigen"), this);
    // Without a chooseContact hook there is no way to pick a contact, so the button is not shown.
    m_contactButton->setVisible(bool(m_hooks.chooseContact));
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(NL("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(NL("Annuleren"), QDialogButtonBox::RejectRole);

    auto* moment = new QHBoxLayout;
    moment->addWidget(m_date);
    moment->addWidget(m_time);
    moment->addStretch();
    auto* reminder = new QHBoxLayout;
    reminder->addWidget(m_remind);
    reminder->addWidget(m_leads);
    reminder->addStretch();
    auto* contact = new QHBoxLayout;
    contact->addWidget(m_contactLabel, 1);
    contact->addWidget(m_contactButton);
    auto* form = new QFormLayout;
    form->addRow(NL("Datum:"), moment);
    form->addRow(NL("Onderwerp:"), m_subject);
    form->addRow(NL("Boodschap:"), m_message);
    form->addRow(QString(), reminder);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(contact);
    layout->addWidget(buttons);

    m_subject->setFocus();
    // The lead list is usable only while the reminder is ticked. Load sets this state too, because
    // setChecked emits toggled only when the value changes.
    connect(m_remind, &QCheckBox::toggled, m_leads, &QWidget::setEnabled);
    // Changing the time rewrites the time at the front of the subject.
    connect(m_time, &QTimeEdit::timeChanged, this, &TdlNewAppointment::OnTimeChanged);
    connect(m_contactButton, &QPushButton::clicked, this, &TdlNewAppointment::ChooseContact);
    connect(buttons, &QDialogButtonBox::accepted, this, &TdlNewAppointment::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TdlNewAppointment::reject);

    if (request.id > 0)
        m_existing = m_store.Find(request.id);
    if (m_existing) {
        setWindowTitle(FillPlaceholders(Translate(NL("Afspraak \"%s\"")), {m_existing->subject}));
        Load(InputOfAppointment(*m_existing));
    } else {
        setWindowTitle(NL("Toevoegen aan Kalender"));
        TAppointmentInput input;
        input.date = request.date;
        input.time = request.time;
        input.leadIndex = request.leadIndex;
        input.remind = true;
        input.contactNumber = request.contactNumber;
        input.contactName = request.contactName;
        // A new appointment for a contact is linked to it.
        m_contactChosen = request.contactNumber != 0;
        Load(input);
    }
}

void TdlNewAppointment::Load(const TAppointmentInput& input)
{
    m_shownTime = input.time;
    m_date->setDate(input.date);
    // The timeChanged connection is already made, so this can rewrite the subject. The subject is
    // set on the next line so it ends up as loaded.
    m_time->setTime(input.time);
    m_subject->setText(input.subject);
    m_message->setPlainText(input.message);
    m_remind->setChecked(input.remind);
    m_leads->setEnabled(input.remind);
    // Out-of-range indexes are clamped, so -1 becomes 0 and a value past the list becomes the last
    // lead.
    m_leads->setCurrentIndex(qBound(0, input.leadIndex, kLeadCount - 1));
    m_contactNumber = input.contactNumber;
    m_contactName = input.contactName;
    ShowContact();
}

void TdlNewAppointment::ShowContact()
{
    // A link counts when it has a number or a name; with neither the label says it is not linked.
    m_contactLabel->setText(m_contactNumber != 0 || !m_contactName.isEmpty() ? m_contactName
                                                                             : Translate(NL("Niet gekoppeld")));
}

void TdlNewAppointment::OnTimeChanged()
{
    m_subject->setText(ReplaceLeadingTime(m_subject->text(), m_time->time()));
}

void TdlNewAppointment::ChooseContact()
{
    // The hook starts from the currently linked number, 0 for none.
    qint64 number = m_contactNumber;
    QString name;
    // A cancelled pick changes nothing, and m_contactChosen keeps its value.
    if (!m_hooks.chooseContact || !m_hooks.chooseContact(&number, &name))
        return;
    m_contactChosen = true;
    m_contactNumber = number;
    m_contactName = name;
    ShowContact();
}

TAppointmentInput TdlNewAppointment::Input() const
{
    TAppointmentInput input;
    input.date = m_date->date();
    input.time = m_time->time();
    input.subject = m_subject->text();
    input.message = m_message->toPlainText();
    input.remind = m_remind->isChecked();
    input.leadIndex = m_leads->currentIndex();
    input.contactChosen = m_contactChosen;
    input.contactNumber = m_contactNumber;
    input.contactName = m_contactName;
    // The administration always comes from the store. AppointmentFromInput uses it only when a
    // contact was chosen.
    input.administration = m_store.Administration();
    return input;
}

void TdlNewAppointment::accept()
{
    const TAppointmentInput input = Input();
    // One time value serves both the question and the reminder decision, so the two cannot
    // disagree.
    const QDateTime now = clock();
    const TPastQuestion question = PastQuestionOf(input, now);
    // Any answer other than the first button keeps the dialog open for changes.
    if (question != TPastQuestion::None && Ask(PastQuestionText(question)) != AskFirst)
        return;
    TAppointment appointment = AppointmentFromInput(input, m_existing ? &*m_existing : nullptr, now);
    switch (m_store.Save(appointment)) {
    // A failed save shows the store's error and keeps the dialog open, so no history entry is
    // written.
    case TSaveOutcome::Failed: ShowNotice(m_store.LastError(), false); return;
    case TSaveOutcome::AddedAsNew:
        // The store has already saved it as a new record; the notice only informs the user, and
        // the dialog then closes as usual.
        ShowNotice(NL("Deze afspraak werd intussen door een andere gebruiker verwijderd. Ze is als nieuwe afspraak "
                      "bewaard."));
        break;
    case TSaveOutcome::Added:
    case TSaveOutcome::Updated: break;
    }
    m_saved = appointment;
    // History is written only for a nonzero contact that OwnContact reports and only when a hook
    // is given.
    const qint64 contact = m_store.OwnContact(appointment);
    if (contact != 0 && m_hooks.writeHistory)
        m_hooks.writeHistory(AppointmentHistoryOf(appointment, contact));
    TfrmDefaultDialog::accept();
}

bool TdlNewAppointment::eventFilter(QObject* watched, QEvent* event)
{
    // watched->parent() == m_date catches the inner line edit that the constructor also filtered.
    if (event->type() == QEvent::KeyPress && (watched == m_date || watched->parent() == m_date)
        && !PassesDatePicker(static_cast<QKeyEvent*>(event)))
        return true;
    return TfrmDefaultDialog::eventFilter(watched, event);
}

std::optional<TAppointment> OpenAppointmentDialog(TCalendarStore& store, const TAppointmentRequest& request,
                                                  const TAppointmentHooks& hooks, QWidget* parent,
                                                  const std::function<QDateTime()>& clock)
{
    TdlNewAppointment dialog(store, request, hooks, parent);
    // An empty clock keeps the dialog's default of the current time.
    if (clock)
        dialog.clock = clock;
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Saved is filled only by a successful accept, which is the only path to Accepted here.
    return dialog.Saved();
}
