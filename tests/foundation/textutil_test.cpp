/*
 * Table-driven checks of the string helpers: case-insensitive search and slicing between markers,
 * replacement, placeholder filling, small trimming and casing helpers, e-mail and name checks, a
 * TRUE/FALSE expression evaluator and a reversible character shift. Each case pairs an input with
 * its expected output, so the tables also spell out the edge cases each helper must keep.
 */
#include "foundation/textutil.h"
#include "foundation/textfile.h"

#include <gtest/gtest.h>

TEST(TextUtil, PosCI)
{
    // PosCI gives a 1-based position, and 0 for no match or an empty needle. Case is ignored also
    // for accented letters: É is found at 4 in café.
    EXPECT_EQ(PosCI(QStringLiteral("B"), QStringLiteral("abc")), 2);
    EXPECT_EQ(PosCI(QStringLiteral("x"), QStringLiteral("abc")), 0);
    EXPECT_EQ(PosCI(QString(), QStringLiteral("abc")), 0);
    EXPECT_EQ(PosCI(QString::fromUtf8("É"), QString::fromUtf8("café")), 4);
}

TEST(TextUtil, TextBetweenAndSliceWithMarkers)
{
    struct Case {
        const char* text;
        const char* start;
        const char* end;
        const char* between;
        const char* slice;
    };
    // Markers match regardless of case, and the end marker is searched only after the start one,
    // as the [k] case shows. A missing start gives empty results, and a missing end runs to the
    // end of the text. An empty start means the beginning for TextBetween but gives an empty
    // slice, and an empty end takes all the rest.
    const Case cases[] = {
        {"ab<x>cd</x>ef", "<X>", "</X>", "cd", "<X>cd</X>"},
        {"ab<x></x>ef", "<x>", "</x>", "", "<x></x>"},
        {"ab<x>cd", "<x>", "</x>", "cd", "<x>cd"},
        {"abcd", "<x>", "</x>", "", ""},
        {"abcd", "", "c", "ab", ""},
        {"abcd", "a", "", "bcd", "abcd"},
        {"abcd", "", "", "abcd", ""},
        {"a[k]1[k]2", "[k]", "[k]", "1", "[k]1[k]"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        const QString start = QString::fromLatin1(c.start);
        const QString end = QString::fromLatin1(c.end);
        EXPECT_EQ(TextBetween(text, start, end), QString::fromLatin1(c.between)) << c.text << " " << c.start;
        EXPECT_EQ(SliceWithMarkers(text, start, end), QString::fromLatin1(c.slice)) << c.text << " " << c.start;
    }
}

TEST(TextUtil, ReplaceAll)
{
    // Replacement is case sensitive and goes left to right without rescanning what it inserted. So
    // "a" to "aa" ends, "xxx" holds only one whole "xx", and an empty search text changes nothing.
    EXPECT_EQ(ReplaceAll(QStringLiteral("aAa"), QStringLiteral("a"), QStringLiteral("aa")), QStringLiteral("aaAaa"));
    EXPECT_EQ(ReplaceAll(QStringLiteral("xxx"), QStringLiteral("xx"), QStringLiteral("y")), QStringLiteral("yx"));
    EXPECT_EQ(ReplaceAll(QStringLiteral("abc"), QStringLiteral("b"), QStringLiteral("b")), QStringLiteral("abc"));
    EXPECT_EQ(ReplaceAll(QStringLiteral("abc"), QString(), QStringLiteral("z")), QStringLiteral("abc"));
}

TEST(TextUtil, FillPlaceholders)
{
    struct Case {
        const char* text;
        QStringList values;
        const char* filled;
    };
    // Trace for "%%s": the first % is followed by another % and stays, while the second starts %s
    // and takes "a", giving "%a".
    const Case cases[] = {
        {"Contact %s", {QStringLiteral("Jan")}, "Contact Jan"},
        {"%s - %s", {QStringLiteral("Quillon"), QStringLiteral("Demo")}, "Quillon - Demo"},
        {"deze <%d> %s", {QStringLiteral("3"), QStringLiteral("contacten")}, "deze <3> contacten"},
        // A placeholder typed in a value stays as typed; the text's own next one is filled.
        {"Contact %s", {QStringLiteral("50%s korting")}, "Contact 50%s korting"},
        {"%s en %s", {QStringLiteral("%s"), QStringLiteral("b")}, "%s en b"},
        {"%s: %d", {QStringLiteral("%d"), QStringLiteral("7")}, "%d: 7"},
        // Too few values: the rest stays; too many: the rest is dropped.
        {"%s en %s", {QStringLiteral("a")}, "a en %s"},
        {"%s", {QStringLiteral("a"), QStringLiteral("b")}, "a"},
        {"geen", {QStringLiteral("a")}, "geen"},
        {"%s", {}, "%s"},
        // Only %s and %d count; a lone or trailing % stays.
        {"100% %x %s%", {QStringLiteral("a")}, "100% %x a%"},
        {"%%s", {QStringLiteral("a")}, "%a"},
        {"", {QStringLiteral("a")}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FillPlaceholders(QString::fromLatin1(c.text), c.values), QString::fromLatin1(c.filled)) << c.text;
}

TEST(TextUtil, SmallHelpers)
{
    // CountChar counts every match, also adjacent ones, giving three in a|b||.
    EXPECT_EQ(CountChar(QLatin1Char('|'), QStringLiteral("a|b||")), 3);
    // Capitalize raises the first character even when it is accented, but lowers only ASCII
    // letters after it, so ÉÉN becomes ÉÉn.
    EXPECT_EQ(Capitalize(QString::fromUtf8("jAN DE VRIES ÉÉN")), QString::fromUtf8("Jan de vries ÉÉn"));
    EXPECT_EQ(Capitalize(QString::fromUtf8("élodie")), QString::fromUtf8("Élodie"));
    EXPECT_EQ(Capitalize(QString()), QString());
    // Both split at the first =; when there is none, AfterChar gives empty and BeforeChar the
    // whole text.
    EXPECT_EQ(AfterChar(QStringLiteral("a=b=c"), QLatin1Char('=')), QStringLiteral("b=c"));
    EXPECT_EQ(AfterChar(QStringLiteral("abc"), QLatin1Char('=')), QString());
    EXPECT_EQ(BeforeChar(QStringLiteral("a=b=c"), QLatin1Char('=')), QStringLiteral("a"));
    EXPECT_EQ(BeforeChar(QStringLiteral("abc"), QLatin1Char('=')), QStringLiteral("abc"));
    // Only trailing blanks go, and an all-blank text becomes empty. UpperAscii leaves é as it is,
    // and PadRight pads with blanks or cuts to exactly n characters.
    EXPECT_EQ(TrimRightBlanks(QStringLiteral("  a b  ")), QStringLiteral("  a b"));
    EXPECT_EQ(TrimRightBlanks(QStringLiteral("   ")), QString());
    EXPECT_EQ(UpperAscii(QString::fromUtf8("abz_é1")), QString::fromUtf8("ABZ_é1"));
    EXPECT_EQ(PadRight(5, QStringLiteral("ab")), QStringLiteral("ab   "));
    EXPECT_EQ(PadRight(2, QStringLiteral("abcd")), QStringLiteral("ab"));
    EXPECT_EQ(PadRight(0, QStringLiteral("abcd")), QString());
    EXPECT_EQ(BoolText(true), QStringLiteral("TRUE"));
    EXPECT_EQ(BoolText(false), QStringLiteral("FALSE"));
}

TEST(TextUtil, IsEmailAddress)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // Surrounding blanks are allowed. Blanks or tabs inside, a second @, an empty part before or
    // after @, and a domain without a dot or starting with one are rejected. firma.n fails while
    // a.b.c passes.
    const Case cases[] = {
        {"jan@firma.nl", true},   {"  jan@firma.nl ", true}, {"jan@firma.n", false},
        {"jan@fir@ma.nl", false}, {"jan @firma.nl", false},  {"jan@firma .nl", false},
        {"@firma.nl", false},     {"jan@", false},           {"jan@.nl", false},
        {"jan@firma", false},     {"", false},               {"jan@a.b.c", true},
        {"jan\t@firma.nl", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsEmailAddress(QString::fromLatin1(c.text)), c.valid) << c.text;
}

TEST(TextUtil, SanitizeName)
{
    // Spaces, hyphens and non-ASCII letters are each replaced by the given character; a blank as
    // the replacement drops them instead.
    EXPECT_EQ(SanitizeName(QString::fromUtf8("Klant naam-2é"), QLatin1Char('_')), QStringLiteral("Klant_naam_2_"));
    EXPECT_EQ(SanitizeName(QString::fromUtf8("Klant naam-2é"), QLatin1Char(' ')), QStringLiteral("Klantnaam2"));
}

TEST(TextUtil, EvalBool)
{
    struct Case {
        const char* text;
        bool value;
    };
    // Words match regardless of case but must be exact, so a trailing blank makes the text false.
    // A dangling operator gives false, while an unknown word like x does not stop the or from
    // finding TRUE.
    const Case cases[] = {
        {"TRUE", true},
        {"true", true},
        {"true ", false},
        {"FALSE", false},
        {"", false},
        {"TRUE or FALSE and TRUE", true},
        {"FALSE or TRUE and TRUE", true},
        {"TRUE and FALSE or TRUE", true},
        {"TRUE and FALSE", false},
        {"FALSE or FALSE", false},
        {"TRUE AND TRUE", true},
        {"FALSE Or TRUE", true},
        {"TRUE and ", false},
        {"x or TRUE", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EvalBool(QString::fromLatin1(c.text)), c.value) << c.text;
    // A long expression must not run out of stack.
    QString chain = QStringLiteral("TRUE");
    // 200001 TRUE terms joined by and.
    for (int i = 0; i < 200000; ++i)
        chain += QStringLiteral(" and TRUE");
    EXPECT_TRUE(EvalBool(chain));
}

TEST(TextUtil, ShiftText)
{
    // The shift adds 2 and 1 in turn: a becomes c, then b, and | (124) plus 2 becomes ~ (126).
    EXPECT_EQ(ShiftText(QStringLiteral("aaaa")), QStringLiteral("cbcb"));
    EXPECT_EQ(ShiftText(QStringLiteral("AB|")), QStringLiteral("CC~"));
    EXPECT_EQ(UnshiftText(QStringLiteral("cbcb")), QStringLiteral("aaaa"));
    // Every Windows-1252 character survives, also where the shift wraps past 255.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    const QString text = DecodeWindows1252(all) + QString::fromUtf8("ÿÿ€é");
    EXPECT_EQ(UnshiftText(ShiftText(text)), text);
    // The shift works on Windows-1252 codes and wraps at 256: ÿ is 255, plus 2 gives 1, and þ is
    // 254, plus 1 gives 255.
    EXPECT_EQ(EncodeWindows1252(ShiftText(QString::fromUtf8("ÿþ"))), QByteArray("\x01\xff"));
}
