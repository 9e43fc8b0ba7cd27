/*
 * Tests the export writer end to end against a scratch administration that holds three known
 * contacts (101 Smith, 102 Łódź, 103 Peeters) plus whatever rows the fixture already has. Each
 * test builds export fields with Fields and a row source with AllContacts or a hand-made
 * ExportSource, and sets ExportOptions. It then calls CountExportLosses and WriteExport and reads
 * the result back with something other than the writer: Python's csv module or a read-back script,
 * shapelib for dBase, pxlib for Paradox, and the sheet reader for xlsx. Other tests check that
 * stopped or failed writes leave the old file whole, that change marks are cleared only for the
 * exported keys, and how TableExportQuery treats its list and sort column.
 */
#include "export/exportwriter.h"

#include "export/exportsheet.h"

#include "sheetreader.h"
#include "store_fixture.h"

#include "data/administration.h"
#include "data/dm.h"
#include "data/engine/engine_rows.h"
#include "data/engine/engine_statement.h"
#include "data/engine/field.h"
#include "data/engine/table.h"
#include "foundation/messages.h"
#include "foundation/numbers.h"
#include "foundation/progress.h"
#include "foundation/textfile.h"

#include <gtest/gtest.h>

#include <algorithm>

// pxlib declares its functions without C linkage for C++.
extern "C" {
#include <paradox.h>
}
#include <shapefil.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtEndian>
#include <QStandardPaths>

namespace {

// Fixture used by every test here. SetUp gives each test its own administration folder with three
// fresh contacts and an open TAdministration whose data module dm the helpers read from.
class ExportWriterTest : public ::testing::Test
{
protected:
    // The rows are inserted through a direct connection and committed before TAdministration opens
    // the folder, so the administration's contacts table already sees them.
    void SetUp() override
    {
        // Every message request gets a default-constructed answer, so nothing waits for a reply
        // during the run. TearDown clears the hook again.
        SetMessageHook([](const MessageRequest&) { return MessageAnswer{}; });
        fixture.MakeAdministration();
        auto db = fixture.OpenDatabase();
        // All inserts run in one transaction. Any failing step aborts SetUp through ASSERT, and
        // the test body does not run.
        ASSERT_TRUE(db->Transaction());
        // LISTS starts as '0' for each new contact. The list test later sets 101 and 103 to '01'.
        const QString insert = QStringLiteral(
            "INSERT INTO Adressen (nummer, Name, COMPANY, Zip, Place, Birthday, C_CHANGED, C_VAT, Notes, LISTS) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '0')");
        // Contact 101 carries the hard text cases: a company with an accented letter, a euro sign,
        // the CSV separator ';' and double quotes, a zip whose leading zeros must survive as text,
        // and notes with a CR LF inside. It is marked changed (C_CHANGED 1).
        ASSERT_TRUE(db->Exec(insert, {101, QStringLiteral("Smith"), QStringLiteral("Café €uro; \"Best\""), QStringLiteral("007"),
                                      QStringLiteral("New York"), QStringLiteral("2003-03-05"), 1, 21.0,
                                      QStringLiteral("two\r\nlines")}));
        // Contact 102: a name with letters Windows-1252 lacks, no company (null), no birthday
        // (null variant), a VAT with four decimals, and 300 characters of notes, more than dBase's
        // 254. It is not marked changed.
        ASSERT_TRUE(db->Exec(insert, {102, QStringLiteral("Łódź"), QString(), QStringLiteral("9000"), QStringLiteral("Gent"),
                                      QVariant(), 0, 40.3399, QString(300, QLatin1Char('x'))}));
        // Contact 103 has plain values and is marked changed. Together with 101 it forms the two
        // rows of a changed-only export.
        ASSERT_TRUE(db->Exec(insert, {103, QStringLiteral("Peeters"), QStringLiteral("Nv"), QStringLiteral("2000"),
                                      QStringLiteral("Antwerpen"), QStringLiteral("1999-12-31"), 1, 6.0, QString()}));
        // Rows the fixture already had below 101 lose their change mark, so a changed-only export
        // yields exactly 101 and 103.
        ASSERT_TRUE(db->Exec(QStringLiteral("UPDATE Adressen SET C_CHANGED = 0, LISTS = '0' WHERE nummer < 101")));
        ASSERT_TRUE(db->Commit());
        // The direct connection is released before TAdministration opens the same folder.
        db.reset();
        // The administration fills dm. dm's tabContacts and Database() are what every helper and
        // test below works with.
        administration = std::make_unique<TAdministration>(fixture.folder(), QStringLiteral("Test"), &dm);
        ASSERT_EQ(administration->Status(), asOpen) << administration->StatusReason().toStdString();
        // A contacts table that is already active is accepted. Otherwise it is opened here, and a
        // failure stops the test.
        ASSERT_TRUE(dm.tabContacts->Active() || dm.tabContacts->Open());
    }

    void TearDown() override
    {
        // The administration is destroyed while the silent message hook is still installed. Only
        // then is the hook removed.
        administration.reset();
        SetMessageHook(nullptr);
    }

    // Turns contact column names into ExportFields that carry the table's own type, size and
    // display format, through ExportFieldOf. FieldByName's result is dereferenced, so every name
    // must be a column of the contacts table.
    QList<ExportField> Fields(const QStringList& names)
    {
        QList<ExportField> fields;
        for (const QString& name : names)
            fields.append(ExportFieldOf(*dm.tabContacts->FieldByName(name)));
        return fields;
    }

    // Row source over all contacts, ordered by nummer. List 0 gives every contact, as the first
    // test's row count shows. changedOnly restricts it to rows marked changed.
    ExportSource AllContacts(bool changedOnly = false)
    {
        return TableExportQuery(*dm.Database(), QStringLiteral("Adressen"), 0, QStringLiteral("nummer"), changedOnly);
    }

