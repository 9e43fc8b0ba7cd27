#pragma once

#include <QString>

#include <array>

class CurrencyBook;
class TDataSet;

// The totals panel of a document list: the rows walked once, four sums and the label.

struct ListTotalsContext
{
    bool vatInclusive = false;
    QString mainCurrency = QStringLiteral("EUR");        // MUNT
    QString alternativeCurrency = QStringLiteral("EUR"); // ALTMUNT
    const CurrencyBook* currencies = nullptr;            // conversions; none: no converted parts
};

struct ListTotals
{
    double netEuro = 0.0;
    double incEuro = 0.0;
    double netValue = 0.0;
    double incValue = 0.0;
    double dueEuro = 0.0;              // still to pay, VAT included
    bool hasDue = false;
    std::array<double, 4> bases{};     // day books: the 0, 6, 12 and 21 % bases
};

// Walks the open data set of list `number` from its first row (it is left on its first row).
// A document listed on several rows (one per line, list 85) counts once. Balance lists and the
// lists that mix invoices and credit notes keep their sign; the others show absolute values.
ListTotals ComputeListTotals(TDataSet& rows, int number, const ListTotalsContext& context);

// The label: "EXCL: ... EUR (converted)", "  INCL: ... EURi" when the VAT-inclusive total is not
// zero, the day books' VAT per rate, what is still to pay, and "  (Saldo)" for balance lists.
QString ListTotalsLabel(const ListTotals& totals, int number, const ListTotalsContext& context);

// A number as "%w.dn" shows it: the locale's separators, d decimals, at least w wide.
QString FormatAmount(double x, int decimals, int width = 8);
