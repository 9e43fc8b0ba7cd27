/*
 * Drives a four-page import dialog. The source page picks a file and its kind (dBase/Paradox
 * table, CSV, or the predecessor's client file once offered); the link page maps source fields to
 * target fields; the duplicate page picks an optional check field; and the predecessor page lists
 * invoice files. Next acts per page, and the final step hands over to TImportRun, WriteDelimited
 * or TPredecessorImport. In delimited mode the link grid instead lists source fields with a Ja/Nee
 * use flag, and the run writes a file for the named administration. m_result carries what the
 * caller gets back: the count produced by a run, 0 for a failed table or predecessor run, and -1
 * on cancel.
 */
#include "intake/windows/importwizard.h"

#include "data/columnops.h"
#include "data/engine/schema.h"
#include "foundation/files.h"
#include "intake/dbfsource.h"
#include "foundation/messages.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "intake/predecessor.h"
#include "intake/tablesource.h"
#include "intake/delimited.h"
#include "intake/importrun.h"
#include "intake/windows/currencydialog.h"
#include "intake/windows/duplicatedialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Page indices follow the order in which Build adds the pages to the stack. Previous steps back by
// one index, except from PredecessorPage, which returns to the source page.
enum Page { SourcePage = 0, LinkPage = 1, DuplicatePage = 2, PredecessorPage = 3 };
// Grid columns that hold a link. In delimited mode column 2 holds the Ja/Nee flag and column 3
// does not exist.
constexpr int kLinkA = 2;
constexpr int kLinkB = 3;
// The part of a link cell at its right edge that opens the drop-down.
constexpr int kDropZone = 15;

// A space is shown as a translated word, since a bare space would look like an empty entry. The
// item data still holds the real character.
QString SeparatorCaption(QChar c)
{
    return c == u' ' ? Translate(NL("spatie")) : QString(c);
}

} // namespace

// The target fields are read once here, and read again only after OpenPredecessor adds a column.
// Without a database m_fields stays empty.
TformImport::TformImport(TDatabase* db, const QString& table, const QString& administrationFolder, QWidget* parent)
    : QDialog(parent), m_db(db), m_tableName(table), m_folder(administrationFolder)
{
    // Paths are built by appending file names, so the folder must end in a slash.
    if (!m_folder.isEmpty() && !m_folder.endsWith(u'/'))
        m_folder += u'/';
    if (m_db)
        m_fields = TargetFieldsOf(*m_db, m_tableName);
    Build(false);
}

// The delimited constructor has no database or target table; the run writes a file for the named
// administration instead.
TformImport::TformImport(const QString& administrationName, const QString& folder, QWidget* parent)
    : QDialog(parent), m_folder(folder), m_administrationName(administrationName), m_delimited(true)
{
    Build(true);
}

// Both constructors share this page build. m_delimited is only read later, when the grid is filled
// and its events are handled.
void TformImport::Build(bool delimited)
{
    setObjectName(QStringLiteral("formImport"));
    setWindowTitle(Translate(NL("Import")));
    auto* layout = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("Notebook1"));
    m_pages->addWidget(BuildSourcePage());
    m_pages->addWidget(BuildLinkPage());
    m_pages->addWidget(BuildDuplicatePage());
    m_pages->addWidget(BuildPredecessorPage());
    layout->addWidget(m_pages);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(Translate(NL("Annuleren")), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    m_previous = new QPushButton(Translate(NL("vorige")), this);
    m_previous->setObjectName(QStringLiteral("btnPrevious"));
    m_next = new QPushButton(Translate(NL("Volgende")), this);
    m_next->setObjectName(QStringLiteral("btnNext"));
    // With autoDefault off, Enter in the file field or in the grid does not press Next. Enter in
    // the grid opens the link drop-down through eventFilter instead.
    for (QPushButton* button : {cancel, m_previous, m_next})
        button->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_previous);
    buttons->addWidget(m_next);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &TformImport::reject);
    connect(m_previous, &QPushButton::clicked, this, &TformImport::Previous);
    connect(m_next, &QPushButton::clicked, this, &TformImport::Next);

    // One popup list serves every link cell. m_dropRow and m_dropColumn record which cell it was
    // opened for, and the event filter handles its Enter and Escape keys.
    m_dropDown = new QListWidget(this);
    m_dropDown->setObjectName(QStringLiteral("lbLinks"));
    m_dropDown->setWindowFlags(Qt::Popup);
    m_dropDown->installEventFilter(this);
    connect(m_dropDown, &QListWidget::itemDoubleClicked, this, [this] { TakeDropDownChoice(); });
    m_delimited = delimited;
    ShowPage(SourcePage);
    resize(620, 460);
}

