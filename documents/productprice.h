#pragma once

#include <optional>

// The arithmetic of the purchase and selling price calculator of one product ("Product
// prijs"), without its window. Every amount has two sides: the product currency and euro;
// the rate is units of the product currency per euro. A rate that is missing or 0 converts
// nothing: the other side keeps its value, so no price becomes infinite, empty or 0 by
// conversion.
class ProductPriceCalculator
{
public:
    enum Side { Currency = 0, Euro = 1 };

    struct Amounts
    {
        double currency = 0.0;
        double euro = 0.0;
        double Of(Side side) const { return side == Euro ? euro : currency; }
    };

    // q and r: the decimals of the product currency and of the euro.
    ProductPriceCalculator(double rate, int currencyDecimals, int euroDecimals);

    // The product's values as stored: purchase prices, VAT, selling prices (each rounded to
    // its side's decimals). vatInclusiveSelling: the stored selling price includes VAT.
    void Load(Amounts purchase, double vat, Amounts selling, bool vatInclusiveSelling);

    // Typing a purchase price: the other side follows, the selling prices keep the margin.
    void SetPurchase(Side side, double value);
    void SetMargin(double percent);
    // Refuses a VAT below 0 (false): the VAT becomes 0.
    bool SetVat(double percent);
    void SetSellingExclusive(Side side, double value);
    // Typing a VAT-inclusive selling price: the excluding prices follow. False when the
    // typed price cannot be reached with prices of the side's decimals; *achievable is then
    // the inclusive price that can.
    bool SetSellingInclusive(Side side, double value, double* achievable = nullptr);

    const Amounts& Purchase() const { return m_purchase; }
    const Amounts& Selling() const { return m_selling; }     // excluding VAT
    Amounts SellingInclusive() const;
    Amounts Profit() const;
    Amounts VatAmount() const;
    double Vat() const { return m_vat; }
    double Margin() const { return m_margin; }

    // What OK stores: the selling price including VAT (VAT-inclusive administration) or
    // excluding it.
    Amounts StoredSelling(bool vatInclusiveAdministration) const;

private:
    double Other(Side from, double value, double fallback) const;
    int Decimals(Side side) const { return side == Euro ? m_euroDecimals : m_currencyDecimals; }
    void SellingFromMargin();
    void MarginFromSelling();

    double m_rate = 0.0;
    int m_currencyDecimals = 2;
    int m_euroDecimals = 2;
    Amounts m_purchase;
    Amounts m_selling;
    double m_vat = 0.0;
    double m_margin = 0.0;
};