    // Returns the whole file, or empty bytes if it can't be opened. A missing file therefore just
    // compares unequal instead of aborting the test.
    QByteArray Bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Reads c.txt as Windows-1252 and splits it at CR LF, dropping empty lines. The tests that
    // call it export one field with no names and no qualifier, so each line is one bare value. A
    // non-negative expected also checks how many lines there are.
    QStringList Exported(int expected = -1)
    {
        QStringList ids;
        for (const QString& line : DecodeWindows1252(Bytes(out.file(QStringLiteral("c.txt")))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            ids.append(line);
        if (expected >= 0) {
            EXPECT_EQ(ids.size(), expected);
        }
        return ids;
    }

    int Changed()
    {
        return dm.Database()->Scalar(QStringLiteral("SELECT COUNT(*) FROM Adressen WHERE C_CHANGED = 1")).toInt();
    }

    StoreFixture fixture;
    // Declared before administration, which is built with its address. Members are destroyed in
    // reverse order, so dm outlives it.
    Tdm dm;
    std::unique_ptr<TAdministration> administration;
    // A separate folder for the exported files, so its listing shows exactly what each export
    // leaves behind.
    TestFolder out;
};

// Writes the same four columns as CSV in Windows-1252 and in UTF-8, then lets Python's csv module
// parse each file. This checks the quoting with a reader that is not the writer.
TEST_F(ExportWriterTest, CsvBytesInBothEncodingsReadBackByPythonCsv)
{
    const QList<ExportField> fields = Fields({QStringLiteral("Name"), QStringLiteral("COMPANY"), QStringLiteral("Zip"),
                                              QStringLiteral("C_VAT")});
    ExportOptions options;
    // Separator 0 is ';', as the expected first bytes 'Name;' and Python's delimiter show.
    options.separator = 0;
    options.qualifier = 2;   // none: the RFC 4180 quoting keeps the columns
    // For each encoding: the bytes the file must start with, the euro sign's bytes, and the codec
    // Python opens the file with. UTF-8 output starts with a byte order mark, which is why Python
    // reads it as utf-8-sig.
    struct EncodingCase
    {
        ExportEncoding encoding;
        QByteArray start;
        QByteArray euro;
        const char* pythonEncoding;
    };
    for (const EncodingCase& c : {EncodingCase{ExportEncoding::Windows1252, "Name;", "\x80", "cp1252"},
                                  EncodingCase{ExportEncoding::Utf8, "\xEF\xBB\xBFName;", "\xE2\x82\xAC", "utf-8-sig"}}) {
        options.encoding = c.encoding;
        const QString path = out.file(QStringLiteral("c.csv"));
        ExportOutcome outcome;
        QString error;
        ASSERT_TRUE(WriteExport(*dm.Database(), AllContacts(), fields, options, path, &outcome, &error)) << error.toStdString();
        // The three inserted contacts plus the fixture's own rows below 101. The header line is
        // not counted in outcome.rows.
        EXPECT_EQ(outcome.rows, 3 + fixture.Scalar(QStringLiteral("SELECT COUNT(*) FROM Adressen WHERE nummer < 101")).toInt());
        const QByteArray bytes = Bytes(path);
        EXPECT_TRUE(bytes.startsWith(c.start)) << bytes.left(20).toStdString();
        // Rows end in CR LF, and no line ending may be doubled into an empty line.
        EXPECT_TRUE(bytes.contains("\r\n"));
        EXPECT_FALSE(bytes.contains("\n\n"));
        // The company as raw bytes. For example, é is one byte in Windows-1252 but two in UTF-8,
        // followed by the case's euro bytes.
        const QByteArray cafe = QByteArray("Caf") + (c.encoding == ExportEncoding::Utf8 ? "\xC3\xA9 " : "\xE9 ") + c.euro + "uro";
        EXPECT_TRUE(bytes.contains(cafe));
        // An independent reader finds the same cells: the separator and quotes inside stay in their cell.
        QProcess python;
        // newline='' lets the csv module handle the quoted CR LF itself. Cells are joined with
        // 0x1E and rows with 0x1F, characters none of the values contain, so the output splits
        // back exactly even when cells hold quotes, separators or line breaks.
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import csv,sys\nrows=list(csv.reader(open(sys.argv[1],encoding=sys.argv[2],newline=''),delimiter=';'))\n"
                                     "print('\\x1f'.join('\\x1e'.join(r) for r in rows))"),
                      path, QString::fromLatin1(c.pythonEncoding)});
        // Waits up to 30 seconds. If python3 can't be started, the wait returns false and the test
        // stops here.
        ASSERT_TRUE(python.waitForFinished(30000));
        const QStringList rows = QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(QChar(0x1f));
        // At least the header and the three contacts. Python's stderr is printed if there are
        // fewer.
        ASSERT_GE(rows.size(), 4) << python.readAllStandardError().toStdString();
        EXPECT_EQ(rows.first().split(QChar(0x1e)), QStringList({QStringLiteral("Name"), QStringLiteral("COMPANY"), QStringLiteral("Zip"), QStringLiteral("C_VAT")}));
        // Rows follow nummer, and 101 to 103 are the last three, so Smith is third from the end
        // and Łódź second.
        const QStringList smith = rows.at(rows.size() - 3).split(QChar(0x1e));
        // The zip keeps its leading zeros as text. C_VAT is written with two decimals and the
        // locale's separator, so 21.0 reads as 21.00 or 21,00.
        EXPECT_EQ(smith, QStringList({QStringLiteral("Smith"), QStringLiteral("Café €uro; \"Best\""), QStringLiteral("007"),
                                      QStringLiteral("21.00").replace(QLatin1Char('.'), DecimalSeparator())}));
        const QString lodz = rows.at(rows.size() - 2).split(QChar(0x1e)).value(0);
        // Windows-1252 has no Ł or ź, so each becomes '?' and 'Łódź' reads back as '?ód?'. UTF-8
        // keeps the name whole.
        EXPECT_EQ(lodz, c.encoding == ExportEncoding::Utf8 ? QStringLiteral("Łódź") : QStringLiteral("?ód?"));
    }
    // Before writing, the export says how many values Windows-1252 can't hold.
    ExportLosses losses;
    QString error;
    options.encoding = ExportEncoding::Windows1252;
    // CountExportLosses goes over the same rows and fields but writes nothing.
    ASSERT_TRUE(CountExportLosses(*dm.Database(), AllContacts(), fields, options, &losses, &error));
    // Only 102's name is unencodable. It counts once, although two of its characters are lost.
    EXPECT_EQ(losses.unencodable, 1);
    options.encoding = ExportEncoding::Utf8;
    ASSERT_TRUE(CountExportLosses(*dm.Database(), AllContacts(), fields, options, &losses, &error));
    EXPECT_EQ(losses.unencodable, 0);
}

