/*
 * Runs a step-by-step dialog for a new report: style, data set, fields, bands or label sheet, page
 * options, fonts and a closing page, all held in one stacked widget. Next and Back move through
 * the pages; a list of visited pages lets Back retrace skips, and Next or Done end the dialog
 * early for some choices. The field lists are filled lazily by LoadFields from a setup callback or
 * from ListColumns, keeping earlier choices when the data set changes. Options and Target read the
 * widgets back into plain values; Target goes with Generated to the preview callback and to
 * RunNewReportWizard's caller.
 */
#include "reports/windows/newrapexpert.h"

#include "foundation/columns.h"
#include "foundation/numbers.h"
#include "foundation/translate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// One data-set row: its Dutch caption and the list number stored on the list item and read back by
// ListNumber.
struct DataSetItem
{
    QString caption;
    int listNumber;
};

// The data sets a new report can print, in the wizard's order.
QList<DataSetItem> DataSetItems()
{
    // Row order is the order on the data-set page; the first row is preselected.
    return {
        {NL("Contacten"), 1},
        {NL("Producten"), 6},
        {NL("Document (Facturen lay-out)"), 7},
        {NL("Documenten (lijst samengevat per contact)"), 80},
        {NL("Documenten (lijst gedetailleerd)"), 70},
        {NL("Aankoopfakturen voor BTW en belastingen"), 85},
        {NL("BTW lijst"), 89},
        {NL("Kalender"), 100},
        {NL("Verkochte producten (van facturen)"), 69},
        {NL("Productenhistoriek(van facturen)"), 77},
        {NL("DagBoek"), 102},
    };
}

// One style radio: caption, the style it stands for and its object name. Style() maps a checked
// radio to its style by position, so m_styles follows this order.
struct StyleItem
{
    QString caption;
    WizardStyle style;
    const char* name;
};

QList<StyleItem> StyleItems()
{
    return {
        {NL("Nieuw leeg lijst"), WizardStyle::Empty, "rbEmpty"},
        {NL("Lijst stijl"), WizardStyle::List, "rbList"},
        {NL("Formulier stijl"), WizardStyle::Form, "rbForm"},
        {NL("Enkelvoudig"), WizardStyle::Single, "rbSingle"},
        {NL("Kolommen"), WizardStyle::Columns, "rbColumns"},
        {NL("Etiketten"), WizardStyle::Labels, "rbLabels"},
    };
}

// Checkbox with translated caption, object name and start state.
QCheckBox* Check(const QString& dutch, const char* name, bool checked)
{
    auto* box = new QCheckBox(Translate(dutch));
    box->setObjectName(QLatin1String(name));
    box->setChecked(checked);
    return box;
}

} // namespace

// Every page and button is built before the first ShowPage, which touches them all.
TfrmNewRapExpert::TfrmNewRapExpert(TNewRapExpertSetup setup, QWidget* parent)
    : QDialog(parent), m_setup(std::move(setup))
{
    setObjectName(QStringLiteral("frmNewRapExpert"));
    setWindowTitle(Translate(NL("Nieuw rapport")));
    BuildWindow();
    ShowPage(pgType);
}

