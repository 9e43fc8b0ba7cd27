#pragma once

#include "export/exportfields.h"
#include "export/exportoptions.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

class TDatabase;
class TQuery;

// What an export reads: a query with its bound values, and the key column that names each
// exported row (for clearing change marks).
struct ExportSource
{
    QString sql;
    QVariantList values;
    QString keyColumn;
};

// The export query of a table: every row, or the members of the active selection (0: none),
// only those whose C_CHANGED is set when asked, ordered by the sort column when the table has
// it (an unknown column is ignored).
ExportSource TableExportQuery(TDatabase& db, const QString& table, int activeList, const QString& sortColumn,
                              bool changedOnly);

// The export query of a list on screen: its query as it is, each named parameter with the
// list's value.
ExportSource QueryExportSource(TQuery& list);

// What writing would lose, counted before anything is written.
struct ExportLosses
{
    int unencodable = 0;  // values Windows-1252 can't hold (text formats in that encoding, dBase)
    int cut = 0;          // dBase texts over 254 bytes, spreadsheet cells over 32,767 characters
};
bool CountExportLosses(TDatabase& db, const ExportSource& source, const QList<ExportField>& fields,
                       const ExportOptions& options, ExportLosses* losses, QString* error);

struct ExportOutcome
{
    qint64 rows = 0;
    QVariantList keys;    // the key of every written row, when the source names a key column
    bool stopped = false; // the user stopped it; nothing was written
};

// Writes the rows into the file in the chosen format, first under a temporary name that is
// renamed once the file is complete: a failed or stopped export leaves no file and an older
// file of that name as it was. The progress display shows the rows, with Esc. False with the
// reason (empty when stopped).
bool WriteExport(TDatabase& db, const ExportSource& source, const QList<ExportField>& fields,
                 const ExportOptions& options, const QString& path, ExportOutcome* outcome, QString* error);

// Clears C_CHANGED on the rows with these keys, in one transaction.
bool ClearChangeMarks(TDatabase& db, const QString& table, const QString& keyColumn, const QVariantList& keys,
                      QString* error);

// dBase field names: at most 10 characters, unique (case ignored), in the fields' order.
QStringList DbaseFieldNames(const QList<ExportField>& fields);