// Writes a dBase file of seven contact columns plus two extra copies of Name under long names.
// shapelib then checks each field's name, type, width and decimals, and a sample of values.
TEST_F(ExportWriterTest, DbaseReadBackByShapelib)
{
    QList<ExportField> fields = Fields({QStringLiteral("nummer"), QStringLiteral("Name"), QStringLiteral("Zip"),
                                        QStringLiteral("Birthday"), QStringLiteral("C_CHANGED"), QStringLiteral("C_VAT"),
                                        QStringLiteral("Notes")});
    // Two long names that only differ after ten characters stay two fields.
    fields.append(fields.at(1));
    // dBase field names hold ten characters. 'Telephone private' and 'Telephone Office' share
    // their first ten, 'Telephone ', so the writer must give the second a unique name; the
    // expected columns show 'Telephone1'.
    fields.last().name = QStringLiteral("Telephone private");
    fields.append(fields.at(1));
    fields.last().name = QStringLiteral("Telephone Office");
    ExportOptions options;
    options.format = ExportFormat::DBase;
    ExportLosses losses;
    QString error;
    // Losses are counted over the same fields before writing. Text is measured against the dBase
    // widths and Windows-1252.
    ASSERT_TRUE(CountExportLosses(*dm.Database(), AllContacts(), fields, options, &losses, &error));
    EXPECT_EQ(losses.cut, 1);          // the note of 300 characters
    EXPECT_EQ(losses.unencodable, 1);  // Łódź
    const QString path = out.file(QStringLiteral("c.dbf"));
    ExportOutcome outcome;
    ASSERT_TRUE(WriteExport(*dm.Database(), AllContacts(), fields, options, path, &outcome, &error)) << error.toStdString();
    // After a successful write, no '.part' file may remain in the folder. Hidden files are listed
    // too.
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".part")).isEmpty());

    DBFHandle dbf = DBFOpen(QFile::encodeName(path).constData(), "rb");
    ASSERT_NE(dbf, nullptr);
    EXPECT_STREQ(DBFGetCodePage(dbf), "LDID/3");
    // One dBase field per export field, the two duplicated Name fields included.
    ASSERT_EQ(DBFGetFieldCount(dbf), fields.size());
    struct Column
    {
        const char* name;
        char type;
        int width;
        int decimals;
    };
    // Numbers are N with width and decimals (nummer 11 wide, C_VAT 19 wide with 6 decimals). Texts
    // are C at the table's size. The date is D of 8 and the boolean L of 1. Notes is C capped at
    // 254 because dBase character fields go no wider.
    const QList<Column> columns = {{"nummer", 'N', 11, 0}, {"Name", 'C', 50, 0}, {"Zip", 'C', 10, 0},
                                   {"Birthday", 'D', 8, 0}, {"C_CHANGED", 'L', 1, 0}, {"C_VAT", 'N', 19, 6},
                                   {"Notes", 'C', 254, 0}, {"Telephone ", 'C', 50, 0}, {"Telephone1", 'C', 50, 0}};
    for (int i = 0; i < columns.size(); ++i) {
        // shapelib copies a name of up to eleven characters plus a terminator into this buffer.
        char name[12] = {};
        int width = 0;
        int decimals = 0;
        DBFGetFieldInfo(dbf, i, name, &width, &decimals);
        EXPECT_STREQ(name, columns.at(i).name);
        EXPECT_EQ(DBFGetNativeFieldType(dbf, i), columns.at(i).type) << columns.at(i).name;
        EXPECT_EQ(width, columns.at(i).width) << columns.at(i).name;
        EXPECT_EQ(decimals, columns.at(i).decimals) << columns.at(i).name;
    }
    // The record count must equal the rows the writer reported.
    const int rows = DBFGetRecordCount(dbf);
    ASSERT_EQ(rows, outcome.rows);
    // Records are numbered from 0 in nummer order, so Smith (101) is third from the end and 102
    // comes right after.
    const int smith = rows - 3;
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, smith, 0), 101);
    EXPECT_STREQ(DBFReadStringAttribute(dbf, smith, 2), "007");
    // dBase dates are text in year, month, day order: 2003-03-05 reads as 20030305.
    EXPECT_STREQ(DBFReadStringAttribute(dbf, smith, 3), "20030305");
    // A true boolean is stored as 'T' in the one-byte logical field.
    EXPECT_EQ(DBFReadLogicalAttribute(dbf, smith, 4)[0], 'T');
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, smith + 1, 5), 40.3399);
    // The bytes are Windows-1252, and the CR LF inside the note survives in the character field.
    EXPECT_EQ(DecodeWindows1252(DBFReadStringAttribute(dbf, smith, 6)), QStringLiteral("two\r\nlines"));
    // 102's 300-character note is cut to the field's 254 bytes. This is the one value
    // CountExportLosses reported as cut.
    EXPECT_EQ(QByteArray(DBFReadStringAttribute(dbf, smith + 1, 6)).size(), 254);
    // 102 has no birthday, so its date field reads as null, not as a date.
    EXPECT_TRUE(DBFIsAttributeNULL(dbf, smith + 1, 3));
    DBFClose(dbf);
}

// Exports only the changed contacts to Paradox and reads the table back with pxlib: the field
// types, two records for 101 and 103, and their values.
TEST_F(ExportWriterTest, ParadoxChangedContactsReadBackByPxlib)
{
    const QList<ExportField> fields = Fields({QStringLiteral("nummer"), QStringLiteral("Name"), QStringLiteral("Birthday"),
                                              QStringLiteral("C_CHANGED"), QStringLiteral("C_VAT"), QStringLiteral("Notes")});
    ExportOptions options;
    options.format = ExportFormat::Paradox;
    const QString path = out.file(QStringLiteral("changed.db"));
    ExportOutcome outcome;
    QString error;
    // "export +": only the changed contacts, by the administration's marks.
    ASSERT_TRUE(WriteExport(*dm.Database(), AllContacts(true), fields, options, path, &outcome, &error)) << error.toStdString();
    // 101 and 103 are the only contacts marked changed after SetUp.
    EXPECT_EQ(outcome.rows, 2);
    // Notes is a memo field, so a companion file with the table's base name and '.mb' is written
    // next to the table.
    EXPECT_TRUE(QFile::exists(out.file(QStringLiteral("changed.mb"))));
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".part")).isEmpty());

    pxdoc_t* px = PX_new();
    ASSERT_EQ(PX_open_file(px, QFile::encodeName(path).constData()), 0);
    // pxlib 0.6.8's reader of ".mb" files overruns its stack on opening one; a short memo is
    // read from the table's record.
    ASSERT_EQ(PX_get_num_fields(px), 6);
    ASSERT_EQ(PX_get_num_records(px), 2);
    pxfield_t* columns = PX_get_fields(px);
    // The expected pxlib type for each column in export order: nummer long, Name alpha, Birthday
    // date, C_CHANGED logical, C_VAT number, Notes memo.
    const QList<char> types = {pxfLong, pxfAlpha, pxfDate, pxfLogical, pxfNumber, pxfMemoBLOb};
    for (int i = 0; i < types.size(); ++i)
        EXPECT_EQ(columns[i].px_ftype, types.at(i)) << columns[i].px_fname;
    EXPECT_STREQ(columns[4].px_fname, "C_VAT");
    // PX_retrieve_record returns one value per field for record 0, here 101.
    pxval_t** first = PX_retrieve_record(px, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[0]->value.lval, 101);
    EXPECT_EQ(QByteArray(first[1]->value.str.val, first[1]->value.str.len), QByteArray("Smith"));
    int year = 0, month = 0, day = 0;
    // The stored day count is shifted by 1721425 before pxlib turns it into a calendar date. For
    // 101 this must give 2003-03-05.
    PX_SdnToGregorian(first[2]->value.lval + 1721425, &year, &month, &day);
    EXPECT_EQ(QDate(year, month, day), QDate(2003, 3, 5));
    // True reads back as 1 in the logical field.
    EXPECT_EQ(first[3]->value.lval, 1);
    EXPECT_DOUBLE_EQ(first[4]->value.dval, 21.0);
    // The short note arrives whole in the record and is compared byte for byte, CR LF included.
    EXPECT_EQ(QByteArray(first[5]->value.str.val, first[5]->value.str.len), QByteArray("two\r\nlines"));
    pxval_t** second = PX_retrieve_record(px, 1);
    ASSERT_NE(second, nullptr);
    // Record order follows nummer, so 103 comes after 101.
    EXPECT_EQ(second[0]->value.lval, 103);
    PX_close(px);
    PX_delete(px);
}

