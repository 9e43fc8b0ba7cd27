/*
 * Unit tests for the static helpers behind the automation interface: the member table with its
 * D-Bus signatures and busy flags, the arithmetic that adds a time delta to a line's quantity
 * text, the argument checks for AddRegTime, and the matching of a client's line record against a
 * document's lines. Each test runs a table of cases through one or two Automation functions and
 * compares exact results. Expected decimals are written with a dot and turned into the locale's
 * separator by Local before comparing.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <limits>

#include "foundation/numbers.h"
#include "shell/automation.h"

namespace {

// "2.25" with the locale's decimal separator.
QString Local(const char* text)
{
    // Every dot is replaced, so pass text with at most one decimal point; "2.25" becomes "2,25"
    // where the separator is a comma.
    return QString::fromLatin1(text).replace(QLatin1Char('.'), DecimalSeparator());
}

// A line record of 14 fields: quantity, description, prices ... line identifier (12) ...
QString Line(const char* quantity, const char* description, const char* lineId)
{
    // The fields other than quantity, description and identifier are fixed. Two lines built with
    // the same description and identifier therefore differ only in their first field.
    return QStringLiteral("%1|%2|10.00|10.0000|21|0|1.00|1|12.10|12.1000|0|%3|10.0000||")
        .arg(QString::fromLatin1(quantity), QString::fromLatin1(description), QString::fromLatin1(lineId));
}

// The table must hold exactly these six members in this order. FindMember must return the address
// of the table entry itself, and it matches names case-sensitively.
TEST(AutomationTest, MembersCarryTheirSignaturesInTableOrder)
{
    struct Case
    {
        const char* name;
        const char* in;
        const char* out;
        // Set for the members that change the window. The service tests show such calls refused
        // while a dialog or a progress run holds the window, while IsActive, unset here, still
        // answers.
        bool refusedWhileBusy;
    };
    const Case cases[] = {
        {"MergeWordDot", "s", "i", true}, {"GetVeldNamen", "", "sss", false}, {"StartCalender", "", "i", true},
        {"IsActive", "", "b", false},     {"AddRegTime", "dis", "b", true},   {"LocateContact", "i", "b", true},
    };
    // Checking the count first makes a member added to the table fail here rather than go
    // unchecked.
    ASSERT_EQ(Automation::Members().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Automation::Member& member = Automation::Members().at(int(i));
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(member.name, QLatin1String(cases[i].name));
        EXPECT_EQ(member.in, QLatin1String(cases[i].in));
        EXPECT_EQ(member.out, QLatin1String(cases[i].out));
        EXPECT_EQ(member.refusedWhileBusy, cases[i].refusedWhileBusy);
        EXPECT_EQ(Automation::FindMember(QString::fromLatin1(cases[i].name)), &member);
    }
    EXPECT_EQ(Automation::FindMember(QStringLiteral("isactive")), nullptr);
    // The message for a member that is not built names the missing feature, here the
    // word-processor merge.
    EXPECT_TRUE(Automation::NotAvailableMessage(*Automation::FindMember(QStringLiteral("MergeWordDot")))
                    .contains(QLatin1String("word-processor merge")));
}

TEST(AutomationTest, QuantityGetsDeltaInTheShortestGeneralForm)
{
    struct Case
    {
        const char* quantity;
        double delta;
        const char* expected;
    };
    // A comma is accepted as input separator, and empty or non-numeric text counts as zero. Output
    // has up to 15 significant digits with trailing zeros dropped. So 0.1+0.2 gives "0.3",
    // 123456.789+0.001 gives "123456.79", and 2+0.1f (0.100000001490116...) keeps its tail as
    // "2.10000000149012".
    const Case cases[] = {
        {"2.00", 0.25, "2.25"},  {"2,00", 0.1, "2.1"},      {"2.00", 0.1f, "2.10000000149012"}, // what a float Delta did
        {"", 1.5, "1.5"},        {"uren", 0.25, "0.25"},    {"2.00", -2.0, "0"},
        {"0.1", 0.2, "0.3"},     {"  7 ", 1.0, "8"},        {"1e20", 0.0, "1e+20"},
        {"-1.5", 0.25, "-1.25"}, {"123456.789", 0.001, "123456.79"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity);
        const std::optional<QString> text = Automation::AddToQuantity(QString::fromLatin1(c.quantity), c.delta);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, Local(c.expected));
    }
    // A sum that is not a number any more is refused, not written.
    EXPECT_FALSE(Automation::AddToQuantity(QStringLiteral("1e308"), 1e308).has_value());
}

TEST(AutomationTest, RegTimeArgumentsThatCanNeverMatchAreRefused)
{
    const QString line = Line("2.00", "Werk", "");
    struct Case
    {
        double delta;
        int facId;
        QString pLine;
        bool valid;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Delta must be finite (zero is allowed), facId positive, and pLine must hold a separator and
    // be at most kMaxLineText characters long. A bare "|" passes; kMaxLineText pipes pass and one
    // more fails.
    const Case cases[] = {
        {0.25, 1, line, true},
        {0.0, 1, QStringLiteral("|"), true},
        {std::nan(""), 1, line, false},
        {inf, 1, line, false},
        {-inf, 1, line, false},
        {0.25, 0, line, false},
        {0.25, -3, line, false},
        {0.25, 1, QStringLiteral("Werk zonder scheiding"), false},
        {0.25, 1, QString(Automation::kMaxLineText, QLatin1Char('|')), true},
        {0.25, 1, QString(Automation::kMaxLineText + 1, QLatin1Char('|')), false},
        {0.25, 1, QString(1024 * 1024, QLatin1Char('x')) + line, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Automation::RegTimeArgumentsValid(cases[i].delta, cases[i].facId, cases[i].pLine), cases[i].valid);
    }
    // Only positive ids count as contact ids.
    EXPECT_FALSE(Automation::IsContactId(0));
    EXPECT_FALSE(Automation::IsContactId(-7));
    EXPECT_TRUE(Automation::IsContactId(1));
}

TEST(AutomationTest, LinesAreComparedWithoutQuantityAndLineIdentifier)
{
    // WithoutQuantity drops the text before the first separator and keeps the separator; text
    // without one comes back unchanged. LineCompareKey also blanks the line identifier, as the
    // third check shows with identifier 417.
    EXPECT_EQ(Automation::WithoutQuantity(QStringLiteral("2.00|Werk|")), QStringLiteral("|Werk|"));
    EXPECT_EQ(Automation::WithoutQuantity(QStringLiteral("geen scheiding")), QStringLiteral("geen scheiding"));
    EXPECT_EQ(Automation::LineCompareKey(Line("2.00", "Werk", "417")), Automation::WithoutQuantity(Line("", "Werk", "")));

    const QStringList lines = {Line("1.00", "Ontwerp", "11"), Line("2.00", "Werk", "12"), Line("5.00", "Werk", "13"),
                               Line("3.00", "werk", "14")};
    struct Case
    {
        QString pLine;
        int expected;
    };
    // FirstMatchingLine returns the index of the first match or -1. "|Werk|" failing shows that
    // the whole record after the quantity is compared, not just the description.
    const Case cases[] = {
        {Line("2.00", "Werk", ""), 1},       // two equal lines: the first
        {Line("", "Werk", ""), 1},           // the quantity is not compared
        {Line("9", "Ontwerp", ""), 0},
        {Line("2.00", "WERK", ""), -1},      // case-sensitive
        {Line("2.00", "Werk", "12"), -1},    // the client's copy carries no line identifier
        {QStringLiteral("Werk"), -1},
        {QStringLiteral("|Werk|"), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pLine.toStdString());
        EXPECT_EQ(Automation::FirstMatchingLine(lines, c.pLine), c.expected);
    }
}

} // namespace
