/*
 * Reads Paradox tables through pxlib and hands their records out as Qt values. Open first checks
 * the file header by hand, so that pxlib only ever sees a table whose sizes and block chain fit
 * the file. It then starts pxlib once per process, collects each field's native type, offset,
 * length and decimals, and chooses a text decoder from the table's code page. Next reads one
 * record into the m_record buffer, and ValueOf converts each field's slice of it. For memo fields,
 * ValueOf reads from the .mb file through TParadoxMemoFile. Open must succeed before Next returns
 * any record.
 */
#include "intake/paradoxsource.h"

#include "data/engine/schema.h"
#include "foundation/files.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QDateTime>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

// pxlib's header declares no C linkage of its own.
extern "C" {
#include <paradox.h>
}

namespace {

// Memo files are read in 4 KB blocks; a block's offset and its span are checked against this size.
constexpr qint64 kMemoBlock = 4096;
// The Julian day of the day before 1 January of year 1, where Paradox counts dates from.
constexpr qint64 kParadoxDayZero = 1721425;

// Timestamps map to dates because ValueOf hands them out as ISO text, whose date part the date
// conversion reads; unknown native types map to dtBlob, and ValueOf returns null for them.
int TypeOfNative(char native)
{
    switch (native) {
    case pxfAlpha:
        return dtText;
    case pxfDate:
    case pxfTimestamp:
        return dtDate;
    case pxfShort:
    case pxfLong:
    case pxfAutoInc:
        return dtInteger;
    case pxfCurrency:
        return dtMoney;
    case pxfNumber:
    case pxfBCD:
        return dtFloat;
    case pxfLogical:
        return dtBoolean;
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb:
        return dtMemo;
    case pxfGraphic:
        return dtGraphic;
    case pxfTime:
        return dtTime;
    default:
        return dtBlob;
    }
}

// pxlib reads numbers, dates and flags by their type's own size, whatever the header says.
bool LengthFits(char native, int length)
{
    // A field whose length does not match its kind makes ValueOf return null before pxlib is
    // called, so pxlib never reads past that field's bytes.
    switch (native) {
    case pxfShort:
        return length == 2;
    case pxfLong:
    case pxfAutoInc:
    case pxfDate:
    case pxfTime:
        return length == 4;
    case pxfCurrency:
    case pxfNumber:
    case pxfTimestamp:
        return length == 8;
    case pxfLogical:
        return length == 1;
    case pxfBCD:
        return length == 17;
    default:
        return length > 0;
    }
}

QStringDecoder DecoderOfCodePage(int codePage)
{
    QStringDecoder decoder;
    // Windows code pages 1250 to 1258 get "windows-" names and other positive code pages an "IBM"
    // name, so 850 asks for "IBM850"; an unknown name or a zero code page falls back to
    // windows-1252.
    if (codePage >= 1250 && codePage <= 1258)
        decoder = QStringDecoder(QStringLiteral("windows-%1").arg(codePage).toLatin1().constData());
    else if (codePage > 0)
        decoder = QStringDecoder(QStringLiteral("IBM%1").arg(codePage).toLatin1().constData());
    if (!decoder.isValid())
        decoder = QStringDecoder("windows-1252");
    return decoder;
}

// The header's own sizes must describe a table that fits the file before pxlib reads it.
bool HeaderFits(const QString& fileName)
{
    // Each size is checked against the file length: with 2 KB blocks and 100-byte records, (2048 -
    // 6) / 100 gives 20 records per block, so 10 blocks may hold at most 200 records.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(0x78);
    if (header.size() < 0x78)
        return false;
    const auto* bytes = reinterpret_cast<const uchar*>(header.constData());
    const qint64 recordSize = qFromLittleEndian<quint16>(bytes);
    const qint64 headerSize = qFromLittleEndian<quint16>(bytes + 2);
    const int fileType = bytes[4];
    const qint64 blockSize = qint64(bytes[5]) * 1024;
    const qint64 records = qFromLittleEndian<quint32>(bytes + 6);
    const qint64 fileBlocks = qFromLittleEndian<quint16>(bytes + 0x0C);
    const qint64 fields = qFromLittleEndian<quint16>(bytes + 0x21);
    const bool dataFile = fileType == pxfFileTypIndexDB || fileType == pxfFileTypNonIndexDB;
    // Every block starts with a 6-byte head, so a record must fit in what remains of a block.
    if (!dataFile || recordSize <= 0 || blockSize <= 0 || blockSize > 32 * 1024 || recordSize + 6 > blockSize)
        return false;
    if (fields <= 0 || fields > 255 || headerSize < 0x78 + 2 * fields || headerSize > file.size())
        return false;
    if (headerSize + fileBlocks * blockSize > file.size())
        return false;
    if (records > fileBlocks * ((blockSize - 6) / recordSize))
        return false;
    // pxlib decrypts an encrypted table as it walks it, which a damaged key keeps doing for
    // ever; such tables are not read. 0xFF00FF00 in the first key's place says "none".
    const quint32 key = qFromLittleEndian<quint32>(bytes + 0x25);
    const quint32 laterKey = bytes[0x39] >= 5 ? qFromLittleEndian<quint32>(bytes + 0x5C) : 0;
    if ((key != 0 && key != 0xFF00FF00u) || laterKey != 0)
        return false;
    // pxlib follows the blocks' chain without looking back: a chain that leaves the file or
    // comes round again would keep it reading for ever.
    QList<bool> seen(fileBlocks + 1, false);
    for (qint64 block = qFromLittleEndian<quint16>(bytes + 0x0E); block != 0;) {
        if (block > fileBlocks || seen.at(block) || !file.seek(headerSize + (block - 1) * blockSize))
            return false;
        seen[block] = true;
        const QByteArray head = file.read(6);
        if (head.size() < 6)
            return false;
        // The first two bytes of a block's head give the next block's number, which the loop
        // follows until it reaches 0.
        block = qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(head.constData()));
    }
    return true;
}

