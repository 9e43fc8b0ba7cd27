/*
 * Edits the header fields of the current document record in a dialog. The constructor builds the
 * form, fills the standard-text list and then reads the header, which puts the record into edit.
 * OK first checks the invoice year and then runs WriteHeader, which validates the entries and only
 * then writes and posts the record. Any refusal leaves the dialog open with the record still in
 * edit; Cancel drops that edit. Standard texts live in a file under the data folder, and the
 * selected text's index is remembered in the FACOMSCHR setting of ovraIni.
 */
#include "documents/windows/invoicedialog.h"

#include "data/engine/table.h"
#include "documents/documentdialogrules.h"
#include "documents/factuur.h"
#include "documents/paymentreference.h"
#include "foundation/messages.h"
#include "foundation/numbers.h"
#include "foundation/settingsfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Digits and one decimal separator.
QValidator* AmountValidator(QObject* parent)
{
    // Both anchors make the whole text match: empty text, "12", "12,5", ",5" and "12." pass, but a
    // second separator or a sign is refused.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]*[.,]?[0-9]*$")), parent);
}

// The object name is kept so the field can be found by name.
QDateEdit* DateBox(QWidget* parent, const char* name)
{
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return edit;
}

} // namespace

// The form is built in a fixed order, and the standard texts and header are read last, so every
// widget exists before its value is set.
TdlInvoice::TdlInvoice(const Surroundings& surroundings, QWidget* parent)
    : TfrmDefaultDialog(parent), m_at(surroundings)
{
    setObjectName(QStringLiteral("dlInvoice"));
    setWindowTitle(Translate(NL("Verkoopdocument")));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("edFACNR"));
    m_number->setMaxLength(12);
    // The label gains "(naam)" only when the listed type is the template type.
    form->addRow(Translate(m_at.listedType == DT_TEMPLATE ? NL("Factuurnummer(naam)") : NL("Factuurnummer")), m_number);
    // The reference row exists only when the header table has an F_OGM column and the document
    // type supports a structured reference; otherwise m_reference stays nullptr and ReadHeader
    // skips it.
    if (m_at.header && m_at.header->FindField(QStringLiteral("F_OGM"))
        && HasStructuredReference(m_at.header->FieldByName(QStringLiteral("F_TYPE"))->AsInteger())) {
        m_reference = new QLineEdit(this);
        m_reference->setObjectName(QStringLiteral("edOGM"));
        m_reference->setReadOnly(true);
        // Wide enough for the whole reference, which is never typed and so never scrolled.
        m_reference->setMinimumWidth(m_reference->fontMetrics().horizontalAdvance(QStringLiteral("+++000/0000/00000+++"))
                                     + 2 * m_reference->fontMetrics().averageCharWidth());
        form->addRow(Translate(NL("Gestructureerde mededeling")), m_reference);
        // The stored reference follows the number when the document is posted; shown ahead.
        connect(m_number, &QLineEdit::textChanged, m_reference,
                [this](const QString& number) { m_reference->setText(StructuredReference(number.trimmed())); });
    }
    m_date = DateBox(this, "edFACDATE");
    form->addRow(Translate(NL("Datum")), m_date);
    m_due = DateBox(this, "edEXPDATE");
    form->addRow(Translate(NL("Vervaldag")), m_due);
    m_discount = new QLineEdit(this);
    m_discount->setObjectName(QStringLiteral("edDISCOUNT"));
    m_discount->setValidator(AmountValidator(m_discount));
    form->addRow(Translate(NL("Korting")), m_discount);
    m_free = new QLineEdit(this);
    m_free->setObjectName(QStringLiteral("edFREE"));
    m_free->setMaxLength(30);
    form->addRow(Translate(NL("Extra veld")), m_free);
    m_prepaid = new QLineEdit(this);
    m_prepaid->setObjectName(QStringLiteral("edPREPAYED"));
    m_prepaid->setValidator(AmountValidator(m_prepaid));
    form->addRow(Translate(NL("Voorschot")), m_prepaid);
    m_currency = new QComboBox(this);
    m_currency->setObjectName(QStringLiteral("cbMunt"));
    // Without a document the box starts empty, and ReadHeader adds the header's own code.
    if (m_at.factuur)
        m_currency->addItems(m_at.factuur->Currencies().KnownCodes());
    form->addRow(Translate(NL("Munt")), m_currency);
    column->addLayout(form);

    auto* texts = new QHBoxLayout;
    m_texts = new QComboBox(this);
    m_texts->setObjectName(QStringLiteral("cbFactuurOmschr"));
    // Routes Enter and Delete on this box to eventFilter.
    m_texts->installEventFilter(this);
    m_addText = new QPushButton(QStringLiteral("+"), this);
    m_addText->setObjectName(QStringLiteral("btnAddOmschr"));
    m_storeText = new QPushButton(QStringLiteral(">>"), this);
    m_storeText->setObjectName(QStringLiteral("btnStoreOmschr"));
    texts->addWidget(m_texts, 1);
    texts->addWidget(m_addText);
    texts->addWidget(m_storeText);
    column->addLayout(texts);
    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("memoNotes"));
    column->addWidget(m_notes, 1);

    auto* buttons = OkCancelButtons(this);
    column->addWidget(buttons);
    connect(m_addText, &QPushButton::clicked, this, &TdlInvoice::AppendStandardText);
    connect(m_storeText, &QPushButton::clicked, this, &TdlInvoice::StoreStandardText);
    // Every new selection is saved at once to FACOMSCHR, so the next dialog opens on the same
    // text; FillStandardTexts blocks signals so its refills never overwrite the setting.
    connect(m_texts, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && !m_at.ovraIni.isEmpty())
            WriteSetting(m_at.ovraIni, QStringLiteral("FACOMSCHR"), QString::number(index));
    });

    // Without an ovraIni the first text is selected.
    FillStandardTexts(m_at.ovraIni.isEmpty() ? 0 : ReadSettingInt(m_at.ovraIni, QStringLiteral("FACOMSCHR"), 0));
    ReadHeader();
}

