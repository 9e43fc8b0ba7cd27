/*
 * Document lists and their chooser. TDocListChoice combines a document choice, a scope (one
 * contact, summarised, detailed) and a period into a list number, and emits changed on user edits.
 * TdlInvDocs opens that list, or a product list, through the data module's queries and shows it in
 * a table through TDataSetModel. It also shows totals, sorts by a clicked header, searches by
 * typing, prints, draws a graph, exports, and adds delivery notes to an invoice. Column widths and
 * window placement are stored in screen.ini per window group. TdlDocsSel shows only the chooser
 * and checks it on OK.
 */
#include "documents/windows/invdocs.h"
#include "documents/windows/periodedits.h"

#include "data/dm.h"
#include "data/engine/datasetmodel.h"
#include "data/engine/field.h"
#include "data/engine/query.h"
#include "documents/currency.h"
#include "documents/factuur.h"
#include "documents/graphdata.h"
#include "documents/invoiceappend.h"
#include "documents/windows/graph.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/pairfile.h"
#include "foundation/settingsfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "reports/listdata.h"
#include "reports/printpipeline.h"
#include "reports/windows/templateselector.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The file in the data folder that holds column widths and window placement.
QString ScreenIni()
{
    return DataFolder() + QStringLiteral("screen.ini");
}

// Lists 6 and 16 read queProducts, hide the chooser and skip the sort and period request.
bool IsProductList(int number)
{
    return number == 6 || number == 16;
}

// Keys that end the type-ahead and give the window its title back.
bool EndsTypeAhead(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

TDocListChoice::TDocListChoice(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(NL("Documenten:"), this), 0, 0);
    m_choice = new QComboBox(this);
    m_choice->setObjectName(QStringLiteral("cbDocuments"));
    const QStringList items = DocumentChoiceItems();
    auto* model = new QStandardItemModel(m_choice);
    for (const QString& item : items) {
        // Empty items become disabled separator rows. Because they are still rows, the combo index
        // stays equal to the choice number that Choice() returns.
        auto* row = new QStandardItem(item.isEmpty() ? QStringLiteral("----------") : Translate(item));
        if (item.isEmpty())
            row->setFlags(Qt::NoItemFlags); // a separator line
        model->appendRow(row);
    }
    m_choice->setModel(model);
    layout->addWidget(m_choice, 0, 1, 1, 3);

    m_scopes = new QButtonGroup(this);
    const struct
    {
        int scope;
        const char* name;
    } scopes[] = {{lsOneContact, "rbContact"}, {lsSummarised, "rbSummarised"}, {lsDetailed, "rbDetailed"}};
    int column = 0;
    for (const auto& s : scopes) {
        auto* button = new QRadioButton(this);
        button->setObjectName(QLatin1String(s.name));
        m_scopes->addButton(button, s.scope);
        layout->addWidget(button, 1, column++);
    }
    // Only this caption is fixed; ApplyChoiceRules sets the other two per choice.
    scopeButton(lsOneContact)->setText(Translate(NL("Eén contact")));

    m_periods = new QButtonGroup(this);
    const struct
    {
        ListPeriod period;
        QString caption;
        const char* name;
    } periods[] = {{ListPeriod::None, NL("Geen"), "rbNone"},
                   {ListPeriod::Period, NL("Periode:"), "rbPeriod"},
                   {ListPeriod::Expired, NL("Vervallen"), "rbExpired"}};
    column = 0;
    for (const auto& p : periods) {
        auto* button = new QRadioButton(Translate(p.caption), this);
        button->setObjectName(QLatin1String(p.name));
        // The ids are the ListPeriod values, which Period() converts back.
        m_periods->addButton(button, int(p.period));
        layout->addWidget(button, 2, column++);
    }
    const TPeriodEdits period = MakeYearPeriodEdits(this);
    m_from = period.from;
    m_to = period.to;
    layout->addWidget(m_from, 3, 1);
    layout->addWidget(m_to, 3, 2);
    // No period limit until the user picks one.
    periodButton(ListPeriod::None)->setChecked(true);

    connect(m_choice, &QComboBox::currentIndexChanged, this, [this] {
        // SetListNumber sets the combo box itself under m_updating, so no rules run and no changed
        // is emitted halfway; it applies the rules once the scope is set too.
        if (m_updating)
            return;
        ApplyChoiceRules();
        Q_EMIT changed();
    });
    connect(m_scopes, &QButtonGroup::idClicked, this, [this] { Q_EMIT changed(); });
    connect(m_periods, &QButtonGroup::idClicked, this, [this] { Q_EMIT changed(); });
    // The dates only matter, and only signal a change, while the period option is chosen.
    connect(m_from, &QDateEdit::editingFinished, this, [this] {
        if (Period() == ListPeriod::Period)
            Q_EMIT changed();
    });
    connect(m_to, &QDateEdit::editingFinished, this, [this] {
        if (Period() == ListPeriod::Period)
            Q_EMIT changed();
    });
}

