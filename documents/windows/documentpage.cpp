/*
 * Shows one TFactuur's lines in a TStringGridSk, with the header buttons, the lock and paid boxes,
 * and the totals labels. An edit flows from the grid model's cellEdited into m_pending, and a zero
 * timer (or ApplyPendingEdit before another action) hands it to the document with ApplyCellEdit.
 * The document then draws back through the engine's view methods (SetLineCount, SetCellText,
 * SetTotalsText and the like). m_applying keeps the redraws from re-entering the edit path. Bind
 * must be called before the page is used; most handlers do nothing without a document, and those
 * that change it first refuse a locked document. The column layout is saved per administration
 * folder and per purchase or other list, and it is rebuilt when the listed type switches between
 * them.
 */
#include "documents/windows/documentpage.h"

#include "data/dm.h"
#include "data/engine/table.h"
#include "documents/factuur.h"
#include "documents/invoicetotals.h"
#include "documents/cashchange.h"
#include "documents/windows/changeinvtotal.h"
#include "documents/windows/getback.h"
#include "documents/windows/invoicedialog.h"
#include "documents/windows/invoiceline.h"
#include "documents/documentheader.h"
#include "documents/pagetexts.h"
#include "documents/productcatalog.h"
#include "documents/productlines.h"
#include "documents/windows/sgfactuur.h"
#include "foundation/messages.h"
#include "foundation/numbers.h"
#include "foundation/settingsfile.h"
#include "foundation/textfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QProcess>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The column items of "Kolommen": caption and field; the description, depreciation
// coefficient and kind are not offered.
struct ColumnItem
{
    QString caption;
    // The line field number of the column. It is stored in the menu action's data and passed to
    // ToggleColumn.
    int field;
    // When false, the action still exists, so its check stays in step with the grid, but it is
    // hidden.
    bool offered;
};
const QList<ColumnItem>& ColumnItems()
{
    // Built once. The order is the order of the "Kolommen" submenu.
    static const QList<ColumnItem> items = {
        {NL("Aantal"), 1, true},
        {NL("Product"), 2, false},
        {NL("Prijs"), 3, true},
        {NL("Prijs (Euro)"), 4, true},
        {NL("BTW"), 5, true},
        {NL("Korting"), 6, true},
        {NL("Afschrijving coëfficiënt"), 7, false},
        {NL("Soort afschrijving"), 8, false},
        {NL("Prijs (BTWi)"), 9, true},
        {NL("Prijs (Euro - BTWi)"), 10, true},
    };
    return items;
}

// Typed values the engine can take while the user is still typing: numbers it never refuses.
bool TakesLiveValue(int field, const QString& text)
{
    // Text that does not read as a number is never applied while typing.
    double value = 0.0;
    if (!ReadNumber(text, &value))
        return false;
    switch (field) {
    // Quantities and prices are applied at every key. A discount is applied only from 0 to 100:
    // typing "1", "15", "150" updates the totals twice, and "150" is not applied live.
    case LF_QUANTITY:
    case LF_NET:
    case LF_NETEURO:
    case LF_GROSS:
    case LF_GROSSEURO:
        return true;
    case LF_DISCOUNT:
        return value >= 0.0 && value <= 100.0;
    // Any other field, such as the description, is applied only when the editor is committed,
    // through FinishEdit.
    default:
        return false;
    }
}

} // namespace

TDocumentPage::TDocumentPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DocumentPage"));
    // BuildPopup needs m_grid, which BuildWidgets creates.
    BuildWidgets();
    BuildPopup();
}

TDocumentPage::~TDocumentPage() = default;