// Enough rows for many data blocks: every record reads back in order with its text in
// Windows-1252 cut to the field's size, and the header, written once at the end, counts them
// all and still names the fields.
TEST_F(ExportWriterTest, ParadoxOfManyBlocksReadsBackEveryRecord)
{
    // Three name patterns take turns. The first is short. The second is 70 'n' characters plus the
    // row number and must be cut, since Name is between 11 and 69 long. The third has accented
    // letters and a euro sign and goes through Windows-1252.
    const QString names[] = {QStringLiteral("Name %1"), QString(70, QLatin1Char('n')) + QStringLiteral("%1"),
                             QStringLiteral("Zo\u00eb \u00d6l\u00e7er \u20ac%1")};
    TDatabase& db = *dm.Database();
    ASSERT_TRUE(db.Transaction());
    // Adds 3000 contacts numbered 1000 to 3999, each with a 40-letter Place that cycles from a to
    // z, all in one transaction.
    for (int i = 0; i < 3000; ++i) {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO Adressen (nummer, Name, Place, LISTS) VALUES (?, ?, ?, '0')"),
                            {1000 + i, names[i % 3].arg(i), QString(40, QChar(u'a' + i % 26))}));
    }
    ASSERT_TRUE(db.Commit());
    // A source built by hand with only sql set. It reads every contact without going through
    // TableExportQuery.
    ExportSource source;
    source.sql = QStringLiteral("SELECT * FROM Adressen ORDER BY nummer");
    const QList<ExportField> fields = Fields({QStringLiteral("nummer"), QStringLiteral("Name"), QStringLiteral("Place")});
    // Name must be longer than 10 and shorter than the 70-character pattern, so the long names
    // really are cut.
    ASSERT_GT(fields.at(1).size, 10);
    ASSERT_LT(fields.at(1).size, 70);
    QList<qint64> numbers;
    QList<QByteArray> stored;
    // The expected Name bytes per row, read in the same order as the export: Windows-1252 encoded,
    // then cut to the field's size in bytes.
    ASSERT_TRUE(ForEachRow(db, QStringLiteral("SELECT nummer, Name FROM Adressen ORDER BY nummer"), {},
                           [&](const QVariantList& row) {
                               numbers.append(row.at(0).toLongLong());
                               stored.append(EncodeWindows1252(row.at(1).toString()).left(fields.at(1).size));
                           }));
    ExportOptions options;
    options.format = ExportFormat::Paradox;
    const QString path = out.file(QStringLiteral("many.db"));
    ExportOutcome outcome;
    QString error;
    ASSERT_TRUE(WriteExport(db, source, fields, options, path, &outcome, &error)) << error.toStdString();
    // Every contact, fixture rows included, must have been written.
    ASSERT_EQ(outcome.rows, numbers.size());

    pxdoc_t* px = PX_new();
    ASSERT_EQ(PX_open_file(px, QFile::encodeName(path).constData()), 0);
    EXPECT_EQ(PX_get_num_fields(px), 3);
    EXPECT_STREQ(PX_get_fields(px)[2].px_fname, "Place");
    // More than 50 file blocks shows the records really spread over many data blocks.
    EXPECT_GT(int(px->px_head->px_fileblocks), 50);
    // The header, written once at the end, must count every record.
    ASSERT_EQ(PX_get_num_records(px), numbers.size());
    for (int r = 0; r < numbers.size(); ++r) {
        pxval_t** record = PX_retrieve_record(px, r);
        ASSERT_NE(record, nullptr) << r;
        // Each record is checked in place, so a block written out of order or twice fails at the
        // first wrong row.
        EXPECT_EQ(record[0]->value.lval, numbers.at(r)) << r;
        EXPECT_EQ(QByteArray(record[1]->value.str.val, record[1]->value.str.len), stored.at(r)) << r;
    }
    PX_close(px);
    PX_delete(px);
}

