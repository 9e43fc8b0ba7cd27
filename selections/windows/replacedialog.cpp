/*
 * Gathers the choices for a one-column replace pass and runs it. The choices are which records
 * (all, those matching a searched value, or empty ones), where the new value comes from (a typed
 * value, another column of the same type, or empty) and, for text, whether to replace, append or
 * replace the found text. OnColumnChosen and OnWhereChosen keep these options consistent with the
 * chosen column's type, and Request turns them into a TReplaceRequest. accept calls Replace, which
 * checks dates, plans under a wait cursor, asks, then writes with progress; only a true Replace
 * closes the dialog.
 */
#include "selections/windows/replacedialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

#include "data/engine/dataset.h"
#include "data/engine/field.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "selections/windows/valuevalidator.h"

namespace {

// The progress window is brought up to date every this many writes: often enough for Esc to
// stop at once, seldom enough not to slow the pass.
constexpr int kProgressEvery = 64;
// The options' column, so both groups' edits line up.
constexpr int kOptionWidth = 160;

QRadioButton* Radio(const char* name, const QString& caption, QWidget* parent)
{
    auto* radio = new QRadioButton(caption, parent);
    radio->setObjectName(QString::fromLatin1(name));
    return radio;
}

// Index 0 is the yes item; Request reads currentIndex() == 0 as true.
QComboBox* YesNoList(const char* name, QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->addItem(NL("Ja"));
    list->addItem(NL("Nee"));
    return list;
}

} // namespace

int OpenReplace(QWidget* parent, const TReplaceSetup& setup)
{
    TdlReplace dialog(setup, parent);
    return dialog.exec();
}

TdlReplace::TdlReplace(const TReplaceSetup& setup, QWidget* parent) : TfrmDefaultDialog(parent), m_setup(setup)
{
    setObjectName(QStringLiteral("dlReplace"));
    setWindowTitle(NL("Vervangen"));
    // Without a view, m_columns stays empty and ChosenColumn gives null, so OK does nothing
    // because Replace returns false.
    if (m_setup.view)
        m_columns = ReplaceColumns(*m_setup.view);
    Build();
    // Runs once the widgets exist, to fit the options to the first column and the default search
    // option.
    OnColumnChosen();
    OnWhereChosen();
}

