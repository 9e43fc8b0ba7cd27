/*
 * Runs a read-only, paged query over one table. OpenCursor checks the names, reads the declared
 * column types through a LIMIT 0 statement and builds the page SQL; ReadRowIds then loads every
 * matching rowid in the chosen order. FetchRow reads the 50-row page around a requested row with
 * one IN (...) statement and caches rows by rowid. Each setter closes the query first, so open
 * state is built only from the current settings.
 */
#include "data/engine/engine_pagedquery.h"

#include <sqlite3.h>

#include <algorithm>

#include "data/engine/connection.h"
#include "data/engine/engine_statement.h"

namespace {

const int kPageSize = 50;
const int kCacheLimit = 2000;

QString QuotedTable(const QString& table)
{
    // A dotted name is quoted part by part: shared.Calendar becomes "shared"."Calendar".
    QStringList parts = table.split(QLatin1Char('.'));
    for (QString& part : parts)
        part = QuoteIdentifier(part);
    return parts.join(QLatin1Char('.'));
}

bool IsBusy(int rc)
{
    // Extended result codes keep the primary code in the low byte, so variants of busy and locked
    // count too.
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

} // namespace

TPagedQuery::TPagedQuery(QObject* parent) : TDataSet(parent)
{
}

TPagedQuery::~TPagedQuery() = default;

void TPagedQuery::SetTableName(const QString& table)
{
    Close();
    m_table = table.trimmed();
}

void TPagedQuery::SetColumns(const QStringList& columns)
{
    Close();
    m_columns = columns;
}

void TPagedQuery::SetCondition(const TSqlCondition& condition)
{
    Close();
    m_condition = condition;
}

void TPagedQuery::SetOrderBy(const QString& column)
{
    Close();
    m_orderBy = column.trimmed();
}

QString TPagedQuery::QualifiedTable() const
{
    return QuotedTable(m_table);
}

bool TPagedQuery::OpenCursor(std::vector<Column>* columns, QString* error)
{
    TDatabase* db = Database();
    if (!db) {
        *error = QStringLiteral("%1: no database").arg(Name());
        return false;
    }
    if (m_columns.isEmpty()) {
        *error = QStringLiteral("%1: no columns").arg(Name());
        return false;
    }
    // The table's parts and every column must pass IsSafeIdentifier before being quoted into SQL.
    for (const QString& name : m_table.split(QLatin1Char('.')) + m_columns) {
        if (!IsSafeIdentifier(name)) {
            *error = QStringLiteral("%1: bad name '%2'").arg(Name(), name);
            return false;
        }
    }
    QStringList quoted;
    for (const QString& column : m_columns)
        quoted << QuoteIdentifier(column);
    const QString selected = quoted.join(QLatin1Char(','));

    // The declared types give the fields; preparing reads no row.
    TStatementCache::Lease shape = db->statements().Borrow(QStringLiteral("SELECT %1 FROM %2 LIMIT 0").arg(selected, QualifiedTable()));
    if (!shape.ok()) {
        *error = shape.error();
        return false;
    }
    columns->clear();
    m_orderSql.clear();
    for (int i = 0; i < m_columns.size(); ++i) {
        Column column;
        column.name = m_columns.at(i);
        const TDeclaredType type = ParseDeclaredType(shape->columnDeclType(i));
        // A column with no declared type, or one ParseDeclaredType cannot place, is read as text.
        column.dataType = type.dataType == ftUnknown ? ftText : type.dataType;
        column.size = type.size;
        columns->push_back(column);
        // Only the first column matching m_orderBy sets the order; with no match m_orderSql stays
        // empty and rows follow rowid alone.
        if (m_orderSql.isEmpty() && column.name.compare(m_orderBy, Qt::CaseInsensitive) == 0)
            m_orderSql = (IsTextType(column.dataType) ? TextOrder(column.name) : quoted.at(i)) + QStringLiteral(", ");
    }
    QStringList marks;
    for (int i = 0; i < kPageSize; ++i)
        marks << QStringLiteral("?");
    // Always 50 placeholders, so one cached statement serves every page; FetchRow binds null to
    // slots past the last row.
    m_pageSql = QStringLiteral("SELECT rowid,%1 FROM %2 WHERE rowid IN (%3)").arg(selected, QualifiedTable(), marks.join(QLatin1Char(',')));
    return ReadRowIds(error);
}

bool TPagedQuery::ReadRowIds(QString* error)
{
    m_rowIds.clear();
    m_cache.clear();
    const QString where = m_condition.sql.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE ") + m_condition.sql;
    // rowid is always the final sort key, so rows with equal order values still get a fixed
    // position.
    const QString sql = QStringLiteral("SELECT rowid FROM %1%2 ORDER BY %3rowid").arg(QualifiedTable(), where, m_orderSql);
    for (;;) {
        // Borrowed again on each pass, so a retry after a busy answer starts from a reset
        // statement.
        TStatementCache::Lease st = Database()->statements().Borrow(sql);
        if (!st.ok()) {
            *error = st.error();
            return false;
        }
        st->bindAll(m_condition.values);
        int rc;
        while ((rc = st->step()) == SQLITE_ROW)
            m_rowIds.push_back(st->columnInt64(0));
        if (rc == SQLITE_DONE)
            return true;
        // Identifiers read before the busy answer are dropped so the retry does not add them
        // twice.
        m_rowIds.clear();
        if (!IsBusy(rc) || !Database()->AskRetry()) {
            *error = st->error();
            return false;
        }
    }
}

void TPagedQuery::CloseCursor()
{
    m_rowIds.clear();
    // shrink_to_fit also releases the vector's memory, which for a large result stays otherwise
    // held while closed.
    m_rowIds.shrink_to_fit();
    m_cache.clear();
}

bool TPagedQuery::FetchRow(int row, QVariantList* values)
{
    if (row < 0 || row >= RowCount() || !Database())
        return false;
    const qint64 rowid = m_rowIds[size_t(row)];
    auto hit = m_cache.constFind(rowid);
    if (hit == m_cache.constEnd()) {
        // Past 2000 cached rows the whole cache is dropped rather than single rows evicted; the
        // page read next refills it.
        if (m_cache.size() > kCacheLimit)
            m_cache.clear();
        // The page holding the row: grids paint their rows in runs.
        const int start = row - row % kPageSize;
        // E.g. row 123 gives start 100 and end min(150, RowCount).
        const int end = std::min(start + kPageSize, RowCount());
        TStatementCache::Lease st = Database()->statements().Borrow(m_pageSql);
        if (!st.ok())
            return false;
        for (int r = start; r < start + kPageSize; ++r)
            st->bind(r - start + 1, r < end ? QVariant(m_rowIds[size_t(r)]) : QVariant());
        const int n = int(m_columns.size());
        while (st->step() == SQLITE_ROW) {
            QVariantList page;
            page.reserve(n);
            for (int i = 0; i < n; ++i)
                page.append(st->column(i + 1));
            // Rows are matched by the rowid in column 0, not by the order the IN query returns
            // them.
            m_cache.insert(st->columnInt64(0), std::move(page));
        }
        hit = m_cache.constFind(rowid);
        if (hit == m_cache.constEnd()) {
            // Deleted by another session since: an empty row keeps the positions.
            QVariantList missing;
            missing.resize(n);
            hit = m_cache.insert(rowid, missing);
        }
    }
    *values = hit.value();
    return true;
}

qint64 TPagedQuery::RowKey(int row)
{
    return row >= 0 && row < RowCount() ? m_rowIds[size_t(row)] : -1;
}

int TPagedQuery::RowOfKey(qint64 key)
{
    // A linear scan over every identifier, so each call costs time in proportion to RowCount.
    const auto it = std::find(m_rowIds.begin(), m_rowIds.end(), key);
    return it == m_rowIds.end() ? -1 : int(it - m_rowIds.begin());
}

bool TPagedQuery::ReloadRows(QString* error)
{
    return ReadRowIds(error);
}
