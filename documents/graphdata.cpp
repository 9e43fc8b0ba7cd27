/*
 * Turns the rows of a document list or of the turnover query into the label and value pairs the
 * chart window draws, and shapes those values for pies and category axes. GraphDataOfList uses
 * ComName with SUMEURO for pie lists and the invoice date with F_TOTEURO otherwise, summing
 * repeated labels through Add, which keeps a hash from each label to its slot. GraphDataOfTurnover
 * copies the rows one to one. Both walk the data set from its first row and put the cursor back
 * there. PieSlicesOf and AxisLabelPositions work only on finished data or a count.
 */
#include "documents/graphdata.h"

#include "documents/doclists.h"
#include "documents/listtotals.h"
#include "data/engine/dataset.h"
#include "data/engine/field.h"
#include "foundation/dates.h"
#include "foundation/translate.h"

#include <QHash>

#include <algorithm>

namespace {

// Adds the value to the label's entry, the labels kept in first-seen order.
void Add(GraphData* data, QHash<QString, qsizetype>* index, const QString& label, double value)
{
    // A label seen before adds to its earlier slot: labels A, B, A with values 1, 2, 3 give A = 4
    // and B = 2.
    const auto it = index->constFind(label);
    if (it != index->cend()) {
        data->values[*it] += value;
        return;
    }
    // The stored index is the position the label is about to take, so it is recorded before the
    // append.
    index->insert(label, data->labels.size());
    data->labels.append(label);
    data->values.append(value);
}

} // namespace

GraphData GraphDataOfList(TDataSet& rows, int number, const QString& title, const QString& totalsText)
{
    GraphData data;
    data.title = title;
    data.pie = IsPieGraphList(number);
    if (!data.pie)
        data.total = Translate(NL("Totaal:")) + QLatin1Char(' ') + totalsText;
    TField* label = rows.FindField(data.pie ? QStringLiteral("ComName") : QStringLiteral("F_FACDATE"));
    TField* value = rows.FindField(data.pie ? QStringLiteral("SUMEURO") : QStringLiteral("F_TOTEURO"));
    // Without either field the result keeps its title and total but has no labels, so the chart is
    // empty.
    if (!label || !value)
        return data;
    QHash<QString, qsizetype> index;
    for (rows.First(); !rows.Eof(); rows.Next())
        Add(&data, &index, data.pie ? label->AsString() : DateTextOf(label->AsDate()), value->AsFloat());
    rows.First();
    return data;
}

GraphData GraphDataOfTurnover(TDataSet& rows, const QString& title, const QString& total)
{
    GraphData data;
    data.title = title;
    data.total = total;
    TField* label = rows.FindField(QStringLiteral("label"));
    TField* value = rows.FindField(QStringLiteral("SUMEURO"));
    if (!label || !value)
        return data;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        data.labels.append(label->AsString());
        data.values.append(value->AsFloat());
    }
    rows.First();
    return data;
}

PieSlices PieSlicesOf(const GraphData& data, int largest)
{
    QList<qsizetype> positive;
    // The loop is bounded by both lists, so labels and values of unequal length cannot be read
    // past their ends.
    for (qsizetype i = 0; i < data.values.size() && i < data.labels.size(); ++i) {
        if (data.values.at(i) > 0)
            positive.append(i);
    }
    PieSlices slices;
    // With largest 12, up to 13 positive values are all shown, since an "Overige" slice for a
    // single value would be no smaller than that value's own slice.
    if (positive.size() <= largest + 1) {
        for (const qsizetype i : positive) {
            slices.labels.append(data.labels.at(i));
            slices.values.append(data.values.at(i));
        }
        return slices;
    }
    // The largest first (ties: the earlier row), then back to the rows' order.
    QList<qsizetype> kept = positive;
    // The stable sort keeps equal values in row order, so of tied rows the earlier one stays.
    // Example with largest 2 and values 5, 1, 4, 3: rows 0 and 2 stay, and "Overige" gets 1 + 3 =
    // 4.
    std::stable_sort(kept.begin(), kept.end(), [&](qsizetype a, qsizetype b) { return data.values.at(a) > data.values.at(b); });
    kept.resize(largest);
    // The kept indices are sorted back into row order, which both binary_search and the slice
    // order need.
    std::sort(kept.begin(), kept.end());
    double rest = 0.0;
    for (const qsizetype i : positive) {
        if (std::binary_search(kept.cbegin(), kept.cend(), i)) {
            slices.labels.append(data.labels.at(i));
            slices.values.append(data.values.at(i));
        } else {
            rest += data.values.at(i);
        }
    }
    slices.labels.append(Translate(NL("Overige")));
    slices.values.append(rest);
    return slices;
}

QList<int> AxisLabelPositions(qsizetype count, int room)
{
    QList<int> positions;
    if (count <= 0)
        return positions;
    // A room of 0 or less counts as 1. The step rounds up: 10 categories with room 4 give step 3
    // and labels at 0, 3, 6 and 9.
    const qsizetype fits = std::max(1, room);
    const qsizetype step = (count + fits - 1) / fits;
    for (qsizetype i = 0; i < count; i += step)
        positions.append(int(i));
    return positions;
}

QString TurnoverTotalText(double euro, double otherRate, int otherDecimals, const QString& otherCode)
{
    QString text = Translate(NL("Totaal:")) + QLatin1Char(' ') + FormatAmount(euro, 2) + QStringLiteral(" EUR");
    // The other-currency part appears only with a positive rate and a code; it is the euro total
    // times that rate, at the other currency's decimals.
    if (otherRate > 0 && !otherCode.isEmpty())
        text += QStringLiteral("  (") + FormatAmount(euro * otherRate, otherDecimals, 0) + QLatin1Char(' ') + otherCode
                + QLatin1Char(')');
    return text;
}
