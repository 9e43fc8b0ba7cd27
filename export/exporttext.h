#pragma once

#include "export/exportfields.h"
#include "export/exportoptions.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

#include <memory>
#include <vector>

class TField;

// The width a field takes in a fixed-width line, before the one blank that follows it: text
// its size, whole numbers 10, floating and money 16, dates 10, times 8, yes/no its longest
// caption.
int FixedWidthOf(const ExportField& field);

// The lines of a text export for the checked fields in their order; values come in stored
// form (as the engine reads them), one per field.
class TextExportLines
{
public:
    TextExportLines(QList<ExportField> fields, const ExportOptions& options);
    ~TextExportLines();

    // The line of field names; empty when none is written (fixed width, or not asked for).
    QString HeaderLine() const;
    // One record's line: money "%2.2f", floating values with 2 to 6 decimals, other values as
    // their display text, a value that can't be read as a blank, line breaks as "<br>".
    QString RecordLine(const QVariantList& values) const;
    // The preview of one record: values as their display text, line breaks kept; delimited
    // text keeps its trailing separator and comes after the header line when there is one.
    QString Preview(const QVariantList& values) const;

    // The value as written to the file (unqualified), and as shown.
    QString FileText(int field, const QVariant& value) const;
    QString DisplayText(int field, const QVariant& value) const;

private:
    static QString ConvertedText(const TField& converter, const QVariant& value);
    QString Cell(const QString& text) const;
    // The cell appended to the line, without copying a value that needs no quoting.
    void AppendCell(QString* line, const QString& text) const;
    QString Fixed(int field, const QString& text) const;

    QList<ExportField> m_fields;
    std::vector<std::unique_ptr<TField>> m_converters;
    // The file text of each stored date, time and yes/no value met so far, per field: these
    // repeat, and reading and formatting a date costs more than looking it up.
    mutable std::vector<QHash<QString, QString>> m_known;
    QList<int> m_widths;
    ExportOptions m_options;
    QString m_separator;
    QString m_qualifier;
    // The longest line so far: each line is reserved that long at once.
    mutable qsizetype m_lineCapacity = 0;
};

// Every line break ("\r\n", "\n" or "\r") as "<br>".
QString WithBreakTags(QString text);