QRadioButton* TDocListChoice::scopeButton(int scope) const
{
    return qobject_cast<QRadioButton*>(m_scopes->button(scope));
}

QRadioButton* TDocListChoice::periodButton(ListPeriod period) const
{
    return qobject_cast<QRadioButton*>(m_periods->button(int(period)));
}

void TDocListChoice::SetHasContact(bool hasContact)
{
    // Storing the flag and re-running the rules enables or disables the one-contact scope
    // immediately.
    m_hasContact = hasContact;
    ApplyChoiceRules();
}

void TDocListChoice::ApplyChoiceRules()
{
    const int choice = Choice();
    // Purchase invoices: the summarised scope lists their lines.
    const bool purchases = choice == 13;
    scopeButton(lsSummarised)->setText(Translate(purchases ? NL("Alle Contacten (met factuurlijnen)")
                                                           : NL("Alle Contacten (samengevat per contact)")));
    scopeButton(lsDetailed)->setText(Translate(purchases ? NL("Alle Contacten (per factuur)")
                                                         : NL("Alle Contacten (gedetailleerd)")));
    for (const int scope : {lsOneContact, lsSummarised, lsDetailed}) {
        QRadioButton* button = scopeButton(scope);
        // A scope is enabled only if the choice offers it; the one-contact scope also needs a
        // contact.
        button->setEnabled(ChoiceHasScope(choice, scope) && (scope != lsOneContact || m_hasContact));
    }
    // No checked scope counts as one contact. wanted is the scope that the list number for the
    // current choice and scope maps back to.
    const int wanted = ScopeOfListNumber(ListNumberOf(choice, m_scopes->checkedId() < 0 ? lsOneContact : m_scopes->checkedId()));
    QRadioButton* current = qobject_cast<QRadioButton*>(m_scopes->checkedButton());
    if (!current || !current->isEnabled()) {
        QRadioButton* fallback = scopeButton(wanted);
        // When the checked scope is missing or disabled, the first enabled of wanted, detailed,
        // summarised and one contact is checked. If none is enabled, the wanted button is checked
        // anyway.
        for (const int scope : {wanted, int(lsDetailed), int(lsSummarised), int(lsOneContact)}) {
            if (scopeButton(scope)->isEnabled()) {
                fallback = scopeButton(scope);
                break;
            }
        }
        fallback->setChecked(true);
    }
    const bool expired = ChoiceAllowsExpired(choice);
    periodButton(ListPeriod::Expired)->setEnabled(expired);
    // A choice without expired documents drops an expired selection back to no period.
    if (!expired && Period() == ListPeriod::Expired)
        periodButton(ListPeriod::None)->setChecked(true);
}

