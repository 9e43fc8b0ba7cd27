/*
 * Builds the history dialog: a filter panel, hidden at first, beside a grid of Log entries, a note
 * editor under the grid, and a context menu. The dialog reads Log and Adressen through tables it
 * owns. TDataSetModel exposes those tables to the grid and to the contact combo; for the grid it
 * goes through THistoryGridModel, which turns the type into an icon. Every filter control calls
 * ApplyFilter. ApplyFilter saves any edited note, rewrites the Log filter and moves to the last
 * entry. m_syncing breaks the loop between the table's current row and the grid's current row, and
 * it stops memo updates made in code from setting m_noteChanged.
 */
#include "selections/windows/historywindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "data/engine/datasetmodel.h"
#include "data/engine/field.h"
#include "data/engine/table.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/translate.h"

namespace {

// The grid's columns: the hidden identifier, then what the user sees, with their widths.
enum Column { colId, colDate, colTime, colType, colData, colName };
// One grid column: the Log field it shows, its untranslated title and its smallest width in
// pixels.
struct GridColumn
{
    const char* field;
    QString title;
    int width;
};
const QList<GridColumn>& GridColumns()
{
    // Indexed by Column. The colId entry has no field because the constructor puts the setup's
    // idColumn first.
    static const QList<GridColumn> columns = {
        {"", QString(), 0},
        {"Datum", NL("Datum"), 58},
        {"Tijd", NL("Tijd"), 52},
        {"ltype", NL("Soort"), 32},
        {"ldata", NL("Data"), 148},
        {"BeNaam", NL("Bedrijf+Naam"), 240},
    };
    return columns;
}

// The entries as the grid shows them: translated titles, the type as its icon.
class THistoryGridModel : public QIdentityProxyModel
{
public:
    // The icon list is indexed by what HistoryTypeIcon returns for a stored type number.
    THistoryGridModel(const QList<QIcon>& icons, QObject* parent) : QIdentityProxyModel(parent), m_icons(icons) {}

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Only horizontal display titles come from GridColumns, translated on each request. Every
        // other section and role is passed to the source.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < GridColumns().size())
            return Translate(GridColumns().at(section).title);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The type column reads the stored number through EditRole and maps it to an icon; an
        // index outside the list gives no icon. Its display text is empty, so the number itself
        // never shows.
        if (index.column() == colType) {
            if (role == Qt::DecorationRole) {
                const int icon = HistoryTypeIcon(QIdentityProxyModel::data(index, Qt::EditRole).toInt());
                return icon >= 0 && icon < m_icons.size() ? QVariant(m_icons.at(icon)) : QVariant();
            }
            if (role == Qt::DisplayRole)
                return QVariant();
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    QList<QIcon> m_icons;
};

// The type's icon at the cell's right edge - 17, top + 1.
class TTypeIconDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cell's background and selection alone, then the icon in its place.
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QIcon icon = cell.icon;
        cell.icon = QIcon();
        // Without clearing HasDecoration the style would also reserve and draw the icon at its
        // usual left-hand place.
        cell.features &= ~QStyleOptionViewItem::HasDecoration;
        cell.text.clear();
        // Falls back to the application style when the option carries no widget.
        QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
        // A cell spanning x 100 to 131 gets its 16x16 icon at x 114 (131 - 17), one pixel below
        // its top.
        if (!icon.isNull())
            icon.paint(painter, QRect(option.rect.right() - 17, option.rect.top() + 1, 16, 16));
    }
};

