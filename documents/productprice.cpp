/*
 * Keeps a product's purchase price, selling price excluding VAT, VAT and margin consistent on two
 * sides: the product currency and euro. Load sets the state from the stored values and derives the
 * margin. Each setter then changes one quantity and recomputes the one that depends on it: a new
 * purchase price or margin recomputes the selling prices, and a new selling price recomputes the
 * margin. Conversions go through Other, which returns a fallback when the rate is 0 or below, so a
 * missing rate leaves the other side unchanged.
 */
#include "documents/productprice.h"

#include "documents/money.h"

#include <cmath>

// A NaN or infinite rate is stored as 0, which Other treats as no rate.
ProductPriceCalculator::ProductPriceCalculator(double rate, int currencyDecimals, int euroDecimals)
    : m_rate(std::isfinite(rate) ? rate : 0.0), m_currencyDecimals(currencyDecimals), m_euroDecimals(euroDecimals)
{
}

double ProductPriceCalculator::Other(Side from, double value, double fallback) const
{
    if (m_rate <= 0.0)
        return fallback;
    // The rate is currency units per euro: a euro value is multiplied, e.g. 10 EUR at rate 1.5
    // gives 15, and a currency value is divided.
    return from == Euro ? value * m_rate : value / m_rate;
}

void ProductPriceCalculator::Load(Amounts purchase, double vat, Amounts selling, bool vatInclusiveSelling)
{
    // A stored VAT below 0 is one the dialog refuses; at -100 % no excluding price exists.
    m_vat = vat >= 0.0 ? vat : 0.0;
    m_purchase = {RoundHalfEven(m_currencyDecimals, purchase.currency), RoundHalfEven(m_euroDecimals, purchase.euro)};
    selling = {RoundHalfEven(m_currencyDecimals, selling.currency), RoundHalfEven(m_euroDecimals, selling.euro)};
    // Stored inclusive prices are divided back to excluding prices after rounding, e.g. 121.00 at
    // 21 % gives 100.00; the result is not rounded again.
    if (vatInclusiveSelling) {
        const double factor = (m_vat + 100.0) / 100.0;
        selling = {selling.currency / factor, selling.euro / factor};
    }
    m_selling = selling;
    MarginFromSelling();
}

void ProductPriceCalculator::MarginFromSelling()
{
    // The margin is computed on the euro side only, and either euro price at 0 gives 0. Example:
    // purchase 80 and selling 100 give 25 %.
    m_margin = (m_selling.euro == 0.0 || m_purchase.euro == 0.0) ? 0.0 : (m_selling.euro / m_purchase.euro - 1.0) * 100.0;
}

void ProductPriceCalculator::SellingFromMargin()
{
    // Both sides are scaled by the same factor, so the selling sides follow the purchase sides
    // rather than being converted by the rate.
    const double factor = 1.0 + m_margin / 100.0;
    m_selling = {factor * m_purchase.currency, factor * m_purchase.euro};
}

void ProductPriceCalculator::SetPurchase(Side side, double value)
{
    if (side == Euro)
        m_purchase = {Other(Euro, value, m_purchase.currency), value};
    else
        m_purchase = {value, Other(Currency, value, m_purchase.euro)};
    SellingFromMargin();
}

void ProductPriceCalculator::SetMargin(double percent)
{
    m_margin = percent;
    SellingFromMargin();
}

bool ProductPriceCalculator::SetVat(double percent)
{
    // The negated comparison also catches NaN. No price changes here; only the inclusive amounts
    // derived from the VAT follow.
    if (!(percent >= 0.0)) {
        m_vat = 0.0;
        return false;
    }
    m_vat = percent;
    return true;
}

void ProductPriceCalculator::SetSellingExclusive(Side side, double value)
{
    // The other side follows only when the conversion gives a price.
    const double other = Other(side, value, 0.0);
    if (side == Euro) {
        m_selling.euro = value;
        // A zero conversion result, from a missing rate or a value of 0, keeps the other side's
        // old price.
        if (other != 0.0)
            m_selling.currency = other;
    } else {
        m_selling.currency = value;
        if (other != 0.0)
            m_selling.euro = other;
    }
    MarginFromSelling();
}

bool ProductPriceCalculator::SetSellingInclusive(Side side, double value, double* achievable)
{
    // Example at 21 % with 2 decimals: typing 10.00 gives 8.2644… excluding. The shown 8.26 plus
    // the VAT 8.26 × 0.21 = 1.7346, rounded to 1.73, makes 9.99, so the call returns false with
    // 9.99 as achievable.
    SetSellingExclusive(side, value / ((m_vat + 100.0) / 100.0));
    const int decimals = Decimals(side);
    const double shownExcluding = RoundHalfEven(decimals, m_selling.Of(side));
    const double shownVat = RoundHalfEven(decimals, VatAmount().Of(side));
    const double reached = shownExcluding + shownVat;
    if (achievable)
        *achievable = reached;
    // The comparison is made to thousandths, so floating-point noise below 0.0005 counts as
    // reached.
    return std::llround((reached - value) * 1000.0) == 0;
}

ProductPriceCalculator::Amounts ProductPriceCalculator::SellingInclusive() const
{
    const double factor = 1.0 + m_vat / 100.0;
    return {m_selling.currency * factor, m_selling.euro * factor};
}

ProductPriceCalculator::Amounts ProductPriceCalculator::Profit() const
{
    return {m_selling.currency - m_purchase.currency, m_selling.euro - m_purchase.euro};
}

ProductPriceCalculator::Amounts ProductPriceCalculator::VatAmount() const
{
    // The VAT is taken on the selling price rounded to its side's decimals, as the dialog shows
    // it, not on the unrounded price.
    return {RoundHalfEven(m_currencyDecimals, m_selling.currency) * m_vat / 100.0,
            RoundHalfEven(m_euroDecimals, m_selling.euro) * m_vat / 100.0};
}

ProductPriceCalculator::Amounts ProductPriceCalculator::StoredSelling(bool vatInclusiveAdministration) const
{
    return vatInclusiveAdministration ? SellingInclusive() : m_selling;
}
