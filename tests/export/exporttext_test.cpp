/*
 * Tests TextExportLines, which turns records into delimited or fixed-width text lines, and the
 * options record that stores the export choices. Builders make fields with a type, width and
 * yes/no captions, and delimited options from a separator and qualifier index. Table-driven cases
 * check header and record lines, widths by type and the preview. ExpectBytesAreEncodedRecordLines
 * checks that AppendRecordBytes, working on raw stored values, gives the same bytes as RecordLine
 * on the converted values passed through Encoded, for both encodings and every separator and
 * qualifier.
 */
#include "export/exportoptions.h"
#include "export/exporttext.h"

#include "data/engine/engine_rawvalue.h"
#include "data/engine/field.h"
#include "foundation/numbers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

ExportField Field(const char* name, int type, int size = 0, const QString& captions = QString())
{
    ExportField field;
    field.name = QString::fromUtf8(name);
    field.dataType = type;
    field.size = size;
    field.displayValues = captions;
    return field;
}

ExportOptions Delimited(int separator, int qualifier, bool names = true)
{
    ExportOptions options;
    options.separator = separator;
    options.qualifier = qualifier;
    options.fieldNames = names;
    return options;
}

QString Decimal(const char* text)
{
    // Expected numbers use DecimalSeparator, so the cases hold whatever separator the locale
    // gives.
    return QString::fromUtf8(text).replace(QLatin1Char('.'), DecimalSeparator());
}

// One table row: the options, fields and values with the expected header and record line; an empty
// header goes with field names turned off.
struct LineCase
{
    const char* what;
    ExportOptions options;
    QList<ExportField> fields;
    QVariantList values;
    QString header;
    QString line;
};

TEST(TextExportLinesTest, DelimitedLinesKeepTheirColumns)
{
    const QList<ExportField> nameAndMoney = {Field("Name", ftText, 40), Field("Total", ftMoney)};
    const QList<ExportField> twoTexts = {Field("Name", ftText, 40), Field("Place name", ftText, 40)};
    // Separator index 0 is a semicolon, 1 a comma, 3 a bar and 10 a blank; qualifier 0 is a double
    // quote, 1 a single quote and 2 none, as the expected lines show.
    const QList<LineCase> cases = {
        {"semicolon and double quotes, money with two decimals", Delimited(0, 0), nameAndMoney,
         {QStringLiteral("Smith"), 12.5}, QStringLiteral("\"Name\";\"Total\""),
         QStringLiteral("\"Smith\";\"") + Decimal("12.50") + QStringLiteral("\"")},
        {"blank and no qualifier: blanks become _", Delimited(10, 2), twoTexts,
         {QStringLiteral("New York"), QStringLiteral("Big Apple")}, QStringLiteral("Name Place_name"),
         QStringLiteral("New_York Big_Apple")},
        {"a line break becomes <br>", Delimited(3, 0, false), twoTexts,
         {QStringLiteral("two\r\nlines"), QStringLiteral("a\nb")}, QString(),
         QStringLiteral("\"two<br>lines\"|\"a<br>b\"")},
        {"the qualifier inside a value is doubled", Delimited(1, 1, false), twoTexts,
         {QStringLiteral("O'Brien"), QStringLiteral("x")}, QString(), QStringLiteral("'O''Brien','x'")},
        {"without a qualifier, a value holding the separator is quoted", Delimited(1, 2, false), twoTexts,
         {QStringLiteral("Janssens, Piet"), QStringLiteral("Gent")}, QString(),
         QStringLiteral("\"Janssens, Piet\",Gent")},
        {"without a qualifier, a double quote is quoted and doubled", Delimited(0, 2, false), twoTexts,
         {QStringLiteral("De \"Kroon\""), QStringLiteral("Gent")}, QString(), QStringLiteral("\"De \"\"Kroon\"\"\";Gent")},
        {"a value that can't be read is a blank", Delimited(3, 2, false), twoTexts, {QVariant(), QStringLiteral("x")},
         QString(), QStringLiteral(" |x")},
        {"floating values keep up to six decimals", Delimited(0, 2, false),
         {Field("Rate", ftFloat), Field("Round", ftFloat)}, {40.3399, 3.0}, QString(),
         Decimal("40.3399") + QStringLiteral(";") + Decimal("3.00")},
    };
    for (const LineCase& c : cases) {
        const TextExportLines lines(c.fields, c.options);
        EXPECT_EQ(lines.HeaderLine(), c.header) << c.what;
        EXPECT_EQ(lines.RecordLine(c.values), c.line) << c.what;
    }
}

