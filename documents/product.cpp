/*
 * Turns a product record into the fields of a document line: unit prices in euro and in the
 * document currency, the VAT percentage, the description and an optional disposal contribution
 * line. MakeProductLine drives the path, calling DescriptionOf, VatOf, PriceOf and
 * WritePriceFields in turn, then ContributionLine when the product carries a positive
 * contribution. Smaller helpers compare currency codes, apply the reorder rule and recognise
 * contribution lines by their fixed product identifier.
 */
#include "documents/product.h"

#include "documents/currency.h"
#include "documents/money.h"

#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/translate.h"

namespace {

const QString kEuro = QStringLiteral("EUR");

// The contribution line's fixed VAT, as the disposal scheme charges it.
constexpr double kContributionVat = 21.0;
// The product identifier a contribution line carries.
const QString kContributionProduct = QStringLiteral("-10");

double ValueOr(const std::optional<double>& value, double fallback)
{
    return value.value_or(fallback);
}

bool HoldsNonZero(const std::optional<double>& value)
{
    return value && *value != 0.0;
}

// The quantity one written with the locale's decimal separator, e.g. "1,00" where the separator is
// a comma.
QString OneText()
{
    return QLatin1Char('1') + DecimalSeparator() + QLatin1String("00");
}

// "-1" as quantity turns a product code into a line of text only.
bool AsksForTextOnly(const LineRecord& line)
{
    double q = 0.0;
    return line.ReadField(LF_QUANTITY, &q) && q == -1.0;
}

} // namespace

