#include "documents/graphdata.h"

#include "documents/doclists.h"
#include "documents/listtotals.h"
#include "data/engine/dataset.h"
#include "data/engine/field.h"
#include "foundation/dates.h"
#include "foundation/translate.h"

#include <QHash>

namespace {

// Adds the value to the label's entry, the labels kept in first-seen order.
void Add(GraphData* data, QHash<QString, qsizetype>* index, const QString& label, double value)
{
    const auto it = index->constFind(label);
    if (it != index->cend()) {
        data->values[*it] += value;
        return;
    }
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

QString TurnoverTotalText(double euro, double otherRate, int otherDecimals, const QString& otherCode)
{
    QString text = Translate(NL("Totaal:")) + QLatin1Char(' ') + FormatAmount(euro, 2) + QStringLiteral(" EUR");
    if (otherRate > 0 && !otherCode.isEmpty())
        text += QStringLiteral("  (") + FormatAmount(euro * otherRate, otherDecimals, 0) + QLatin1Char(' ') + otherCode
                + QLatin1Char(')');
    return text;
}
