#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

#include "data/engine/dataset.h"
#include "data/engine/sqlcondition.h"

// A read-only query over one table for results that may be far larger than a screen (a
// search over 100,000 records). Open reads only the ordered row identifiers of the rows
// meeting the condition; a row's columns are read, a page at a time, when it is shown or
// becomes the current record. The rows are those that met the condition at Open, their
// columns as read when first shown.
class TPagedQuery : public TDataSet
{
    Q_OBJECT
public:
    explicit TPagedQuery(QObject* parent = nullptr);
    ~TPagedQuery() override;

    // "Adressen" or "shared.Calendar". Changing any setting closes the query.
    void SetTableName(const QString& table);
    QString TableName() const { return m_table; }
    // The columns read, in order (the data set's fields).
    void SetColumns(const QStringList& columns);
    // Unqualified columns, values bound in order; an empty condition takes every row.
    void SetCondition(const TSqlCondition& condition);
    // One of the columns to order by (text in the engine's accent- and case-blind order);
    // empty: the table's own order.
    void SetOrderBy(const QString& column);
    QString OrderBy() const { return m_orderBy; }

    bool CanModify() const override { return false; }

protected:
    bool OpenCursor(std::vector<Column>* columns, QString* error) override;
    void CloseCursor() override;
    int RowCount() override { return int(m_rowIds.size()); }
    bool FetchRow(int row, QVariantList* values) override;
    qint64 RowKey(int row) override;
    int RowOfKey(qint64 key) override;
    bool ReloadRows(QString* error) override;
    void DropRowCache() override { m_cache.clear(); }

private:
    QString QualifiedTable() const;
    bool ReadRowIds(QString* error);

    QString m_table;
    QStringList m_columns;
    TSqlCondition m_condition;
    QString m_orderBy;

    // Open state.
    QString m_orderSql;
    QString m_pageSql;
    std::vector<qint64> m_rowIds;
    QHash<qint64, QVariantList> m_cache;
};
