// The sales documents in the main window: the "Facturen" page, the one document engine with
// its store and binder, the listed type and the commands that make documents.

#include "shell/windows/mainwindow.h"
#include "shell/windows/mainwindow_documents.h"

#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "data/administration.h"
#include "data/documentbinder.h"
#include "data/documentstore_sql.h"
#include "data/dm.h"
#include "data/modules.h"
#include "data/recordrules.h"
#include "data/documentnumbers.h"
#include "data/engine/table.h"
#include "documents/documentcopy.h"
#include "documents/factuur.h"
#include "documents/invoiceappend.h"
#include "documents/templateindex.h"
#include "documents/productlines.h"
#include "documents/stockposting.h"
#include "documents/windows/documentpage.h"
#include "documents/windows/kiezer.h"
#include "documents/windows/sgfactuur.h"
#include "documents/windows/templatemenu.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/settingsfile.h"
#include "shell/startupsettings.h"
#include "shell/windows/explorer.h"

namespace {

// The listed types of the file menu's items.
struct TypeItem
{
    // Matched against the file menu's action texts by FindMenuAction; an item whose caption finds
    // no action is skipped, not treated as an error.
    const char* caption;
    int type;
};
// Each entry's action calls SwitchModule(7, type, -1). DT_TEMPLATE is listed, so the template list
// can be shown even though NewDocument refuses to make templates.
constexpr TypeItem kTypeItems[] = {
    {"Facturen (Verkoop)", DT_SALESINVOICE}, {"Offertes", DT_QUOTATION},
    {"Bestelbons", DT_ORDERFORM},            {"Leveringsbons", DT_DELIVERYNOTE},
    {"Creditnota's", DT_CREDITNOTE},         {"Facturen (Aankoop)", DT_PURCHASEINVOICE},
    {"Globalisatiefacturen", DT_CONSOLIDATED}, {"Sjablonen", DT_TEMPLATE},
};

// "Document opmaken" in the contacts module and its keys.
constexpr TypeItem kMakeItems[] = {
    {"Factuur", DT_SALESINVOICE}, {"Offerte", DT_QUOTATION},        {"Creditnota", DT_CREDITNOTE},
    {"Bestelbon", DT_ORDERFORM},  {"Globalisatiefactuur", DT_CONSOLIDATED}, {"Leveringsbon", DT_DELIVERYNOTE},
};
// Named commands found through Command rather than by caption. Their handler acts only while
// module 1 is current, so outside it they do nothing.
constexpr struct
{
    const char* action;
    int type;
} kMakeActions[] = {
    {"actNieuwFactuur", DT_SALESINVOICE}, {"actNieuwOfferte", DT_QUOTATION},
    {"actNieuwCreditnota", DT_CREDITNOTE}, {"actNieuwBestelbon", DT_ORDERFORM},
    {"actNieuwGlobalisatiefactuur", DT_CONSOLIDATED}, {"actNieuwLeveringsbon", DT_DELIVERYNOTE},
};

// The edit menu's items that make documents from documents.
constexpr struct
{
    // Looked up in m_popEdit both when connecting and in UpdateDocumentActions, so this one table
    // keeps the handlers and the enabled states matched.
    const char* caption;
    DocumentAction action;
} kActionItems[] = {
    {"&Dupliceren", DocumentAction::Duplicate},
    {"Factuur van offerte", DocumentAction::InvoiceFromDocument},
    {"Bestelbon van Offerte", DocumentAction::OrderFormFromQuotation},
    {"Leveringsbon van factuur", DocumentAction::DeliveryNoteFromInvoice},
    {"Creditnota van factuur", DocumentAction::CreditNoteFromInvoice},
    {"Sjabloon van document", DocumentAction::TemplateFromDocument},
    {"Globalisatiefactuur afsluiten", DocumentAction::CloseConsolidatedInvoice},
    {"Aan laatste factuur toevoegen", DocumentAction::AppendToLastInvoice},
    {"Document van Sjabloon", DocumentAction::DocumentFromTemplate},
};
// The template list's items under "Document van huidige Sjabloon".
constexpr struct
{
    // Looked up inside the submenu of "Document van huidige Sjabloon". Both actions run through
    // RunDocumentAction, which asks for a contact for exactly these two.
    const char* caption;
    DocumentAction action;
} kTemplateItems[] = {
    {"Verkoopsfactuur", DocumentAction::InvoiceFromTemplate},
    {"Offerte", DocumentAction::QuotationFromTemplate},
};

} // namespace