TEST(TextExportLinesTest, EverySeparatorAndQualifier)
{
    const QList<ExportField> fields = {Field("A", ftText, 5), Field("B", ftText, 5)};
    const QStringList separators = ExportSeparators();
    // Eleven separators and three qualifiers; every pair is checked on a plain header and record.
    ASSERT_EQ(separators.size(), 11);
    for (int s = 0; s < separators.size(); ++s) {
        for (int q = 0; q < 3; ++q) {
            const QString sep = SeparatorText(s);
            const QString qual = QualifierText(q);
            const TextExportLines lines(fields, Delimited(s, q));
            EXPECT_EQ(lines.HeaderLine(), qual + QStringLiteral("A") + qual + sep + qual + QStringLiteral("B") + qual)
                << s << ' ' << q;
            EXPECT_EQ(lines.RecordLine({QStringLiteral("x"), QStringLiteral("y")}),
                      qual + QStringLiteral("x") + qual + sep + qual + QStringLiteral("y") + qual)
                << s << ' ' << q;
        }
    }
    EXPECT_EQ(SeparatorText(10), QStringLiteral(" "));
    EXPECT_EQ(QualifierText(2), QString());
}

TEST(TextExportLinesTest, FixedWidthsByType)
{
    struct WidthCase
    {
        ExportField field;
        QVariant value;
        int width;
        QString start;
    };
    // Text is cut to its size, so 90001 in a width of 4 gives 9000; integers get 10, floats and
    // money 16, dates 10 written day/month/year, times 8, and a yes/no field 3 with the captions
    // Ja;Nee or 5, the width of False, without.
    const QList<WidthCase> cases = {
        {Field("Zip", ftText, 4), QStringLiteral("90001"), 4, QStringLiteral("9000")},
        {Field("Count", ftInteger), 42, 10, QStringLiteral("42")},
        {Field("Id", ftAutoInc), 1234567, 10, QStringLiteral("1234567")},
        {Field("Paid", ftBoolean, 0, QStringLiteral("Ja;Nee")), 0, 3, QStringLiteral("Nee")},
        {Field("Paid", ftBoolean), 0, 5, QStringLiteral("False")},
        {Field("Rate", ftFloat), 2.5, 16, Decimal("2.50")},
        {Field("Total", ftMoney), 12.5, 16, Decimal("12.50")},
        {Field("Born", ftDate), QStringLiteral("2003-03-05"), 10, QStringLiteral("05/03/2003")},
        {Field("At", ftTime), QStringLiteral("09:30:00"), 8, QStringLiteral("09:30:00")},
        {Field("Empty", ftText, 3), QVariant(), 3, QStringLiteral("   ")},
    };
    ExportOptions fixed;
    fixed.format = ExportFormat::FixedWidth;
    for (const WidthCase& c : cases) {
        EXPECT_EQ(FixedWidthOf(c.field), c.width) << c.field.name.toStdString();
        const QString line = TextExportLines({c.field}, fixed).RecordLine({c.value});
        // Each line is the field's width plus one character.
        EXPECT_EQ(line.size(), c.width + 1) << c.field.name.toStdString();
        EXPECT_TRUE(line.startsWith(c.start)) << c.field.name.toStdString() << ": " << line.toStdString();
    }
    // Two fields on one line, no header.
    const TextExportLines two({Field("A", ftText, 3), Field("B", ftText, 2)}, fixed);
    EXPECT_EQ(two.HeaderLine(), QString());
    // ab is padded to 3, and a\nb is cut to the 2 characters a and <, because the line break
    // becomes <br> before the cut.
    EXPECT_EQ(two.RecordLine({QStringLiteral("ab"), QStringLiteral("a\nb")}), QStringLiteral("ab  a<b"));
}

TRawValue RawText(const char* utf8)
{
    TRawValue value;
    value.kind = TRawValue::Text;
    // The view points at the caller's bytes, so the literal must outlive the value.
    value.bytes = QByteArrayView(utf8, qsizetype(std::strlen(utf8)));
    return value;
}

TRawValue RawInteger(qint64 number)
{
    TRawValue value;
    value.kind = TRawValue::Integer;
    value.integer = number;
    return value;
}

TRawValue RawReal(double number)
{
    TRawValue value;
    value.kind = TRawValue::Real;
    value.real = number;
    return value;
}

