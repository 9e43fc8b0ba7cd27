#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TDataSet;

// What the chart window draws: a value per label, in the rows' order.
struct GraphData
{
    QString title;
    QString total;          // empty: none shown
    QStringList labels;
    QList<double> values;
    bool pie = false;       // SUMEURO per ComName; else bars, area or line
};

// The chart of a document list: for the summarised lists and the VAT listing a pie of
// SUMEURO per ComName (one slice per name), else F_TOTEURO per F_FACDATE (one bar per date,
// summed). The data set is walked from its first row and left there.
GraphData GraphDataOfList(TDataSet& rows, int number, const QString& title, const QString& totalsText);

// The turnover chart: SUMEURO per label.
GraphData GraphDataOfTurnover(TDataSet& rows, const QString& title, const QString& total);

// A pie's slices. A slice cannot be negative: only positive values count. When more than
// largest + 1 remain, the largest ones stay (in the rows' order) and the rest becomes one
// slice "Overige" (translated) at the end, so the whole stays the same.
struct PieSlices
{
    QStringList labels;
    QList<double> values;
};
PieSlices PieSlicesOf(const GraphData& data, int largest = 12);

// The categories (from 0) of a category axis that carry a label when at most room labels
// fit: the first, then every so many, evenly; all of them when they fit.
QList<int> AxisLabelPositions(qsizetype count, int room);

// "Totaal: <amount> EUR  (<amount in the other currency>)".
QString TurnoverTotalText(double euro, double otherRate, int otherDecimals, const QString& otherCode);
