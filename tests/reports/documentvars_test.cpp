/*
 * Checks that DocumentVars reports the rounded figures a TFactuur computed for itself, keyed by
 * VAR number. Each parameterised case builds a locked document from a header and its lines, with
 * EUR as main currency and a currency table written to a temporary folder. It runs ComputeTotals
 * and compares VAR texts against the case's expected map. A second test covers the context strings
 * and the price-category callback.
 */
#include "reports/documentvars.h"

#include "common/testfolder.h"
#include "documents/factuur.h"
#include "foundation/numbers.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct Line
{
    double quantity;
    double price;   // FL_PRICE: net, or VAT-inclusive in a VAT-inclusive administration
    double euro;    // FL_EURO
    double vat;
    double discount;
};

// One row of the parameterised table: the administration settings, the header values, the lines,
// and the VAR texts the document must give.
struct VarCase
{
    const char* name;
    bool vatInclusive;
    const char* alternative; // ALTMUNT; MUNT is the euro
    const char* currency;    // the document's
    double discount;         // F_DISCOUNT
    double prepaid;
    QList<Line> lines;
    std::map<int, QString> expected; // "." stands for the locale's decimal separator
};

class DocumentVarsTest : public ::testing::TestWithParam<VarCase>
{
protected:
    // Each test gets a fresh EuroConvert.ini with an EUR line and the XYZ line (rate 40, no
    // decimals) that the XYZ cases rely on.
    void SetUp() override { folder.write(QStringLiteral("EuroConvert.ini"), "EUR|1|2|\r\nXYZ|40|0|\r\n"); }

    // Builds a locked TFactuur from the case: the setup points at the test folder's currency
    // table, and the header carries document id 1 with the case's currency, discount and
    // prepayment. Each case line becomes a LineRow on document 1. LoadLines gets header and rows,
    // and ComputeTotals runs before the document is returned, so the figures exist when the test
    // reads them.
    std::unique_ptr<TFactuur> Document(const VarCase& c)
    {
        FactuurSetup setup;
        setup.currencyFolder = folder.path();
        setup.mainCurrency = QStringLiteral("EUR");
        setup.alternativeCurrency = QString::fromLatin1(c.alternative);
        setup.vatInclusive = c.vatInclusive;
        // The message callback discards whatever text the document passes it.
        auto document = std::make_unique<TFactuur>(nullptr, setup, [](const QString&) {});
        DocumentHeader header;
        header.F_ID = 1;
        header.F_CURRENCY = QString::fromLatin1(c.currency);
        header.F_DISCOUNT = c.discount;
        header.F_LOCKED = true;
        // A zero prepayment leaves F_PREPAYED at its default instead of setting it.
        if (c.prepaid != 0.0)
            header.F_PREPAYED = c.prepaid;
        QList<LineRow> rows;
        for (const Line& l : c.lines) {
            LineRow row;
            row.FL_FNR = 1;
            row.FL_AMOUNT = l.quantity;
            row.FL_PRODUCT = QStringLiteral("regel");
            row.FL_PRICE = l.price;
            row.FL_EURO = l.euro;
            row.FL_VAT = l.vat;
            row.FL_Discount = l.discount;
            rows.append(row);
        }
        document->LoadLines(header, rows);
        document->ComputeTotals(-1.0, false);
        return document;
    }

    TestFolder folder;
};

// Lets expectations be written with a point whatever the locale's decimal separator is.
QString Local(QString text)
{
    return text.replace(QLatin1Char('.'), DecimalSeparator());
}

TEST_P(DocumentVarsTest, PrintsTheDocumentsOwnRoundedFigures)
{
    const VarCase& c = GetParam();
    const auto document = Document(c);
    DocumentVars vars(*document, {});
    for (const auto& [n, text] : c.expected) {
        // Texts starting with ',' or '#' are format masks and are compared as written; every other
        // text has its '.' localised.
        const QString expected = text.startsWith(QLatin1Char(',')) || text.startsWith(QLatin1Char('#')) ? text : Local(text);
        EXPECT_EQ(vars.var(n).toString(), expected) << c.name << " VAR(" << n << ")";
    }
}