// Writes an xlsx file and checks it with the sheet reader: the sheet name, the frozen and bold
// header row, and for each sampled cell its type, value and number format.
TEST_F(ExportWriterTest, SpreadsheetCellsKeepTheirTypesReadBackFromTheZip)
{
    // Contact 102's notes are longer than a cell holds: counted first, then cut.
    ASSERT_TRUE(dm.Database()->Exec(QStringLiteral("UPDATE Adressen SET Notes = ? WHERE nummer = 102"),
                                    {QString(40000, QLatin1Char('x'))}));
    const QList<ExportField> fields = Fields({QStringLiteral("nummer"), QStringLiteral("Name"), QStringLiteral("COMPANY"),
                                              QStringLiteral("Zip"), QStringLiteral("Birthday"), QStringLiteral("C_VAT"),
                                              QStringLiteral("C_CHANGED"), QStringLiteral("Notes")});
    ExportOptions options;
    options.format = ExportFormat::Spreadsheet;
    ExportLosses losses;
    QString error;
    ASSERT_TRUE(CountExportLosses(*dm.Database(), AllContacts(), fields, options, &losses, &error)) << error.toStdString();
    // Only 102's note is cut. Nothing is unencodable, since the sheet keeps Łódź as it is.
    EXPECT_EQ(losses.cut, 1);
    EXPECT_EQ(losses.unencodable, 0);

    // The file name contains brackets. The sheet name is taken from it with them replaced by
    // underscores: 'Contacten _NL_'.
    const QString path = out.file(QStringLiteral("Contacten [NL].xlsx"));
    ExportOutcome outcome;
    ASSERT_TRUE(WriteExport(*dm.Database(), AllContacts(), fields, options, path, &outcome, &error)) << error.toStdString();
    const SheetContents sheet = ReadSheet(path);
    ASSERT_TRUE(sheet.read) << sheet.error.toStdString();
    EXPECT_EQ(sheet.sheetName, QStringLiteral("Contacten _NL_"));
    EXPECT_EQ(sheet.frozenRows, 1);
    // lastRow is one header row plus each exported row.
    EXPECT_EQ(sheet.lastRow, int(outcome.rows) + 1);
    for (int column = 0; column < fields.size(); ++column) {
        // CellName takes a row and column counted from 0, with the header at row 0.
        const SheetCell header = sheet.cells.value(CellName(0, column));
        EXPECT_EQ(header.value, fields.at(column).name);
        EXPECT_TRUE(header.bold) << header.value.toStdString();
    }
    // The contacts are sorted by number: 101, 102 and 103 are the last three rows.
    const int smith = sheet.lastRow - 3;
    struct CellCase
    {
        int row;
        int column;
        const char* type;   // "" : no cell at all
        QString value;
        QString numberFormat;
    };
    // Texts, the zip included, are inline strings formatted '@'. The date is the count of days
    // since 1899-12-30 formatted dd/mm/yyyy; 2003-03-05 gives 37685. C_VAT is a number with
    // '#,##0.00', and the boolean is type b with no format. 102's missing company and birthday
    // leave no cell at all. The CR LF in 101's note reads back as a single LF.
    const QList<CellCase> cases = {
        {smith, 0, "n", QStringLiteral("101"), QString()},
        {smith, 1, "inlineStr", QStringLiteral("Smith"), QStringLiteral("@")},
        {smith, 2, "inlineStr", QStringLiteral("Café €uro; \"Best\""), QStringLiteral("@")},
        {smith, 3, "inlineStr", QStringLiteral("007"), QStringLiteral("@")},
        {smith, 4, "n", QString::number(QDate(1899, 12, 30).daysTo(QDate(2003, 3, 5))), QStringLiteral("dd/mm/yyyy")},
        {smith, 5, "n", QStringLiteral("21"), QStringLiteral("#,##0.00")},
        {smith, 6, "b", QStringLiteral("1"), QString()},
        {smith, 7, "inlineStr", QStringLiteral("two\nlines"), QStringLiteral("@")},
        {smith + 1, 1, "inlineStr", QStringLiteral("Łódź"), QStringLiteral("@")},
        {smith + 1, 2, "", QString(), QString()},
        {smith + 1, 4, "", QString(), QString()},
        {smith + 1, 5, "n", QStringLiteral("40.3399"), QStringLiteral("#,##0.00")},
        {smith + 1, 6, "b", QStringLiteral("0"), QString()},
        {smith + 1, 7, "inlineStr", QString(kSpreadsheetCellLimit, QLatin1Char('x')), QStringLiteral("@")},
        {smith + 2, 4, "n", QString::number(QDate(1899, 12, 30).daysTo(QDate(1999, 12, 31))), QStringLiteral("dd/mm/yyyy")},
    };
    for (const CellCase& c : cases) {
        const QString name = CellName(c.row, c.column);
        SCOPED_TRACE(name.toStdString());
        // An empty type means the cell must be absent, not merely empty.
        if (!*c.type) {
            EXPECT_FALSE(sheet.cells.contains(name));
            continue;
        }
        ASSERT_TRUE(sheet.cells.contains(name));
        const SheetCell cell = sheet.cells.value(name);
        EXPECT_EQ(cell.type, QString::fromLatin1(c.type));
        // Numbers compare as doubles, so '21' and '21.0' both match, and 40.3399 is checked
        // without rounding.
        if (cell.type == u"n")
            EXPECT_DOUBLE_EQ(cell.value.toDouble(), c.value.toDouble()) << cell.value.toStdString();
        else
            EXPECT_EQ(cell.value, c.value);
        EXPECT_EQ(cell.numberFormat, c.numberFormat);
        // Only the header row is bold.
        EXPECT_FALSE(cell.bold);
    }
    // The folder holds only the result. No temporary file is left beside it, even with brackets
    // and spaces in the name.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Contacten [NL].xlsx")});
}

// Checks how a field's display pattern becomes a number format. ',#' grouping becomes '#,##0',
// single-quoted text becomes double-quoted, and 'nn' minutes become 'mm'. Money and dates get a
// default when they have no pattern and text always gets '@'. Float, integer and boolean without a
// pattern get no format.
TEST_F(ExportWriterTest, SpreadsheetNumberFormatsFollowTheDisplayPatterns)
{
    struct FormatCase
    {
        int dataType;
        QString displayFormat;
        QString expected;
    };
    for (const FormatCase& c : {FormatCase{ftFloat, QStringLiteral(",#0.00"), QStringLiteral("#,##0.00")},
                                FormatCase{ftFloat, QStringLiteral("0.00 \"%\""), QStringLiteral("0.00 \"%\"")},
                                FormatCase{ftFloat, QString(), QString()},
                                FormatCase{ftMoney, QStringLiteral(",#.00 \"EUR\""), QStringLiteral("#,##0.00 \"EUR\"")},
                                FormatCase{ftMoney, QStringLiteral("0.00 'kg,g'"), QStringLiteral("0.00 \"kg,g\"")},
                                FormatCase{ftMoney, QString(), QStringLiteral("#,##0.00")},
                                FormatCase{ftInteger, QString(), QString()},
                                FormatCase{ftDate, QStringLiteral("dd/mm/yyyy"), QStringLiteral("dd/mm/yyyy")},
                                FormatCase{ftDate, QString(), QStringLiteral("dd/mm/yyyy")},
                                FormatCase{ftTime, QStringLiteral("hh:nn"), QStringLiteral("hh:mm")},
                                FormatCase{ftText, QString(), QStringLiteral("@")},
                                FormatCase{ftBoolean, QString(), QString()}}) {
        ExportField field;
        field.name = QStringLiteral("F");
        field.dataType = c.dataType;
        field.displayFormat = c.displayFormat;
        // Only name, type and display format are set. SpreadsheetNumberFormat must work from these
        // alone.
        EXPECT_EQ(SpreadsheetNumberFormat(field), c.expected) << c.displayFormat.toStdString();
    }
}

// The Python that has the Debian readers (python3-dbfread, python3-openpyxl) installed for it.
QString DebianPython()
{
    // Prefers the python3 in /usr/bin and falls back to any python3 on the path. The result is
    // empty if neither exists.
    const QString system = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    return system.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("python3")) : system;
}

// A value as the readers give it: whole numbers, floating numbers, yes/no, dates as
// "YYYY-MM-DD", texts; an empty value is null.
QJsonValue Comparable(const ExportField& field, const QVariant& stored)
{
    // A TField attached to no table, used only to convert the stored value the way the contacts
    // table would.
    TField converter(nullptr, field.name, field.dataType, field.size, TFieldKind::Data);
    const QVariant typed = converter.TypedOf(stored);
    // Both an invalid and a null result become JSON null.
    if (!typed.isValid() || typed.isNull())
        return QJsonValue::Null;
    switch (field.dataType) {
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
        // All three integer types become whole numbers, so an outside reader's int compares equal.
        return typed.toLongLong();
    case ftFloat:
    case ftMoney:
        return typed.toDouble();
    case ftBoolean:
        return typed.toBool();
    case ftDate:
        // A date becomes its ISO text, for example 2003-03-05.
        return typed.toDate().toString(Qt::ISODate);
    default:
        // An empty text counts as null too, so an empty company and a missing one compare the same
        // way.
        return typed.toString().isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(typed.toString());
    }
}

