#pragma once

#include "documents/graphdata.h"
#include "foundation/widgets/defaultdialog.h"

class QCategoryAxis;
class QChart;
class QChartView;
class QComboBox;
class QLabel;

// "Grafiek": a list's or the turnover's values as bars ("Staaf"), an area or a line per label,
// or as a pie ("Taart") per contact; the title above, the total below.
class TfrmGraph : public TfrmDefaultDialog
{
    Q_OBJECT
public:
    enum Kind { Bars = 0, Area = 1, Line = 2, Pie = 3 };

    explicit TfrmGraph(GraphData data, QWidget* parent = nullptr);

    void SetKind(Kind kind);
    Kind CurrentKind() const { return m_kind; }
    QChart* chart() const;
    QChartView* chartView() const { return m_view; }
    QComboBox* kindBox() const { return m_kinds; }
    QLabel* totalLabel() const { return m_total; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The category labels that fit the view's width, evenly spread.
    void PlaceCategoryLabels();

    GraphData m_data;
    Kind m_kind = Bars;
    QChartView* m_view = nullptr;
    QComboBox* m_kinds = nullptr;
    QLabel* m_total = nullptr;
    QCategoryAxis* m_categories = nullptr;   // the date or label axis; none for a pie
};
