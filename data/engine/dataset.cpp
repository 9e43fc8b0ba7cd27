/*
 * Runs a cursor-style data set over rows that row-source hooks supply (OpenCursor, RowCount,
 * FetchRow, RowKey, WriteRow and the like), keeping a current row index, a value buffer of data
 * fields followed by calculated fields, and a state of Inactive, Browse, Edit, Insert or
 * CalcFields. Navigation, editing and reloads move through that state and fire user callbacks
 * around each step; a Before… callback can veto by calling Abort. Post and Delete run inside a
 * TDatabase transaction, so a failing write or a vetoing After… callback rolls the stored row back
 * and RestoreEdit brings the edit buffer back as typed. Views learn of changes through Qt signals,
 * which DisableControls holds back until the last EnableControls sends one layout reset instead.
 * Grid access reads rows apart from the current buffer, through a one-row scratch or a per-key
 * cache that row-list changes clear.
 */
#include "data/engine/dataset.h"

#include "data/engine/collation.h"
#include "data/engine/connection.h"

namespace {

// Trimming and case folding give "  Name" and "NAME" the same key, so BuildFields,
// AddCalculatedField and FindField all match field names regardless of case and surrounding
// blanks.
QString FoldedName(const QString& name)
{
    return name.trimmed().toCaseFolded();
}

// Counts nested handler calls, so re-entry checks know an event is running.
class HandlerScope
{
public:
    // Counts up here and back down when the scope ends, so the depth drops again even when the
    // handler leaves by an exception.
    explicit HandlerScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~HandlerScope() { --m_depth; }

private:
    int& m_depth;
};

} // namespace

