/*
 * Reads a dBase table one record at a time through shapelib, after first checking the header's
 * sizes against the file itself. Open validates the header and opens the shapelib handle. It then
 * gathers each field's name, type code and native type letter, and opens the memo file only when
 * some field is a memo. Next walks the records in file order and skips deleted ones. It converts
 * each attribute by its native letter: logical to a bool, date to a QDate, memo to the decoded
 * text of its block, and anything else to decoded, trimmed text. One decoder, chosen from the
 * table's code page, serves field names, texts and memos alike.
 */
#include "intake/dbfsource.h"

#include "data/engine/schema.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QDate>
#include <QFile>
#include <QtEndian>

#include <shapefil.h>

namespace {

// The data type code of a dBase field, as the link grid filters by it.
int TypeOfNative(char native, int decimals)
{
    // A numeric field with decimals becomes a float and one without becomes an integer: 'N' with 2
    // decimals gives dtFloat, with 0 gives dtInteger. Character fields and any unknown letter fall
    // through to text.
    switch (native) {
    case 'N':
        return decimals > 0 ? dtFloat : dtInteger;
    case 'F':
    case 'B':
        return dtFloat;
    case 'L':
        return dtBoolean;
    case 'D':
        return dtDate;
    case 'M':
        return dtMemo;
    default:
        return dtText;
    }
}

// Only these two code-page markers are recognised; a null pointer or any other marker gives
// Windows-1252.
QStringDecoder DecoderOfCodePage(const char* codePage)
{
    const QString page = QString::fromLatin1(codePage ? codePage : "");
    if (page == u"LDID/1")
        return QStringDecoder("IBM437");
    if (page == u"LDID/2")
        return QStringDecoder("IBM850");
    return QStringDecoder("windows-1252");
}

} // namespace

TDbfSource::TDbfSource(const QString& file) : m_fileName(file)
{
}

TDbfSource::~TDbfSource()
{
    if (m_table)
        DBFClose(static_cast<DBFHandle>(m_table));
}

bool TDbfSource::Open(QString* error)
{
    // The message goes both to Error() through m_error and to the caller's pointer, which may be
    // null.
    const auto fail = [&](const QString& message) {
        m_error = message;
        if (error)
            *error = message;
        return false;
    };
    const QString invalid =
        FillPlaceholders(Translate(NL("<%s> is geen geldige paradox of dbase tabel")), {m_fileName});
    // The header's own sizes must fit the file before shapelib reads a byte of it.
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(invalid);
    const QByteArray header = file.read(32);
    if (header.size() < 32)
        return fail(invalid);
    const auto* bytes = reinterpret_cast<const uchar*>(header.constData());
    const quint8 version = bytes[0];
    // The record count, header length and record length sit little-endian at offsets 4, 8 and 10.
    // A 32-bit count times a 16-bit length cannot overflow qint64.
    const qint64 records = qFromLittleEndian<quint32>(bytes + 4);
    const qint64 headerLength = qFromLittleEndian<quint16>(bytes + 8);
    const qint64 recordLength = qFromLittleEndian<quint16>(bytes + 10);
    // The header and all records must fit in the file. With 1000 records of 50 bytes and a
    // 161-byte header, the file needs at least 50161 bytes, or the table is refused before
    // shapelib opens it.
    if (headerLength < 65 || recordLength < 2 || headerLength + records * recordLength > file.size())
        return fail(invalid);
    file.close();

    DBFHandle handle = DBFOpen(QFile::encodeName(m_fileName).constData(), "rb");
    // Kept before the check so the destructor closes a handle that opened but shows no fields.
    m_table = handle;
    if (!handle || DBFGetFieldCount(handle) <= 0)
        return fail(invalid);
    m_decoder = DecoderOfCodePage(DBFGetCodePage(handle));
    bool hasMemo = false;
    for (int i = 0; i < DBFGetFieldCount(handle); ++i) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0;
        int decimals = 0;
        DBFGetFieldInfo(handle, i, name, &width, &decimals);
        const char native = DBFGetNativeFieldType(handle, i);
        // The zero-filled buffer leaves the name null-terminated whatever DBFGetFieldInfo copies.
        m_names.append(QString(m_decoder.decode(QByteArray(name))).trimmed());
        m_types.append(TypeOfNative(native, decimals));
        m_native.append(native);
        hasMemo = hasMemo || native == 'M';
    }
    m_records = DBFGetRecordCount(handle);
    if (hasMemo) {
        // Only these version bytes select the FoxPro memo layout; every other version is read as
        // dBase.
        const bool foxPro = version == 0x30 || version == 0x31 || version == 0xF5;
        // A missing memo file fails Open only when the table has a memo field.
        if (!m_memo.Open(m_fileName, foxPro))
            return fail(FillPlaceholders(Translate(NL("Het memobestand van <%s> ontbreekt")), {m_fileName}));
    }
    return true;
}

bool TDbfSource::Next(QVariantList* values)
{
    auto handle = static_cast<DBFHandle>(m_table);
    // m_row advances before the deleted check, so SourceRow counts deleted records too. After a
    // record is returned it is that record's index plus one.
    while (handle && m_row < m_records) {
        const int record = int(m_row++);
        if (DBFIsRecordDeleted(handle, record))
            continue;
        values->clear();
        for (int i = 0; i < m_names.size(); ++i) {
            // A NULL attribute is an invalid QVariant whatever the field's type.
            if (DBFIsAttributeNULL(handle, record, i)) {
                values->append(QVariant());
                continue;
            }
            const QByteArray raw(DBFReadStringAttribute(handle, record, i));
            switch (m_native.at(i)) {
            case 'L': {
                // T, Y and J in either case give true, and F and N give false. An empty value or
                // any other letter gives a null variant.
                const char c = raw.isEmpty() ? ' ' : raw.at(0);
                values->append(QByteArray("TtYyJj").contains(c) ? QVariant(true)
                               : QByteArray("FfNn").contains(c) ? QVariant(false)
                                                                : QVariant());
                break;
            }
            case 'D':
                // A date that does not parse as yyyyMMdd gives an invalid QDate rather than a null
                // variant.
                values->append(QDate::fromString(QString::fromLatin1(raw.trimmed()), QStringLiteral("yyyyMMdd")));
                break;
            case 'M':
                // The field holds the memo's block number as text; text that is not a number
                // becomes block 0.
                values->append(QString(m_decoder.decode(m_memo.Read(raw.trimmed().toLongLong()))));
                break;
            default:
                values->append(QString(m_decoder.decode(raw)).trimmed());
                break;
            }
        }
        return true;
    }
    return false;
}
