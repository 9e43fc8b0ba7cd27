/*
 * Export dialog: the constructor collects the data set's non-calculated fields, builds the
 * widgets, then shows the stored options and field lines for the data set's settings file. The
 * checked, draggable field list gives the export order; FillFields rebuilds it and the sort box
 * whenever a format button is turned on, and the other controls refresh a text preview of the
 * current record. ExportNow builds the source from the list's query or the table, asks about
 * losses, writes the file and, for export +, clears change marks. m_filling blocks preview
 * refreshes and format reactions while widgets are set from code.
 */
#include "export/windows/exportdialog.h"

#include "export/exporttext.h"

#include "data/engine/dataset.h"
#include "data/engine/field.h"
#include "foundation/messages.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Item text is the field's label; this role holds its name, which Choices matches against
// m_allFields.
constexpr int kNameRole = Qt::UserRole;

// The order matters: index 0 is Windows-1252 and index 1 UTF-8, as ShowOptions and Options assume.
QStringList EncodingNames()
{
    return {QStringLiteral("Windows-1252"), QStringLiteral("UTF-8")};
}

} // namespace

TdlExport::TdlExport(ExportContext context, QWidget* parent) : QDialog(parent), m_context(std::move(context))
{
    setObjectName(QStringLiteral("dlExport"));
    setWindowTitle(Translate(NL("Exporteren")));
    // Without a data set the field list stays empty and ExportNow stops at nothing selected.
    if (m_context.dataSet) {
        for (int i = 0; i < m_context.dataSet->FieldCount(); ++i) {
            const TField* field = m_context.dataSet->Field(i);
            if (field && !field->IsCalculated())
                m_allFields.append(ExportFieldOf(*field));
        }
    }
    m_settingsFile = ExportSettingsFile(m_context.administrationFolder,
                                        m_context.dataSet ? m_context.dataSet->Name() : QString());
    // BuildWindow must come first so the widgets exist, and ShowOptions before FillFields, which
    // reads the format back from the radio buttons.
    BuildWindow();
    const StoredExport stored = ReadExportSettings(m_settingsFile);
    ShowOptions(stored.options);
    FillFields(stored.fieldLines);
    // A callable member so it can be replaced; ExportNow treats an unset one or an empty answer as
    // cancelling.
    chooseFile = [this](const QString& filter) {
        return QFileDialog::getSaveFileName(this, Translate(NL("Exporteren")), QDir::homePath(), filter);
    };
}

TdlExport::~TdlExport() = default;

