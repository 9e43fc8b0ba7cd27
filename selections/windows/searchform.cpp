/*
 * Builds a modal dialog of TSearchConditions::kRows condition rows, each with a field list, an
 * operator list, a text edit or date picker and a clear button, joined by AND or OR. In search
 * use, the first constructor restores the context's saved conditions. Search turns Conditions()
 * into a request for BuildSearchQuery and opens a paged query whose first column is the view's
 * identifier. The grid's current row hands that identifier to setup.locate. done writes the
 * conditions back. In editing use, Search only checks that the conditions convert to SQL and then
 * accepts, so the caller reads Conditions(). The form grows from kClosedHeight to kOpenHeight when
 * records are found.
 */
#include "selections/windows/searchform.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

#include "data/engine/dataset.h"
#include "data/engine/datasetmodel.h"
#include "data/engine/engine_pagedquery.h"
#include "data/engine/engine_rows.h"
#include "data/engine/engine_statement.h"
#include "data/savedsearches.h"
#include "foundation/dates.h"
#include "foundation/messages.h"
#include "foundation/numbers.h"
#include "foundation/textfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "foundation/widgets/bledit.h"
#include "selections/condition.h"
#include "selections/searchquery.h"
#include "selections/storesearchresult.h"
#include "selections/windows/valuevalidator.h"

namespace {

// Upper bound applied to each result column after resizeColumnsToContents, so one long value
// cannot push the other columns out of view.
const int kMaxColumnWidth = 300;
const int kFormWidth = 660;
// Display format of the date pickers only; a date condition's stored text comes from DateTextOf.
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// Contexts whose search is limited to the active selection, whose caption and count mention it,
// and which call resultFound and may show the save button.
bool IsSelectionContext(int context)
{
    return context == scContacts || context == scProducts;
}

// Quotes each dot-separated part on its own. For example, "a.b" becomes QuoteIdentifier("a") + "."
// + QuoteIdentifier("b"), not one quoted name containing a dot.
QString QuotedTable(const QString& table)
{
    QStringList parts = table.split(QLatin1Char('.'));
    for (QString& part : parts)
        part = QuoteIdentifier(part);
    return parts.join(QLatin1Char('.'));
}

} // namespace

int OpenSearch(QWidget* parent, const TSearchSetup& setup)
{
    // Ends the view's pending edit before the form reads the database, as TSearchSetup::view
    // describes.
    if (setup.view)
        setup.view->CheckBrowseMode();
    TfrmZoeken form(setup, parent);
    return form.exec();
}

QString EditSelectionConditions(QWidget* parent, const QString& selectionName, const QString& filterString,
                                const QList<TSearchField>& fields)
{
    TfrmZoeken form(fields, selectionName, filterString, parent);
    // Only an accepted dialog yields a new filter string; cancel or close returns the given one.
    // done never saves in editing use.
    return form.exec() == QDialog::Accepted ? FilterStringOf(form.Conditions()) : filterString;
}

// The field list and identifier must be set before Build, because FillFieldLists fills the combos
// from m_fields. SetConditions must come after Build, because it needs the combos. Without a view,
// both stay empty.
TfrmZoeken::TfrmZoeken(const TSearchSetup& setup, QWidget* parent) : QDialog(parent), m_setup(setup)
{
    if (m_setup.table.isEmpty())
        m_setup.table = SearchTableOf(m_setup.context);
    if (m_setup.view) {
        m_fields = SearchFieldList(*m_setup.view, true);
        if (m_setup.view->FieldCount() > 0)
            m_identifier = m_setup.view->Field(0)->FieldName();
    }
    Build();
    // Rows are matched by field name, so saved conditions naming fields this view no longer has
    // come back as empty rows.
    SetConditions(LoadSavedConditions(m_setup.adminIni, m_setup.context, m_fields));
    setWindowTitle(SearchCaption());
    // Placed last, because Place centres on the width set in Build.
    Place();
}