// In the first case, 2 × 10.00 at 21 % and 5.00 less 10 % at 6 % give the 20.00 and 4.50 expected
// for VAR 5 and 6, and 24.50 net. A 10 % document discount turns 100.00 into 90.00, with 18.90 at
// 21 % and 108.90 in all. In the XYZ cases 10.00 at rate 40 is 400, with 84 VAT and 484 in all,
// shown without decimals. Test names are case0, case1 and so on by index.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentVarsTest,
    ::testing::Values(
        VarCase{"net, two rates, line discount", false, "EUR", "EUR", 0, 0,
                {{2, 10.0, 10.0, 21, 0}, {1, 5.0, 5.0, 6, 10}},
                {{1, "21.00"}, {2, "6.00"}, {3, ""}, {4, ""}, {5, "20.00"}, {6, "4.50"}, {7, ""},
                 {9, "29.50"}, {10, "24.50"}, {11, "-0.53"}, {13, "28.97"}, {14, "4.47"}, {15, "4.20"},
                 {16, "0.27"}, {17, ""}, {19, "-0.50"}, {20, "28.97"}, {21, "24.50"}, {110, "24.50"},
                 {121, "24.50"}, {63, ",#0.00"}, {199, ""}, {200, ""}, {201, "0"}, {202, ",#0."},
                 {203, "1"}, {204, "#0.00"}, {0, ""}, {22, ""}, {999, ""}}},
        // The VAT-inclusive 10.00 at 21 %: 8.26 and 1.74 add up to the 10.00 printed.
        VarCase{"VAT-inclusive", true, "EUR", "EUR", 0, 0, {{1, 10.0, 10.0, 21, 0}},
                {{5, "8.26"}, {15, "1.74"}, {14, "1.74"}, {13, "10.00"}, {21, "8.26"}, {115, "1.74"},
                 {114, "1.74"}}},
        VarCase{"VAT-inclusive, three rates of small amounts", true, "EUR", "EUR", 0, 0,
                {{3, 0.35, 0.35, 21, 0}, {1, 0.99, 0.99, 6, 0}, {7, 1.07, 1.07, 12, 0}},
                {{13, "9.53"}, {15, "0.18"}, {16, "0.06"}, {17, "0.80"}, {14, "1.04"}, {21, "8.49"}}},
        VarCase{"document discount", false, "EUR", "EUR", 10, 0, {{1, 100.0, 100.0, 21, 0}},
                {{5, "90.00"}, {15, "18.90"}, {10, "100.00"}, {110, "100.00"}, {121, "90.00"},
                 {19, "-10.00"}, {11, "-12.10"}, {13, "108.90"}}},
        VarCase{"prepaid", false, "EUR", "EUR", 0, 21, {{1, 100.0, 100.0, 21, 0}},
                {{20, "100.00"}, {120, "100.00"}, {13, "121.00"}}},
        VarCase{"credit line", false, "EUR", "EUR", 0, 0, {{-1, 10.0, 10.0, 21, 0}},
                {{5, "-10.00"}, {15, "-2.10"}, {14, "-2.10"}, {13, "-12.10"}}},
        VarCase{"no lines", false, "EUR", "EUR", 0, 0, {}, {{1, ""}, {5, ""}, {13, "0.00"}, {14, "0.00"}}},
        // A euro document while the alternative currency has rate 40 and no decimals.
        VarCase{"euro document, other alternative currency", false, "XYZ", "EUR", 0, 0,
                {{1, 10.0, 10.0, 21, 0}},
                {{121, "400"}, {113, "484"}, {115, "84"}, {114, "84"}, {105, "400"}, {199, "XYZ"},
                 {200, "XYZ"}, {201, "40"}, {202, ",#0."}, {21, "10.00"}}},
        VarCase{"document in the other currency", false, "XYZ", "XYZ", 0, 0, {{1, 400.0, 10.0, 21, 0}},
                {{121, "10.00"}, {199, "EUR"}, {21, "400"}, {15, "84"}, {63, ",#0."}}}),
    [](const ::testing::TestParamInfo<VarCase>& info) { return "case" + std::to_string(info.index); });

// The document gets no lines and no header, only computed totals; the test reads context strings
// and category prices back through VAR numbers.
TEST(DocumentVars, ContextAndPriceCategories)
{
    TestFolder folder;
    folder.write(QStringLiteral("EuroConvert.ini"), "EUR|1|2|\r\n");
    FactuurSetup setup;
    setup.currencyFolder = folder.path();
    setup.mainCurrency = QStringLiteral("EUR");
    setup.alternativeCurrency = QStringLiteral("EUR");
    TFactuur document(nullptr, setup, [](const QString&) {});
    document.ComputeTotals(-1.0, false);
    DocumentVarContext context;
    context.listedTypeSingular = QStringLiteral("OFFERTE");
    context.listTitle = QStringLiteral("Te bestellen producten");
    // The callback returns 12.345 for category 1 and nullopt otherwise. The test expects 12.35
    // from VAR(701) and an empty text from VAR(702).
    DocumentVars vars(document, context, [](int category) -> std::optional<double> {
        if (category == 1)
            return 12.345;
        return std::nullopt;
    });
    EXPECT_EQ(vars.var(51).toString(), QStringLiteral("OFFERTE"));
    EXPECT_EQ(vars.var(62).toString(), QStringLiteral("Te bestellen producten"));
    EXPECT_EQ(vars.var(60).toString(), QString());
    EXPECT_EQ(vars.var(701).toString(), Local(QStringLiteral("12.35")));
    EXPECT_EQ(vars.var(702).toString(), QString());
}

} // namespace