void TdlInvoice::FillStandardTexts(int select)
{
    m_texts->blockSignals(true);
    m_texts->clear();
    m_texts->addItems(LoadStandardTexts(m_at.dataFolder));
    // A saved index outside the list falls back to the first text, or to -1 when there are none;
    // for example, a saved 5 with 3 texts selects 0.
    m_texts->setCurrentIndex(select >= 0 && select < m_texts->count() ? select : (m_texts->count() > 0 ? 0 : -1));
    m_texts->blockSignals(false);
}

// Does nothing without a header table. An empty invoice date shows today, and an empty due date
// shows the invoice date just set. Amounts are shown with two decimals.
void TdlInvoice::ReadHeader()
{
    TTable* header = m_at.header;
    if (!header)
        return;
    // The header is edited for as long as the dialog is open.
    if (header->State() == TDataSetState::Browse)
        header->Edit();
    const auto field = [header](const char* name) { return header->FieldByName(QString::fromLatin1(name)); };
    m_number->setText(field("F_FACNR")->AsString());
    if (m_reference)
        m_reference->setText(field("F_OGM")->AsString());
    m_date->setDate(field("F_FACDATE")->IsNull() ? QDate::currentDate() : field("F_FACDATE")->AsDate());
    m_due->setDate(field("F_EXPDATE")->IsNull() ? m_date->date() : field("F_EXPDATE")->AsDate());
    m_discount->setText(FixedText(0, 2, field("F_DISCOUNT")->AsFloat()));
    m_free->setText(field("F_FREE")->AsString());
    m_prepaid->setText(FixedText(0, 2, field("F_PREPAYED")->AsFloat()));
    const QString code = field("F_CURRENCY")->AsString();
    // A code missing from the known list is added first, because setCurrentText on a non-editable
    // box only selects an existing item.
    if (m_currency->findText(code) < 0)
        m_currency->addItem(code);
    m_currency->setCurrentText(code);
    m_notes->setPlainText(field("F_NOTES")->AsString());
}