void TdlExport::BuildWindow()
{
    auto* layout = new QGridLayout(this);
    m_fields = new QListWidget(this);
    m_fields->setObjectName(QStringLiteral("lbFields"));
    // Dragging reorders the items, and Choices walks them in list order, so the drag sets the
    // export order.
    m_fields->setDragDropMode(QAbstractItemView::InternalMove);
    m_fields->setDefaultDropAction(Qt::MoveAction);
    m_fields->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_fields, 0, 0, 4, 1);
    auto* all = new QPushButton(Translate(NL("Alles Selecteren")), this);
    all->setObjectName(QStringLiteral("btnAll"));
    layout->addWidget(all, 4, 0);

    auto* formats = new QGroupBox(Translate(NL("Formaat")), this);
    auto* formatLayout = new QVBoxLayout(formats);
    m_csv = new QRadioButton(QStringLiteral("CSV"), formats);
    m_fixed = new QRadioButton(Translate(NL("Vaste Lengte")), formats);
    m_paradox = new QRadioButton(QStringLiteral("Paradox"), formats);
    m_dbase = new QRadioButton(QStringLiteral("dBase"), formats);
    m_spreadsheet = new QRadioButton(QStringLiteral("Excel (.xlsx)"), formats);
    m_csv->setObjectName(QStringLiteral("rbCsv"));
    m_fixed->setObjectName(QStringLiteral("rbFixed"));
    m_paradox->setObjectName(QStringLiteral("rbParadox"));
    m_dbase->setObjectName(QStringLiteral("rbDbase"));
    m_spreadsheet->setObjectName(QStringLiteral("rbXlsx"));
    for (QRadioButton* button : {m_csv, m_fixed, m_paradox, m_dbase, m_spreadsheet})
        formatLayout->addWidget(button);
    layout->addWidget(formats, 0, 1);

    auto* text = new QGroupBox(this);
    auto* textLayout = new QGridLayout(text);
    m_separator = new QComboBox(text);
    m_separator->setObjectName(QStringLiteral("cbSeparator"));
    m_separator->addItems(ExportSeparators());
    m_qualifier = new QComboBox(text);
    m_qualifier->setObjectName(QStringLiteral("cbQualifier"));
    m_qualifier->addItems(ExportQualifiers());
    m_fieldNames = new QCheckBox(Translate(NL("Veldnamen opnemen")), text);
    m_fieldNames->setObjectName(QStringLiteral("chkFieldNames"));
    m_encoding = new QComboBox(text);
    m_encoding->setObjectName(QStringLiteral("cbEncoding"));
    m_encoding->addItems(EncodingNames());
    textLayout->addWidget(new QLabel(Translate(NL("Scheidingsteken")), text), 0, 0);
    textLayout->addWidget(m_separator, 0, 1);
    textLayout->addWidget(new QLabel(Translate(NL("Tekstafbakening")), text), 1, 0);
    textLayout->addWidget(m_qualifier, 1, 1);
    textLayout->addWidget(m_fieldNames, 2, 0, 1, 2);
    textLayout->addWidget(new QLabel(Translate(NL("Tekenset")), text), 3, 0);
    textLayout->addWidget(m_encoding, 3, 1);
    layout->addWidget(text, 1, 1);

    m_sort = new QComboBox(this);
    m_sort->setObjectName(QStringLiteral("cbSorteren"));
    layout->addWidget(new QLabel(Translate(NL("Sorteren")), this), 2, 1);
    layout->addWidget(m_sort, 3, 1);

    m_preview = new QPlainTextEdit(this);
    m_preview->setObjectName(QStringLiteral("memPreview"));
    m_preview->setReadOnly(true);
    m_preview->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(m_preview, 5, 0, 1, 2);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(Translate(NL("Ok")), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    auto* cancel = buttons->addButton(Translate(NL("Annuleren")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // export + shows only in the contacts module, for a data set with C_Changed and no list query,
    // since it needs the table query and its key column.
    m_exportChanged = buttons->addButton(QStringLiteral("export +"), QDialogButtonBox::ActionRole);
    m_exportChanged->setObjectName(QStringLiteral("btnExportPlus"));
    const bool hasChanged = m_context.dataSet && m_context.dataSet->FindField(QStringLiteral("C_Changed"));
    m_exportChanged->setVisible(m_context.contactsModule && hasChanged && m_context.querySql.isEmpty());
    layout->addWidget(buttons, 6, 0, 1, 2);

    connect(all, &QPushButton::clicked, this, [this] {
        // Without m_filling each item's check would refresh the preview through itemChanged; one
        // refresh follows instead.
        m_filling = true;
        for (int i = 0; i < m_fields->count(); ++i)
            m_fields->item(i)->setCheckState(Qt::Checked);
        m_filling = false;
        RefreshPreview();
    });
    for (QRadioButton* button : {m_csv, m_fixed, m_paradox, m_dbase, m_spreadsheet})
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            // toggled fires for the button turned off as well; only the one turned on rebuilds the
            // list, and never while ShowOptions sets them.
            if (on && !m_filling)
                FormatChosen();
        });
    for (QComboBox* box : {m_separator, m_qualifier, m_encoding})
        connect(box, &QComboBox::currentIndexChanged, this, &TdlExport::RefreshPreview);
    connect(m_fieldNames, &QCheckBox::toggled, this, &TdlExport::RefreshPreview);
    connect(m_fields, &QListWidget::itemChanged, this, [this] {
        if (!m_filling)
            RefreshPreview();
    });
    // rowsMoved comes from dragging items in the list.
    connect(m_fields->model(), &QAbstractItemModel::rowsMoved, this, &TdlExport::RefreshPreview);
    connect(ok, &QPushButton::clicked, this, [this] { ExportNow(false); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_exportChanged, &QPushButton::clicked, this, [this] { ExportNow(true); });
}

void TdlExport::ShowOptions(const ExportOptions& options)
{
    m_filling = true;
    // A format not listed leaves the radio buttons as they were.
    switch (options.format) {
    case ExportFormat::Delimited:
        m_csv->setChecked(true);
        break;
    case ExportFormat::FixedWidth:
        m_fixed->setChecked(true);
        break;
    case ExportFormat::Paradox:
        m_paradox->setChecked(true);
        break;
    case ExportFormat::DBase:
        m_dbase->setChecked(true);
        break;
    case ExportFormat::Spreadsheet:
        m_spreadsheet->setChecked(true);
        break;
    }
    // The stored indices are applied as they are; a value outside the combo gives no current item,
    // which Options reads as 0.
    m_separator->setCurrentIndex(options.separator);
    m_qualifier->setCurrentIndex(options.qualifier);
    m_fieldNames->setChecked(options.fieldNames);
    m_encoding->setCurrentIndex(options.encoding == ExportEncoding::Utf8 ? 1 : 0);
    m_filling = false;
}

ExportOptions TdlExport::Options() const
{
    ExportOptions options;
    // No checked button reads as Delimited.
    options.format = m_fixed->isChecked()     ? ExportFormat::FixedWidth
                     : m_paradox->isChecked() ? ExportFormat::Paradox
                     : m_dbase->isChecked()   ? ExportFormat::DBase
                     : m_spreadsheet->isChecked() ? ExportFormat::Spreadsheet
                                              : ExportFormat::Delimited;
    // currentIndex is -1 with no current item; clamped to the first entry.
    options.separator = std::max(0, m_separator->currentIndex());
    options.qualifier = std::max(0, m_qualifier->currentIndex());
    options.fieldNames = m_fieldNames->isChecked();
    options.encoding = m_encoding->currentIndex() == 1 ? ExportEncoding::Utf8 : ExportEncoding::Windows1252;
    return options;
}

QList<ExportChoice> TdlExport::Choices() const
{
    QList<ExportChoice> choices;
    for (int i = 0; i < m_fields->count(); ++i) {
        // An item whose name matches no field is left out; a name held by two fields gives two
        // choices.
        const QString name = m_fields->item(i)->data(kNameRole).toString();
        for (const ExportField& field : m_allFields) {
            if (field.name == name)
                choices.append({field, m_fields->item(i)->checkState() == Qt::Checked});
        }
    }
    return choices;
}

void TdlExport::FillFields(const QStringList& storedLines)
{
    m_filling = true;
    // Read before clearing, so the format comes from the buttons just set.
    const ExportOptions options = Options();
    m_fields->clear();
    m_sort->clear();
    // The empty first entry stands for no sort; ExportNow sorts only when index is above 0.
    m_sort->addItem(QString());
    // Stored lines are given only from the constructor; FormatChosen passes none.
    for (const ExportChoice& choice : ArrangeFields(m_allFields, storedLines, options.format)) {
        auto* item = new QListWidgetItem(choice.field.label, m_fields);
        item->setData(kNameRole, choice.field.name);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        item->setCheckState(choice.checked ? Qt::Checked : Qt::Unchecked);
        m_sort->addItem(choice.field.label, choice.field.name);
    }
    const bool text = options.isText();
    // The group holding separator, qualifier, field names and encoding shows only for Delimited.
    m_separator->parentWidget()->setVisible(options.format == ExportFormat::Delimited);
    m_encoding->setEnabled(text);
    // A list query keeps its own order, so sorting is offered only for table exports in flat
    // formats.
    m_sort->setEnabled(options.isFlat() && m_context.querySql.isEmpty());
    m_filling = false;
    RefreshPreview();
}

void TdlExport::FormatChosen()
{
    FillFields({});
}

void TdlExport::RefreshPreview()
{
    if (m_filling)
        return;
    const ExportOptions options = Options();
    // The preview needs a text format and a current record to take values from.
    if (!options.isText() || !m_context.dataSet || !m_context.dataSet->Active() || m_context.dataSet->IsEmpty()) {
        m_preview->clear();
        return;
    }
    const QList<ExportField> fields = CheckedFields(Choices());
    QVariantList values;
    for (const ExportField& field : fields) {
        const TField* source = m_context.dataSet->FindField(field.name);
        // A field the data set does not have previews as an empty value.
        values.append(source ? source->AsVariant() : QVariant());
    }
    m_preview->setPlainText(TextExportLines(fields, options).Preview(values));
}

QString TdlExport::FileFilter() const
{
    switch (Options().format) {
    case ExportFormat::Paradox:
        return Translate(NL("Paradox bestanden")) + QStringLiteral("(*.db)");
    case ExportFormat::DBase:
        return Translate(NL("Dbase bestanden")) + QStringLiteral("(*.dbf)");
    case ExportFormat::Spreadsheet:
        return Translate(NL("Excel bestanden")) + QStringLiteral("(*.xlsx)");
    default:
        return Translate(NL("Text bestanden")) + QStringLiteral("(*.txt)");
    }
}

bool TdlExport::AskAboutLosses(ExportOptions* options, const QList<ExportField>& fields, const ExportSource& source)
{
    ExportLosses losses;
    QString error;
    // Counting runs the export query, so its error is shown and the export stops.
    if (!CountExportLosses(*m_context.database, source, fields, *options, &losses, &error)) {
        ShowNotice(error, false);
        return false;
    }
    // For text formats answer 1 switches to UTF-8, also in the combo, 2 abandons the export and
    // any other keeps Windows-1252; this branch does not show the cut count.
    if (losses.unencodable > 0 && options->isText()) {
        const int answer = Ask(FillPlaceholders(Translate(NL("%d waarden bevatten tekens die Windows-1252 niet kent. In UTF-8 opslaan?")),
                                                {QString::number(losses.unencodable)}),
                               false, NL("UTF-8"), NL("Windows-1252"));
        if (answer == 2)
            return false;
        if (answer == 1) {
            options->encoding = ExportEncoding::Utf8;
            m_encoding->setCurrentIndex(1);
        }
    } else if (losses.unencodable == 0 && losses.cut > 0) {
        const QString text = FillPlaceholders(Translate(NL("%d teksten worden ingekort. Toch exporteren?")),
                                              {QString::number(losses.cut)});
        if (Ask(text, false) != 1)
            return false;
    } else if (losses.unencodable > 0 || losses.cut > 0) {
        const QString text = FillPlaceholders(
            Translate(NL("%d waarden bevatten tekens die Windows-1252 niet kent en %d teksten worden ingekort. Toch exporteren?")),
            {QString::number(losses.unencodable), QString::number(losses.cut)});
        if (Ask(text, false) != 1)
            return false;
    }
    return true;
}

bool TdlExport::ExportNow(bool changedOnly)
{
    // Without a database the dialog stays open and nothing happens.
    if (!m_context.database)
        return false;
    ExportOptions options = Options();
    const QList<ExportField> fields = CheckedFields(Choices());
    if (fields.isEmpty()) {
        ShowNotice(NL("Er is niets geselecteerd!"));
        return false;
    }
    const QString file = chooseFile ? chooseFile(FileFilter()) : QString();
    if (file.isEmpty())
        return false;
    if (Ask(FillPlaceholders(Translate(NL("Alle gegevens van administratie <%s> zullen geexporteerd worden naar bestand <%s>")),
                             {m_context.administrationName, QDir::toNativeSeparators(file)}),
            false) != 1)
        return false;
    ExportSource source;
    // A list query is used as it is: sort and changedOnly play no part and keyColumn stays empty.
    if (!m_context.querySql.isEmpty()) {
        source.sql = m_context.querySql;
        source.values = m_context.queryValues;
    } else {
        const bool sorted = options.isFlat() && m_sort->currentIndex() > 0;
        source = TableExportQuery(*m_context.database, m_context.table, m_context.activeList,
                                  sorted ? m_sort->currentData().toString() : QString(), changedOnly);
    }
    // May switch options to UTF-8 before writing.
    if (!AskAboutLosses(&options, fields, source))
        return false;
    ExportOutcome outcome;
    QString error;
    if (!WriteExport(*m_context.database, source, fields, options, file, &outcome, &error)) {
        // A stopped export has an empty reason, so no notice.
        if (!outcome.stopped)
            ShowNotice(error, false);
        return false;
    }
    if (changedOnly) {
        // The keys are those of the rows just written, named by the key column TableExportQuery
        // chose.
        if (!ClearChangeMarks(*m_context.database, m_context.table, source.keyColumn, outcome.keys, &error)) {
            ShowNotice(error, false);
            return false;
        }
        // Refreshing shows the cleared marks in the open data set.
        if (m_context.dataSet && m_context.dataSet->Active())
            m_context.dataSet->Refresh();
    }
    ShowNotice(NL("De data zijn geëxporteerd"));
    // accept goes through done, which stores the settings.
    accept();
    return true;
}

// Both accept and reject pass through done, so cancelling also stores the current options and
// field choices.
void TdlExport::done(int result)
{
    // The choices are kept whatever the outcome.
    WriteExportSettings(m_settingsFile, Options(), Choices());
    QDialog::done(result);
}