// Two codes that IsEuroCode both accepts match even when spelled differently; otherwise a trimmed,
// case-blind comparison decides, so " usd" equals "USD".
bool SameCurrency(const QString& a, const QString& b)
{
    if (IsEuroCode(a.trimmed()) && IsEuroCode(b.trimmed()))
        return true;
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Purchase invoices use the buying prices P_PRICE and P_PRICEE, sales documents the contact's
// price field or else P_SPRICE and P_SPRICEE. When the product's currency differs from the
// document's, the document price is the euro price times R.
ProductPrice PriceOf(const ProductValues& product, const PriceContext& context)
{
    const double R = context.rate;
    const bool sameCurrency = SameCurrency(product.P_CURRENCY, context.documentCurrency);
    ProductPrice price;
    if (context.purchaseInvoice) {
        // With R = 1.2 and P_PRICEE 10, a product in another currency costs 12 in the document.
        price.document = sameCurrency ? ValueOr(product.P_PRICE, 0.0) : R * ValueOr(product.P_PRICEE, 0.0);
        // Without a euro buying price, the euro price is derived back from the document price,
        // divided by R through SafeDivide.
        price.euro = product.P_PRICEE ? *product.P_PRICEE : SafeDivide(price.document, R);
        return price;
    }
    // A zero or absent price in the contact's category field falls back to the standard P_SPRICEE,
    // and likewise P_SPRICE below.
    price.euro = HoldsNonZero(product.priceEuro) ? *product.priceEuro : ValueOr(product.P_SPRICEE, 0.0);
    if (!sameCurrency)
        price.document = R * price.euro;
    else
        price.document = HoldsNonZero(product.price) ? *product.price : ValueOr(product.P_SPRICE, 0.0);
    return price;
}

bool IsUsableVat(double vat)
{
    return vat >= 0.0 && vat <= 100.0;
}

double VatOf(const ProductValues& product, const PriceContext& context)
{
    // An empty VAT is what the record rules would have stored: the standard rate.
    const double vat = ValueOr(product.P_VAT, context.standardVat);
    // A zero product VAT takes the contact's C_VAT when it holds a value: a contact with 6 gets 6
    // on a product at 0.
    if (vat == 0.0 && context.contactVat)
        return *context.contactVat;
    return vat;
}

QString DescriptionOf(const ProductValues& product, const PriceContext& context)
{
    QString text = product.description ? *product.description : product.P_NAME.value_or(QString());
    if (context.appendDate)
        text += QLatin1String(" (") + DateTextOf(context.today) + QLatin1Char(')');
    return text;
}

// With VATINC the price is read as gross and the net derived through NetFromGross; otherwise the
// price is net and gross is net times W. Document amounts use d + 2 decimals, euro amounts e + 2.
void WritePriceFields(LineRecord* line, const ProductPrice& price, double vat, bool productInOtherCurrency,
                      const PriceContext& context)
{
    const int d = context.documentDecimals;
    const int e = context.euroDecimals;
    const double R = context.rate;
    const double X = price.euro;
    // W is the VAT multiplier: 21 percent gives 1.21, so a net 100 becomes gross 121.
    const double W = 1.0 + vat / 100.0;
    double net = 0.0;
    double gross = 0.0;
    if (context.vatInclusive) {
        line->SetField(LF_NETEURO, MoneyText(e + 2, NetFromGross(e, vat, X)));
        line->SetField(LF_GROSSEURO, MoneyText(e + 2, X));
        // A product in another currency is converted from the euro amounts by R rather than taken
        // from price.document.
        if (productInOtherCurrency) {
            net = R * NetFromGross(e, vat, X);
            gross = R * X;
        } else {
            const double rounded = RoundHalfEven(d + 2, price.document);
            net = NetFromGross(d, vat, rounded);
            gross = rounded;
        }
    } else {
        line->SetField(LF_NETEURO, MoneyText(e + 2, X));
        line->SetField(LF_GROSSEURO, MoneyText(e + 2, X * W));
        net = productInOtherCurrency ? R * X : RoundHalfEven(d + 2, price.document);
        gross = net * W;
    }
    line->SetField(LF_NET, MoneyText(d + 2, net));
    line->SetField(LF_NETFULL, MoneyText(d + 2, net));
    line->SetField(LF_GROSS, MoneyText(d + 2, gross));
}

ProductLine MakeProductLine(const ProductValues& product, const LineRecord& typed, const PriceContext& context,
                            const CurrencyBook& currencies)
{
    ProductLine result;
    LineRecord line = typed;
    const QString description = DescriptionOf(product, context);
    line.SetField(LF_DESCRIPTION, description);

    result.productVat = VatOf(product, context);
    double vat = result.productVat;
    if (!IsUsableVat(vat)) {
        // Shown at one rate and stored at another would make a wrong invoice: the standard rate.
        vat = context.standardVat;
        result.vatReplaced = true;
    }
    const bool otherCurrency = !SameCurrency(product.P_CURRENCY, context.documentCurrency);
    WritePriceFields(&line, PriceOf(product, context), vat, otherCurrency, context);
    line.SetField(LF_VAT, TwoDecimals(vat));
    if (!context.purchaseInvoice)
        line.SetField(LF_DISCOUNT, TwoDecimals(ValueOr(product.P_DISCOUNT, 0.0)));
    line.SetField(LF_PID, QString::number(product.P_ID));
    // A quantity the user typed is kept; otherwise P_AMOUNT, or 1.00 when it is absent, fills the
    // field.
    const bool quantityTyped = !typed.IsBlank(LF_QUANTITY);
    if (!quantityTyped)
        line.SetField(LF_QUANTITY, product.P_AMOUNT ? TwoDecimals(*product.P_AMOUNT) : OneText());
    // The IVK field is written in euro, converted from the product currency, only when USEIVK is
    // on and the column exists.
    if (context.useContribution && product.hasContributionColumn)
        line.SetField(LF_IVK, TwoDecimals(currencies.ConvertAmount(product.P_CURRENCY, kEuro, ValueOr(product.P_IVK, 0.0))));

    // A line quantity of -1, typed or taken from P_AMOUNT, discards every field written above
    // except the description, and no contribution line follows.
    if (AsksForTextOnly(line)) {
        result.line = LineRecord::Empty(description);
        return result;
    }
    result.line = line;

    // Only a positive P_RECUPEL yields a contribution line; 0.50 euro with a typed quantity of 4
    // becomes 2.00.
    if (product.P_RECUPEL && *product.P_RECUPEL > 0.0) {
        double c = currencies.ConvertAmount(product.P_CURRENCY, kEuro, *product.P_RECUPEL);
        // The contribution is owed per unit on the line: the typed quantity when there is one.
        double typedQuantity = 0.0;
        if (quantityTyped && typed.ReadField(LF_QUANTITY, &typedQuantity))
            c *= typedQuantity;
        else if (product.P_AMOUNT && *product.P_AMOUNT > 0.0)
            c *= *product.P_AMOUNT;
        result.contribution = ContributionLine(c, context);
    }
    return result;
}

// The contribution always carries 21 percent VAT: with c = 2 and R = 1 the net is 2.00 and the
// gross 2.42 in both currencies. LF_AFKOEF is set to one and LF_AFSOORT to 1.
LineRecord ContributionLine(double c, const PriceContext& context)
{
    const int d = context.documentDecimals;
    const int e = context.euroDecimals;
    const double R = context.rate;
    const double W = 1.0 + kContributionVat / 100.0;
    LineRecord line;
    line.SetField(LF_DESCRIPTION, Translate(NL("Recupel bijdrage")));
    line.SetField(LF_NET, MoneyText(d + 2, R * c));
    line.SetField(LF_NETEURO, MoneyText(e + 2, c));
    line.SetField(LF_VAT, QString::number(kContributionVat));
    line.SetField(LF_AFKOEF, OneText());
    line.SetField(LF_AFSOORT, QStringLiteral("1"));
    line.SetField(LF_GROSS, MoneyText(d + 2, R * c * W));
    line.SetField(LF_GROSSEURO, MoneyText(e + 2, c * W));
    line.SetField(LF_PID, kContributionProduct);
    line.SetField(LF_NETFULL, MoneyText(d + 2, R * c));
    return line;
}

// A missing stock or minimum counts as 0, so a product with neither needs reordering (0 <= 0).
bool NeedsReorder(const ProductValues& product)
{
    return ValueOr(product.P_Quantity, 0.0) <= ValueOr(product.P_Minimum, 0.0);
}

double QuantityToOrder(const ProductValues& product)
{
    // Minimum 10 and stock 4 give 6; a stock at or above the minimum gives zero or a negative
    // number.
    return ValueOr(product.P_Minimum, 0.0) - ValueOr(product.P_Quantity, 0.0);
}

bool IsContributionLine(const LineRecord& line)
{
    // Recognised only by the product identifier "-10", surrounding spaces ignored.
    return line.Field(LF_PID).trimmed() == kContributionProduct;
}