void TDocumentPage::BuildWidgets()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    m_xbtnFacOpties = new QPushButton(this);
    m_xbtnFacOpties->setObjectName(QStringLiteral("xbtnFacOpties"));
    m_xbtnFacOpties->setMinimumSize(170, 52);
    m_xbtnFacOpties->setStyleSheet(QStringLiteral("text-align: left; font-family: monospace;"));
    m_xbtnKlantKiezen = new QPushButton(this);
    m_xbtnKlantKiezen->setObjectName(QStringLiteral("xbtnKlantKiezen"));
    m_xbtnKlantKiezen->setMinimumSize(240, 52);
    m_xbtnKlantKiezen->setStyleSheet(QStringLiteral("text-align: left;"));
    header->addWidget(m_xbtnFacOpties);
    header->addWidget(m_xbtnKlantKiezen, 1);

    auto* flags = new QVBoxLayout;
    m_labFNR = new QLabel(this);
    m_labFNR->setObjectName(QStringLiteral("labFNR"));
    QFont bold = m_labFNR->font();
    bold.setBold(true);
    m_labFNR->setFont(bold);
    flags->addWidget(m_labFNR);
    auto* boxes = new QHBoxLayout;
    m_imaBetaaldClip = new QLabel(this);
    m_imaBetaaldClip->setObjectName(QStringLiteral("imaBetaaldClip"));
    // Hidden until ShowUnpaidMarker or RefreshHeader decides the document is unpaid.
    m_imaBetaaldClip->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    m_imaBetaaldClip->hide();
    m_cbPayed = new QCheckBox(Translate(NL("Betaald")), this);
    m_cbPayed->setObjectName(QStringLiteral("cbPayed"));
    m_dbchLocked = new QCheckBox(this);
    m_dbchLocked->setObjectName(QStringLiteral("dbchLocked"));
    m_dbchLocked->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    m_dbchLocked->setToolTip(Translate(NL("Vergrendeld")));
    boxes->addWidget(m_imaBetaaldClip);
    boxes->addWidget(m_cbPayed);
    boxes->addWidget(m_dbchLocked);
    boxes->addStretch(1);
    flags->addLayout(boxes);
    header->addLayout(flags);

    auto* tools = new QVBoxLayout;
    m_btnPriceCategory = new QPushButton(Translate(NL("Prijscategorie")), this);
    m_btnPriceCategory->setObjectName(QStringLiteral("btnPriceCategory"));
    m_btnKorting = new QPushButton(Translate(NL("Korting")), this);
    m_btnKorting->setObjectName(QStringLiteral("btnKorting"));
    tools->addWidget(m_btnPriceCategory);
    tools->addWidget(m_btnKorting);
    header->addLayout(tools);
    column->addLayout(header);

    m_grid = new TStringGridSk(this);
    column->addWidget(m_grid, 1);

    auto* totals = new QHBoxLayout;
    m_labArtik = new QLabel(this);
    m_labArtik->setObjectName(QStringLiteral("labArtik"));
    m_panelGetBackEuro = new QWidget(this);
    m_panelGetBackEuro->setObjectName(QStringLiteral("panelGetBackEuro"));
    // Hidden until ShowEuroPanel shows it.
    m_panelGetBackEuro->hide();
    auto* changePanel = new QHBoxLayout(m_panelGetBackEuro);
    changePanel->setContentsMargins(0, 0, 0, 0);
    m_btnGetBackEuro = new QPushButton(Translate(NL("Wisselgeld")), m_panelGetBackEuro);
    m_btnGetBackEuro->setObjectName(QStringLiteral("btnGetBackEuro"));
    changePanel->addWidget(m_btnGetBackEuro);
    m_labEuroZBTW = new QLabel(this);
    m_labEuroZBTW->setObjectName(QStringLiteral("labEuroZBTW"));
    m_labEuroZBTW->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont totalsFont = m_labEuroZBTW->font();
    totalsFont.setFamily(QStringLiteral("monospace"));
    totalsFont.setBold(true);
    m_labEuroZBTW->setFont(totalsFont);
    m_sbNewFacBedrag = new QPushButton(Translate(NL("Totaal (excl)")) + QLatin1Char('\n') + Translate(NL("Totaal (incl)")),
                                       this);
    m_sbNewFacBedrag->setObjectName(QStringLiteral("sbNewFacBedrag"));
    m_sbNewFacBedrag->setToolTip(Translate(NL("Factuurtotalen wijzigen")));
    totals->addWidget(m_labArtik, 1);
    totals->addWidget(m_sbNewFacBedrag);
    totals->addWidget(m_panelGetBackEuro);
    totals->addWidget(m_labEuroZBTW);
    column->addLayout(totals);

    // cellEdited (a committed editor) queues the edit; editorTextEdited (every key) feeds the live
    // totals.
    connect(m_grid->Model(), &TLineGridModel::cellEdited, this, &TDocumentPage::CellEdited);
    connect(m_grid, &TStringGridSk::editorTextEdited, this, &TDocumentPage::LiveEdit);
    connect(m_grid, &TStringGridSk::columnWidthsChanged, this, [this] { m_grid->FitDescriptionColumn(); });
    connect(m_grid, &TStringGridSk::lineDropped, this, &TDocumentPage::MoveLine);
    connect(m_grid, &TStringGridSk::lineDoubleClicked, this, &TDocumentPage::LineDoubleClicked);
    // A true result from the handler eats the key before the grid sees it.
    m_grid->keyHandler = [this](QKeyEvent* event) { return GridKey(event); };
    m_grid->keyReleaseHandler = [this](QKeyEvent* event) { GridKeyRelease(event); };
    // A refused edit only explains itself when the refusal comes from the lock.
    m_grid->refusedEdit = [this] {
        if (Locked())
            RefuseLocked();
    };
    connect(m_dbchLocked, &QCheckBox::clicked, this, &TDocumentPage::LockClicked);
    connect(m_cbPayed, &QCheckBox::clicked, this, &TDocumentPage::PaidClicked);
    connect(m_xbtnKlantKiezen, &QPushButton::clicked, this, &TDocumentPage::ContactClicked);
    connect(m_xbtnFacOpties, &QPushButton::clicked, this, &TDocumentPage::DocumentClicked);
    connect(m_btnPriceCategory, &QPushButton::clicked, this, &TDocumentPage::RepriceClicked);
    connect(m_btnKorting, &QPushButton::clicked, this, &TDocumentPage::DiscountClicked);
    connect(m_sbNewFacBedrag, &QPushButton::clicked, this, &TDocumentPage::TotalsClicked);
    connect(m_btnGetBackEuro, &QPushButton::clicked, this, &TDocumentPage::GetBackClicked);
}