// Defined here, where TFactuur, SqlDocumentStore and DocumentBinder are complete types. The
// unique_ptr members of the header's forward-declared classes can only be created and destroyed
// where those types are complete.
TDocumentParts::TDocumentParts() = default;
TDocumentParts::~TDocumentParts() = default;

// Makes the page only; it stays unbound until CreateDocumentEngine calls Bind. It must run first,
// because the engine is given m_documentPage as its page. The host needs a layout, since its
// layout() is used directly.
void TfrmMain::BuildDocumentPage(QWidget* host)
{
    m_documentPage = new TDocumentPage(host);
    host->layout()->addWidget(m_documentPage);
}

// Builds or rebuilds the engine. A second call releases the old parts first, then makes factuur,
// store and binder in that order. The page and explorer callbacks are assigned again on every
// call, because they reach the parts through m_documents. Menu commands are connected only on the
// first call, so a rebuild does not connect each action twice.
void TfrmMain::CreateDocumentEngine()
{
    // No parts yet means this is the first build. Only then are the menu commands connected at the
    // end.
    const bool first = !m_documents;
    if (!first)
        ReleaseDocumentEngine();
    m_documents = std::make_unique<TDocumentParts>();
    TDocumentParts& parts = *m_documents;
    // The setup is read from the ini and the data folder now. EnterDocumentPage later compares its
    // main currency with the current settings to tell when a rebuild is needed.
    parts.factuur = std::make_unique<TFactuur>(m_documentPage, ReadFactuurSetup(OvraIni(), DataFolder()));
    // Lambdas rather than values: the database and folder are fetched from m_dm at each use, so
    // they follow whatever m_dm holds at that moment.
    const auto database = [this] { return m_dm->Database(); };
    const auto folder = [this] { return m_dm->AdministrationFolder(); };
    parts.factuur->SetProductFiller(ProductFillerOn(database, folder));
    parts.factuur->SetStockUpdate(StockUpdateOn(database, folder));
    parts.store = std::make_unique<SqlDocumentStore>(*m_dm);
    // The binder takes the engine and the store, so it is made after both. Because binder is the
    // last member of TDocumentParts, it is also destroyed first.
    parts.binder = std::make_unique<DocumentBinder>(*m_dm, *parts.factuur, *parts.store);

    m_documentPage->Bind(parts.factuur.get(), m_dm);
    m_documentPage->listedType = [this] { return ListedDocumentKind(); };
    m_documentPage->programFolder = ProgramFolder();
    m_documentPage->dataFolder = DataFolder();
    m_documentPage->ovraIni = OvraIni();
    // std::max with 0 turns any negative chooser result into 0, the value that means no contact,
    // before the narrowing to int.
    m_documentPage->chooseContact = [this](int current) { return int(std::max<qint64>(ChooseContact(current, 7), 0)); };
    // Returns 0 without a database. When runChooser is set it replaces the modal Choose, so the
    // dialog can be driven without user input.
    m_documentPage->chooseProduct = [this](qint64 current) -> qint64 {
        TDatabase* db = m_dm->Database();
        if (!db)
            return 0;
        TdlKiezer chooser(*db, m_dm->AdministrationFolder(), TdlKiezer::Products, 7, this);
        if (current > 0)
            chooser.Locate(current);
        return runChooser ? runChooser(chooser) : chooser.Choose();
    };
    // Does nothing without parts, and while the engine is in Edit state, so the binder never
    // redisplays over a document being edited.
    m_documentPage->reshowDocument = [this] {
        if (m_documents && m_documents->factuur->State() != TFactuur::Edit)
            m_documents->binder->ShowCurrent();
    };
    m_explorerWidget->documentKind = [this] { return ListedDocumentKind(); };
    // The hook is looked up at each call, so once ReleaseDocuments clears it this does nothing.
    m_explorerWidget->saveEditedDocument = [this] {
        if (auto& save = m_dm->Rules().Hooks().saveEditedDocument)
            save();
    };
    if (first)
        ConnectDocumentCommands();
}