// The rows of a Paradox table (and its ".mb" memos) as pxlib's reader gives them, in the
// readers' form: each field read from the record with pxlib's functions, which tell a null.
QJsonArray ParadoxRows(const QString& path, QStringList* header)
{
    // Returns an empty array if the file won't open, and then header stays untouched.
    QJsonArray rows;
    pxdoc_t* px = PX_new();
    if (PX_open_file(px, QFile::encodeName(path).constData()) != 0) {
        PX_delete(px);
        return rows;
    }
    // pxlib 0.6.8's reader of ".mb" files overruns its stack on opening one: a memo is read
    // from the record, which holds a short one whole and the start of a longer one.
    pxfield_t* columns = PX_get_fields(px);
    // header gets the field names in table order.
    for (int i = 0; i < PX_get_num_fields(px); ++i)
        header->append(QString::fromLatin1(columns[i].px_fname));
    // One buffer the size of a record, reused for every record.
    QByteArray record(PX_get_recordsize(px), '\0');
    for (int r = 0; r < PX_get_num_records(px); ++r) {
        // Reading stops at the first record pxlib can't return, so the row count check then fails.
        if (!PX_get_record(px, r, record.data()))
            break;
        QJsonArray row;
        char* place = record.data();
        // place moves on by each field's length even after a continue, since the step sits in the
        // loop header. The field offsets therefore stay right after a null.
        for (int i = 0; i < PX_get_num_fields(px); place += columns[i].px_flen, ++i) {
            const int length = columns[i].px_flen;
            QJsonValue value = QJsonValue::Null;
            long whole = 0;
            double number = 0;
            char byte = 0;
            char* text = nullptr;
            int size = 0;
            int mod = 0;
            // Paradox marks a null as all zero bytes; pxlib 0.6.8 reads a zero long as the
            // smallest number.
            if (std::all_of(place, place + length, [](char c) { return c == '\0'; })) {
                row.append(QJsonValue::Null);
                continue;
            }
            switch (columns[i].px_ftype) {
            case pxfLong:
                // A getter that returns 0 or less leaves the value null.
                if (PX_get_data_long(px, place, length, &whole) > 0)
                    value = qint64(whole);
                break;
            case pxfLogical:
                if (PX_get_data_byte(px, place, length, &byte) > 0)
                    value = byte != 0;
                break;
            case pxfNumber:
            case pxfCurrency:
                if (PX_get_data_double(px, place, length, &number) > 0)
                    value = number;
                break;
            case pxfDate:
                if (PX_get_data_long(px, place, length, &whole) > 0) {
                    int year = 0, month = 0, day = 0;
                    // The same shift of 1721425 as in the Paradox test before the day count
                    // becomes a date.
                    PX_SdnToGregorian(whole + 1721425, &year, &month, &day);
                    value = QDate(year, month, day).toString(Qt::ISODate);
                }
                break;
            case pxfMemoBLOb:
                // A memo pxlib can return from the record alone arrives as text. pxlib's buffer is
                // released with its own free.
                if (PX_get_data_blob(px, place, length, &mod, &size, &text) > 0 && text) {
                    value = DecodeWindows1252(QByteArray(text, size));
                    px->free(px, text);
                } else {
                    // Too long for the record: its start, then where the ".mb" file holds it and its size.
                    QByteArray start(place, length - 10);
                    if (start.contains('\0'))
                        start.truncate(start.indexOf('\0'));
                    value = QJsonObject{{QStringLiteral("start"), DecodeWindows1252(start)},
                                        {QStringLiteral("size"), qFromLittleEndian<qint32>(place + length - 6)}};
                }
                break;
            default:
                if (PX_get_data_alpha(px, place, length, &text) > 0 && text) {
                    // The alpha value comes back zero-terminated, so QByteArray reads it up to the
                    // first zero byte.
                    value = DecodeWindows1252(QByteArray(text));
                    px->free(px, text);
                }
            }
            row.append(value);
        }
        rows.append(row);
    }
    PX_close(px);
    PX_delete(px);
    return rows;
}