QWidget* TformImport::BuildSourcePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("selectdb"));
    auto* layout = new QVBoxLayout(page);
    auto* fileRow = new QHBoxLayout;
    m_file = new QLineEdit(page);
    m_file->setObjectName(QStringLiteral("editBrontabel"));
    auto* browse = new QPushButton(QStringLiteral("..."), page);
    browse->setObjectName(QStringLiteral("btnBrowse"));
    browse->setAutoDefault(false);
    fileRow->addWidget(m_file);
    fileRow->addWidget(browse);
    layout->addLayout(fileRow);
    m_table = new QRadioButton(Translate(NL("Dbase/Paradox tabel")), page);
    m_table->setObjectName(QStringLiteral("rbTable"));
    m_csv = new QRadioButton(Translate(NL("CSV")), page);
    m_csv->setObjectName(QStringLiteral("rbCSV"));
    // CSV is the default kind. Its option group follows the CSV button through the toggled
    // connection below.
    m_csv->setChecked(true);
    m_predecessor = new QRadioButton(Translate(NL("Tessaro administratie")), page);
    m_predecessor->setObjectName(QStringLiteral("rb_OVRAimport"));
    // Kept hidden until OfferPredecessor shows it, so the wizard offers the predecessor import
    // only when asked to.
    m_predecessor->hide();
    layout->addWidget(m_table);
    layout->addWidget(m_csv);
    layout->addWidget(m_predecessor);

    auto* options = new QGroupBox(page);
    auto* grid = new QHBoxLayout(options);
    grid->addWidget(new QLabel(Translate(NL("Scheidingsteken")), options));
    m_separator = new QComboBox(options);
    m_separator->setObjectName(QStringLiteral("comboVDel"));
    for (const QChar c : CsvSeparators())
        m_separator->addItem(SeparatorCaption(c), QVariant(QString(c)));
    grid->addWidget(m_separator);
    grid->addWidget(new QLabel(Translate(NL("Tekstscheidingsteken")), options));
    m_qualifier = new QComboBox(options);
    m_qualifier->setObjectName(QStringLiteral("comboTDel"));
    m_qualifier->addItem(QStringLiteral("\""), QVariant(QStringLiteral("\"")));
    m_qualifier->addItem(QStringLiteral("'"), QVariant(QStringLiteral("'")));
    m_qualifier->addItem(Translate(NL("geen")), QVariant(QString()));
    grid->addWidget(m_qualifier);
    layout->addWidget(options);
    m_header = new QCheckBox(Translate(NL("Eerste rij bevat veldnamen")), page);
    m_header->setObjectName(QStringLiteral("cbFieldNames"));
    m_header->setChecked(true);
    layout->addWidget(m_header);
    m_invoicesOnly = new QCheckBox(Translate(NL("Alleen Facturatiejaren")), page);
    m_invoicesOnly->setObjectName(QStringLiteral("cbOnlyInvoices"));
    m_invoicesOnly->hide();
    layout->addWidget(m_invoicesOnly);
    m_preview = new QPlainTextEdit(page);
    m_preview->setObjectName(QStringLiteral("memoPreview"));
    m_preview->setReadOnly(true);
    m_preview->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(m_preview);

    // Every change of the path reruns UpdatePreview, which also switches the kind buttons by
    // extension.
    connect(m_file, &QLineEdit::textChanged, this, [this] { UpdatePreview(); });
    connect(m_csv, &QRadioButton::toggled, options, &QWidget::setEnabled);
    // Choosing the predecessor swaps the header checkbox for the invoices-only one. If the client
    // file exists at the default place, its path fills the field; the name is looked up without
    // regard to case.
    connect(m_predecessor, &QRadioButton::toggled, this, [this](bool chosen) {
        m_invoicesOnly->setVisible(chosen);
        m_header->setVisible(!chosen);
        // The predecessor's own place under the emulator's C: drive.
        const QString clients = FindFileCaseInsensitive(PredecessorDefaultFolder() + QStringLiteral("clients.dbf"));
        if (chosen && QFileInfo::exists(clients))
            m_file->setText(clients);
    });
    // The filter follows the kind: the predecessor's client file, dBase or Paradox tables, or no
    // filter for CSV. A chosen file goes through SetSourceFile, so the preview and kind update.
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString filter = PredecessorKind() ? Translate(NL("Tessaro Klantenbestand")) + QStringLiteral(" (clients.dbf)")
                               : TableKind()     ? QStringLiteral("Dbase (*.dbf);;Paradox (*.db)")
                                                 : QString();
        const QString file = QFileDialog::getOpenFileName(this, Translate(NL("Import")), m_file->text(), filter);
        if (!file.isEmpty())
            SetSourceFile(file);
    });
    return page;
}