// The page is unbound before the parts are destroyed, so it keeps no pointer to the freed engine.
// Afterwards m_documents is null, which Factuur() and the save hook test.
void TfrmMain::ReleaseDocumentEngine()
{
    if (m_documentPage)
        m_documentPage->Bind(nullptr, nullptr);
    m_documents.reset();
}

// Every hook captures this and uses m_documentPage directly. Only saveEditedDocument also checks
// m_documents, so it is the only one that stays harmless between ReleaseDocumentEngine and the
// next build.
void TfrmMain::InstallDocumentHooks()
{
    TRecordHooks& hooks = m_dm->Rules().Hooks();
    hooks.enableDocumentGrid = [this] { m_documentPage->Grid()->setEnabled(true); };
    hooks.refreshDocumentView = [this] { m_documentPage->RefreshHeader(); };
    hooks.saveEditedDocument = [this] {
        if (!m_documents)
            return;
        // A grid cell still being typed is applied first, so SaveLines writes it too. Lines are
        // saved only in Edit state; in Browse there is nothing pending.
        m_documentPage->ApplyPendingEdit();
        if (m_documents->factuur->State() == TFactuur::Edit)
            m_documents->factuur->SaveLines();
    };
    hooks.setDocumentCaption = [this](const QString& caption) {
        m_documentPage->SetDocumentCaption(caption);
        m_documentPage->RefreshHeader();
    };
    hooks.showUnpaidMarker = [this](bool visible) { m_documentPage->ShowUnpaidMarker(visible); };
    hooks.showEuroPanel = [this](bool visible) { m_documentPage->ShowEuroPanel(visible); };
    hooks.rememberContact = [this](int contactId) { m_lastContact = contactId; };
}

void TfrmMain::ReleaseDocuments()
{
    TRecordHooks& hooks = m_dm->Rules().Hooks();
    // These three hooks must share one type to fit in one initializer list of pointers. The hooks
    // that take parameters are cleared one by one below.
    for (auto* hook : {&hooks.enableDocumentGrid, &hooks.refreshDocumentView, &hooks.saveEditedDocument})
        *hook = nullptr;
    hooks.setDocumentCaption = nullptr;
    hooks.showUnpaidMarker = nullptr;
    hooks.showEuroPanel = nullptr;
    hooks.rememberContact = nullptr;
    // The hooks are cleared before the engine goes, so no record rule can call into the page while
    // the parts are being destroyed.
    ReleaseDocumentEngine();
}

TFactuur* TfrmMain::Factuur() const
{
    // Null before the first CreateDocumentEngine and after a release.
    return m_documents ? m_documents->factuur.get() : nullptr;
}

int TfrmMain::ListedDocumentKind() const
{
    // The kind comes from the open module only when it is a TInvoices_Module. With no
    // administration or another module the result falls back to DT_SALESINVOICE, so callers always
    // get a document type.
    const auto* invoices = m_admin ? dynamic_cast<const TInvoices_Module*>(m_admin->Module()) : nullptr;
    return invoices ? invoices->DocumentKind() : DT_SALESINVOICE;
}

// Expects the engine already built and an administration present: m_documents and m_admin are
// dereferenced without checks.
void TfrmMain::EnterDocumentPage(int documentKind)
{
    // The engine reads the currencies when it is made; the first run or the settings may have
    // chosen another main currency since.
    const FactuurSetup setup = ReadFactuurSetup(OvraIni(), DataFolder());
    // If the ini now names a different main currency than the engine was built with, the pending
    // edit is saved through the hook before CreateDocumentEngine destroys the old engine.
    if (setup.mainCurrency != m_documents->factuur->MainCurrency()) {
        if (auto& save = m_dm->Rules().Hooks().saveEditedDocument)
            save();
        CreateDocumentEngine();
    }
    // Compares the kind listed until now with the new one: only a switch from DT_TEMPLATE to
    // another type rebuilds; template to template does not.
    if (m_documents->listedKind == DT_TEMPLATE && documentKind != DT_TEMPLATE)
        RebuildTemplateIndex(*m_dm->Database(), m_dm->AdministrationFolder());
    m_documents->listedKind = documentKind;
    TFactuur& factuur = *m_documents->factuur;
    factuur.SetListedType(documentKind);
    factuur.SetVatInclusive(m_admin->VatInclusive());
    // One type is listed at a time.
    TTable* documents = m_dm->TabFact;
    // Builds a filter such as "F_TYPE = n", where n is the kind's numeric value. SetFiltered then
    // switches the filter on.
    documents->SetFilter(QStringLiteral("F_TYPE = %1").arg(documentKind));
    documents->SetFiltered(true);
    const QString ovra = OvraIni();
    // The even, odd and background colours are read again on each entry, so changed settings apply
    // the next time the page is entered.
    m_documentPage->SetColors(SettingColor(ReadSetting(ovra, QStringLiteral("COLOREVEN"))),
                              SettingColor(ReadSetting(ovra, QStringLiteral("COLORONEVEN"))),
                              SettingColor(ReadSetting(ovra, QStringLiteral("COLORBACK"))));
    m_documentPage->BuildColumns();
    // Shown only after the filter and columns are set, so the binder starts on the filtered list.
    m_documents->binder->SetDocumentsShown(true);
    m_documentPage->RefreshHeader();
}

