#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The memo file beside a dBase table, which shapelib does not read: dBase III ".dbt" (512-byte
// blocks, text up to 0x1A), dBase IV ".dbt" (block size in the header, each memo with its
// length) and FoxPro ".fpt" (big-endian header and block lengths). Every size is checked
// against the file's length, so a damaged memo file gives empty memos, never a wild read.
class TDbfMemoFile
{
public:
    // The memo file of the table (".dbt" or ".fpt" beside it, letter case ignored);
    // foxPro: the table's version byte says FoxPro.
    bool Open(const QString& tableFile, bool foxPro);
    bool IsOpen() const { return m_file.isOpen(); }
    // The memo's bytes at the block the table's field names; empty when there is none or the
    // block lies outside the file.
    QByteArray Read(qint64 block);

    // A memo is never read beyond this size.
    static constexpr qint64 MaxMemoSize = 16 * 1024 * 1024;

private:
    enum class Kind { DBase3, DBase4, FoxPro };
    QFile m_file;
    Kind m_kind = Kind::DBase3;
    qint64 m_blockSize = 512;
};