QWidget* TformImport::BuildLinkPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("koppelingen"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(Translate(NL("Hier kunt u de koppelingen maken tussen bron en bestemmingstabel:")), page));
    m_links = new QTableWidget(page);
    m_links->setObjectName(QStringLiteral("sgLinks"));
    m_links->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_links->setSelectionMode(QAbstractItemView::SingleSelection);
    m_links->verticalHeader()->hide();
    m_links->horizontalHeader()->setStretchLastSection(true);
    m_links->setContextMenuPolicy(Qt::CustomContextMenu);
    m_links->installEventFilter(this);
    m_links->viewport()->installEventFilter(this);
    // Delimited cells hold a flag rather than a link, so no menu is shown in that mode. Clearing
    // goes through SetLink, which ignores columns other than A and B.
    connect(m_links, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (m_delimited)
            return;
        QMenu menu(this);
        QAction* clear = menu.addAction(Translate(NL("Koppeling verwijderen")));
        if (menu.exec(m_links->viewport()->mapToGlobal(at)) == clear)
            SetLink(m_links->currentRow(), m_links->currentColumn(), QString());
    });
    layout->addWidget(m_links);
    return page;
}

QWidget* TformImport::BuildDuplicatePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("duplica"));
    auto* layout = new QVBoxLayout(page);
    m_useCheck = new QCheckBox(Translate(NL("Duplicatiecontrole gebruiken")), page);
    m_useCheck->setObjectName(QStringLiteral("cbUseDup"));
    m_checkField = new QComboBox(page);
    m_checkField->setObjectName(QStringLiteral("cbDupKontrole"));
    layout->addWidget(m_useCheck);
    layout->addWidget(m_checkField);
    layout->addStretch();
    // The field list is usable only while duplicate checking is switched on.
    connect(m_useCheck, &QCheckBox::toggled, m_checkField, &QWidget::setEnabled);
    return page;
}

QWidget* TformImport::BuildPredecessorPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("ovra"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(Translate(NL("Te importeren facturatiejaren:")), page));
    m_invoiceFiles = new QListWidget(page);
    m_invoiceFiles->setObjectName(QStringLiteral("clbInvoiceFiles"));
    layout->addWidget(m_invoiceFiles);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(Translate(NL("Bestanden toevoegen")), page);
    add->setObjectName(QStringLiteral("btnAddFiles"));
    auto* clear = new QPushButton(Translate(NL("Wissen")), page);
    clear->setObjectName(QStringLiteral("btnClearFiles"));
    for (QPushButton* button : {add, clear}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    // Files added by hand start unchecked, unlike those found by OpenPredecessor. Names already in
    // the list are skipped.
    connect(add, &QPushButton::clicked, this, [this] {
        const QStringList files = QFileDialog::getOpenFileNames(
            this, Translate(NL("Import")), QFileInfo(m_file->text()).path(),
            Translate(NL("Tessaro bestanden")) + QStringLiteral(" (inv*.dbf inv*.DBF)"));
        AddInvoiceFiles(files, false);
    });
    connect(clear, &QPushButton::clicked, m_invoiceFiles, &QListWidget::clear);
    return page;
}