// m_editing is set in the initialiser, before Build reads it for the default button's text and the
// cancel button's visibility. m_setup keeps its defaults, so no database, view or callbacks are
// set.
TfrmZoeken::TfrmZoeken(const QList<TSearchField>& fields, const QString& selectionName, const QString& filterString,
                       QWidget* parent)
    : QDialog(parent), m_editing(true)
{
    // A dynamic selection's condition names no memo field and not every text field at once.
    for (const TSearchField& field : fields)
        if (field.type != sfMemo && field.type != sfAllText)
            m_fields.append(field);
    m_setup.activeSelectionName = selectionName;
    Build();
    TSearchConditions conditions = ParseFilterString(filterString, m_fields);
    // An empty or unreadable filter string still opens with rows prefilled by DefaultConditions.
    if (!conditions.HasRows())
        conditions = DefaultConditions(m_fields, 4);
    SetConditions(conditions);
    setWindowTitle(SearchCaption());
    Place();
}

TfrmZoeken::~TfrmZoeken() = default;

// Creates every widget once. A row's value edit and date picker share grid cell (i, 2), and
// ShowValueInput decides which one is visible. Signals are wired per row index, and the paged
// query and model are attached last.
void TfrmZoeken::Build()
{
    setObjectName(QStringLiteral("frmZoeken"));
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(6, 6, 6, 6);
    top->setSpacing(4);
    auto* upper = new QHBoxLayout;
    top->addLayout(upper);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(3);
    grid->setHorizontalSpacing(4);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 3);
    for (int i = 0; i < TSearchConditions::kRows; ++i) {
        Row& row = m_rows[size_t(i)];
        const QString n = QString::number(i + 1);
        row.field = new QComboBox(this);
        row.field->setObjectName(QStringLiteral("cbVeld") + n);
        row.field->setMaxVisibleItems(20);
        row.op = new QComboBox(this);
        row.op->setObjectName(QStringLiteral("cbExpr") + n);
        row.value = new TBlEdit(this);
        row.value->setObjectName(QStringLiteral("MaskEdit") + n);
        row.value->SetEnterLikeTab(false);  // Enter searches
        // The validator keeps a pointer to row.type, so it follows later field changes without
        // being replaced. m_rows is a std::array member, so that address stays fixed for the
        // form's lifetime.
        row.value->setValidator(new TValueValidator(&row.type, row.value));
        row.date = new QDateEdit(this);
        row.date->setObjectName(QStringLiteral("dtp") + n);
        row.date->setCalendarPopup(true);
        row.date->setDisplayFormat(kDateFormat);
        row.date->setDate(QDate::currentDate());
        row.date->hide();
        row.clean = new QToolButton(this);
        row.clean->setObjectName(QStringLiteral("btnclean") + n);
        row.clean->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
        row.clean->setToolTip(Translate(NL("Rij wissen")));
        row.clean->setAutoRaise(true);
        grid->addWidget(row.field, i, 0);
        grid->addWidget(row.op, i, 1);
        grid->addWidget(row.value, i, 2);
        grid->addWidget(row.date, i, 2);
        grid->addWidget(row.clean, i, 3);
        // Only rows after the first get the filter, because eventFilter's Delete handling starts
        // at index 1; the first row cannot be emptied by Delete.
        if (i > 0) {
            row.field->installEventFilter(this);
            row.op->installEventFilter(this);
        }
        connect(row.field, &QComboBox::currentIndexChanged, this, [this, i] { OnFieldChosen(i); });
        connect(row.clean, &QToolButton::clicked, this, [this, i] { ClearRow(i); });
    }
    upper->addLayout(grid, 1);

    auto* side = new QVBoxLayout;
    side->setSpacing(3);
    m_and = new QRadioButton(Translate(NL("EN")), this);
    m_and->setObjectName(QStringLiteral("rbAND"));
    m_and->setChecked(true);
    m_or = new QRadioButton(Translate(NL("OF")), this);
    m_or->setObjectName(QStringLiteral("rbOR"));
    auto* join = new QHBoxLayout;
    join->addWidget(m_and);
    join->addWidget(m_or);
    side->addLayout(join);
    side->addStretch(1);
    m_search = new QPushButton(m_editing ? Translate(NL("Ok")) : Translate(NL("Zoeken")), this);
    m_search->setObjectName(QStringLiteral("btn_search"));
    // The search button is the only default, so Enter in a value edit searches. The other buttons
    // turn autoDefault off so that focus does not move the default to them.
    m_search->setDefault(true);
    side->addWidget(m_search);
    m_save = new QPushButton(Translate(NL("Opslaan")), this);
    m_save->setObjectName(QStringLiteral("btn_save"));
    m_save->setAutoDefault(false);
    // Shown again only by ShowResult, after records are found in a selection context that has an
    // openWizard callback.
    m_save->hide();
    side->addWidget(m_save);
    m_cancel = new QPushButton(Translate(NL("Annuleren")), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setAutoDefault(false);
    m_cancel->setVisible(m_editing);
    side->addWidget(m_cancel);
    upper->addLayout(side);
    connect(m_search, &QPushButton::clicked, this, &TfrmZoeken::OnSearchButton);
    connect(m_save, &QPushButton::clicked, this, &TfrmZoeken::OpenWizard);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_resultPanel = new QFrame(this);
    m_resultPanel->setObjectName(QStringLiteral("pnlResult"));
    auto* resultLayout = new QVBoxLayout(m_resultPanel);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    m_grid = new QTableView(m_resultPanel);
    m_grid->setObjectName(QStringLiteral("dbgrZoeken"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    // Row height is the font height plus 6 pixels.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    // Column widths come from the rows on screen only.
    m_grid->verticalHeader()->setResizeContentsPrecision(0);
    m_grid->horizontalHeader()->setResizeContentsPrecision(0);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    // Lets eventFilter catch Enter on the grid before the default search button runs again.
    m_grid->installEventFilter(this);
    resultLayout->addWidget(m_grid);
    m_resultPanel->hide();
    top->addWidget(m_resultPanel, 1);

    m_result = new TPagedQuery(this);
    m_result->setObjectName(QStringLiteral("qryZoeken"));
    m_result->SetDatabase(m_setup.database);
    // setModel has to come first: the grid's selection model used in the next connect exists only
    // after it.
    m_model = new TDataSetModel(m_result, this);
    m_grid->setModel(m_model);
    // Moving the current row by keyboard or click locates the record at once. A double click
    // locates again even when the row is already current.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    LocateRow(current.row());
            });
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { LocateRow(index.row()); });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmZoeken::OnTitleClicked);

    FillFieldLists();
    ChainTabOrder();
    resize(kFormWidth, kClosedHeight);
}