// Saves the pending edit before the binder stops showing documents. Setting listedKind to 0 means
// the next EnterDocumentPage sees no template list and does not rebuild the index a second time.
void TfrmMain::LeaveDocumentPage()
{
    if (auto& save = m_dm->Rules().Hooks().saveEditedDocument)
        save();
    m_documents->binder->SetDocumentsShown(false);
    // The rebuild needs a database and is skipped when there is none.
    if (m_documents->listedKind == DT_TEMPLATE && m_dm->Database())
        RebuildTemplateIndex(*m_dm->Database(), m_dm->AdministrationFolder());
    m_documents->listedKind = 0;
}

bool TfrmMain::CanAddDocument() const
{
    // All four must hold: module 7, a list other than templates, the SalesDocuments feature, and
    // an active document table.
    return m_module == 7 && ListedDocumentKind() != DT_TEMPLATE && IsFeatureAvailable(TFeature::SalesDocuments)
           && m_dm->TabFact->Active();
}

// Returns 0 without a database. Otherwise it returns what the chooser gives unchanged, including
// TdlKiezer::kNewRecord when offerNew shows the New button and it is used.
qint64 TfrmMain::ChooseContact(qint64 current, int callerModule, bool offerNew)
{
    TDatabase* db = m_dm->Database();
    if (!db)
        return 0;
    TdlKiezer chooser(*db, m_dm->AdministrationFolder(), TdlKiezer::Contacts, callerModule, this);
    chooser.NewButton()->setVisible(offerNew);
    if (current > 0)
        chooser.Locate(current);
    return runChooser ? runChooser(chooser) : chooser.Choose();
}

// True when a document was made, or when an existing consolidated invoice of the contact was
// found. False with no open administration, for templates, when module 7 is not reached, when no
// contact is chosen, or when the binder refuses.
bool TfrmMain::NewDocument(int type, qint64 contactId)
{
    if (!m_admin || m_admin->Status() != asOpen || type == DT_TEMPLATE)
        return false;
    // Switches only when the module or the listed type differs. The switch may still fail to land
    // on module 7, which the next test catches.
    if (m_module != 7 || ListedDocumentKind() != type)
        SwitchModule(7, type, -1);
    if (m_module != 7)
        return false;
    if (auto& save = m_dm->Rules().Hooks().saveEditedDocument)
        save();
    // Without a given contact the user is asked. Cancelling there returns false before anything is
    // inserted.
    if (contactId == 0)
        contactId = ChooseDocumentContact(type);
    if (contactId == 0)
        return false;
    TTable* documents = m_dm->TabFact;
    // A consolidated invoice gathers: the contact's open one is taken up again.
    if (type == DT_CONSOLIDATED && documents->Locate(QStringLiteral("F_CID"), QVariant(contactId))) {
        m_documentPage->Grid()->setFocus();
        return true;
    }
    // Leaves the new record unposted in the document table. The contacts table is then moved to
    // the same contact when it is open.
    if (!m_documents->binder->NewDocument(type, int(contactId)))
        return false;
    if (m_dm->tabContacts->Active())
        m_dm->tabContacts->Locate(QStringLiteral("nummer"), QVariant(contactId));
    // Posting numbers the document; a refused post leaves it in insert for the user.
    if (documents->Post()) {
        // The engine goes to Browse only after a successful post, so reshowDocument lets the
        // binder display the posted document.
        m_documents->factuur->SetEditState(TFactuur::Browse);
        m_documents->binder->ShowCurrent();
    }
    m_documentPage->RefreshHeader();
    m_documentPage->Grid()->setFocus();
    UpdateExplorerCommands();
    return true;
}

