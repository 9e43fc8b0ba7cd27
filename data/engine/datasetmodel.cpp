/*
 * Adapts a TDataSet to a Qt table model. Columns are either the data set's visible fields or a
 * chosen list of field names, and rows are its records in the current order and filter. The
 * constructor turns each pair of row signals from the data set into Qt's begin/end calls, and
 * m_pending links the "about" signal to its follow-up. A follow-up with no matching begin falls
 * back to a full Reset. Cell values come from StoredValueAt and DisplayTextAt, and setData writes
 * through the data set's Edit, SetValue and Post.
 */
#include "data/engine/datasetmodel.h"

TDataSetModel::TDataSetModel(TDataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent), m_dataSet(dataSet)
{
    if (!dataSet)
        return;
    RebuildColumns();
    // m_rows is the model's own count and changes only at the end calls or a reset, so Qt never
    // sees the data set's count change before the matching begin call.
    m_rows = dataSet->RecordCount();
    connect(dataSet, &TDataSet::layoutReset, this, &TDataSetModel::Reset);
    connect(dataSet, &TDataSet::rowAboutToBeInserted, this, [this](int row) {
        // Clearing first means a rejected row leaves None, so the following rowInserted resets
        // instead of calling endInsertRows without a begin.
        m_pending = Pending::None;
        // Row may equal m_rows here because inserting there appends; removal below needs row under
        // m_rows.
        if (row < 0 || row > m_rows)
            return;
        beginInsertRows(QModelIndex(), row, row);
        m_pending = Pending::Insert;
    });
    connect(dataSet, &TDataSet::rowInserted, this, [this](int) {
        if (m_pending != Pending::Insert)
            return Reset();
        ++m_rows;
        m_pending = Pending::None;
        endInsertRows();
    });
    connect(dataSet, &TDataSet::rowAboutToBeRemoved, this, [this](int row) {
        m_pending = Pending::None;
        if (row < 0 || row >= m_rows)
            return;
        beginRemoveRows(QModelIndex(), row, row);
        m_pending = Pending::Remove;
    });
    connect(dataSet, &TDataSet::rowRemoved, this, [this](int) {
        if (m_pending != Pending::Remove)
            return Reset();
        --m_rows;
        m_pending = Pending::None;
        endRemoveRows();
    });
    connect(dataSet, &TDataSet::rowAboutToBeMoved, this, [this](int from, int to) {
        m_pending = Pending::None;
        if (from < 0 || from >= m_rows || to < 0 || to >= m_rows)
            return;
        // Qt counts the destination before the move; the data set counts it after.
        const int destination = to > from ? to + 1 : to;
        // Example: from 2 to 5 gives destination 6, and the row ends at index 5. A move to the
        // same row, or one beginMoveRows rejects, becomes Update, so rowMoved only repaints the
        // row.
        if (from != to && beginMoveRows(QModelIndex(), from, from, QModelIndex(), destination))
            m_pending = Pending::Move;
        else
            m_pending = Pending::Update;
    });
    connect(dataSet, &TDataSet::rowMoved, this, [this](int from, int to) {
        const Pending pending = m_pending;
        m_pending = Pending::None;
        if (pending == Pending::Move)
            endMoveRows();
        else if (pending != Pending::Update)
            return Reset();
        // After the move the row sits at to, so that is the row repainted.
        if (!m_fieldIndexes.empty())
            Q_EMIT dataChanged(index(to, 0), index(to, int(m_fieldIndexes.size()) - 1));
        (void)from;
    });
    connect(dataSet, &TDataSet::rowUpdated, this, [this](int row) {
        if (row < 0 || row >= m_rows || m_fieldIndexes.empty())
            return;
        Q_EMIT dataChanged(index(row, 0), index(row, int(m_fieldIndexes.size()) - 1));
    });
    connect(dataSet, &TDataSet::currentRowChanged, this, &TDataSetModel::currentRowChanged);
    connect(dataSet, &TDataSet::dataChanged, this, [this](TField* field) {
        // A value typed into the current record shows in its row at once.
        if (!field || !m_dataSet)
            return;
        // CurrentRow is -1 while inserting, so values typed into a new record are not shown in any
        // row here.
        const int row = m_dataSet->CurrentRow();
        if (row < 0 || row >= m_rows)
            return;
        // A field named twice in SetColumns fills two columns, and each is refreshed.
        for (int c = 0; c < int(m_fieldIndexes.size()); ++c)
            if (m_fieldIndexes[c] == field->Index())
                Q_EMIT dataChanged(index(row, c), index(row, c));
    });
}