// Returns false at the first failed check, leaving the dialog open; no field is written until
// every check has passed. The checks run in order: amounts parse, discount in range, a changed
// currency is usable, and the number is free for this type.
bool TdlInvoice::WriteHeader()
{
    TTable* header = m_at.header;
    TFactuur* factuur = m_at.factuur;
    if (!header || !factuur)
        return false;
    double discount = 0.0;
    double prepaid = 0.0;
    // An empty amount counts as 0; a non-empty one must parse.
    if ((!m_discount->text().isEmpty() && !ReadNumber(m_discount->text(), &discount))
        || (!m_prepaid->text().isEmpty() && !ReadNumber(m_prepaid->text(), &prepaid))) {
        ShowNotice(NL("Bedrag is niet geldig"));
        return false;
    }
    if (!IsValidDocumentDiscount(discount)) {
        ShowNotice(NL("Korting moet tussen 0 en 100% liggen!"));
        return false;
    }
    const QString code = m_currency->currentText();
    // Compared with the stored code before the fields are overwritten, since the comparison needs
    // the old value.
    const bool currencyChanged = code != header->FieldByName(QStringLiteral("F_CURRENCY"))->AsString();
    // Every price would become 0 in a currency without a rate.
    if (currencyChanged && !IsUsableCurrency(factuur->Currencies(), code)) {
        ShowNotice(FillPlaceholders(Translate(NL("Munt <%s> heeft geen bruikbare koers en kan niet gekozen worden.")), {code}),
                   false);
        return false;
    }
    const int type = header->FieldByName(QStringLiteral("F_TYPE"))->AsInteger();
    const int id = header->FieldByName(QStringLiteral("F_ID"))->AsInteger();
    // Checked only when a database is given; the document's own id is passed so that its current
    // number is not treated as taken.
    if (m_at.database && IsNumberTaken(*m_at.database, type, m_number->text(), id)) {
        ShowNotice(FillPlaceholders(Translate(NL("Nummer <%s> wordt al gebruikt door een ander document van dit type.")),
                                    {m_number->text().trimmed()}),
                   false);
        return false;
    }
    if (!factuur->SetEditState(TFactuur::Edit))
        return false;
    header->FieldByName(QStringLiteral("F_FACNR"))->SetValue(m_number->text().trimmed());
    header->FieldByName(QStringLiteral("F_FACDATE"))->SetValue(m_date->date());
    header->FieldByName(QStringLiteral("F_EXPDATE"))->SetValue(m_due->date());
    header->FieldByName(QStringLiteral("F_DISCOUNT"))->SetValue(discount);
    header->FieldByName(QStringLiteral("F_FREE"))->SetValue(m_free->text());
    header->FieldByName(QStringLiteral("F_PREPAYED"))->SetValue(prepaid);
    header->FieldByName(QStringLiteral("F_CURRENCY"))->SetValue(code);
    header->FieldByName(QStringLiteral("F_NOTES"))->SetValue(m_notes->toPlainText());
    // When the post fails, the lines keep their currency.
    if (!header->Post())
        return false;
    // The lines are converted only after the header is posted with the new code.
    if (currencyChanged)
        factuur->ChangeCurrency(code);
    factuur->SetEditState(TFactuur::Edit);
    return true;
}

void TdlInvoice::accept()
{
    // The hidden-year check uses the year in the date box, not the stored date.
    const int year = m_date->date().year();
    if (IsHiddenYear(m_at.administrationFolder, year)) {
        ShowNotice(FillPlaceholders(Translate(NL("Facturatiejaar %s is verborgen. Het is niet mogelijk om facturen voor "
                                                 "deze jaar toe te voegen!")),
                                    {QString::number(year)}),
                   false);
        return;
    }
    if (WriteHeader())
        TfrmDefaultDialog::accept();
}

void TdlInvoice::reject()
{
    // Only an edit state is cancelled, so unposted header changes are dropped; a record in any
    // other state is left as it is.
    if (m_at.header && (m_at.header->State() == TDataSetState::Edit))
        m_at.header->Cancel();
    TfrmDefaultDialog::reject();
}

void TdlInvoice::AppendStandardText()
{
    // With no text selected (the list is empty) nothing is appended.
    if (m_texts->currentIndex() < 0)
        return;
    // Each appended text goes at the end on a line of its own.
    m_notes->moveCursor(QTextCursor::End);
    m_notes->insertPlainText(m_texts->currentText() + QLatin1Char('\n'));
}

void TdlInvoice::StoreStandardText()
{
    // StandardTextOf derives the text to store from the notes; an empty result stores nothing and
    // asks nothing. The question shows the first 25 characters followed by "...".
    const QString text = StandardTextOf(m_notes->toPlainText());
    if (text.isEmpty())
        return;
    const QString question = FillPlaceholders(
        Translate(NL("Wilt u de factuuromschrijving <%s> toevoegen aan lijst van factuuromschrijvingen?")),
        {m_notes->toPlainText().left(25) + QStringLiteral("...")});
    // Only the first answer stores the text.
    if (Ask(question, false) != AskFirst)
        return;
    // The file is read again rather than the box's contents, and the new last entry is selected.
    QStringList texts = LoadStandardTexts(m_at.dataFolder);
    texts.append(text);
    SaveStandardTexts(m_at.dataFolder, texts);
    FillStandardTexts(int(texts.size()) - 1);
}

void TdlInvoice::DeleteStandardText()
{
    const int index = m_texts->currentIndex();
    if (index < 0)
        return;
    QStringList texts = LoadStandardTexts(m_at.dataFolder);
    // An index past the end of the file removes nothing, but the list is still saved and reloaded.
    if (index < texts.size())
        texts.removeAt(index);
    SaveStandardTexts(m_at.dataFolder, texts);
    // Keeps the same position, or moves to the new last text: deleting index 2 of 3 selects 1, and
    // deleting the only text gives -1 with an empty box.
    FillStandardTexts(std::min(index, int(texts.size()) - 1));
}

bool TdlInvoice::eventFilter(QObject* watched, QEvent* event)
{
    // Enter and Delete are consumed, so neither the combo box nor the dialog acts on them.
    if (watched == m_texts && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            AppendStandardText();
            return true;
        }
        if (key == Qt::Key_Delete) {
            DeleteStandardText();
            return true;
        }
    }
    return TfrmDefaultDialog::eventFilter(watched, event);
}