void TDocListChoice::SetListNumber(int number)
{
    const int choice = ChoiceOfListNumber(number);
    // An unknown list number leaves the chooser as it is.
    if (choice < 0)
        return;
    m_updating = true;
    m_choice->setCurrentIndex(choice);
    m_updating = false;
    // setChecked does not emit idClicked, so restoring a list number emits no changed.
    scopeButton(ScopeOfListNumber(number))->setChecked(true);
    ApplyChoiceRules();
}

int TDocListChoice::Choice() const
{
    return m_choice->currentIndex();
}

int TDocListChoice::ListNumber() const
{
    return ListNumberOf(Choice(), m_scopes->checkedId() < 0 ? lsOneContact : m_scopes->checkedId());
}

ListPeriod TDocListChoice::Period() const
{
    return ListPeriod(m_periods->checkedId() < 0 ? 0 : m_periods->checkedId());
}

QDate TDocListChoice::From() const
{
    return m_from->date();
}

QDate TDocListChoice::To() const
{
    return m_to->date();
}

void TDocListChoice::SetPeriod(ListPeriod period, const QDate& from, const QDate& to)
{
    m_from->setDate(from);
    m_to->setDate(to);
    // Like SetListNumber, this sets the controls without emitting changed.
    periodButton(period)->setChecked(true);
}

// ---------------------------------------------------------------------------------------------

TdlInvDocs::TdlInvDocs(Tdm& dm, const Options& options, QWidget* parent)
    : TfrmDefaultDialog(parent), m_dm(dm), m_options(options)
{
    // The currency book is built from the currency folder with a callback that ignores its
    // messages; the totals context keeps a pointer to it for the dialog's lifetime.
    const FactuurSetup setup = ReadFactuurSetup(OvraIni(), dm.DataFolder());
    m_currencies = std::make_unique<CurrencyBook>(setup.currencyFolder, [](const QString&) {});
    m_totalsContext.vatInclusive =
        EvalBool(ReadSetting(dm.AdministrationFolder() + QStringLiteral("admin.ini"), QStringLiteral("VATINC")));
    m_totalsContext.mainCurrency = setup.mainCurrency;
    m_totalsContext.alternativeCurrency = setup.alternativeCurrency;
    m_totalsContext.currencies = m_currencies.get();

    auto* layout = new QVBoxLayout(this);
    m_choice = new TDocListChoice(this);
    m_choice->SetHasContact(options.contact > 0);
    layout->addWidget(m_choice);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grdDocs"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    // Key presses on the table go through eventFilter for type-ahead search and for Enter and Esc.
    m_grid->installEventFilter(this);
    layout->addWidget(m_grid, 1);

    m_totalsPanel = new QWidget(this);
    auto* totals = new QHBoxLayout(m_totalsPanel);
    totals->setContentsMargins(0, 0, 0, 0);
    totals->addWidget(new QLabel(Translate(NL("Totaal:")), m_totalsPanel));
    m_totalsLabel = new QLabel(m_totalsPanel);
    m_totalsLabel->setObjectName(QStringLiteral("labTotal"));
    m_totalsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    totals->addWidget(m_totalsLabel, 1);
    layout->addWidget(m_totalsPanel);

    auto* buttons = new QHBoxLayout;
    m_add = new QPushButton(Translate(NL("toevoegen")), this);
    m_addAll = new QPushButton(Translate(NL("alles toevoegen")), this);
    m_print = new QPushButton(Translate(NL("Afdrukken")), this);
    m_graph = new QPushButton(Translate(NL("Grafiek")), this);
    auto* close = new QPushButton(Translate(NL("Sluiten")), this);
    m_export = new QPushButton(Translate(NL("Exporteren")), this);
    m_export->setObjectName(QStringLiteral("btnExport"));
    m_export->setVisible(false);
    for (QPushButton* button : {m_add, m_addAll, m_print, m_graph, m_export})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    m_add->setVisible(options.invoiceId != 0);
    // The add buttons exist only when the dialog was opened for an invoice; Rebuild enables them
    // per list.
    m_addAll->setVisible(options.invoiceId != 0);

    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, [this] { AddDeliveryNotes(false); });
    connect(m_addAll, &QPushButton::clicked, this, [this] { AddDeliveryNotes(true); });
    connect(m_print, &QPushButton::clicked, this, &TdlInvDocs::PrintList);
    connect(m_graph, &QPushButton::clicked, this, &TdlInvDocs::ShowGraph);
    connect(m_export, &QPushButton::clicked, this, [this] {
        if (m_exportList && Query()->Active())
            m_exportList(*Query());
    });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TdlInvDocs::SortByColumn);
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { ActivateRow(index.row()); });
    connect(m_choice, &TDocListChoice::changed, this, [this] {
        // Moving to another list drops the sort column, which may not exist there; the same list
        // keeps it.
        if (m_choice->ListNumber() != m_number)
            m_sortColumn.clear();
        Rebuild();
    });

    resize(900, 560);
    m_number = options.listNumber;
    // Product lists have no entry in the chooser, so it is neither set nor shown.
    if (!IsProductList(m_number))
        m_choice->SetListNumber(m_number);
    m_choice->setVisible(!IsProductList(m_number));
    m_group = ListWindowGroup(m_number);
    // The object name carries the window group, so each group has its own placement and
    // column-width key.
    setObjectName(QStringLiteral("dlInvDocs%1").arg(m_group));
    Rebuild();
}