void TformImport::SetSourceFile(const QString& file)
{
    m_file->setText(file);
}

void TformImport::OfferPredecessor(const QString& productsTable)
{
    m_productsTable = productsTable;
    m_predecessor->show();
}

bool TformImport::PredecessorKind() const
{
    return m_predecessor->isChecked();
}

// An existing entry is matched by its exact full path. The checked flag sets the initial check
// state of new entries only.
void TformImport::AddInvoiceFiles(const QStringList& files, bool checked)
{
    for (const QString& file : files) {
        if (!m_invoiceFiles->findItems(file, Qt::MatchExactly).isEmpty())
            continue;
        auto* item = new QListWidgetItem(file, m_invoiceFiles);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

// Validates clients.dbf by opening it before anything else. If the contacts lack an oldnumber
// field, the user is asked to add a 20-character text column; a refusal or a failure stops before
// the predecessor page. Otherwise every inv*.dbf in the client file's folder is listed in name
// order, each one checked.
bool TformImport::OpenPredecessor()
{
    const QString file = m_file->text();
    TDbfSource clients(file);
    QString error;
    if (!clients.Open(&error)) {
        ShowNotice(error, false);
        return false;
    }
    // Invoices find their client by the old client number, which the contacts keep in a
    // field of their own.
    const bool hasOldNumber = std::any_of(m_fields.cbegin(), m_fields.cend(), [](const TargetField& field) {
        return field.name.compare(QStringLiteral("oldnumber"), Qt::CaseInsensitive) == 0;
    });
    if (!hasOldNumber) {
        if (Ask(NL("De facturen vinden hun klant via het veld <oldnumber>, dat de contacten nog niet hebben. "
                   "Wilt u dat veld toevoegen?")) != AskFirst)
            return false;
        if (!AddColumn(m_tableName, QStringLiteral("oldnumber"), false, m_folder, dtText, 20, 0)) {
            ShowNotice(NL("Het veld <oldnumber> kon niet worden toegevoegd"));
            return false;
        }
        m_fields = TargetFieldsOf(*m_db, m_tableName);
    }
    // Cleared so the list holds only the invoice files of the client file's current folder,
    // together with their fresh check states.
    m_invoiceFiles->clear();
    QStringList invoices;
    const QDir folder = QFileInfo(file).dir();
    for (const QFileInfo& info : folder.entryInfoList({QStringLiteral("inv*.dbf")}, QDir::Files, QDir::Name))
        invoices.append(info.absoluteFilePath());
    AddInvoiceFiles(invoices, true);
    return true;
}

bool TformImport::TableKind() const
{
    return m_table->isChecked();
}

// The kind follows the extension: ".dbf" or ".db" selects a table, any other non-empty name
// selects CSV, and an empty name leaves the choice as it is. Tables and the predecessor get no
// preview. For CSV the first lines are shown, and the guessed separator and qualifier are put into
// the combo boxes.
void TformImport::UpdatePreview()
{
    const QString file = m_file->text();
    if (PredecessorKind()) {
        m_preview->clear();
        return;
    }
    if (file.endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive) || file.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive))
        m_table->setChecked(true);
    else if (!m_file->text().isEmpty())
        m_csv->setChecked(true);
    if (TableKind()) {
        m_preview->clear();
        return;
    }
    const QStringList lines = PreviewCsvLines(m_file->text());
    m_preview->setPlainText(lines.join(u'\n'));
    if (lines.isEmpty())
        return;
    const CsvOptions guess = GuessCsvOptions(lines);
    // A guessed separator that is not in CsvSeparators gives index -1, which clears the selection.
    // Options then reads empty data and uses a space.
    m_separator->setCurrentIndex(int(CsvSeparators().indexOf(guess.separator)));
    // Maps the guessed qualifier to the combo order set in BuildSourcePage: a double quote to 0, a
    // single quote to 1, and anything else to 2 ("geen").
    m_qualifier->setCurrentIndex(guess.qualifier == u'"' ? 0 : guess.qualifier == u'\'' ? 1 : 2);
}

