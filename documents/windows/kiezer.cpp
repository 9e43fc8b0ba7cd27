/*
 * A modal chooser that opens its own table (picked by the mode), shows it in a grid through a
 * dataset model and returns the first field of the chosen record as its result. The constructor
 * builds the widgets, then opens the table and lays out the columns from the saved ".grw" file.
 * The table's current record and the grid's current row are kept in step in both directions: model
 * row changes call FollowCurrentRecord, and grid row changes call MoveTo. A header click reorders
 * the table and sets m_sortColumn, which is also the column that quick search looks in. Choose
 * resets the result, runs the dialog and returns the identifier, kNewRecord or 0.
 */
#include "documents/windows/kiezer.h"

#include "data/engine/datasetmodel.h"
#include "data/engine/table.h"
#include "data/explorercolumns.h"
#include "data/quicksearch.h"
#include "foundation/messages.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Upper bound on a column's width, used both when reconciling the loaded layout and when writing
// it back.
constexpr int kMaxColumnWidth = 300;

} // namespace

TdlKiezer::TdlKiezer(TDatabase& db, const QString& administrationFolder, Mode mode, int callerModule, QWidget* parent)
    : TfrmDefaultDialog(parent), m_db(db), m_folder(administrationFolder), m_mode(mode)
{
    // Placed per mode: "dlKiezer4" in "screen.ini".
    setObjectName(QStringLiteral("dlKiezer%1").arg(int(mode)));
    setWindowTitle(CaptionOf(mode, callerModule));
    // Only Contacts and Products get a default index; Postcodes and Documents open with the
    // table's own order, and SortBy then has no standard order to fall back to.
    switch (mode) {
    case Postcodes:
        m_tableName = QStringLiteral("shared.Post");
        break;
    case Contacts:
        m_tableName = QStringLiteral("Adressen");
        m_defaultIndex = QStringLiteral("iadr5");
        break;
    case Products:
    case ProductsToo:
        m_tableName = QStringLiteral("Products");
        m_defaultIndex = QStringLiteral("iadr1");
        break;
    case Documents:
        m_tableName = QStringLiteral("factuur");
        break;
    }
    // BuildWindow must come first because OpenTable sets the model on m_grid and connects to the
    // grid's selection model.
    BuildWindow();
    OpenTable();
}

TdlKiezer::~TdlKiezer() = default;

QString TdlKiezer::CaptionOf(Mode mode, int callerModule)
{
    switch (mode) {
    case Postcodes:
        return Translate(NL("Postcodes"));
    case Contacts:
        // callerModule changes the caption only in Contacts mode: 6 and 7 give specific prompts,
        // and any other value gives the plain title.
        if (callerModule == 6)
            return Translate(NL("Kies de leverancier voor dit product"));
        if (callerModule == 7)
            return Translate(NL("Kies het contact voor dit document"));
        return Translate(NL("Contacten"));
    case Products:
    case ProductsToo:
        return Translate(NL("Producten"));
    case Documents:
        return Translate(NL("Documenten"));
    }
    // Reached only for a mode value outside the enumerators.
    return QString();
}

void TdlKiezer::BuildWindow()
{
    resize(760, 480);
    auto* column = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    m_fields = new QListWidget(this);
    m_fields->setObjectName(QStringLiteral("LBVelden"));
    m_fields->setFixedWidth(150);
    body->addWidget(m_fields);

    auto* right = new QVBoxLayout;
    m_searchCaption = new QLabel(this);
    m_searchCaption->setObjectName(QStringLiteral("labSnelzoeken"));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("edSearch"));
    // Both the search box and the grid are filtered so that eventFilter can handle Enter and the
    // arrow keys before the widgets see them.
    m_search->installEventFilter(this);
    right->addWidget(m_searchCaption);
    right->addWidget(m_search);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(18);
    m_grid->installEventFilter(this);
    right->addWidget(m_grid, 1);
    body->addLayout(right, 1);
    column->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    m_new = new QPushButton(Translate(NL("Nieuw")), this);
    m_new->setObjectName(QStringLiteral("btnNieuw"));
    // "Nieuw" is offered only when choosing contacts.
    m_new->setVisible(m_mode == Contacts);
    m_ok = new QPushButton(Translate(NL("OK")), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(Translate(NL("Annuleren")), this);
    cancel->setObjectName(QStringLiteral("btnAnnuleren"));
    buttons->addWidget(m_new);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &TdlKiezer::Accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Closes as accepted with kNewRecord as the result, without reading any record.
    connect(m_new, &QPushButton::clicked, this, [this] {
        m_result = kNewRecord;
        QDialog::done(QDialog::Accepted);
    });
    connect(m_search, &QLineEdit::textEdited, this, &TdlKiezer::SearchEdited);
    connect(m_grid, &QTableView::doubleClicked, this, &TdlKiezer::Accept);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TdlKiezer::SortBy);
    // List row i stands for grid column i, because ApplyColumns fills the list in the model's
    // column order.
    connect(m_fields, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int column = m_fields->row(item);
        m_grid->setColumnHidden(column, item->checkState() != Qt::Checked);
    });
}

