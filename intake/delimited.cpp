/*
 * Writes the delimited import text. DelimitedFields chooses which source fields go out,
 * DelimitedOutputFile chooses the path, and WriteDelimited pulls records from the source one line
 * each. Output goes through QSaveFile, so the existing file changes only when commit succeeds.
 */
#include "intake/delimited.h"

#include "data/engine/schema.h"
#include "foundation/homefolder.h"
#include "foundation/progress.h"
#include "foundation/textfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "intake/importvalues.h"

#include <QSaveFile>

QString DelimitedValue(const QString& value)
{
    QString text = value;
    // CR LF is replaced first so that the pair becomes one "<br>" and not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    text.replace(u'\n', QStringLiteral("<br>"));
    text.replace(u'\r', QStringLiteral("<br>"));
    text.replace(u'|', QChar(0x00A6));
    return text;
}

DelimitedOutcome WriteDelimited(TImportSource& source, const QList<int>& fields, const QString& file,
                                const QString& caption)
{
    DelimitedOutcome outcome;
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        outcome.error = FillPlaceholders(Translate(NL("Kan <%s> niet schrijven")), {file});
        return outcome;
    }
    // The record count is clamped to int for the progress range.
    ProgressRun progress(caption, int(qMin<qint64>(source.RecordCount(), INT_MAX)), false);
    QVariantList values;
    QString line;
    while (source.Next(&values)) {
        line.clear();
        for (const int field : fields) {
            // An index outside the record still writes its "|", so the later columns keep their
            // positions.
            if (field >= 0 && field < values.size())
                line += DelimitedValue(values.at(field).toString());
            line += u'|';
        }
        line += QStringLiteral("\r\n");
        // On a write failure the loop ends. QSaveFile remembers the error, so commit below fails
        // and reports it.
        if (out.write(EncodeWindows1252(line)) < 0)
            break;
        ++outcome.lines;
        // A stop still reaches commit, so the lines written so far are kept.
        if (!progress.Step()) {
            outcome.stopped = true;
            break;
        }
    }
    // A source error on a run that was not stopped discards the whole file; a stopped run skips
    // this check.
    if (!outcome.stopped && !source.Error().isEmpty()) {
        out.cancelWriting();
        outcome.error = source.Error();
        outcome.lines = 0;
        return outcome;
    }
    if (!out.commit()) {
        outcome.error = FillPlaceholders(Translate(NL("Kan <%s> niet schrijven")), {file});
        outcome.lines = 0;
        return outcome;
    }
    outcome.ok = true;
    return outcome;
}

QString DelimitedOutputFile(bool tableSource, const QString& administrationName, const QString& folder)
{
    if (tableSource) {
        if (folder.isEmpty())
            return {};
        return folder + (folder.endsWith(u'/') ? QString() : QStringLiteral("/")) + QStringLiteral("import.txt");
    }
    // A refused name gives an empty path, which the header describes as the signal to the caller.
    if (!IsSafeAdministrationName(administrationName))
        return {};
    return DataFolder() + administrationName + QStringLiteral("/import.txt");
}

QList<int> DelimitedFields(const QList<int>& sourceTypes, bool tableSource)
{
    // For a table source, fields of any other type, memos for example, are left out. A text source
    // offers every field.
    static const QList<int> written = {dtText, dtInteger, dtBoolean, dtFloat, dtMoney, dtDate, dtTime};
    QList<int> fields;
    for (int i = 0; i < sourceTypes.size(); ++i)
        if (!tableSource || written.contains(sourceTypes.at(i)))
            fields.append(i);
    return fields;
}