void TDocumentPage::BuildPopup()
{
    m_popFactuur = new QMenu(this);
    m_popFactuur->setObjectName(QStringLiteral("popFactuur"));
    // Returns the action so that the time registration entry can be hidden later.
    auto add = [this](const QString& caption, const char* name, auto handler) {
        QAction* action = m_popFactuur->addAction(Translate(caption));
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    add(NL("Wijzigen"), "mnuWijzigen", [this] { OpenLineDialog(m_grid->currentIndex().row()); });
    add(NL("Blanco Toevoegen"), "mnuBlanco", [this] { InsertLineAtCurrent(); });
    add(NL("Verwijderen"), "mnuVerwijderen", [this] { DeleteCurrentLine(); });
    add(NL("Naar boven"), "mnuNaarBoven", [this] {
        const int row = m_grid->currentIndex().row();
        // Row 0 cannot move up, and -1 means no current row.
        if (row >= 1)
            MoveLine(row, row - 1);
    });
    add(NL("Naar beneden"), "mnuNaarBeneden", [this] {
        const int row = m_grid->currentIndex().row();
        // The last row cannot move down.
        if (row >= 0 && row < m_grid->Model()->rowCount() - 1)
            MoveLine(row, row + 1);
    });
    m_popFactuur->addSeparator();
    m_columnsMenu = m_popFactuur->addMenu(Translate(NL("Kolommen")));
    m_columnsMenu->setObjectName(QStringLiteral("mnuKolommen"));
    for (const ColumnItem& item : ColumnItems()) {
        QAction* action = m_columnsMenu->addAction(Translate(item.caption));
        action->setCheckable(true);
        action->setData(item.field);
        action->setVisible(item.offered);
        const int field = item.field;
        // The field is captured by value, so each action toggles its own column.
        connect(action, &QAction::triggered, this, [this, field] { ToggleColumn(field); });
    }
    QAction* registration = add(NL("register"), "mnuRegister", [this] { RegisterTime(); });
    // The command is checked again each time the menu opens, so the entry follows the setting and
    // the program as they are now.
    connect(m_popFactuur, &QMenu::aboutToShow, this,
            [this, registration] { registration->setVisible(!TimeRegistrationCommand().isEmpty()); });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu is taken away while the document is locked.
        if (m_factuur && !Locked())
            m_popFactuur->popup(m_grid->viewport()->mapToGlobal(at));
    });
}

void TDocumentPage::Bind(TFactuur* factuur, Tdm* dm)
{
    m_factuur = factuur;
    m_dm = dm;
    BuildColumns();
}

int TDocumentPage::ListedType() const
{
    // The listedType hook wins when it gives a type other than 0. Otherwise the document's own
    // type is used, and without a document a sales invoice is assumed.
    const int listed = listedType ? listedType() : 0;
    if (listed != 0)
        return listed;
    return m_factuur ? m_factuur->Header().F_TYPE : DT_SALESINVOICE;
}

bool TDocumentPage::IsPurchaseList() const
{
    return ListedType() == DT_PURCHASEINVOICE;
}

bool TDocumentPage::Locked() const
{
    return m_factuur && m_factuur->Header().F_LOCKED;
}

void TDocumentPage::RefuseLocked() const
{
    ShowNotice(NL("Dit verkoopsdocument is vergrendeld en kan daardoor niet gewijzigd worden. U kunt dit document "
                  "ontgrendelen door het hangslot uit te klikken"));
}

void TDocumentPage::SaveIfEditing()
{
    ApplyPendingEdit();
    // Lines are written only while the document is in its Edit state.
    if (m_factuur && m_factuur->State() == TFactuur::Edit)
        m_factuur->SaveLines();
}

// --- columns ---

void TDocumentPage::BuildColumns()
{
    // Without a data module the layout is loaded for an empty folder.
    const QString folder = m_dm ? m_dm->AdministrationFolder() : QString();
    // Kept so RefreshHeader can tell when the listed type has moved between the purchase list and
    // the others.
    m_layoutPurchase = IsPurchaseList();
    m_layout = LoadGridLayout(folder, m_layoutPurchase);
    const QString currency = m_factuur ? m_factuur->DocumentCurrency().code : QString();
    const QList<GridColumn> columns = BuildGridColumns(m_layout, currency);
    // The columns change under the editor, so any text still in it is dropped and not committed.
    m_grid->CloseEditorWithoutCommit();
    m_grid->Model()->SetColumns(columns);
    for (int i = 0; i < columns.size(); ++i)
        m_grid->setColumnWidth(i, columns.at(i).width);
    // Each column action is checked when its field has a column in the new layout.
    for (QAction* action : m_columnsMenu->actions())
        action->setChecked(m_grid->ColumnOfField(action->data().toInt()) >= 0);
}

void TDocumentPage::ToggleColumn(int field)
{
    // A pending edit is applied before the layout is read, because the grid is rebuilt below.
    ApplyPendingEdit();
    QList<int> fields;
    QList<int> widths;
    // Walks the columns in visual order through their logical index, so the order and widths the
    // user dragged are saved with the layout.
    for (int visual = 0; visual < m_grid->Model()->columnCount(); ++visual) {
        const int logical = m_grid->horizontalHeader()->logicalIndex(visual);
        fields.append(m_grid->FieldOfColumn(logical));
        widths.append(m_grid->columnWidth(logical));
    }
    m_layout = ToggleGridColumn(m_layout, fields, widths, field);
    if (m_dm)
        SaveGridLayout(m_dm->AdministrationFolder(), m_layoutPurchase, m_layout);   // errors ignored
    const QString currency = m_factuur ? m_factuur->DocumentCurrency().code : QString();
    const QList<GridColumn> columns = BuildGridColumns(m_layout, currency);
    m_grid->Model()->SetColumns(columns);
    for (int i = 0; i < columns.size(); ++i)
        m_grid->setColumnWidth(i, columns.at(i).width);
    for (QAction* action : m_columnsMenu->actions())
        action->setChecked(m_grid->ColumnOfField(action->data().toInt()) >= 0);
    // The document fills the cells of the new columns again.
    if (m_factuur)
        m_factuur->ShowLines();
    FitGrid();
}

void TDocumentPage::SetColors(const QColor& even, const QColor& oneven, const QColor& back)
{
    // An invalid colour leaves the grid's current one.
    if (even.isValid())
        m_grid->SetEvenColor(even);
    if (oneven.isValid())
        m_grid->SetOnevenColor(oneven);
    if (back.isValid()) {
        QPalette palette = m_grid->palette();
        palette.setColor(QPalette::Base, back);
        m_grid->setPalette(palette);
    }
}

void TDocumentPage::FitGrid()
{
    m_grid->FitRowHeights();
    m_grid->FitDescriptionColumn();
}

// --- header ---