// Signals are blocked, so clear() and setCurrentIndex(-1) do not reach OnFieldChosen.
// ShowValueInput is called directly instead. sfAllText is offered only in the first row.
void TfrmZoeken::FillFieldLists()
{
    for (int i = 0; i < TSearchConditions::kRows; ++i) {
        QComboBox* box = m_rows[size_t(i)].field;
        const QSignalBlocker block(box);
        box->clear();
        for (const TSearchField& field : m_fields)
            if (field.type != sfAllText || i == 0)
                box->addItem(field.label, field.name);
        box->setCurrentIndex(-1);
        ShowValueInput(i);
    }
}

// Focus runs across each row, then down the rows, then through the side controls to the grid, in
// the order the widgets are listed.
void TfrmZoeken::ChainTabOrder()
{
    QList<QWidget*> chain;
    for (const Row& row : m_rows)
        chain << row.field << row.op << row.value << row.date << row.clean;
    chain << m_and << m_or << m_search << m_save << m_cancel << m_grid;
    for (int i = 1; i < chain.size(); ++i)
        setTabOrder(chain.at(i - 1), chain.at(i));
}

// Centres horizontally on the current width but vertically on kOpenHeight, since the form grows
// downward from its top-left corner. For example, with an available height of 1000 the top is at
// 262, and the opened form ends at 737.
void TfrmZoeken::Place()
{
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - kOpenHeight) / 2);
}

// The combo's item data holds the field name, so this finds the field by name. An empty row gives
// an empty name, and callers treat the result as null.
const TSearchField* TfrmZoeken::FieldOfRow(int row) const
{
    return FindSearchField(m_fields, m_rows[size_t(row)].field->currentData().toString());
}