void TdlReplace::Build()
{
    auto* layout = new QVBoxLayout(this);
    QString heading = FillPlaceholders(Translate(NL("In alle %s")), {Translate(m_setup.pluralName)});
    if (m_setup.selectionActive)
        heading += QLatin1Char(' ') + Translate(NL("in huidige selectie"));
    m_heading = new QLabel(heading, this);
    m_heading->setObjectName(QStringLiteral("LabelInAlleRec"));
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);
    layout->addWidget(m_heading);

    auto* columnRow = new QHBoxLayout;
    columnRow->addWidget(new QLabel(NL("Veld"), this));
    m_columnList = new QComboBox(this);
    m_columnList->setObjectName(QStringLiteral("cbAvailableFields"));
    for (const TReplaceColumn& column : m_columns)
        m_columnList->addItem(column.label, column.name);
    columnRow->addWidget(m_columnList, 1);
    layout->addLayout(columnRow);

    auto* which = new QGroupBox(this);
    auto* whichGrid = new QGridLayout(which);
    m_allRecords = Radio("rbOldInAllRecords", NL("in alle records"), which);
    m_searchFor = Radio("rbOldSearchFor", NL("zoeken naar"), which);
    m_ifEmpty = Radio("rbOldIfEmpty", NL("waar leeg"), which);
    m_mask = new QLineEdit(which);
    m_mask->setObjectName(QStringLiteral("edMask"));
    m_searchBool = YesNoList("cbSearchBoolConditions", which);
    whichGrid->addWidget(m_allRecords, 0, 0);
    whichGrid->addWidget(m_searchFor, 1, 0);
    whichGrid->addWidget(m_mask, 1, 1);
    whichGrid->addWidget(m_searchBool, 1, 2);
    whichGrid->addWidget(m_ifEmpty, 2, 0);
    whichGrid->setColumnMinimumWidth(0, kOptionWidth);
    // Each button group makes its three radios exclusive of each other, independent of the other
    // groups.
    auto* whichGroup = new QButtonGroup(this);
    for (QRadioButton* radio : {m_allRecords, m_searchFor, m_ifEmpty})
        whichGroup->addButton(radio);
    // The defaults are searching for a value, a typed new value, and plain replace.
    m_searchFor->setChecked(true);
    layout->addWidget(which);

    auto* value = new QGroupBox(NL("nieuwe waarde:"), this);
    auto* valueGrid = new QGridLayout(value);
    m_newValue = Radio("rbNewValue", NL("waarde"), value);
    m_newFieldValue = Radio("rbNewFieldValue", NL("waarde van het veld"), value);
    m_newEmpty = Radio("rbNewEmpty", NL("leeg"), value);
    m_replaceWith = new QLineEdit(value);
    m_replaceWith->setObjectName(QStringLiteral("edReplaceWith"));
    m_newBool = YesNoList("cbNewBoolConditions", value);
    m_sourceList = new QComboBox(value);
    m_sourceList->setObjectName(QStringLiteral("cbReplaceFields"));
    valueGrid->addWidget(m_newValue, 0, 0);
    valueGrid->addWidget(m_replaceWith, 0, 1);
    valueGrid->addWidget(m_newBool, 0, 2);
    valueGrid->addWidget(m_newFieldValue, 1, 0);
    valueGrid->addWidget(m_sourceList, 1, 1, 1, 2);
    valueGrid->addWidget(m_newEmpty, 2, 0);
    valueGrid->setColumnMinimumWidth(0, kOptionWidth);
    auto* valueGroup = new QButtonGroup(this);
    for (QRadioButton* radio : {m_newValue, m_newFieldValue, m_newEmpty})
        valueGroup->addButton(radio);
    m_newValue->setChecked(true);
    layout->addWidget(value);

    auto* modes = new QHBoxLayout;
    m_modeReplace = Radio("chbReplaceValue", NL("Vervangen"), this);
    m_modeAppend = Radio("chbAddValue", NL("Toevoegen"), this);
    m_modeFound = Radio("chbSearchstringReplace", NL("zoektekst vervangen"), this);
    auto* modeGroup = new QButtonGroup(this);
    for (QRadioButton* radio : {m_modeReplace, m_modeAppend, m_modeFound}) {
        modeGroup->addButton(radio);
        modes->addWidget(radio);
    }
    m_modeReplace->setChecked(true);
    layout->addLayout(modes);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(NL("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(NL("Annuleren"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TdlReplace::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TdlReplace::reject);
    layout->addWidget(buttons);

    // Each validator holds a pointer to the type field, so it follows whatever type SetEditType
    // sets later.
    m_mask->setValidator(new TValueValidator(&m_maskType, m_mask));
    m_replaceWith->setValidator(new TValueValidator(&m_valueType, m_replaceWith));
    for (QRadioButton* radio : {m_allRecords, m_searchFor, m_ifEmpty})
        connect(radio, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                OnWhereChosen();
        });
    connect(m_columnList, &QComboBox::currentIndexChanged, this, [this] { OnColumnChosen(); });
    // Picking a source column also picks the 'value of the field' option.
    connect(m_sourceList, &QComboBox::activated, this, [this] { m_newFieldValue->setChecked(true); });
}

const TReplaceColumn* TdlReplace::ChosenColumn() const
{
    const int at = m_columnList->currentIndex();
    // currentIndex is -1 for an empty list, which gives null.
    return at >= 0 && at < m_columns.size() ? &m_columns.at(at) : nullptr;
}

int TdlReplace::ChosenType() const
{
    const TReplaceColumn* column = ChosenColumn();
    return column ? column->type : 0;
}