void TDocumentPage::RefreshHeader()
{
    if (!m_factuur || !m_dm)
        return;
    // The columns are rebuilt only when the list switches between purchase and the others.
    if (IsPurchaseList() != m_layoutPurchase)
        BuildColumns();
    TTable* table = m_dm->TabFact;
    // With no open table, or an empty one, every control is disabled and the texts are cleared.
    const bool hasDocument = table->Active() && !table->IsEmpty();
    for (QWidget* w : std::initializer_list<QWidget*>{m_xbtnFacOpties, m_xbtnKlantKiezen, m_grid, m_btnKorting, m_sbNewFacBedrag,
                                                      m_btnPriceCategory, m_dbchLocked, m_cbPayed})
        w->setEnabled(hasDocument);
    if (!hasDocument) {
        m_xbtnFacOpties->setText(QString());
        m_xbtnKlantKiezen->setText(QString());
        m_labFNR->clear();
        m_imaBetaaldClip->hide();
        return;
    }
    const bool isTemplate = ListedType() == DT_TEMPLATE;
    const QDate date = table->FieldByName(QStringLiteral("F_FACDATE"))->AsDate();
    m_xbtnFacOpties->setText(DocumentButtonText(table->FieldByName(QStringLiteral("F_FACNR"))->AsString(), date,
                                                table->FieldByName(QStringLiteral("F_CURRENCY"))->AsString(),
                                                isTemplate));
    std::optional<DocumentContact> contact;
    const int contactId = table->FieldByName(QStringLiteral("F_CID"))->AsInteger();
    // Contact id 0 means no contact; ContactButtonText is then given no value.
    if (TDatabase* db = m_dm->Database(); db && contactId != 0)
        contact = ReadDocumentContact(*db, contactId);
    m_xbtnKlantKiezen->setText(ContactButtonText(contact, m_factuur->PointsText(), isTemplate));

    const bool locked = table->FieldByName(QStringLiteral("F_LOCKED"))->AsBoolean();
    const bool paid = table->FieldByName(QStringLiteral("F_PAYED"))->AsBoolean();
    m_dbchLocked->setChecked(locked);
    m_cbPayed->setChecked(paid);
    const int type = ListedType();
    const bool payable = type == DT_SALESINVOICE || type == DT_PURCHASEINVOICE;
    // The box is shown for sales invoices, purchase invoices and credit notes. For a credit note
    // it reads "Verrekend".
    m_cbPayed->setVisible(payable || type == DT_CREDITNOTE);
    m_cbPayed->setText(Translate(type == DT_CREDITNOTE ? NL("Verrekend") : NL("Betaald")));
    // A locked document keeps its paid state.
    m_cbPayed->setEnabled(!locked);
    // The warning needs an unpaid document of a payable type with its box visible, so a credit
    // note never shows it.
    m_imaBetaaldClip->setVisible(m_unpaid && payable && m_cbPayed->isVisible());
}

void TDocumentPage::SetDocumentCaption(const QString& caption)
{
    m_labFNR->setText(caption);
}

void TDocumentPage::ShowUnpaidMarker(bool visible)
{
    m_unpaid = visible;
    // The type is only taken into account by RefreshHeader; here only the box's visibility is
    // checked.
    m_imaBetaaldClip->setVisible(visible && m_cbPayed->isVisible());
}

void TDocumentPage::ShowEuroPanel(bool visible)
{
    m_panelGetBackEuro->setVisible(visible);
}

void TDocumentPage::LockClicked(bool checked)
{
    if (!m_factuur)
        return;
    ApplyPendingEdit();
    // ApplyPendingEdit has already committed the editor, so closing it here throws nothing typed
    // away.
    m_grid->CloseEditorWithoutCommit();
    // The lock, the stock and the points go together; a refusal leaves the box as it was.
    const bool done = m_factuur->SetLocked(checked);
    // The box is set from the header whether SetLocked succeeded or not.
    m_dbchLocked->setChecked(m_factuur->Header().F_LOCKED);
    if (done)
        RefreshHeader();
}

void TDocumentPage::PaidClicked(bool checked)
{
    if (!m_factuur || !m_dm)
        return;
    SaveIfEditing();
    TTable* table = m_dm->TabFact;
    bool done = false;
    // Edit() is called only from Browse; a table already being edited is used as it is. A failed
    // Post is cancelled, and the box is then reset to the stored value.
    if (table->State() == TDataSetState::Browse ? table->Edit() : true) {
        table->FieldByName(QStringLiteral("F_PAYED"))->SetValue(checked);
        done = table->Post();
        if (!done)
            table->Cancel();
    }
    m_cbPayed->setChecked(table->FieldByName(QStringLiteral("F_PAYED"))->AsBoolean());
    if (done)
        RefreshHeader();
}

bool TDocumentPage::ReadyForHeaderChange()
{
    if (!m_factuur || !m_dm)
        return false;
    // Lines are saved before the lock is checked, so a pending edit is kept even when the change
    // is refused.
    SaveIfEditing();
    if (Locked()) {
        RefuseLocked();
        return false;
    }
    return true;
}

