/*
 * Holds rows in memory and maps lower-cased column names to their positions, so lookups ignore
 * case; when two names are equal apart from case, the later position wins.
 */
#include "reports/rowsource.h"

ReportTableSource::ReportTableSource(const QStringList& columns)
{
    for (int i = 0; i < columns.size(); ++i)
        m_columns.insert(columns[i].toLower(), i);
}

void ReportTableSource::appendRow(const QVariantList& values)
{
    m_rows.append(values);
}

int ReportTableSource::columnIndex(const QString& name) const
{
    return m_columns.value(name.toLower(), -1);
}

QVariant ReportTableSource::value(int column) const
{
    // A row or column out of range yields an empty QVariant instead of failing.
    if (m_row < 0 || m_row >= m_rows.size())
        return {};
    const QVariantList& values = m_rows[m_row];
    return column >= 0 && column < values.size() ? values[column] : QVariant();
}
