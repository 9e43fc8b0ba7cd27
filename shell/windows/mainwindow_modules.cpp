// The module switch: the one place where the current module, the data source and the page
// change; and the administration the window works in.

#include "shell/windows/mainwindow.h"

#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>

#include "data/administration.h"
#include "data/engine/datasource.h"
#include "data/dm.h"
#include "data/modules.h"
#include "data/recordrules.h"
#include "data/engine/table.h"
#include "documents/money.h"
#include "foundation/currency.h"
#include "foundation/homefolder.h"
#include "foundation/widgets/msgdlg.h"
#include "foundation/records.h"
#include "foundation/settingsfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "selections/selections.h"
#include "selections/selectionservice.h"
#include "shell/windows/explorer.h"
#include "shell/messagesink.h"

namespace {

// Opens and frees the window's administration and switches between its modules. OpenAdministration
// frees any current administration and builds a new one on the data module; if it opens, it binds
// the explorer and enters module 1 through SwitchModule. SwitchModule asks the designers whether
// they may go and lets LeaveModule post and remember the old module's state. It then installs the
// new module object and calls the matching Enter function, which binds a data source through
// BindDataSource. m_module, m_dataSource and m_lastContact are the shared state, and m_lastContact
// carries a contact number from one module to the next within one administration.
constexpr int kDefaultRecordIcon = 13;

// Marks a table as being set up for a scope: its data-change rules rest meanwhile.
class SettingUp
{
public:
    explicit SettingUp(TDataSet* dataSet)
        : m_dataSet(dataSet)
    {
        m_dataSet->SetTag(1);
    }
    // Runs on every exit from the scope, including the early returns in EnterContacts,
    // EnterProducts and EnterDocuments, so the tag goes back to 0 however setup ends; the data set
    // must outlive the mark.
    ~SettingUp() { m_dataSet->SetTag(0); }
    // Copying is refused so that each mark resets the tag exactly once; a copy would clear it when
    // the first of the two was destroyed.
    SettingUp(const SettingUp&) = delete;
    SettingUp& operator=(const SettingUp&) = delete;

private:
    TDataSet* m_dataSet;
};

// Modules whose windows exist; the others are refused until their feature lands.
bool ModuleAvailable(int module)
{
    // Modules 2 and 8 share one feature, so both open or both are refused; any number outside 1 to
    // 8 returns false and SwitchModule then does nothing.
    switch (module) {
    case 1: return IsFeatureAvailable(TFeature::Contacts);
    case 2:
    case 8: return IsFeatureAvailable(TFeature::CardDesigner);
    case 3: return IsFeatureAvailable(TFeature::ListDesigner);
    case 4: return IsFeatureAvailable(TFeature::EmailDesigner);
    case 5: return IsFeatureAvailable(TFeature::Calendar);
    case 6: return IsFeatureAvailable(TFeature::Products);
    // The documents data source can always be bound; the page shows once the document view lands.
    case 7: return true;
    default: return false;
    }
}

} // namespace

// Lets go in order: windows and designers that use the administration come first, then the
// explorer, and the administration object is reset only after all of them have let go.
void TfrmMain::FreeAdministration()
{
    // The calendar's windows read the administration's connection.
    ReleaseCalendar();
    ReleaseHistory();
    // The designer's template is offered for saving before its administration goes.
    if (m_module == 4)
        LeaveEmailDesigner();
    if (m_module == 3)
        LeaveReportDesigner();
    // Called whatever the current module is, with 0 as the next module, the same no-module value
    // m_module gets below.
    LeaveCardDesigner(0);
    ClearCardPanel();
    // Closes an open explorer (saving its column set) and unbinds its grid.
    m_explorerWidget->SetAdministration(nullptr);
    // Cleared before the administration goes, so LocateRecord and BindDataSource never reach the
    // old tables; m_module 0 makes the next LeaveModule leave nothing.
    m_dataSource = nullptr;
    m_admin.reset();
    m_module = 0;
    // A contact's number means nothing in the next administration.
    m_lastContact = 0;
}

// Returns the administration's status rather than a bool, and callers compare it with asOpen. The
// folder is DataFolder() plus the name plus a slash, so "Shop" gives DataFolder() + "Shop/". A
// failed open keeps m_admin set but binds nothing.
int TfrmMain::OpenAdministration(const QString& name)
{
    if (m_admin)
        FreeAdministration();
    m_admin = std::make_unique<TAdministration>(DataFolder() + name + QLatin1Char('/'), name, m_dm);
    if (m_admin->Status() == asOpen) {
        m_explorerWidget->SetAdministration(m_admin.get());
        // The explorer hangs its own hooks on the rules; the window's wrap them.
        InstallRecordHooks();
        // Every opened administration starts in module 1 with document kind 1 and no record to
        // locate.
        SwitchModule(1, 1, -1);
    }
    UpdateCaption();
    return m_admin->Status();
}

