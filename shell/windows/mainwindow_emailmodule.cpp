// The e-mail module from the main window: "E-&mail" in the file menu opens the template
// selector, whose choice mails the explorer's scope (window or direct mode); the card's e-mail
// field button mails one contact from "Default", its fax button faxes one.

#include "shell/windows/mainwindow.h"

#include <QAction>
#include <QItemSelection>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>

#include <optional>

#include "cards/windows/dbedits.h"
#include "cards/windows/fieldbuttons.h"
#include "data/administration.h"
#include "data/dm.h"
#include "data/modules.h"
#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "data/engine/engine_statement.h"
#include "data/engine/table.h"
#include "documents/windows/kiezer.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/settingsfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "mailing/directmail.h"
#include "mailing/email.h"
#include "mailing/emailtemplate.h"
#include "mailing/mailaddress.h"
#include "mailing/mailsettings.h"
#include "mailing/sendjournal.h"
#include "mailing/windows/emailmodule.h"
#include "reports/previewhook.h"
#include "reports/windows/templateselector.h"
#include "selections/history.h"
#include "shell/windows/explorer.h"
#include "shell/windows/explorergrid.h"

namespace {

// The same kind is given to SetTemplateAction and ChooseTemplate, so a choice in the selector
// reaches OpenEmailModule.
constexpr int kEmailKind = 4;
// Ids under which the card's field buttons are registered in ConnectEmailModule.
constexpr int kFaxFieldButton = 103;
constexpr int kEmailFieldButton = 104;

QString NoServerText()
{
    // Returned as an NL text and translated where it is shown.
    return NL("Er is geen mailserver ingesteld: vul de mailserver in bij de instellingen (fax-internet)");
}

// The template's relative name without ".ema", as the journal and the template file know it.
QString TemplateNameOf(const QString& chosen)
{
    // "Klanten.ema" or "Klanten.EMA" gives "Klanten"; a name without the suffix is returned as is.
    return chosen.endsWith(QStringLiteral(".ema"), Qt::CaseInsensitive) ? chosen.chopped(4) : chosen;
}

// The journal of a single message (the card's button, a mailed document): one of its own, so
// it never clears what an unfinished mailing with the same template still has to continue.
QString OneOffJournalName(const QString& templateName)
{
    // For example, "Default" gives "*one:Default", a different journal from a mailing with the
    // template "Default".
    return QStringLiteral("*one:") + templateName;
}

// Walking the list for the messages re-reads its rows, which clears the explorer's marks. The
// rows themselves stay as they were, so the marks are put back: a run continued later, or
// another mailing, finds what the user marked.
class TMarksKept
{
public:
    explicit TMarksKept(TDBGridwListX* grid) : m_grid(grid)
    {
        // Marks are kept only for a partial selection. With all rows selected, nothing is stored
        // and Restore does nothing.
        if (grid && !grid->AllSelected())
            m_rows = grid->MarkedRows();
    }
    void Restore() const
    {
        // Fewer than two rows are not put back, matching EmailScope, which treats them as the
        // current record.
        if (!m_grid || m_rows.size() < 2 || !m_grid->model() || !m_grid->selectionModel())
            return;
        QItemSelection selection;
        for (int row : m_rows) {
            // A row past the model's end stops the whole restore, so no partial selection is
            // applied.
            if (row >= m_grid->model()->rowCount())
                return;
            const QModelIndex cell = m_grid->model()->index(row, 0);
            selection.select(cell, cell);
        }
        // ClearAndSelect replaces whatever the re-read left selected with the stored rows, each as
        // a whole row.
        m_grid->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

private:
    // A QPointer, so Restore does nothing if the grid was deleted in the meantime.
    QPointer<TDBGridwListX> m_grid;
    QList<int> m_rows;
};

// The e-mail window over its prepared records, run by the tests' hook when one is set.
void ShowMailWindow(TEmailModuleSetup&& setup, QWidget* parent, const std::function<int(TfrmEmailModule&)>& run)
{
    TfrmEmailModule window(std::move(setup), parent);
    // The hook gets the window instead of exec, and its return value is ignored.
    if (run)
        run(window);
    else
        window.exec();
}

} // namespace

void TfrmMain::ConnectEmailModule()
{
    // Every callback below holds self and does nothing once the window is gone, since they are
    // stored outside it.
    const QPointer<TfrmMain> self(this);
    SetTemplateAction(kEmailKind, [self](const TemplateChoice& choice) {
        if (self)
            self->OpenEmailModule(choice.name, choice.attachment, choice.direct);
    });
    if (QAction* item = FindMenuAction(m_popFile, QStringLiteral("E-&mail")))
        connect(item, &QAction::triggered, this, [this] {
            const QString plural = m_admin && m_admin->Module() ? m_admin->Module()->Plural() : QString();
            // The title shows the module's plural and the count EmailScope would mail, for example
            // "<12>" for twelve marked contacts.
            ChooseTemplate(kEmailKind, 1, true, nullptr,
                           FillPlaceholders(Translate(NL("E-mail sjablonen. Aantal geselecteerde %s: <%d>")),
                                            {plural, QString::number(EmailScope().count)}));
        });
    RegisterFieldButtonAction(kEmailFieldButton, [self](TDBEditWBtn& edit) {
        if (!self)
            return;
        // The field's text is checked before mailing. An invalid address gives a notice and sends
        // nothing.
        if (!IsValidMailAddress(edit.text().trimmed())) {
            ShowNotice(NL("E-mail adres is ongeldig!"));
            return;
        }
        // The field name, not the text, is passed, so the run reads the address from that field of
        // the contact.
        self->MailOneContact(edit.FieldName());
    });
    RegisterFieldButtonAction(kFaxFieldButton, [self](TDBEditWBtn& edit) {
        if (self)
            self->FaxOneContact(edit.text().trimmed());
    });
    SetReportMailHandler([self](const ReportMailRequest& request) {
        if (self)
            self->MailDocument(request);
    });
}

bool TfrmMain::OpenMailSettings()
{
    OpenSettings(NL("fax-internet"));
    // True only when, after the settings dialog, a mail server is configured.
    return ReadMailSettings(OvraIni()).HasServer();
}

QString TfrmMain::ChooseMailContact(QWidget* parent)
{
    TDatabase& db = *m_dm->Database();
    TdlKiezer chooser(db, m_dm->AdministrationFolder(), TdlKiezer::Contacts, 1, parent);
    // Only contacts that have an address to choose.
    chooser.Table()->SetFilter(QStringLiteral("Emailaddress <> ''"));
    chooser.Table()->SetFiltered(true);
    chooser.SortByField(QStringLiteral("ComName"));
    const qint64 chosen = runChooser ? runChooser(chooser) : chooser.Choose();
    if (chosen <= 0)
        return {};
    QString name;
    QString address;
    // The id column is field 0 of tabContacts, quoted for the query. The chosen value is bound as
    // its parameter.
    const QString idColumn = m_dm->tabContacts->Field(0)->FieldName();
    ForEachRow(db, QStringLiteral("SELECT ComName, Emailaddress FROM Adressen WHERE %1 = ?").arg(QuoteIdentifier(idColumn)),
               {chosen}, [&](const QVariantList& row) {
                   name = row.value(0).toString().trimmed();
                   address = row.value(1).toString().trimmed();
               });
    if (!IsValidMailAddress(address)) {
        ShowNotice(NL("E-mail adres is ongeldig!"));
        return {};
    }
    // The name may carry characters an address list can't: then the address alone.
    name.remove(QRegularExpression(QStringLiteral("[<>;\\\"\\x00-\\x1f]")));
    return name.isEmpty() ? address : name + QStringLiteral(" <") + address + QLatin1Char('>');
}

void TfrmMain::ConnectMailWindowServices(TEmailModuleSetup& setup)
{
    setup.history = HistoryPlaceOf(*m_dm);
    setup.chooseContact = [this](QWidget* parent) { return ChooseMailContact(parent); };
    TEmail* mail = setup.mail;
    // After settings are saved, the account is loaded again into the same TEmail, and the result
    // reports whether it can now send.
    setup.openMailSettings = [this, mail] {
        if (!OpenMailSettings())
            return false;
        LoadMailAccount(*mail, OvraIni(), *m_dm->Database(), m_admin->Name());
        return mail->MapiAvail();
    };
}

TMailScope TfrmMain::EmailScope()
{
    TDataSet* view = m_explorerWidget ? m_explorerWidget->DataSet() : nullptr;
    // Outside module 1, or without an active explorer view, only the current record is mailed.
    if (m_module != 1 || !view || !view->Active())
        return CurrentRecordScope();
    view->CheckBrowseMode();
    if (m_explorerWidget->AllSelected())
        return WholeListScope(*view);
    const QList<int> rows = m_explorerWidget->Grid()->MarkedRows();
    // A single marked row counts as the current record. Two or more become record numbers, row
    // plus 1.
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
    // An unreadable template always stops. A missing one stops only in direct mode; the window
    // opens with whatever ReadEmailTemplate left in run.emailTemplate.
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
    // Direct sending needs a server. The user may set one now; the account is then reloaded, and a
    // refusal or still no server ends the run.
    if (direct && !mail.MapiAvail()) {
        if (Ask(Translate(NoServerText()) + QStringLiteral("\n\n") + Translate(NL("Nu instellen?")), false) != AskFirst
            || !OpenMailSettings())
            return;
        LoadMailAccount(mail, OvraIni(), db, m_admin->Name());
    }
    TSendJournal journal(db, m_mailedDocumentContact ? OneOffJournalName(name) : name, HistoryPlaceOf(*m_dm));
    // A mailed document is a message of its own: nothing earlier to continue, nobody skipped.
    const bool continueLast =
        !m_mailedDocumentContact && journal.HasUnfinishedRun()
        && Ask(NL("De vorige verzending met dit sjabloon werd niet afgewerkt. Verdergaan waar ze stopte?")) == AskFirst;
    QString error;
    if (!journal.StartRun(continueLast, &error)) {
        ShowNotice(error, false);
        return;
    }
    TDataSet* view = m_explorerWidget ? m_explorerWidget->DataSet() : nullptr;
    // The explorer's view is used only in module 1 while it is active; otherwise the contacts
    // table is.
    TDataSet* contactsSet = view && view->Active() && m_module == 1 ? view : m_dm->tabContacts;
    TMailScope scope = EmailScope();
    // A mailed sales document goes to its own contact, whatever the lists show.
    std::optional<TBookmark> before;
    // The contacts table is moved to the document's contact, and the scope is that one record. The
    // bookmark taken before lets the guard put the table back.
    if (m_mailedDocumentContact) {
        TTable& table = *m_dm->tabContacts;
        table.CheckBrowseMode();
        before = table.GetBookmark();
        if (!table.Locate(table.Field(0)->FieldName(), m_mailedDocumentContact)) {
            ShowNotice(NL("Het contact van dit document werd niet gevonden."));
            return;
        }
        contactsSet = &table;
        scope = CurrentRecordScope();
        run.attachments += m_mailedDocumentExtras;
    }
    // Returns the contacts table to its earlier record on every return after this point, in both
    // direct and window mode.
    const auto restore = qScopeGuard([this, &before] {
        if (before)
            m_dm->tabContacts->GotoBookmark(*before);
    });
    TDataSet& contacts = *contactsSet;
    // Marks are kept only when the explorer's own view is being walked.
    const TMarksKept marks(contactsSet == view && m_explorerWidget ? m_explorerWidget->Grid() : nullptr);
    if (direct) {
        TDirectMailLog log(ProgramFolder() + QStringLiteral("directmail.log"));
        const TMailRunResult result = SendDirect(mail, contacts, scope, run, journal, log);
        // Restored right after sending, before any notice, so the user sees the marks again.
        marks.Restore();
        if (result.endingCode != 0)
            ShowNotice(result.endingText, false);
        return;
    }
    TEmailModuleSetup setup;
    setup.mail = &mail;
    setup.journal = &journal;
    setup.run = run;
    setup.records = PrepareMailRecords(contacts, scope, run, journal);
    marks.Restore();
    // True only when the scope holds exactly one record.
    setup.singleRecipient = scope.count == 1;
    ConnectMailWindowServices(setup);
    ShowMailWindow(std::move(setup), this, runEmailModule);
}

void TfrmMain::MailOneContact(const QString& addressField)
{
    if (!m_admin || m_admin->Status() != asOpen || !m_dm->Database())
        return;
    TDatabase& db = *m_dm->Database();
    TMailRun run;
    run.addressField = addressField;
    // Always the "Default" template. Its read result is not checked.
    ReadEmailTemplate(EmailTemplateFile(EmailTemplateFolder(ProgramFolder()), QStringLiteral("Default")),
                      &run.emailTemplate);
    run.profile = TMergeProfile::Load(db, m_admin->Name());
    run.logToHistory = ReadSettingBool(m_admin->AdminIni(), QStringLiteral("LBEMAIL"));
    TEmail mail;
    LoadMailAccount(mail, OvraIni(), db, m_admin->Name());
    // One contact at a time: nothing to continue.
    TSendJournal journal(db, OneOffJournalName(QStringLiteral("Default")), HistoryPlaceOf(*m_dm));
    // A journal that fails to start ends silently, with no notice.
    if (!journal.StartRun(false))
        return;
    m_dm->tabContacts->CheckBrowseMode();
    TEmailModuleSetup setup;
    setup.mail = &mail;
    setup.journal = &journal;
    setup.run = run;
    setup.records = PrepareMailRecords(*m_dm->tabContacts, CurrentRecordScope(), run, journal);
    setup.singleRecipient = true;
    ConnectMailWindowServices(setup);
    ShowMailWindow(std::move(setup), this, runEmailModule);
}

void TfrmMain::FaxOneContact(const QString& number)
{
    if (!m_admin || m_admin->Status() != asOpen || !m_dm->Database())
        return;
    TDatabase& db = *m_dm->Database();
    TTable& contacts = *m_dm->tabContacts;
    contacts.CheckBrowseMode();
    TMailRecord record;
    record.message.name = contacts.FieldByName(QStringLiteral("ComName"))->AsString();
    // For example, number 012 gives "[FAX:012]" as the recipient.
    record.message.to = QStringLiteral("[FAX:") + number + QLatin1Char(']');
    // The contact is the current record of tabContacts, read after CheckBrowseMode; field 0 is its
    // number.
    record.message.contactNumber = contacts.Field(0)->AsLargeInt();
    TEmail mail;
    LoadMailAccount(mail, OvraIni(), db, m_admin->Name());
    TSendJournal journal(db, OneOffJournalName(QStringLiteral("Fax")), HistoryPlaceOf(*m_dm));
    TEmailModuleSetup setup;
    setup.mail = &mail;
    setup.journal = &journal;
    setup.records = {record};
    setup.fax = true;
    // Only "TRUE", in any case, enables the fax printer; any other value, empty included, disables
    // it.
    setup.useFaxPrinter = ReadSetting(OvraIni(), QStringLiteral("USEFAXPRINTER")).compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0;
    setup.faxPrinter = ReadSetting(OvraIni(), QStringLiteral("FAXPRINTER"));
    setup.logFax = ReadSettingBool(m_admin->AdminIni(), QStringLiteral("LBFAX"));
    ConnectMailWindowServices(setup);
    ShowMailWindow(std::move(setup), this, runEmailModule);
}
