// The e-mail module from the main window: "E-&mail" in the file menu opens the template
// selector, whose choice mails the explorer's scope (window or direct mode); the card's e-mail
// field button mails one contact from "Default".

#include "shell/windows/mainwindow.h"

#include <QAction>
#include <QPointer>

#include "cards/windows/dbedits.h"
#include "cards/windows/fieldbuttons.h"
#include "data/administration.h"
#include "data/dm.h"
#include "data/engine/connection.h"
#include "data/engine/table.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/settingsfile.h"
#include "foundation/translate.h"
#include "mailing/directmail.h"
#include "mailing/email.h"
#include "mailing/emailtemplate.h"
#include "mailing/mailaddress.h"
#include "mailing/sendjournal.h"
#include "mailing/windows/emailmodule.h"
#include "reports/windows/templateselector.h"
#include "selections/history.h"
#include "shell/windows/explorer.h"
#include "shell/windows/explorergrid.h"

namespace {

constexpr int kEmailKind = 4;
constexpr int kEmailFieldButton = 104;

QString NoServerText()
{
    return NL("Er is geen mailserver ingesteld: vul de mailserver in bij de instellingen (fax-internet)");
}

// The template's relative name without ".ema", as the journal and the template file know it.
QString TemplateNameOf(const QString& chosen)
{
    return chosen.endsWith(QStringLiteral(".ema"), Qt::CaseInsensitive) ? chosen.chopped(4) : chosen;
}

} // namespace

void TfrmMain::ConnectEmailModule()
{
    const QPointer<TfrmMain> self(this);
    SetTemplateAction(kEmailKind, [self](const TemplateChoice& choice) {
        if (self)
            self->OpenEmailModule(choice.name, choice.attachment, choice.direct);
    });
    if (QAction* item = FindMenuAction(m_popFile, QStringLiteral("E-&mail")))
        connect(item, &QAction::triggered, this, [] { ChooseTemplate(kEmailKind, 1, true, nullptr); });
    RegisterFieldButtonAction(kEmailFieldButton, [self](TDBEditWBtn& edit) {
        if (!self)
            return;
        if (!IsValidMailAddress(edit.text().trimmed())) {
            ShowNotice(NL("E-mail adres is ongeldig!"));
            return;
        }
        self->MailOneContact(edit.FieldName());
    });
}

TMailScope TfrmMain::EmailScope()
{
    TDataSet* view = m_explorerWidget ? m_explorerWidget->DataSet() : nullptr;
    if (m_module != 1 || !view || !view->Active())
        return CurrentRecordScope();
    view->CheckBrowseMode();
    if (m_explorerWidget->AllSelected())
        return WholeListScope(*view);
    const QList<int> rows = m_explorerWidget->Grid()->MarkedRows();
    if (rows.size() < 2)
        return CurrentRecordScope();
    QList<int> recNos;
    for (int row : rows)
        recNos << row + 1;
    return RowsScope(*view, recNos);
}

void TfrmMain::OpenEmailModule(const QString& chosenTemplate, const QString& attachment, bool direct)
{
    if (!m_admin || m_admin->Status() != asOpen || !m_dm->Database())
        return;
    TDatabase& db = *m_dm->Database();
    const QString name = TemplateNameOf(chosenTemplate);
    TMailRun run;
    const QString file = EmailTemplateFile(EmailTemplateFolder(ProgramFolder()), name);
    const TTemplateRead read = ReadEmailTemplate(file, &run.emailTemplate);
    if (read == TTemplateRead::Unreadable || (direct && read == TTemplateRead::Missing)) {
        ShowNotice(NL("E-mail sjabloon niet gevonden"));
        return;
    }
    run.profile = TMergeProfile::Load(db, m_admin->Name());
    run.attachments = AttachmentWithSiblings(attachment);
    run.logToHistory = ReadSettingBool(m_admin->AdminIni(), QStringLiteral("LBEMAIL"));

    TEmail mail;
    LoadMailAccount(mail, OvraIni(), db, m_admin->Name());
    mail.SetNameLookup(ContactAddressLookup(db));
    if (direct && !mail.MapiAvail()) {
        ShowNotice(NoServerText());
        return;
    }
    TSendJournal journal(db, name, HistoryPlaceOf(*m_dm));
    const bool continueLast =
        journal.HasUnfinishedRun()
        && Ask(NL("De vorige verzending met dit sjabloon werd niet afgewerkt. Verdergaan waar ze stopte?")) == AskFirst;
    QString error;
    if (!journal.StartRun(continueLast, &error)) {
        ShowNotice(error, false);
        return;
    }
    TDataSet* view = m_explorerWidget ? m_explorerWidget->DataSet() : nullptr;
    TDataSet& contacts = view && view->Active() && m_module == 1 ? *view : *m_dm->tabContacts;
    const TMailScope scope = EmailScope();
    if (direct) {
        TDirectMailLog log(ProgramFolder() + QStringLiteral("directmail.log"));
        const TMailRunResult result = SendDirect(mail, contacts, scope, run, journal, log);
        if (result.endingCode != 0)
            ShowNotice(result.endingText, false);
        return;
    }
    TEmailModuleSetup setup;
    setup.mail = &mail;
    setup.journal = &journal;
    setup.run = run;
    setup.records = PrepareMailRecords(contacts, scope, run, journal);
    setup.singleRecipient = scope.count == 1;
    TfrmEmailModule window(std::move(setup), this);
    if (runEmailModule)
        runEmailModule(window);
    else
        window.exec();
}

void TfrmMain::MailOneContact(const QString& addressField)
{
    if (!m_admin || m_admin->Status() != asOpen || !m_dm->Database())
        return;
    TDatabase& db = *m_dm->Database();
    TMailRun run;
    run.addressField = addressField;
    ReadEmailTemplate(EmailTemplateFile(EmailTemplateFolder(ProgramFolder()), QStringLiteral("Default")),
                      &run.emailTemplate);
    run.profile = TMergeProfile::Load(db, m_admin->Name());
    run.logToHistory = ReadSettingBool(m_admin->AdminIni(), QStringLiteral("LBEMAIL"));
    TEmail mail;
    LoadMailAccount(mail, OvraIni(), db, m_admin->Name());
    // One contact at a time: nothing to continue.
    TSendJournal journal(db, QStringLiteral("Default"), HistoryPlaceOf(*m_dm));
    if (!journal.StartRun(false))
        return;
    m_dm->tabContacts->CheckBrowseMode();
    TEmailModuleSetup setup;
    setup.mail = &mail;
    setup.journal = &journal;
    setup.run = run;
    setup.records = PrepareMailRecords(*m_dm->tabContacts, CurrentRecordScope(), run, journal);
    setup.singleRecipient = true;
    TfrmEmailModule window(std::move(setup), this);
    if (runEmailModule)
        runEmailModule(window);
    else
        window.exec();
}