// Empty separator data becomes a space. "geen" carries empty data and gives a null QChar, meaning
// no qualifier.
CsvOptions TformImport::Options() const
{
    CsvOptions options;
    const QString separator = m_separator->currentData().toString();
    const QString qualifier = m_qualifier->currentData().toString();
    options.separator = separator.isEmpty() ? QChar(u' ') : separator.at(0);
    options.qualifier = qualifier.isEmpty() ? QChar() : qualifier.at(0);
    options.headerRow = m_header->isChecked();
    return options;
}

// Previous is off only on the source page. On the link page, focus and the current cell go to the
// first link A cell, so Enter opens its drop-down at once.
void TformImport::ShowPage(int page)
{
    m_pages->setCurrentIndex(page);
    m_previous->setEnabled(page != SourcePage);
    if (page == LinkPage) {
        m_links->setFocus();
        if (m_links->rowCount() > 0)
            m_links->setCurrentCell(0, kLinkA);
    }
}

// Each call opens the file anew. OpenSource uses it to read the structure and the run calls it
// again, so no source is kept open across pages.
std::unique_ptr<TImportSource> TformImport::MakeSource()
{
    QString error;
    if (TableKind()) {
        if (auto table = OpenTableSource(m_file->text(), &error))
            return table;
    } else {
        auto text = std::make_unique<TCsvSource>(m_file->text(), Options());
        if (text->Open(&error))
            return text;
    }
    ShowNotice(error, false);
    return nullptr;
}

// Only the field names, types and record count are kept; the source itself is released when this
// function returns.
bool TformImport::OpenSource()
{
    const std::unique_ptr<TImportSource> source = MakeSource();
    if (!source)
        return false;
    m_sourceNames = source->FieldNames();
    m_sourceTypes = source->FieldTypes();
    m_sourceRecords = source->RecordCount();
    return true;
}

// In delimited mode, m_offered holds the source field indices that DelimitedFields offers, each
// flagged for use at the start. Otherwise m_rows has one row per linkable target field, with links
// proposed from the source names; the predecessor's client file gets its own proposals.
void TformImport::FillLinkGrid()
{
    m_links->clear();
    if (m_delimited) {
        m_offered = DelimitedFields(m_sourceTypes, TableKind());
        m_use = QList<bool>(m_offered.size(), true);
        m_links->setColumnCount(3);
        m_links->setHorizontalHeaderLabels({Translate(NL("Veld")), Translate(NL("Veldtype")), Translate(NL("Gebruiken"))});
        m_links->setRowCount(int(m_offered.size()));
    } else {
        // The predecessor's client file brings its own links.
        m_rows = TableKind() && IsPredecessorClientFile(m_sourceNames)
                     ? PredecessorLinkRows(LinkableFields(m_fields), m_sourceNames)
                     : InitialLinkRows(LinkableFields(m_fields), m_sourceNames);
        m_links->setColumnCount(4);
        m_links->setHorizontalHeaderLabels({Translate(NL("Bronveld")), Translate(NL("Veldtype")),
                                            Translate(NL("Koppeling A")), Translate(NL("Koppeling B"))});
        m_links->setRowCount(int(m_rows.size()));
    }
    for (int row = 0; row < m_links->rowCount(); ++row)
        ShowRow(row);
    m_links->resizeColumnsToContents();
    // Link columns are at least 160 pixels wide so the chosen field names stay readable.
    for (int column = 2; column < m_links->columnCount(); ++column)
        m_links->setColumnWidth(column, qMax(m_links->columnWidth(column), 160));
}