void TDocumentPage::ContactClicked()
{
    if (!ReadyForHeaderChange())
        return;
    TTable* table = m_dm->TabFact;
    const int current = table->FieldByName(QStringLiteral("F_CID"))->AsInteger();
    // Without a chooseContact hook nothing can be chosen. Choosing the current contact does
    // nothing.
    const int chosen = chooseContact ? chooseContact(current) : 0;
    if (chosen <= 0 || chosen == current)
        return;
    TDatabase* db = m_dm->Database();
    const std::optional<DocumentContact> contact = db ? ReadDocumentContact(*db, chosen) : std::nullopt;
    if (!contact)
        return;
    const QString question = FillPlaceholders(
        Translate(NL("Contact <%s> zal voor dit verkoopsdocument vervangen worden door contact <%s>")),
        {table->FieldByName(QStringLiteral("KLANTNAAM"))->AsString(), contact->ComName});
    if (Ask(question, false) != AskFirst)
        return;
    // When the table cannot be edited, the change is dropped without a message.
    if (table->State() == TDataSetState::Browse && !table->Edit())
        return;
    table->FieldByName(QStringLiteral("F_CID"))->SetValue(chosen);
    // A consolidated invoice carries its contact's code in the free field.
    if (table->FieldByName(QStringLiteral("F_TYPE"))->AsInteger() == DT_CONSOLIDATED && contact->C_CODE)
        table->FieldByName(QStringLiteral("F_FREE"))->SetValue(*contact->C_CODE);
    // A failed Post is cancelled, and the page is not refreshed.
    if (!table->Post()) {
        table->Cancel();
        return;
    }
    // Prices typed from now on follow the new contact.
    if (reshowDocument)
        reshowDocument();
    RefreshHeader();
}

void TDocumentPage::DocumentClicked()
{
    if (!ReadyForHeaderChange())
        return;
    TdlInvoice::Surroundings at;
    at.header = m_dm->TabFact;
    at.factuur = m_factuur;
    at.database = m_dm->Database();
    at.administrationFolder = m_dm->AdministrationFolder();
    at.dataFolder = dataFolder;
    at.ovraIni = ovraIni;
    at.listedType = ListedType();
    TdlInvoice dialog(at, this);
    // The dialog takes the document caption as its title when the caption is not blank.
    dialog.setWindowTitle(m_labFNR->text().trimmed().isEmpty() ? dialog.windowTitle() : m_labFNR->text());
    dialog.exec();
    // Refreshed whatever the dialog's result was, since it may have changed the header.
    RefreshHeader();
}

bool TDocumentPage::ReadyForLineChange()
{
    // Unlike header changes, line changes need the database for the product catalog.
    if (!m_factuur || !m_dm || !m_dm->Database())
        return false;
    ApplyPendingEdit();
    if (Locked()) {
        RefuseLocked();
        return false;
    }
    return true;
}

void TDocumentPage::RepriceClicked()
{
    if (!ReadyForLineChange())
        return;
    const QStringList list = PriceCategoryList(m_dm->AdministrationFolder(), QStringLiteral("C_P_SPRICE"),
                                               QStringLiteral("P_SPRICE"));
    bool chosen = false;
    const QString entry = QInputDialog::getItem(this, Translate(NL("Prijscategorie")), Translate(NL("Prijscategorie")),
                                                list, 0, false, &chosen);
    if (!chosen)
        return;
    ProductCatalog catalog(*m_dm->Database(), m_dm->AdministrationFolder());
    RepriceLinesAtCategory(catalog, *m_factuur, entry);
    FitGrid();
}

void TDocumentPage::DiscountClicked()
{
    if (!ReadyForLineChange())
        return;
    ProductCatalog catalog(*m_dm->Database(), m_dm->AdministrationFolder());
    AskDiscountForAllLines(catalog, *m_factuur);
}

void TDocumentPage::GetBackClicked()
{
    if (!m_factuur)
        return;
    ApplyPendingEdit();
    const double due = m_factuur->ComputeTotals(-1.0, false).dueEuro;
    // The change dialog works from the amount due as ComputeTotals gives it.
    TfrmGetBack dialog(due, m_factuur->Currencies(),
                       PreferredChangeCurrency(m_factuur->MainCurrency(), m_factuur->AlternativeCurrency()), this);
    dialog.exec();
}

