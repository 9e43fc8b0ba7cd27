/*
 * Shows and sends one prepared message per record, by e-mail or as a fax, and shows each record's
 * state in a list. The constructor moves the records out of the setup. Selecting a tree item loads
 * that record into the editors through ShowRecord, and every user edit writes the editors back
 * into the record through RecordEdited. SendOne sends the shown record by fax, through the desktop
 * mail program when no mail transport is available, or through SendJournaled. SendAll logs on once
 * and walks all records under a progress run. A record's state is 0 (ready), 1 (sent) or 2 (no
 * address or failed), and SetState keeps the tree icons in line with it.
 */
#include "mailing/windows/emailmodule.h"

#include <algorithm>

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/messages.h"
#include "foundation/progress.h"
#include "foundation/textfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "mailing/desktopmail.h"
#include "mailing/email.h"
#include "mailing/libreoffice.h"
#include "mailing/mailaddress.h"
#include "mailing/richtextfile.h"
#include "mailing/sendjournal.h"
#include "mailing/windows/richtextbar.h"

namespace {

// The width the window takes when the recipient list is hidden.
constexpr int kSingleWidth = 464;

// The node images of the three states: ready, sent, no address or failed.
QIcon StateIcon(int state)
{
    // qBound gives states below 0 the first colour and states above 2 the last.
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
    setWindowTitle(Translate(m_setup.fax ? NL("Fax") : NL("E-mail")));
    // A fax always goes to a single recipient, so the list and the send-all button are dropped as
    // well.
    if (m_setup.fax)
        m_setup.singleRecipient = true;
    BuildWindow();
    for (const QString& path : m_setup.run.attachments)
        AddAttachment(path);
    // Each item stores its record index under Qt::UserRole. ShownRecord and SetState use this
    // index to link the tree to m_records.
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
    // Selecting the first item emits currentItemChanged, and the handler connected in BuildWindow
    // loads record 0 into the editors.
    if (TreeView1->topLevelItemCount() > 0)
        TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
    if (m_setup.fax && m_setup.useFaxPrinter) {
        // The fax goes to the printer: the window shows which one, and no address is chosen.
        edEmail->setText(m_setup.faxPrinter);
        edEmail->setReadOnly(true);
        sbTo->setEnabled(false);
        // The body is formatted text, printed as it looks; 10 points to start with.
        Memo1->setAcceptRichText(true);
        QFont font = Memo1->document()->defaultFont();
        font.setPointSize(10);
        Memo1->document()->setDefaultFont(font);
        PanelREButtons->show();
        // The body's files go through LibreOffice, so their buttons show only when it is there.
        const bool office = !LibreOfficeProgram().isEmpty();
        for (QPushButton* button : m_bodyFileButtons)
            button->setVisible(office);
    }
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

    // textEdited is emitted only for user typing, so ShowRecord's setText calls never write back
    // into the record.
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
    Memo1 = new QTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAcceptRichText(false);
    // Unlike textEdited, textChanged is also emitted for setPlainText, which is why ShowRecord
    // raises m_loading.
    connect(Memo1, &QTextEdit::textChanged, this, &TfrmEmailModule::RecordEdited);
    lvMailAttach = new QListWidget(this);
    lvMailAttach->setObjectName(QStringLiteral("lvMailAttach"));
    lvMailAttach->setMaximumHeight(70);

    auto* attach = new QPushButton(Translate(NL("Bijlage:")), this);
    connect(attach, &QPushButton::clicked, this, &TfrmEmailModule::ChooseAttachment);
    // The field index, 0, 1 or 2, tells ChooseAddress to fill the To, CC or BCC edit.
    const auto chooser = [this](const char* name, const char* caption, int field) {
        auto* button = new QPushButton(QString::fromLatin1(caption), this);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, field] { ChooseAddress(field); });
        return button;
    };
    sbTo = chooser("sbTo", "To:", 0);
    sbCC = chooser("sbCC", "CC:", 1);
    sbBCC = chooser("sbBCC", "BCC:", 2);
    auto* fields = new QFormLayout;
    fields->addRow(sbTo, edEmail);
    fields->addRow(sbCC, editCC);
    fields->addRow(sbBCC, editBCC);
    fields->addRow(Translate(NL("Onderwerp:")), edSubject);
    fields->addRow(attach, lvMailAttach);

    chLogIt = new QCheckBox(Translate(NL("Historiek")), this);
    chLogIt->setObjectName(QStringLiteral("chLogIt"));
    // Only the checkbox's initial state comes from the run; SendRecord reads the checkbox itself
    // at send time.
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

    PanelREButtons = new QWidget(this);
    PanelREButtons->setObjectName(QStringLiteral("PanelREButtons"));
    auto* fileButtons = new QHBoxLayout(PanelREButtons);
    fileButtons->setContentsMargins(0, 0, 0, 0);
    fileButtons->addWidget(new TRichTextBar(Memo1, PanelREButtons), 1);
    const auto fileButton = [this, fileButtons](const char* name, const QString& dutch, void (TfrmEmailModule::*act)()) {
        auto* button = new QPushButton(Translate(dutch), PanelREButtons);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, act);
        fileButtons->addWidget(button);
        return button;
    };
    // Kept so that the constructor can hide both buttons when LibreOffice is not found.
    m_bodyFileButtons = {fileButton("SpeedButton2", NL("Openen"), &TfrmEmailModule::LoadBody),
                         fileButton("SpeedButton5", NL("Opslaan als RTF"), &TfrmEmailModule::SaveBody)};
    // The panel is shown only when a fax goes to the fax printer.
    PanelREButtons->hide();

    auto* editors = new QVBoxLayout;
    editors->addLayout(fields);
    editors->addWidget(PanelREButtons);
    editors->addWidget(Memo1, 1);
    editors->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(PanelRecip);
    layout->addLayout(editors, 1);
    resize(760, 520);

    // A null current item, as when the list empties, leaves the editors as they are.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            ShowRecord(item->data(0, Qt::UserRole).toInt());
    });
}

