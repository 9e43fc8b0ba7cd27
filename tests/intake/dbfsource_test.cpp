/*
 * Builds a small dBase III table with a memo file and checks how TDbfSource reads it, then feeds
 * TDbfSource damaged copies of that table. The first test checks the reported field names and
 * types, the record count, and each value: trimmed numbers, null fields, logical and date values,
 * and memo texts taken from the .dbt file. The second test copies altered bytes into a fresh
 * folder for each case and expects Open to fail with a non-empty message.
 */
#include "intake/dbfsource.h"

#include "common/testfolder.h"
#include "data/engine/schema.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QtEndian>

#include <shapefil.h>

namespace {

// A dBase III table with a memo field, written with shapelib; the memo file by hand.
QString MakeTable(const TestFolder& folder)
{
    const QString file = folder.file(QStringLiteral("klanten.dbf"));
    DBFHandle dbf = DBFCreateEx(QFile::encodeName(file).constData(), "LDID/87");
    DBFAddField(dbf, "NAAM", FTString, 20, 0);
    DBFAddField(dbf, "AANTAL", FTInteger, 6, 0);
    DBFAddField(dbf, "PRIJS", FTDouble, 10, 2);
    // The native type letters give the logical ('L'), date ('D') and memo ('M') columns.
    DBFAddNativeFieldType(dbf, "ACTIEF", 'L', 1, 0);
    DBFAddNativeFieldType(dbf, "SINDS", 'D', 8, 0);
    DBFAddNativeFieldType(dbf, "NOTA", 'M', 10, 0);
    // "\xE8" is one byte, and the test expects "Liège" back, so the source decodes text in a
    // single-byte code page.
    DBFWriteStringAttribute(dbf, 0, 0, "Li\xE8ge");
    DBFWriteIntegerAttribute(dbf, 0, 1, 12);
    DBFWriteDoubleAttribute(dbf, 0, 2, 3.5);
    DBFWriteLogicalAttribute(dbf, 0, 3, 'T');
    // shapelib writes dates only as they stand in the file.
    char date[] = "20240315";
    DBFWriteAttributeDirectly(dbf, 0, 4, date);
    // A memo field holds a block number: block 0 is the 512-byte header, so the first text at
    // offset 512 is block 1.
    DBFWriteStringAttribute(dbf, 0, 5, "1");
    DBFWriteStringAttribute(dbf, 1, 0, "Gent");
    // Row 1 has a null count and a null date; the test later expects null back for the count.
    DBFWriteNULLAttribute(dbf, 1, 1);
    DBFWriteDoubleAttribute(dbf, 1, 2, 0.25);
    DBFWriteLogicalAttribute(dbf, 1, 3, 'F');
    DBFWriteNULLAttribute(dbf, 1, 4);
    DBFWriteStringAttribute(dbf, 1, 5, "2");
    DBFClose(dbf);
    // dBase III memos: 512-byte blocks, each text closed by 0x1A.
    QByteArray memo(512, '\0');
    memo[0] = 3;
    memo[16] = 0x03;
    // The pair of 0x1A bytes ends the text. The resize pads it to a full block so the second text
    // starts at offset 1024, which is block 2.
    QByteArray first = QByteArray("Eerste nota\r\nlijn twee\x1A\x1A");
    first.resize(512, '\0');
    // The second text is not padded, so the reader must stop at the terminator and not at a block
    // end.
    memo += first + QByteArray("Tweede \xE9\x1A\x1A");
    folder.write(QStringLiteral("klanten.dbt"), memo);
    return file;
}

} // namespace

TEST(DbfSource, ReadsTypesValuesAndMemos)
{
    TestFolder folder;
    TDbfSource source(MakeTable(folder));
    QString error;
    ASSERT_TRUE(source.Open(&error)) << error.toStdString();
    EXPECT_EQ(source.FieldNames(), QStringList({"NAAM", "AANTAL", "PRIJS", "ACTIEF", "SINDS", "NOTA"}));
    EXPECT_EQ(source.FieldTypes(), QList<int>({dtText, dtInteger, dtFloat, dtBoolean, dtDate, dtMemo}));
    EXPECT_EQ(source.RecordCount(), 2);
    QVariantList values;
    ASSERT_TRUE(source.Next(&values));
    EXPECT_EQ(values.at(0).toString(), QStringLiteral("Liège"));
    EXPECT_EQ(values.at(1).toString(), QStringLiteral("12"));
    // The value 3.5 was written with 2 decimals, and it comes back as the stored text "3.50", not
    // as a reformatted number.
    EXPECT_EQ(values.at(2).toString(), QStringLiteral("3.50"));
    EXPECT_EQ(values.at(3), QVariant(true));
    EXPECT_EQ(values.at(4).toDate(), QDate(2024, 3, 15));
    // The memo text comes back without its 0x1A terminators and keeps its CRLF.
    EXPECT_EQ(values.at(5).toString(), QStringLiteral("Eerste nota\r\nlijn twee"));
    ASSERT_TRUE(source.Next(&values));
    EXPECT_TRUE(values.at(1).isNull());
    EXPECT_EQ(values.at(3), QVariant(false));
    EXPECT_EQ(values.at(5).toString(), QStringLiteral("Tweede é"));
    // After the two records, Next reports the end.
    EXPECT_FALSE(source.Next(&values));
}

TEST(DbfSource, DamagedTablesGiveAMessage)
{
    TestFolder folder;
    // The good table is built once in `folder`; its .dbf bytes are the base for every case, and
    // its .dbt is copied in where a case keeps the memo.
    const QByteArray whole = [&] {
        MakeTable(folder);
        return folder.read(QStringLiteral("klanten.dbf"));
    }();
    QByteArray hugeCount = whole;
    // In a dBase header, bytes 4–7 hold the record count as a little-endian 32-bit value. Setting
    // it to 1000000 claims far more records than the file holds.
    qToLittleEndian<quint32>(1000000, reinterpret_cast<uchar*>(hugeCount.data()) + 4);
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool keepMemo;
    } cases[] = {
        {"empty", QByteArray(), true},
        {"truncated", whole.left(whole.size() - 30), true},
        {"record count past the end", hugeCount, true},
        {"text", QByteArray("naam;adres\r\n").repeated(20), true},
        {"missing memo file", whole, false},
    };
    for (const auto& c : cases) {
        // Each case gets its own folder named t.dbf, so a memo file has to be written as t.dbt to
        // be found.
        TestFolder other;
        other.write(QStringLiteral("t.dbf"), c.bytes);
        // Only the "missing memo file" case leaves t.dbt out; its table is otherwise intact but
        // has a memo field.
        if (c.keepMemo)
            other.write(QStringLiteral("t.dbt"), folder.read(QStringLiteral("klanten.dbt")));
        TDbfSource source(other.file(QStringLiteral("t.dbf")));
        QString error;
        EXPECT_FALSE(source.Open(&error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}