// Every line written from the rows' own values is, byte for byte, the record line of the same
// values in the file's encoding: in both encodings, fixed width and every separator and
// qualifier, and again when the date, time and yes/no cells come from what was met before.
void ExpectBytesAreEncodedRecordLines(const QList<ExportField>& fields, const std::vector<std::vector<TRawValue>>& rows)
{
    QList<ExportOptions> choices;
    // Fixed width plus all 33 delimited pairs for each of the two encodings: 68 option sets.
    for (const ExportEncoding encoding : {ExportEncoding::Windows1252, ExportEncoding::Utf8}) {
        ExportOptions fixed;
        fixed.format = ExportFormat::FixedWidth;
        fixed.encoding = encoding;
        choices.append(fixed);
        for (int s = 0; s < ExportSeparators().size(); ++s) {
            for (int q = 0; q < 3; ++q) {
                ExportOptions delimited = Delimited(s, q);
                delimited.encoding = encoding;
                choices.append(delimited);
            }
        }
    }
    for (const ExportOptions& options : choices) {
        // Two separate builders, so nothing one keeps from earlier rows can hide a mismatch in the
        // other.
        const TextExportLines fromBytes(fields, options);
        const TextExportLines fromValues(fields, options);
        // The rows run twice through the same builders, so the second pass meets every value
        // again.
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t r = 0; r < rows.size(); ++r) {
                QVariantList values;
                for (const TRawValue& value : rows.at(r))
                    values.append(value.toVariant());
                QByteArray bytes;
                fromBytes.AppendRecordBytes(rows.at(r), &bytes);
                EXPECT_EQ(bytes, fromValues.Encoded(fromValues.RecordLine(values)))
                    << "row " << r << ", pass " << pass << ", " << ExportOptionsRecord(options).toStdString();
            }
        }
    }
}

// The same for every stored form a field can meet.
TEST(TextExportLinesTest, LinesFromStoredBytesAreTheEncodedRecordLines)
{
    // One field of each stored kind, with a Name width of 8 so longer texts are cut.
    const QList<ExportField> fields = {Field("Name", ftText, 8), Field("Notes", ftMemo), Field("Count", ftInteger),
                                       Field("Total", ftMoney), Field("Rate", ftFloat), Field("Born", ftDate),
                                       Field("At", ftTime), Field("Paid", ftBoolean, 0, QStringLiteral("Ja;Nee"))};
    static const char invalidUtf8[] = "ab\xC3(";
    TRawValue blob;
    blob.kind = TRawValue::Blob;
    blob.bytes = QByteArrayView("\x01\x02", 2);
    // Rows of nulls, of empty texts, of texts holding separators, quotes and line breaks, of
    // values stored in another kind than the field's, of unreadable dates and numbers, and of a
    // blob in a memo.
    const std::vector<std::vector<TRawValue>> rows = {
        {TRawValue(), TRawValue(), TRawValue(), TRawValue(), TRawValue(), TRawValue(), TRawValue(), TRawValue()},
        {RawText(""), RawText(""), RawText(""), RawText(""), RawText(""), RawText(""), RawText(""), RawText("")},
        {RawText("a;b,c|d"), RawText("O'Brien \"de\" Kroon"), RawInteger(-7), RawReal(12.345), RawReal(40.3399),
         RawText("2024-02-29"), RawText("08:30:00"), RawText("TRUE")},
        {RawText("two\r\nlines\nand\rmore"), RawText("x y\n\n"), RawText("12"), RawInteger(5), RawInteger(3),
         RawText("2024-02-29 10:00:00"), RawText("8:30"), RawText("1")},
        {RawText("Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e \xF0\x9F\x8D\xB0"), RawText("\xE2\x82\xAC 5 \xCE\xA9"),
         RawReal(3.7), RawText("1.5"), RawText("n/a"), RawText("garbage"), RawInteger(8), RawInteger(1)},
        {RawInteger(42), RawReal(0.1), RawInteger(1234567890123LL), RawReal(-0.005), RawReal(1e20),
         RawInteger(20240101), RawText("23:59:59"), RawInteger(0)},
        {RawText(invalidUtf8), blob, RawInteger(0), RawReal(0), RawReal(-2.5), RawText("1999-12-31 23:59:59.999+01:00"),
         RawText(""), RawText("false")},
        {RawText("\xC3\xA9t\xC3\xA9"), RawText("\xC3\xA9"), TRawValue(), TRawValue(), TRawValue(),
         RawText("2024-02-29"), RawText("08:30:00"), RawText("TRUE")},
    };
    ExpectBytesAreEncodedRecordLines(fields, rows);
}

// Texts next to the Latin-1 range Windows-1252 shares with Unicode, and broken sequences, on
// their own and among the characters the cell rules change, short and past their width.
TEST(TextExportLinesTest, LinesFromStoredBytesAroundTheLatin1Range)
{
    const QList<ExportField> fields = {Field("Name", ftText, 8), Field("Place", ftText, 4), Field("Notes", ftMemo)};
    // A very long memo text next to short fields that are filled exactly or one past their width.
    const QByteArray longText(70000, 'x');
    const std::vector<std::vector<TRawValue>> rows = {
        {RawText("Belgi\xC3\xAB"), RawText("\xC2\xA0\xC3\xBF"), RawText("Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e")},
        {RawText("\xC2\x80"), RawText("a\xC2\x9F"), RawText("\xC4\x80")},
        {RawText("ab\xC3"), RawText("\xC2("), RawText("\xA9t\xC3\xA9")},
        {RawText("\xC3\xA9;\"a\",'b'\r\n"), RawText("\xC3\xA9 \xC3\xA9|#@/\\*-."), RawText("\xC3\xA9\n\xC3\xA9 x y")},
        {RawText("12345678"), RawText("1234"), RawText(longText.constData())},
        {RawText("123456789"), RawText("12345"), RawText("\x7F\x01\t")},
    };
    ExpectBytesAreEncodedRecordLines(fields, rows);
}