TdlInvDocs::~TdlInvDocs()
{
    // Clears the period that Rebuild set for the list window.
    SetListWindowPeriod(QDate(), QDate());
    // The view drops the model before the dialog's children, the model among them, are destroyed.
    if (m_model)
        m_grid->setModel(nullptr);
}

void TdlInvDocs::SetListExport(std::function<void(TQuery& list)> exporter)
{
    m_exportList = std::move(exporter);
    // The export button shows only while an exporter is set.
    m_export->setVisible(bool(m_exportList));
}

TQuery* TdlInvDocs::Query() const
{
    return IsProductList(m_number) ? m_dm.queProducts : m_dm.queKlaFac;
}

void TdlInvDocs::SwitchGroup(int number)
{
    const int group = ListWindowGroup(number);
    if (group == m_group)
        return;
    // The widths are saved under the old group's key before m_group changes, and the placement is
    // saved under the old name before the rename.
    SaveColumns();
    if (isVisible())
        SaveWindowPlacement(x(), y(), width(), height(), QString(), ComponentName(), ScreenIni());
    m_group = group;
    setObjectName(QStringLiteral("dlInvDocs%1").arg(m_group));
    if (isVisible()) {
        // The new group's stored placement is applied only while the window is shown and only if
        // one was found.
        const WindowPlacement placement = LoadWindowPlacement(ComponentName(), ScreenIni());
        if (placement.found) {
            resize(placement.width, placement.height);
            move(placement.left, placement.top);
        }
    }
}