// When both the old and the new field are yes/no, the operator list and its choice are kept;
// otherwise the list is rebuilt with its first operator chosen. The value is cleared only when the
// type changes, so switching between two text fields keeps the typed text. row.type is updated
// only after both comparisons.
void TfrmZoeken::OnFieldChosen(int i)
{
    Row& row = m_rows[size_t(i)];
    const TSearchField* field = FieldOfRow(i);
    const int type = field ? field->type : -1;
    // The yes/no list stays as it is for another yes/no field.
    if (!(type == sfYesNo && row.type == sfYesNo)) {
        row.op->clear();
        if (field) {
            row.op->addItems(OperatorNames(type));
            row.op->setCurrentIndex(0);
        }
    }
    if (type != row.type)
        row.value->clear();
    row.type = type;
    ShowValueInput(i);
}

// Date fields use the picker. A yes/no field has no value to type, so its edit is disabled.
// Without a field, the operator list is disabled too.
void TfrmZoeken::ShowValueInput(int i)
{
    Row& row = m_rows[size_t(i)];
    const bool date = row.type == sfDate;
    row.date->setVisible(date);
    row.value->setVisible(!date);
    row.value->setEnabled(row.type >= 0 && row.type != sfYesNo);
    row.op->setEnabled(row.type >= 0);
}

void TfrmZoeken::ClearRow(int i)
{
    Row& row = m_rows[size_t(i)];
    // Clearing the field index fires currentIndexChanged, and OnFieldChosen then empties the
    // operators and the value.
    if (i > 0) {
        row.field->setCurrentIndex(-1);
        return;
    }
    // Row 1 goes back to its last entry ("in alle tekstvelden" in search use), "bevat".
    row.field->setCurrentIndex(row.field->count() - 1);
    if (row.op->count() > 1)
        row.op->setCurrentIndex(1);
    row.value->clear();
}

// A row without a field leaves its slot at the default, so each row keeps its position. op is the
// index into OperatorNames for the row's type, not a name.
TSearchConditions TfrmZoeken::Conditions() const
{
    TSearchConditions conditions;
    for (int i = 0; i < TSearchConditions::kRows; ++i) {
        const Row& row = m_rows[size_t(i)];
        const TSearchField* field = FieldOfRow(i);
        if (!field)
            continue;
        TConditionRow& out = conditions.rows[size_t(i)];
        out.field = field->name;
        out.op = row.op->currentIndex();
        out.value = row.type == sfDate ? DateTextOf(row.date->date()) : row.value->text();
    }
    conditions.useAnd = !m_or->isChecked();
    return conditions;
}

void TfrmZoeken::SetConditions(const TSearchConditions& conditions)
{
    for (int i = 0; i < TSearchConditions::kRows; ++i) {
        Row& row = m_rows[size_t(i)];
        const TConditionRow& in = conditions.rows[size_t(i)];
        // findData with MatchFixedString compares names without regard to case.
        const int index = in.Used() ? row.field->findData(in.field, Qt::UserRole, Qt::MatchFixedString) : -1;
        // setCurrentIndex emits nothing when the index does not change, so OnFieldChosen is called
        // directly to rebuild the operators for this row.
        if (index == row.field->currentIndex())
            OnFieldChosen(i);
        else
            row.field->setCurrentIndex(index);
        if (index < 0)
            continue;
        // An operator index beyond the current list falls back to the first operator.
        row.op->setCurrentIndex(in.op < row.op->count() ? in.op : 0);
        if (row.type == sfDate) {
            const QDateTime moment = ParseDateLoose(in.value);
            // A date that does not parse shows today instead.
            row.date->setDate(moment.isValid() ? moment.date() : QDate::currentDate());
        } else {
            row.value->setText(in.value);
        }
    }
    (conditions.useAnd ? m_and : m_or)->setChecked(true);
}

void TfrmZoeken::OnSearchButton()
{
    Search();
}