// Items are created once per cell and only retitled afterwards. They are all read-only, because
// links change only through the drop-down, the context menu or Delete. A delimited row shows the
// offered source field's name, the fixed type text "1" and Ja or Nee.
void TformImport::ShowRow(int row)
{
    QStringList texts;
    if (m_delimited)
        texts = {m_sourceNames.at(m_offered.at(row)), QStringLiteral("1"), m_use.at(row) ? Translate(NL("Ja")) : Translate(NL("Nee"))};
    else
        texts = {Translate(m_rows.at(row).field.name), TypeCaption(m_rows.at(row).field.type), m_rows.at(row).a,
                 m_rows.at(row).b};
    for (int column = 0; column < texts.size(); ++column) {
        QTableWidgetItem* item = m_links->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            m_links->setItem(row, column, item);
        }
        item->setText(texts.at(column));
    }
}

// On a valid row, link A always has a drop-down. Link B has one only in link mode and only when
// AcceptsLinkB allows it for that row; the other columns never do.
bool TformImport::CanDropDown(int row, int column) const
{
    if (row < 0 || row >= m_links->rowCount())
        return false;
    if (column == kLinkA)
        return true;
    return !m_delimited && column == kLinkB && AcceptsLinkB(m_rows.at(row));
}

// Records the cell for TakeDropDownChoice, then fills the list with Ja/Nee or with LinkChoices for
// column A or B, and places it under the cell.
void TformImport::OpenDropDown(int row, int column)
{
    if (!CanDropDown(row, column))
        return;
    m_dropRow = row;
    m_dropColumn = column;
    m_dropDown->clear();
    if (m_delimited)
        m_dropDown->addItems({Translate(NL("Ja")), Translate(NL("Nee"))});
    else
        m_dropDown->addItems(LinkChoices(m_rows.at(row), column == kLinkB, m_sourceNames, m_sourceTypes, TableKind()));
    if (m_dropDown->count() > 0)
        m_dropDown->setCurrentRow(0);
    const QRect cell = m_links->visualRect(m_links->model()->index(row, column));
    // The height allows one row even for an empty list, plus 4 pixels, capped at 200. For example,
    // 5 choices of 18 pixels each give 5 × 18 + 4 = 94.
    const int height = qMin(200, qMax(1, m_dropDown->count()) * m_dropDown->sizeHintForRow(0) + 4);
    QPoint at = m_links->viewport()->mapToGlobal(cell.bottomLeft());
    // Above the cell when it would not fit below it.
    const QScreen* screen = m_links->screen();
    // When the list would pass the bottom of the screen's available area, it is placed with its
    // lower edge on the cell's top edge instead.
    if (screen && at.y() + height > screen->availableGeometry().bottom())
        at = m_links->viewport()->mapToGlobal(cell.topLeft()) - QPoint(0, height);
    // The list is at least 120 pixels wide, even under a narrow cell.
    m_dropDown->setGeometry(QRect(at, QSize(qMax(cell.width(), 120), height)));
    m_dropDown->show();
    m_dropDown->setFocus();
}

// The list is hidden before SetLink runs. When nothing is current, the link stays unchanged; focus
// returns to the grid either way.
void TformImport::TakeDropDownChoice()
{
    const QListWidgetItem* item = m_dropDown->currentItem();
    m_dropDown->hide();
    if (item)
        SetLink(m_dropRow, m_dropColumn, item->text());
    m_links->setFocus();
}

// In delimited mode only column A with a non-empty value changes anything: the translated Ja sets
// the flag, and any other value clears it. In link mode, column A or B stores the value and an
// empty value removes the link. Other columns return without a redraw.
void TformImport::SetLink(int row, int column, const QString& value)
{
    if (row < 0 || row >= m_links->rowCount())
        return;
    if (m_delimited) {
        if (column == kLinkA && !value.isEmpty())
            m_use[row] = value == Translate(NL("Ja"));
    } else if (column == kLinkA) {
        m_rows[row].a = value;
    } else if (column == kLinkB) {
        m_rows[row].b = value;
    } else {
        return;
    }
    ShowRow(row);
}

