/*
 * Tests the CSV reader: guessing separator and qualifier from the first lines, counting and
 * splitting fields, naming fields, and reading whole files through TCsvSource. Each file test
 * writes its bytes into one in.csv of a TestFolder, opens it, then pulls records with Next.
 * ReadAll joins each record's values with "|", so a record compares as one string. The file tests
 * cover records spread over lines, encoding from a byte order mark or the whole file, bad files
 * that must give a message, and the record count against the records read.
 */
#include "intake/csvsource.h"

#include "common/testfolder.h"

#include <gtest/gtest.h>

#include <QStringEncoder>

namespace {

QStringList ReadAll(TCsvSource& source)
{
    QStringList records;
    QVariantList values;
    while (source.Next(&values)) {
        QStringList texts;
        for (const QVariant& v : values)
            texts.append(v.toString());
        records.append(texts.join(u'|'));
    }
    return records;
}

} // namespace

TEST(CsvGuess, SeparatorAndQualifierFromTheFirstLines)
{
    const struct
    {
        QStringList lines;
        QChar separator;
        QChar qualifier;
    } cases[] = {
        // four ";" and two "," on every line: the ";" comes first in the list
        {{"a;b,c;d;e,f;g", "1;2,3;4;5,6;7", "x;y,z;u;v,w;q"}, u';', u'"'},
        {{"\"a\",\"b\",\"c\"", "1,2,3", "4,5,6"}, u',', u'"'},
        {{"'a'|'b'|'c'", "1|2|3", "4|5|6"}, u'|', u'\''},
        // once on line 1 is not enough; unequal counts on line 2 rule a candidate out
        {{"a;b", "1;2", "3;4"}, u' ', u'"'},
        {{"a;b;c#d#e", "1;2#3#4", "x;y;z#1#2"}, u'#', u'"'},
        // a missing line counts as empty, so nothing fits
        {{"a;b;c"}, u' ', u'"'},
        // a spreadsheet's export: no quote on the header, a quoted separator further down
        {{"naam;straat;plaats", "Peeters;\"Kerkstraat 1; bus 3\";Gent", "Claes;Markt 2;Brugge"}, u';', u'"'},
        {{"naam;firma;plaats", "Claes;\"Caf\u00e9 \"\"De Zwaan\"\"\";Gent", "Peeters;x;y"}, u';', u'"'},
    };
    // A case that fits no candidate expects a space separator and a double-quote qualifier.
    for (const auto& c : cases) {
        const CsvOptions guess = GuessCsvOptions(c.lines);
        EXPECT_EQ(guess.separator, c.separator) << c.lines.first().toStdString();
        EXPECT_EQ(guess.qualifier, c.qualifier) << c.lines.first().toStdString();
    }
}

TEST(CsvFields, CountFollowsTheQualifierRule)
{
    const struct
    {
        const char* line;
        QChar separator;
        QChar qualifier;
        int count;
    } cases[] = {
        {"a;b;c", u';', u'"', 3},
        {"a;b;c;", u';', u'"', 3},  // ends with the separator: one fewer than "a;b;c;d"
        {"a;b;c;d", u';', u'"', 4},
        {"  a;b  ", u';', u'"', 2},
        {"\"Peeters; Jan\";b", u';', u'"', 2},
        {"\"say \"\"a;b\"\"\";c", u';', u'"', 2},
        {"\"a;b\";c", u';', QChar(), 3},         // without a qualifier every separator counts
        {"x\"a;b\";c", u';', u'"', 3},           // a qualifier inside a field is a plain character
        {"\"first name\" \"last name\" age", u' ', u'"', 3},
        {"", u';', u'"', 0},
    };
    // The empty line has no fields, and a trailing separator adds no field: "a;b;c;" gives 3.
    for (const auto& c : cases)
        EXPECT_EQ(CsvFieldCount(QString::fromUtf8(c.line), c.separator, c.qualifier), c.count) << c.line;
}