// pxlib reports through a handler; without one it writes to stderr. The first error is kept.
void KeepError(pxdoc_t*, int level, const char* message, void* data)
{
    // data is the &m_error given to PX_new3, so pxlib's messages land in the source's own error
    // text.
    auto* error = static_cast<QString*>(data);
    if (level != PX_Warning && error->isEmpty())
        *error = QString::fromLocal8Bit(message);
}

// pxlib's strings are freed by its own allocator.
QByteArray TakeString(pxdoc_t* doc, char* value, int length)
{
    QByteArray bytes;
    if (value) {
        // A positive length bounds the scan, so a string without a terminator within the field is
        // not read past it; -1 means the string is terminated.
        bytes = QByteArray(value, length >= 0 ? qstrnlen(value, size_t(length)) : qstrlen(value));
        // The string is freed even when the caller only wants it released, which is why the
        // failure paths in ValueOf call this too.
        doc->free(doc, value);
    }
    return bytes;
}

} // namespace

bool TParadoxMemoFile::Open(const QString& tableFile)
{
    const QFileInfo info(tableFile);
    // The memo file is the table's name with ".mb", found in the table's folder regardless of
    // case.
    const QString name = FindFileCaseInsensitive(info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".mb"));
    m_file.setFileName(name);
    if (name.isEmpty() || !m_file.open(QIODevice::ReadOnly))
        return false;
    // The first block is the header block (type 0).
    const QByteArray head = m_file.read(3);
    // A file whose first block is not of type 0 is closed again, so Read later finds it closed and
    // returns nothing.
    if (head.size() < 3 || head.at(0) != 0) {
        m_file.close();
        return false;
    }
    return true;
}