void TfrmNewRapExpert::BuildWindow()
{
    auto* layout = new QVBoxLayout(this);
    m_pages = new QStackedWidget;
    // Pages are added in this order and the pg page constants index m_pages, so the two have to
    // match.
    for (QWidget* page : {TypePage(), DataSetPage(), FieldsPage(), BandsPage(), OptionsPage(), FontsPage(), FinishPage()})
        m_pages->addWidget(page);
    layout->addWidget(m_pages, 1);
    auto* buttons = new QHBoxLayout;
    // Adds each button to the row in call order: Preview at the left, then a stretch, then Back,
    // Next, Cancel and Done at the right.
    const auto button = [this, buttons](const QString& dutch, const char* name) {
        auto* b = new QPushButton(Translate(dutch));
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    m_preview = button(NL("Bekijken..."), "btnPreview");
    buttons->addStretch(1);
    m_back = button(NL("Vorige"), "btnBack");
    m_next = button(NL("Volgende"), "btnNext");
    m_cancel = button(NL("Annuleren"), "btnCancel");
    m_done = button(NL("Klaar"), "btnDone");
    layout->addLayout(buttons);
    m_next->setDefault(true);
    connect(m_next, &QPushButton::clicked, this, &TfrmNewRapExpert::Next);
    connect(m_back, &QPushButton::clicked, this, &TfrmNewRapExpert::Back);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Done loads the fields first, so finishing from the data-set page still builds on that data
    // set's columns.
    connect(m_done, &QPushButton::clicked, this, [this] {
        LoadFields();
        accept();
    });
    // Preview loads the fields too, then hands the current generated report and target to the
    // setup's callback when one is given.
    connect(m_preview, &QPushButton::clicked, this, [this] {
        LoadFields();
        if (m_setup.preview)
            m_setup.preview(Generated(), Target());
    });
    resize(560, 420);
}

QWidget* TfrmNewRapExpert::TypePage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    for (const StyleItem& item : StyleItems()) {
        auto* radio = new QRadioButton(Translate(item.caption));
        radio->setObjectName(QLatin1String(item.name));
        layout->addWidget(radio);
        m_styles.append(radio);
    }
    // The list style is checked by default.
    m_styles.at(1)->setChecked(true);
    layout->addStretch(1);
    return page;
}

QWidget* TfrmNewRapExpert::DataSetPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(Translate(NL("Kies Module voor nieuwe lijst:"))));
    m_dataSets = new QListWidget;
    m_dataSets->setObjectName(QStringLiteral("lbDataSets"));
    for (const DataSetItem& item : DataSetItems()) {
        auto* row = new QListWidgetItem(Translate(item.caption), m_dataSets);
        row->setData(Qt::UserRole, item.listNumber);
    }
    m_dataSets->setCurrentRow(0);
    layout->addWidget(m_dataSets);
    return page;
}

QWidget* TfrmNewRapExpert::FieldsPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(Translate(NL("Beschikbare velden:"))), 0, 0);
    grid->addWidget(new QLabel(Translate(NL("Gebruikte velden in het lijst:"))), 0, 2);
    m_available = new QListWidget;
    m_available->setObjectName(QStringLiteral("lbAvailable"));
    m_available->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_used = new QListWidget;
    m_used->setObjectName(QStringLiteral("lbUsed"));
    m_used->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->addWidget(m_available, 1, 0);
    grid->addWidget(m_used, 1, 2);
    auto* middle = new QVBoxLayout;
    // Each row: caption, object name, direction and whether the whole list moves. The lambda
    // captures the row by value, so it outlives this loop.
    const struct
    {
        const char* text;
        const char* name;
        bool toUsed;
        bool all;
    } moves[] = {{">", "btnAdd", true, false}, {">>", "btnAddAll", true, true},
                 {"<", "btnRemove", false, false}, {"<<", "btnRemoveAll", false, true}};
    middle->addStretch(1);
    for (const auto& move : moves) {
        auto* b = new QPushButton(QLatin1String(move.text));
        b->setObjectName(QLatin1String(move.name));
        middle->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, move] {
            move.toUsed ? MoveFields(m_available, m_used, move.all) : MoveFields(m_used, m_available, move.all);
        });
    }
    middle->addStretch(1);
    grid->addLayout(middle, 1, 1);
    // Double clicking moves the selection, or with none the current row, to the other list.
    connect(m_available, &QListWidget::itemDoubleClicked, this, [this] { MoveFields(m_available, m_used, false); });
    connect(m_used, &QListWidget::itemDoubleClicked, this, [this] { MoveFields(m_used, m_available, false); });
    return page;
}