// The caption is translated here, so callers pass the untranslated text.
QRadioButton* Radio(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QRadioButton(Translate(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

// Both tables exist before any widget or model that reads them is created. They stay closed until
// ShowCurrentContact opens them.
THistoriekII::THistoriekII(THistorySetup setup, QWidget* parent)
    : QDialog(parent), m_setup(std::move(setup)), m_log(std::make_unique<TTable>()),
      m_contactList(std::make_unique<TTable>())
{
    setObjectName(QStringLiteral("THistoriekII"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    resize(820, 520);

    m_log->setObjectName(QStringLiteral("tabHistoriek"));
    m_log->SetDatabase(m_setup.place.database);
    m_log->SetTableName(QStringLiteral("Log"));
    // ApplyFilter and AddNote both move to Last() in this Datum;Tijd index order.
    m_log->SetIndexFieldNames(QStringLiteral("Datum;Tijd"));
    m_contactList->setObjectName(QStringLiteral("tabHistoriekContacten"));
    m_contactList->SetDatabase(m_setup.place.database);
    m_contactList->SetTableName(QStringLiteral("Adressen"));
    m_contactList->SetIndexFieldNames(QStringLiteral("ComName"));
    // Only read, to fill the contact combo; the Log table is the one that gets edited.
    m_contactList->SetReadOnly(true);

    auto* layout = new QHBoxLayout(this);
    m_panFilter = BuildFilterPanel();
    // The "<>" tool button shows and hides the panel.
    m_panFilter->hide();
    layout->addWidget(m_panFilter);

    auto* right = new QVBoxLayout;
    auto* tools = new QHBoxLayout;
    m_sbResizeGrid = new QToolButton(this);
    m_sbResizeGrid->setObjectName(QStringLiteral("sbResizeGrid"));
    m_sbResizeGrid->setText(QStringLiteral("<>"));
    m_sbResizeGrid->setToolTip(Translate(NL("Filter")));
    connect(m_sbResizeGrid, &QToolButton::clicked, this, [this] { m_panFilter->setVisible(!m_panFilter->isVisible()); });
    m_sbSelectAll = new QToolButton(this);
    m_sbSelectAll->setObjectName(QStringLiteral("sbSelectAllContacts"));
    m_sbSelectAll->setText(QStringLiteral("*"));
    m_sbSelectAll->setToolTip(Translate(NL("Alles selecteren")));
    connect(m_sbSelectAll, &QToolButton::clicked, this, [this] {
        // Works as a toggle. When every row is already selected, the selection is cleared;
        // otherwise all rows are selected. With no rows, selectAll runs.
        const int rows = m_logModel->rowCount();
        if (rows > 0 && m_grid->selectionModel()->selectedRows().size() == rows)
            m_grid->clearSelection();
        else
            m_grid->selectAll();
    });
    tools->addWidget(m_sbResizeGrid);
    tools->addWidget(m_sbSelectAll);
    tools->addStretch();
    right->addLayout(tools);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("dbgHistoriek"));
    m_logModel = new TDataSetModel(m_log.get(), this);
    // The id column comes first and is hidden later by ShowCurrentContact. The other fields follow
    // in Column order, so the proxy's column numbers match the enum.
    QStringList fields{m_setup.place.idColumn};
    for (int i = colDate; i < GridColumns().size(); ++i)
        fields.append(QString::fromLatin1(GridColumns().at(i).field));
    m_logModel->SetColumns(fields);
    auto* gridModel = new THistoryGridModel(m_setup.smallIcons, this);
    gridModel->setSourceModel(m_logModel);
    m_grid->setModel(gridModel);
    m_grid->setItemDelegateForColumn(colType, new TTypeIconDelegate(m_grid));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->setDefaultSectionSize(18);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QTableView::customContextMenuRequested, this, [this](const QPoint& at) {
        // Enabling depends on the current entry and the chosen contact, so it is worked out again
        // just before each popup.
        UpdateEnabling();
        m_popup->popup(m_grid->viewport()->mapToGlobal(at));
    });
    connect(m_grid, &QTableView::clicked, this, [this] { OnEntryClicked(); });
    // Table to grid: when the table's current row moves, the grid selects the same row. m_syncing
    // makes the grid's own currentRowChanged handler return, so it does not move the table back or
    // save the note again. A row below zero is ignored.
    connect(m_logModel, &TDataSetModel::currentRowChanged, this, [this](int row) {
        if (m_syncing || row < 0)
            return;
        m_syncing = true;
        const QModelIndex target = m_grid->model()->index(row, colDate);
        m_grid->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_grid->scrollTo(target);
        m_syncing = false;
        ShowCurrentNote();
    });
    // Grid to table: a row chosen in the grid becomes the table's current record through
    // OnCurrentRowChanged.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { OnCurrentRowChanged(current.row()); });
    right->addWidget(m_grid, 3);

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("dbmNotitie"));
    m_memo->setToolTip(Translate(NL("Hier kunt u extra informatie van de log noteren.")));
    // Only edits made by the user mark the note changed, because ShowCurrentNote sets m_syncing
    // while it fills the memo.
    connect(m_memo, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_syncing)
            m_noteChanged = true;
    });
    right->addWidget(m_memo, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_btnSearch = new QPushButton(Translate(NL("Zoeken")), this);
    m_btnSearch->setObjectName(QStringLiteral("btnZoeken"));
    // "Zoeken" is enabled only when a search callback was given.
    m_btnSearch->setEnabled(bool(m_setup.openSearch));
    m_btnSearch->setAutoDefault(false);
    connect(m_btnSearch, &QPushButton::clicked, this, [this] {
        // A pending note is written first, so the search form sees the table with the note saved.
        PostNote();
        if (m_setup.openSearch)
            m_setup.openSearch(*m_log);
    });
    m_btnClose = new QPushButton(Translate(NL("Afsluiten")), this);
    m_btnClose->setObjectName(QStringLiteral("btnAnnuleren"));
    m_btnClose->setAutoDefault(false);
    // reject ends in done(), which saves the note and closes both tables.
    connect(m_btnClose, &QPushButton::clicked, this, &THistoriekII::reject);
    buttons->addWidget(m_btnSearch);
    buttons->addWidget(m_btnClose);
    right->addLayout(buttons);
    layout->addLayout(right, 1);

    BuildMenu();
}

// The models are QObject children and would otherwise be deleted by the QDialog base destructor.
// That runs after the unique_ptr members have already destroyed both tables, so the models are
// deleted here first.
THistoriekII::~THistoriekII()
{
    // The models go before the tables they read.
    delete m_logModel;
    delete m_contactModel;
}

// Builds the period, contact and type groups and connects each control to ApplyFilter. The
// defaults are no period, one contact and all types.
QWidget* THistoriekII::BuildFilterPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("panFilter"));
    panel->setFixedWidth(270);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);

    auto* period = new QGroupBox(Translate(NL("Periode")), panel);
    period->setObjectName(QStringLiteral("gbPeriode"));
    auto* periodLayout = new QGridLayout(period);
    m_rbNoPeriod = Radio(period, "rbGeenPeriode", NL("Geen periode"));
    m_rbPeriod = Radio(period, "rbPeriode", NL("Periode"));
    // Default checks are set before the toggled connections below, so building the panel never
    // runs ApplyFilter.
    m_rbNoPeriod->setChecked(true);
    // Both dates start at today; they take effect only while "Periode" is checked.
    m_dtp1 = new QDateEdit(QDate::currentDate(), period);
    m_dtp1->setObjectName(QStringLiteral("dtp1"));
    m_dtp1->setCalendarPopup(true);
    m_dtp1->setToolTip(Translate(NL("Begindatum")));
    m_dtp2 = new QDateEdit(QDate::currentDate(), period);
    m_dtp2->setObjectName(QStringLiteral("dtp2"));
    m_dtp2->setCalendarPopup(true);
    m_dtp2->setToolTip(Translate(NL("Einddatum")));
    m_sbRefresh = new QToolButton(period);
    m_sbRefresh->setObjectName(QStringLiteral("sbRefresh"));
    m_sbRefresh->setText(Translate(NL("Vernieuwen")));
    periodLayout->addWidget(m_rbNoPeriod, 0, 0, 1, 2);
    periodLayout->addWidget(m_rbPeriod, 1, 0, 1, 2);
    periodLayout->addWidget(m_dtp1, 2, 0);
    periodLayout->addWidget(m_dtp2, 2, 1);
    periodLayout->addWidget(m_sbRefresh, 3, 1);
    column->addWidget(period);

    auto* contacts = new QGroupBox(Translate(NL("Contacten")), panel);
    contacts->setObjectName(QStringLiteral("gbContacten"));
    auto* contactLayout = new QVBoxLayout(contacts);
    m_rbAllContacts = Radio(contacts, "rbAlleContacten", NL("Alle Contacten"));
    m_rbOneContact = Radio(contacts, "rbContact", NL("Contact"));
    m_rbOneContact->setChecked(true);
    m_cbContacts = new QComboBox(contacts);
    m_cbContacts->setObjectName(QStringLiteral("cbContacten"));
    m_cbContacts->setFixedWidth(250);
    m_cbContacts->setMaxVisibleItems(16);
    // Sized without measuring every contact: the list holds them all.
    m_cbContacts->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_cbContacts->setMinimumContentsLength(20);
    if (auto* view = qobject_cast<QListView*>(m_cbContacts->view()))
        view->setUniformItemSizes(true);
    // A drop-down list, not a pop-up over the current item: the pop-up measures every row.
    m_cbContacts->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    m_contactModel = new TDataSetModel(m_contactList.get(), this);
    // Column 1 shows ComName once ShowCurrentContact sets the columns to the id and ComName.
    // ChosenContact reads the id from column 0.
    m_cbContacts->setModel(m_contactModel);
    m_cbContacts->setModelColumn(1);
    contactLayout->addWidget(m_rbAllContacts);
    contactLayout->addWidget(m_rbOneContact);
    contactLayout->addWidget(m_cbContacts);
    column->addWidget(contacts);

    auto* types = new QGroupBox(Translate(NL("Soort")), panel);
    types->setObjectName(QStringLiteral("gbSoort"));
    auto* typeLayout = new QVBoxLayout(types);
    m_rbAllTypes = Radio(types, "rbAlleHistoriek", NL("Alle historiekfiches"));
    m_rbOneType = Radio(types, "rbSoort", NL("Soort"));
    m_rbAllTypes->setChecked(true);
    m_lbTypes = new QListWidget(types);
    m_lbTypes->setObjectName(QStringLiteral("lbSoort"));
    m_lbTypes->setIconSize(QSize(16, 16));
    // Each item keeps its type number in UserRole, which Filter and OnEntryClicked compare
    // against. An item gets an icon only when its index falls inside smallIcons.
    for (const THistoryTypeInfo& info : HistoryTypes()) {
        auto* item = new QListWidgetItem(Translate(info.text), m_lbTypes);
        item->setData(Qt::UserRole, info.type);
        item->setSizeHint(QSize(0, 17));
        if (info.icon < m_setup.smallIcons.size())
            item->setIcon(m_setup.smallIcons.at(info.icon));
    }
    // Stays disabled until "Soort" is checked; ApplyFilter enables it.
    m_lbTypes->setEnabled(false);
    typeLayout->addWidget(m_rbAllTypes);
    typeLayout->addWidget(m_rbOneType);
    typeLayout->addWidget(m_lbTypes);
    column->addWidget(types);
    column->addStretch();

    // Only the button that turns on runs ApplyFilter, so switching between the two buttons of a
    // group filters once instead of twice.
    const auto filterOnToggle = [this](QRadioButton* button) {
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                ApplyFilter();
        });
    };
    for (QRadioButton* button : {m_rbNoPeriod, m_rbPeriod, m_rbAllContacts, m_rbOneContact, m_rbAllTypes, m_rbOneType})
        filterOnToggle(button);
    connect(m_dtp1, &QDateEdit::dateChanged, this, &THistoriekII::ApplyFilter);
    connect(m_dtp2, &QDateEdit::dateChanged, this, &THistoriekII::ApplyFilter);
    connect(m_sbRefresh, &QToolButton::clicked, this, &THistoriekII::ApplyFilter);
    // Skipped while OnEntryClicked sets m_syncing, so showing a clicked entry's type does not
    // filter the grid.
    connect(m_lbTypes, &QListWidget::currentRowChanged, this, [this] {
        if (!m_syncing)
            ApplyFilter();
    });
    // activated fires only when the user picks an item. Setting the index in code does not fire
    // it.
    connect(m_cbContacts, &QComboBox::activated, this, &THistoriekII::OnContactChosen);
    return panel;
}