// Returns -1 when the query cannot be built or opened. In editing use, it returns 0 after
// accepting.
int TfrmZoeken::Search()
{
    const TSearchConditions conditions = Conditions();
    if (m_editing) {
        // The conditions are stored: a value that does not read is refused now.
        TSqlCondition where;
        QString error;
        // The converted condition is thrown away; the call only refuses a value that cannot be
        // read before the dialog accepts.
        if (!ConditionsToSql(conditions, m_fields, QString(), true, &where, &error)) {
            ShowNotice(error, false);
            return -1;
        }
        accept();
        return 0;
    }
    TSearchRequest request;
    request.context = m_setup.context;
    request.table = m_setup.table;
    request.identifier = m_identifier;
    request.fields = m_fields;
    request.conditions = conditions;
    request.documentKind = m_setup.documentKind;
    // The active selection limits the search only in contexts 1 and 6.
    request.activeSelection = IsSelectionContext(m_setup.context) ? m_setup.activeSelection : 0;
    TSearchQuery query;
    QString error;
    if (!BuildSearchQuery(request, &query, &error)) {
        ShowNotice(error, false);
        return -1;
    }
    // Written before the query opens, so a query that fails is logged as well.
    WriteLogCopy(query.sql, query.where.values);

    // m_found is reset before opening, so a failed open leaves a count of 0 and Result or the
    // wizard cannot reuse an older search.
    m_found = TSearchResult();
    m_found.context = m_setup.context;
    m_found.table = m_setup.table;
    m_found.identifier = m_identifier;
    m_found.where = query.where;
    m_result->SetTableName(m_setup.table);
    // The identifier goes first, because SetResultColumns drops column 0 from the grid and
    // LocateRow reads it.
    m_result->SetColumns(QStringList{m_identifier} + query.columns);
    m_result->SetCondition(query.where);
    // Clears any order set earlier by a title click.
    m_result->SetOrderBy(QString());
    if (!OpenResult())
        return -1;
    m_found.count = m_result->RecordCount();
    ShowResult(m_found.count > 0);
    // The wizard opens by itself only when a callback exists and SearchWizardWanted agrees for
    // this count.
    if (m_setup.openWizard && SearchWizardWanted(m_setup.ovraIni, m_setup.context, m_found.count))
        OpenWizard();
    return m_found.count;
}

bool TfrmZoeken::OpenResult()
{
    if (!m_result->Open()) {
        // The engine's own message; the form stays open.
        ShowNotice(m_result->LastError(), false);
        m_found.count = 0;
        ShowResult(false);
        return false;
    }
    SetResultColumns();
    return true;
}

// Copies label, format, value list and alignment from the view's field of the same name. Result
// fields the view lacks keep the engine's defaults.
void TfrmZoeken::SetResultColumns()
{
    // Labels and formats as the module's table shows them.
    for (int i = 0; i < m_result->FieldCount(); ++i) {
        TField* field = m_result->Field(i);
        const TField* shown = m_setup.view ? m_setup.view->FindField(field->FieldName()) : nullptr;
        if (!shown)
            continue;
        field->SetDisplayLabel(shown->DisplayLabel());
        field->SetDisplayFormat(shown->DisplayFormat());
        field->SetDisplayValues(shown->DisplayValues());
        field->SetAlignment(shown->Alignment());
    }
    QStringList columns = m_result->FieldNames();
    // Grid column c therefore shows result field c + 1.
    columns.removeFirst();  // the identifier only finds the record
    m_model->SetColumns(columns);
}

void TfrmZoeken::ShowResult(bool found)
{
    // In selection contexts, a search that finds nothing shows the count against the view's
    // viewRecordCount.
    const int count = found ? m_result->RecordCount() : 0;
    if (found || !IsSelectionContext(m_setup.context))
        setWindowTitle(FillPlaceholders(Translate(NL("Aantal gevonden records: %d")), {QString::number(count)}));
    else
        setWindowTitle(FillPlaceholders(Translate(NL("Aantal gevonden records: %d van %d records")),
                                        {QString::number(count), QString::number(m_setup.viewRecordCount)}));
    if (!found) {
        m_save->hide();
        m_resultPanel->hide();
        layout()->activate();  // the hidden panel's minimum height goes at once
        resize(width(), kClosedHeight);
        return;
    }
    if (IsSelectionContext(m_setup.context)) {
        if (m_setup.resultFound)
            m_setup.resultFound();
        m_save->setVisible(bool(m_setup.openWizard));
    }
    m_resultPanel->show();
    // The layout is activated before resizing, so the newly shown panel's minimum height applies
    // before the new height is set.
    layout()->activate();
    resize(width(), kOpenHeight);
    m_grid->resizeColumnsToContents();
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_grid->setColumnWidth(c, qMin(m_grid->columnWidth(c), kMaxColumnWidth));
    // Making row 0 current fires currentRowChanged, which moves the module to the first found
    // record.
    m_grid->setCurrentIndex(m_model->index(0, 0));
}

