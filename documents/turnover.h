#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class TDatabase;

// Turnover per day, week, month or year, and the period summary, over the sales invoices and
// credit notes of a period.

enum class TurnoverGrouping { Day, Week, Month, Year };

// The first day of the date's group (the week's Monday) and the group's label: the short
// date; week number + "-" + year; the month's first three letters + "-" + year; the year.
QDate TurnoverGroupDate(const QDate& date, TurnoverGrouping grouping);
QString TurnoverLabel(const QDate& date, TurnoverGrouping grouping);

// Rebuilds the scratch table of the turnover (TurnoverTable()): a row per invoice or credit
// note dated in the period (net values, credit notes negative) and a zero row for every day,
// week, month or year of it. False with the engine's reason; the table is gone then.
bool FillTurnover(TDatabase& db, const QDate& from, const QDate& to, TurnoverGrouping grouping, bool vatInclusive,
                  QString* error = nullptr);
QString TurnoverTable();

// The chart's rows (label, F_FACDATE, SUMEURO, SUMVAL) in date order: list 111 over all
// currencies, or list 110 for the currency bound as :par1 when one is given.
QStringList TurnoverQuery(bool oneCurrency);

// "Omzet per dag voor de periode van ... tot en met ... in EUR".
QString TurnoverTitle(TurnoverGrouping grouping, const QString& from, const QString& to, const QString& currency);

// The period summary: for sales invoices, credit notes and purchase invoices their net and
// VAT-inclusive euro sums; the "Recupel bijdrage" and, with USEIVK, the IVK amount of the
// period's invoices minus its credit notes, each line as quantity (none: one) times amount.
struct PeriodSums
{
    double sumEuro = 0.0;
    double sumEuroInc = 0.0;
};
struct PeriodSummary
{
    PeriodSums invoices, creditNotes, purchases;
    double recupel = 0.0;   // without VAT
    double ivk = 0.0;
};
bool ComputePeriodSummary(TDatabase& db, const QDate& from, const QDate& to, bool vatInclusive, PeriodSummary* summary,
                          QString* error = nullptr);

// The memo's lines; amounts in the main currency (rate per euro, code) and in euro.
QStringList PeriodSummaryLines(const PeriodSummary& summary, const QString& from, const QString& to, double mainRate,
                               const QString& mainCode, bool useIvk);
