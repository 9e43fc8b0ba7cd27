#include "export/pagedfile.h"

#include "common/testfolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>

namespace {

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Random writes, reads and seeks through the stream against the same on a byte array: what is
// read back and what ends in the file are the same, also when the file outgrows the pages kept.
TEST(PagedFileTest, ReadsAndWritesAsAPlainFileWould)
{
    struct Case
    {
        const char* what;
        int operations;
        int largest;      // bytes per write or read
        qint64 spread;    // how far seeks go
    };
    for (const Case& c : {Case{"small and close", 2000, 100, 100000}, Case{"beyond the kept pages", 900, 70000, 12000000},
                          Case{"header and tail", 3000, 3000, 8000000}}) {
        SCOPED_TRACE(c.what);
        TestFolder folder;
        const QString path = folder.file(QStringLiteral("paged.db"));
        FILE* stream = OpenPagedFile(path);
        ASSERT_NE(stream, nullptr);
        QByteArray model;
        qint64 position = 0;
        QRandomGenerator random(42);
        for (int i = 0; i < c.operations; ++i) {
            const int kind = random.bounded(3);
            if (kind == 0) {
                // Back to the start now and then, as pxlib goes back to the header.
                position = random.bounded(4) == 0 ? 0 : random.bounded(qint64(0), std::min<qint64>(c.spread, model.size() + 1));
                ASSERT_EQ(fseeko(stream, position, SEEK_SET), 0);
            } else if (kind == 1) {
                QByteArray bytes(random.bounded(1, c.largest + 1), Qt::Uninitialized);
                for (char& b : bytes)
                    b = char(random.bounded(256));
                ASSERT_EQ(fwrite(bytes.constData(), 1, size_t(bytes.size()), stream), size_t(bytes.size()));
                if (model.size() < position + bytes.size())
                    model.resize(position + bytes.size(), '\0');
                model.replace(position, bytes.size(), bytes);
                position += bytes.size();
            } else {
                QByteArray bytes(random.bounded(1, c.largest + 1), '\0');
                const size_t got = fread(bytes.data(), 1, size_t(bytes.size()), stream);
                ASSERT_EQ(QByteArray(bytes.constData(), qsizetype(got)), model.mid(position, qsizetype(got)));
                ASSERT_EQ(qint64(got), std::min<qint64>(bytes.size(), model.size() - position));
                position += qint64(got);
                // A write may follow a read only after a seek.
                ASSERT_EQ(fseeko(stream, position, SEEK_SET), 0);
            }
            ASSERT_EQ(ftello(stream), position);
        }
        ASSERT_EQ(fclose(stream), 0);
        EXPECT_EQ(FileBytes(path), model);
    }
}

TEST(PagedFileTest, AFileThatCannotBeMadeSaysSo)
{
    TestFolder folder;
    EXPECT_EQ(OpenPagedFile(folder.file(QStringLiteral("missing/paged.db"))), nullptr);
}

} // namespace
