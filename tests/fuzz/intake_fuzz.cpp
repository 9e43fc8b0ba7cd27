// Feeds arbitrary bytes to the CSV reader as a file (every separator and qualifier choice) and
// checks what must always hold: it never crashes, every record has the header's field count,
// and splitting agrees with counting.
#include "intake/csvsource.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Names the broken rule before stopping, so a finding says what went wrong.
void Check(bool condition, const char* rule)
{
    if (!condition) {
        std::fprintf(stderr, "intake_fuzz: %s\n", rule);
        std::abort();
    }
}

const QString& File()
{
    static QTemporaryDir dir;
    static const QString path = dir.path() + QStringLiteral("/in.csv");
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const QList<QChar> separators = CsvSeparators();
    CsvOptions options;
    options.separator = separators.at(data[0] % separators.size());
    options.qualifier = data[1] % 3 == 0 ? QChar(u'"') : data[1] % 3 == 1 ? QChar(u'\'') : QChar();
    options.headerRow = data[1] & 0x80;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 2, qsizetype(size) - 2);
    {
        QFile out(File());
        if (!out.open(QIODevice::WriteOnly))
            return 0;
        out.write(bytes);
    }
    // The pieces of any text: as many as the separators counted outside qualified fields, + 1.
    const QString text = QString::fromUtf8(bytes);
    const QStringList pieces = SplitCsvRecord(text, options.separator, options.qualifier);
    Check(!pieces.isEmpty(), "a text splits into at least one piece");
    GuessCsvOptions(PreviewCsvLines(File()));

    TCsvSource source(File(), options);
    if (!source.Open(nullptr))
        return 0;
    const qsizetype fields = source.FieldNames().size();
    Check(fields > 0, "an opened file has fields");
    QVariantList values;
    qint64 records = 0;
    while (source.Next(&values)) {
        Check(values.size() == fields, "every record has the field count");
        ++records;
    }
    Check(records == source.RecordCount(), "the records read are the records counted");
    return 0;
}