void TdlKiezer::OpenTable()
{
    // A table of its own, so that moving through the grid does not move any other dataset on the
    // same table.
    m_table = std::make_unique<TTable>();
    m_table->SetDatabase(&m_db);
    m_table->SetTableName(m_tableName);
    if (!m_defaultIndex.isEmpty())
        m_table->SetIndexName(m_defaultIndex);
    m_table->Open();
    m_model = new TDataSetModel(m_table.get(), this);
    m_grid->setModel(m_model);
    // The model reports a move of the table's record, for example after a Locate or a quick
    // search, and the grid selection follows it.
    connect(m_model, &TDataSetModel::currentRowChanged, this, [this](int) { FollowCurrentRecord(); });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // RecNo is 1-based and grid rows are 0-based, so row 4 matches RecNo 5. The table
                // is moved only when they differ, which keeps this from looping with
                // FollowCurrentRecord.
                if (current.isValid() && current.row() + 1 != m_table->RecNo())
                    m_model->MoveTo(current.row());
            });
    ApplyColumns();
    FollowCurrentRecord();
}

QString TdlKiezer::ColumnsFile() const
{
    // The folder is joined without a separator, so it must end with one. For example, "adm/" with
    // "shared.Post" gives "adm/Post.grw".
    return m_folder + QString(m_tableName).remove(QStringLiteral("shared.")) + QStringLiteral(".grw");
}

void TdlKiezer::ApplyColumns()
{
    // A table that failed to open leaves the grid without columns.
    if (!m_table->Active())
        return;
    const QList<TExplorerColumn> columns =
        ReconcileExplorerColumns(LoadExplorerColumns(ColumnsFile()), *m_table, kMaxColumnWidth);
    QStringList names;
    for (const TExplorerColumn& column : columns)
        names.append(column.field);
    m_model->SetColumns(names);
    // Signals are blocked so that setting the check states does not fire the itemChanged handler
    // while the list and grid are being rebuilt.
    m_fields->blockSignals(true);
    m_fields->clear();
    for (int i = 0; i < columns.size(); ++i) {
        const TExplorerColumn& column = columns.at(i);
        auto* item = new QListWidgetItem(column.field, m_fields);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(column.visible ? Qt::Checked : Qt::Unchecked);
        m_grid->setColumnWidth(i, column.width);
        m_grid->setColumnHidden(i, !column.visible);
    }
    m_fields->blockSignals(false);
    // The sort column is the index's first field.
    const QStringList order = m_table->IndexFields();
    // This is a case-sensitive first guess: if the field is not found, indexOf gives -1, which is
    // clamped to column 0.
    m_sortColumn = order.isEmpty() ? 0 : std::max(0, int(names.indexOf(order.first())));
    // The case-insensitive pass overrides that guess, so an index field "NAAM" still selects a
    // column named "Naam". If several names match, the last one wins.
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(order.value(0), Qt::CaseInsensitive) == 0)
            m_sortColumn = i;
    }
    m_searchCaption->setText(FillPlaceholders(Translate(NL("Snelzoeken in <%s>")), {SearchColumn()}));
}

// The columns are written in on-screen order, so headers the user has dragged keep their new
// places next time.
void TdlKiezer::SaveColumns() const
{
    if (!m_model || m_folder.isEmpty())
        return;
    QList<TExplorerColumn> columns;
    const QStringList names = m_model->Columns();
    for (int visual = 0; visual < names.size(); ++visual) {
        // Visual position to logical column: if the user dragged column 3 to the front, visual 0
        // gives logical 3, and that column is written first.
        const int logical = m_grid->horizontalHeader()->logicalIndex(visual);
        TExplorerColumn column;
        column.field = names.value(logical);
        // A zero width is stored as 100, and any width is capped, so a 450-pixel column is saved
        // as 300.
        column.width = std::min(m_grid->columnWidth(logical) > 0 ? m_grid->columnWidth(logical) : 100, kMaxColumnWidth);
        column.visible = !m_grid->isColumnHidden(logical);
        // The flag marks the sort column in the saved layout.
        column.dark = logical == m_sortColumn;
        columns.append(column);
    }
    SaveExplorerColumns(ColumnsFile(), columns);
}

QString TdlKiezer::SearchColumn() const
{
    // Gives an empty name when there is no model or when m_sortColumn is out of range (for example
    // the initial -1), because value() then returns an empty string.
    const QStringList names = m_model ? m_model->Columns() : QStringList();
    return names.value(m_sortColumn);
}

