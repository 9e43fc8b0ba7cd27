/*
 * Tests reading Paradox tables. MakeTable writes a three-row table covering eight column types,
 * nulls, and memos both inside and beyond the record. The tests read it back through
 * OpenTableSource or TParadoxSource, corrupt copies of it, and import it into the contacts table
 * through TImportRun. Damaged tables must fail Open with a message, while a damaged memo file only
 * empties the memos stored in it.
 */
#include "intake/paradoxsource.h"

#include "common/testfolder.h"
#include "data/engine/schema.h"
#include "intake/tablesource.h"
#include "intake_fixture.h"
#include "paradox_writer.h"

#include <gtest/gtest.h>

#include <QtEndian>

namespace {

// One column of each type the reader maps. The memo keeps 30 bytes in the record, so a short note
// such as "kort" stays in the table and longer ones go to the .mb file.
const QList<ParadoxField> kFields = {
    {"NAAM", pxfAlpha, 20},     {"NUMMER", pxfLong, 4},  {"AANTAL", pxfNumber, 8}, {"PRIJS", pxfCurrency, 8},
    {"ACTIEF", pxfLogical, 1},  {"SINDS", pxfDate, 4},   {"UUR", pxfTime, 4},      {"NOTA", pxfMemoBLOb, 30},
};

// 12 characters plus twenty 16-character lines makes 332; read back with each "\r\n" turned into
// "\n" it is 312, the length the import test expects.
const QString kLongMemo = QStringLiteral("Lange nota, ") + QStringLiteral("regel na regel\r\n").repeated(20);
const QString kHugeMemo = QStringLiteral("x").repeated(9000);

QString MakeTable(const TestFolder& folder)
{
    const QString file = folder.file(QStringLiteral("klanten.db"));
    // Row two leaves the long, currency, date and time empty and row three the number and logical,
    // so six of the eight columns are seen both set and null.
    const QList<QVariantList> records = {
        {QStringLiteral("Liège"), qint64(7), 2.5, 1234.56, true, QDate(2024, 3, 15), QTime(9, 30), kLongMemo},
        {QStringLiteral("Gent"), QVariant(), -0.25, QVariant(), false, QVariant(), QVariant(), QStringLiteral("kort")},
        {QStringLiteral("Brugge"), qint64(-3), QVariant(), 0.0, QVariant(), QDate(1999, 12, 31), QTime(23, 59, 58),
         kHugeMemo},
    };
    // A failed write is recorded but the path is still returned, so the caller fails later when
    // opening it.
    EXPECT_TRUE(WriteParadoxTable(file, kFields, records));
    return file;
}

} // namespace

TEST(ParadoxSource, ReadsTypesValuesAndMemos)
{
    TestFolder folder;
    // Opened in an immediately invoked lambda so the error text reaches the failure message while
    // the pointer stays const.
    const std::unique_ptr<TImportSource> source = [&] {
        QString error;
        auto opened = OpenTableSource(MakeTable(folder), &error);
        EXPECT_TRUE(opened) << error.toStdString();
        return opened;
    }();
    ASSERT_TRUE(source);
    EXPECT_TRUE(source->IsTable());
    EXPECT_EQ(source->FieldNames(), QStringList({"NAAM", "NUMMER", "AANTAL", "PRIJS", "ACTIEF", "SINDS", "UUR", "NOTA"}));
    EXPECT_EQ(source->FieldTypes(),
              QList<int>({dtText, dtInteger, dtFloat, dtMoney, dtBoolean, dtDate, dtTime, dtMemo}));
    EXPECT_EQ(source->RecordCount(), 3);
    const QList<QVariantList> expected = {
        {QStringLiteral("Liège"), qint64(7), 2.5, 1234.56, true, QDate(2024, 3, 15), QTime(9, 30),
         QString(kLongMemo).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))},
        {QStringLiteral("Gent"), QVariant(), -0.25, QVariant(), false, QVariant(), QVariant(), QStringLiteral("kort")},
        {QStringLiteral("Brugge"), qint64(-3), QVariant(), 0.0, QVariant(), QDate(1999, 12, 31), QTime(23, 59, 58),
         kHugeMemo},
    };
    QVariantList values;
    for (int row = 0; row < expected.size(); ++row) {
        ASSERT_TRUE(source->Next(&values)) << row;
        ASSERT_EQ(values.size(), kFields.size());
        for (int i = 0; i < kFields.size(); ++i) {
            const QVariant& want = expected.at(row).at(i);
            if (want.isNull())
                EXPECT_TRUE(values.at(i).isNull()) << row << " " << kFields.at(i).name;
            else
                EXPECT_EQ(values.at(i).toString(), want.toString()) << row << " " << kFields.at(i).name;
        }
    }
    EXPECT_FALSE(source->Next(&values));
    EXPECT_TRUE(source->Error().isEmpty());
}

