/*
 * Reads and writes designed report templates together with their index records. A template is a
 * file found through TemplateFileOf plus a record in the kind's index. The record's fields 1, 3, 5
 * and 6 give the name, the list number, and the label rows and columns. Loading takes the report
 * from the file and those numbers from the record when one exists. Saving writes the file
 * atomically first, then the index record, and puts the file back when the index cannot be saved.
 */
#include "reports/designstore.h"

#include "reports/printpipeline.h"
#include "reports/templatestore.h"
#include "reports/templatexml.h"

#include "foundation/records.h"
#include "foundation/textfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool IsIndexName(int kind, const QString& name)
{
    return TemplateIndexNames(kind).contains(name, Qt::CaseInsensitive);
}

int RecordNumber(const QString& record, int field)
{
    bool ok = false;
    const int value = FieldOf(record, field).trimmed().toInt(&ok);
    // A field that is empty or not a number reads as 0.
    return ok ? value : 0;
}

// The file's bytes, or nothing when there is no file (told by *existed).
QByteArray OldBytes(const QString& path, bool* existed)
{
    QFile file(path);
    *existed = file.exists();
    if (!*existed || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

QStringList TemplateIndexNames(int kind)
{
    QStringList names;
    for (const QString& record : ReadTemplateIndex(kind))
        names.append(FieldOf(record, 1));
    return names;
}

QString TemplateNameProblem(int kind, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return NL("Geef een naam voor de lijst.");
    // A name already in the index is accepted once IsSafeTemplateName passes, before the character
    // checks below are applied.
    if (IsIndexName(kind, trimmed) && IsSafeTemplateName(trimmed))
        return {};
    for (const QChar c : trimmed) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('|') || c == QLatin1Char(':')
            || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return NL("Een naam van een lijst mag geen schuine of verticale strepen, dubbele punten of stuurtekens bevatten.");
    }
    if (trimmed == QLatin1String(".") || trimmed == QLatin1String("..") || !IsSafeTemplateName(trimmed))
        return NL("Een naam van een lijst mag geen schuine of verticale strepen, dubbele punten of stuurtekens bevatten.");
    return {};
}

bool TemplateExists(int kind, const QString& name)
{
    const QString file = TemplateFileOf(kind, name);
    // A template exists when either its file or its index record is there, so a name that has only
    // one of the two is still taken.
    return (!file.isEmpty() && QFileInfo(file).isFile()) || !IndexRecordOf(kind, name).isEmpty();
}

DesignLoad LoadDesignedTemplate(int kind, const QString& name)
{
    DesignLoad load;
    const QString file = TemplateFileOf(kind, name);
    if (file.isEmpty()) {
        load.error = FillPlaceholders(Translate(NL("Sjabloon %s niet gevonden.")), {name});
        return load;
    }
    const TemplateReadResult read = ReadReportTemplate(file);
    if (!read.ok) {
        load.error = read.error;
        return load;
    }
    load.ok = true;
    load.report = read.report;
    load.target.kind = kind;
    load.target.name = name;
    const QString record = IndexRecordOf(kind, name);
    if (!record.isEmpty()) {
        // The name as written in the index record replaces the one asked for.
        load.target.name = FieldOf(record, 1);
        load.target.listNumber = RecordNumber(record, 3);
        load.target.labelRows = RecordNumber(record, 5);
        load.target.labelColumns = RecordNumber(record, 6);
    }
    return load;
}

bool SaveDesignedTemplate(const DesignTarget& target, const ReportTemplate& report, QString* error)
{
    const auto fail = [&](const QString& dutch, const QString& detail) {
        if (error)
            *error = FillPlaceholders(Translate(dutch), {detail});
        return false;
    };
    if (!IsSafeTemplateName(target.name))
        return fail(NL("Ongeldige naam: %s"), target.name);
    const QString path = TemplateFileOf(target.kind, target.name);
    if (path.isEmpty())
        return fail(NL("Ongeldige naam: %s"), target.name);
    // The template's folder is created when it is missing, before anything is written.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return fail(NL("Kan %s niet bewaren."), QDir::toNativeSeparators(path));
    bool existed = false;
    // The old bytes are read before the new file is saved, so the file can be put back if the
    // index record is not saved.
    const QByteArray old = OldBytes(path, &existed);
    if (!SaveBytesAtomically(path, ReportTemplateXml(report)))
        return fail(NL("Kan %s niet bewaren."), QDir::toNativeSeparators(path));
    if (!SaveIndexRecord(target.kind, target.name, target.listNumber, target.labelRows, target.labelColumns)) {
        // The index did not take it: the file goes back to what it was.
        if (existed)
            SaveBytesAtomically(path, old);
        else
            QFile::remove(path);
        return fail(NL("Kan de index van de sjablonen niet bewaren; %s is niet gewijzigd."),
                    QDir::toNativeSeparators(path));
    }
    return true;
}