// Loops until the user picks an existing contact, which is returned, or cancels, which returns 0.
// Choosing New switches to module 1, adds a record there and switches back to module 7 with the
// same type. A new contact's id becomes m_lastContact, so the chooser reopens on it.
qint64 TfrmMain::ChooseDocumentContact(int type)
{
    for (;;) {
        const qint64 chosen = ChooseContact(m_lastContact, 7);
        if (chosen == 0)
            return 0;
        if (chosen != TdlKiezer::kNewRecord)
            return chosen;
        // "Nieuw": a contact is made in the contacts module, then the choice starts again.
        SwitchModule(1, 1, -1);
        const bool added = m_explorerWidget->AddNamedRecord();
        // Field 0 of tabContacts is read as the new contact's id right after AddNamedRecord. When
        // nothing was added, made is 0 and m_lastContact stays as it was.
        const qint64 made = added ? m_dm->tabContacts->Field(0)->AsVariant().toLongLong() : 0;
        SwitchModule(7, type, -1);
        if (made > 0)
            m_lastContact = made;
    }
}

// Runs once, from the first CreateDocumentEngine. Each lambda copies type by value, so every
// action keeps its own type after the loop moves on.
void TfrmMain::ConnectDocumentCommands()
{
    for (const TypeItem& item : kTypeItems) {
        if (QAction* action = FindMenuAction(m_popFile, QString::fromUtf8(item.caption))) {
            const int type = item.type;
            connect(action, &QAction::triggered, this, [this, type] { SwitchModule(7, type, -1); });
        }
    }
    // The items are connected only when "Document opmaken" exists and has a submenu.
    if (QAction* make = FindMenuAction(m_popExtra, QStringLiteral("Document opmaken")); make && make->menu()) {
        for (const TypeItem& item : kMakeItems) {
            if (QAction* action = FindMenuAction(make->menu(), QString::fromUtf8(item.caption))) {
                const int type = item.type;
                connect(action, &QAction::triggered, this, [this, type] { MakeDocumentForCurrentContact(type); });
            }
        }
    }
    for (const auto& entry : kMakeActions) {
        const int type = entry.type;
        if (QAction* action = Command(entry.action))
            connect(action, &QAction::triggered, this, [this, type] {
                if (m_module == 1)
                    MakeDocumentForCurrentContact(type);
            });
    }
    // Adds a document of whatever type is listed, only when CanAddDocument allows it. NewDocument
    // then asks for the contact.
    connect(Command("actToevoegen"), &QAction::triggered, this, [this] {
        if (CanAddDocument())
            NewDocument(ListedDocumentKind());
    });
    ConnectDocumentActions();
    ConnectEInvoiceCommands();
}

void TfrmMain::ConnectDocumentActions()
{
    for (const auto& item : kActionItems) {
        QAction* action = FindMenuAction(m_popEdit, QString::fromUtf8(item.caption));
        if (!action)
            continue;
        // This item gets a submenu instead of a triggered handler. Each submenu action carries a
        // template id in its data().
        if (item.action == DocumentAction::DocumentFromTemplate) {
            // Filled from the template index each time the menu opens.
            auto* templates = new QMenu(m_popEdit);
            templates->setObjectName(QStringLiteral("mnuDocumentVanSjabloon"));
            action->setMenu(templates);
            connect(templates, &QMenu::triggered, this,
                    [this](QAction* chosen) { MakeDocumentFromTemplate(chosen->data().toInt()); });
            continue;
        }
        const DocumentAction what = item.action;
        connect(action, &QAction::triggered, this, [this, what] { RunDocumentAction(what); });
    }
    if (QAction* current = FindMenuAction(m_popEdit, QStringLiteral("Document van huidige Sjabloon")); current && current->menu()) {
        for (const auto& item : kTemplateItems) {
            if (QAction* action = FindMenuAction(current->menu(), QString::fromUtf8(item.caption))) {
                const DocumentAction what = item.action;
                connect(action, &QAction::triggered, this, [this, what] { RunDocumentAction(what); });
            }
        }
    }
}

