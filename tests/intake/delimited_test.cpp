/*
 * Tests the delimited-text export and its helpers. The first test checks the record format written
 * from a CSV source. The second checks which administration names are accepted and which output
 * path each name gets. The third checks which fields are offered for table and text sources.
 */
#include "intake/delimited.h"

#include "intake/csvsource.h"
#include "intake/importvalues.h"

#include "common/testfolder.h"
#include "data/engine/schema.h"
#include "foundation/homefolder.h"

#include <gtest/gtest.h>

TEST(Delimited, OneRecordPerLine)
{
    TestFolder folder;
    folder.write(QStringLiteral("in.csv"), "naam;notitie;plaats\r\n"
                                           "\"Peeters\";\"twee\r\nregels\";Gent\r\n"
                                           "A|B;x<br>y;\"Liège\"\r\n");
    CsvOptions options;
    options.headerRow = true;
    TCsvSource source(folder.file(QStringLiteral("in.csv")), options);
    ASSERT_TRUE(source.Open(nullptr));
    const QString out = folder.file(QStringLiteral("import.txt"));
    // The column list {2, 0, 1} picks plaats, naam and notitie in that order.
    const DelimitedOutcome outcome = WriteDelimited(source, {2, 0, 1}, out, QStringLiteral("Import"));
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    // Only data lines are counted; the header row gives no line.
    EXPECT_EQ(outcome.lines, 2);
    // Each line ends with "|" and CRLF, and the text is written as single bytes. A CRLF inside a
    // value becomes "<br>", and a "|" inside a value becomes byte A6, so the separator stays
    // unambiguous.
    EXPECT_EQ(folder.read(QStringLiteral("import.txt")),
              QByteArray("Gent|Peeters|twee<br>regels|\r\nLi\xE8ge|A\xA6" "B|x<br>y|\r\n"));
}

TEST(Delimited, TheAdministrationNameIsChecked)
{
    TestFolder folder;
    SetProgramFolder(folder.path());
    const struct
    {
        const char* name;
        bool accepted;
    } cases[] = {
        {"Test", true}, {"Mijn bedrijf", true}, {"", false}, {"../etc", false}, {"a/b", false},
        {"a\\b", false}, {".hidden", false}, {"x..y", false}, {"tab\there", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSafeAdministrationName(QString::fromUtf8(c.name)), c.accepted) << c.name;
        // With false, the file goes under the data folder in a subfolder named after the
        // administration, and a refused name yields an empty string.
        const QString file = DelimitedOutputFile(false, QString::fromUtf8(c.name), QStringLiteral("/tmp/"));
        EXPECT_EQ(file.isEmpty(), !c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_EQ(file, DataFolder() + QString::fromUtf8(c.name) + QStringLiteral("/import.txt"));
        }
    }
    // With true, the name is not used at all. The given folder gets "/import.txt" even without a
    // trailing slash, so "../x" gives a valid path.
    EXPECT_EQ(DelimitedOutputFile(true, QStringLiteral("../x"), QStringLiteral("/tmp/out")),
              QStringLiteral("/tmp/out/import.txt"));
    SetProgramFolder(QString());
}

TEST(Delimited, TablesOfferOnlyFieldsWithAText)
{
    const QList<int> types = {dtText, dtMemo, dtInteger, dtGraphic, dtBoolean, dtFloat, dtBlob,
                              dtMoney, dtDate, dtTime, dtAutoInc};
    const struct
    {
        const char* name;
        bool tableSource;
        QList<int> offered;
    } cases[] = {
        {"table: no memo, picture, blob or counter", true, {0, 2, 4, 5, 7, 8, 9}},
        {"text file: every field", false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DelimitedFields(types, c.tableSource), c.offered) << c.name;
    // An empty type list gives an empty result.
    EXPECT_TRUE(DelimitedFields({}, true).isEmpty());
}