int TfrmEmailModule::ShownRecord() const
{
    const QTreeWidgetItem* item = TreeView1->currentItem();
    // Returns -1 while no item is selected.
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
    // The body is always loaded as plain text, even when Memo1 accepts rich text.
    Memo1->setPlainText(message.body);
    m_loading = false;
}

void TfrmEmailModule::RecordEdited()
{
    const int record = ShownRecord();
    // Writes nothing while ShowRecord is loading, or while no record is selected.
    if (m_loading || record < 0)
        return;
    TMailRecord& shown = m_records[record];
    // With a fax printer the field shows the printer; the record keeps its fax address.
    if (!edEmail->isReadOnly())
        shown.message.to = edEmail->text();
    shown.message.cc = editCC->text();
    shown.message.bcc = editBCC->text();
    shown.message.subject = edSubject->text();
    // Only the plain text is kept in the record; any formatting lives only in Memo1's document.
    shown.message.body = Memo1->toPlainText();
    // Every piece a valid address makes a failed record ready again; a sent one stays sent.
    const QStringList to = Pieces(shown.message.to);
    // An entry counts as valid outright when it is Literal, never when it is Name, and otherwise
    // only when IsValidMailAddress accepts its mailbox address. An empty To field is never valid.
    const bool valid = !to.isEmpty() && std::all_of(to.begin(), to.end(), [](const QString& a) {
        const MailEntry entry = ParseMailEntry(a);
        return entry.kind == MailEntryKind::Literal
               || (entry.kind != MailEntryKind::Name && IsValidMailAddress(entry.mailbox.address));
    });
    // Only state 2 changes here, to ready. An edit never turns a ready record into a failed one.
    if (!shown.sent && shown.state == 2 && valid)
        SetState(record, 0);
}

void TfrmEmailModule::SetState(int record, int state)
{
    m_records[record].state = state;
    // Scans every item for the one carrying the record index, so the cost grows with the number of
    // records.
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = TreeView1->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toInt() == record)
            item->setIcon(0, StateIcon(state));
    }
}

void TfrmEmailModule::AddAttachment(const QString& path)
{
    // Empty paths, such as a cancelled dialog, are skipped; a path that is already in the list is
    // added again.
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
    // Delete removes the selected attachment only while the list has the focus. takeItem hands
    // over ownership, so the item is deleted here. All other keys go to the base dialog.
    if (event->key() == Qt::Key_Delete && lvMailAttach->hasFocus() && lvMailAttach->currentItem()) {
        delete lvMailAttach->takeItem(lvMailAttach->currentRow());
        return;
    }
    TfrmDefaultDialog::keyPressEvent(event);
}

int TfrmEmailModule::SendRecord(int record)
{
    // Copies the run settings, then takes the attachments and the history choice from the window
    // as they are at send time.
    TMailRun run = m_setup.run;
    run.attachments = Attachments();
    run.logToHistory = chLogIt->isChecked();
    const int code = SendJournaled(*m_setup.mail, m_records.at(record).message, run, *m_setup.journal);
    // Success marks the record sent, with state 1. Any other code sets state 2, and the record can
    // then be sent again.
    if (code == MailSuccess) {
        m_records[record].sent = true;
        SetState(record, 1);
    } else {
        SetState(record, 2);
    }
    return code;
}