bool TfrmMain::CreateAdministration(const QString& name, const std::function<bool(QString* error)>& createFiles)
{
    // Phase 2 holds for the whole creation and returns to 1 on both exits below.
    SetRunPhase(2);
    // Only an administration that actually opened is remembered; a failed or absent one gives an
    // empty name, and nothing is reopened on failure.
    const QString previous = m_admin && m_admin->Status() == asOpen ? m_admin->Name() : QString();
    // The open administration goes first: its tables are bound to the same data module.
    if (m_admin) {
        // Pending edits are posted first, so they are stored in the old administration before it
        // is freed.
        if (m_dataSource && m_dataSource->DataSet())
            m_dataSource->DataSet()->CheckBrowseMode();
        FreeAdministration();
    }
    QString error;
    // A missing callback counts as failure, the same as a callback returning false.
    const bool made = createFiles && createFiles(&error);
    if (!made) {
        // The user goes on where he was.
        if (!previous.isEmpty())
            OpenAdministration(previous);
        SetRunPhase(1);
        // A callback that fails without setting an error shows no notice.
        if (!error.isEmpty())
            ShowNotice(error, false);
        UpdateCaption();
        return false;
    }
    // The name is stored as the default before the open below, so it stays the default even when
    // the open fails and false is returned.
    WriteSetting(OvraIni(), QStringLiteral("DEFADMIN"), name);
    m_settings.defaultAdministration = name;
    MarkAdministrationOpened(name);
    const int status = OpenAdministration(name);
    SetRunPhase(1);
    UpdateCaption();
    return status == asOpen;
}

void TfrmMain::SwitchModule(int module, int documentKind, qint64 recordToLocate)
{
    if (!m_admin || m_admin->Status() != asOpen || !ModuleAvailable(module))
        return;
    // A changed report design is asked about first; Cancel stays in the designer.
    if (!MayLeaveReportDesigner())
        return;
    // The card designer goes only when its save question lets it.
    if ((m_module == 2 || m_module == 8) && module != 100 && !CardDesignerAgrees())
        return;
    m_explorerWidget->ClearSelection();
    // Restored at the end; no return follows this line, so set and restore always pair.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_explorerWidget->CloseExplorer();
    const int previous = m_module;
    m_toolbar->setVisible(module < 11);
    // Leaving module 5 lets LeaveCalendar replace the record to locate; the other modules pass it
    // through unchanged.
    recordToLocate = LeaveModule(module, recordToLocate);
    if (module != 100)
        m_module = module;
    // The old module object is removed before the new one is built. Modules 2, 3, 4 and 8 install
    // none, so the administration is left without a module there.
    m_admin->SetModule(nullptr);

    Tdm& dm = *m_dm;
    const QString adminIni = m_admin->AdminIni();
    switch (module) {
    case 1:
        m_admin->SetModule(std::make_unique<TContacts_Module>(dm, adminIni));
        EnterContacts(previous);
        break;
    case 6:
        m_admin->SetModule(std::make_unique<TProducts_Module>(dm, adminIni));
        EnterProducts(previous);
        break;
    case 5:
        m_admin->SetModule(std::make_unique<TCalender_Module>(dm, adminIni));
        EnterCalendar();
        break;
    case 7: {
        auto invoices = std::make_unique<TInvoices_Module>(dm, adminIni);
        invoices->SetDocumentKind(documentKind);
        m_admin->SetModule(std::move(invoices));
        EnterDocuments(documentKind);
        break;
    }
    case 4:
        m_explorerWidget->BindDataSource(nullptr, m_module);
        EnterEmailDesigner();
        break;
    case 3:
        m_explorerWidget->BindDataSource(nullptr, m_module);
        EnterReportDesigner();
        break;
    case 2:
    case 8:
        EnterCardDesigner(module);
        break;
    default:
        // The designers build their windows here once they exist; the explorer has nothing
        // to list meanwhile.
        m_explorerWidget->BindDataSource(nullptr, m_module);
        break;
    }
    // A failed binding in an Enter function sets asBindingFailed, and then the toolbar, selection
    // and locate steps are skipped.
    if (m_admin->Status() == asOpen) {
        ApplyModuleToolbar(m_module);
        // Only the record modules 1 and 6 draw the default icon and reapply the active selection.
        if (m_module == 1 || m_module == 6)
            DrawRecordIcon(kDefaultRecordIcon);
        if (m_module == 1 || m_module == 6) {
            ReapplySelection();
            m_explorerWidget->UpdateHeading();
        }
        RefreshButtonBar();
        if (recordToLocate != -1)
            LocateRecord(recordToLocate);
    }
    // These run even after a failed binding, so commands and captions match the state reached.
    UpdateExplorerCommands();
    UpdateCardCaption();
    QApplication::restoreOverrideCursor();
}

