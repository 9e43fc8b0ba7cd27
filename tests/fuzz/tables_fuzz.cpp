// Feeds arbitrary bytes to the table readers as files: a dBase table with its memo file, or a
// Paradox table with its ".mb". Byte 0 chooses the kind, bytes 1-2 where the table ends and the
// memo file begins. Whatever the bytes, opening either fails with a message or every record
// comes out with one value per field; it never crashes.
#include "intake/tablesource.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool Write(const QString& file, const QByteArray& bytes)
{
    QFile out(file);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    static QTemporaryDir dir;
    const bool paradox = data[0] & 1;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 3, qsizetype(size) - 3);
    const qsizetype split = qMin<qsizetype>(rest.size(), (qsizetype(data[1]) << 8 | data[2]) * 4);
    const QByteArray table = rest.left(split);
    const QByteArray memo = rest.mid(split);
    const QString base = dir.path() + QStringLiteral("/t");
    const QString file = base + (paradox ? QStringLiteral(".db") : QStringLiteral(".dbf"));
    if (!Write(file, table))
        return 0;
    for (const char* extension : {".mb", ".dbt", ".fpt"})
        if (!Write(base + QLatin1String(extension), memo))
            return 0;

    QString error;
    const std::unique_ptr<TImportSource> source = OpenTableSource(file, &error);
    if (!source) {
        Check(!error.isEmpty());
        return 0;
    }
    const qsizetype fields = source->FieldNames().size();
    Check(fields > 0 && source->FieldTypes().size() == fields);
    QVariantList values;
    qint64 records = 0;
    while (records <= source->RecordCount() && source->Next(&values)) {
        Check(values.size() == fields);
        ++records;
    }
    Check(records <= source->RecordCount());
    return 0;
}