// Hands the message to the desktop mail program, and the record's state is not changed. The
// TDesktopMail object is scheduled for deletion when it emits Finished, or at once if Open fails.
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

bool TfrmEmailModule::AskForServer(const QString& dutch)
{
    // Without an openMailSettings callback, the user only sees the notice. Otherwise the result is
    // whatever the settings callback returns, after a "yes" to setting up now.
    if (!m_setup.openMailSettings) {
        ShowNotice(dutch);
        return false;
    }
    if (Ask(Translate(dutch) + QStringLiteral("\n\n") + Translate(NL("Nu instellen?")), false) != AskFirst)
        return false;
    return m_setup.openMailSettings();
}

void TfrmEmailModule::ChooseAddress(int field)
{
    QLineEdit* edit = field == 0 ? edEmail : field == 1 ? editCC : editBCC;
    // Does nothing for a read-only field, as in fax printer mode, or without a chooseContact
    // callback.
    if (!m_setup.chooseContact || edit->isReadOnly())
        return;
    const QString chosen = m_setup.chooseContact(this);
    if (chosen.isEmpty())
        return;
    // The names typed there are looked up among the contacts now, so the user sees the
    // addresses they stand for before sending.
    TEmail& mail = *m_setup.mail;
    // Uses the shared TEmail's Recipient list to look up what the field holds. CC and Bcc are
    // cleared so that only this field is resolved.
    mail.Recipient = SplitAddressField(edit->text());
    mail.CC.clear();
    mail.Bcc.clear();
    // A failed lookup shows the error but still goes on with whatever Recipient now holds.
    if (mail.Address() != MailSuccess)
        ShowNotice(mail.ErrorText(), false);
    QStringList entries = mail.Recipient;
    if (!entries.contains(chosen))
        entries << chosen;
    edit->setText(entries.join(QLatin1Char(';')) + QLatin1Char(';'));
    // setText does not emit textEdited, so the record is updated explicitly.
    RecordEdited();
}