bool TdlInvDocs::Rebuild()
{
    // Product lists keep their own number; every other list takes it from the chooser.
    const int number = IsProductList(m_number) ? m_number : m_choice->ListNumber();
    if (m_choice->Period() == ListPeriod::Period) {
        const QString error = PeriodError(m_choice->From(), m_choice->To());
        if (!error.isEmpty()) {
            ShowNotice(error, false);
            // An invalid period is reported and replaced by no period, and the list still opens.
            m_choice->periodButton(ListPeriod::None)->setChecked(true);
        }
    }
    SaveColumns();
    SwitchGroup(number);
    m_number = number;
    m_typed.clear();
    // The model is detached and deleted before the query reopens, so it never reads a query being
    // rebuilt.
    if (m_model) {
        m_grid->setModel(nullptr);
        delete m_model;
        m_model = nullptr;
    }
    const ListPeriod period = m_choice->Period();
    // The list window period is set only for the period option; otherwise empty dates are passed.
    SetListWindowPeriod(period == ListPeriod::Period ? m_choice->From() : QDate(),
                        period == ListPeriod::Period ? m_choice->To() : QDate());
    bool open = false;
    if (IsProductList(number)) {
        PrepareListData(m_dm, number);
        m_dm.queProducts->SetUnidirectional(false);
        open = m_dm.queProducts->Open();
    } else {
        DocumentListRequest request;
        request.number = number;
        request.contact = m_options.contact;
        request.period = period;
        request.from = m_choice->From();
        request.to = m_choice->To();
        request.sortColumn = m_sortColumn;
        request.descending = m_descending;
        open = OpenDocumentList(m_dm, request);
    }
    TQuery* query = Query();
    if (open) {
        m_model = new TDataSetModel(query, this);
        m_grid->setModel(m_model);
        RestoreColumns();
        // Totals are computed from the opened query for this list number and shown in the label; a
        // failed open clears them.
        m_totals = ComputeListTotals(*query, number, m_totalsContext);
        m_totalsLabel->setText(ListTotalsLabel(m_totals, number, m_totalsContext));
    } else {
        m_totals = {};
        m_totalsLabel->clear();
    }
    // The totals panel is hidden for choice 0, except on product lists.
    m_totalsPanel->setVisible(m_choice->Choice() != 0 || IsProductList(number));
    const int rows = open ? query->RecordCount() : 0;
    m_add->setEnabled(number == 178 && rows >= 1);
    // Adding one note needs at least one row on list 178, and adding all needs more than one;
    // AddDeliveryNotes checks the same list number.
    m_addAll->setEnabled(number == 178 && rows > 1);
    m_graph->setVisible(ShowsGraph(number));
    m_graph->setEnabled(rows > 0);
    m_print->setEnabled(rows > 0);
    m_export->setEnabled(rows > 0);
    ShowTitle();
    // True only when the list has rows.
    return rows > 0;
}

TfrmGraph* TdlInvDocs::ShowGraph()
{
    TQuery* query = Query();
    // Returns null without a window when the list has no graph, no model or no rows.
    if (!ShowsGraph(m_number) || !m_model || !query->Active() || query->IsEmpty())
        return nullptr;
    const GraphData data = GraphDataOfList(*query, m_number, m_title, m_totalsLabel->text());
    auto* window = new TfrmGraph(data, this);
    // The graph window deletes itself on close; the returned pointer is valid only until then.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

void TdlInvDocs::PrintList()
{
    // Nothing prints without rows or a print callback, and cancelling the template choice stops it
    // too.
    if (!m_model || Query()->IsEmpty() || !printList)
        return;
    QString name;
    if (!ChooseTemplate(tkReport, TemplateListNumber(m_number), false, &name, Translate(NL("Factuurlijsten sjablonen"))))
        return;
    printList(name, m_number);
    // The product lists are prepared again for the print, which closes the window's query.
    if (!Query()->Active())
        Rebuild();
}

void TdlInvDocs::ShowTitle()
{
    // Only per-contact lists and list 77 put the contact name in the title. Dates are written
    // dd/MM/yyyy and only for the period option.
    const bool oneContact = IsPerContactList(m_number) || m_number == 77;
    const bool period = m_choice->Period() == ListPeriod::Period;
    m_title = ListTitle(m_number, oneContact ? m_options.contactName : QString(),
                        period ? m_choice->From().toString(QStringLiteral("dd/MM/yyyy")) : QString(),
                        period ? m_choice->To().toString(QStringLiteral("dd/MM/yyyy")) : QString());
    // While a type-ahead search runs, the window title shows the typed text instead.
    setWindowTitle(m_typed.isEmpty() ? m_title : m_typed);
}

void TdlInvDocs::SortByColumn(int column)
{
    if (!m_model || column < 0 || column >= m_model->columnCount())
        return;
    const QString name = m_model->Columns().value(column);
    if (name.isEmpty())
        return;
    // The same title again sorts the other way.
    m_descending = name.compare(m_sortColumn, Qt::CaseInsensitive) == 0 && !m_descending;
    m_sortColumn = name;
    Rebuild();
}

void TdlInvDocs::ActivateRow(int row)
{
    TQuery* query = Query();
    // MoveTo puts the query on the clicked row, so the field reads below see that record.
    if (!m_model || row < 0 || !m_model->MoveTo(row))
        return;
    // Product lists and list 69 open a product. List 69 reads its product id from FL_PID, the
    // others from P_ID.
    if (IsProductList(m_number) || m_number == 69) {
        TField* product = query->FindField(m_number == 69 ? QStringLiteral("FL_PID") : QStringLiteral("P_ID"));
        if (product && !product->IsNull() && openProduct)
            openProduct(product->AsLargeInt());
        return;
    }
    if (!OpensDocumentOnDoubleClick(m_number))
        return;
    // By F_ID: numbers repeat across types and suppliers.
    TField* id = query->FindField(QStringLiteral("F_ID"));
    if (id && !id->IsNull() && openDocument)
        openDocument(id->AsLargeInt());
}

void TdlInvDocs::TypeAhead(const QString& text)
{
    const int column = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : 0;
    TField* field = m_model ? m_model->FieldOfColumn(column) : nullptr;
    if (!field)
        return;
    // The search text is cut to the field size minus one, or to 255 characters when the size is 1
    // or less. For example, a 20-character field keeps 19 characters.
    const int limit = field->Size() > 1 ? field->Size() - 1 : 255;
    m_typed = text.left(limit);
    setWindowTitle(m_typed.isEmpty() ? m_title : m_typed);
    // An empty search restores the title and moves nothing.
    if (m_typed.isEmpty())
        return;
    const int rows = m_model->rowCount();
    // The first row whose text in the current column starts with the typed text, ignoring case,
    // becomes current; with no match the selection stays.
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = m_model->index(row, column);
        if (m_model->data(index).toString().startsWith(m_typed, Qt::CaseInsensitive)) {
            m_grid->setCurrentIndex(index);
            m_grid->scrollTo(index);
            return;
        }
    }
}