void TdlReplace::SetEditType(QLineEdit* edit, int* editType, int type)
{
    // The text and mask are dropped only when the type changes. The date mask and the number text
    // "0" are set on every call, though, so choosing another column of the same number type still
    // resets the edit to 0.
    if (*editType != type) {
        edit->setInputMask(QString());
        edit->clear();
        *editType = type;
    }
    if (type == ftDate)
        edit->setInputMask(QStringLiteral("90/90/0000;_"));
    if (IsIntegerType(type) || IsFloatType(type))
        edit->setText(QStringLiteral("0"));
}

void TdlReplace::OnColumnChosen()
{
    const int type = ChosenType();
    // Yes/no columns swap both edits for the Ja/Nee lists. 'leeg' is offered only for text and
    // yes/no columns, and replace and append only for text; for other types the mode stays on
    // replace, with all three mode radios disabled once OnWhereChosen has run.
    const bool yesNo = type == ftBoolean;
    const bool text = IsTextType(type);
    m_mask->setVisible(!yesNo);
    m_replaceWith->setVisible(!yesNo);
    m_searchBool->setVisible(yesNo);
    m_newBool->setVisible(yesNo);
    m_newEmpty->setEnabled(text || yesNo);
    if (!m_newEmpty->isEnabled() && m_newEmpty->isChecked())
        m_newValue->setChecked(true);
    m_modeReplace->setEnabled(text);
    m_modeAppend->setEnabled(text);
    // A yes/no column leaves the edits set up for the previous type.
    if (!yesNo) {
        SetEditType(m_mask, &m_maskType, type);
        SetEditType(m_replaceWith, &m_valueType, type);
    }
    // Offers every other column of exactly the chosen type. With columns of types A, A and B and
    // the first one chosen, the list holds only the second.
    m_sourceList->clear();
    const TReplaceColumn* chosen = ChosenColumn();
    for (const TReplaceColumn& column : m_columns)
        if (chosen && column.type == type && column.name != chosen->name)
            m_sourceList->addItem(column.label, column.name);
    const bool sources = m_sourceList->count() > 0;
    m_sourceList->setEnabled(sources);
    m_newFieldValue->setEnabled(sources);
    // When no source column is left, a checked 'value of the field' falls back to a typed value.
    if (!sources && m_newFieldValue->isChecked())
        m_newValue->setChecked(true);
    if (!text)
        m_modeReplace->setChecked(true);
    // Found-text mode depends on the column type as well as on the search option.
    OnWhereChosen();
}

void TdlReplace::OnWhereChosen()
{
    const bool searching = m_searchFor->isChecked();
    // The searched value can be entered only with 'zoeken naar'. Found-text mode also needs a text
    // column, and falls back to replace when it loses either condition.
    m_mask->setEnabled(searching);
    m_searchBool->setEnabled(searching);
    m_modeFound->setEnabled(searching && IsTextType(ChosenType()));
    if (!m_modeFound->isEnabled() && m_modeFound->isChecked())
        m_modeReplace->setChecked(true);
}

TReplaceRequest TdlReplace::Request() const
{
    TReplaceRequest request;
    const TReplaceColumn* column = ChosenColumn();
    const int type = ChosenType();
    request.table = m_setup.table;
    if (m_setup.view && m_setup.view->FieldCount() > 0)
        request.keyColumn = m_setup.view->Field(0)->FieldName();
    request.column = column ? column->name : QString();
    request.view = m_setup.members;
    request.where = m_allRecords->isChecked() ? TReplaceWhere::AllRecords
        : m_ifEmpty->isChecked()              ? TReplaceWhere::IfEmpty
                                              : TReplaceWhere::SearchFor;
    if (request.where == TReplaceWhere::SearchFor)
        request.searched = type == ftBoolean ? QVariant(m_searchBool->currentIndex() == 0)
                                             : ReplaceValueOfText(type, m_mask->text());
    request.source = m_newFieldValue->isChecked() ? TReplaceSource::FieldValue
        : m_newEmpty->isChecked()                 ? TReplaceSource::Empty
                                                  : TReplaceSource::Value;
    if (request.source == TReplaceSource::Value)
        request.value = type == ftBoolean ? QVariant(m_newBool->currentIndex() == 0)
                                          : ReplaceValueOfText(type, m_replaceWith->text());
    if (request.source == TReplaceSource::FieldValue)
        request.sourceColumn = m_sourceList->currentData().toString();
    request.textMode = m_modeAppend->isChecked() ? TReplaceTextMode::Append
        : m_modeFound->isChecked()               ? TReplaceTextMode::ReplaceFound
                                                 : TReplaceTextMode::Replace;
    return request;
}