TEST(CsvFields, SplitKeepsQualifiedSeparatorsAndDoubledQualifiers)
{
    const struct
    {
        const char* record;
        QChar qualifier;
        QStringList pieces;
    } cases[] = {
        {"\"Peeters, Jan\",Gent,9000", u'"', {"Peeters, Jan", "Gent", "9000"}},
        {"\"He said \"\"hi\"\"\",x", u'"', {"He said \"hi\"", "x"}},
        {"\"\",,\"\"\"\"", u'"', {"", "", "\""}},
        {"\"two\nlines\",x", u'"', {"two\nlines", "x"}},
        {"'it''s',b", u'\'', {"it's", "b"}},
        {"5\" pipe,b", u'"', {"5\" pipe", "b"}},
        {"\"a,b\",c", QChar(), {"\"a", "b\"", "c"}},
        {"\"closed\"tail,b", u'"', {"closedtail", "b"}},
        {"\"unterminated,b", u'"', {"unterminated,b"}},
    };
    // All cases split on ",". A field that closes its qualifier and goes on keeps the rest
    // ("closedtail"). An unterminated one takes the rest of the record as one piece.
    for (const auto& c : cases)
        EXPECT_EQ(SplitCsvRecord(QString::fromUtf8(c.record), u',', c.qualifier), c.pieces) << c.record;
}

TEST(CsvFields, NamesFromTheHeaderOrNumbered)
{
    CsvOptions options;
    options.separator = u';';
    options.headerRow = true;
    // Qualifiers are removed from the header names, and the trailing ";" adds no empty name.
    EXPECT_EQ(CsvFieldNames(u"\"Naam\";\"Adres\";Plaats;", options), QStringList({"Naam", "Adres", "Plaats"}));
    options.headerRow = false;
    // Without a header row, names are numbered from 1, one for each field of the given line.
    EXPECT_EQ(CsvFieldNames(u"x;y", options), QStringList({"Veld1", "Veld2"}));
}

class CsvFileTest : public ::testing::Test
{
protected:
    // Each call overwrites the same in.csv and returns its full path.
    QString Write(const QByteArray& bytes)
    {
        folder.write(QStringLiteral("in.csv"), bytes);
        return folder.file(QStringLiteral("in.csv"));
    }
    TestFolder folder;
};

TEST_F(CsvFileTest, RecordsSpanLineBreaksInsideQualifiedFields)
{
    const QString file = Write("naam;adres;notitie\r\n"
                               "\"Peeters; Jan\";\"Kerkstraat 1\r\nbus 3\";a<br>b\r\n"
                               "\r\n"
                               "Janssens;\"Markt \"\"2\"\"\";\r\n"
                               "Claes;Dorp 4;last");
    CsvOptions options;
    options.headerRow = true;
    TCsvSource source(file, options);
    QString error;
    ASSERT_TRUE(source.Open(&error)) << error.toStdString();
    EXPECT_EQ(source.FieldNames(), QStringList({"naam", "adres", "notitie"}));
    // Three records, though the file has six physical lines: one record spans two lines and a
    // blank line holds none.
    EXPECT_EQ(source.RecordCount(), 3);
    QVariantList values;
    ASSERT_TRUE(source.Next(&values));
    // The CRLF inside the qualified field is kept as it is, while "<br>" in an unqualified field
    // becomes "\n".
    EXPECT_EQ(values, QVariantList({"Peeters; Jan", "Kerkstraat 1\r\nbus 3", "a\nb"}));
    EXPECT_EQ(source.SourceRow(), 2);
    ASSERT_TRUE(source.Next(&values));
    EXPECT_EQ(values, QVariantList({"Janssens", "Markt \"2\"", ""}));
    EXPECT_EQ(source.SourceRow(), 5);  // the blank line holds no record
    ASSERT_TRUE(source.Next(&values));
    EXPECT_EQ(values, QVariantList({"Claes", "Dorp 4", "last"}));
    EXPECT_FALSE(source.Next(&values));
    EXPECT_TRUE(source.Error().isEmpty());
}

