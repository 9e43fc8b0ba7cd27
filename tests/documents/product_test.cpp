/*
 * Tests how a product becomes a document line. It covers prices in the document currency and in
 * euro, VAT-exclusive or inclusive, and purchase prices for purchase invoices. It also covers the
 * VAT rate taken from the product, the contact or the standard, the quantity, the description, and
 * the separate P_RECUPEL contribution line. Each case builds ProductValues and a PriceContext and
 * passes them, with an optional typed line, to MakeProductLine or to PriceOf, DescriptionOf and
 * the reorder helpers. The currency book reads the rate file written in SetUp and collects its
 * warnings.
 */
#include "documents/currency.h"
#include "documents/product.h"

#include "common/testfolder.h"

#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/translate.h"

#include <gtest/gtest.h>

namespace {

// Puts the current decimal separator into an expected number written with a point, so the texts
// compare under any locale settings.
QString Dec(const char* text)
{
    return QString::fromUtf8(text).replace(QLatin1Char('.'), DecimalSeparator());
}

// The fixed "%8.kf" texts of the money fields, without their padding.
QString Trimmed(const QString& text)
{
    return text.trimmed();
}

class ProductTest : public ::testing::Test
{
protected:
    // Each line holds a code, the rate to the euro written with a comma, and its decimals,
    // matching Francs(): 40.3399 with 0 decimals.
    void SetUp() override { folder.write("EuroConvert.ini", "EUR|1|2|\r\nBEF|40,3399|0|\r\nUSD|1,2|2|\r\n"); }

    CurrencyBook Book() const
    {
        // Built from the file on each call. warnings is mutable so that this const helper can
        // still record them.
        return CurrencyBook(folder.path(), [this](const QString& text) { warnings << text; });
    }

    // A euro document: rate 1 and two decimals for both amounts.
    static PriceContext Euro()
    {
        PriceContext context;
        context.documentCurrency = QStringLiteral("EUR");
        context.rate = 1.0;
        context.documentDecimals = 2;
        context.euroDecimals = 2;
        return context;
    }

    // A franc document keeps the euro settings but has rate 40.3399 and no decimals in its own
    // currency.
    static PriceContext Francs()
    {
        PriceContext context = Euro();
        context.documentCurrency = QStringLiteral("BEF");
        context.rate = 40.3399;
        context.documentDecimals = 0;
        return context;
    }

    // Fixed id, code, name, purchase prices of 4 and a 5 % discount, so the cases differ only in
    // currency, selling prices and VAT.
    static ProductValues Product(const char* currency, double price, double priceEuro, double vat = 21.0)
    {
        ProductValues p;
        p.P_ID = 7;
        p.P_CODE = QStringLiteral("LAMP");
        p.P_NAME = QStringLiteral("Lamp");
        p.P_CURRENCY = QString::fromLatin1(currency);
        p.P_SPRICE = price;
        p.P_SPRICEE = priceEuro;
        p.P_PRICE = 4.0;
        p.P_PRICEE = 4.0;
        p.P_VAT = vat;
        p.P_DISCOUNT = 5.0;
        return p;
    }

    ProductLine Make(const ProductValues& product, const PriceContext& context,
                     const LineRecord& typed = LineRecord::Empty())
    {
        // Everything goes through MakeProductLine. typed stands for what is already on the line,
        // and stays empty unless a test fills it.
        return MakeProductLine(product, typed, context, Book());
    }