void TfrmMain::UpdateDocumentActions()
{
    // Only while module 7 is shown and the engine exists; otherwise the actions keep their last
    // states.
    if (m_module != 7 || !m_documents)
        return;
    const int listed = ListedDocumentKind();
    TTable* documents = m_dm->TabFact;
    const bool current = documents->Active() && !documents->IsEmpty() && documents->CurrentRow() >= 0;
    for (const auto& item : kActionItems) {
        QAction* action = FindMenuAction(m_popEdit, QString::fromUtf8(item.caption));
        if (!action)
            continue;
        // DocumentFromTemplate makes a document from a template, so it needs no current row. Every
        // other action needs one.
        const bool needsDocument = item.action != DocumentAction::DocumentFromTemplate;
        // For example, Dupliceren on an empty list: current is false, so the action is disabled
        // even when IsDocumentActionEnabled allows it for the listed type.
        action->setEnabled(IsDocumentActionEnabled(item.action, listed) && (current || !needsDocument));
    }
    if (QAction* invoice = FindMenuAction(m_popEdit, QStringLiteral("Factuur van offerte")))
        invoice->setText(Translate(InvoiceFromCaption(listed)));
    if (QAction* orderForm = FindMenuAction(m_popEdit, QStringLiteral("Bestelbon van Offerte")); orderForm && listed != DT_QUOTATION)
        orderForm->setVisible(false);
    if (QAction* fromCurrent = FindMenuAction(m_popEdit, QStringLiteral("Document van huidige Sjabloon")))
        fromCurrent->setEnabled(IsDocumentActionEnabled(DocumentAction::InvoiceFromTemplate, listed) && current);
    if (QAction* fromTemplate = FindMenuAction(m_popEdit, QStringLiteral("Document van Sjabloon")); fromTemplate && fromTemplate->menu()) {
        // The submenu is refilled on each update. Items are read only while the action is enabled,
        // and an empty list disables it, so a disabled action gets an empty menu and stays
        // disabled.
        const QList<TemplateMenuItem> items = fromTemplate->isEnabled() ? ReadTemplateMenu(m_dm->AdministrationFolder())
                                                                        : QList<TemplateMenuItem>();
        FillTemplateMenu(fromTemplate->menu(), items);
        fromTemplate->setEnabled(!items.isEmpty());
    }
}

void TfrmMain::RunDocumentAction(DocumentAction action)
{
    // Repeats the enabled check, because a shortcut can trigger the action without
    // UpdateDocumentActions having run.
    if (m_module != 7 || !m_documents || !IsDocumentActionEnabled(action, ListedDocumentKind()))
        return;
    if (auto& save = m_dm->Rules().Hooks().saveEditedDocument)
        save();
    TTable* documents = m_dm->TabFact;
    // A false CheckBrowseMode, an empty list or no current row stops here, after the pending edit
    // was saved.
    if (!documents->CheckBrowseMode() || documents->IsEmpty() || documents->CurrentRow() < 0)
        return;
    // Read before the branches: AppendToLastInvoice needs it. CloseConsolidated reads the current
    // F_ID itself.
    const int sourceId = documents->FieldByName(QStringLiteral("F_ID"))->AsInteger();
    if (action == DocumentAction::CloseConsolidatedInvoice) {
        CloseConsolidated();
        return;
    }
    if (action == DocumentAction::AppendToLastInvoice) {
        AppendToLastInvoice(sourceId);
        return;
    }
    const int sourceType = documents->FieldByName(QStringLiteral("F_TYPE"))->AsInteger();
    DocumentCopy copy;
    copy.sourceId = sourceId;
    copy.targetType = DocumentActionTarget(action, ListedDocumentKind());
    // The question is built from the source and target types. Only the first answer continues; the
    // false argument is passed to Ask as given.
    if (Ask(CopyQuestion(sourceType, copy.targetType), false) != AskFirst)
        return;
    // Only the two template actions take a new contact. A cancelled choice stops before anything
    // is copied.
    if (action == DocumentAction::InvoiceFromTemplate || action == DocumentAction::QuotationFromTemplate) {
        copy.contactId = int(ChooseDocumentContact(copy.targetType));
        if (copy.contactId == 0)
            return;
    }
    if (copy.targetType == DT_TEMPLATE)
        copy.templateName = AskText(NL("Kies naam voor sjabloon"), {}, {});
    // The setting key depends on the pair of types, so each conversion, for example quotation to
    // invoice, can carry its own text.
    copy.conversionText = ReadSetting(OvraIni(), ConversionTextKey(sourceType, copy.targetType));
    QString error;
    // Returns the new document's id, or 0 with error filled in, which is then shown.
    const int made = CopyDocument(*documents, copy, &error);
    if (made == 0) {
        ShowNotice(error, false);
        return;
    }
    // A new template only shows in the template menus once the index is rebuilt.
    if (copy.targetType == DT_TEMPLATE)
        RebuildTemplateIndex(*m_dm->Database(), m_dm->AdministrationFolder());
    // The list of the target type opens positioned on the new document.
    SwitchModule(7, copy.targetType, made);
}