void TdlReplace::accept()
{
    // Only a true Replace closes the dialog; a refusal or a 'Nee' answer keeps it open.
    if (Replace())
        TfrmDefaultDialog::accept();
}

bool TdlReplace::Replace()
{
    const TReplaceColumn* column = ChosenColumn();
    // With no column or no database, nothing runs and no message is shown.
    if (!column || !m_setup.database)
        return false;
    const TReplaceRequest request = Request();
    const bool yesNo = column->type == ftBoolean;
    // A date that cannot be read stops before anything changes.
    if (column->type == ftDate) {
        // When both dates are bad, the searched one is reported and focused.
        const bool badSearched = request.where == TReplaceWhere::SearchFor && !request.searched.isValid();
        const bool badValue = request.source == TReplaceSource::Value && !request.value.isValid();
        if (badSearched || badValue) {
            const QString typed = badSearched ? m_mask->text() : m_replaceWith->text();
            ShowNotice(FillPlaceholders(Translate(NL("'%s' is geen geldige datum")), {typed}), false);
            (badSearched ? m_mask : m_replaceWith)->setFocus();
            return false;
        }
    }

    // The wait cursor covers only the planning, and is restored before any message appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TReplacePlan plan = PlanReplace(*m_setup.database, request, m_setup.rules);
    QApplication::restoreOverrideCursor();
    if (!plan.ok) {
        ShowNotice(plan.error, false);
        return false;
    }
    // The question quotes the texts as the user sees them, including Ja/Nee for a yes/no column,
    // along with plan.cut.
    const QString searchedText = yesNo ? m_searchBool->currentText() : m_mask->text();
    const QString valueText = yesNo ? m_newBool->currentText() : m_replaceWith->text();
    const QString question = ReplaceQuestion(request, column->label, m_sourceList->currentText(), searchedText,
                                             valueText, plan.cut);
    // Any answer but the first ('Ja') cancels, with nothing written and the dialog left open.
    if (Ask(question, false, NL("Ja"), NL("Nee")) != AskFirst)
        return false;

    std::unique_ptr<ProgressRun> run;
    int written = 0;
    int writes = 0;
    TReplaceProgress progress;
    // begin receives the number of writes and creates the progress run with it; end destroys the
    // run.
    progress.begin = [&run, &writes](int maximum) {
        writes = maximum;
        run = std::make_unique<ProgressRun>(NL("Vervangen"), maximum);
    };
    // The last write asks too: a stop up to then still leaves everything as it was.
    progress.step = [&run, &written, &writes] {
        ++written;
        // Between updates, step returns true without touching the run; otherwise SetPosition's
        // result decides whether to go on. With 150 writes, the window is updated at 64, 128 and
        // 150.
        return (written % kProgressEvery != 0 && written != writes) || run->SetPosition(written);
    };
    progress.end = [&run] { run.reset(); };
    m_lastCount = RunReplace(*m_setup.database, request, plan, progress, m_setup.rules);
    // replaced runs only when something changed. The count message shows even for 0, and the
    // dialog then closes.
    if (m_lastCount > 0 && m_setup.replaced)
        m_setup.replaced();
    ShowNotice(ReplaceCountMessage(m_lastCount), false);
    return true;
}
