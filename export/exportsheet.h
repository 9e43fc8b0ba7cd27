#pragma once

#include "export/exportfields.h"
#include "export/exportwriter.h"

#include <QList>
#include <QString>

class TDatabase;

// The most characters a spreadsheet cell holds; longer texts are cut (and counted first).
constexpr int kSpreadsheetCellLimit = 32767;

// The spreadsheet's number format for the field's display pattern: thousands as "#,##0",
// quoted literals in double quotes, minutes as "mm"; money without a pattern "#,##0.00",
// dates "dd/mm/yyyy", times "hh:mm:ss"; empty for the general format.
QString SpreadsheetNumberFormat(const ExportField& field);

// One sheet named after the file: the field names as a bold, frozen header row, then a row
// per record (numbers as numbers in their display format, dates as dates, yes/no as
// booleans, texts always as text, memos with their line breaks), written row by row with
// little memory. Under a temporary name, renamed once complete, as every writer does.
bool WriteSpreadsheet(TDatabase& db, const ExportSource& source, const QList<ExportField>& fields,
                      const QString& path, ExportOutcome* outcome, QString* error);