void THistoriekII::BuildMenu()
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("popHistoriek"));
    m_actAdd = m_popup->addAction(Translate(NL("Toevoegen")), this, &THistoriekII::AddNote);
    m_actDelete = m_popup->addAction(Translate(NL("Verwijderen")), this, &THistoriekII::DeleteMarkedEntries);
    m_actOpenWord = m_popup->addAction(Translate(NL("Word document openen")), this, &THistoriekII::OpenWordDocument);
    // Opens the sales document once the document page can be reached from here.
    m_actOpenDocument = m_popup->addAction(Translate(NL("Document openen")));
    // It has no slot connected and stays disabled, so choosing it does nothing.
    m_actOpenDocument->setEnabled(false);
    m_actAdd->setObjectName(QStringLiteral("actToevoegen"));
    m_actDelete->setObjectName(QStringLiteral("actVerwijderen"));
    m_actOpenWord->setObjectName(QStringLiteral("actWordOpenen"));
    m_actOpenDocument->setObjectName(QStringLiteral("actDocumentOpenen"));

    // The delete key of the main window deletes entries while this window is active.
    auto* deleteKey = new QAction(this);
    deleteKey->setObjectName(QStringLiteral("actVerwijderenToets"));
    deleteKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // Ctrl+Del works only while this window is the active one.
    deleteKey->setShortcutContext(Qt::WindowShortcut);
    connect(deleteKey, &QAction::triggered, this, &THistoriekII::DeleteMarkedEntries);
    addAction(deleteKey);
}