// Sorting reopens the query with the same condition, so m_found.count is left as it is. Titles
// outside the model's column list do nothing, as does a click with no result.
void TfrmZoeken::OnTitleClicked(int section)
{
    const QString column = m_model->Columns().value(section);
    if (column.isEmpty() || m_found.count == 0)
        return;
    // The same conditions again, ordered by the column (the same title: unchanged).
    m_result->SetOrderBy(column);
    if (OpenResult())
        ShowResultRows();
}

void TfrmZoeken::ShowResultRows()
{
    m_grid->setCurrentIndex(m_model->index(0, 0));
}

// The row is checked against RecordCount. Column 0 of the stored values is the identifier, even
// though the grid does not show it.
void TfrmZoeken::LocateRow(int row)
{
    if (!m_setup.locate || row < 0 || row >= m_result->RecordCount())
        return;
    if (!m_setup.locate(m_result->StoredValueAt(row, 0)))
        ShowNotice(NL("Record niet gevonden!"));
}

int TfrmZoeken::ResultCount() const
{
    return m_found.count;
}

// The identifiers function captures the database pointer, the SQL and the bound values by copy,
// not the form. It can be called after the form closes, provided that pointer is still valid then.
// It returns an empty list without a database.
TSearchResult TfrmZoeken::Result() const
{
    TSearchResult result = m_found;
    TDatabase* db = m_setup.database;
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                            .arg(QuoteIdentifier(result.identifier), QuotedTable(result.table), result.where.sql);
    const QVariantList binds = result.where.values;
    result.identifiers = [db, sql, binds] {
        QVariantList ids;
        if (db)
            ForEachRow(*db, sql, binds, [&](const QVariantList& row) { ids.append(row.value(0)); });
        return ids;
    };
    return result;
}

// Does nothing before a successful search. A wizard that returns true closes the form through
// accept, which also saves the conditions.
void TfrmZoeken::OpenWizard()
{
    if (!m_setup.openWizard || m_found.count == 0)
        return;
    if (m_setup.openWizard(Result()))
        accept();
}

void TfrmZoeken::WriteLogCopy(const QString& sql, const QVariantList& binds) const
{
    // A copy for whoever reads the log; the search does not depend on it.
    if (!m_setup.programFolder.isEmpty())
        SaveTextFile(QDir(m_setup.programFolder).filePath(QStringLiteral("sql.text")), LoggedSql(sql, binds));
}

// Checked in this order: condition editing, the history context, an active selection in contexts 1
// and 6, and otherwise the module's plural name.
QString TfrmZoeken::SearchCaption() const
{
    if (m_editing)
        return FillPlaceholders(Translate(NL("Dynamische selectie voorwaarden voor <%s>")), {m_setup.activeSelectionName});
    if (m_setup.context == scHistory)
        return Translate(NL("Zoeken in alle historiekfiches"));
    if (IsSelectionContext(m_setup.context) && m_setup.activeSelection > 0)
        return FillPlaceholders(Translate(NL("Zoeken in selectie <%s>")), {m_setup.activeSelectionName.toUpper()});
    return FillPlaceholders(Translate(NL("Zoeken in alle %s")), {Translate(m_setup.pluralName).toUpper()});
}

// Every way of closing (accept, reject, Escape, the wizard) passes through done, so search
// conditions are saved however the form ends. Editing use never saves them.
void TfrmZoeken::done(int result)
{
    if (!m_editing && !m_setup.adminIni.isEmpty())
        SaveConditions(m_setup.adminIni, m_setup.context, Conditions());
    QDialog::done(result);
}

bool TfrmZoeken::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Enter is consumed here so that the default search button does not run the search again.
    if (watched == m_grid && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        // Enter on a result row moves the module to it; the search stays as it is.
        LocateRow(m_grid->currentIndex().row());
        return true;
    }
    // Delete on a row's field list empties the row through OnFieldChosen. On its operator list, it
    // leaves no operator chosen.
    if (key == Qt::Key_Delete) {
        for (int i = 1; i < TSearchConditions::kRows; ++i) {
            Row& row = m_rows[size_t(i)];
            if (watched == row.field || watched == row.op) {
                static_cast<QComboBox*>(watched)->setCurrentIndex(-1);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
