/*
 * Connects the price calculator to a product record and to settings files. It picks the selling
 * price columns and the currency a product shows, and loads the record's stored prices into a
 * ProductPriceCalculator. It also turns the calculator's state back into rounded amounts and posts
 * them, and it reads and writes the dialog's choices and window place. The expected order is
 * PriceColumnsOf and PriceCurrencyOf, then LoadProductPrices; after edits, PricesToStore and then
 * StoreProductPrices. Column names are matched with case ignored and are then used in the table's
 * own spelling.
 */
#include "documents/productpricing.h"

#include "documents/currency.h"
#include "documents/money.h"

#include "data/engine/dataset.h"
#include "data/engine/engine_editing.h"
#include "data/engine/field.h"

#include "foundation/numbers.h"
#include "foundation/records.h"
#include "foundation/settingsfile.h"

#include <cmath>

namespace {

const QString kInputExcluding = QStringLiteral("INPUTBTWIP");
const QString kEuroColumn = QStringLiteral("EUROP");
const QString kPlace = QStringLiteral("PRODPRICEPOS");

// Returns the table's spelling of the first column equal to the name, case ignored, or empty when
// there is none.
QString ColumnIn(const QStringList& columns, const QString& name)
{
    for (const QString& column : columns) {
        if (column.compare(name, Qt::CaseInsensitive) == 0)
            return column;
    }
    return QString();
}

// A missing column, or a value that is no number, reads as 0.
double StoredNumber(const TDataSet& products, const QString& column)
{
    const TField* field = products.FindField(column);
    return field ? FieldFloatOr(field->AsVariant(), 0.0) : 0.0;
}

QString TrueFalse(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

} // namespace

QString CalculatorPriceField(const QString& cardField, const QStringList& productColumns)
{
    // P_PRICE is the purchase price, so its button opens the default selling field.
    if (cardField.compare(QStringLiteral("P_PRICE"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("P_SPRICE");
    // With the twin present, the field is itself the currency column: P_SPRICE with P_SPRICEE
    // opens P_SPRICE. Otherwise the field is taken as the euro twin: for P_SPRICEE there is no
    // P_SPRICEEE, so the last letter is dropped and P_SPRICE is opened. An empty field stays
    // empty.
    if (!ColumnIn(productColumns, cardField + QLatin1Char('E')).isEmpty())
        return cardField;
    return cardField.chopped(cardField.isEmpty() ? 0 : 1);
}

std::optional<ProductPriceColumns> PriceColumnsOf(const QString& priceField, const QStringList& productColumns)
{
    ProductPriceColumns columns{ColumnIn(productColumns, priceField),
                                ColumnIn(productColumns, priceField + QLatin1Char('E'))};
    // Both columns must exist; a price field without a euro twin gives no calculator.
    if (columns.price.isEmpty() || columns.priceEuro.isEmpty())
        return std::nullopt;
    return columns;
}

ProductPriceCurrency PriceCurrencyOf(const QString& productCurrency, const QString& mainCurrency,
                                     const CurrencyBook& currencies, bool* noRate)
{
    ProductPriceCurrency currency;
    // A blank product currency means the main currency. An unknown code still keeps the product's
    // own code, but takes the main currency's record for decimals and rate.
    currency.code = productCurrency.trimmed().isEmpty() ? mainCurrency : productCurrency.trimmed();
    CurrencyRecord record = currencies.Find(currency.code);
    if (!record.found)
        record = currencies.Find(mainCurrency);
    const CurrencyRecord euro = currencies.Find(QStringLiteral("EUR"));
    currency.decimals = record.decimalsText.isEmpty() ? 2 : record.decimals;
    currency.euroDecimals = euro.decimalsText.isEmpty() ? 2 : euro.decimals;
    currency.euroShown = !IsEuroCode(currency.code);
    // A euro product gets rate 1. A non-euro product without a usable rate gets 0, so the
    // calculator converts nothing.
    currency.rate = currency.euroShown ? (record.HasRate() ? record.rate : 0.0) : 1.0;
    if (noRate)
        *noRate = currency.euroShown && currency.rate <= 0.0;
    return currency;
}

ProductPriceCalculator LoadProductPrices(const TDataSet& products, const ProductPriceColumns& columns,
                                         const ProductPriceCurrency& currency, bool vatInclusive)
{
    ProductPriceCalculator calculator(currency.rate, currency.decimals, currency.euroDecimals);
    // The purchase prices always come from P_PRICE and P_PRICEE, and the VAT from P_VAT; only the
    // selling columns vary.
    calculator.Load({StoredNumber(products, QStringLiteral("P_PRICE")), StoredNumber(products, QStringLiteral("P_PRICEE"))},
                    StoredNumber(products, QStringLiteral("P_VAT")),
                    {StoredNumber(products, columns.price), StoredNumber(products, columns.priceEuro)}, vatInclusive);
    return calculator;
}

StoredProductPrices PricesToStore(const ProductPriceCalculator& calculator, const ProductPriceCurrency& currency,
                                  bool vatInclusive)
{
    const auto rounded = [&currency](ProductPriceCalculator::Amounts amounts) {
        return ProductPriceCalculator::Amounts{RoundHalfEven(currency.decimals, amounts.currency),
                                               RoundHalfEven(currency.euroDecimals, amounts.euro)};
    };
    StoredProductPrices prices;
    prices.purchase = rounded(calculator.Purchase());
    // In a VAT-inclusive administration the selling price is rounded after VAT is added; the VAT
    // itself is stored unrounded.
    prices.selling = rounded(calculator.StoredSelling(vatInclusive));
    prices.vat = calculator.Vat();
    // A product in euro has one column: both fields hold the same price.
    if (!currency.euroShown) {
        // For a euro product the currency side is copied over the euro side, so both columns hold
        // the same value.
        prices.purchase.euro = prices.purchase.currency;
        prices.selling.euro = prices.selling.currency;
    }
    return prices;
}

bool StoreProductPrices(TDataSet& products, const ProductPriceColumns& columns, const StoredProductPrices& prices,
                        QString* error)
{
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // All five values are checked before the record is touched, so a NaN or infinity never reaches
    // an Edit or a field.
    for (const double x : {prices.purchase.currency, prices.purchase.euro, prices.selling.currency,
                           prices.selling.euro, prices.vat}) {
        if (!std::isfinite(x))
            return fail(QStringLiteral("not a finite amount"));
    }
    // A record already in edit is written in place; otherwise Edit must succeed first.
    if (!IsEditing(products) && !products.Edit())
        return fail(products.LastError());
    const std::pair<QString, double> values[] = {
        {QStringLiteral("P_PRICE"), prices.purchase.currency},
        {QStringLiteral("P_PRICEE"), prices.purchase.euro},
        {columns.price, prices.selling.currency},
        {columns.priceEuro, prices.selling.euro},
        {QStringLiteral("P_VAT"), prices.vat},
    };
    for (const auto& [column, value] : values) {
        TField* field = products.FindField(column);
        // A column the table lacks is skipped silently. A refused value stops before Post with the
        // data set's error.
        if (field && !field->SetValue(value))
            return fail(products.LastError());
    }
    if (!products.Post())
        return fail(products.LastError());
    return true;
}

ProductPriceChoices ReadProductPriceChoices(const QString& ovraIni)
{
    return {ReadSettingBool(ovraIni, kInputExcluding), ReadSettingBool(ovraIni, kEuroColumn)};
}

void SaveProductPriceChoices(const QString& ovraIni, const ProductPriceChoices& choices)
{
    // The choices are written as the text TRUE or FALSE.
    WriteSetting(ovraIni, kInputExcluding, TrueFalse(choices.excludingVat));
    WriteSetting(ovraIni, kEuroColumn, TrueFalse(choices.euro));
}

std::optional<QRect> ReadProductPricePlace(const QString& adminIni)
{
    const QString value = ReadSetting(adminIni, kPlace);
    // The saved form ends with a separator, so a complete value has at least four; fields 1 to 4
    // then hold the four numbers.
    if (SeparatorCount(value) < 4)
        return std::nullopt;
    int numbers[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = FieldOf(value, i + 1).trimmed().toInt(&ok);
        // Any field that is no integer rejects the whole place, so a damaged value gives nothing
        // rather than a partial rectangle.
        if (!ok)
            return std::nullopt;
    }
    return QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

void SaveProductPricePlace(const QString& adminIni, const QRect& place)
{
    // An example of the stored form is 10|20|300|200|; its trailing separator is what
    // ReadProductPricePlace counts on.
    WriteSetting(adminIni, kPlace,
                 QStringLiteral("%1|%2|%3|%4|").arg(place.left()).arg(place.top()).arg(place.width()).arg(place.height()));
}
