/*
 * Changes an invoice total, either as a document discount or by scaling the line prices. The net
 * and VAT-inclusive edits are linked: typing in one computes the other from the factor new/old
 * through ScaledNet or ScaledGross, and the label shows the discount NeededDiscount gives for the
 * new net. accept checks the input for the chosen way. After exec the caller reads AllowDiscount,
 * NewNet and Discount, which are all taken from the net edit.
 */
#include "documents/windows/changeinvtotal.h"

#include "documents/factuur.h"
#include "documents/invoicetotals.h"
#include "foundation/messages.h"
#include "foundation/translate.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Shows an amount with two decimals, the form both edits use.
QString AmountText(double x)
{
    return FixedText(0, 2, x);
}

// An empty text or a lone minus counts as 0 for the other edit.
bool ReadAmount(const QString& text, double* value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("-")) {
        *value = 0.0;
        return false;
    }
    // A text other than empty or "-" is read as a number.
    return ReadNumber(trimmed, value);
}

} // namespace

// Only a reference to the document is kept, so the document must outlive the dialog.
TdlChangeInvTotal::TdlChangeInvTotal(const TFactuur& document, double net, double gross, double discount,
                                     const QString& currency, QWidget* parent)
    : TfrmDefaultDialog(parent), m_document(document), m_oldNet(net), m_oldGross(gross), m_oldDiscount(discount)
{
    setObjectName(QStringLiteral("dlChangeInvTotal"));
    setWindowTitle(Translate(NL("Factuurbedrag aanpassen")));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(Translate(NL("Korting:")), new QLabel(FixedText(0, 2, discount) + QStringLiteral(" %"), this));
    form->addRow(Translate(NL("BTW Exclusief")), new QLabel(AmountText(net) + QLatin1Char(' ') + currency, this));
    form->addRow(Translate(NL("BTW Inclusief")), new QLabel(AmountText(gross) + QLatin1Char(' ') + currency, this));
    m_net = new QLineEdit(this);
    m_net->setObjectName(QStringLiteral("edNewExcl"));
    m_gross = new QLineEdit(this);
    m_gross->setObjectName(QStringLiteral("edNewIncl"));
    form->addRow(Translate(NL("BTW Exclusief")), m_net);
    form->addRow(Translate(NL("BTW Inclusief")), m_gross);
    m_neededLabel = new QLabel(this);
    m_neededLabel->setObjectName(QStringLiteral("labKorting"));
    form->addRow(QString(), m_neededLabel);
    column->addLayout(form);
    m_lines = new QRadioButton(Translate(NL("Factuurlijnen aanpassen")), this);
    m_discount = new QRadioButton(Translate(NL("Korting toestaan")), this);
    m_lines->setChecked(true);
    column->addWidget(m_lines);
    column->addWidget(m_discount);
    auto* buttons = OkCancelButtons(this);
    column->addWidget(buttons);
    // textEdited fires only for the user's typing and not for setText, so filling one edit from
    // the other does not start a loop.
    connect(m_net, &QLineEdit::textEdited, this, &TdlChangeInvTotal::NetEdited);
    connect(m_gross, &QLineEdit::textEdited, this, &TdlChangeInvTotal::GrossEdited);
    // These setText calls do not emit textEdited, so the discount label stays empty until the
    // first edit.
    m_net->setText(AmountText(net));
    m_gross->setText(AmountText(gross));
}

void TdlChangeInvTotal::ShowNeeded(double newNet)
{
    m_neededLabel->setText(Translate(NL("Korting:")) + QLatin1Char(' ')
                           + FixedText(0, 2, NeededDiscount(m_oldNet, m_oldDiscount, newNet)) + QStringLiteral(" %"));
}

void TdlChangeInvTotal::NetEdited(const QString& text)
{
    double n = 0.0;
    // With an old net of zero there is no factor to scale by. The other edit is set to 0.00 and
    // the discount label keeps its last text.
    if (!ReadAmount(text, &n) || m_oldNet == 0.0) {
        m_gross->setText(AmountText(0.0));
        return;
    }
    // For an old net of 100 and a typed 150, the factor is 1.5, and the gross becomes ScaledGross
    // of the document at 1.5.
    m_gross->setText(AmountText(ScaledGross(m_document, n / m_oldNet)));
    ShowNeeded(n);
}

void TdlChangeInvTotal::GrossEdited(const QString& text)
{
    double g = 0.0;
    if (!ReadAmount(text, &g) || m_oldGross == 0.0) {
        m_net->setText(AmountText(0.0));
        return;
    }
    // The net is computed from the same factor, and the discount is then taken from that net.
    const double newNet = ScaledNet(m_document, g / m_oldGross);
    m_net->setText(AmountText(newNet));
    ShowNeeded(newNet);
}

bool TdlChangeInvTotal::AllowDiscount() const
{
    return m_discount->isChecked();
}

double TdlChangeInvTotal::NewNet() const
{
    double n = 0.0;
    // When the text cannot be read, n stays 0.
    ReadNumber(m_net->text().trimmed(), &n);
    return n;
}

double TdlChangeInvTotal::Discount() const
{
    // Computed again from the net edit's current text on each call.
    return NeededDiscount(m_oldNet, m_oldDiscount, NewNet());
}

void TdlChangeInvTotal::accept()
{
    double net = 0.0;
    double gross = 0.0;
    // Both edits must read as numbers, whichever choice is made.
    if (!ReadNumber(m_net->text().trimmed(), &net) || !ReadNumber(m_gross->text().trimmed(), &gross)) {
        ShowNotice(NL("Bedrag is niet geldig"));
        return;
    }
    // The 0 to 100 bounds apply only when the discount is chosen.
    if (AllowDiscount() && Discount() < 0.0) {
        ShowNotice(NL("Korting is negatief! Gebruik factuurlijnen aanpassen."));
        return;
    }
    if (AllowDiscount() && Discount() > 100.0) {
        ShowNotice(NL("Korting moet tussen 0 en 100% liggen!"));
        return;
    }
    // No factor leads from a total of nothing to an amount.
    if (!AllowDiscount() && m_oldNet == 0.0) {
        ShowNotice(NL("Het netto totaal is 0: de factuurlijnen kunnen niet aangepast worden."));
        return;
    }
    TfrmDefaultDialog::accept();
}