// The type is set only when "Soort" is checked and a type is current. The contact is set only when
// "Contact" is checked, and it is 0 when no contact is chosen. Both dates are always copied;
// filter.period says whether they apply.
THistoryFilter THistoriekII::Filter() const
{
    THistoryFilter filter;
    if (m_rbOneType->isChecked() && m_lbTypes->currentItem())
        filter.type = m_lbTypes->currentItem()->data(Qt::UserRole).toInt();
    if (m_rbOneContact->isChecked())
        filter.contact = ChosenContact();
    filter.period = m_rbPeriod->isChecked();
    filter.from = m_dtp1->date();
    filter.to = m_dtp2->date();
    return filter;
}

void THistoriekII::ShowCurrentContact()
{
    // A Log that cannot be opened shows the error, and the method carries on with the rest.
    if (!m_log->Active() && !m_log->Open())
        ShowNotice(m_log->LastError(), false);
    // Columns are set only when the contact list was closed and opens now with fields. Because
    // done() closes it, this happens each time the window is shown.
    if (!m_contactList->Active() && m_contactList->Open() && m_contactList->FieldCount() > 0)
        m_contactModel->SetColumns({m_contactList->Field(0)->FieldName(), QStringLiteral("ComName")});
    m_grid->setColumnHidden(colId, true);
    // The classic widths, widened where today's fonts need more for a date, a time or a title.
    const QFontMetrics metrics(m_grid->font());
    // Each date and time column is as wide as the largest of three values: the classic width, the
    // translated header plus 16, and a sample value plus 12. For example, if "00/00/0000" measures
    // 60 pixels, the date column becomes 72 instead of 58.
    const int dateWidth = metrics.horizontalAdvance(QStringLiteral("00/00/0000")) + 12;
    const int timeWidth = metrics.horizontalAdvance(QStringLiteral("00:00:00")) + 12;
    for (int i = colDate; i < GridColumns().size(); ++i) {
        int width = qMax(GridColumns().at(i).width,
                         m_grid->horizontalHeader()->fontMetrics().horizontalAdvance(Translate(GridColumns().at(i).title)) + 16);
        if (i == colDate)
            width = qMax(width, dateWidth);
        else if (i == colTime)
            width = qMax(width, timeWidth);
        m_grid->setColumnWidth(i, width);
    }
    qint64 current = 0;
    // The current record of the main contacts table decides the contact. Without an open,
    // non-empty table the contact is 0 and the combo shows nothing.
    if (m_setup.contacts && m_setup.contacts->Active() && !m_setup.contacts->IsEmpty())
        current = m_setup.contacts->Field(0)->AsVariant().toLongLong();
    SelectContactRow(current);
    ApplyFilter();
}

