/*
 * Implements the numbering dialog and its helper OpenNumberingDialog. The constructor reads the
 * whole TNumbering from admin.ini once. Each widget signal then edits that in-memory copy and
 * refreshes the "next number" label through NextNumberOf. The shown document type selects which
 * per-type counter the "Nummer" edit shows and edits, and it also sets how long the free text may
 * be. Nothing reaches the file until accept() passes a width check over every type and
 * SaveNumbering succeeds.
 */
#include "documents/windows/invoicenumber.h"

#include "data/documentnumbers.h"
#include "foundation/messages.h"
#include "foundation/numbers.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Maps the numbered type codes to untranslated captions. Any other code, 4 for example, gives an
// empty string, so its combo item would have no visible text.
QString TypeCaption(int type)
{
    switch (type) {
    case 1: return NL("Factuur");
    case 2: return NL("Offerte");
    case 3: return NL("Creditnota");
    case 5: return NL("Bestelbon");
    case 6: return NL("Leveringsbon");
    default: return QString();
    }
}

// Pads to at least five digits with zeros, so 42 becomes "00042". Wider values are shown in full,
// so 123456 stays "123456".
QString CounterText(int counter)
{
    return QStringLiteral("%1").arg(counter, 5, 10, QLatin1Char('0'));
}

} // namespace

// m_yearNow is taken once here, so every preview and the width check in accept() use the year in
// which the dialog was opened.
TdlInvoiceNumber::TdlInvoiceNumber(const QString& adminIni, int documentType, QWidget* parent)
    : TfrmDefaultDialog(parent), m_adminIni(adminIni), m_numbering(ReadNumbering(adminIni)),
      m_yearNow(QDate::currentDate().year())
{
    setObjectName(QStringLiteral("dlInvoiceNumber"));
    setWindowTitle(Translate(NL("Factuurnummer")));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_text = new QLineEdit(m_numbering.pattern.prefix, this);
    m_text->setObjectName(QStringLiteral("edVrijeText"));
    // A "|" would end the pattern's first field.
    m_text->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[^|]*$")), m_text));
    form->addRow(Translate(NL("Vrije text")), m_text);
    m_letter = new QCheckBox(Translate(NL("Code")), this);
    m_letter->setObjectName(QStringLiteral("cbCode"));
    m_letter->setChecked(m_numbering.pattern.letter);
    m_year = new QCheckBox(Translate(NL("Jaartal")), this);
    m_year->setObjectName(QStringLiteral("cbJaartal"));
    m_year->setChecked(m_numbering.pattern.year);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(m_letter);
    boxes->addWidget(m_year);
    form->addRow(QString(), boxes);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("cbSoort"));
    for (const int type : NumberedDocumentTypes())
        m_type->addItem(Translate(TypeCaption(type)), type);
    // findData returns -1 when documentType is not in the list; qMax turns that into index 0, the
    // first numbered type.
    m_type->setCurrentIndex(qMax(0, m_type->findData(documentType)));
    form->addRow(Translate(NL("Soort")), m_type);
    m_counter = new QLineEdit(this);
    m_counter->setObjectName(QStringLiteral("edNummer"));
    // Allows at most nine digits, which always fit in an int. An empty edit is also accepted and
    // is stored as counter 0 by IntOrDefault.
    m_counter->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]{0,9}$")), m_counter));
    form->addRow(Translate(NL("Nummer")), m_counter);
    m_next = new QLabel(this);
    m_next->setObjectName(QStringLiteral("lbVolgendNummer"));
    form->addRow(Translate(NL("Volgend nummer")), m_next);
    column->addLayout(form);
    m_standard = new QPushButton(Translate(NL("Standaard nummering")), this);
    m_standard->setObjectName(QStringLiteral("btnStandaard"));
    // Keeps this button from becoming the default when it has focus, so Enter still reaches OK.
    m_standard->setAutoDefault(false);
    column->addWidget(m_standard);
    auto* buttons = OkCancelButtons(this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    column->addWidget(buttons);

    // textChanged also fires on programmatic changes, so the clear() done by the standard button
    // updates the prefix too.
    connect(m_text, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_numbering.pattern.prefix = text;
        Refresh();
    });
    for (QCheckBox* box : {m_letter, m_year})
        connect(box, &QCheckBox::toggled, this, &TdlInvoiceNumber::PatternChanged);
    connect(m_type, &QComboBox::currentIndexChanged, this, &TdlInvoiceNumber::ShowCounter);
    // textEdited fires only on user typing, so ShowCounter's setText of the padded value is not
    // written back as an edit.
    connect(m_counter, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Counters are kept per type. Editing writes only the shown type's entry.
        m_numbering.counters[CurrentType()] = IntOrDefault(text, 0);
        Refresh();
    });
    // setChecked emits toggled only when the state really changes; when both boxes are already
    // checked, only the textChanged from clear() refreshes the preview.
    connect(m_standard, &QPushButton::clicked, this, [this] {
        m_text->clear();
        m_letter->setChecked(true);
        m_year->setChecked(true);
    });
    // The signals were connected after the widgets were filled, so this call produces the first
    // counter text, the length limit and the preview.
    ShowCounter();
    m_text->setFocus();
}

int TdlInvoiceNumber::CurrentType() const
{
    // With an empty combo, currentData is invalid and toInt gives 0.
    return m_type->currentData().toInt();
}

void TdlInvoiceNumber::ShowCounter()
{
    // value() gives 0 for a type without a stored counter, which shows as "00000".
    m_counter->setText(CounterText(m_numbering.counters.value(CurrentType())));
    // The free-text limit depends on the shown type, so a type change must recompute it.
    PatternChanged();
}

void TdlInvoiceNumber::PatternChanged()
{
    m_numbering.pattern.letter = m_letter->isChecked();
    m_numbering.pattern.year = m_year->isChecked();
    // Cutting the text (setMaxLength does) keeps the shown type's next number within F_FACNR.
    m_text->setMaxLength(NumberPrefixLimit(m_numbering, CurrentType(), m_yearNow));
    Refresh();
}

void TdlInvoiceNumber::Refresh()
{
    // The label always previews the shown type only.
    m_next->setText(NextNumberOf(m_numbering, CurrentType(), m_yearNow));
}

void TdlInvoiceNumber::accept()
{
    // Checks every type, not just the shown one, so a prefix that the length limit allowed can
    // still be refused here when another type's counter or letter makes its number wider.
    const QString tooWide = TooWideNumber(m_numbering, m_yearNow);
    if (!tooWide.isEmpty()) {
        ShowNotice(FillPlaceholders(Translate(NL("Met de nummering <%s> wordt het nummer <%s> langer dan %d tekens. "
                                                 "Maak de vrije tekst korter.")),
                                    {NumberPatternText(m_numbering.pattern), tooWide,
                                     QString::number(kDocumentNumberWidth)}),
                   false);
        // Returning without the base accept keeps the dialog open with the edits intact.
        return;
    }
    // On a write failure the dialog also stays open, so the user can retry or cancel.
    if (!SaveNumbering(m_adminIni, m_numbering)) {
        ShowNotice(FillPlaceholders(Translate(NL("Het bestand <%s> kon niet geschreven worden")), {m_adminIni}), false);
        return;
    }
    TfrmDefaultDialog::accept();
}

// Modal; true only when accept() passed both checks and saved. Cancel or closing the window gives
// false.
bool OpenNumberingDialog(QWidget* parent, const QString& adminIni, int documentType)
{
    TdlInvoiceNumber dialog(adminIni, documentType, parent);
    return dialog.exec() == QDialog::Accepted;
}
