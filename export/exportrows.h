#pragma once

#include "export/exportfields.h"
#include "export/exportwriter.h"

#include "data/engine/connection.h"
#include "data/engine/engine_rawvalue.h"
#include "data/engine/engine_statement.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <span>
#include <vector>

// What the writers share: the rows of the export query, the progress display around them,
// and the temporary file that is renamed once complete.

// The rows of the export query, read one at a time: each field's value in stored form and
// the row's key.
class ExportRows
{
public:
    ExportRows(TDatabase& db, const ExportSource& source, const QList<ExportField>& fields);

    bool ok(QString* error) const;
    bool next(QVariantList* values, QVariant* key);
    // Steps to the next row; then values, rawValues and key read it.
    bool step();
    void values(QVariantList* values) const;
    // The values as the database holds them, valid until the next step.
    void rawValues(std::vector<TRawValue>* values) const;
    QVariant key() const;

private:
    TStatementCache::Lease m_statement;
    QList<int> m_columns;
    int m_key = -1;
};

// The rows handed to write one by one under the progress display, with Esc; write says
// whether the row was written. A stop sets outcome->stopped and gives false with no reason.
bool EachExportRow(TDatabase& db, const ExportSource& source, const QList<ExportField>& fields,
                   ExportOutcome* outcome,
                   const std::function<bool(const QVariantList& values, QString* error)>& write, QString* error);
// The same with the values as the database holds them, for writers that turn them straight
// into bytes.
bool EachRawExportRow(TDatabase& db, const ExportSource& source, const QList<ExportField>& fields,
                      ExportOutcome* outcome,
                      const std::function<bool(std::span<const TRawValue> values, QString* error)>& write,
                      QString* error);

bool ExportFailure(QString* error, const QString& reason);
// "The file can't be written" with the file's name and the reason.
QString CannotWriteExport(const QString& path, const QString& reason);
// The temporary name beside the file, with the extension a writer that names its own files
// keeps.
QString TemporaryBeside(const QString& path, const QString& extension);
// Renames the complete temporary file over the file; on failure the temporary file is removed.
bool RenameOver(const QString& from, const QString& to, QString* error);