// Locate moves the contact list to the contact, and its current row becomes the combo index. A
// contact at or below 0, or one not found, clears the combo with index -1. Signals are blocked
// while the index is set, and the earlier blocking state is restored afterwards.
void THistoriekII::SelectContactRow(qint64 contact)
{
    int row = -1;
    if (contact > 0 && m_contactList->Active()
        && m_contactList->Locate(m_contactList->Field(0)->FieldName(), contact))
        row = m_contactList->CurrentRow();
    const bool was = m_cbContacts->blockSignals(true);
    m_cbContacts->setCurrentIndex(row);
    m_cbContacts->blockSignals(was);
}

qint64 THistoriekII::ChosenContact() const
{
    const int row = m_cbContacts->currentIndex();
    if (row < 0)
        return 0;
    return m_contactModel->data(m_contactModel->index(row, 0), Qt::EditRole).toLongLong();
}

QString THistoriekII::ChosenContactName() const
{
    // Gives an empty name when nothing is chosen, rather than whatever text the combo still holds.
    return m_cbContacts->currentIndex() < 0 ? QString() : m_cbContacts->currentText();
}

void THistoriekII::ApplyFilter()
{
    // Enabling is updated even while the Log is closed, so the panel always matches its radio
    // buttons.
    m_dtp1->setEnabled(m_rbPeriod->isChecked());
    m_dtp2->setEnabled(m_rbPeriod->isChecked());
    m_sbRefresh->setEnabled(m_rbPeriod->isChecked());
    m_lbTypes->setEnabled(m_rbOneType->isChecked());
    if (!m_log->Active())
        return;
    // The note is saved before the filter changes which record is current.
    PostNote();
    const THistoryFilter filter = Filter();
    const QString text = HistoryFilterText(filter);
    m_log->SetFilter(text);
    // An empty filter text turns filtering off instead of applying an empty filter.
    m_log->SetFiltered(!text.isEmpty());
    m_log->Last();
    ShowCurrentNote();
    setWindowTitle(HistoryCaption(filter, ChosenContactName()));
}