QByteArray TParadoxMemoFile::Read(const QByteArray& field)
{
    if (field.size() <= 10)
        return {};
    // The last 10 bytes of a memo field hold where the memo lives and how long it is; the bytes
    // before them hold its beginning.
    const qsizetype leaderSize = field.size() - 10;
    const auto* pointer = reinterpret_cast<const uchar*>(field.constData() + leaderSize);
    const quint32 where = qFromLittleEndian<quint32>(pointer);
    const qint64 length = qFromLittleEndian<quint32>(pointer + 4);
    if (length <= 0 || length > MaxMemoSize)
        return {};
    // A memo that fits the record is there whole.
    if (length <= leaderSize)
        return field.left(length);
    if (!m_file.isOpen())
        return {};
    // The high 24 bits give the block's offset in the file and the low byte the slot in it; block
    // offsets below 4096 would point into the header block and are refused.
    const qint64 block = where & 0xFFFFFF00u;
    const int slot = int(where & 0xFF);
    const qint64 fileSize = m_file.size();
    if (block < kMemoBlock || block + kMemoBlock > fileSize || !m_file.seek(block))
        return {};
    const QByteArray head = m_file.read(kMemoBlock);
    if (head.size() < kMemoBlock)
        return {};
    const auto* bytes = reinterpret_cast<const uchar*>(head.constData());
    qint64 start = 0;
    qint64 available = 0;
    if (slot == 0xFF) {
        // A blob alone in its block, which spans as many 4 KB chunks as its header says.
        if (bytes[0] != 2)
            return {};
        // The blob's data starts 9 bytes into the block; what can be read is capped at the file's
        // end and at the size recorded at offset 3.
        const qint64 chunks = qFromLittleEndian<quint16>(bytes + 1);
        start = block + 9;
        available = qMin(block + chunks * kMemoBlock, fileSize) - start;
        available = qMin<qint64>(available, qFromLittleEndian<quint32>(bytes + 3));
    } else {
        // A slot in a shared block: its data offset in 16-byte units and its length as whole
        // 16-byte units plus the remainder of the last one.
        if (bytes[0] != 3 || slot >= 64)
            return {};
        // Slot entries are 5 bytes each from offset 12; slot must be below 64, which keeps the
        // entry inside the block read.
        const uchar* entry = bytes + 12 + slot * 5;
        if (entry[0] == 0 || entry[1] == 0)
            return {};
        start = block + qint64(entry[0]) * 16;
        // An entry with 3 units and a remainder of 5 holds (3 - 1) * 16 + 5 = 37 bytes.
        available = (qint64(entry[1]) - 1) * 16 + entry[4];
        if (start + available > block + kMemoBlock)
            return {};
    }
    // The memo is read only when the slot or blob holds at least the length the record claims.
    if (available < length || !m_file.seek(start))
        return {};
    return m_file.read(length);
}

TParadoxSource::TParadoxSource(const QString& file) : m_fileName(file)
{
}

TParadoxSource::~TParadoxSource()
{
    // m_doc is non-null only after a successful PX_open_file, so close and delete always pair with
    // an open.
    if (auto* doc = static_cast<pxdoc_t*>(m_doc)) {
        PX_close(doc);
        PX_delete(doc);
    }
}

bool TParadoxSource::Open(QString* error)
{
    const auto fail = [&](const QString& message) {
        m_error = message;
        if (error)
            *error = message;
        return false;
    };
    // The same message serves every header and open failure.
    const QString invalid =
        FillPlaceholders(Translate(NL("<%s> is geen geldige paradox of dbase tabel")), {m_fileName});
    if (!HeaderFits(m_fileName))
        return fail(invalid);

    // A function-local static runs PX_boot exactly once per process, even when several sources are
    // opened.
    static const bool booted = [] {
        PX_boot();
        return true;
    }();
    Q_UNUSED(booted);
    pxdoc_t* doc = PX_new3(KeepError, nullptr, nullptr, nullptr, &m_error);
    m_doc = doc;
    // When opening fails, the document is deleted and m_doc is reset, so the destructor never
    // closes an unopened document.
    if (!doc || PX_open_file(doc, QFile::encodeName(m_fileName).constData()) < 0) {
        // A document that failed to open is freed but not closed.
        if (doc)
            PX_delete(doc);
        m_doc = nullptr;
        return fail(invalid);
    }
    const int count = PX_get_num_fields(doc);
    const pxfield_t* fields = PX_get_fields(doc);
    int offset = 0;
    bool hasMemo = false;
    // Offsets are running sums of the lengths: lengths 20, 4 and 8 give offsets 0, 20 and 24 and a
    // total of 32, which must equal pxlib's record size, or the fields would be sliced from the
    // wrong bytes.
    for (int i = 0; fields && i < count; ++i) {
        m_names.append(QString::fromLatin1(fields[i].px_fname ? fields[i].px_fname : "").trimmed());
        m_native.append(fields[i].px_ftype);
        m_types.append(TypeOfNative(fields[i].px_ftype));
        m_offsets.append(offset);
        m_lengths.append(fields[i].px_flen);
        m_decimals.append(qBound(0, fields[i].px_fdc, 32));
        offset += qMax(0, fields[i].px_flen);
        hasMemo = hasMemo || fields[i].px_ftype == pxfMemoBLOb || fields[i].px_ftype == pxfFmtMemoBLOb;
    }
    if (count <= 0 || !fields || offset != PX_get_recordsize(doc))
        return fail(invalid);
    m_decoder = DecoderOfCodePage(doc->px_head ? doc->px_head->px_doscodepage : 0);
    for (QString& name : m_names)
        name = QString(m_decoder.decode(name.toLatin1())).trimmed();
    m_records = qMax(0, PX_get_num_records(doc));
    m_record.resize(offset);
    if (hasMemo && !m_memo.Open(m_fileName))
        return fail(FillPlaceholders(Translate(NL("Het memobestand van <%s> ontbreekt")), {m_fileName}));
    // Errors pxlib reported while opening are cleared on success, so Error() stays empty until a
    // read fails.
    m_error.clear();
    return true;
}