bool TfrmEmailModule::PrintFax(int record)
{
    // The fax printer must be both configured and still installed; each failure shows its own
    // notice.
    if (m_setup.faxPrinter.trimmed().isEmpty()) {
        ShowNotice(NL("Er is geen FAXPRINTER ingesteld"));
        return false;
    }
    if (!QPrinterInfo::availablePrinterNames().contains(m_setup.faxPrinter)) {
        ShowNotice(NL("ingestelde FAXPRINTER is niet meer beschikbaar"));
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(m_setup.faxPrinter);
    // The record's name becomes the print job's document name.
    printer.setDocName(m_records.at(record).message.name);
    return PrintBody(printer);
}

bool TfrmEmailModule::PrintBody(QPrinter& printer) const
{
    // Prints Memo1's document as it looks, not the record's stored plain text. Success means only
    // that the printer did not end in the Error state.
    Memo1->document()->print(&printer);
    return printer.printerState() != QPrinter::Error;
}

QString TfrmEmailModule::ChooseBodyFile(bool save)
{
    // The chooseBodyFile callback takes precedence. Opening offers RTF and text files.
    if (m_setup.chooseBodyFile)
        return m_setup.chooseBodyFile(this, save);
    const QString rtf = Translate(NL("Rich Text Bestanden")) + QStringLiteral(" (*.RTF *.rtf)");
    if (!save)
        return QFileDialog::getOpenFileName(this, Translate(NL("Openen")), QString(),
                                            rtf + QStringLiteral(";;") + Translate(NL("Tekst Bestanden"))
                                                + QStringLiteral(" (*.TXT *.txt)"));
    // A dialog object is used for saving so that "rtf" is appended to a name typed without a
    // suffix.
    QFileDialog dialog(this, Translate(NL("Opslaan als RTF")), QString(), rtf);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("rtf"));
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

void TfrmEmailModule::LoadBody()
{
    const QString file = ChooseBodyFile(false);
    QString error;
    // The loaded document changes Memo1, and textChanged then stores its plain text in the shown
    // record through RecordEdited.
    if (!file.isEmpty() && !LoadRichTextFile(file, Memo1->document(), &error))
        ShowNotice(error, false);
}

void TfrmEmailModule::SaveBody()
{
    const QString file = ChooseBodyFile(true);
    QString error;
    if (!file.isEmpty() && !SaveRichTextFile(*Memo1->document(), file, &error))
        ShowNotice(error, false);
}

void TfrmEmailModule::SendFax(int record)
{
    TEmail& mail = *m_setup.mail;
    bool sent = false;
    if (m_setup.useFaxPrinter) {
        sent = PrintFax(record);
    } else {
        // Without a fax printer the fax is mailed to the gateway; without either it can't go.
        const bool gateway = mail.MapiAvail() && !mail.Settings().faxGateway.trimmed().isEmpty();
        // Without a gateway, the fax goes only if the user opens the settings successfully and a
        // non-blank gateway is set there.
        if (!gateway
            && (!AskForServer(NL("Er is geen faxprinter en geen fax gateway ingesteld: vul ze in bij de instellingen "
                                 "(fax-internet)"))
                || mail.Settings().faxGateway.trimmed().isEmpty()))
            return;
        const int code = SendFaxMessage(mail, m_records.at(record).message, Attachments(), m_setup.logFax,
                                        m_setup.history);
        // On failure the record gets state 2 and the window stays open.
        if (code != MailSuccess) {
            SetState(record, 2);
            ShowNotice(mail.ErrorText(), false);
            return;
        }
        sent = true;
    }
    // A failed print leaves the record's state unchanged.
    if (!sent)
        return;
    m_records[record].sent = true;
    SetState(record, 1);
    // The printer route writes the history entry here, from Memo1's text. The gateway route passes
    // logFax and the history to SendFaxMessage instead.
    if (m_setup.useFaxPrinter && m_setup.logFax) {
        const TContactMessage& message = m_records.at(record).message;
        QString error;
        if (!AddHistoryEntry(m_setup.history, htFax, message.contactNumber, message.name, 0, Memo1->toPlainText(),
                             message.subject, &error))
            ShowNotice(error, false);
    }
    ShowNotice(NL("Fax is verstuurd"));
    // The dialog closes after every sent fax.
    accept();
}

void TfrmEmailModule::SendOne()
{
    const int record = ShownRecord();
    // Does nothing when no record is shown or the shown record was already sent.
    if (record < 0 || m_records.at(record).sent)
        return;
    if (m_setup.fax) {
        SendFax(record);
        return;
    }
    if (!m_setup.mail->MapiAvail()) {
        SendToDesktop(record);
        return;
    }
    const int code = SendRecord(record);
    if (code != MailSuccess) {
        ShowNotice(m_setup.mail->ErrorText(), false);
        return;
    }
    // Only in single-recipient mode does a success close the dialog; otherwise the user goes on
    // with the next record.
    if (m_setup.singleRecipient)
        accept();
}

void TfrmEmailModule::SendAll()
{
    TEmail& mail = *m_setup.mail;
    if (!mail.MapiAvail()
        && !AskForServer(NL("Er is geen mailserver ingesteld: vul de mailserver in bij de instellingen (fax-internet)")))
        return;
    // Logs on once for the whole run, instead of once per message.
    if (mail.Logon() != MailSuccess) {
        ShowNotice(mail.ErrorText(), false);
        return;
    }
    bool ended = false;
    {
        // The inner block ends the progress run before Logoff.
        ProgressRun progress(NL("Verzenden van e-mails"), int(m_records.size()));
        for (int record = 0; record < m_records.size(); ++record) {
            // Step returns false when the user stops the run, which also prevents FinishRun.
            if (!progress.Step()) {
                ended = true;
                break;
            }
            const TMailRecord& current = m_records.at(record);
            // Sent records are skipped. Normally only ready records go, so records in state 2 are
            // not retried; in single-recipient mode they are tried again.
            if (current.sent || (current.state != 0 && !m_setup.singleRecipient))
                continue;
            const int code = SendRecord(record);
            // Failures that MailFailureEndsRun judges fatal stop the run with a notice. Other
            // failures leave the record in state 2, and the loop moves on.
            if (MailFailureEndsRun(code)) {
                ShowNotice(mail.ErrorText(), false);
                ended = true;
                break;
            }
        }
    }
    // Logs off whether the loop ran to the end or stopped early.
    mail.Logoff();
    setWindowTitle(Translate(NL("E-mail")));
    // Finished once no record is left ready; those without an address were tried too.
    const bool allTried =
        std::none_of(m_records.begin(), m_records.end(), [](const TMailRecord& r) { return !r.sent && r.state == 0; });
    // The journal's run is finished only when the user did not stop it, no fatal failure ended it,
    // and no record is left ready.
    if (!ended && allTried)
        m_setup.journal->FinishRun();
}