TEST(TextExportLinesTest, PreviewShowsDisplayTexts)
{
    const QList<ExportField> fields = {Field("Name", ftText, 40), Field("Total", ftMoney)};
    // Unlike the exported line, the preview keeps the line break as is, shows money as its plain
    // value and ends each record with a separator.
    EXPECT_EQ(TextExportLines(fields, Delimited(0, 0)).Preview({QStringLiteral("Two\nlines"), 12.5}),
              QStringLiteral("\"Name\";\"Total\"\n\"Two\nlines\";\"12.5\";\n"));
    // A null value shows as _ when blanks are replaced.
    EXPECT_EQ(TextExportLines(fields, Delimited(10, 2, false)).Preview({QStringLiteral("New York"), QVariant()}),
              QStringLiteral("New_York _ \n"));
    ExportOptions fixed;
    fixed.format = ExportFormat::FixedWidth;
    EXPECT_EQ(TextExportLines({Field("Zip", ftText, 4)}, fixed).Preview({QStringLiteral("9000")}),
              QStringLiteral("9000 \n"));
}

TEST(ExportOptionsTest, RecordsReadBackAndDamageGivesDefaults)
{
    ExportOptions csv;
    csv.fieldNames = false;
    csv.qualifier = 2;
    csv.separator = 10;
    csv.encoding = ExportEncoding::Utf8;
    ExportOptions fixed;
    fixed.format = ExportFormat::FixedWidth;
    ExportOptions paradox;
    paradox.format = ExportFormat::Paradox;
    ExportOptions dbase;
    dbase.format = ExportFormat::DBase;
    ExportOptions sheet;
    sheet.format = ExportFormat::Spreadsheet;
    // The default and spreadsheet records differ only in their sixth and ninth fields.
    EXPECT_EQ(ExportOptionsRecord(ExportOptions()), QStringLiteral("FALSE|TRUE|0|3|FALSE|TRUE|FALSE|WINDOWS-1252|FALSE|"));
    EXPECT_EQ(ExportOptionsRecord(sheet), QStringLiteral("FALSE|TRUE|0|3|FALSE|FALSE|FALSE|WINDOWS-1252|TRUE|"));
    EXPECT_TRUE(ExportOptionsRecord(fixed).startsWith(QStringLiteral("TRUE|FALSE|-1|-1|")));
    // Each record read back gives the same format and writes the same record again.
    for (const ExportOptions& options : {csv, fixed, paradox, dbase, sheet}) {
        bool ok = false;
        const ExportOptions read = ParseExportOptions(ExportOptionsRecord(options), &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(read.format, options.format);
        EXPECT_EQ(ExportOptionsRecord(read), ExportOptionsRecord(options));
    }
    // Stored before the encoding was added: Windows-1252.
    bool ok = false;
    // A record of seven fields is still read: the third field holds the qualifier and the fourth
    // the separator, so 1|0 gives qualifier 1 and separator 0.
    const ExportOptions old = ParseExportOptions(QStringLiteral("FALSE|FALSE|1|0|FALSE|TRUE|FALSE|"), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(old.separator, 0);
    EXPECT_EQ(old.qualifier, 1);
    EXPECT_EQ(old.encoding, ExportEncoding::Windows1252);
    // An empty or unsplit text, an out-of-range qualifier 9 or separator 77, a word that is not
    // TRUE or FALSE, and other records the parser refuses each set ok false and give the defaults.
    for (const char* damaged : {"", "garbage", "FALSE|TRUE|9|3|FALSE|TRUE|FALSE|", "FALSE|TRUE|0|77|FALSE|TRUE|FALSE|",
                                "FALSE|TRUE|0|3|TRUE|TRUE|FALSE|", "FALSE|maybe|0|3|FALSE|TRUE|FALSE|",
                                "FALSE|TRUE|0|3|FALSE|TRUE|FALSE|UTF-8|TRUE|", "FALSE|TRUE|0|3|FALSE|FALSE|FALSE|UTF-8|maybe|"}) {
        const ExportOptions read = ParseExportOptions(QString::fromUtf8(damaged), &ok);
        EXPECT_FALSE(ok) << damaged;
        EXPECT_EQ(ExportOptionsRecord(read), ExportOptionsRecord(ExportOptions())) << damaged;
    }
}

} // namespace
