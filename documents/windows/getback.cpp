/*
 * A cash-change dialog. The user picks the currency the customer paid in and types the amount. On
 * OK, CountCashChange works out the change against the euro amount due, and the dialog shows it
 * before closing. A bad amount or a currency without a usable rate only shows a notice and keeps
 * the dialog open.
 */
#include "documents/windows/getback.h"

#include "documents/cashchange.h"
#include "documents/currency.h"
#include "documents/linerecord.h"
#include "foundation/messages.h"
#include "foundation/numbers.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TfrmGetBack::TfrmGetBack(double dueEuro, const CurrencyBook& currencies, const QString& preferredCurrency,
                         QWidget* parent)
    : TfrmDefaultDialog(parent), m_dueEuro(dueEuro), m_currencies(currencies)
{
    setObjectName(QStringLiteral("frmGetBack"));
    setWindowTitle(Translate(NL("Wisselgeld")));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_currency = new QComboBox(this);
    m_currency->setObjectName(QStringLiteral("cbMunt"));
    m_currency->addItems(currencies.KnownCodes());
    // findText gives -1 when the preferred code is not among the known codes, so qMax falls back
    // to the first currency.
    m_currency->setCurrentIndex(qMax(0, m_currency->findText(preferredCurrency)));
    form->addRow(Translate(NL("Munt")), m_currency);
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("edBedrag"));
    // The pattern allows digits with at most one '.' or ',' separator, and also an empty text, so
    // accept still has to check the number with ReadNumber.
    m_amount->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]*[.,]?[0-9]*$")), m_amount));
    form->addRow(Translate(NL("Bedrag")), m_amount);
    column->addLayout(form);
    auto* buttons = OkCancelButtons(this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    column->addWidget(buttons);
    m_amount->setFocus();
}

void TfrmGetBack::accept()
{
    double paid = 0.0;
    if (!ReadNumber(m_amount->text(), &paid)) {
        ShowNotice(NL("Bedrag is niet geldig"));
        return;
    }
    const QString code = m_currency->currentText();
    // An empty result means the chosen currency has no usable rate; the notice then names that
    // currency code.
    const std::optional<CashChange> change = CountCashChange(m_dueEuro, paid, m_currencies.Find(code));
    if (!change) {
        ShowNotice(FillPlaceholders(Translate(NL("Munt <%s> heeft geen bruikbare koers en kan niet gekozen worden.")), {code}),
                   false);
        return;
    }
    ShowNotice(CashChangeText(*change), false);
    // The dialog closes only after the change text has been shown.
    TfrmDefaultDialog::accept();
}