void TDocumentPage::TotalsClicked()
{
    if (!m_factuur || !m_dm)
        return;
    ApplyPendingEdit();
    if (Locked()) {
        RefuseLocked();
        return;
    }
    const DocumentTotals totals = m_factuur->ComputeTotals(-1.0, false);
    TdlChangeInvTotal dialog(*m_factuur, totals.net, totals.gross, m_factuur->Header().F_DISCOUNT,
                             m_factuur->DocumentCurrency().code, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // For the lines choice, the line prices are scaled from the current net to the new one, and
    // the header is not touched.
    if (!dialog.AllowDiscount()) {
        ScaleLinesToNet(*m_factuur, totals.net, dialog.NewNet());
        FitGrid();
        return;
    }
    // For the discount choice, the discount is written to the header row. The document is then set
    // to Edit so that it recomputes from the new discount.
    SaveIfEditing();
    TTable* table = m_dm->TabFact;
    if (table->State() == TDataSetState::Browse && !table->Edit())
        return;
    table->FieldByName(QStringLiteral("F_DISCOUNT"))->SetValue(dialog.Discount());
    if (!table->Post()) {
        table->Cancel();
        return;
    }
    m_factuur->SetEditState(TFactuur::Edit);
}

// --- the engine's view ---

void TDocumentPage::SetLineCount(int count)
{
    // Enables the grid again after ShowNoDocument disabled it.
    m_grid->setEnabled(true);
    m_grid->Model()->SetRowCount(count);
}

void TDocumentPage::SetCellText(int line, int field, const QString& text)
{
    m_grid->Model()->SetCell(line, field, text);
}

void TDocumentPage::SetFieldCaption(int field, const QString& caption)
{
    m_grid->Model()->SetFieldCaption(field, caption);
}

void TDocumentPage::SetEditable(bool editable)
{
    m_grid->SetLocked(!editable);
    // When editable, any key or the edit key opens the editor; otherwise nothing does.
    m_grid->setEditTriggers(editable ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                                     : QAbstractItemView::NoEditTriggers);
}

void TDocumentPage::ShowNoDocument(const QString& text)
{
    m_grid->CloseEditorWithoutCommit();
    m_grid->Model()->SetRowCount(1);
    // Every line field of the single row is cleared, and the text goes into the field of the first
    // visual column.
    for (int field = 1; field <= LineFieldCount; ++field)
        m_grid->Model()->SetCell(0, field, QString());
    m_grid->Model()->SetCell(0, m_grid->FieldOfColumn(0), text);
    m_grid->setEnabled(false);
}

void TDocumentPage::SetTotalsText(const QString& text)
{
    m_labEuroZBTW->setText(text);
}

void TDocumentPage::SetSummaryText(const QString& text)
{
    m_labArtik->setText(text);
}

void TDocumentPage::SetCurrentLine(int line, bool firstColumn)
{
    // When firstColumn is false, the current column is kept, or column 0 when there is none.
    const int column = firstColumn ? 0 : std::max(m_grid->currentIndex().column(), 0);
    m_grid->MoveTo(line, column);
    FitGrid();
}

bool TDocumentPage::PendingCellEdit(int* line, int* field, QString* text) const
{
    // An open editor wins. Its values are filled in, but field 0 (no line field) gives false.
    if (QLineEdit* editor = m_grid->Editor()) {
        *line = m_grid->currentIndex().row();
        *field = m_grid->CurrentField();
        *text = editor->text();
        return *field > 0;
    }
    // Otherwise the edit that was committed but not yet applied is reported.
    if (m_pending.row >= 0) {
        *line = m_pending.row;
        *field = m_pending.field;
        *text = m_pending.text;
        return true;
    }
    return false;
}

void TDocumentPage::CloseCellEditor()
{
    m_grid->CloseEditorWithoutCommit();
}

// --- editing ---

void TDocumentPage::CellEdited(int row, int field, const QString& text)
{
    // Applied once the editor is closed, never from inside its commit.
    m_pending = {row, field, text};
    // The timer runs on the next pass of the event loop. If ApplyPendingEdit has run first,
    // m_pending is empty by then and FinishEdit returns at once.
    QTimer::singleShot(0, this, [this] { FinishEdit(); });
}

void TDocumentPage::LiveEdit(int row, int field, const QString& text)
{
    // The totals follow every key of a number the engine takes as it stands.
    if (!m_factuur || m_applying || !TakesLiveValue(field, text) || row >= m_factuur->LineCount())
        return;
    // A text that the document already holds is not applied again.
    if (text.trimmed() == m_factuur->Line(row).Field(field).trimmed())
        return;
    m_applying = true;
    // The document counts lines from 1, the grid from 0.
    m_factuur->ApplyCellEdit(field, text, row + 1);
    m_applying = false;
}

void TDocumentPage::ApplyPendingEdit()
{
    // Committing emits cellEdited, which fills m_pending, so FinishEdit below applies it at once.
    if (m_grid->Editor())
        m_grid->CommitEditor();
    FinishEdit();
}

bool TDocumentPage::FinishEdit()
{
    // m_pending is cleared first, so the queued timer call later finds nothing to do.
    const PendingEdit edit = m_pending;
    m_pending = PendingEdit();
    if (!m_factuur || edit.row < 0 || m_applying || edit.row >= m_factuur->LineCount())
        return false;
    // An unchanged value is written back in the document's form, so the cell shows what is stored.
    if (edit.text.trimmed() == m_factuur->Line(edit.row).Field(edit.field).trimmed()) {
        m_grid->Model()->SetCell(edit.row, edit.field, m_factuur->Line(edit.row).Field(edit.field));
        return false;
    }
    m_applying = true;
    const bool recognised = m_factuur->ApplyCellEdit(edit.field, edit.text, edit.row + 1);
    m_applying = false;
    // An edit the document does not recognise leaves the row as it is and is not merged.
    if (!recognised)
        return false;
    int row = edit.row;
    // With grouping on, the edited line may be merged into an equal one, and the merged row is
    // used from then on.
    if (m_factuur->Options().GROEPIFSAME) {
        const int merged = m_factuur->MergeSameProduct(row);
        if (merged >= 0)
            row = merged;
    }
    // The true result tells the Enter and Tab handling that the cursor has already moved.
    if (m_factuur->Options().SCANNERMODE && row < m_factuur->LineCount()) {
        // Scanning: straight on to a fresh line's description.
        AppendLineIfLastFilled();
        m_grid->MoveTo(m_grid->Model()->rowCount() - 1, std::max(m_grid->ColumnOfField(LF_DESCRIPTION), 0));
        FitGrid();
        return true;
    }
    FitGrid();
    return false;
}

bool TDocumentPage::ApplyCurrentCell()
{
    if (m_grid->Editor())
        m_grid->CommitEditor();
    return FinishEdit();
}

bool TDocumentPage::AppendLineIfLastFilled()
{
    const int count = m_factuur->LineCount();
    // A trailing empty line is reused, so at most one blank line is kept at the end; false then
    // means no line was added.
    if (count > 0 && m_factuur->Line(count - 1).IsEmptyLine())
        return false;
    return m_factuur->AppendEmptyLine();
}

void TDocumentPage::InsertLineAtCurrent()
{
    if (!m_factuur)
        return;
    if (Locked()) {
        RefuseLocked();
        return;
    }
    const QModelIndex at = m_grid->currentIndex();
    // With no current cell, the line is inserted at the top.
    const int row = std::max(at.row(), 0);
    ApplyPendingEdit();
    if (m_factuur->InsertEmptyLine(row))
        m_grid->MoveTo(row, at.column());
}

void TDocumentPage::DeleteCurrentLine()
{
    if (!m_factuur)
        return;
    if (Locked()) {
        RefuseLocked();
        return;
    }
    const int row = m_grid->currentIndex().row();
    // Deleting drops the editor's text and any pending edit without applying them.
    m_grid->CloseEditorWithoutCommit();
    m_pending = PendingEdit();
    if (row >= 0)
        m_factuur->DeleteLine(row);
}

void TDocumentPage::MoveLine(int from, int to)
{
    if (!m_factuur)
        return;
    if (Locked()) {
        RefuseLocked();
        return;
    }
    ApplyPendingEdit();
    const int count = m_factuur->LineCount();
    // BeginLineChanges refusing the change, for example when the header cannot be edited, leaves
    // the lines alone.
    if (from < 0 || to < 0 || from >= count || to >= count || from == to || !m_factuur->BeginLineChanges())
        return;
    const LineRecord moved = m_factuur->Line(from);
    if (from < to) {
        for (int i = from; i < to; ++i)
            m_factuur->ReplaceLine(i, m_factuur->Line(i + 1));
    } else {
        for (int i = from; i > to; --i)
            m_factuur->ReplaceLine(i, m_factuur->Line(i - 1));
    }
    m_factuur->ReplaceLine(to, moved);
    const int column = m_grid->currentIndex().column();
    // The lines are redrawn once, after all the replacements.
    m_factuur->ShowLines();
    m_grid->MoveTo(to, column);
}

void TDocumentPage::LineDoubleClicked(int row, Qt::KeyboardModifiers modifiers)
{
    if (Locked()) {
        RefuseLocked();
        return;
    }
    // A Shift double click takes a product from the chooser; a plain one opens the line dialog.
    if (modifiers & Qt::ShiftModifier)
        ProductFromChooser(row);
    else
        OpenLineDialog(row);
}

void TDocumentPage::OpenLineDialog(int row)
{
    if (!m_factuur || !m_dm || !m_dm->Database())
        return;
    if (Locked()) {
        RefuseLocked();
        return;
    }
    ApplyPendingEdit();
    if (row < 0 || row >= m_factuur->LineCount() || !m_factuur->BeginLineChanges())
        return;
    TdlInvoiceLine dialog(*m_factuur, *m_dm->Database(), m_dm->AdministrationFolder(), ovraIni, row, this);
    dialog.exec();
    FitGrid();
}

void TDocumentPage::ProductFromChooser(int row)
{
    if (!m_factuur || !m_dm || !m_dm->Database() || !chooseProduct)
        return;
    ApplyPendingEdit();
    if (row < 0 || row >= m_factuur->LineCount())
        return;
    // The line's current product id is passed so the chooser can start on it.
    const qint64 chosen = chooseProduct(qint64(m_factuur->Line(row).Number(LF_PID, 0.0)));
    if (chosen <= 0)
        return;
    ProductCatalog catalog(*m_dm->Database(), m_dm->AdministrationFolder());
    const std::optional<ProductValues> product = catalog.FindById(int(chosen), m_factuur->Pricing());
    if (!product || !m_factuur->BeginLineChanges())
        return;
    // The same fill as a typed code, so the prices come out alike.
    const LineRecord before = m_factuur->Line(row);
    const int count = m_factuur->LineCount();
    FillLineFromProduct(*m_factuur, row, *product);
    if (m_factuur->VatRateCount() > kVatGroupCount) {
        m_factuur->ReplaceLine(row, before);
        if (m_factuur->LineCount() > count)
            m_factuur->DeleteLine(row + 1);
        m_factuur->Notify(Translate(NL("Een document kan hoogstens vier verschillende BTW-percentages hebben!")));
    }
    m_factuur->ShowLines(true);
    m_grid->MoveTo(row, 0);
}

QString TDocumentPage::TimeRegistrationCommand() const
{
    // No settings file means no command. The command counts only when it names an existing
    // executable file, and its absolute path is returned.
    const QString command = ovraIni.isEmpty() ? QString() : ReadSetting(ovraIni, QStringLiteral("TIMEREGCOMMAND")).trimmed();
    const QFileInfo program(command);
    return !command.isEmpty() && program.isFile() && program.isExecutable() ? program.absoluteFilePath() : QString();
}

void TDocumentPage::RegisterTime()
{
    const QString command = TimeRegistrationCommand();
    if (!m_factuur || !m_dm || command.isEmpty())
        return;
    ApplyPendingEdit();
    int row = m_grid->currentIndex().row();
    if (row < 0 || row >= m_factuur->LineCount())
        return;
    // A line gets its identifier when stored: save and read the document again first.
    if (m_factuur->Line(row).IsBlank(LF_LINEID)) {
        if (m_factuur->State() == TFactuur::Edit && !m_factuur->SaveLines())
            return;
        if (reshowDocument)
            reshowDocument();
        // After the document is shown again, it may have fewer lines than before.
        if (row >= m_factuur->LineCount())
            return;
        m_grid->MoveTo(row, 0);
    }
    const QString name = m_dm->TabFact->FieldByName(QStringLiteral("KLANTNAAM"))->AsString();
    // programFolder is joined as it is, so it has to end with a separator.
    const QString file = programFolder + QStringLiteral("Hourbook.txt");
    // The whole file is read and written back with one record added.
    QStringList lines = LoadTextLines(file);
    lines.append(TimeRegistrationRecord(name, m_factuur->Header().F_ID, m_factuur->Line(row)));
    SaveTextLines(file, lines);
    // Started as a program of its own, never through a shell.
    QProcess::startDetached(command, {}, QFileInfo(command).absolutePath());
}

bool TDocumentPage::FilterTypedKey(QKeyEvent* event)
{
    // GridKey only calls here for a printable text, so at(0) exists.
    const QChar typed = event->text().at(0);
    // A locked document eats every typed key after the notice.
    if (Locked()) {
        RefuseLocked();
        return true;
    }
    // A header that cannot be edited (another session holds it) drops the keys.
    if (!m_factuur->BeginLineChanges())
        return true;
    // A "|" is dropped in every field.
    if (typed == QLatin1Char('|'))
        return true;
    const int field = m_grid->CurrentField();
    // Keys in text fields go on to the grid unchanged.
    if (!IsNumericLineField(field))
        return false;
    QLineEdit* editor = m_grid->Editor();
    QString current;
    // The selection is left out of the text being checked, so typing over a selection that holds
    // the separator may add a new one.
    if (editor) {
        current = editor->text();
        if (editor->hasSelectedText())
            current.remove(editor->selectionStart(), editor->selectedText().size());
    }
    const QChar separator = DecimalSeparator();
    QChar insert;
    // Either key gives the locale's separator: in a comma locale "12" and "." become "12,". A
    // second separator is dropped.
    if (typed == QLatin1Char(',') || typed == QLatin1Char('.')) {
        if (current.contains(separator))
            return true;
        insert = separator;
    } else if (typed == QLatin1Char('-')) {
        // One minus is let through; GridKeyRelease moves it out of any place but the front.
        if (current.contains(QLatin1Char('-')))
            return true;
        return false;
    } else if (!typed.isDigit()) {
        return true;
    } else {
        return false;
    }
    // The separator of the locale, whatever key gave it.
    if (!editor) {
        // With no editor open, one is opened and its text selected, so the separator replaces the
        // cell's old value.
        m_grid->edit(m_grid->currentIndex());
        editor = m_grid->Editor();
        if (!editor)
            return true;
        editor->selectAll();
    }
    editor->insert(QString(insert));
    // insert() does not emit textEdited, so it is emitted here to reach LiveEdit.
    Q_EMIT editor->textEdited(editor->text());
    return true;
}

bool TDocumentPage::GridKey(QKeyEvent* event)
{
    if (!m_factuur || !m_grid->isEnabled())
        return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // A printable key without Ctrl or Alt is typing and is filtered; any other key is navigation,
    // handled below.
    if (!event->text().isEmpty() && event->text().at(0).isPrint()
        && !(modifiers & (Qt::ControlModifier | Qt::AltModifier)))
        return FilterTypedKey(event);

    const QModelIndex at = m_grid->currentIndex();
    const int row = std::max(at.row(), 0);
    const int column = std::max(at.column(), 0);
    const int rows = m_grid->Model()->rowCount();
    const int lastColumn = m_grid->Model()->columnCount() - 1;
    // True on the last two rows, where moving on may first need a new line.
    const bool nearEnd = row >= rows - 2;
    QLineEdit* editor = m_grid->Editor();
    const bool locked = Locked();

    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Ctrl+Enter opens the line dialog, which does its own lock check.
        if (modifiers & Qt::ControlModifier) {
            OpenLineDialog(row);
            return true;
        }
        // When locked, Enter is left to the grid's own handling.
        if (locked)
            return false;
        // A scanned code has moved on by itself.
        if (ApplyCurrentCell())
            return true;
        // Enter moves one column right. From the last column it goes to the first column of the
        // next row, adding a line first when near the end.
        if (column < lastColumn) {
            m_grid->MoveTo(row, column + 1);
        } else {
            if (nearEnd)
                AppendLineIfLastFilled();
            m_grid->MoveTo(row + 1, 0);
        }
        return true;
    }
    case Qt::Key_Tab:
        if (locked)
            return false;
        if (ApplyCurrentCell())
            return true;
        if (column == lastColumn) {
            if (nearEnd)
                AppendLineIfLastFilled();
            m_grid->MoveTo(row + 1, 0);
        } else {
            m_grid->MoveTo(row, column + 1);
        }
        return true;
    case Qt::Key_Right:
        // Inside the editor's text, Right moves the caret. Only at the end of the text does it
        // leave the cell, and from the last column near the end it starts a new line.
        if (editor && editor->cursorPosition() < editor->text().size())
            return false;
        if (!locked && column == lastColumn && nearEnd) {
            ApplyCurrentCell();
            AppendLineIfLastFilled();
            m_grid->MoveTo(row + 1, 0);
            return true;
        }
        return false;
    case Qt::Key_Left:
        if (editor && editor->cursorPosition() > 0)
            return false;
        // Left at column 0 goes to the row above, staying in column 0.
        if (column == 0 && row >= 1) {
            ApplyCurrentCell();
            m_grid->MoveTo(row - 1, 0);
            return true;
        }
        return false;
    case Qt::Key_Down:
        // Down on the last row adds a line only when the last one is filled. The key is eaten
        // either way.
        if (!locked && row == rows - 1) {
            ApplyCurrentCell();
            if (AppendLineIfLastFilled())
                m_grid->MoveTo(row + 1, column);
            return true;
        }
        return false;
    case Qt::Key_Insert:
        InsertLineAtCurrent();
        return true;
    case Qt::Key_Delete:
        // Shift+Delete removes the current line, but not on the last row.
        if ((modifiers & Qt::ShiftModifier) && row < rows - 1) {
            DeleteCurrentLine();
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TDocumentPage::GridKeyRelease(QKeyEvent*)
{
    QLineEdit* editor = m_grid->Editor();
    if (!editor || !IsNumericLineField(m_grid->CurrentField()))
        return;
    // A minus belongs in front only.
    const QString text = editor->text();
    // The search starts at position 1, so a leading minus is kept. "12-" becomes "12"; each
    // release removes at most one misplaced minus.
    const int minus = int(text.indexOf(QLatin1Char('-'), 1));
    if (minus > 0) {
        QString cleaned = text;
        cleaned.remove(minus, 1);
        editor->setText(cleaned);
        // Emitted so that LiveEdit sees the cleaned text.
        Q_EMIT editor->textEdited(cleaned);
    }
}
