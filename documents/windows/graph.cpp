/*
 * Draws GraphData as a chart in a dialog. The combo box offers bars plus either area and line, or
 * pie when the data is marked as pie data; each item carries its Kind value. SetKind builds a
 * fresh QChart each time and swaps it into the view. For bars, area and line it keeps the category
 * axis in m_categories, and the view's resize events go through the event filter to
 * PlaceCategoryLabels. That method rewrites the axis labels so only as many as fit the width are
 * drawn.
 */
#include "documents/windows/graph.h"

#include "foundation/translate.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QPieSeries>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

TfrmGraph::TfrmGraph(GraphData data, QWidget* parent) : TfrmDefaultDialog(parent), m_data(std::move(data))
{
    setObjectName(QStringLiteral("frmGraph"));
    setWindowTitle(Translate(NL("Grafiek")));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    m_kinds = new QComboBox(this);
    m_kinds->setObjectName(QStringLiteral("cbKind"));
    m_kinds->addItem(Translate(NL("Staaf")), Bars);
    // Pie data gets Bars and Pie; other data gets Bars, Area and Line. SetKind relies on this
    // split to refuse kinds that are not in the box.
    if (!m_data.pie) {
        m_kinds->addItem(Translate(NL("Vlak")), Area);
        m_kinds->addItem(Translate(NL("Lijn")), Line);
    } else {
        m_kinds->addItem(Translate(NL("Taart")), Pie);
    }
    bar->addWidget(m_kinds);
    bar->addStretch(1);
    layout->addLayout(bar);
    // A placeholder chart so SetKind always has an old chart to replace and delete.
    m_view = new QChartView(new QChart, this);
    m_view->setRenderHint(QPainter::Antialiasing);
    // Resizes of the view reach eventFilter, which re-spreads the category labels for the new
    // width.
    m_view->installEventFilter(this);
    layout->addWidget(m_view, 1);
    m_total = new QLabel(m_data.total, this);
    m_total->setObjectName(QStringLiteral("labTotal"));
    m_total->setVisible(!m_data.total.isEmpty());
    layout->addWidget(m_total);
    auto* close = new QPushButton(Translate(NL("Sluiten")), this);
    layout->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // The item data is the Kind value, so the chosen item converts straight back to a Kind.
    connect(m_kinds, &QComboBox::currentIndexChanged, this, [this] { SetKind(Kind(m_kinds->currentData().toInt())); });
    resize(760, 480);
    // Builds the first chart: a pie for pie data, bars otherwise.
    SetKind(m_data.pie ? Pie : Bars);
}

QChart* TfrmGraph::chart() const
{
    return m_view->chart();
}

