/*
 * Converts export options to and from a single '|'-separated record, and lists the qualifier and
 * separator choices whose indexes that record stores. ExportOptionsRecord writes each flag as TRUE
 * or FALSE. ParseExportOptions reads the flags back through FlagOf and returns the defaults for
 * any record whose flags, format count or indexes don't hold. The order of ExportQualifiers and
 * ExportSeparators must stay as it is, since stored records, QualifierText and SeparatorText all
 * depend on it.
 */
#include "export/exportoptions.h"

#include "foundation/records.h"
#include "foundation/translate.h"

namespace {

const QString kTrue = QStringLiteral("TRUE");
const QString kFalse = QStringLiteral("FALSE");
const QString kUtf8 = QStringLiteral("UTF-8");
const QString kWindows1252 = QStringLiteral("WINDOWS-1252");

QString Flag(bool value)
{
    return value ? kTrue : kFalse;
}

// A flag field: true, false, or not a flag at all (a damaged record).
int FlagOf(const QString& text)
{
    // Case is ignored, so "true" and "True" give 1, while "" or "yes" give -1.
    if (text.compare(kTrue, Qt::CaseInsensitive) == 0)
        return 1;
    if (text.compare(kFalse, Qt::CaseInsensitive) == 0)
        return 0;
    return -1;
}

} // namespace

QStringList ExportQualifiers()
{
    return {QStringLiteral("\""), QStringLiteral("'"), Translate(NL("geen"))};
}

QStringList ExportSeparators()
{
    return {QStringLiteral(";"), QStringLiteral(","), QStringLiteral("."), QStringLiteral("|"),
            QStringLiteral("#"), QStringLiteral("@"), QStringLiteral("/"), QStringLiteral("\\"),
            QStringLiteral("*"), QStringLiteral("-"), Translate(NL("spatie"))};
}

QString QualifierText(int index)
{
    // Index 2, which is "geen", and any index out of range give an empty qualifier.
    return index == 0 ? QStringLiteral("\"") : index == 1 ? QStringLiteral("'") : QString();
}

QString SeparatorText(int index)
{
    // The characters follow ExportSeparators' order; index 10, which is "spatie", and any index
    // outside 0 to 9 give a blank.
    static const QString characters = QStringLiteral(";,.|#@/\\*-");
    return index >= 0 && index < characters.size() ? QString(characters.at(index)) : QStringLiteral(" ");
}

QString ExportOptionsRecord(const ExportOptions& options)
{
    const QString encoding = options.encoding == ExportEncoding::Utf8 ? kUtf8 : kWindows1252;
    if (options.format == ExportFormat::FixedWidth)
        return QStringLiteral("TRUE|FALSE|-1|-1|FALSE|FALSE|FALSE|%1|FALSE|").arg(encoding);
    // For example, CSV with field names, qualifier 0, separator 3 and Windows-1252 gives
    // "FALSE|TRUE|0|3|FALSE|TRUE|FALSE|WINDOWS-1252|FALSE|".
    return QStringLiteral("FALSE|%1|%2|%3|%4|%5|%6|%7|%8|")
        .arg(Flag(options.fieldNames))
        .arg(options.qualifier)
        .arg(options.separator)
        .arg(Flag(options.format == ExportFormat::Paradox), Flag(options.format == ExportFormat::Delimited),
             Flag(options.format == ExportFormat::DBase), encoding,
             Flag(options.format == ExportFormat::Spreadsheet));
}

ExportOptions ParseExportOptions(const QString& record, bool* ok)
{
    const ExportOptions defaults;
    if (ok)
        *ok = false;
    // The first field must be a flag; a field that is neither TRUE nor FALSE marks the whole
    // record as damaged.
    const int fixed = FlagOf(FieldOf(record, 1));
    if (fixed < 0)
        return defaults;
    ExportOptions options;
    // Anything but UTF-8 in field 8, a missing field included, reads as Windows-1252.
    options.encoding =
        FieldOf(record, 8).compare(kUtf8, Qt::CaseInsensitive) == 0 ? ExportEncoding::Utf8 : ExportEncoding::Windows1252;
    // Fixed width reads no other fields, so the -1 indexes written for it never meet the range
    // checks.
    if (fixed == 1) {
        options.format = ExportFormat::FixedWidth;
        if (ok)
            *ok = true;
        return options;
    }
    const int names = FlagOf(FieldOf(record, 2));
    const int paradox = FlagOf(FieldOf(record, 5));
    const int csv = FlagOf(FieldOf(record, 6));
    const int dbase = FlagOf(FieldOf(record, 7));
    // Records written before the spreadsheet have no such field.
    const QString sheetField = FieldOf(record, 9);
    // An empty ninth field reads as no spreadsheet, so a record written without that field, with
    // CSV TRUE, still parses.
    const int sheet = sheetField.isEmpty() ? 0 : FlagOf(sheetField);
    bool qualifierOk = false;
    bool separatorOk = false;
    const int qualifier = FieldOf(record, 3).toInt(&qualifierOk);
    const int separator = FieldOf(record, 4).toInt(&separatorOk);
    // Exactly one of the four format flags must be set: Paradox and CSV both TRUE sum to 2 and
    // give the defaults, and so do all four FALSE.
    if (names < 0 || paradox < 0 || csv < 0 || dbase < 0 || sheet < 0 || paradox + csv + dbase + sheet != 1
        || !qualifierOk || !separatorOk
        || qualifier < 0 || qualifier >= ExportQualifiers().size() || separator < 0
        || separator >= ExportSeparators().size())
        return defaults;
    // Delimited is the remaining case, since after the checks above csv is the only flag that can
    // be set.
    options.format = paradox ? ExportFormat::Paradox
                     : dbase ? ExportFormat::DBase
                     : sheet ? ExportFormat::Spreadsheet
                             : ExportFormat::Delimited;
    options.fieldNames = names == 1;
    options.qualifier = qualifier;
    options.separator = separator;
    if (ok)
        *ok = true;
    return options;
}