QWidget* TfrmNewRapExpert::BandsPage()
{
    // Two alternatives share the fourth page: index 0 holds the band checkboxes and index 1 the
    // label sheet size, picked by ShowPage from the chosen style.
    m_bandsOrSheet = new QStackedWidget;
    auto* bands = new QWidget;
    auto* bandLayout = new QVBoxLayout(bands);
    m_title = Check(NL("Titel"), "cbTitle", false);
    m_pageHeader = Check(NL("Pagina Koptekst"), "cbPageHeader", true);
    m_pageFooter = Check(NL("Pagina Voettekst"), "cbPageFooter", false);
    m_summary = Check(NL("Samenvatting"), "cbSummary", false);
    m_detail = Check(NL("Detail"), "cbDetail", true);
    for (QCheckBox* box : {m_title, m_pageHeader, m_pageFooter, m_summary, m_detail})
        bandLayout->addWidget(box);
    bandLayout->addStretch(1);
    m_bandsOrSheet->addWidget(bands);

    auto* sheet = new QWidget;
    auto* form = new QFormLayout(sheet);
    m_labelRows = new QSpinBox;
    m_labelRows->setObjectName(QStringLiteral("spLabelRows"));
    m_labelRows->setRange(1, 40);
    // Label sheets start at 8 rows by 3 columns.
    m_labelRows->setValue(8);
    m_labelColumns = new QSpinBox;
    m_labelColumns->setObjectName(QStringLiteral("spLabelColumns"));
    m_labelColumns->setRange(1, 10);
    m_labelColumns->setValue(3);
    form->addRow(Translate(NL("Rijen etiketten op een blad:")), m_labelRows);
    form->addRow(Translate(NL("Kolommen etiketten op een blad:")), m_labelColumns);
    m_bandsOrSheet->addWidget(sheet);
    return m_bandsOrSheet;
}

QWidget* TfrmNewRapExpert::OptionsPage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    m_orientation = new QComboBox;
    m_orientation->setObjectName(QStringLiteral("cbOrientation"));
    m_orientation->addItems({Translate(NL("Staand")), Translate(NL("Liggend"))});
    m_columnsPerPage = new QSpinBox;
    m_columnsPerPage->setObjectName(QStringLiteral("spColumns"));
    m_columnsPerPage->setRange(1, 20);
    // Starts as zero written with the locale's decimal separator, the form FloatOrDefault parses
    // in Options.
    m_columnSpacing = new QLineEdit(QStringLiteral("0") + DecimalSeparator() + QStringLiteral("00"));
    m_columnSpacing->setObjectName(QStringLiteral("edtColumnSpacing"));
    m_titleText = new QLineEdit;
    m_titleText->setObjectName(QStringLiteral("edtTitle"));
    form->addRow(Translate(NL("Orientatie")), m_orientation);
    form->addRow(Translate(NL("Kolommen op elke pagina:")), m_columnsPerPage);
    form->addRow(Translate(NL("Kolom spatiëring:")), m_columnSpacing);
    form->addRow(Translate(NL("Lijst titel:")), m_titleText);
    return page;
}

QWidget* TfrmNewRapExpert::FontsPage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    // Builds a family and size pair on one row and returns both widgets through the pointers
    // given, so the members are set once the call ends. Sizes are whole numbers from 4 to 72,
    // starting at 10.
    const auto fontRow = [form](const QString& dutch, QFontComboBox** family, QDoubleSpinBox** size) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        *family = new QFontComboBox;
        (*family)->setCurrentFont(QFont(QStringLiteral("Liberation Sans")));
        *size = new QDoubleSpinBox;
        (*size)->setRange(4, 72);
        (*size)->setDecimals(0);
        (*size)->setValue(10);
        layout->addWidget(*family, 1);
        layout->addWidget(*size);
        form->addRow(Translate(dutch), row);
    };
    fontRow(NL("Lettertype labels:"), &m_labelFont, &m_labelSize);
    fontRow(NL("Lettertype gegevens:"), &m_dataFont, &m_dataSize);
    m_horizontal = Check(NL("horizontale lijnen"), "cbHorizontal", false);
    m_vertical = Check(NL("verticale lijnen"), "cbVertical", false);
    m_box = Check(NL("kolomlijnen"), "cbBox", false);
    for (QCheckBox* box : {m_horizontal, m_vertical, m_box})
        form->addRow(QString(), box);
    return page;
}