void TdlKiezer::SortBy(int column)
{
    TField* field = m_model->FieldOfColumn(column);
    if (!field)
        return;
    // The current record's identifier is kept so that the same record can be selected again after
    // the order changes; an empty table gives 0.
    const qint64 id = m_table->IsEmpty() ? 0 : m_table->Field(0)->AsVariant().toLongLong();
    // An index on the column when there is one, else the chooser's standard order.
    if (!m_table->SetIndexFieldNames(field->FieldName()) && !m_defaultIndex.isEmpty())
        m_table->SetIndexName(m_defaultIndex);
    const QStringList order = m_table->IndexFields();
    // The clicked column is the first choice, but if the table ended up ordered by another index,
    // the column of that index's first field replaces it. This keeps the caption and quick search
    // on the column that really drives the order.
    m_sortColumn = column;
    if (!order.isEmpty()) {
        for (int i = 0; i < m_model->columnCount(); ++i) {
            if (m_model->Columns().value(i).compare(order.first(), Qt::CaseInsensitive) == 0)
                m_sortColumn = i;
        }
    }
    m_searchCaption->setText(FillPlaceholders(Translate(NL("Snelzoeken in <%s>")), {SearchColumn()}));
    // An identifier of 0 means there was no record to return to.
    if (id != 0)
        Locate(id);
}

bool TdlKiezer::SortByField(const QString& field)
{
    const QStringList names = m_model ? m_model->Columns() : QStringList();
    for (int column = 0; column < names.size(); ++column) {
        // The match is case-insensitive and the first match is used.
        if (names.at(column).compare(field, Qt::CaseInsensitive) == 0) {
            SortBy(column);
            return true;
        }
    }
    return false;
}

bool TdlKiezer::Locate(qint64 id)
{
    // Without an open table, or without a first field to match on, there is nothing to search.
    if (!m_table->Active() || m_table->FieldCount() == 0)
        return false;
    const bool found = m_table->Locate(m_table->Field(0)->FieldName(), QVariant(id));
    // The grid is synced even when the identifier is not found, so it shows wherever the table
    // stopped.
    FollowCurrentRecord();
    return found;
}

void TdlKiezer::SearchEdited(const QString& text)
{
    // Clearing the box does not search, but the grid is still synced to the table.
    if (!text.isEmpty())
        QuickSearchLocate(*m_table, SearchColumn(), text);
    FollowCurrentRecord();
}

void TdlKiezer::FollowCurrentRecord()
{
    if (!m_table->Active() || m_table->IsEmpty())
        return;
    const int row = m_table->RecNo() - 1;
    const QModelIndex current = m_grid->currentIndex();
    // The grid is already on the record, so nothing is done; this also ends the loop with the
    // selection handler in OpenTable.
    if (current.row() == row)
        return;
    // The column the user is in is kept; without one, the sort column is used, clamped to 0 when
    // it is still -1.
    const int column = current.isValid() ? current.column() : std::max(m_sortColumn, 0);
    const QModelIndex target = m_model->index(row, column);
    m_grid->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_grid->scrollTo(target);
}

bool TdlKiezer::IsOpen() const
{
    return m_table && m_table->Active();
}

void TdlKiezer::Accept()
{
    // An empty or closed table leaves nothing to choose, so the dialog is cancelled and the result
    // becomes 0.
    if (!m_table->Active() || m_table->IsEmpty()) {
        ShowNotice(NL("Er kan niets gekozen worden!"));
        reject();
        return;
    }
    m_result = m_table->Field(0)->AsVariant().toLongLong();
    QDialog::done(QDialog::Accepted);
}

void TdlKiezer::done(int result)
{
    // Any close other than an accept zeroes the result, so Cancel and the window's close button
    // both return 0.
    if (result != QDialog::Accepted)
        m_result = 0;
    // The column layout is saved on every close that passes through here.
    SaveColumns();
    TfrmDefaultDialog::done(result);
}

qint64 TdlKiezer::Choose()
{
    // The result is reset so that a dialog reused for a second Choose does not return the previous
    // choice.
    m_result = 0;
    m_search->setFocus();
    exec();
    return m_result;
}

bool TdlKiezer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == m_search) {
            // Enter in the search box clears the search text and is consumed, so it does not reach
            // the edit or press the default OK button.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                m_search->clear();
                return true;
            }
            // Up and Down move focus to the grid, but the key is not consumed.
            if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
                m_grid->setFocus();
                return false;
            }
        } else if (watched == m_grid && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            Accept();
            return true;
        }
    }
    return TfrmDefaultDialog::eventFilter(watched, event);
}