// Example: "Land; PLZ;;" gives ["Land", "PLZ"]; split drops the empty parts and the isEmpty check
// drops parts made only of blanks.
QStringList SplitFieldNames(const QString& fieldNames)
{
    QStringList names;
    for (const QString& part : fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

TDataSet::TDataSet(QObject* parent) : QObject(parent)
{
    // Placeholder with no data set behind it, handed out by FieldByName for unknown names so that
    // call never returns null.
    m_missingField = std::make_unique<TField>(nullptr, QString(), ftUnknown, 0, TFieldKind::Data);
}

TDataSet::~TDataSet() = default;

void TDataSet::SetDatabase(TDatabase* database)
{
    // An open data set is closed before the switch, so rows already read from the old database are
    // not mixed with the new one.
    if (Active())
        Close();
    m_database = database;
}

bool TDataSet::CheckActive()
{
    // Common first guard of navigation and editing: failing here leaves the reason in m_lastError.
    if (Active())
        return true;
    m_lastError = QStringLiteral("%1: data set is not open").arg(Name());
    return false;
}

// --- events ---

bool TDataSet::FireAbortable(const Event& event)
{
    // With no callback set the event counts as passed.
    if (!event)
        return true;
    // The caller's abort request is set aside while this handler runs, so an abortable event fired
    // from inside another handler neither sees nor clears the outer request; it is put back
    // afterwards.
    const bool outerAbort = m_abortRequested;
    m_abortRequested = false;
    m_abortReason.clear();
    {
        HandlerScope scope(m_handlerDepth);
        event(*this);
    }
    const bool aborted = m_abortRequested;
    m_abortRequested = outerAbort;
    // Example: a BeforePost handler calling Abort("Nummer fehlt") makes this return false with
    // m_lastError "Nummer fehlt".
    if (aborted)
        m_lastError = m_abortReason;
    return !aborted;
}

void TDataSet::Fire(const Event& event)
{
    if (!event)
        return;
    HandlerScope scope(m_handlerDepth);
    event(*this);
}

void TDataSet::Fire(const DataChangeEvent& event, TField* field)
{
    if (!event)
        return;
    HandlerScope scope(m_handlerDepth);
    event(*this, field);
}

void TDataSet::Abort(const QString& reason)
{
    // Only records the request; it takes effect when the enclosing FireAbortable returns.
    m_abortRequested = true;
    m_abortReason = reason;
}

void TDataSet::NotifyDataChange(TField* field)
{
    // While controls are disabled nothing is sent; the flag makes the last EnableControls send one
    // full refresh instead.
    if (m_disableCount > 0) {
        m_changedWhileDisabled = true;
        return;
    }
    Fire(OnDataChange, field);
    Q_EMIT dataChanged(field);
}

void TDataSet::NotifyLayout()
{
    // Cached grid rows are dropped even while controls are disabled, since the rows behind them
    // may have changed.
    m_gridRows.clear();
    m_gridScratchValid = false;
    if (m_disableCount > 0) {
        m_changedWhileDisabled = true;
        return;
    }
    Q_EMIT layoutReset();
}

// Row sources call these around every change of their row list, so models can tell their
// views before and after, as Qt's models must.
bool TDataSet::AnnounceRows()
{
    // Row indexes shift with any insert, remove or move, so both grid caches go in every case; the
    // result tells the caller whether a signal may go out now.
    m_gridRows.clear();
    m_gridScratchValid = false;
    if (m_disableCount > 0) {
        m_changedWhileDisabled = true;
        return false;
    }
    return true;
}

void TDataSet::AnnounceInsert(int row)
{
    if (AnnounceRows())
        Q_EMIT rowAboutToBeInserted(row);
}

void TDataSet::FinishInsert(int row)
{
    if (AnnounceRows())
        Q_EMIT rowInserted(row);
}

void TDataSet::AnnounceRemove(int row)
{
    if (AnnounceRows())
        Q_EMIT rowAboutToBeRemoved(row);
}

void TDataSet::FinishRemove(int row)
{
    if (AnnounceRows())
        Q_EMIT rowRemoved(row);
}

void TDataSet::AnnounceMove(int from, int to)
{
    if (AnnounceRows())
        Q_EMIT rowAboutToBeMoved(from, to);
}

void TDataSet::FinishMove(int from, int to)
{
    if (AnnounceRows())
        Q_EMIT rowMoved(from, to);
}

void TDataSet::NotifyRowUpdated(int row)
{
    if (AnnounceRows())
        Q_EMIT rowUpdated(row);
}

void TDataSet::NotifyCurrentRow()
{
    // No flag is set while disabled: EnableControls sends the current row itself once anything was
    // flagged.
    if (m_disableCount == 0)
        Q_EMIT currentRowChanged(CurrentRow());
}

void TDataSet::DisableControls()
{
    ++m_disableCount;
}

void TDataSet::EnableControls()
{
    // A surplus EnableControls at zero does nothing, and only the call that brings the count back
    // to zero flushes; two Disables and one Enable leave the count at 1.
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    // The flush order is layout reset, whole-record data change (null field), then the current
    // row, so views rebuild before they repaint and reposition.
    if (m_changedWhileDisabled) {
        m_changedWhileDisabled = false;
        m_gridRows.clear();
    m_gridScratchValid = false;
        Q_EMIT layoutReset();
        NotifyDataChange(nullptr);
        NotifyCurrentRow();
    }
}

void TDataSet::SetState(TDataSetState state)
{
    // stateChanged goes out only on a real change; Close and RestoreEdit set m_state directly and
    // emit it themselves.
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

// --- fields ---

void TDataSet::BuildFields(const std::vector<Column>& columns)
{
    // Field objects survive a reopen when their column is still there, so pointers held by
    // callers stay good; fields of vanished columns read as null from then on.
    std::vector<std::unique_ptr<TField>> old = std::move(m_dataFields);
    // Fields whose column survives a reopen (same name ignoring case, same data type) are reused
    // so callers' pointers keep working; a changed type gets a fresh field.
    m_dataFields.clear();
    for (const Column& column : columns) {
        std::unique_ptr<TField> field;
        for (auto& candidate : old)
            if (candidate && candidate->m_name.compare(column.name, Qt::CaseInsensitive) == 0
                && candidate->m_dataType == column.dataType) {
                field = std::move(candidate);
                break;
            }
        if (!field)
            field = std::make_unique<TField>(this, column.name, column.dataType, column.size, TFieldKind::Data);
        // A reused field takes the column's current spelling and size, required and row-id flags.
        field->m_name = column.name;
        field->m_size = column.size;
        field->m_required = column.required;
        field->m_rowId = column.rowId;
        m_dataFields.push_back(std::move(field));
    }
    // Fields left in old had no matching column: index -1 marks them and m_retiredFields keeps
    // them alive, so pointers held elsewhere do not dangle.
    for (auto& gone : old)
        if (gone) {
            gone->m_index = -1;
            m_retiredFields.push_back(std::move(gone));
        }
    m_fields.clear();
    m_fieldsByName.clear();
    // Data fields come first and calculated fields after them, so a fetched row (data columns
    // only) lines up with the first indexes of the buffer.
    for (auto& field : m_dataFields)
        m_fields.push_back(field.get());
    for (auto& field : m_calcFields)
        m_fields.push_back(field.get());
    for (int i = 0; i < int(m_fields.size()); ++i) {
        m_fields[i]->m_index = i;
        const QString key = FoldedName(m_fields[i]->m_name);
        // With two fields of the same folded name, the first in index order is the one found by
        // name.
        if (!m_fieldsByName.contains(key))
            m_fieldsByName.insert(key, m_fields[i]);
    }
}

TField* TDataSet::FindField(const QString& name) const
{
    return m_fieldsByName.value(FoldedName(name), nullptr);
}

TField* TDataSet::FieldByName(const QString& name)
{
    // Never returns null: an unknown name yields the placeholder field and leaves the reason in
    // m_lastError.
    if (TField* field = FindField(name))
        return field;
    m_lastError = QStringLiteral("%1: field '%2' not found").arg(Name(), name);
    return m_missingField.get();
}

TField* TDataSet::Field(int index) const
{
    // Null for any index outside 0..FieldCount-1.
    return index >= 0 && index < int(m_fields.size()) ? m_fields[index] : nullptr;
}

QStringList TDataSet::FieldNames() const
{
    QStringList names;
    for (TField* field : m_fields)
        names << field->FieldName();
    return names;
}

TField* TDataSet::AddCalculatedField(const QString& name, int dataType, int size)
{
    auto field = std::make_unique<TField>(this, name, dataType, size, TFieldKind::Calculated);
    field->m_readOnly = false;
    TField* raw = field.get();
    m_calcFields.push_back(std::move(field));
    // On an open data set the new field is appended at the end, and the buffer and changed flags
    // grow by one so their sizes keep matching the field list before LoadCurrent calculates it.
    if (Active()) {
        // Declared late: rebuild the field list around the same data fields.
        raw->m_index = int(m_fields.size());
        m_fields.push_back(raw);
        m_fieldsByName.insert(FoldedName(name), raw);
        m_current.append(QVariant());
        m_changed.push_back(false);
        LoadCurrent();
    }
    return raw;
}

TField* TDataSet::AddLookupField(const QString& name, int dataType, int size,
                                 const QString& keyFields, TDataSet* lookupDataSet,
                                 const QString& lookupKeyFields, const QString& lookupResultField)
{
    TField* field = AddCalculatedField(name, dataType, size);
    field->m_kind = TFieldKind::Lookup;
    field->m_keyFields = keyFields;
    field->m_lookupDataSet = lookupDataSet;
    field->m_lookupKeyFields = lookupKeyFields;
    field->m_lookupResultField = lookupResultField;
    // AddCalculatedField already recalculated before the lookup settings were filled in, so an
    // open data set recalculates once more to fill the new lookup.
    if (Active())
        LoadCurrent();
    return field;
}

QVariantList TDataSet::EmptyValues() const
{
    // One invalid QVariant per field, data and calculated alike.
    QVariantList values;
    values.resize(m_fields.size());
    return values;
}

QVariant TDataSet::FieldValue(int index) const
{
    // Reads through m_active, which points at m_current except inside ComputeCalcFields, where it
    // points at the row being calculated (a grid row, for one).
    if (index < 0 || !m_active || index >= m_active->size())
        return {};
    return m_active->at(index);
}

bool TDataSet::SetFieldValue(int index, const QVariant& value)
{
    TField* field = Field(index);
    if (!field) {
        m_lastError = QStringLiteral("%1: no such field").arg(Name());
        return false;
    }
    QVariant stored;
    // During calculation only calculated fields may be set; the value goes into the row being
    // calculated with no changed flag, no OnChange and no notification.
    if (m_state == TDataSetState::CalcFields) {
        if (!field->IsCalculated() || !field->ToStored(value, &stored))
            return false;
        (*m_active)[index] = stored;
        return true;
    }
    if (m_state != TDataSetState::Edit && m_state != TDataSetState::Insert) {
        m_lastError = QStringLiteral("%1: not in edit or insert mode").arg(Name());
        return false;
    }
    if (field->ReadOnly() || field->IsCalculated()) {
        m_lastError = QStringLiteral("%1: field '%2' cannot be modified").arg(Name(), field->FieldName());
        return false;
    }
    // ToStored converts to the stored form and fails for values the field type cannot take.
    if (!field->ToStored(value, &stored)) {
        m_lastError = QStringLiteral("'%1' is not a valid value for field '%2'")
                          .arg(value.toString(), field->FieldName());
        return false;
    }
    m_current[index] = stored;
    m_changed[index] = true;
    m_modified = true;
    // Recalculated on each change, so lookups follow a changed key field at once.
    if (!m_calcFields.empty() && m_autoCalcFields)
        ComputeCalcFields(&m_current);
    if (field->OnChange) {
        HandlerScope scope(m_handlerDepth);
        field->OnChange(*field);
    }
    NotifyDataChange(field);
    // In Edit the grid shows this row from the buffer (see GridRow), so it is repainted; an
    // inserted record has no row in the list yet.
    if (m_state == TDataSetState::Edit)
        NotifyRowUpdated(m_row);
    return true;
}

void TDataSet::ComputeCalcFields(QVariantList* values)
{
    if (m_calcFields.empty())
        return;
    // Calculated slots are cleared before each run, so a value a handler no longer sets does not
    // survive from the last run.
    const int first = int(m_dataFields.size());
    for (int i = first; i < values->size(); ++i)
        (*values)[i] = QVariant();
    QVariantList* savedActive = m_active;
    const TDataSetState savedState = m_state;
    // m_active and the state are switched so field reads and writes inside the handlers go to
    // values, not the current record; both are put back at the end.
    m_active = values;
    m_state = TDataSetState::CalcFields;
    for (auto& field : m_calcFields) {
        if (field->m_kind != TFieldKind::Lookup || !field->m_lookupDataSet
            || !field->m_lookupDataSet->Active())
            continue;
        // A lookup runs only when each key field exists and has a valid value; otherwise its slot
        // stays empty.
        const QStringList keys = SplitFieldNames(field->m_keyFields);
        QVariantList keyValues;
        bool allSet = !keys.isEmpty();
        for (const QString& key : keys) {
            TField* keyField = FindField(key);
            const QVariant v = keyField ? keyField->AsVariant() : QVariant();
            if (!v.isValid())
                allSet = false;
            keyValues << v;
        }
        if (!allSet)
            continue;
        // One key goes over as a plain value and several as one QVariantList, the form Lookup
        // unpacks: keys "Land;PLZ" with "D" and "10115" pass a list of two.
        const QVariant result = field->m_lookupDataSet->Lookup(
            field->m_lookupKeyFields, keyValues.size() == 1 ? keyValues.first() : QVariant(keyValues),
            field->m_lookupResultField);
        QVariant stored;
        if (field->ToStored(result, &stored))
            (*values)[field->m_index] = stored;
    }
    // Lookups are filled even with automatic calculation off; only the OnCalcFields handler
    // depends on the flag.
    if (m_autoCalcFields)
        Fire(OnCalcFields);
    m_state = savedState;
    m_active = savedActive;
}

// --- open and close ---

bool TDataSet::Open()
{
    // Opening an open data set is a no-op returning true, with no events.
    if (Active())
        return true;
    m_lastError.clear();
    if (!m_database) {
        m_lastError = QStringLiteral("%1: no database").arg(Name());
        return false;
    }
    // BeforeOpen may veto before any cursor exists.
    if (!FireAbortable(BeforeOpen))
        return false;
    std::vector<Column> columns;
    QString error;
    if (!OpenCursor(&columns, &error)) {
        m_lastError = error.isEmpty() ? QStringLiteral("%1: cannot open").arg(Name()) : error;
        return false;
    }
    BuildFields(columns);
    m_changed.assign(m_fields.size(), false);
    m_modified = false;
    m_gridRows.clear();
    m_gridScratchValid = false;
    SetState(TDataSetState::Browse);
    // HasRow may fetch a row to learn this when the row source does not know its count.
    m_row = HasRow(0) ? 0 : -1;
    m_bof = true;
    // m_bof is set even with rows; m_eof only when the set is empty.
    m_eof = m_row < 0;
    LoadCurrent();
    NotifyLayout();
    NotifyDataChange(nullptr);
    NotifyCurrentRow();
    Fire(AfterOpen);
    // AfterScroll only when there is a row to be on.
    if (m_row >= 0)
        Fire(AfterScroll);
    return true;
}

void TDataSet::Close()
{
    if (!Active())
        return;
    // BeforeClose may veto, leaving the data set open.
    if (!FireAbortable(BeforeClose))
        return;
    CloseCursor();
    // Set directly instead of through SetState, with stateChanged sent just below.
    m_state = TDataSetState::Inactive;
    m_current.clear();
    m_original.clear();
    m_changed.clear();
    m_modified = false;
    m_row = -1;
    m_bof = m_eof = true;
    m_gridRows.clear();
    m_gridScratchValid = false;
    Q_EMIT stateChanged();
    NotifyLayout();
    Fire(AfterClose);
}

bool TDataSet::SetActive(bool active)
{
    if (active)
        return Open();
    // Returns whether the set is closed now, so false when BeforeClose vetoed.
    Close();
    return !Active();
}

// --- navigation ---

bool TDataSet::HasRow(int row)
{
    if (row < 0)
        return false;
    // A negative count means the row source does not know it; then the row is fetched to see if it
    // exists. With a count of 5, HasRow(5) is false.
    const int count = RowCount();
    if (count >= 0)
        return row < count;
    QVariantList scratch;
    return FetchRow(row, &scratch);
}

void TDataSet::LoadCurrent()
{
    QVariantList data;
    // No row or a failed fetch gives an empty record; calculation runs only for a real row.
    if (m_row >= 0 && FetchRow(m_row, &data)) {
        // The fetched row is taken over whole (a walk over many rows copies no values); the
        // calculated fields after the data fields start empty.
        if (data.size() != qsizetype(m_fields.size()))
            data.resize(m_fields.size());
        m_current = std::move(data);
    } else {
        m_current = EmptyValues();
    }
    // Points field reads back at the current record whatever buffer calculation last used.
    m_active = &m_current;
    if (m_row >= 0)
        ComputeCalcFields(&m_current);
}

int TDataSet::RecordCount()
{
    if (!Active())
        return 0;
    // A count the row source cannot give (negative) reads as 0.
    const int count = TotalRowCount();
    return count < 0 ? 0 : count;
}

bool TDataSet::IsEmpty()
{
    return !Active() || !HasRow(0);
}

int TDataSet::RecNo() const
{
    // 1-based: -1 while inserting, 0 when inactive, 0 for an empty set (row -1).
    if (!Active() || m_state == TDataSetState::Insert)
        return m_state == TDataSetState::Insert ? -1 : 0;
    return m_row + 1;
}

bool TDataSet::CheckBrowseMode()
{
    // Navigation leaves edit mode here: a modified record is posted (false when the post fails),
    // an untouched one cancelled.
    if (m_state != TDataSetState::Edit && m_state != TDataSetState::Insert)
        return Active();
    if (m_modified)
        return Post();
    Cancel();
    return true;
}

// Moves to a row with the scroll events. row -1 means "no row" (empty data set).
bool TDataSet::ScrollTo(int row, bool setBof, bool setEof)
{
    // Buffer reloaded only on a row change; views are told on a change, or when there is no row,
    // so an empty set still refreshes. AfterScroll fires on each call, even when the cursor stays
    // at an edge. Always returns true.
    const int previous = m_row;
    if (row != m_row) {
        m_row = row;
        LoadCurrent();
    }
    m_bof = setBof;
    m_eof = setEof;
    if (row != previous || m_row < 0) {
        NotifyDataChange(nullptr);
        NotifyCurrentRow();
    }
    Fire(AfterScroll);
    return true;
}

bool TDataSet::First()
{
    if (!CheckActive() || !CheckBrowseMode())
        return false;
    if (!FireAbortable(BeforeScroll))
        return false;
    if (Unidirectional()) {
        QString error;
        if (!ReloadRows(&error)) {
            m_lastError = error;
            return false;
        }
        // -2 is no real row, so ScrollTo sees a change even when the target is 0 again and rereads
        // the first row from the reloaded cursor.
        m_row = -2;  // forces a fresh read of the first row
    }
    const int row = HasRow(0) ? 0 : -1;
    return ScrollTo(row, true, row < 0);
}

bool TDataSet::Last()
{
    if (!CheckActive() || !CheckBrowseMode())
        return false;
    if (Unidirectional()) {
        m_lastError = QStringLiteral("%1: one-direction query").arg(Name());
        return false;
    }
    if (!FireAbortable(BeforeScroll))
        return false;
    const int count = RecordCount();
    // An empty set ends at row -1 with both bof and eof.
    return ScrollTo(count - 1, count == 0, true);
}

bool TDataSet::Next()
{
    if (!CheckActive() || !CheckBrowseMode())
        return false;
    if (!FireAbortable(BeforeScroll))
        return false;
    if (m_row >= 0 && HasRow(m_row + 1))
        return ScrollTo(m_row + 1, false, false);
    // At the last row the cursor stays and sets eof; bof stays set only for an empty set already
    // at its start. Three rows at row 2 give ScrollTo(2, false, true).
    return ScrollTo(m_row, m_bof && m_row < 0, true);
}

bool TDataSet::Prior()
{
    if (!CheckActive() || !CheckBrowseMode())
        return false;
    if (Unidirectional()) {
        m_lastError = QStringLiteral("%1: one-direction query").arg(Name());
        return false;
    }
    if (!FireAbortable(BeforeScroll))
        return false;
    if (m_row > 0)
        return ScrollTo(m_row - 1, false, false);
    // At row 0 the cursor stays with bof set.
    return ScrollTo(m_row, true, m_row < 0);
}

int TDataSet::MoveBy(int distance)
{
    if (distance == 0 || !CheckActive() || !CheckBrowseMode())
        return 0;
    if (distance < 0 && Unidirectional()) {
        m_lastError = QStringLiteral("%1: one-direction query").arg(Name());
        return 0;
    }
    if (!FireAbortable(BeforeScroll))
        return 0;
    // An empty set reports 0 rows moved.
    if (m_row < 0) {
        ScrollTo(-1, true, true);
        return 0;
    }
    int target = m_row;
    bool bof = false, eof = false;
    if (distance > 0) {
        if (Unidirectional()) {
            // Without a known count, forward steps are counted row by row; otherwise the target is
            // clamped to the last row.
            while (target - m_row < distance && HasRow(target + 1))
                ++target;
        } else {
            target = qMin(m_row + distance, RecordCount() - 1);
        }
        // eof when the move fell short: 10 rows at row 7, MoveBy(5) gives target 9, 2 rows moved,
        // eof. MoveBy(-10) from row 3 gives target 0, -3 moved, bof.
        eof = target - m_row < distance;
    } else {
        target = qMax(m_row + distance, 0);
        bof = m_row + distance < 0;
    }
    const int moved = target - m_row;
    ScrollTo(target, bof, eof);
    return moved;
}

bool TDataSet::SetRecNo(int recNo)
{
    if (!CheckActive() || !CheckBrowseMode())
        return false;
    const int count = RecordCount();
    // recNo is 1-based: 1..RecordCount().
    if (count == 0 || recNo < 1 || recNo > count) {
        m_lastError = QStringLiteral("%1: no record %2").arg(Name()).arg(recNo);
        return false;
    }
    if (Unidirectional() && recNo - 1 < m_row) {
        m_lastError = QStringLiteral("%1: one-direction query").arg(Name());
        return false;
    }
    if (!FireAbortable(BeforeScroll))
        return false;
    // A one-direction cursor is read through each row in between, in order; ScrollTo reads the
    // target itself. From row 2 to recNo 6 rows 3 and 4 are read, then row 5.
    if (Unidirectional()) {
        QVariantList scratch;
        for (int r = m_row + 1; r < recNo - 1; ++r)
            FetchRow(r, &scratch);
    }
    return ScrollTo(recNo - 1, false, false);
}

// --- locate, lookup, bookmarks ---

bool TDataSet::Locate(const QString& fieldNames, const QVariant& values, TLocateOptions options)
{
    if (!CheckActive() || !CheckBrowseMode())
        return false;
    if (Unidirectional()) {
        m_lastError = QStringLiteral("%1: one-direction query").arg(Name());
        return false;
    }
    const QStringList names = SplitFieldNames(fieldNames);
    // A list of values is unpacked only with more than one field; a single field takes the value
    // as it is, list or not.
    QVariantList list = values.metaType().id() == QMetaType::QVariantList && names.size() > 1
        ? values.toList() : QVariantList{values};
    std::vector<int> indexes;
    for (const QString& name : names) {
        TField* field = FindField(name);
        // Calculated fields are refused because FindRow compares fetched rows, which carry only
        // data columns.
        if (!field || field->IsCalculated()) {
            m_lastError = QStringLiteral("%1: cannot locate on '%2'").arg(Name(), name);
            return false;
        }
        indexes.push_back(field->Index());
    }
    if (indexes.empty() || int(indexes.size()) != list.size()) {
        m_lastError = QStringLiteral("%1: locate needs one value per field").arg(Name());
        return false;
    }
    if (!FireAbortable(BeforeScroll))
        return false;
    const int row = FindRow(indexes, list, options);
    // Not found returns false without setting m_lastError, after BeforeScroll has already fired.
    if (row < 0)
        return false;
    return ScrollTo(row, false, false);
}

int TDataSet::FindRow(const std::vector<int>& fieldIndexes, const QVariantList& values,
                      TLocateOptions options)
{
    // The plain way, for row sources that have no better one: compare row by row.
    std::vector<QVariant> wanted;
    // Wanted values are converted once: text stays text, other types go through ToStored; a value
    // the type rejects means no row can match.
    for (size_t i = 0; i < fieldIndexes.size(); ++i) {
        QVariant stored;
        TField* field = Field(fieldIndexes[i]);
        if (IsTextType(field->DataType()))
            stored = values.at(int(i)).toString();
        else if (!field->ToStored(values.at(int(i)), &stored))
            return -1;
        wanted.push_back(stored);
    }
    QVariantList row;
    // A linear scan returning the first matching row index.
    for (int r = 0; HasRow(r); ++r) {
        if (!FetchRow(r, &row))
            break;
        bool match = true;
        for (size_t i = 0; i < fieldIndexes.size() && match; ++i) {
            TField* field = Field(fieldIndexes[i]);
            const QVariant& have = row.at(fieldIndexes[i]);
            if (IsTextType(field->DataType())) {
                const QString text = have.toString();
                const QString want = wanted[i].toString();
                // partial and caseInsensitive apply only to text; StartsWithFolded and
                // CompareFolded compare case-folded text, so "mü" finds "Müller" with both options
                // set.
                if (options.caseInsensitive)
                    match = options.partial ? StartsWithFolded(text, want) : CompareFolded(text, want) == 0;
                else
                    match = options.partial ? text.startsWith(want) : text == want;
                // A null text cell reads as empty text, so it matches only an empty wanted value.
                if (have.isNull() && !want.isEmpty())
                    match = false;
            } else if (!wanted[i].isValid()) {
                // An invalid wanted value for a non-text field matches null or invalid cells.
                match = !have.isValid() || have.isNull();
            } else {
                // Floating types compare as doubles, other types by their text form.
                match = have.isValid() && !have.isNull()
                    && (IsFloatType(field->DataType()) ? have.toDouble() == wanted[i].toDouble()
                                                       : have.toString() == wanted[i].toString());
            }
        }
        if (match)
            return r;
    }
    return -1;
}

QVariant TDataSet::Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultField)
{
    // Looks a row up without moving the cursor and fires no events; any failure gives an invalid
    // QVariant.
    if (!Active())
        return {};
    const QStringList names = SplitFieldNames(keyFields);
    QVariantList list = keyValues.metaType().id() == QMetaType::QVariantList && names.size() > 1
        ? keyValues.toList() : QVariantList{keyValues};
    std::vector<int> indexes;
    for (const QString& name : names) {
        TField* field = FindField(name);
        if (!field || field->IsCalculated())
            return {};
        indexes.push_back(field->Index());
    }
    TField* result = FindField(resultField);
    if (!result || result->IsCalculated() || int(indexes.size()) != list.size())
        return {};
    // Default options: exact, case-sensitive comparison.
    const int row = FindRow(indexes, list, {});
    QVariantList values;
    if (row < 0 || !FetchRow(row, &values))
        return {};
    // TypedOf turns the stored value into the result field's typed value.
    return result->TypedOf(values.value(result->Index()));
}

TBookmark TDataSet::GetBookmark() const
{
    // No bookmark while inactive, on no row or while inserting; RowKey is non-const, hence the
    // cast.
    if (!Active() || m_row < 0 || m_state == TDataSetState::Insert)
        return {};
    return {const_cast<TDataSet*>(this)->RowKey(m_row), true};
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark)
{
    // A bookmark is valid only while its key still maps to a row.
    return Active() && bookmark.valid && RowOfKey(bookmark.key) >= 0;
}

bool TDataSet::GotoBookmark(const TBookmark& bookmark)
{
    if (!CheckActive() || !CheckBrowseMode())
        return false;
    if (!bookmark.valid) {
        m_lastError = QStringLiteral("%1: invalid bookmark").arg(Name());
        return false;
    }
    if (!FireAbortable(BeforeScroll))
        return false;
    const int row = RowOfKey(bookmark.key);
    if (row < 0) {
        m_lastError = QStringLiteral("%1: record not found").arg(Name());
        return false;
    }
    // A one-direction cursor cannot go back to a row behind it; this returns false without a
    // message.
    if (Unidirectional() && row < m_row)
        return false;
    return ScrollTo(row, false, false);
}

// --- editing ---

bool TDataSet::CheckWritable()
{
    if (!CheckActive())
        return false;
    // m_busy blocks editing started from a handler while a post or delete is running.
    if (Unidirectional() || !CanModify()) {
        m_lastError = QStringLiteral("%1: data set is read-only").arg(Name());
        return false;
    }
    if (m_busy) {
        m_lastError = QStringLiteral("%1: a post or delete is in progress").arg(Name());
        return false;
    }
    return true;
}

bool TDataSet::Edit()
{
    // Already editing or inserting: true with no events.
    if (m_state == TDataSetState::Edit || m_state == TDataSetState::Insert)
        return true;
    if (!CheckWritable())
        return false;
    if (IsEmpty())
        return Insert();
    if (!FireAbortable(BeforeEdit))
        return false;
    // Edit starts from the row as stored now: another session may have changed it.
    QVariantList fresh;
    // Rereads the stored row, so editing starts from what another session may have written; a
    // vanished row asks OnEditError, where Retry rereads, Abort fails silently and Fail fails with
    // the message.
    bool found = RefetchRow(m_row, &fresh);
    for (;;) {
        if (found)
            break;
        TDataAction action = TDataAction::Fail;
        const QString error = QStringLiteral("%1: the record was deleted by another session").arg(Name());
        if (OnEditError) {
            HandlerScope scope(m_handlerDepth);
            OnEditError(*this, error, action);
        }
        if (action == TDataAction::Retry) {
            found = RefetchRow(m_row, &fresh);
            continue;
        }
        m_lastError = action == TDataAction::Abort ? QString() : error;
        return false;
    }
    // Only the data columns come from the stored row; calculated values are computed again from
    // them.
    for (int i = 0; i < fresh.size() && i < m_current.size(); ++i)
        m_current[i] = fresh.at(i);
    ComputeCalcFields(&m_current);
    // m_original keeps the record as it was when editing began.
    m_original = m_current;
    m_changed.assign(m_fields.size(), false);
    m_modified = false;
    SetState(TDataSetState::Edit);
    NotifyDataChange(nullptr);
    Fire(AfterEdit);
    return true;
}

bool TDataSet::BeginInsert(const Event& newRecordDefaults)
{
    // Leaving any edit in progress (post or cancel) comes after the write check and before the
    // insert events.
    if (!CheckWritable() || !CheckBrowseMode())
        return false;
    if (!FireAbortable(BeforeInsert))
        return false;
    if (!FireAbortable(BeforeScroll))
        return false;
    // Row to return to when the insert is cancelled or rolled back.
    m_insertReturnRow = m_row;
    m_original = EmptyValues();
    m_current = EmptyValues();
    m_active = &m_current;
    m_changed.assign(m_fields.size(), false);
    // Insert state is set before calculation and the new-record handlers, so those handlers can
    // set field values.
    SetState(TDataSetState::Insert);
    ComputeCalcFields(&m_current);
    // OnNewRecord runs first, then the caller's defaults; either may veto, which returns to the
    // old row keeping the veto reason.
    if (!FireAbortable(OnNewRecord) || !FireAbortable(newRecordDefaults)) {
        const QString reason = m_lastError;
        SetState(TDataSetState::Browse);
        m_row = m_insertReturnRow;
        LoadCurrent();
        m_lastError = reason;
        return false;
    }
    // Values the new-record rules filled in are defaults: a record nobody touched is
    // dropped again when the user moves away (a Post stores it all the same).
    m_modified = false;
    NotifyDataChange(nullptr);
    NotifyCurrentRow();
    Fire(AfterInsert);
    Fire(AfterScroll);
    return true;
}

bool TDataSet::Insert(const Event& newRecordDefaults)
{
    // Insert and Append start the same empty record; where it lands in the row list comes from
    // WriteRow's newRow.
    return BeginInsert(newRecordDefaults);
}

bool TDataSet::Append(const Event& newRecordDefaults)
{
    return BeginInsert(newRecordDefaults);
}

void TDataSet::Cancel()
{
    if (m_state != TDataSetState::Edit && m_state != TDataSetState::Insert)
        return;
    if (!FireAbortable(BeforeCancel))
        return;
    const bool inserting = m_state == TDataSetState::Insert;
    SetState(TDataSetState::Browse);
    if (inserting) {
        m_row = m_insertReturnRow;
        // The row left before inserting may be gone; then the cursor goes to the last row, or -1
        // for an empty set.
        if (!HasRow(m_row))
            m_row = RecordCount() - 1;
    }
    m_modified = false;
    m_changed.assign(m_fields.size(), false);
    LoadCurrent();
    // The grid showed an edited row from the buffer, so it is repainted with the stored values.
    if (!inserting)
        NotifyRowUpdated(m_row);
    NotifyDataChange(nullptr);
    NotifyCurrentRow();
    Fire(AfterCancel);
    Q_EMIT recordCancelled(inserting);
}

void TDataSet::RestoreEdit(TDataSetState state, const QVariantList& buffer, const QVariantList& original,
                           const std::vector<bool>& changed, qint64 key, int fallbackRow)
{
    // After a rolled-back post or delete: the rows as stored, and the edit as it was.
    QString error;
    // Reload errors are not reported here; the reason the caller sets is what counts.
    ReloadRows(&error);
    int row = key >= 0 ? RowOfKey(key) : -1;
    // Found by key when it still exists; otherwise the fallback row clamped into range, -1 for an
    // empty set.
    if (row < 0)
        row = qBound(-1, fallbackRow, RecordCount() - 1);
    m_row = row;
    LoadCurrent();
    // The typed values, original values and changed flags come back with m_modified set, so the
    // user loses nothing and the next navigation posts again; for Browse the cursor is only
    // repositioned.
    if (state == TDataSetState::Edit || state == TDataSetState::Insert) {
        m_current = buffer;
        m_original = original;
        m_changed = changed;
        m_modified = true;
        m_state = state;
        Q_EMIT stateChanged();
    }
    NotifyLayout();
    NotifyDataChange(nullptr);
    NotifyCurrentRow();
}

bool TDataSet::Post()
{
    if (m_state != TDataSetState::Edit && m_state != TDataSetState::Insert)
        return Active();
    // m_busy guards against a post or delete started from a handler of this one.
    if (m_busy) {
        m_lastError = QStringLiteral("%1: a post or delete is in progress").arg(Name());
        return false;
    }
    m_lastError.clear();
    if (!m_database) {
        m_lastError = QStringLiteral("%1: no database").arg(Name());
        return false;
    }
    struct BusyGuard {
        bool& flag;
        explicit BusyGuard(bool& f) : flag(f) { flag = true; }
        ~BusyGuard() { flag = false; }
    } guard(m_busy);

    // The transaction is taken before BeforePost, so writes made by BeforePost, the row write and
    // AfterPost commit or roll back together.
    if (!m_database->Transaction()) {
        // BusyQuestion() supplies the message when the database stayed busy.
        m_lastError = BusyQuestion();
        return false;
    }
    if (!FireAbortable(BeforePost)) {
        m_database->Rollback();
        return false;
    }
    const bool inserting = m_state == TDataSetState::Insert;
    const TDataSetState editState = m_state;
    // The old key finds the record again after a reload, even when its row index changed.
    const int oldRow = inserting ? -1 : m_row;
    const qint64 oldKey = inserting ? -1 : RowKey(m_row);
    // Snapshot of the edit for RestoreEdit when the post is rolled back.
    const QVariantList buffer = m_current;
    const QVariantList original = m_original;
    const std::vector<bool> changed = m_changed;
    int newRow = -1;
    QVariantList stored;
    for (;;) {
        // Read per attempt: an error handler that asks for a retry may have fixed a value.
        const QVariantList data = m_current.mid(0, int(m_dataFields.size()));
        const std::vector<bool> dataChanged(m_changed.begin(),
                                            m_changed.begin() + qMin(m_changed.size(), m_dataFields.size()));
        QString error;
        if (WriteRow(inserting, oldRow, data, dataChanged, &newRow, &stored, &error))
            break;
        TDataAction action = TDataAction::Fail;
        if (OnPostError) {
            HandlerScope scope(m_handlerDepth);
            OnPostError(*this, error, action);
        }
        // Retry writes again; Abort or Fail roll back and restore the edit, Abort with an empty
        // m_lastError.
        if (action == TDataAction::Retry)
            continue;
        m_database->Rollback();
        RestoreEdit(editState, buffer, original, changed, oldKey, inserting ? m_insertReturnRow : oldRow);
        m_lastError = action == TDataAction::Abort ? QString() : error;
        return false;
    }

    SetState(TDataSetState::Browse);
    m_modified = false;
    m_changed.assign(m_fields.size(), false);
    // newRow is where the record landed; -1 means the filter hides it.
    if (newRow >= 0) {
        m_row = newRow;
    } else {
        // The filter hides the record now: the cursor goes to the row that took its place.
        const int base = inserting ? m_insertReturnRow : oldRow;
        // Example: editing row 7 of 8 when the filter hides it now leaves 7 rows, and qBound(-1,
        // 7, 6) puts the cursor on row 6.
        m_row = qBound(-1, base, RecordCount() - 1);
    }
    LoadCurrent();
    if (!inserting && newRow == oldRow)
        NotifyRowUpdated(newRow);
    NotifyDataChange(nullptr);
    NotifyCurrentRow();
    // AfterPost runs inside the transaction; a veto undoes the stored row too and brings the edit
    // back.
    if (!FireAbortable(AfterPost)) {
        const QString reason = m_lastError;
        m_database->Rollback();
        RestoreEdit(editState, buffer, original, changed, oldKey, inserting ? m_insertReturnRow : oldRow);
        m_lastError = reason;
        return false;
    }
    // A failed Commit has already rolled back, so only the edit is restored.
    if (!m_database->Commit()) {
        const QString reason = QStringLiteral("%1: commit failed").arg(Name());
        RestoreEdit(editState, buffer, original, changed, oldKey, inserting ? m_insertReturnRow : oldRow);
        m_lastError = reason;
        return false;
    }
    // Sent only once the write is committed.
    Q_EMIT recordPosted(inserting);
    return true;
}

bool TDataSet::Delete()
{
    // Deleting an unsaved new record just cancels it.
    if (m_state == TDataSetState::Insert) {
        Cancel();
        return true;
    }
    if (!CheckWritable())
        return false;
    if (IsEmpty() || m_row < 0) {
        m_lastError = QStringLiteral("%1: data set is empty").arg(Name());
        return false;
    }
    if (!m_database) {
        m_lastError = QStringLiteral("%1: no database").arg(Name());
        return false;
    }
    m_lastError.clear();
    struct BusyGuard {
        bool& flag;
        explicit BusyGuard(bool& f) : flag(f) { flag = true; }
        ~BusyGuard() { flag = false; }
    } guard(m_busy);
    // Snapshot of the edit in progress, so a failed delete can restore it; a successful one
    // discards it.
    const TDataSetState editState = m_state;
    const QVariantList buffer = m_current;
    const QVariantList original = m_original;
    const std::vector<bool> changed = m_changed;
    const int row = m_row;
    const qint64 key = RowKey(row);

    if (!m_database->Transaction()) {
        m_lastError = BusyQuestion();
        return false;
    }
    // The veto of BeforeDelete or BeforeScroll happens inside the transaction, so anything those
    // handlers wrote rolls back too.
    if (!FireAbortable(BeforeDelete) || !FireAbortable(BeforeScroll)) {
        m_database->Rollback();
        return false;
    }
    for (;;) {
        QString error;
        if (RemoveRow(row, &error))
            break;
        TDataAction action = TDataAction::Fail;
        if (OnDeleteError) {
            HandlerScope scope(m_handlerDepth);
            OnDeleteError(*this, error, action);
        }
        if (action == TDataAction::Retry)
            continue;
        m_database->Rollback();
        RestoreEdit(editState, buffer, original, changed, key, row);
        m_lastError = action == TDataAction::Abort ? QString() : error;
        return false;
    }
    SetState(TDataSetState::Browse);
    m_modified = false;
    m_changed.assign(m_fields.size(), false);
    const int count = RecordCount();
    // The cursor stays at the same index, which now holds the next record, or goes to the new last
    // row. Deleting row 4 of 5 gives row 3 with eof; deleting row 1 of 5 gives row 1, neither bof
    // nor eof.
    m_row = count == 0 ? -1 : qMin(row, count - 1);
    m_bof = m_row <= 0;
    m_eof = count == 0 || row >= count;
    LoadCurrent();
    NotifyDataChange(nullptr);
    NotifyCurrentRow();
    if (!FireAbortable(AfterDelete)) {
        const QString reason = m_lastError;
        m_database->Rollback();
        // After a vetoed AfterDelete the row is back in storage; the cursor returns to it in
        // Browse.
        RestoreEdit(TDataSetState::Browse, {}, {}, {}, key, row);
        m_lastError = reason;
        return false;
    }
    if (!m_database->Commit()) {
        RestoreEdit(TDataSetState::Browse, {}, {}, {}, key, row);
        m_lastError = QStringLiteral("%1: commit failed").arg(Name());
        return false;
    }
    // AfterScroll only after the delete is committed.
    Fire(AfterScroll);
    return true;
}

// --- reloading ---

bool TDataSet::ReloadKeeping(qint64 key, int fallbackRow)
{
    QString error;
    if (!ReloadRows(&error)) {
        m_lastError = error;
        return false;
    }
    // Example: the key is gone, fallback 10 and 8 rows left give row 7.
    int row = RowOfKey(key);
    if (row < 0)
        row = qBound(-1, fallbackRow, RecordCount() - 1);
    m_row = row;
    m_bof = m_row <= 0;
    m_eof = m_row < 0;
    LoadCurrent();
    NotifyLayout();
    NotifyDataChange(nullptr);
    NotifyCurrentRow();
    return true;
}

bool TDataSet::Refresh()
{
    if (!CheckActive() || !CheckBrowseMode())
        return false;
    // Cached rows are dropped so the reload reads the stored data now.
    DropRowCache();
    // With no row the key is -1 and the fallback -1 keeps the cursor on no row when no row has
    // that key.
    const qint64 key = m_row >= 0 ? RowKey(m_row) : -1;
    return ReloadKeeping(key, m_row);
}

// --- grid access ---

const QVariantList* TDataSet::GridRow(int row)
{
    // The pointer is valid only until the next GridRow call or a notification that clears the
    // caches.
    if (!Active() || row < 0)
        return nullptr;
    // The record being edited shows as typed; other rows as stored now.
    if (row == m_row && (m_state == TDataSetState::Edit || Unidirectional()))
        return &m_current;
    // A one-direction cursor cannot go back, so only the current row can be shown.
    if (Unidirectional())
        return nullptr;
    // Without calculated fields one scratch row is kept, keyed by row key and RowsVersion, so a
    // grid reading cell by cell fetches each row once; a changed version forces a fresh fetch.
    if (m_calcFields.empty()) {
        // A grid asks for a row cell by cell: keep the row it asked for last.
        const qint64 key = RowKey(row);
        const quint64 version = RowsVersion();
        if (m_gridScratchValid && key == m_gridScratchKey && version == m_gridScratchVersion)
            return &m_gridScratch;
        m_gridScratchValid = FetchRow(row, &m_gridScratch);
        m_gridScratchKey = key;
        m_gridScratchVersion = version;
        return m_gridScratchValid ? &m_gridScratch : nullptr;
    }
    const qint64 key = RowKey(row);
    auto it = m_gridRows.find(key);
    if (it != m_gridRows.end())
        return &it.value();
    QVariantList data;
    if (!FetchRow(row, &data))
        return nullptr;
    // With calculated fields each row is calculated once into a cache by key; the whole cache is
    // cleared after 1024 rows.
    QVariantList values = EmptyValues();
    for (int i = 0; i < data.size() && i < values.size(); ++i)
        values[i] = data.at(i);
    ComputeCalcFields(&values);
    if (m_gridRows.size() > 1024)
        m_gridRows.clear();
    m_gridScratchValid = false;
    return &m_gridRows.insert(key, values).value();
}

QVariant TDataSet::StoredValueAt(int row, int fieldIndex)
{
    const QVariantList* values = GridRow(row);
    // Invalid for a missing row or a field index outside the row.
    return values ? values->value(fieldIndex) : QVariant();
}

QString TDataSet::DisplayTextAt(int row, int fieldIndex)
{
    TField* field = Field(fieldIndex);
    if (!field)
        return {};
    // The field formats the stored value for display.
    return field->DisplayTextOf(StoredValueAt(row, fieldIndex));
}

bool TDataSet::WriteRow(bool, int, const QVariantList&, const std::vector<bool>&, int*, QVariantList*,
                        QString* error)
{
    *error = QStringLiteral("%1: data set is read-only").arg(Name());
    // The base version refuses every write with a read-only error.
    return false;
}

bool TDataSet::RemoveRow(int, QString* error)
{
    *error = QStringLiteral("%1: data set is read-only").arg(Name());
    // The base version refuses every removal with a read-only error.
    return false;
}