// Coming back from module 2 keeps the page, binding and card as they were; any other previous
// module selects page 0, binds the contacts-per-category source and shows card 1. A failed bind
// returns before the explorer is shown.
void TfrmMain::EnterContacts(int previous)
{
    SettingUp mark(m_dm->tabContacts);
    PressModuleButton(m_btnContacts, true);
    if (previous != 2) {
        m_notebook->setCurrentIndex(0);
        if (!BindDataSource(m_dm->dsPersPerCat))
            return;
        ShowCard(1);
    }
    m_explorer->show();
    // The contact remembered when leaving contacts or documents is made current again; 0 means
    // none.
    if (m_lastContact > 0)
        LocateRecord(m_lastContact);
}

// The same pattern as EnterContacts, with module 8 as the one that keeps the page and binding. The
// bind is also checked against the status, so setup stops once the administration is no longer
// open.
void TfrmMain::EnterProducts(int previous)
{
    SettingUp mark(m_dm->tabProducts);
    m_explorer->show();
    PressModuleButton(m_btnProducts, true);
    if (previous != 8) {
        m_notebook->setCurrentIndex(0);
        if (!BindDataSource(m_dm->dsProducts) || m_admin->Status() != asOpen)
            return;
        ShowCard(6);
    }
    // Contacts are opened only when not yet active, after the products binding.
    if (!m_dm->tabContacts->Active())
        m_dm->tabContacts->Open();
}

void TfrmMain::EnterDocuments(int documentKind)
{
    // Filters are dropped before any early return, so they stay off even when binding fails.
    m_dm->tabContacts->SetFiltered(false);
    m_dm->tabProducts->SetFiltered(false);
    {
        SettingUp mark(m_dm->TabFact);
        m_explorer->show();
        PressModuleButton(m_btnDocuments, true);
        m_notebook->setCurrentIndex(2);
        if (!BindDataSource(m_dm->dsTabFacturen))
            return;
        if (!m_dm->TabFact->Active())
            m_dm->TabFact->Open();
        EnterDocumentPage(documentKind);
    }
    // The cursor ends on the last document; a failed bind returned above and skips this.
    m_dm->TabFact->Last();
    for (TTable* table : {m_dm->tabContacts, m_dm->tabProducts}) {
        if (!table->Active())
            table->Open();
    }
}

// Posts and records what the next module needs and passes recordToLocate through, except for
// module 5. forced is not read.
qint64 TfrmMain::LeaveModule(int newModule, qint64 recordToLocate, bool forced)
{
    Q_UNUSED(forced)
    switch (m_module) {
    case 1: {
        TTable* contacts = m_dm->tabContacts;
        // Posted first: a new contact gets its number at the post, an untouched one is dropped.
        if (contacts->Active())
            contacts->CheckBrowseMode();
        // Read after the post, so a new contact contributes its posted number. An inactive, empty
        // or fieldless table gives 0, which EnterContacts treats as nothing to locate.
        m_lastContact = contacts->Active() && !contacts->IsEmpty() && contacts->FieldCount() > 0
                            ? contacts->Field(0)->AsInteger()
                            : 0;
        PressModuleButton(m_btnContacts, false);
        // The card designer designs the card as it is.
        if (newModule != 2)
            ClearCardPanel();
        break;
    }
    case 4:
        LeaveEmailDesigner();
        break;
    case 3:
        LeaveReportDesigner();
        break;
    case 5:
        recordToLocate = LeaveCalendar(newModule, recordToLocate);
        break;
    case 6:
        // Target 100 leaves pending product edits unposted; the card panel is kept only when going
        // to module 8.
        if (newModule != 100 && m_dm->tabProducts->Active())
            m_dm->tabProducts->CheckBrowseMode();
        PressModuleButton(m_btnProducts, false);
        if (newModule != 8)
            ClearCardPanel();
        break;
    case 2:
    case 8:
        LeaveCardDesigner(newModule);
        break;
    case 7: {
        LeaveDocumentPage();
        PressModuleButton(m_btnDocuments, false);
        TTable* documents = m_dm->TabFact;
        if (documents->Active()) {
            documents->CheckBrowseMode();
            // The current document's F_cid becomes the last contact, so entering contacts next
            // locates that customer. An empty table or a missing field keeps the earlier value.
            if (TField* customer = documents->FindField(QStringLiteral("F_cid")); customer && !documents->IsEmpty())
                m_lastContact = customer->AsInteger();
        }
        break;
    }
    default:
        break;
    }
    return recordToLocate;
}