TEST(ParadoxSource, DamagedTablesGiveAMessage)
{
    TestFolder folder;
    MakeTable(folder);
    const QByteArray whole = folder.read(QStringLiteral("klanten.db"));
    const QByteArray memo = folder.read(QStringLiteral("klanten.mb"));
    // Returns a copy of the whole table with 1, 2 or 4 little-endian bytes set at the offset; each
    // case's name states what its patch breaks.
    const auto patched = [&](int offset, quint32 value, int bytes) {
        QByteArray copy = whole;
        auto* at = reinterpret_cast<uchar*>(copy.data()) + offset;
        if (bytes == 1)
            *at = uchar(value);
        else if (bytes == 2)
            qToLittleEndian<quint16>(quint16(value), at);
        else
            qToLittleEndian<quint32>(value, at);
        return copy;
    };
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool keepMemo;
    } cases[] = {
        {"empty", QByteArray(), true},
        {"header only", whole.left(0x78), true},
        {"truncated", whole.left(whole.size() - 100), true},
        {"record count past the blocks", patched(6, 1000000, 4), true},
        {"header size past the end", patched(2, 0xFFFF, 2), true},
        {"block count past the end", patched(0x0C, 500, 2), true},
        {"no fields", patched(0x21, 0, 2), true},
        {"an index file", patched(4, pxfFileTypPrimIndex, 1), true},
        {"a block chain that comes round again", patched(0x800, 1, 2), true},
        {"a block chain that leaves the file", patched(0x800, 9, 2), true},
        {"encrypted", patched(0x5C, 0x1234, 4), true},
        {"encrypted the older way", patched(0x25, 0x4900, 4), true},
        {"text", QByteArray("naam;adres\r\n").repeated(200), true},
        {"missing memo file", whole, false},
    };
    // Each case gets its own folder with the table named t.db, and the original memo file beside
    // it unless the case drops it.
    for (const auto& c : cases) {
        TestFolder other;
        other.write(QStringLiteral("t.db"), c.bytes);
        if (c.keepMemo)
            other.write(QStringLiteral("t.mb"), memo);
        TParadoxSource source(other.file(QStringLiteral("t.db")));
        QString error;
        EXPECT_FALSE(source.Open(&error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}

TEST(ParadoxSource, DamagedMemoFileGivesEmptyMemos)
{
    TestFolder folder;
    MakeTable(folder);
    const QByteArray memo = folder.read(QStringLiteral("klanten.mb"));
    // The first 4096 bytes of the memo file are kept in every case; what follows is cut or
    // overwritten.
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"cut after its header", memo.left(4096)},
        {"cut inside a block", memo.left(4096 + 100)},
        {"blocks of the wrong type", memo.left(4096) + QByteArray(memo.size() - 4096, '\x04')},
        {"slot table of nonsense", memo.left(4096) + QByteArray(memo.size() - 4096, '\xFF')},
    };
    for (const auto& c : cases) {
        TestFolder other;
        other.write(QStringLiteral("t.db"), folder.read(QStringLiteral("klanten.db")));
        other.write(QStringLiteral("t.mb"), c.bytes);
        TParadoxSource source(other.file(QStringLiteral("t.db")));
        QString error;
        ASSERT_TRUE(source.Open(&error)) << c.name;
        QVariantList values;
        int rows = 0;
        while (source.Next(&values)) {
            ++rows;
            // Memos that fit the record survive; the others come out empty.
            if (rows == 2)
                EXPECT_EQ(values.at(7).toString(), QStringLiteral("kort")) << c.name;
            else
                EXPECT_TRUE(values.at(7).isNull()) << c.name;
        }
        EXPECT_EQ(rows, 3) << c.name;
    }
}

class ParadoxImportTest : public IntakeFixture
{
};

TEST_F(ParadoxImportTest, ATableComesInWithItsMemosAndDates)
{
    TestFolder folder;
    QString error;
    const std::unique_ptr<TImportSource> source = OpenTableSource(MakeTable(folder), &error);
    ASSERT_TRUE(source) << error.toStdString();
    ImportPlan plan;
    // Each link is a target field, a first source column and a second one or -1. Place joins NAAM
    // and NUMMER, so the first row gets "Liège 7" and the second, with NUMMER null, just "Gent".
    plan.table = QStringLiteral("Adressen");
    // Name from NAAM, the place from two fields, the memo into the notes.
    plan.links = {{QStringLiteral("Name"), 0, -1}, {QStringLiteral("Place"), 0, 1},
                  {QStringLiteral("Notes"), 7, -1}, {QStringLiteral("CreatingDate"), 5, -1}};
    TImportRun run(*db, Folder(QStringLiteral("Test")));
    const ImportOutcome outcome = run.Run(*source, plan);
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    EXPECT_EQ(outcome.imported, 3);
    // Gent has no date in SINDS, so CreatingDate falls back to today's date; the expected Notes
    // lengths are 312, 4 and 9000.
    EXPECT_EQ(Column(QStringLiteral("SELECT Name || '|' || Place || '|' || length(Notes) || '|' || "
                                    "substr(CreatingDate, 1, 10) FROM Adressen WHERE Name IN "
                                    "('Liège', 'Gent', 'Brugge') ORDER BY nummer")),
              QStringList({QStringLiteral("Liège|Liège 7|%1|2024-03-15").arg(kLongMemo.size() - 20),
                           QStringLiteral("Gent|Gent|4|%1").arg(QDate::currentDate().toString(Qt::ISODate)),
                           QStringLiteral("Brugge|Brugge -3|9000|1999-12-31")}));
}