void TfrmGraph::SetKind(Kind kind)
{
    // Bars always passes. Pie passes only for pie data, and Area or Line only for other data. For
    // example, pie data with Line gives true != false and kind != Bars, so the call returns and
    // the chart stays.
    if (m_data.pie != (kind == Pie) && kind != Bars)
        return; // not offered for this data
    m_kind = kind;
    const int index = m_kinds->findData(kind);
    // The blocker keeps currentIndexChanged from calling SetKind a second time when a direct call
    // only syncs the combo box.
    if (index >= 0 && index != m_kinds->currentIndex()) {
        const QSignalBlocker block(m_kinds);
        m_kinds->setCurrentIndex(index);
    }
    auto* chart = new QChart;
    chart->setTitle(m_data.title);
    chart->legend()->setVisible(kind == Pie);
    // Amounts on the axes with the locale's separators ("1.234.567,00 EUR").
    chart->setLocale(QLocale());
    chart->setLocalizeNumbers(true);
    const qsizetype count = m_data.labels.size();
    // Cleared so PlaceCategoryLabels does nothing for a pie, which has no category axis.
    m_categories = nullptr;
    if (kind == Pie) {
        // The names beside the pie, one a line, so they are not cut short.
        chart->legend()->setAlignment(Qt::AlignRight);
        auto* series = new QPieSeries(chart);
        const PieSlices slices = PieSlicesOf(m_data);
        for (qsizetype i = 0; i < slices.labels.size(); ++i)
            series->append(slices.labels.at(i), slices.values.at(i));
        chart->addSeries(series);
    } else {
        // Both bounds include zero so the baseline is always on the axis. Values 5 to 20 give 0 to
        // 20, values -3 to 8 give -3 to 8, and no values give 0 to 1.
        const double low = count ? std::min(0.0, *std::min_element(m_data.values.cbegin(), m_data.values.cend())) : 0.0;
        const double high = count ? std::max(0.0, *std::max_element(m_data.values.cbegin(), m_data.values.cend())) : 1.0;
        // One position per label; only as many labels are written as fit (a year per day
        // would otherwise draw 365 of them, each cut off).
        m_categories = new QCategoryAxis(chart);
        m_categories->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        // Label i sits at position i, and the half-step margin centres the first and last bars.
        // For example, 12 labels give -0.5 to 11.5.
        m_categories->setRange(-0.5, count > 0 ? double(count) - 0.5 : 0.5);
        m_categories->setGridLineVisible(false);
        auto* values = new QValueAxis(chart);
        values->setLabelFormat(QStringLiteral("%.2f EUR"));
        // When every value is zero, low and high are both 0, and the range becomes 0 to 1 instead
        // of an empty span.
        values->setRange(low, high > low ? high : low + 1);
        values->applyNiceNumbers();
        chart->addAxis(m_categories, Qt::AlignBottom);
        chart->addAxis(values, Qt::AlignLeft);
        QAbstractSeries* series = nullptr;
        if (kind == Bars) {
            auto* set = new QBarSet(Translate(NL("Totaal:")));
            for (const double value : m_data.values)
                set->append(value);
            auto* bars = new QBarSeries(chart);
            // Many bars (a year per day) touch, else each is a hairline.
            if (count > 60)
                bars->setBarWidth(1.0);
            bars->append(set);
            series = bars;
        } else {
            auto* line = new QLineSeries(chart);
            // Each point's x is the label index, matching the category axis positions.
            for (qsizetype i = 0; i < count; ++i)
                line->append(double(i), m_data.values.at(i));
            if (kind == Area) {
                // The area uses the line as its upper edge; reparenting the line ties its lifetime
                // to the area series.
                auto* area = new QAreaSeries(line);
                line->setParent(area);
                series = area;
            } else {
                series = line;
            }
        }
        chart->addSeries(series);
        series->attachAxis(m_categories);
        series->attachAxis(values);
    }
    // The old chart is deleted only after the view holds the new one; the series and axes it owns
    // go with it.
    QChart* old = m_view->chart();
    m_view->setChart(chart);
    delete old;
    PlaceCategoryLabels();
}

void TfrmGraph::PlaceCategoryLabels()
{
    if (!m_categories)
        return;
    // Every label is measured, so the spacing fits the widest one.
    const QFontMetrics metrics(m_categories->labelsFont());
    int widest = 1;
    for (const QString& label : std::as_const(m_data.labels))
        widest = std::max(widest, metrics.horizontalAdvance(label));
    // The plot is narrower than the view by the value axis and the margins.
    const int room = std::max(1, (m_view->width() - 160) / (widest + 2 * metrics.averageCharWidth()));
    // Earlier labels are removed first, because each resize places a new set.
    for (const QString& label : m_categories->categoriesLabels())
        m_categories->remove(label);
    // Each position from AxisLabelPositions gets the label of that index, placed at that index's
    // value on the axis.
    const QList<int> positions = AxisLabelPositions(m_data.labels.size(), room);
    for (const int position : positions)
        m_categories->append(m_data.labels.at(position), position);
}

bool TfrmGraph::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::Resize)
        PlaceCategoryLabels();
    return TfrmDefaultDialog::eventFilter(watched, event);
}