// The old row's note is saved before the move. m_syncing keeps the model's currentRowChanged
// handler from selecting the row in the grid again.
void THistoriekII::OnCurrentRowChanged(int row)
{
    if (m_syncing || row < 0)
        return;
    PostNote();
    m_syncing = true;
    if (m_log->CurrentRow() != row)
        m_logModel->MoveTo(row);
    m_syncing = false;
    ShowCurrentNote();
}

void THistoriekII::OnEntryClicked()
{
    if (!m_log->Active() || m_log->IsEmpty())
        return;
    // Shows the entry's contact and type without filtering again.
    m_syncing = true;
    // SelectContactRow blocks the combo's signals, and m_syncing stops the type list from
    // filtering. Together they show the entry's contact and type while the radio buttons and
    // filter stay as they are.
    SelectContactRow(m_log->FieldByName(QStringLiteral("pnr"))->AsVariant().toLongLong());
    const int type = m_log->FieldByName(QStringLiteral("ltype"))->AsVariant().toInt();
    // If several items carry the same type, the last one becomes current. If no item matches, the
    // list stays as it was.
    for (int i = 0; i < m_lbTypes->count(); ++i)
        if (m_lbTypes->item(i)->data(Qt::UserRole).toInt() == type)
            m_lbTypes->setCurrentRow(i);
    m_syncing = false;
}

void THistoriekII::OnContactChosen(int row)
{
    const qint64 contact = ChosenContact();
    // Moves the main contacts table to the chosen contact, then filters the history for it.
    if (row >= 0 && contact > 0 && m_setup.contacts && m_setup.contacts->Active())
        m_setup.contacts->Locate(m_setup.contacts->Field(0)->FieldName(), contact);
    ApplyFilter();
}

void THistoriekII::ShowCurrentNote()
{
    // m_syncing keeps the textChanged handler from marking this fill as an edit. With no entry the
    // memo is emptied and made read-only.
    m_syncing = true;
    const bool any = m_log->Active() && !m_log->IsEmpty();
    m_memo->setPlainText(any ? m_log->FieldByName(QStringLiteral("Notitie"))->AsString() : QString());
    m_memo->setReadOnly(!any);
    m_syncing = false;
    m_noteChanged = false;
}

