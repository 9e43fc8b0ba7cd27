#include "mailing/windows/emailmodule.h"

#include <algorithm>

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/messages.h"
#include "foundation/progress.h"
#include "foundation/translate.h"
#include "mailing/desktopmail.h"
#include "mailing/email.h"
#include "mailing/mailaddress.h"
#include "mailing/sendjournal.h"

namespace {

constexpr int kSingleWidth = 464;

// The node images of the three states: ready, sent, no address or failed.
QIcon StateIcon(int state)
{
    static const QColor colours[] = {QColor(0x3a, 0x7b, 0xd5), QColor(0x2e, 0x9d, 0x48), QColor(0xd0, 0x3b, 0x2f)};
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colours[qBound(0, state, 2)]);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, 12, 12);
    return QIcon(pixmap);
}

QStringList Pieces(const QString& text)
{
    QStringList out;
    for (const QString& piece : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!piece.trimmed().isEmpty())
            out << piece.trimmed();
    return out;
}

} // namespace

TfrmEmailModule::TfrmEmailModule(TEmailModuleSetup setup, QWidget* parent)
    : TfrmDefaultDialog(parent), m_setup(std::move(setup)), m_records(std::move(m_setup.records))
{
    setObjectName(QStringLiteral("frmEmailModule"));
    setWindowTitle(Translate(NL("E-mail")));
    BuildWindow();
    for (const QString& path : m_setup.run.attachments)
        AddAttachment(path);
    for (int i = 0; i < m_records.size(); ++i) {
        auto* item = new QTreeWidgetItem(TreeView1, {m_records.at(i).message.name});
        item->setData(0, Qt::UserRole, i);
        item->setIcon(0, StateIcon(m_records.at(i).state));
    }
    if (m_setup.singleRecipient) {
        PanelRecip->hide();
        btnSendOne->setText(Translate(NL("Versturen")));
        btnSendAll->setEnabled(false);
        resize(kSingleWidth, height());
    }
    if (TreeView1->topLevelItemCount() > 0)
        TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
}

void TfrmEmailModule::BuildWindow()
{
    PanelRecip = new QWidget(this);
    TreeView1 = new QTreeWidget(PanelRecip);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setRootIsDecorated(false);
    auto* recipLayout = new QVBoxLayout(PanelRecip);
    recipLayout->setContentsMargins(0, 0, 0, 0);
    recipLayout->addWidget(TreeView1);
    PanelRecip->setMinimumWidth(180);

    const auto line = [this](const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        connect(edit, &QLineEdit::textEdited, this, &TfrmEmailModule::RecordEdited);
        return edit;
    };
    edEmail = line("edEmail");
    editCC = line("editCC");
    editBCC = line("editBCC");
    edSubject = line("edSubject");
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TfrmEmailModule::RecordEdited);
    lvMailAttach = new QListWidget(this);
    lvMailAttach->setObjectName(QStringLiteral("lvMailAttach"));
    lvMailAttach->setMaximumHeight(70);

    auto* attach = new QPushButton(Translate(NL("Bijlage:")), this);
    connect(attach, &QPushButton::clicked, this, &TfrmEmailModule::ChooseAttachment);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("To:"), edEmail);
    fields->addRow(QStringLiteral("CC:"), editCC);
    fields->addRow(QStringLiteral("BCC:"), editBCC);
    fields->addRow(Translate(NL("Onderwerp:")), edSubject);
    fields->addRow(attach, lvMailAttach);

    chLogIt = new QCheckBox(Translate(NL("Historiek")), this);
    chLogIt->setObjectName(QStringLiteral("chLogIt"));
    chLogIt->setChecked(m_setup.run.logToHistory);
    btnSendOne = new QPushButton(Translate(NL("Verzenden")), this);
    btnSendOne->setObjectName(QStringLiteral("btnSendOne"));
    btnSendAll = new QPushButton(Translate(NL("Alles verzenden")), this);
    btnSendAll->setObjectName(QStringLiteral("btnSendAll"));
    for (QPushButton* button : {btnSendOne, btnSendAll})
        button->setAutoDefault(false);
    connect(btnSendOne, &QPushButton::clicked, this, &TfrmEmailModule::SendOne);
    connect(btnSendAll, &QPushButton::clicked, this, &TfrmEmailModule::SendAll);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chLogIt);
    buttons->addStretch();
    buttons->addWidget(btnSendOne);
    buttons->addWidget(btnSendAll);

    auto* editors = new QVBoxLayout;
    editors->addLayout(fields);
    editors->addWidget(Memo1, 1);
    editors->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(PanelRecip);
    layout->addLayout(editors, 1);
    resize(760, 520);

    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            ShowRecord(item->data(0, Qt::UserRole).toInt());
    });
}

