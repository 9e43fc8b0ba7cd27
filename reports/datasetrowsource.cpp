/*
 * Adapts an engine data set to the report row interface. Report rows count from 0 and the data
 * set's record numbers from 1, so row r is record r+1.
 */
#include "reports/datasetrowsource.h"

#include "data/engine/dataset.h"
#include "data/engine/field.h"

DataSetRowSource::DataSetRowSource(TDataSet* dataSet) : m_dataSet(dataSet) {}

int DataSetRowSource::rowCount() const
{
    return m_dataSet->Active() ? m_dataSet->RecordCount() : 0;
}

void DataSetRowSource::setRow(int row)
{
    m_row = row;
    // The record moves only when it differs, so repeated calls for the current row leave the data
    // set alone.
    if (m_dataSet->RecNo() != row + 1)
        m_dataSet->SetRecNo(row + 1);
}

int DataSetRowSource::columnIndex(const QString& name) const
{
    const TField* field = m_dataSet->FindField(name);
    return field ? field->Index() : -1;
}

QVariant DataSetRowSource::value(int column) const
{
    const TField* field = m_dataSet->Field(column);
    // A null field gives an invalid QVariant, not its type's default value.
    return field && !field->IsNull() ? field->AsVariant() : QVariant();
}
