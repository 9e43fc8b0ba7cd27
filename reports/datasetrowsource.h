#pragma once

#include "reports/rowsource.h"

class TDataSet;

// A report's rows read from an open data set of the engine (a query or a table).
class DataSetRowSource : public ReportRowSource
{
public:
    explicit DataSetRowSource(TDataSet* dataSet);

    int rowCount() const override;
    void setRow(int row) override;
    int row() const override { return m_row; }
    int columnIndex(const QString& name) const override;
    QVariant value(int column) const override;

private:
    TDataSet* m_dataSet;
    int m_row = 0;
};
