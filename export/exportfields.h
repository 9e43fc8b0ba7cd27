#pragma once

#include "export/exportoptions.h"

#include <QList>
#include <QString>
#include <QStringList>

class TField;

// One field of the exported data set, with what its values need to be written as text.
struct ExportField
{
    QString name;
    QString label;           // the display label the dialog shows
    int dataType = 0;        // the engine's data type code
    int size = 0;            // a text's declared size
    QString displayFormat;   // the field's number or date pattern
    QString displayValues;   // yes/no captions "Ja;Nee"
};

ExportField ExportFieldOf(const TField& field);

// INLIST, LISTS, F_TYPE, F_ID and F_CID are never offered (case ignored).
bool IsNeverExported(const QString& name);
// Whether the format can hold the field: memos only in the tables and the spreadsheet (a
// dBase memo as text of 254), pictures and other binary values in none.
bool IsOfferedFor(const ExportField& field, ExportFormat format);

struct ExportChoice
{
    ExportField field;
    bool checked = false;
};

// The fields offered for the format: those of the stored field list first, in its order and
// checked as it says (lines of fields the data set no longer has are dropped), then the
// others in the data set's order, unchecked.
QList<ExportChoice> ArrangeFields(const QList<ExportField>& fields, const QStringList& storedLines, ExportFormat format);
// The field list lines: the name followed by "|TRUE" or "|FALSE".
QStringList FieldListLines(const QList<ExportChoice>& choices);
QList<ExportField> CheckedFields(const QList<ExportChoice>& choices);

// "<administration folder>Export<data set name>.grw": the options record, then the field list.
QString ExportSettingsFile(const QString& administrationFolder, const QString& dataSetName);
struct StoredExport
{
    ExportOptions options;
    QStringList fieldLines;
};
// A missing or damaged file gives the defaults and no field list.
StoredExport ReadExportSettings(const QString& file);
bool WriteExportSettings(const QString& file, const ExportOptions& options, const QList<ExportChoice>& choices);