// For each format and option set, writes all contacts and compares what an outside reader finds
// with the administration's values read by plain SQL. The header must match, and every cell must
// equal the stored value after the changes that format makes to text.
TEST_F(ExportWriterTest, IndependentReadersFindTheAdministrationsValuesAndTypes)
{
    const QString python = DebianPython();
    // Without python3 the whole test is skipped, the Paradox case included.
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed: the CSV, dBase and spreadsheet files can't be read back by Python";
    const QStringList flat = {QStringLiteral("nummer"), QStringLiteral("Name"), QStringLiteral("COMPANY"),
                              QStringLiteral("Zip"), QStringLiteral("Place"), QStringLiteral("Birthday"),
                              QStringLiteral("C_CHANGED"), QStringLiteral("C_VAT")};
    const QStringList withNotes = flat + QStringList{QStringLiteral("Notes")};
    // The date pattern and the word for true come from the fields' display settings, so the CSV
    // reader can parse what the writer printed. The word for true is the part of displayValues
    // before its first ';'.
    const QString date = Fields({QStringLiteral("Birthday")}).first().displayFormat;
    const QString yes = Fields({QStringLiteral("C_CHANGED")}).first().displayValues.section(QLatin1Char(';'), 0, 0);
    // dd, mm and yyyy become %d, %m and %Y for Python. For example, dd/mm/yyyy becomes %d/%m/%Y.
    const QString pythonDate = QString(date).replace(QStringLiteral("dd"), QStringLiteral("%d"))
                                   .replace(QStringLiteral("mm"), QStringLiteral("%m"))
                                   .replace(QStringLiteral("yyyy"), QStringLiteral("%Y"));
    struct ReaderCase
    {
        const char* what;
        ExportFormat format;
        ExportEncoding encoding;
        int separator;
        int qualifier;
        QStringList fields;
        const char* file;
    };
    // Separator and qualifier are indexes that SeparatorText and QualifierText turn into the
    // characters passed to the script. dBase and Paradox use Windows-1252, while the two UTF-8 CSV
    // cases and xlsx test the other path.
    const QList<ReaderCase> cases = {
        {"csv cp1252 ';' double quote", ExportFormat::Delimited, ExportEncoding::Windows1252, 0, 0, flat, "c.csv"},
        {"csv utf-8 ',' single quote", ExportFormat::Delimited, ExportEncoding::Utf8, 1, 1, flat, "c.csv"},
        {"csv utf-8 '|' none", ExportFormat::Delimited, ExportEncoding::Utf8, 3, 2, flat, "c.csv"},
        {"dBase by dbfread", ExportFormat::DBase, ExportEncoding::Windows1252, 0, 0, withNotes, "c.dbf"},
        {"Paradox by pxlib", ExportFormat::Paradox, ExportEncoding::Windows1252, 0, 0, withNotes, "c.db"},
        {"xlsx by openpyxl", ExportFormat::Spreadsheet, ExportEncoding::Utf8, 0, 0, withNotes, "c.xlsx"},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<ExportField> fields = Fields(c.fields);
        ExportOptions options;
        options.format = c.format;
        options.encoding = c.encoding;
        options.separator = c.separator;
        options.qualifier = c.qualifier;
        const QString path = out.file(QString::fromLatin1(c.file));
        ExportOutcome outcome;
        QString error;
        ASSERT_TRUE(WriteExport(*dm.Database(), AllContacts(), fields, options, path, &outcome, &error)) << error.toStdString();

        QStringList header;
        QJsonArray rows;
        // Paradox is read in this process by ParadoxRows. Every other format goes to the read-back
        // script, which prints JSON with a header and rows.
        if (c.format == ExportFormat::Paradox) {
            rows = ParadoxRows(path, &header);
        } else {
            QStringList arguments = {QStringLiteral(QUILLON_READ_BACK_SCRIPT)};
            if (c.format == ExportFormat::Delimited) {
                QString types;
                // One letter per column tells the script how to turn CSV text back into a value: i
                // whole number, f decimal, d date, b boolean, s text. The script also gets the
                // decimal separator, the date pattern and the word for true.
                for (const ExportField& field : fields)
                    types += field.dataType == ftInteger || field.dataType == ftSmallint || field.dataType == ftAutoInc ? u'i'
                             : field.dataType == ftFloat || field.dataType == ftMoney                                 ? u'f'
                             : field.dataType == ftDate                                                                ? u'd'
                             : field.dataType == ftBoolean                                                             ? u'b'
                                                                                                                       : u's';
                arguments << QStringLiteral("csv") << path
                          << (c.encoding == ExportEncoding::Utf8 ? QStringLiteral("utf-8-sig") : QStringLiteral("cp1252"))
                          << SeparatorText(c.separator) << QualifierText(c.qualifier) << types << DecimalSeparator()
                          << pythonDate << yes;
            } else {
                arguments << (c.format == ExportFormat::DBase ? QStringLiteral("dbf") : QStringLiteral("xlsx")) << path;
            }
            QProcess reader;
            reader.start(python, arguments);
            // The script gets up to 60 seconds. A non-zero exit fails with its stderr.
            ASSERT_TRUE(reader.waitForFinished(60000));
            const QByteArray standardError = reader.readAllStandardError();
            ASSERT_EQ(reader.exitCode(), 0) << standardError.toStdString();
            const QJsonObject read = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
            for (const QJsonValue& name : read.value(QStringLiteral("header")).toArray())
                header.append(name.toString());
            rows = read.value(QStringLiteral("rows")).toArray();
        }
        // dBase names are shortened to ten characters, so the expected header comes from
        // DbaseFieldNames. The other formats keep the column names.
        const QStringList expectedHeader = c.format == ExportFormat::DBase ? DbaseFieldNames(fields) : c.fields;
        EXPECT_EQ(header, expectedHeader);

        // The administration's values, read by plain SQL in the export's order.
        QStringList quoted;
        // Each column name is quoted as an identifier before it goes into the SELECT.
        for (const QString& name : c.fields)
            quoted.append(QuoteIdentifier(name));
        auto db = fixture.OpenDatabase();
        QList<QVariantList> stored;
        // The same nummer order as AllContacts, so exported and stored rows line up one to one.
        TStatement query(db->statements(), QStringLiteral("SELECT ") + quoted.join(QLatin1Char(',')) + QStringLiteral(" FROM Adressen ORDER BY nummer"));
        ASSERT_TRUE(query.ok());
        while (query.nextRow()) {
            QVariantList values;
            for (int i = 0; i < c.fields.size(); ++i)
                values.append(query.column(i));
            stored.append(values);
        }
        ASSERT_EQ(rows.size(), stored.size());
        for (int r = 0; r < stored.size(); ++r) {
            const QJsonArray row = rows.at(r).toArray();
            // Each row must have exactly one value per exported field.
            ASSERT_EQ(row.size(), fields.size()) << "row " << r;
            for (int i = 0; i < fields.size(); ++i) {
                QJsonValue expected = Comparable(fields.at(i), stored.at(r).value(i));
                // Dates are already compared as ISO text and are left alone.
                if (expected.isString() && fields.at(i).dataType != ftDate) {
                    QString text = expected.toString();
                    // What each format does to a text, as documented: the code page, the field's width, the
                    // sheet's line breaks.
                    if (c.encoding == ExportEncoding::Windows1252 || c.format == ExportFormat::DBase || c.format == ExportFormat::Paradox)
                        text = DecodeWindows1252(EncodeWindows1252(text));
                    if (c.format == ExportFormat::DBase)
                        text = DecodeWindows1252(EncodeWindows1252(text).left(fields.at(i).dataType == ftText ? fields.at(i).size : 254));
                    if (c.format == ExportFormat::Paradox && fields.at(i).dataType == ftText)
                        text = text.left(fields.at(i).size);
                    if (c.format == ExportFormat::Spreadsheet || c.format == ExportFormat::Delimited)
                        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                    expected = text;
                }
                QJsonValue actual = row.at(i);
                // A Paradox memo too long for the record arrives as an object with size and start.
                // The size must equal the expected text's Windows-1252 byte count, 300 for 102's
                // notes. The start must begin those bytes and hold at least 40 characters.
                if (actual.isObject() && expected.isString()) {
                    const QJsonObject memo = actual.toObject();
                    const QByteArray bytes = EncodeWindows1252(expected.toString());
                    EXPECT_EQ(memo.value(QStringLiteral("size")).toInt(), bytes.size());
                    EXPECT_TRUE(bytes.startsWith(EncodeWindows1252(memo.value(QStringLiteral("start")).toString())));
                    EXPECT_GE(memo.value(QStringLiteral("start")).toString().size(), 40);
                    continue;
                }
                const QString where = QStringLiteral("row %1 %2").arg(r).arg(fields.at(i).name);
                // Decimals compare within 1e-9, since a trip through text or a float may not give
                // back the exact double. Integers must match exactly.
                if (expected.isDouble() && actual.isDouble() && fields.at(i).dataType != ftInteger) {
                    EXPECT_NEAR(actual.toDouble(), expected.toDouble(), 1e-9) << where.toStdString();
                } else {
                    EXPECT_TRUE(actual == expected)
                        << where.toStdString() << " read " << QJsonDocument(QJsonArray{actual}).toJson(QJsonDocument::Compact).toStdString()
                        << " expected " << QJsonDocument(QJsonArray{expected}).toJson(QJsonDocument::Compact).toStdString();
                }
            }
        }
    }
}