// Fails, marking the administration asBindingFailed, on a null source, a source without a data
// set, or a data set that is inactive and won't open; an active set isn't reopened. m_dataSource
// and the explorer change only on success, so a failure keeps the previous binding.
bool TfrmMain::BindDataSource(TDataSource* dataSource)
{
    TDataSet* dataSet = dataSource ? dataSource->DataSet() : nullptr;
    if (!dataSet || (!dataSet->Active() && !dataSet->Open())) {
        if (m_admin)
            m_admin->SetStatus(asBindingFailed);
        return false;
    }
    m_dataSource = dataSource;
    m_explorerWidget->BindDataSource(dataSource, m_module);
    UpdateCaption();
    return true;
}

// Searches field 0 by its name for id, so it relies on the first field holding the record number;
// Locate's result isn't checked.
void TfrmMain::LocateRecord(qint64 id)
{
    TDataSet* dataSet = m_dataSource ? m_dataSource->DataSet() : nullptr;
    if (!dataSet || !dataSet->Active() || dataSet->FieldCount() == 0)
        return;
    dataSet->Locate(dataSet->Field(0)->FieldName(), QVariant(id));
}

// Falls back to the module title when there is no selection service, no active selection above 0,
// no selection list for the module or no entry with that number.
QString TfrmMain::CaptionTitle(const QString& moduleTitle) const
{
    // An active selection names the records shown in place of the module.
    const int active = m_selections ? m_selections->ActiveSelection(m_module) : 0;
    TSelections* selections = active > 0 ? m_selections->Of(m_module) : nullptr;
    if (const auto info = selections ? selections->Find(active) : std::nullopt)
        return SelectionDisplayName(*info);
    return moduleTitle;
}

QString TfrmMain::CardCaption() const
{
    TModule* module = m_admin && m_admin->Status() == asOpen ? m_admin->Module() : nullptr;
    if (!module)
        return ApplicationTitle();
    const QString title = CaptionTitle(module->Title()).toUpper();
    if (m_module == 2 || m_module == 8)
        return Translate(NL("SCHERM LAYOUT"));
    if (m_module == 1) {
        TTable* contacts = m_dm->tabContacts;
        if (!contacts->Active())
            return ApplicationTitle();
        // An empty contacts table still gives "TITLE - " followed by an empty name.
        const QString name = contacts->IsEmpty() ? QString() : contacts->FieldByName(QStringLiteral("ComName"))->AsString();
        return FillPlaceholders(QStringLiteral("%s - %s"), {title, name});
    }
    if (m_module == 6) {
        TTable* products = m_dm->tabProducts;
        if (!products->Active())
            return ApplicationTitle();
        if (products->IsEmpty())
            return title;
        auto text = [products](const char* name) {
            TField* f = products->FindField(QString::fromLatin1(name));
            return f ? f->AsString() : QString();
        };
        auto number = [products](const char* name) {
            TField* f = products->FindField(QString::fromLatin1(name));
            return f ? f->AsFloat() : 0.0;
        };
        const QString currency = text("P_CURRENCY");
        bool ok = false;
        // Decimals come from field 3 of the currency's line, and anything unreadable or outside 0
        // to 6 becomes 2. A field of "3" gives three decimals; "x" gives two.
        int decimals = FieldOf(CurrencyLine(DataFolder(), currency, QString()), 3).trimmed().toInt(&ok);
        if (!ok || decimals < 0 || decimals > 6)
            decimals = 2;
        // For an administration whose prices exclude VAT, the gross is worked out from P_SPRICE
        // and P_VAT. With decimals 2, code A1, gross 12.1 and currency EUR, the caption is "TITLE
        // - A1 - 12.10 EUR".
        double price = number("P_SPRICE");
        if (!m_admin->VatInclusive())
            price = GrossFromNet(decimals, number("P_VAT"), price);
        return QStringLiteral("%1 - %2 - %3 %4")
            .arg(title, text("P_CODE"), QString::number(price, 'f', decimals), currency);
    }
    return title.isEmpty() ? ApplicationTitle() : title;
}

void TfrmMain::UpdateCardCaption()
{
    const QString caption = CardCaption();
    m_labMainCap->setText(caption);
    m_explorerWidget->SetCardCaption(caption);
}
