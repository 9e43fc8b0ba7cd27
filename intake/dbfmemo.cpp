/*
 * Reads memo texts from the block file that sits beside a dBase or FoxPro table. Open finds that
 * file by a case-insensitive name search, reads its header and settles the layout kind and block
 * size. Read needs a successful Open first, else it returns empty data; it turns a block number
 * into an offset and returns a length-prefixed memo or text up to the end mark.
 */
#include "intake/dbfmemo.h"

#include "foundation/files.h"

#include <QFileInfo>
#include <QtEndian>

namespace {

QString Beside(const QString& tableFile, const char* extension)
{
    const QFileInfo info(tableFile);
    return FindFileCaseInsensitive(info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1String(extension));
}

} // namespace

bool TDbfMemoFile::Open(const QString& tableFile, bool foxPro)
{
    const QString name = Beside(tableFile, foxPro ? ".fpt" : ".dbt");
    m_file.setFileName(name);
    if (name.isEmpty() || !m_file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = m_file.read(512);
    if (header.size() < 32) {
        m_file.close();
        return false;
    }
    const auto* bytes = reinterpret_cast<const uchar*>(header.constData());
    if (foxPro) {
        m_kind = Kind::FoxPro;
        m_blockSize = qFromBigEndian<quint16>(bytes + 6);
    } else if (header.at(16) == 0x03 || qFromLittleEndian<quint16>(bytes + 20) == 0) {
        m_kind = Kind::DBase3;
        m_blockSize = 512;
    } else {
        m_kind = Kind::DBase4;
        m_blockSize = qFromLittleEndian<quint16>(bytes + 20);
    }
    if (m_blockSize <= 0) {
        m_file.close();
        return false;
    }
    return true;
}

QByteArray TDbfMemoFile::Read(qint64 block)
{
    if (!m_file.isOpen() || block <= 0)
        return {};
    // Block 3 with 512-byte blocks starts at byte 1536; block 0 is refused above.
    const qint64 offset = block * m_blockSize;
    const qint64 length = m_file.size();
    if (offset >= length || !m_file.seek(offset))
        return {};
    switch (m_kind) {
    case Kind::FoxPro:
    case Kind::DBase4: {
        const QByteArray head = m_file.read(8);
        if (head.size() < 8)
            return {};
        const auto* bytes = reinterpret_cast<const uchar*>(head.constData());
        // dBase IV stores a length that counts the 8 header bytes: a stored 108 gives 100 memo
        // bytes.
        qint64 size = m_kind == Kind::FoxPro ? qint64(qFromBigEndian<quint32>(bytes + 4))
                                            : qint64(qFromLittleEndian<quint32>(bytes + 4)) - 8;
        if (size <= 0 || size > MaxMemoSize || offset + 8 + size > length)
            return {};
        return m_file.read(size);
    }
    case Kind::DBase3:
        break;
    }
    // dBase III: up to the first end-of-file mark.
    QByteArray text;
    // The cap is checked before each block, so the text can run up to one block past it.
    while (text.size() < MaxMemoSize) {
        const QByteArray chunk = m_file.read(m_blockSize);
        if (chunk.isEmpty())
            break;
        const qsizetype end = chunk.indexOf('\x1A');
        if (end >= 0) {
            text += chunk.left(end);
            break;
        }
        text += chunk;
    }
    return text;
}