    TestFolder folder;
    mutable QStringList warnings;
};

TEST_F(ProductTest, PricesByCurrencyAndVatMode)
{
    const struct
    {
        const char* name;
        bool vatInclusive;
        bool francs;
        const char* productCurrency;
        double price, priceEuro;
        const char *net, *netEuro, *gross, *grossEuro;
    } cases[] = {
        // Another currency: the euro price at the document's rate (R = 1 for a euro document).
        {"USD product, euro document", false, false, "USD", 12.0, 10.0, "10.0000", "10.0000", "12.1000", "12.1000"},
        {"euro product, euro document", false, false, "EUR", 10.0, 10.0, "10.0000", "10.0000", "12.1000", "12.1000"},
        // The document-currency price of the product itself, rounded to d + 2 = 2 decimals.
        {"franc product, franc document", false, true, "BEF", 403.456, 10.0, "403.46", "10.0000", "488.19", "12.1000"},
        {"euro product, franc document", false, true, "EUR", 10.0, 10.0, "403.40", "10.0000", "488.11", "12.1000"},
        // VAT-inclusive: the price is the gross one, the net follows from it.
        {"inclusive, euro", true, false, "EUR", 12.10, 12.10, "10.0000", "10.0000", "12.1000", "12.1000"},
        {"inclusive, euro product, franc document", true, true, "EUR", 12.10, 12.10, "403.40", "10.0000", "488.11",
         "12.1000"},
        {"inclusive, franc product", true, true, "BEF", 488.0, 12.10, "403.00", "10.0000", "488.00", "12.1000"},
    };
    // Euro amounts always show four decimals. A franc product at 403.456 rounds to 403.46, and its
    // gross is 403.46 x 1.21 = 488.19. A euro product at 10 in francs gives 10 x 40.3399 = 403.40
    // and a gross of 488.11.
    for (const auto& c : cases) {
        PriceContext context = c.francs ? Francs() : Euro();
        context.vatInclusive = c.vatInclusive;
        const ProductLine made = Make(Product(c.productCurrency, c.price, c.priceEuro), context);
        const LineRecord& line = made.line;
        EXPECT_EQ(Trimmed(line.Field(LF_NET)), Dec(c.net)) << c.name;
        // LF_NETFULL must equal LF_NET in every case.
        EXPECT_EQ(line.Field(LF_NETFULL), line.Field(LF_NET)) << c.name;
        EXPECT_EQ(Trimmed(line.Field(LF_NETEURO)), Dec(c.netEuro)) << c.name;
        EXPECT_EQ(Trimmed(line.Field(LF_GROSS)), Dec(c.gross)) << c.name;
        EXPECT_EQ(Trimmed(line.Field(LF_GROSSEURO)), Dec(c.grossEuro)) << c.name;
        // VAT and discount come from the product, 21 % and 5 %, with two decimals. No case here
        // makes a contribution line.
        EXPECT_EQ(line.Field(LF_VAT), Dec("21.00")) << c.name;
        EXPECT_EQ(line.Field(LF_DISCOUNT), Dec("5.00")) << c.name;
        EXPECT_EQ(line.Field(LF_PID), QStringLiteral("7")) << c.name;
        EXPECT_EQ(line.Field(LF_DESCRIPTION), QStringLiteral("Lamp")) << c.name;
        EXPECT_FALSE(made.contribution) << c.name;
    }
}

TEST_F(ProductTest, PricesByCategory)
{
    ProductValues p = Product("EUR", 10.0, 10.0);
    // The customer's price field and its euro twin win when they hold a price.
    p.price = 8.0;
    p.priceEuro = 8.0;
    // A filled category price and its euro twin take over from P_SPRICE 10.
    EXPECT_DOUBLE_EQ(PriceOf(p, Euro()).document, 8.0);
    EXPECT_DOUBLE_EQ(PriceOf(p, Euro()).euro, 8.0);
    // An empty or zero category price falls back to the standard selling price.
    p.price = 0.0;
    p.priceEuro.reset();
    // Zero and empty both count as no category price.
    EXPECT_DOUBLE_EQ(PriceOf(p, Euro()).document, 10.0);
    EXPECT_DOUBLE_EQ(PriceOf(p, Euro()).euro, 10.0);
    // In another currency only the euro twin counts.
    p.priceEuro = 8.0;
    // For a franc document the euro twin is converted: 8 x 40.3399.
    EXPECT_DOUBLE_EQ(PriceOf(p, Francs()).document, 8.0 * 40.3399);
}

TEST_F(ProductTest, PurchaseInvoicesUseThePurchasePrice)
{
    PriceContext context = Euro();
    context.purchaseInvoice = true;
    ProductValues p = Product("EUR", 10.0, 10.0);
    p.P_PRICE = 4.0;
    p.P_PRICEE = 4.5;
    // A purchase invoice takes P_PRICE and P_PRICEE instead of the selling prices.
    EXPECT_DOUBLE_EQ(PriceOf(p, context).document, 4.0);
    EXPECT_DOUBLE_EQ(PriceOf(p, context).euro, 4.5);
    // Another currency: from the euro purchase price; no euro price: the price over the rate.
    context = Francs();
    context.purchaseInvoice = true;
    // In francs, a euro product's euro purchase price is converted: 4.5 x 40.3399.
    EXPECT_DOUBLE_EQ(PriceOf(p, context).document, 4.5 * 40.3399);
    p.P_CURRENCY = QStringLiteral("BEF");
    p.P_PRICE = 80.6798;
    p.P_PRICEE.reset();
    // A franc product with no euro purchase price keeps its own 80.6798 and derives the euro as
    // 80.6798 / 40.3399 = 2.
    EXPECT_DOUBLE_EQ(PriceOf(p, context).document, 80.6798);
    EXPECT_NEAR(PriceOf(p, context).euro, 2.0, 1e-12);
    // A purchase line keeps the discount typed, the product's own is a selling discount.
    LineRecord typed = LineRecord::Empty();
    typed.SetField(LF_DISCOUNT, Dec("2.00"));
    // The typed 2.00 stays instead of the product's 5.00.
    EXPECT_EQ(Make(p, context, typed).line.Field(LF_DISCOUNT), Dec("2.00"));
}

TEST_F(ProductTest, VatOfTheLine)
{
    const struct
    {
        std::optional<double> productVat;
        std::optional<double> contactVat;
        const char* lineVat;
        bool replaced;
    } cases[] = {
        {21.0, 6.0, "21.00", false},
        {0.0, 6.0, "6.00", false},        // C_VAT replaces a product VAT of 0
        {0.0, std::nullopt, "0.00", false},
        {std::nullopt, std::nullopt, "12.00", false},   // empty: the standard rate
        {150.0, std::nullopt, "12.00", true},            // unusable: the standard rate, and said
        {-6.0, std::nullopt, "12.00", true},
        {0.0, 250.0, "12.00", true},
    };
    // The standard rate is 12. A product VAT wins, and a product VAT of 0 gives way to the
    // contact's. Rates such as 150, -6 or a contact's 250 fall back to 12 with vatReplaced set.
    for (const auto& c : cases) {
        PriceContext context = Euro();
        context.standardVat = 12.0;
        context.contactVat = c.contactVat;
        ProductValues p = Product("EUR", 10.0, 10.0);
        p.P_VAT = c.productVat;
        const ProductLine made = Make(p, context);
        EXPECT_EQ(made.line.Field(LF_VAT), Dec(c.lineVat)) << c.lineVat;
        EXPECT_EQ(made.vatReplaced, c.replaced) << c.lineVat;
        // The gross price is always that of the VAT on the line.
        const double vat = made.line.Number(LF_VAT, -1.0);
        // Gross = 10 x (1 + VAT / 100), for example 11.2 at the standard 12.
        EXPECT_NEAR(made.line.Number(LF_GROSS, 0.0), 10.0 * (1.0 + vat / 100.0), 1e-4) << c.lineVat;
    }
}

TEST_F(ProductTest, QuantityAndTextOnlyLines)
{
    ProductValues p = Product("EUR", 10.0, 10.0);
    p.P_AMOUNT = 2.0;
    // P_AMOUNT gives the default quantity, and 1.00 is used when it is empty. A typed quantity is
    // kept as typed: "3", not "3.00".
    EXPECT_EQ(Make(p, Euro()).line.Field(LF_QUANTITY), Dec("2.00"));
    p.P_AMOUNT.reset();
    EXPECT_EQ(Make(p, Euro()).line.Field(LF_QUANTITY), Dec("1.00"));
    LineRecord typed = LineRecord::Empty();
    typed.SetField(LF_QUANTITY, QStringLiteral("3"));
    EXPECT_EQ(Make(p, Euro(), typed).line.Field(LF_QUANTITY), QStringLiteral("3"));

    // -1 (typed, or as the product's default quantity) keeps only the description.
    p.P_RECUPEL = 1.0;
    for (const char* quantity : {"-1", "-1.00"}) {
        typed.SetField(LF_QUANTITY, Dec(quantity));
        const ProductLine made = Make(p, Euro(), typed);
        EXPECT_EQ(made.line, LineRecord::Empty(QStringLiteral("Lamp"))) << quantity;
        EXPECT_FALSE(made.contribution) << quantity;
    }
    p.P_AMOUNT = -1.0;
    EXPECT_EQ(Make(p, Euro()).line, LineRecord::Empty(QStringLiteral("Lamp")));
}

TEST_F(ProductTest, DescriptionField)
{
    ProductValues p = Product("EUR", 10.0, 10.0);
    p.description = QStringLiteral("Lampe");
    // The description field wins over P_NAME, and with neither the description is empty.
    // appendDate adds the given date in parentheses.
    EXPECT_EQ(DescriptionOf(p, Euro()), QStringLiteral("Lampe"));
    p.description.reset();
    EXPECT_EQ(DescriptionOf(p, Euro()), QStringLiteral("Lamp"));
    p.P_NAME.reset();
    EXPECT_EQ(DescriptionOf(p, Euro()), QString());
    PriceContext consolidated = Euro();
    consolidated.appendDate = true;
    consolidated.today = QDate(2026, 3, 4);
    p.P_NAME = QStringLiteral("Lamp");
    EXPECT_EQ(DescriptionOf(p, consolidated), QStringLiteral("Lamp (") + DateTextOf(QDate(2026, 3, 4)) + QLatin1Char(')'));
}

TEST_F(ProductTest, ContributionPerUnitInEuro)
{
    ProductValues p = Product("USD", 12.0, 10.0);
    p.hasContributionColumn = true;
    p.P_IVK = 0.6;      // USD: 0.50 euro
    // P_IVK is per unit in the product currency: 0.6 / 1.2 = 0.50. An empty value gives 0.00, and
    // the field stays blank when contributions are off or the product has no such column.
    EXPECT_EQ(Make(p, Euro()).line.Field(LF_IVK), Dec("0.50"));
    p.P_IVK.reset();
    EXPECT_EQ(Make(p, Euro()).line.Field(LF_IVK), Dec("0.00"));
    PriceContext off = Euro();
    off.useContribution = false;
    EXPECT_TRUE(Make(p, off).line.IsBlank(LF_IVK));
    p.hasContributionColumn = false;
    EXPECT_TRUE(Make(p, Euro()).line.IsBlank(LF_IVK));
}

TEST_F(ProductTest, ContributionLines)
{
    const struct
    {
        const char* name;
        const char* productCurrency;
        double recupel;
        std::optional<double> amount;
        const char* typedQuantity;
        bool francs;
        const char *net, *netEuro, *gross, *grossEuro;
    } cases[] = {
        // Per unit, times the product's default quantity.
        {"euro, default quantity 2", "EUR", 1.0, 2.0, nullptr, false, "2.0000", "2.0000", "2.4200", "2.4200"},
        {"no default quantity", "EUR", 1.0, std::nullopt, nullptr, false, "1.0000", "1.0000", "1.2100", "1.2100"},
        // A quantity typed first counts, not the default.
        {"typed 3", "EUR", 1.0, 2.0, "3", false, "3.0000", "3.0000", "3.6300", "3.6300"},
        {"typed 0.5", "EUR", 1.0, 2.0, "0.5", false, "0.5000", "0.5000", "0.6050", "0.6050"},
        // The contribution is converted into euro, then into the document currency.
        {"dollar product", "USD", 1.2, 1.0, nullptr, false, "1.0000", "1.0000", "1.2100", "1.2100"},
        {"franc document", "EUR", 1.0, 1.0, nullptr, true, "40.34", "1.0000", "48.81", "1.2100"},
    };
    // The contribution is P_RECUPEL per unit times the typed quantity, else the default, else 1: 1
    // x 2 = 2.0000 with a gross of 2.42, and 0.5 gives 0.605. A dollar 1.2 is 1 euro. In francs, 1
    // euro is 40.34 and 40.34 x 1.21 = 48.81.
    for (const auto& c : cases) {
        ProductValues p = Product(c.productCurrency, 12.0, 10.0);
        p.P_RECUPEL = c.recupel;
        p.P_AMOUNT = c.amount;
        LineRecord typed = LineRecord::Empty();
        if (c.typedQuantity)
            typed.SetField(LF_QUANTITY, Dec(c.typedQuantity));
        const ProductLine made = Make(p, c.francs ? Francs() : Euro(), typed);
        ASSERT_TRUE(made.contribution) << c.name;
        const LineRecord& line = *made.contribution;
        EXPECT_EQ(line.Field(LF_DESCRIPTION), Translate(QStringLiteral("Recupel bijdrage"))) << c.name;
        EXPECT_TRUE(line.IsBlank(LF_QUANTITY)) << c.name;
        EXPECT_EQ(Trimmed(line.Field(LF_NET)), Dec(c.net)) << c.name;
        EXPECT_EQ(line.Field(LF_NETFULL), line.Field(LF_NET)) << c.name;
        EXPECT_EQ(Trimmed(line.Field(LF_NETEURO)), Dec(c.netEuro)) << c.name;
        EXPECT_EQ(Trimmed(line.Field(LF_GROSS)), Dec(c.gross)) << c.name;
        EXPECT_EQ(Trimmed(line.Field(LF_GROSSEURO)), Dec(c.grossEuro)) << c.name;
        // The contribution line carries VAT 21 unformatted, LF_AFKOEF 1.00 and product id -10,
        // with no quantity or discount.
        EXPECT_EQ(line.Field(LF_VAT), QStringLiteral("21")) << c.name;
        EXPECT_EQ(line.Field(LF_AFKOEF), Dec("1.00")) << c.name;
        EXPECT_EQ(line.Field(LF_PID), QStringLiteral("-10")) << c.name;
        EXPECT_TRUE(line.IsBlank(LF_DISCOUNT)) << c.name;
    }
    ProductValues none = Product("EUR", 10.0, 10.0);
    none.P_RECUPEL = 0.0;
    // A P_RECUPEL of 0 gives no contribution line.
    EXPECT_FALSE(Make(none, Euro()).contribution);
}

TEST_F(ProductTest, ReorderRule)
{
    const struct
    {
        std::optional<double> stock, minimum;
        bool reorder;
        double toOrder;
    } cases[] = {
        {5.0, 5.0, true, 0.0}, {2.0, 5.0, true, 3.0}, {6.0, 5.0, false, -1.0},
        {std::nullopt, std::nullopt, true, 0.0}, {-2.0, std::nullopt, true, 2.0},
    };
    // Empty stock and minimum count as 0. A reorder is needed when stock <= minimum, and
    // QuantityToOrder is minimum - stock, so stock 6 against minimum 5 gives -1 and stock -2 gives
    // 2.
    for (const auto& c : cases) {
        ProductValues p;
        p.P_Quantity = c.stock;
        p.P_Minimum = c.minimum;
        EXPECT_EQ(NeedsReorder(p), c.reorder);
        EXPECT_DOUBLE_EQ(QuantityToOrder(p), c.toOrder);
    }
}

} // namespace