TEST_F(CsvFileTest, EncodingFromTheMarkOrTheWholeFile)
{
    const QString text = QStringLiteral("Élodie;€ 5;Liège\n");
    const auto encode = [&](QStringConverter::Encoding encoding) {
        QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
        return QByteArray(encoder.encode(text));
    };
    // Valid UTF-8 up to 200 kB, then one Windows-1252 byte: the whole file is Windows-1252.
    QByteArray lateLatin = QByteArray("x;y;z\n").repeated(40000) + "caf\xE9;b;c\n";
    const QString record = QStringLiteral("Élodie|€ 5|Liège");
    const struct
    {
        const char* name;
        QByteArray bytes;
        TextEncoding encoding;
        QString first;
        QString last;
    } cases[] = {
        {"utf-8 mark", encode(QStringConverter::Utf8), TextEncoding::Utf8, record, record},
        {"utf-16le mark", encode(QStringConverter::Utf16LE), TextEncoding::Utf16LE, record, record},
        {"utf-16be mark", encode(QStringConverter::Utf16BE), TextEncoding::Utf16BE, record, record},
        {"utf-8", text.toUtf8(), TextEncoding::Utf8, record, record},
        {"windows-1252", QByteArray("\xC9lodie;\x80 5;Li\xE8ge\r\n"), TextEncoding::Windows1252, record, record},
        {"late windows-1252", lateLatin, TextEncoding::Windows1252, QStringLiteral("x|y|z"), QStringLiteral("café|b|c")},
    };
    // Default options, so encoding, separator and qualifier come from the reader's own choices.
    for (const auto& c : cases) {
        CsvOptions options;
        TCsvSource source(Write(c.bytes), options);
        ASSERT_TRUE(source.Open(nullptr)) << c.name;
        EXPECT_EQ(source.Encoding(), c.encoding) << c.name;
        const QStringList records = ReadAll(source);
        ASSERT_FALSE(records.isEmpty()) << c.name;
        EXPECT_EQ(records.first(), c.first) << c.name;
        EXPECT_EQ(records.last(), c.last) << c.name;
    }
    // Only the first three of four lines are returned, decoded as Windows-1252 and without line
    // ends: \xC9 \xE9 gives "Éé".
    EXPECT_EQ(PreviewCsvLines(Write("\xC9\xE9n;twee\r\nb\r\nc\r\nd\r\n")), QStringList({"Één;twee", "b", "c"}));
}

TEST_F(CsvFileTest, BadFilesGiveAMessage)
{
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"blank lines only", QByteArray("\r\n  \r\n")},
        {"binary", QByteArray("PK\x03\x04\x00\x00\x14\x00", 8) + QByteArray(5000, '\x01')},
        {"endless line", QByteArray("a;b\n") + QByteArray(TCsvSource::MaxRecordLength + 10, 'x')},
        {"endless qualified field", QByteArray("\"a") + QByteArray(TCsvSource::MaxRecordLength + 10, '\n')},
    };
    for (const auto& c : cases) {
        CsvOptions options;
        options.headerRow = true;
        TCsvSource source(Write(c.bytes), options);
        QString error;
        EXPECT_FALSE(source.Open(&error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}

TEST_F(CsvFileTest, HeaderOnlyHasFieldsAndNoRecords)
{
    CsvOptions options;
    options.headerRow = true;
    TCsvSource source(Write("a;b;c\r\n"), options);
    ASSERT_TRUE(source.Open(nullptr));
    // A header alone gives fields but zero records.
    EXPECT_EQ(source.RecordCount(), 0);
    EXPECT_TRUE(ReadAll(source).isEmpty());
}

TEST_F(CsvFileTest, TheRecordsCountedAreTheRecordsRead)
{
    const struct
    {
        const char* name;
        QByteArray bytes;
        QStringList lastRecord;
    } cases[] = {
        // The file ends inside a UTF-8 character: not UTF-8, the byte is "Þ", not dropped.
        {"cut-off character at the end", "a;b\r\nx;y\r\n\xDE", {"\u00DE", ""}},
        {"cut-off character after text", "a;b\r\nx;caf\xC3", {"x", "caf\u00C3"}},
        // A line of a no-break space is no blank line in either encoding.
        {"no-break space alone", "a;b\r\ncaf\xE9;1\r\n\xA0\r\n", {"\u00A0", ""}},
        {"the fuzzer's finding", "\"a\n\"1\xB3jips;2\";\"(x\r\ny\"\n\r\ny\"\n\xDE", {"\u00DE"}},
    };
    for (const auto& c : cases) {
        CsvOptions options;
        // With "'" as qualifier, the double quotes in these files are plain characters.
        options.qualifier = u'\'';
        TCsvSource source(Write(c.bytes), options);
        QString error;
        ASSERT_TRUE(source.Open(&error)) << c.name << error.toStdString();
        // Every case holds a byte that is not valid UTF-8, so each file is read as Windows-1252.
        EXPECT_EQ(source.Encoding(), TextEncoding::Windows1252) << c.name;
        QVariantList values;
        QStringList last;
        qint64 records = 0;
        while (source.Next(&values)) {
            ++records;
            last.clear();
            for (const QVariant& value : values)
                last.append(value.toString());
        }
        // The count from Open must equal the records Next returns, and the last record must keep
        // the trailing byte.
        EXPECT_EQ(records, source.RecordCount()) << c.name;
        EXPECT_EQ(last, c.lastRecord) << c.name;
    }
}