// The new document gets the listed type, and a contact is always asked for. Unlike
// RunDocumentAction, there is no confirmation question first.
void TfrmMain::MakeDocumentFromTemplate(int templateId)
{
    const int listed = ListedDocumentKind();
    if (m_module != 7 || !m_documents || templateId <= 0 || !IsDocumentActionEnabled(DocumentAction::DocumentFromTemplate, listed))
        return;
    if (auto& save = m_dm->Rules().Hooks().saveEditedDocument)
        save();
    DocumentCopy copy;
    copy.sourceId = templateId;
    copy.targetType = listed;
    copy.fromTemplate = true;
    copy.contactId = int(ChooseDocumentContact(listed));
    if (copy.contactId == 0)
        return;
    QString error;
    const int made = CopyDocument(*m_dm->TabFact, copy, &error);
    if (made == 0) {
        ShowNotice(error, false);
        return;
    }
    SwitchModule(7, listed, made);
}

void TfrmMain::AppendToLastInvoice(int sourceId)
{
    TDatabase* db = m_dm->Database();
    // The number comes from NextDocumentNumber for sales invoices; FindSalesInvoice then turns it
    // into that invoice's id.
    const QString number = NextDocumentNumber(db, m_dm->Rules().AdminIni(), DT_SALESINVOICE, true);
    const int invoiceId = FindSalesInvoice(*db, number);
    // No invoice carries the last number (it was given back): nothing to add to.
    if (invoiceId <= 0)
        return;
    const FactuurSetup setup = ReadFactuurSetup(OvraIni(), DataFolder());
    QString error;
    if (!AppendDocumentToInvoice(*db, setup, invoiceId, sourceId, setup.options.GROEPIFSAME, &error)) {
        ShowNotice(error, false);
        return;
    }
    // Edit state is set only if the switch really made the invoice the current record. If the
    // locate failed, whatever document is shown stays untouched.
    SwitchModule(7, DT_SALESINVOICE, invoiceId);
    if (m_documents && m_dm->TabFact->FieldByName(QStringLiteral("F_ID"))->AsInteger() == invoiceId) {
        m_documents->factuur->SetEditState(TFactuur::Edit);
        m_documentPage->Grid()->setFocus();
    }
}

void TfrmMain::CloseConsolidated()
{
    // Only the first answer of the confirmation continues.
    if (Ask(NL("Bent u zeker dat u deze factuur wilt afsluiten?")) != AskFirst)
        return;
    TTable* documents = m_dm->TabFact;
    const int id = documents->FieldByName(QStringLiteral("F_ID"))->AsInteger();
    TDatabase* db = m_dm->Database();
    const QString adminIni = m_dm->Rules().AdminIni();
    QString error;
    // Captures db and adminIni by value, so CloseConsolidatedInvoice can ask for a number whenever
    // it needs one, and the refusal text comes back through refusal.
    const auto next = [db, adminIni](QString* refusal) {
        return NextDocumentNumber(db, adminIni, DT_SALESINVOICE, false, refusal);
    };
    if (!CloseConsolidatedInvoice(*documents, next, &error)) {
        ShowNotice(error, false);
        return;
    }
    // Opens the sales invoice list positioned on the same F_ID.
    SwitchModule(7, DT_SALESINVOICE, id);
}

void TfrmMain::MakeDocumentForCurrentContact(int type)
{
    TTable* contacts = m_dm->tabContacts;
    // An inactive or empty contacts table does nothing. Otherwise field 0 of the current contact
    // is the id passed to NewDocument.
    if (!contacts->Active() || contacts->IsEmpty())
        return;
    NewDocument(type, contacts->Field(0)->AsVariant().toLongLong());
}