// A display that asks to stop at its first look.
class StoppingDisplay : public ProgressDisplay
{
public:
    void Show(const QString&, int) override {}
    void SetPosition(int) override {}
    void Step() override {}
    // Every call asks to stop, so an export that checks even once ends as stopped.
    bool StopRequested() const override { return true; }
    void Hide() override {}
};

// For each of the five formats, a stopped export and an export into a folder that doesn't exist
// must both fail and leave no file. A stopped export must also leave the earlier file's bytes
// unchanged.
TEST_F(ExportWriterTest, AFailedOrStoppedExportLeavesNoFileAndTheOldOneWhole)
{
    auto db = fixture.OpenDatabase();
    ASSERT_TRUE(db->Transaction());
    for (int i = 0; i < 1200; ++i)
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, Name) VALUES (?, 'Row')"), {1000 + i}));
    ASSERT_TRUE(db->Commit());
    db.reset();
    const QList<ExportField> fields = Fields({QStringLiteral("Name")});
    for (const ExportFormat format : {ExportFormat::Delimited, ExportFormat::FixedWidth, ExportFormat::DBase, ExportFormat::Paradox,
                                      ExportFormat::Spreadsheet}) {
        ExportOptions options;
        options.format = format;
        const QString path = out.file(QStringLiteral("old.out"));
        // The target already exists and holds the bytes 'old'.
        ASSERT_TRUE(SaveBytesAtomically(path, "old"));
        StoppingDisplay stopping;
        // The progress display is global. It is reset right after the call so later writes in this
        // test aren't stopped.
        SetProgressDisplay(&stopping);
        ExportOutcome outcome;
        QString error;
        EXPECT_FALSE(WriteExport(*dm.Database(), AllContacts(), fields, options, path, &outcome, &error));
        SetProgressDisplay(nullptr);
        // outcome.stopped tells a stop apart from a failure.
        EXPECT_TRUE(outcome.stopped);
        EXPECT_EQ(Bytes(path), QByteArray("old"));
        // No temporary file is left either: the folder lists only old.out.
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("old.out")});
        // An unwritable place: the reason, and no file.
        const QString nowhere = out.file(QStringLiteral("missing/folder/c.out"));
        EXPECT_FALSE(WriteExport(*dm.Database(), AllContacts(), fields, options, nowhere, &outcome, &error));
        // The error text names the file that could not be written.
        EXPECT_TRUE(error.contains(QStringLiteral("c.out"))) << error.toStdString();
        EXPECT_FALSE(QFile::exists(nowhere));
    }
    ExportOutcome outcome;
    QString error;
    // An export with no fields at all is refused before anything is written, with the translated
    // message for an empty selection.
    EXPECT_FALSE(WriteExport(*dm.Database(), AllContacts(), {}, ExportOptions(), out.file(QStringLiteral("x")), &outcome, &error));
    EXPECT_EQ(error, Translate(NL("Er is niets geselecteerd!")));
}

// Exports only the changed contacts, then clears the change marks of exactly the keys the export
// returned.
TEST_F(ExportWriterTest, ChangedOnlyExportClearsJustTheExportedMarks)
{
    const QList<ExportField> fields = Fields({QStringLiteral("nummer")});
    ExportOptions options;
    // No names and no qualifier, so each line of c.txt is a bare nummer for Exported to read.
    options.fieldNames = false;
    options.qualifier = 2;
    const ExportSource changed = AllContacts(true);
    ExportOutcome outcome;
    QString error;
    ASSERT_TRUE(WriteExport(*dm.Database(), changed, fields, options, out.file(QStringLiteral("c.txt")), &outcome, &error));
    EXPECT_EQ(Exported(2), QStringList({QStringLiteral("101"), QStringLiteral("103")}));
    // outcome.keys holds the key values of the written rows in export order. These are the only
    // rows ClearChangeMarks may touch.
    EXPECT_EQ(outcome.keys, QVariantList({101, 103}));
    // A contact changed after the file was written keeps its mark.
    ASSERT_TRUE(dm.Database()->Exec(QStringLiteral("UPDATE Adressen SET C_CHANGED = 1 WHERE nummer = 102")));
    // changed.keyColumn names the column the keys belong to, so the update matches only rows 101
    // and 103.
    ASSERT_TRUE(ClearChangeMarks(*dm.Database(), QStringLiteral("Adressen"), changed.keyColumn, outcome.keys, &error));
    // 102, marked after the file was written, is the only contact left marked.
    EXPECT_EQ(dm.Database()->Scalar(QStringLiteral("SELECT group_concat(nummer) FROM Adressen WHERE C_CHANGED = 1")).toString(),
              QStringLiteral("102"));
}

// List 2 must select just the two contacts whose LISTS was set to '01'. The sort column is used
// only when the table has a column of that name.
TEST_F(ExportWriterTest, ExportQueryTakesTheActiveListAndAKnownSortColumnOnly)
{
    ASSERT_TRUE(dm.Database()->Exec(QStringLiteral("UPDATE Adressen SET LISTS = '01' WHERE nummer IN (101, 103)")));
    const QList<ExportField> fields = Fields({QStringLiteral("Place")});
    ExportOptions options;
    options.fieldNames = false;
    options.qualifier = 2;
    struct QueryCase
    {
        int list;
        QString sort;
        QStringList places;
    };
    // Sorting by Place puts Antwerpen before New York. Sorting by nummer puts 101 (New York)
    // first.
    for (const QueryCase& c : {QueryCase{2, QStringLiteral("Place"), {QStringLiteral("Antwerpen"), QStringLiteral("New York")}},
                               QueryCase{2, QStringLiteral("nummer"), {QStringLiteral("New York"), QStringLiteral("Antwerpen")}},
                               // A column the table lacks sorts nothing and runs nothing.
                               QueryCase{2, QStringLiteral("Place\"; DROP TABLE Adressen; --"),
                                         {QStringLiteral("New York"), QStringLiteral("Antwerpen")}}}) {
        // list, sort column and changed-only flag go into TableExportQuery. Its source is written
        // like any other.
        const ExportSource source = TableExportQuery(*dm.Database(), QStringLiteral("Adressen"), c.list, c.sort, false);
        ExportOutcome outcome;
        QString error;
        ASSERT_TRUE(WriteExport(*dm.Database(), source, fields, options, out.file(QStringLiteral("c.txt")), &outcome, &error))
            << error.toStdString();
        EXPECT_EQ(Exported(), c.places) << c.sort.toStdString();
    }
    // The table still exists, so the odd sort text was not run as SQL.
    EXPECT_TRUE(dm.Database()->TableExists(QStringLiteral("Adressen")));
}

} // namespace
