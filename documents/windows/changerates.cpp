/*
 * Asks for a currency's code, rate and number of decimals. Each edit has a regular-expression
 * validator and a maximum length, so keystrokes that break the pattern are refused while typing.
 * accept then requires all three to be filled in before the dialog closes. The getters give the
 * code and the decimals trimmed, and the rate in the form StoredRateText makes.
 */
#include "documents/windows/changerates.h"

#include "documents/currencyrates.h"
#include "foundation/messages.h"
#include "foundation/translate.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text, const QString& pattern, int maxLength)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    // The validator is a child of the edit and goes away with it.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    edit->setMaxLength(maxLength);
    return edit;
}

} // namespace

TdlChangeRates::TdlChangeRates(const QString& code, const QString& rate, const QString& decimals, bool codeEditable,
                               QWidget* parent)
    : TfrmDefaultDialog(parent)
{
    setObjectName(QStringLiteral("dlChangeRates"));
    setWindowTitle(Translate(NL("Wisselkoers wijzigen")));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // A "|" would split the currency's line in the file.
    m_code = MakeEdit(this, "edMunt", code, QStringLiteral("^[^|]*$"), 10);
    m_code->setReadOnly(!codeEditable);
    form->addRow(Translate(NL("Munt")), m_code);
    // Digits with at most one dot or comma. The pattern also lets an empty text or a lone
    // separator through, which accept refuses.
    m_rate = MakeEdit(this, "edKoers", rate, QStringLiteral("^[0-9]*[.,]?[0-9]*$"), 20);
    form->addRow(Translate(NL("Euro waarde")), m_rate);
    // Zero to two digits, the same limit as the maximum length.
    m_decimals = MakeEdit(this, "edDecimalen", decimals, QStringLiteral("^[0-9]{0,2}$"), 2);
    form->addRow(Translate(NL("Aantal Decimalen")), m_decimals);
    column->addLayout(form);
    auto* buttons = OkCancelButtons(this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    column->addWidget(buttons);
    (codeEditable ? m_code : m_rate)->setFocus();
}

QString TdlChangeRates::Code() const
{
    return m_code->text().trimmed();
}

QString TdlChangeRates::Rate() const
{
    // The rate as typed is turned into its stored form by StoredRateText.
    return StoredRateText(m_rate->text());
}

QString TdlChangeRates::Decimals() const
{
    return m_decimals->text().trimmed();
}

void TdlChangeRates::accept()
{
    // A lone separator is no rate: it counts as not filled in.
    if (Code().isEmpty() || !IsRateText(m_rate->text()) || !IsDecimalsText(m_decimals->text())) {
        ShowNotice(NL("Niet alle gegevens zijn ingevoerd"));
        return;
    }
    TfrmDefaultDialog::accept();
}