bool TdlInvDocs::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Backspace) {
            // Backspace removes the last typed character and searches again.
            TypeAhead(m_typed.left(m_typed.size() - 1));
            return true;
        }
        if (EndsTypeAhead(key->key())) {
            const bool typing = !m_typed.isEmpty();
            m_typed.clear();
            setWindowTitle(m_title);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            // Enter or Esc after typing only end the search; otherwise Enter opens the row
            // as a double-click does, and Esc closes the window.
            if (typing && (enter || key->key() == Qt::Key_Escape))
                return true;
            if (enter) {
                ActivateRow(m_grid->currentIndex().row());
                return true;
            }
            // Other ending keys such as arrows and Tab still move through the table after clearing
            // the search.
            return TfrmDefaultDialog::eventFilter(watched, event);
        }
        const QString text = key->text();
        // Printable text extends the search, Shift included; Ctrl and Alt combinations pass on as
        // shortcuts.
        if (!text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            TypeAhead(m_typed + text);
            return true;
        }
    }
    return TfrmDefaultDialog::eventFilter(watched, event);
}

void TdlInvDocs::AddDeliveryNotes(bool all)
{
    // Notes are added only on list 178 in a dialog opened for an invoice.
    if (m_number != 178 || m_options.invoiceId == 0 || !m_model)
        return;
    TQuery* query = Query();
    QList<DeliveryNoteEntry> notes;
    // Each note is the query's current record: its F_ID, and a caption of F_FACNR and F_FACDATE
    // joined by a space.
    const auto noteOfCurrent = [&] {
        DeliveryNoteEntry note;
        note.id = query->FieldByName(QStringLiteral("F_ID"))->AsInteger();
        note.caption = query->FieldByName(QStringLiteral("F_FACNR"))->AsString() + QLatin1Char(' ')
                       + query->FieldByName(QStringLiteral("F_FACDATE"))->AsString();
        return note;
    };
    if (all) {
        for (int row = 0; row < m_model->rowCount(); ++row) {
            // Walking every row with MoveTo moves the query's current record along.
            m_model->MoveTo(row);
            notes.append(noteOfCurrent());
        }
    } else {
        // Without a current index, the first row is taken.
        const int row = m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : 0;
        if (!m_model->MoveTo(row))
            return;
        notes.append(noteOfCurrent());
    }
    QString error;
    const FactuurSetup setup = ReadFactuurSetup(OvraIni(), m_dm.DataFolder());
    if (!AddDeliveryNotesToInvoice(*m_dm.Database(), setup, m_options.invoiceId, notes, &error)) {
        // On failure the error is shown and the dialog stays open; nothing is reported as added.
        ShowNotice(error, false);
        return;
    }
    // The caller is told first, then the dialog closes as accepted.
    if (deliveryNotesAdded)
        deliveryNotesAdded();
    accept();
}