int TfrmEmailModule::ShownRecord() const
{
    const QTreeWidgetItem* item = TreeView1->currentItem();
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

void TfrmEmailModule::ShowRecord(int record)
{
    const TContactMessage& message = m_records.at(record).message;
    m_loading = true;
    edEmail->setText(message.to);
    editCC->setText(message.cc);
    editBCC->setText(message.bcc);
    edSubject->setText(message.subject);
    Memo1->setPlainText(message.body);
    m_loading = false;
}

void TfrmEmailModule::RecordEdited()
{
    const int record = ShownRecord();
    if (m_loading || record < 0)
        return;
    TMailRecord& shown = m_records[record];
    shown.message.to = edEmail->text();
    shown.message.cc = editCC->text();
    shown.message.bcc = editBCC->text();
    shown.message.subject = edSubject->text();
    shown.message.body = Memo1->toPlainText();
    // Every piece a valid address makes a failed record ready again; a sent one stays sent.
    const QStringList to = Pieces(shown.message.to);
    const bool valid = !to.isEmpty() && std::all_of(to.begin(), to.end(), [](const QString& a) {
        return IsValidMailAddress(a) || a.startsWith(QLatin1Char('['));
    });
    if (!shown.sent && shown.state == 2 && valid)
        SetState(record, 0);
}

void TfrmEmailModule::SetState(int record, int state)
{
    m_records[record].state = state;
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = TreeView1->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toInt() == record)
            item->setIcon(0, StateIcon(state));
    }
}

void TfrmEmailModule::AddAttachment(const QString& path)
{
    if (!path.isEmpty())
        lvMailAttach->addItem(path);
}

QStringList TfrmEmailModule::Attachments() const
{
    QStringList paths;
    for (int i = 0; i < lvMailAttach->count(); ++i)
        paths << lvMailAttach->item(i)->text();
    return paths;
}

void TfrmEmailModule::ChooseAttachment()
{
    AddAttachment(QFileDialog::getOpenFileName(this, Translate(NL("Bijlage:"))));
}

void TfrmEmailModule::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete && lvMailAttach->hasFocus() && lvMailAttach->currentItem()) {
        delete lvMailAttach->takeItem(lvMailAttach->currentRow());
        return;
    }
    TfrmDefaultDialog::keyPressEvent(event);
}

int TfrmEmailModule::SendRecord(int record)
{
    TMailRun run = m_setup.run;
    run.attachments = Attachments();
    run.logToHistory = chLogIt->isChecked();
    const int code = SendJournaled(*m_setup.mail, m_records.at(record).message, run, *m_setup.journal);
    if (code == MailSuccess) {
        m_records[record].sent = true;
        SetState(record, 1);
    } else {
        SetState(record, 2);
    }
    return code;
}

void TfrmEmailModule::SendToDesktop(int record)
{
    const TContactMessage& message = m_records.at(record).message;
    auto* desktop = new TDesktopMail(this);
    if (!desktop->Open({Pieces(message.to), Pieces(message.cc), Pieces(message.bcc), message.subject, message.body,
                        Attachments()})) {
        ShowNotice(desktop->ErrorText(), false);
        desktop->deleteLater();
        return;
    }
    connect(desktop, &TDesktopMail::Finished, desktop, &QObject::deleteLater);
    ShowNotice(TDesktopMail::DesktopMailNotice(), false);
}

void TfrmEmailModule::SendOne()
{
    const int record = ShownRecord();
    if (record < 0 || m_records.at(record).sent)
        return;
    if (!m_setup.mail->MapiAvail()) {
        SendToDesktop(record);
        return;
    }
    const int code = SendRecord(record);
    if (code != MailSuccess) {
        ShowNotice(m_setup.mail->ErrorText(), false);
        return;
    }
    if (m_setup.singleRecipient)
        accept();
}

void TfrmEmailModule::SendAll()
{
    TEmail& mail = *m_setup.mail;
    if (!mail.MapiAvail()) {
        ShowNotice(NL("Er is geen mailserver ingesteld: vul de mailserver in bij de instellingen (fax-internet)"));
        return;
    }
    if (mail.Logon() != MailSuccess) {
        ShowNotice(mail.ErrorText(), false);
        return;
    }
    bool ended = false;
    {
        ProgressRun progress(NL("Verzenden van e-mails"), int(m_records.size()));
        for (int record = 0; record < m_records.size(); ++record) {
            if (!progress.Step()) {
                ended = true;
                break;
            }
            const TMailRecord& current = m_records.at(record);
            if (current.sent || (current.state != 0 && !m_setup.singleRecipient))
                continue;
            const int code = SendRecord(record);
            if (MailFailureEndsRun(code)) {
                ShowNotice(mail.ErrorText(), false);
                ended = true;
                break;
            }
        }
    }
    mail.Logoff();
    setWindowTitle(Translate(NL("E-mail")));
    // Finished once no record is left ready; those without an address were tried too.
    const bool allTried =
        std::none_of(m_records.begin(), m_records.end(), [](const TMailRecord& r) { return !r.sent && r.state == 0; });
    if (!ended && allTried)
        m_setup.journal->FinishRun();
}
