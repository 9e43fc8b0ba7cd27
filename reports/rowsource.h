#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The rows a report prints, read by column index on the current row. Column names are matched
// without regard to case.
class ReportRowSource
{
public:
    virtual ~ReportRowSource() = default;
    virtual int rowCount() const = 0;
    virtual void setRow(int row) = 0;
    virtual int row() const = 0;
    // -1 when there is no such column.
    virtual int columnIndex(const QString& name) const = 0;
    virtual QVariant value(int column) const = 0;
};

// Rows held in memory: the profile row, and a data set copied for printing.
class ReportTableSource : public ReportRowSource
{
public:
    explicit ReportTableSource(const QStringList& columns);
    void appendRow(const QVariantList& values);

    int rowCount() const override { return int(m_rows.size()); }
    void setRow(int row) override { m_row = row; }
    int row() const override { return m_row; }
    int columnIndex(const QString& name) const override;
    QVariant value(int column) const override;

private:
    QHash<QString, int> m_columns; // lower-case name -> index
    QList<QVariantList> m_rows;
    int m_row = 0;
};
