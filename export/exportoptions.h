#pragma once

#include <QString>
#include <QStringList>

// The choices of an export as its options record: a '|' record whose fields are fixed width,
// field names, the qualifier's index, the separator's index, Paradox, CSV, dBase and, added
// later so stored files still read, the text encoding and the spreadsheet.

enum class ExportFormat { Delimited, FixedWidth, Paradox, DBase, Spreadsheet };
enum class ExportEncoding { Windows1252, Utf8 };

struct ExportOptions
{
    ExportFormat format = ExportFormat::Delimited;
    bool fieldNames = true;
    int qualifier = 0;   // index into ExportQualifiers()
    int separator = 3;   // index into ExportSeparators()
    ExportEncoding encoding = ExportEncoding::Windows1252;

    bool isText() const { return format == ExportFormat::Delimited || format == ExportFormat::FixedWidth; }
    // The formats that keep the sort order and export like "Ok" with "export +".
    bool isFlat() const { return isText() || format == ExportFormat::Spreadsheet; }
};

// The qualifier choices as shown: the double quote, the single quote and "geen" (none).
QStringList ExportQualifiers();
// The separator choices as shown: ";" "," "." "|" "#" "@" "/" "\" "*" "-" and "spatie" (blank).
QStringList ExportSeparators();
// The characters the choices stand for: "geen" is empty and "spatie" a blank.
QString QualifierText(int index);
QString SeparatorText(int index);

QString ExportOptionsRecord(const ExportOptions& options);
// A record that is missing or damaged gives the defaults (CSV, field names, double quote, "|")
// and *ok false.
ExportOptions ParseExportOptions(const QString& record, bool* ok = nullptr);