// Watches three things: keys on the drop-down list, mouse presses on the grid's viewport, and keys
// on the grid itself. Events it handles return true so the default handling is skipped.
bool TformImport::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_dropDown && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            TakeDropDownChoice();
            return true;
        }
        if (key == Qt::Key_Escape) {
            m_dropDown->hide();
            m_links->setFocus();
            return true;
        }
    }
    // A left press on the rightmost kDropZone pixels of a cell that has a drop-down opens the
    // list. For example, in a cell whose right edge is at x 259, presses beyond x 244 open it; any
    // other press passes on and selects as usual.
    if (watched == m_links->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_links->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && index.isValid() && CanDropDown(index.row(), index.column())) {
            const QRect cell = m_links->visualRect(index);
            if (mouse->position().toPoint().x() > cell.right() - kDropZone) {
                m_links->setCurrentIndex(index);
                OpenDropDown(index.row(), index.column());
                return true;
            }
        }
    }
    if (watched == m_links && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OpenDropDown(m_links->currentRow(), m_links->currentColumn());
            return true;
        }
        // Delete removes the current link in link mode. In delimited mode the key is passed on
        // unhandled.
        if (key == Qt::Key_Delete && !m_delimited) {
            SetLink(m_links->currentRow(), m_links->currentColumn(), QString());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TformImport::Next()
{
    switch (m_pages->currentIndex()) {
    case SourcePage:
        // The predecessor path goes from the source page straight to the invoice file list,
        // skipping the link and duplicate pages.
        if (PredecessorKind()) {
            if (OpenPredecessor())
                ShowPage(PredecessorPage);
            return;
        }
        if (!OpenSource())
            return;
        FillLinkGrid();
        ShowPage(LinkPage);
        return;
    case LinkPage: {
        // Continuing needs at least one link: in delimited mode a field flagged Ja, otherwise a
        // row with link A set.
        const bool linked = m_delimited ? m_use.contains(true)
                                        : std::any_of(m_rows.cbegin(), m_rows.cend(),
                                                      [](const LinkRow& row) { return !row.a.isEmpty(); });
        if (!linked) {
            ShowNotice(NL("Er zijn geen koppelingen gemaakt"));
            return;
        }
        if (m_delimited) {
            RunDelimited();
            return;
        }
        // The check field choices come from the current rows, and duplicate checking is switched
        // off again on every visit. The checkbox stays disabled when there is no candidate.
        const QStringList candidates = DuplicateCandidates(m_rows);
        m_checkField->clear();
        m_checkField->addItems(candidates);
        m_useCheck->setEnabled(!candidates.isEmpty());
        m_useCheck->setChecked(false);
        m_checkField->setEnabled(false);
        ShowPage(DuplicatePage);
        return;
    }
    case DuplicatePage:
        RunImport();
        return;
    case PredecessorPage:
        RunPredecessor();
        return;
    default:
        return;
    }
}

void TformImport::Previous()
{
    if (m_pages->currentIndex() == PredecessorPage)
        ShowPage(SourcePage);
    else if (m_pages->currentIndex() > SourcePage)
        ShowPage(m_pages->currentIndex() - 1);
}

// Runs only after the user confirms with the first answer. The source is reopened for the run, and
// the duplicate dialog and the currency picker are offered to it as resolvers, parented to the
// wizard.
void TformImport::RunImport()
{
    const QString checkField = m_useCheck->isChecked() ? m_checkField->currentText() : QString();
    const QString file = m_file->text();
    if (Ask(ImportConfirmation(file, checkField, TableKind(), m_sourceRecords), false) != AskFirst)
        return;
    // Without a database no source is built, and the wizard stays open.
    const std::unique_ptr<TImportSource> source = m_db ? MakeSource() : nullptr;
    if (!source)
        return;
    ImportPlan plan;
    plan.table = m_tableName;
    // The links are resolved against the field names of the freshly opened source.
    plan.links = LinksOfRows(m_rows, source->FieldNames());
    plan.duplicateField = checkField;
    plan.caption = Translate(NL("Importeren vanuit ")) + QFileInfo(file).fileName();
    setWindowTitle(plan.caption);
    TImportRun run(*m_db, m_folder);
    run.SetDuplicateResolver([this](QList<DuplicateRow>* rows) { return TDBL::Resolve(rows, this); });
    run.SetCurrencyChooser(
        [this](const QString& code, const QStringList& known) { return TfrmMuntDlg::Choose(code, known, this); });
    const ImportOutcome outcome = run.Run(*source, plan);
    // The dialog closes after any run. A failed run gives 0 rather than -1, so the caller can tell
    // a failure from a cancel.
    m_result = outcome.ok ? outcome.imported : 0;
    QDialog::accept();
    ShowNotice(ImportOutcomeMessage(outcome), false);
}

void TformImport::RunDelimited()
{
    const QString file = m_file->text();
    if (Ask(ImportConfirmation(file, QString(), TableKind(), m_sourceRecords), false) != AskFirst)
        return;
    // An empty output path ends the run before any source is opened, and the wizard stays open.
    const QString output = DelimitedOutputFile(TableKind(), m_administrationName, m_folder);
    const std::unique_ptr<TImportSource> source = output.isEmpty() ? nullptr : MakeSource();
    if (!source)
        return;
    QList<int> fields;
    // The fields keep the order of m_offered, and only those flagged Ja are written.
    for (int i = 0; i < m_use.size(); ++i)
        if (m_use.at(i))
            fields.append(m_offered.at(i));
    const DelimitedOutcome outcome =
        WriteDelimited(*source, fields, output, Translate(NL("Importeren vanuit ")) + QFileInfo(file).fileName());
    // On failure the wizard stays open with m_result unchanged, so the user can adjust and try
    // again.
    if (!outcome.ok) {
        ShowNotice(outcome.error, false);
        return;
    }
    m_result = outcome.lines;
    QDialog::accept();
}

void TformImport::RunPredecessor()
{
    PredecessorRequest request;
    request.clientFile = m_file->text();
    request.invoicesOnly = m_invoicesOnly->isChecked();
    request.contactsTable = m_tableName;
    request.productsTable = m_productsTable;
    for (int i = 0; i < m_invoiceFiles->count(); ++i) {
        const QListWidgetItem* item = m_invoiceFiles->item(i);
        // Only checked, enabled entries are sent, so files greyed by an earlier run are not taken
        // again.
        if (item->checkState() == Qt::Checked && (item->flags() & Qt::ItemIsEnabled))
            request.invoiceFiles.append(item->text());
    }
    // With invoices only, a run without files has nothing to do. Otherwise an empty selection
    // still imports clients and products.
    if (request.invoicesOnly && request.invoiceFiles.isEmpty()) {
        ShowNotice(NL("Er zijn geen bestanden gekozen"));
        return;
    }
    TPredecessorImport run(*m_db, m_folder);
    run.SetCurrencyChooser(
        [this](const QString& code, const QStringList& known) { return TfrmMuntDlg::Choose(code, known, this); });
    const PredecessorOutcome outcome = run.Run(request);
    // A converted file is greyed, so a second run does not take it again.
    for (int i = 0; i < m_invoiceFiles->count(); ++i) {
        QListWidgetItem* item = m_invoiceFiles->item(i);
        if (outcome.convertedFiles.contains(item->text()))
            item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    }
    // The result is the sum of contacts, products and invoices for a successful run, and 0
    // otherwise.
    m_result = outcome.ok ? outcome.contacts + outcome.products + outcome.invoices : 0;
    QDialog::accept();
    ShowNotice(PredecessorOutcomeMessage(outcome), false);
}

// Cancelling reports -1, which the caller can tell apart from a run that imported nothing.
void TformImport::reject()
{
    m_result = -1;
    QDialog::reject();
}