void THistoriekII::PostNote()
{
    if (!m_noteChanged || !m_log->Active() || m_log->IsEmpty())
        return;
    // The flag is cleared before writing. A failed post is therefore cancelled and not tried
    // again, while the memo keeps the text.
    m_noteChanged = false;
    // While the record is edited, the row handlers above return at once if the table signals a
    // change.
    m_syncing = true;
    if (m_log->Edit()) {
        m_log->FieldByName(QStringLiteral("Notitie"))->SetValue(m_memo->toPlainText());
        if (!m_log->Post()) {
            ShowNotice(m_log->LastError(), false);
            m_log->Cancel();
        }
    }
    m_syncing = false;
}

void THistoriekII::UpdateEnabling()
{
    const bool any = m_log->Active() && !m_log->IsEmpty();
    // Adding needs an active, filtered Log and a chosen contact. Opening a Word document needs a
    // current entry of type htWordDocument.
    m_actAdd->setEnabled(m_log->Active() && m_log->Filtered() && ChosenContact() > 0);
    m_actDelete->setEnabled(any);
    m_actOpenWord->setEnabled(any && m_log->FieldByName(QStringLiteral("ltype"))->AsVariant().toInt() == htWordDocument);
}

void THistoriekII::AddNote()
{
    const qint64 contact = ChosenContact();
    if (contact <= 0)
        return;
    PostNote();
    QString error;
    // The entry is written through the setup's place rather than through m_log, so the table is
    // refreshed afterwards and moved to its last row.
    if (!AddHistoryEntry(m_setup.place, htNote, contact, ChosenContactName(), 0, QString(), Translate(NL("Notitie")),
                         &error)) {
        ShowNotice(error, false);
        return;
    }
    m_log->Refresh();
    m_log->Last();
    ShowCurrentNote();
}

// Collects the ids of the selected rows plus the current row, without adding the current row
// twice. For example, selected rows 2 and 5 with current row 7 give three ids, and with current
// row 5 they give two. Rows at or beyond the model's row count are skipped.
QList<qint64> THistoriekII::MarkedIds()
{
    QList<qint64> ids;
    const int rows = m_logModel->rowCount();
    QList<int> marked;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedRows())
        marked.append(index.row());
    const int current = m_log->CurrentRow();
    if (current >= 0 && !marked.contains(current))
        marked.append(current);
    for (int row : marked)
        if (row < rows)
            ids.append(m_log->StoredValueAt(row, 0).toLongLong());
    return ids;
}

void THistoriekII::DeleteMarkedEntries()
{
    if (!m_log->Active())
        return;
    // The note is saved first, because the refresh after deleting reloads the current record.
    PostNote();
    const QList<qint64> ids = MarkedIds();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const THistoryDeletion done = DeleteHistoryEntries(m_setup.place, ids, m_setup.removeFile);
    QApplication::restoreOverrideCursor();
    // The table is refreshed only when at least one entry was deleted.
    if (done.deleted > 0) {
        m_log->Refresh();
        ShowCurrentNote();
    }
}

void THistoriekII::OpenWordDocument()
{
    if (!m_log->Active() || m_log->IsEmpty())
        return;
    // The path is built from the place's folder, the entry's contact (pnr) and its ldata text.
    QString path = HistoryDocumentPath(m_setup.place.folder,
                                       m_log->FieldByName(QStringLiteral("pnr"))->AsVariant().toLongLong(),
                                       m_log->FieldByName(QStringLiteral("ldata"))->AsString());
    // Letters merged without a folder per contact were saved in the home folder's temp/.
    if (!path.isEmpty() && !QFileInfo(path).isFile()) {
        // Tried only when the built path is not an existing file. The spare path is used only if
        // that file exists.
        const QString spare = ProgramFolder() + QStringLiteral("temp/") + QFileInfo(path).fileName();
        if (QFileInfo(spare).isFile())
            path = spare;
    }
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        ShowNotice(NL("Bestand is verwijderd!"));
        return;
    }
    // The setup's openFile callback is used when given; otherwise the system opens the file.
    if (m_setup.openFile)
        m_setup.openFile(path);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void THistoriekII::done(int result)
{
    // "Annuleren" and closing keep a pending note; the tables are read again when shown.
    PostNote();
    // Both tables are closed here, and ShowCurrentContact opens them again the next time the
    // window is shown.
    m_log->Close();
    m_contactList->Close();
    QDialog::done(result);
}