QWidget* TfrmNewRapExpert::FinishPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* text = new QLabel(Translate(NL("Klik op Voltooien om de lijst te maken. Daarna kunt u ze verder aanpassen en bewaren.")));
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addStretch(1);
    return page;
}

int TfrmNewRapExpert::CurrentPage() const
{
    return m_pages->currentIndex();
}

// Returns the first checked radio's style, or List if none is checked.
WizardStyle TfrmNewRapExpert::Style() const
{
    const QList<StyleItem> items = StyleItems();
    for (int i = 0; i < m_styles.size(); ++i) {
        if (m_styles.at(i)->isChecked())
            return items.at(i).style;
    }
    return WizardStyle::List;
}

// Falls back to list number 1 when no row is current.
int TfrmNewRapExpert::ListNumber() const
{
    const QListWidgetItem* item = m_dataSets->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : 1;
}

void TfrmNewRapExpert::ShowPage(int page)
{
    m_pages->setCurrentIndex(page);
    // Switching on every page change means a style changed on the first page is shown when the
    // bands page is reached.
    m_bandsOrSheet->setCurrentIndex(Style() == WizardStyle::Labels ? 1 : 0);
    // Back is enabled only while the visited list holds pages; Done from the data-set page on,
    // Preview from the fields page on.
    m_back->setEnabled(!m_visited.isEmpty());
    m_next->setText(Translate(page == pgFinish ? NL("Voltooien") : NL("Volgende")));
    m_done->setEnabled(page >= pgDataSet);
    m_preview->setEnabled(page >= pgFields);
}

void TfrmNewRapExpert::Next()
{
    // next defaults to the following page; the cases below may change it or end the dialog.
    const int page = CurrentPage();
    int next = page + 1;
    switch (page) {
    case pgDataSet:
        LoadFields();
        // An empty report needs nothing more.
        if (Style() == WizardStyle::Empty) {
            accept();
            return;
        }
        break;
    case pgFields:
        // Single skips the bands page and goes to the options page.
        if (Style() == WizardStyle::Single)
            next = pgOptions;
        break;
    case pgFinish:
        accept();
        return;
    default: break;
    }
    // The page being left is recorded, so Back from options after a skip returns to fields, not
    // bands.
    m_visited.append(page);
    ShowPage(next);
}

void TfrmNewRapExpert::Back()
{
    if (m_visited.isEmpty())
        return;
    // Returns to the last page left by Next and drops it from the history.
    const int page = m_visited.takeLast();
    ShowPage(page);
}

void TfrmNewRapExpert::LoadFields()
{
    const int listNumber = ListNumber();
    // Reloads only when the data set changed, so repeated Next, Done or Preview keep the user's
    // lists.
    if (listNumber == m_loadedList)
        return;
    m_loadedList = listNumber;
    // Columns come from the setup's callback if any, else from ListColumns on m_setup.dm, else
    // there are none.
    if (m_setup.columnsOf) {
        m_columns = m_setup.columnsOf(listNumber);
    } else if (m_setup.dm) {
        int leading = 0;
        m_columns = ListColumns(*m_setup.dm, listNumber, &leading);
    } else {
        m_columns.clear();
    }
    // Drops every column IsUserColumn rejects.
    m_columns.removeIf([](const DesignColumn& column) { return !IsUserColumn(column.name, 1); });
    QStringList kept;
    // Remembers the names chosen so far, from the column names stored on the items.
    for (int i = 0; i < m_used->count(); ++i)
        kept.append(m_used->item(i)->data(Qt::UserRole).toString());
    m_available->clear();
    m_used->clear();
    const auto add = [](QListWidget* list, const DesignColumn& column) {
        // Shows the label, or the name when the label is empty, and stores the name for later
        // lookups.
        auto* item = new QListWidgetItem(column.label.isEmpty() ? column.name : column.label, list);
        item->setData(Qt::UserRole, column.name);
    };
    // Earlier choices that the new data set still has stay chosen, in their order.
    for (const QString& name : kept) {
        // Names match without regard to case: with Name and City chosen and a new set offering
        // City, Name and Zip, the used list becomes Name, City and the available list Zip.
        for (const DesignColumn& column : m_columns) {
            if (column.name.compare(name, Qt::CaseInsensitive) == 0)
                add(m_used, column);
        }
    }
    for (const DesignColumn& column : m_columns) {
        if (!kept.contains(column.name, Qt::CaseInsensitive))
            add(m_available, column);
    }
    m_available->setCurrentRow(0);
}

