/*
 * Checks the price calculator on its own. It covers loading stored purchase and selling prices,
 * the margin and VAT derived from them, and edits on the currency or euro side with the values
 * that follow. It also covers refusal of a negative or NaN VAT, VAT-inclusive prices that rounding
 * cannot reach, and rates that cannot convert.
 */
#include "documents/productprice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Calculator = ProductPriceCalculator;

TEST(ProductPriceCalculator, MarginCarriesPurchaseToSelling)
{
    // A franc product (0 decimals, 40.3399 a euro) bought at 10 euro, sold at 15.
    Calculator c(40.3399, 0, 2);
    // Load rounds each side to its decimals: 403.4 francs becomes 403 and 10.004 euro becomes
    // 10.00. The margin is (15 / 10 - 1) × 100 = 50, and 21% VAT on 15 is 3.15.
    c.Load({403.4, 10.004}, 21.0, {605.2, 15.0}, false);
    EXPECT_DOUBLE_EQ(c.Purchase().currency, 403.0);
    EXPECT_DOUBLE_EQ(c.Purchase().euro, 10.0);
    EXPECT_DOUBLE_EQ(c.Margin(), 50.0);
    EXPECT_DOUBLE_EQ(c.Profit().euro, 5.0);
    EXPECT_NEAR(c.VatAmount().euro, 3.15, 1e-12);
    EXPECT_NEAR(c.SellingInclusive().euro, 18.15, 1e-12);

    // The euro purchase converts to 20 × 40.3399 = 806.798 francs, left unrounded. The 50% margin
    // is kept, so selling becomes 30 euro or 1210.197 francs.
    c.SetPurchase(Calculator::Euro, 20.0);
    EXPECT_NEAR(c.Purchase().currency, 806.798, 1e-9);
    EXPECT_DOUBLE_EQ(c.Selling().euro, 30.0);
    EXPECT_NEAR(c.Selling().currency, 1210.197, 1e-9);
    c.SetMargin(100.0);
    EXPECT_DOUBLE_EQ(c.Selling().euro, 40.0);
    // A typed selling price fixes the price, and the margin is derived from it.
    c.SetSellingExclusive(Calculator::Currency, 2017.0);
    EXPECT_NEAR(c.Selling().euro, 2017.0 / 40.3399, 1e-9);
    EXPECT_NEAR(c.Margin(), (2017.0 / 40.3399 / 20.0 - 1.0) * 100.0, 1e-9);

    // A VAT-inclusive stored price is shown as its excluding price.
    Calculator inclusive(1.0, 2, 2);
    // 12.10 including 21% VAT is 12.10 / 1.21 = 10 excluding.
    inclusive.Load({5.0, 5.0}, 21.0, {12.10, 12.10}, true);
    EXPECT_NEAR(inclusive.Selling().euro, 10.0, 1e-12);
    EXPECT_NEAR(inclusive.StoredSelling(true).euro, 12.10, 1e-12);
    EXPECT_NEAR(inclusive.StoredSelling(false).euro, 10.0, 1e-12);
}

TEST(ProductPriceCalculator, VatBelowZeroIsRefused)
{
    Calculator c(1.0, 2, 2);
    EXPECT_TRUE(c.SetVat(6.0));
    EXPECT_DOUBLE_EQ(c.Vat(), 6.0);
    // A refused negative rate leaves VAT at 0, not at the earlier 6.
    EXPECT_FALSE(c.SetVat(-1.0));
    EXPECT_DOUBLE_EQ(c.Vat(), 0.0);
    EXPECT_FALSE(c.SetVat(std::nan("")));
}

TEST(ProductPriceCalculator, InclusivePricesThatCannotBeReached)
{
    const struct
    {
        double vat;
        int decimals;
        double typed;
        bool reached;
        double achievable;
    } cases[] = {
        {21.0, 2, 12.10, true, 12.10},
        {21.0, 2, 12.11, true, 12.11},
        {21.0, 0, 100.0, true, 100.0},
        {21.0, 0, 3.0, false, 2.0},     // 2 + 0.42 VAT shown as 0: 3 cannot be reached
    };
    for (const auto& c : cases) {
        Calculator calculator(1.0, c.decimals, c.decimals);
        calculator.SetVat(c.vat);
        double achievable = 0.0;
        // With 0 decimals, net 2 gives 2.42, shown as 2, and net 3 gives 3.63, shown as 4. So a
        // typed 3 is refused and 2 is reported.
        EXPECT_EQ(calculator.SetSellingInclusive(Calculator::Currency, c.typed, &achievable), c.reached) << c.typed;
        EXPECT_NEAR(achievable, c.achievable, 1e-9) << c.typed;
    }
}

TEST(ProductPriceCalculator, NoRateConvertsNothing)
{
    // A currency without a usable rate: the other side keeps its value, nothing is infinite.
    for (const double rate : {0.0, -1.0, std::nan("")}) {
        Calculator c(rate, 2, 2);
        c.Load({8.0, 4.0}, 21.0, {12.0, 6.0}, false);
        // Each conversion leaves the other side unchanged: currency 10 keeps euro at 4, then euro
        // 5 keeps currency at 10.
        c.SetPurchase(Calculator::Currency, 10.0);
        EXPECT_DOUBLE_EQ(c.Purchase().euro, 4.0);
        c.SetPurchase(Calculator::Euro, 5.0);
        EXPECT_DOUBLE_EQ(c.Purchase().currency, 10.0);
        c.SetSellingExclusive(Calculator::Currency, 20.0);
        c.SetSellingInclusive(Calculator::Euro, 12.1);
        for (const double x : {c.Purchase().currency, c.Purchase().euro, c.Selling().currency, c.Selling().euro,
                               c.SellingInclusive().currency, c.SellingInclusive().euro, c.Margin()})
            EXPECT_TRUE(std::isfinite(x)) << rate;
        EXPECT_DOUBLE_EQ(c.Selling().currency, 20.0);
    }
}

} // namespace
