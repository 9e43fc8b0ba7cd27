/*
 * A dialog that takes a period, a grouping and a currency filter and, on its chart button, builds
 * turnover rows in the database, queries them and opens a chart window that is not modal. The
 * constructor lays out the edits and combo boxes. ShowGraph then reads them in a fixed order: it
 * checks the period, fills the turnover with the administration's VAT-inclusive setting, opens the
 * query (filtered when a currency is chosen), sums the values and attaches a total in the other
 * currency. The database is held by reference, so it must outlive the dialog.
 */
#include "documents/windows/turnoverdialog.h"
#include "documents/windows/periodedits.h"

#include "data/engine/query.h"
#include "documents/currency.h"
#include "documents/factuur.h"
#include "documents/doclists.h"
#include "documents/graphdata.h"
#include "documents/windows/graph.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/settingsfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <numeric>

TdlOmzet::TdlOmzet(TDatabase& db, const QString& administrationFolder, const QString& dataFolder, QWidget* parent)
    : TfrmDefaultDialog(parent), m_db(db), m_adminIni(administrationFolder + QStringLiteral("admin.ini")),
      m_dataFolder(dataFolder)
{
    setObjectName(QStringLiteral("dlOmzet"));
    setWindowTitle(Translate(NL("Omzetgrafiek")));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(Translate(NL("Periode:")), this), 0, 0);
    const TPeriodEdits period = MakeYearPeriodEdits(this);
    m_from = period.from;
    m_to = period.to;
    layout->addWidget(m_from, 0, 1);
    layout->addWidget(m_to, 0, 2);
    m_grouping = new QComboBox(this);
    m_grouping->addItem(Translate(NL("Dag")), int(TurnoverGrouping::Day));
    m_grouping->addItem(Translate(NL("Week")), int(TurnoverGrouping::Week));
    m_grouping->addItem(Translate(NL("Maand")), int(TurnoverGrouping::Month));
    m_grouping->addItem(Translate(NL("Jaar")), int(TurnoverGrouping::Year));
    // Index 2 is Month, the third item added, so the chart groups by month by default.
    m_grouping->setCurrentIndex(2);
    layout->addWidget(m_grouping, 1, 1);
    m_currency = new QComboBox(this);
    // The empty data stands for all currencies; ShowGraph tests it with isEmpty to leave out the
    // currency filter and its parameter.
    m_currency->addItem(Translate(NL("Alle munten")), QString());
    const FactuurSetup setup = ReadFactuurSetup(OvraIni(), dataFolder);
    // The lambda drops any message text the book reports, so only the known codes matter here.
    for (const QString& code : CurrencyBook(setup.currencyFolder, [](const QString&) {}).KnownCodes())
        m_currency->addItem(code, code);
    layout->addWidget(m_currency, 1, 2);
    auto* graph = new QPushButton(Translate(NL("Grafiek")), this);
    auto* close = new QPushButton(Translate(NL("Sluiten")), this);
    layout->addWidget(graph, 2, 1);
    layout->addWidget(close, 2, 2);
    connect(graph, &QPushButton::clicked, this, [this] { ShowGraph(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

TdlOmzet::~TdlOmzet() = default;

TfrmGraph* TdlOmzet::ShowGraph()
{
    // An empty text means the period is accepted; any other text is shown and no chart opens.
    const QString refused = PeriodError(m_from->date(), m_to->date());
    if (!refused.isEmpty()) {
        ShowNotice(refused, false);
        return nullptr;
    }
    const auto grouping = TurnoverGrouping(m_grouping->currentData().toInt());
    const bool vatInclusive = EvalBool(ReadSetting(m_adminIni, QStringLiteral("VATINC")));
    QString error;
    // The turnover is filled before the query below is opened; on failure error holds the text the
    // user sees.
    if (!FillTurnover(m_db, m_from->date(), m_to->date(), grouping, vatInclusive, &error)) {
        ShowNotice(error, false);
        return nullptr;
    }
    const QString currency = m_currency->currentData().toString();
    TQuery query;
    query.SetDatabase(&m_db);
    query.SetSql(TurnoverQuery(!currency.isEmpty()));
    // par1 exists only in the filtered SQL, so it is bound only when a currency is chosen.
    if (!currency.isEmpty())
        query.ParamByName(QStringLiteral("par1"))->SetValue(currency);
    if (!query.Open()) {
        ShowNotice(query.LastError(), false);
        return nullptr;
    }
    const QString title = TurnoverTitle(grouping, m_from->date().toString(QStringLiteral("dd/MM/yyyy")),
                                        m_to->date().toString(QStringLiteral("dd/MM/yyyy")), currency);
    GraphData data = GraphDataOfTurnover(query, title, QString());
    // The plain sum of the chart values, for example 100.0, 250.5 and 49.5 give 400.0.
    const double total = std::accumulate(data.values.cbegin(), data.values.cend(), 0.0);
    // The converted part: the alternative currency when the main one is the euro.
    const FactuurSetup setup = ReadFactuurSetup(OvraIni(), m_dataFolder);
    // With main currency EUR and alternative USD, other is USD; with a main currency that is not
    // the euro, other is that main currency.
    const QString other = IsEuroCode(setup.mainCurrency) ? setup.alternativeCurrency : setup.mainCurrency;
    // No lookup is made when other is the euro; the default record is used instead, and a record
    // without a rate passes 0.0 as the rate.
    const CurrencyRecord record =
        IsEuroCode(other) ? CurrencyRecord() : CurrencyBook(setup.currencyFolder, [](const QString&) {}).Find(other);
    data.total = TurnoverTotalText(total, record.HasRate() ? record.rate : 0.0, record.decimals, record.code);
    auto* window = new TfrmGraph(data, this);
    // The window frees itself when closed and, as a child of the dialog, also goes with the
    // dialog.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}
