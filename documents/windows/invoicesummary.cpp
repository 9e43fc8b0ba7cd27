/*
 * Implements the period summary dialog. The constructor lays out a period picker, a read-only memo
 * and two buttons, then runs Calculate at once. Each Calculate validates the period, sums it from
 * the database via ComputePeriodSummary, reads the VAT-inclusive flag and the main currency
 * afresh, and replaces the memo text with the formatted lines.
 */
#include "documents/windows/invoicesummary.h"
#include "documents/windows/periodedits.h"

#include "documents/currency.h"
#include "documents/doclists.h"
#include "documents/factuur.h"
#include "documents/turnover.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/settingsfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

TdlInvoiceSummary::TdlInvoiceSummary(TDatabase& db, const QString& administrationFolder, const QString& dataFolder,
                                     QWidget* parent)
    : TfrmDefaultDialog(parent), m_db(db), m_adminIni(administrationFolder + QStringLiteral("admin.ini")),
      m_dataFolder(dataFolder)
{
    setObjectName(QStringLiteral("dlInvoiceSummary"));
    setWindowTitle(Translate(NL("Overzicht")));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(Translate(NL("Periode:")), this), 0, 0);
    const TPeriodEdits period = MakeYearPeriodEdits(this);
    m_from = period.from;
    m_to = period.to;
    layout->addWidget(m_from, 0, 1);
    layout->addWidget(m_to, 0, 2);
    auto* calculate = new QPushButton(Translate(NL("Berekenen")), this);
    layout->addWidget(calculate, 0, 3);
    m_memo = new QPlainTextEdit(this);
    m_memo->setReadOnly(true);
    layout->addWidget(m_memo, 1, 0, 1, 4);
    auto* close = new QPushButton(Translate(NL("Sluiten")), this);
    layout->addWidget(close, 2, 3);
    connect(calculate, &QPushButton::clicked, this, &TdlInvoiceSummary::Calculate);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(520, 420);
    // Fills the memo when the dialog opens. The result is ignored because any refusal was already
    // shown as a notice.
    Calculate();
}

bool TdlInvoiceSummary::Calculate()
{
    // An empty string means the period is accepted.
    const QString refused = PeriodError(m_from->date(), m_to->date());
    if (!refused.isEmpty()) {
        ShowNotice(refused, false);
        return false;
    }
    // Read on every calculation, so a changed VATINC setting applies at the next "Berekenen".
    const bool vatInclusive = EvalBool(ReadSetting(m_adminIni, QStringLiteral("VATINC")));
    PeriodSummary summary;
    QString error;
    if (!ComputePeriodSummary(m_db, m_from->date(), m_to->date(), vatInclusive, &summary, &error)) {
        ShowNotice(error, false);
        return false;
    }
    const FactuurSetup setup = ReadFactuurSetup(OvraIni(), m_dataFolder);
    // The no-op callback drops any message the currency book reports. If the main currency has no
    // rate, the summary uses rate 1.0 and code "EUR".
    const CurrencyRecord main = CurrencyBook(setup.currencyFolder, [](const QString&) {}).Find(setup.mainCurrency);
    const double rate = main.HasRate() ? main.rate : 1.0;
    const QString code = main.HasRate() ? main.code : QStringLiteral("EUR");
    m_memo->setPlainText(PeriodSummaryLines(summary, m_from->date().toString(QStringLiteral("dd/MM/yyyy")),
                                            m_to->date().toString(QStringLiteral("dd/MM/yyyy")), rate, code, setup.options.USEIVK)
                             .join(QLatin1Char('\n')));
    return true;
}