void TdlInvDocs::SaveColumns()
{
    if (!m_model || m_model->columnCount() == 0)
        return;
    QStringList widths;
    for (int c = 0; c < m_model->columnCount(); ++c)
        widths.append(m_model->Columns().value(c) + QLatin1Char(':') + QString::number(m_grid->columnWidth(c)));
    // Stored as name:width pairs joined by commas under dlInvDocs<group>.columns, for example
    // "F_FACNR:80,F_FACDATE:95".
    WritePairs(ScreenIni(), {QStringLiteral("dlInvDocs%1.columns").arg(m_group)}, {widths.join(QLatin1Char(','))});
}

void TdlInvDocs::RestoreColumns()
{
    const QStringList stored =
        ReadPair(ScreenIni(), QStringLiteral("dlInvDocs%1.columns").arg(m_group)).split(QLatin1Char(','), Qt::SkipEmptyParts);
    QHash<QString, int> widths;
    for (const QString& entry : stored) {
        // The split is at the last colon, so a column name holding a colon still parses; entries
        // without a name are skipped.
        const int colon = entry.lastIndexOf(QLatin1Char(':'));
        if (colon > 0)
            widths.insert(entry.left(colon).toLower(), entry.mid(colon + 1).toInt());
    }
    const QStringList columns = m_model->Columns();
    for (int c = 0; c < columns.size(); ++c) {
        const int width = widths.value(columns.at(c).toLower(), 0);
        // Unknown columns and widths of 0 keep the view's default width.
        if (width > 0)
            m_grid->setColumnWidth(c, width);
    }
}

void TdlInvDocs::hideEvent(QHideEvent* event)
{
    // Only hides the program asks for, such as closing, save the widths; spontaneous hides come
    // from the window system.
    if (!event->spontaneous())
        SaveColumns();
    TfrmDefaultDialog::hideEvent(event);
}

// ---------------------------------------------------------------------------------------------

TdlDocsSel::TdlDocsSel(int listNumber, qint64 contact, QWidget* parent) : TfrmDefaultDialog(parent), m_contact(contact)
{
    setObjectName(QStringLiteral("dlDocsSel"));
    setWindowTitle(Translate(NL("Selectie van documenten")));
    auto* layout = new QVBoxLayout(this);
    m_choice = new TDocListChoice(this);
    // The contact flag is set before the list number, so the scope rules already know whether one
    // contact is allowed.
    m_choice->SetHasContact(contact > 0);
    m_choice->SetListNumber(listNumber);
    layout->addWidget(m_choice);
    layout->addWidget(OkCancelButtons(this));
}

void TdlDocsSel::accept()
{
    if (m_choice->Period() == ListPeriod::Period) {
        const QString error = PeriodError(m_choice->From(), m_choice->To());
        if (!error.isEmpty()) {
            ShowNotice(error, false);
            // An invalid period is reported and the dialog stays open.
            return;
        }
    }
    // List number 0 keeps the dialog open without a message.
    if (m_choice->ListNumber() == 0)
        return;
    TfrmDefaultDialog::accept();
}
