/*
 * Shows the currency rates loaded from the data folder in a four-column, read-only grid and
 * changes them through buttons and a dialog. Each action changes the in-memory CurrencyRates
 * first, then calls ShowRows, which rebuilds every grid row, picks a current row and ends in
 * UpdateButtons, so the enabled state of change and remove always follows the current row.
 * FetchRates merges downloaded rates into the same in-memory set. Nothing reaches the file until
 * Save is called.
 */
#include "documents/windows/ratespanel.h"

#include "documents/ratedownload.h"
#include "documents/windows/changerates.h"
#include "foundation/files.h"
#include "foundation/messages.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QDate>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Gives the button a translated caption and a fixed object name, by which findChild can look it
// up.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& dutch)
{
    auto* button = new QPushButton(Translate(dutch), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

TRatesPanel::TRatesPanel(const QString& dataFolder, const QString& mainCurrency, QWidget* parent)
    : QWidget(parent), m_dataFolder(dataFolder), m_mainCurrency(mainCurrency),
      m_rates(CurrencyRates::Load(dataFolder))
{
    setObjectName(QStringLiteral("RatesPanel"));
    auto* column = new QVBoxLayout(this);
    // The grid starts with zero rows; ShowRows sets the row count from the rates.
    m_grid = new QTableWidget(0, 4, this);
    m_grid->setObjectName(QStringLiteral("sgRates"));
    m_grid->setHorizontalHeaderLabels(
        {Translate(NL("Munt")), Translate(NL("Koers")), Translate(NL("Precisie")), Translate(NL("Datum"))});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are never typed into; values change only through TdlChangeRates.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    column->addWidget(m_grid);
    auto* row = new QHBoxLayout;
    m_add = MakeButton(this, "btnAddCurrency", NL("Munt toevoegen"));
    m_change = MakeButton(this, "btnChangeCurrency", NL("Munt wijzigen"));
    m_remove = MakeButton(this, "btnRemoveCurrency", NL("Munt verwijderen"));
    m_download = MakeButton(this, "btnDownloadRates", NL("Ophalen van internet"));
    for (QPushButton* button : {m_add, m_change, m_remove, m_download})
        row->addWidget(button);
    column->addLayout(row);
    connect(m_add, &QPushButton::clicked, this, &TRatesPanel::AddCurrency);
    connect(m_change, &QPushButton::clicked, this, &TRatesPanel::ChangeCurrency);
    connect(m_remove, &QPushButton::clicked, this, &TRatesPanel::RemoveCurrency);
    connect(m_download, &QPushButton::clicked, this, &TRatesPanel::FetchRates);
    // currentCellChanged carries four ints that UpdateButtons ignores; every move of the current
    // cell re-evaluates the buttons.
    connect(m_grid, &QTableWidget::currentCellChanged, this, &TRatesPanel::UpdateButtons);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &TRatesPanel::ChangeCurrency);
    // With rates present the first row becomes current; with none nothing is current and "Munt
    // wijzigen" stays disabled.
    ShowRows(0);
}

bool TRatesPanel::Save()
{
    // On failure the in-memory rates stay as they are and the notice names the file that could not
    // be written.
    if (m_rates.Save(m_dataFolder))
        return true;
    ShowNotice(FillPlaceholders(Translate(NL("Het bestand <%s> kon niet geschreven worden")),
                                {CurrencyRates::FileOf(m_dataFolder)}),
               false);
    return false;
}

int TRatesPanel::CurrentRow() const
{
    const int row = m_grid->currentRow();
    // currentRow is -1 when no cell is current; a row beyond the rates also maps to -1, so callers
    // test for >= 0 before calling At.
    return row >= 0 && row < m_rates.Count() ? row : -1;
}

void TRatesPanel::ShowRows(int current)
{
    m_grid->setRowCount(m_rates.Count());
    for (int row = 0; row < m_rates.Count(); ++row) {
        const CurrencyRate& rate = m_rates.At(row);
        const QString cells[] = {rate.code, rate.rate, rate.decimals, rate.date};
        for (int column = 0; column < 4; ++column)
            m_grid->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    if (m_rates.Count() > 0)
        m_grid->setCurrentCell(qBound(0, current, m_rates.Count() - 1), 0);
    UpdateButtons();
}

void TRatesPanel::UpdateButtons()
{
    const int row = CurrentRow();
    m_change->setEnabled(row >= 0);
    // CanRemove receives the row even when it is -1, together with the main currency, and alone
    // decides whether removing is allowed.
    m_remove->setEnabled(m_rates.CanRemove(row, m_mainCurrency));
}

void TRatesPanel::AddCurrency()
{
    // A new entry starts with an empty code, rate "0" and kNewCurrencyDecimals.
    TdlChangeRates dialog(QString(), QStringLiteral("0"), QString::number(kNewCurrencyDecimals), true, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int existing = m_rates.IndexOf(dialog.Code());
    // An existing code is changed only after the user picks the first answer; otherwise the
    // dialog's values are dropped.
    if (existing >= 0 && Ask(NL("Munt bestaat al. Koersen voor deze munt aanpassen?")) != AskFirst)
        return;
    // The index Put returns becomes the current row, so the added or updated currency is selected.
    ShowRows(m_rates.Put(dialog.Code(), dialog.Rate(), dialog.Decimals(), QDate::currentDate()));
}

void TRatesPanel::ChangeCurrency()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    const CurrencyRate& rate = m_rates.At(row);
    // Also reached by double-clicking a cell.
    TdlChangeRates dialog(rate.code, rate.rate, rate.decimals, false, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A changed currency is stamped with today's date.
    m_rates.Change(row, dialog.Rate(), dialog.Decimals(), QDate::currentDate());
    ShowRows(row);
}

void TRatesPanel::RemoveCurrency()
{
    const int row = CurrentRow();
    // Repeats the test from UpdateButtons, so a direct call on a row that may not be removed does
    // nothing.
    if (!m_rates.CanRemove(row, m_mainCurrency))
        return;
    const QString question =
        FillPlaceholders(Translate(NL("Instellingen voor munt <%s> worden verwijderd")), {m_rates.At(row).code});
    if (Ask(question, false) != AskFirst)
        return;
    m_rates.Remove(row, m_mainCurrency);
    // The same index now points to the following currency, or ShowRows clamps it to the new last
    // row.
    ShowRows(row);
}

void TRatesPanel::FetchRates()
{
    // The download blocks until it returns, so the wait cursor covers it and is restored before
    // any notice appears.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const TRatesDownload download = DownloadRates(RatesSourceOf(NormaliseFolder(m_dataFolder) + QStringLiteral("ovra.ini")));
    QGuiApplication::restoreOverrideCursor();
    if (!download.ok) {
        ShowNotice(NL("Downloaden is mislukt"));
        return;
    }
    // The current position is taken before the merge and reused, so the selection stays on the
    // same row number.
    const int row = CurrentRow();
    m_rates.Merge(download.rates, QDate::currentDate());
    ShowRows(row);
    QString text = Translate(NL("Downloaden is gelukt"));
    // Rejected codes are appended comma-separated to the success text rather than reported as a
    // failure.
    if (!download.rejected.isEmpty()) {
        text += QLatin1Char('\n')
                + FillPlaceholders(Translate(NL("Deze koersen zijn geen positief getal en werden niet overgenomen: %s")),
                                   {download.rejected.join(QStringLiteral(", "))});
    }
    ShowNotice(text, false);
}
