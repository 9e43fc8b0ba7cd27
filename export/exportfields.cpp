/*
 * Describes the exported data set's fields, decides which ones an export format can hold, and
 * keeps the user's choice of fields in a settings file. ExportFieldOf copies the properties a
 * writer needs. ArrangeFields merges a stored field list with the data set's current fields for
 * the dialog. FieldListLines and WriteExportSettings store the choice back. ReadExportSettings
 * reads the options record from the file's first line and the field lines that follow it.
 */
#include "export/exportfields.h"

#include "data/engine/field.h"
#include "foundation/records.h"
#include "foundation/textfile.h"

#include <QSet>

ExportField ExportFieldOf(const TField& field)
{
    ExportField result;
    result.name = field.FieldName();
    result.label = field.DisplayLabel();
    result.dataType = field.DataType();
    result.size = field.Size();
    result.displayFormat = field.DisplayFormat();
    result.displayValues = field.DisplayValues();
    return result;
}

bool IsNeverExported(const QString& name)
{
    static const QStringList never = {QStringLiteral("INLIST"), QStringLiteral("LISTS"), QStringLiteral("F_TYPE"),
                                      QStringLiteral("F_ID"), QStringLiteral("F_CID")};
    // The name is trimmed before the match, which ignores case, so " f_id " is never exported
    // either.
    return never.contains(name.trimmed(), Qt::CaseInsensitive);
}

bool IsOfferedFor(const ExportField& field, ExportFormat format)
{
    if (IsNeverExported(field.name))
        return false;
    switch (field.dataType) {
    case ftMemo:
        // Memos go only to Paradox, dBase and the spreadsheet; the delimited and fixed-width text
        // formats never offer one.
        return format == ExportFormat::Paradox || format == ExportFormat::DBase || format == ExportFormat::Spreadsheet;
    case ftGraphic:
    case ftBlob:
        return false;
    default:
        return true;
    }
}

QList<ExportChoice> ArrangeFields(const QList<ExportField>& fields, const QStringList& storedLines, ExportFormat format)
{
    QList<ExportChoice> choices;
    QSet<QString> placed;
    // Finds the data set's field by name, ignoring case; the first match decides, and a match the
    // format cannot hold counts as absent.
    const auto offered = [&](const QString& name) -> const ExportField* {
        for (const ExportField& field : fields) {
            if (field.name.compare(name, Qt::CaseInsensitive) == 0)
                return IsOfferedFor(field, format) ? &field : nullptr;
        }
        return nullptr;
    };
    for (const QString& line : storedLines) {
        const ExportField* field = offered(FieldOf(line, 1).trimmed());
        // A line whose field is missing or not offered is skipped, and so is a field that was
        // already placed; a duplicated line therefore keeps its first position and its first flag.
        if (!field || placed.contains(field->name.toUpper()))
            continue;
        placed.insert(field->name.toUpper());
        // Only a second field reading TRUE, in any case, checks the field: "NAME|true" is checked,
        // while "NAME|x" or "NAME" is not.
        choices.append({*field, FieldOf(line, 2).trimmed().compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0});
    }
    for (const ExportField& field : fields) {
        if (IsOfferedFor(field, format) && !placed.contains(field.name.toUpper())) {
            placed.insert(field.name.toUpper());
            choices.append({field, false});
        }
    }
    return choices;
}

QStringList FieldListLines(const QList<ExportChoice>& choices)
{
    QStringList lines;
    for (const ExportChoice& choice : choices)
        lines.append(choice.field.name + (choice.checked ? QStringLiteral("|TRUE") : QStringLiteral("|FALSE")));
    return lines;
}

QList<ExportField> CheckedFields(const QList<ExportChoice>& choices)
{
    QList<ExportField> fields;
    for (const ExportChoice& choice : choices) {
        if (choice.checked)
            fields.append(choice.field);
    }
    return fields;
}

QString ExportSettingsFile(const QString& administrationFolder, const QString& dataSetName)
{
    return administrationFolder + QStringLiteral("Export") + dataSetName + QStringLiteral(".grw");
}

StoredExport ReadExportSettings(const QString& file)
{
    StoredExport stored;
    QStringList lines = LoadTextLines(file);
    if (lines.isEmpty())
        return stored;
    bool ok = false;
    // takeFirst removes the options record so that only field lines remain.
    const ExportOptions options = ParseExportOptions(lines.takeFirst(), &ok);
    // A damaged options record discards the field list too, leaving stored with its defaults.
    if (ok) {
        stored.options = options;
        stored.fieldLines = lines;
    }
    return stored;
}

bool WriteExportSettings(const QString& file, const ExportOptions& options, const QList<ExportChoice>& choices)
{
    // The options record comes first, then one line per choice in the dialog's order.
    return SaveTextLines(file, QStringList{ExportOptionsRecord(options)} + FieldListLines(choices));
}