void TfrmNewRapExpert::MoveFields(QListWidget* from, QListWidget* to, bool all)
{
    // Items are gathered first and moved afterwards, since taking an item while scanning would
    // shift the rows still to check.
    QList<QListWidgetItem*> moving;
    for (int i = 0; i < from->count(); ++i) {
        // With nothing selected the current row moves, so a lone current item still goes.
        if (all || from->item(i)->isSelected() || (from->selectedItems().isEmpty() && from->currentRow() == i))
            moving.append(from->item(i));
    }
    for (QListWidgetItem* item : moving) {
        from->takeItem(from->row(item));
        // Moved items are deselected and appended at the end of the other list; the source's
        // current row then returns to its first item.
        item->setSelected(false);
        to->addItem(item);
    }
    if (from->count() > 0)
        from->setCurrentRow(0);
}

WizardOptions TfrmNewRapExpert::Options() const
{
    WizardOptions options;
    options.style = Style();
    // Fields follow the order of the used list; each name is matched against m_columns to recover
    // its label and display width.
    for (int i = 0; i < m_used->count(); ++i) {
        const QString name = m_used->item(i)->data(Qt::UserRole).toString();
        for (const DesignColumn& column : m_columns) {
            if (column.name == name)
                options.fields.append(WizardField{column.name, column.label, column.displayWidth});
        }
    }
    options.title = m_title->isChecked();
    options.pageHeader = m_pageHeader->isChecked();
    options.pageFooter = m_pageFooter->isChecked();
    options.summary = m_summary->isChecked();
    options.detail = m_detail->isChecked();
    options.landscape = m_orientation->currentIndex() == 1;
    // At least one column and no negative spacing; spacing text that does not parse counts as 0.
    options.columns = std::max(1, m_columnsPerPage->value());
    options.columnSpacing = std::max(0.0, FloatOrDefault(m_columnSpacing->text(), 0));
    options.titleText = m_titleText->text();
    options.labelFont = ReportFont{m_labelFont->currentFont().family(), m_labelSize->value(), true};
    options.dataFont = ReportFont{m_dataFont->currentFont().family(), m_dataSize->value(), false};
    options.horizontalLines = m_horizontal->isChecked();
    options.verticalLines = m_vertical->isChecked();
    options.box = m_box->isChecked();
    // Label rows and columns are copied whatever the style.
    options.labelRows = m_labelRows->value();
    options.labelColumns = m_labelColumns->value();
    return options;
}

DesignTarget TfrmNewRapExpert::Target() const
{
    DesignTarget target;
    const bool labels = Style() == WizardStyle::Labels;
    // Kind 2 for label sheets, 1 for every other style.
    target.kind = labels ? 2 : 1;
    target.listNumber = ListNumber();
    // Labels of products are filed under the products' label list.
    if (labels && target.listNumber == 6)
        target.listNumber = 16;
    // The sheet size is filled in only for labels.
    if (labels) {
        target.labelRows = m_labelRows->value();
        target.labelColumns = m_labelColumns->value();
    }
    return target;
}

// The outputs are written only on acceptance; on cancel they stay as the caller left them and
// false is returned.
bool RunNewReportWizard(const TNewRapExpertSetup& setup, QWidget* parent, DesignTarget* target, ReportTemplate* report)
{
    TfrmNewRapExpert wizard(setup, parent);
    if (wizard.exec() != QDialog::Accepted)
        return false;
    *target = wizard.Target();
    *report = wizard.Generated();
    return true;
}
