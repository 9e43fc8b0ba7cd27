/*
 * Tests the document numbering settings: turning the FNRCODE pattern text into a prefix and two
 * flags and back, and reading counters from admin.ini. It also builds the next number and the
 * prefix room each document type leaves, and checks that saving writes only what changed.
 */
#include "data/numberingsettings.h"

#include "common/testfolder.h"

#include "data/documentnumbers.h"
#include "foundation/settingsfile.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

TEST(NumberingSettingsTest, PatternTextBothWays)
{
    // An empty text is the default, with both flags true; lower-case true and false are read, and
    // the text is written upper-case.
    const struct
    {
        const char* fnrcode;
        const char* prefix;
        bool letter;
        bool year;
        const char* written;
    } cases[] = {
        {"", "", true, true, "|TRUE|TRUE|"},
        {"|TRUE|TRUE|", "", true, true, "|TRUE|TRUE|"},
        {"AB|FALSE|TRUE|", "AB", false, true, "AB|FALSE|TRUE|"},
        {"X-|true|false|", "X-", true, false, "X-|TRUE|FALSE|"},
        {"Q|FALSE|FALSE|", "Q", false, false, "Q|FALSE|FALSE|"},
    };
    for (const auto& c : cases) {
        const TNumberPattern pattern = NumberPatternOf(QString::fromLatin1(c.fnrcode));
        EXPECT_EQ(pattern, (TNumberPattern{QString::fromLatin1(c.prefix), c.letter, c.year})) << c.fnrcode;
        // The next check feeds both the rewritten and the original text through
        // DocumentNumberText, showing that they give the same number.
        EXPECT_EQ(NumberPatternText(pattern), QString::fromLatin1(c.written)) << c.fnrcode;
        // The one number builder reads what the dialog writes the same way.
        EXPECT_EQ(DocumentNumberText(NumberPatternText(pattern), 1, 7, 2026),
                  DocumentNumberText(QString::fromLatin1(c.fnrcode), 1, 7, 2026))
            << c.fnrcode;
    }
}

TEST(NumberingSettingsTest, CountersAndLimits)
{
    TestFolder folder;
    const QString ini = folder.file(QStringLiteral("admin.ini"));
    // A missing and a non-numeric counter count as 0; a missing pattern is the default.
    folder.write(QStringLiteral("admin.ini"), "LASTNRF 41\r\nLASTNRO abc\r\nLASTNRC 99999\r\nLASTNRB 123456\r\n");
    TNumbering numbering = ReadNumbering(ini);
    EXPECT_EQ(numbering.pattern, TNumberPattern{});
    EXPECT_EQ(numbering.counters, (QMap<int, int>{{1, 41}, {2, 0}, {3, 99999}, {5, 123456}, {6, 0}}));

    // The next number is the prefix, the type letter, the year and counter plus one in at least
    // five digits, so 41 gives F202600042. The limits fit a width of 12: the F case is 10
    // characters without prefix, leaving 2, and ABCDEFG with neither letter nor year leaves 12
    // minus 5, so 7.
    const struct
    {
        const char* fnrcode;
        int type;
        const char* next;
        int limit;
    } cases[] = {
        {"|TRUE|TRUE|", 1, "F202600042", 2},
        {"|TRUE|TRUE|", 2, "O202600001", 2},
        {"|TRUE|TRUE|", 3, "C2026100000", 1},     // the counter grew a digit
        {"|TRUE|TRUE|", 5, "B2026123457", 1},
        {"AB|FALSE|TRUE|", 1, "AB202600042", 3},
        {"ABCDEFG|FALSE|FALSE|", 1, "ABCDEFG00042", 7},
    };
    for (const auto& c : cases) {
        numbering.pattern = NumberPatternOf(QString::fromLatin1(c.fnrcode));
        EXPECT_EQ(NextNumberOf(numbering, c.type, 2026), QString::fromLatin1(c.next)) << c.fnrcode << " " << c.type;
        EXPECT_EQ(NumberPrefixLimit(numbering, c.type, 2026), c.limit) << c.fnrcode << " " << c.type;
    }

    // The first type whose next number no longer fits is named, though the invoices' fit.
    numbering.pattern = NumberPatternOf(QStringLiteral("AB|TRUE|TRUE|"));
    EXPECT_EQ(NextNumberOf(numbering, 1, 2026), QStringLiteral("ABF202600042"));
    // ABC2026100000 is 13 characters, one too many; with prefix A it is 12 and fits, until invoice
    // counter 999999 makes AF20261000000.
    EXPECT_EQ(TooWideNumber(numbering, 2026), QStringLiteral("ABC2026100000"));
    numbering.pattern.prefix = QStringLiteral("A");
    EXPECT_TRUE(TooWideNumber(numbering, 2026).isEmpty());
    numbering.counters[1] = 999999;
    EXPECT_EQ(TooWideNumber(numbering, 2026), QStringLiteral("AF20261000000"));
}

TEST(NumberingSettingsTest, SaveWritesThePatternAndChangedCountersOnly)
{
    TestFolder folder;
    const QString ini = folder.file(QStringLiteral("admin.ini"));
    folder.write(QStringLiteral("admin.ini"), "LASTNRF 41\r\nLBTEL TRUE\r\n");
    TNumbering numbering = ReadNumbering(ini);
    numbering.pattern = TNumberPattern{QStringLiteral("AB"), false, true};
    numbering.counters[2] = 7;
    ASSERT_TRUE(SaveNumbering(ini, numbering));
    EXPECT_EQ(ReadSetting(ini, QStringLiteral("FNRCODE")), QStringLiteral("AB|FALSE|TRUE|"));
    EXPECT_EQ(ReadSetting(ini, QStringLiteral("LASTNRF")), QStringLiteral("41"));
    EXPECT_EQ(ReadSetting(ini, QStringLiteral("LASTNRO")), QStringLiteral("7"));
    EXPECT_EQ(ReadSetting(ini, QStringLiteral("LBTEL")), QStringLiteral("TRUE"));
    bool found = true;
    ReadSetting(ini, QStringLiteral("LASTNRC"), &found);
    // LASTNRC stays absent because its counter was not changed.
    EXPECT_FALSE(found);
    EXPECT_EQ(ReadNumbering(ini).pattern, numbering.pattern);
    // The next issued number follows the saved pattern.
    const int year = QDate::currentDate().year();
    // NextDocumentNumber takes the current year itself; with the stored counter 7, the expected
    // text ends in 00007.
    EXPECT_EQ(NextDocumentNumber(nullptr, ini, 2, true), QStringLiteral("AB%1").arg(year) + QStringLiteral("00007"));
}

} // namespace