QVariant TParadoxSource::ValueOf(int field, char* data)
{
    auto* doc = static_cast<pxdoc_t*>(m_doc);
    const int length = m_lengths.at(field);
    // Paradox leaves an empty field all zero bytes; pxlib would read such a number as the
    // lowest one.
    if (!LengthFits(m_native.at(field), length) || std::all_of(data, data + length, [](char c) { return c == 0; }))
        return {};
    switch (m_native.at(field)) {
    case pxfAlpha: {
        char* value = nullptr;
        if (PX_get_data_alpha(doc, data, length, &value) <= 0) {
            TakeString(doc, value, length);
            return {};
        }
        return QString(m_decoder.decode(TakeString(doc, value, length))).trimmed();
    }
    case pxfShort: {
        short value = 0;
        return PX_get_data_short(doc, data, length, &value) > 0 ? QVariant(int(value)) : QVariant();
    }
    case pxfLong:
    case pxfAutoInc: {
        long value = 0;
        return PX_get_data_long(doc, data, length, &value) > 0 ? QVariant(qint64(value)) : QVariant();
    }
    case pxfDate: {
        long value = 0;
        if (PX_get_data_long(doc, data, length, &value) <= 0)
            return {};
        // Days count from kParadoxDayZero, so a stored 1 gives Julian day 1721426, the first of
        // January of year 1.
        return QDate::fromJulianDay(kParadoxDayZero + value);
    }
    case pxfTime: {
        long value = 0;
        if (PX_get_data_long(doc, data, length, &value) <= 0)
            return {};
        // The value is milliseconds since midnight, wrapped to one day so that it fits QTime.
        return QTime::fromMSecsSinceStartOfDay(int(value % (24 * 3600 * 1000)));
    }
    case pxfTimestamp: {
        double value = 0;
        // The value is milliseconds since day zero; the bounds keep the day count and the int cast
        // in range before it is split into days and the time of day.
        if (PX_get_data_double(doc, data, length, &value) <= 0 || !(value >= 0 && value < 1e15))
            return {};
        const auto ms = qint64(value);
        const QDate date = QDate::fromJulianDay(kParadoxDayZero + ms / 86400000);
        return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms % 86400000))).toString(Qt::ISODate);
    }
    case pxfCurrency:
    case pxfNumber: {
        double value = 0;
        return PX_get_data_double(doc, data, length, &value) > 0 ? QVariant(value) : QVariant();
    }
    case pxfBCD: {
        char* value = nullptr;
        // pxlib reads a BCD number by its count of decimals, not its length.
        if (PX_get_data_bcd(doc, reinterpret_cast<unsigned char*>(data), m_decimals.at(field), &value) <= 0) {
            TakeString(doc, value, -1);
            return {};
        }
        return QString::fromLatin1(TakeString(doc, value, -1));
    }
    case pxfLogical: {
        char value = 0;
        // A native bool goes straight through ConvertImportValue's yes/no rule.
        return PX_get_data_byte(doc, data, length, &value) > 0 ? QVariant(value != 0) : QVariant();
    }
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb: {
        const QByteArray memo = m_memo.Read(QByteArray(data, length));
        if (memo.isEmpty())
            return {};
        // An empty memo is null; Windows line ends become "\n".
        return QString(m_decoder.decode(memo)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    default:
        return {};
    }
}

bool TParadoxSource::Next(QVariantList* values)
{
    auto* doc = static_cast<pxdoc_t*>(m_doc);
    if (!doc || m_row >= m_records)
        return false;
    // m_row advances before the read, so a record that fails is not tried again; the message
    // numbers records from 1.
    const int record = int(m_row++);
    if (!PX_get_record(doc, record, m_record.data())) {
        m_error = FillPlaceholders(Translate(NL("Record %d van <%s> kon niet worden gelezen")),
                                   {QString::number(record + 1), m_fileName});
        return false;
    }
    // values is cleared only after a successful read, so on failure it keeps the previous record.
    values->clear();
    for (int i = 0; i < m_names.size(); ++i)
        values->append(ValueOf(i, m_record.data() + m_offsets.at(i)));
    return true;
}