void TDataSetModel::Reset()
{
    beginResetModel();
    RebuildColumns();
    m_rows = m_dataSet ? m_dataSet->RecordCount() : 0;
    endResetModel();
}

void TDataSetModel::RebuildColumns()
{
    m_fieldIndexes.clear();
    if (!m_dataSet)
        return;
    // With no names set, the visible fields are used in field order; otherwise the named fields
    // are used in the given order and unknown names are skipped.
    if (m_columnNames.isEmpty()) {
        for (int i = 0; i < m_dataSet->FieldCount(); ++i)
            if (m_dataSet->Field(i)->Visible())
                m_fieldIndexes.push_back(i);
        return;
    }
    for (const QString& name : m_columnNames)
        if (TField* field = m_dataSet->FindField(name))
            m_fieldIndexes.push_back(field->Index());
}

void TDataSetModel::SetColumns(const QStringList& fieldNames)
{
    beginResetModel();
    m_columnNames = fieldNames;
    RebuildColumns();
    endResetModel();
}

QStringList TDataSetModel::Columns() const
{
    QStringList names;
    for (int index : m_fieldIndexes)
        if (TField* field = m_dataSet ? m_dataSet->Field(index) : nullptr)
            names << field->FieldName();
    return names;
}

TField* TDataSetModel::FieldOfColumn(int column) const
{
    if (!m_dataSet || column < 0 || column >= int(m_fieldIndexes.size()))
        return nullptr;
    return m_dataSet->Field(m_fieldIndexes[column]);
}

bool TDataSetModel::MoveTo(int row)
{
    // Model rows count from 0 and RecNo from 1, so row 0 is record 1.
    return m_dataSet && row >= 0 && m_dataSet->SetRecNo(row + 1);
}

int TDataSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TDataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fieldIndexes.size());
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const
{
    TField* field = FieldOfColumn(index.column());
    // Rows past the data set's end can be asked for while its controls are disabled.
    if (!field || !index.isValid() || index.row() >= m_dataSet->RecordCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_dataSet->DisplayTextAt(index.row(), field->Index());
    case Qt::EditRole:
        // EditRole gives the stored value converted by the field's TypedOf; DisplayRole gives
        // formatted text.
        return field->TypedOf(m_dataSet->StoredValueAt(index.row(), field->Index()));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(field->Alignment());
    default:
        return {};
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    TField* field = FieldOfColumn(section);
    if (!field)
        return {};
    if (role == Qt::DisplayRole)
        return field->DisplayLabel();
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(field->Alignment());
    return {};
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    TField* field = FieldOfColumn(index.column());
    // Calculated fields are never editable, even in an editable model.
    if (m_editable && field && !field->ReadOnly() && !field->IsCalculated())
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    TField* field = FieldOfColumn(index.column());
    if (role != Qt::EditRole || !field || !m_editable || !m_dataSet)
        return false;
    // Editing a cell in another row moves there first, which posts any pending edit; if that post
    // fails, nothing is written.
    if (m_dataSet->CurrentRow() != index.row() && !MoveTo(index.row()))
        return false;
    // A failed Edit or SetValue is cancelled so the data set returns to Browse. A failed Post
    // keeps the edit and makes setData return false.
    if (!m_dataSet->Edit() || !field->SetValue(value)) {
        m_dataSet->Cancel();
        return false;
    }
    return m_dataSet->Post();
}
