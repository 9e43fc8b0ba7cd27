#pragma once

#include "documents/productprice.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

class CurrencyBook;
class TDataSet;

// The price calculator's side of one product record: which columns it works on, the currency
// it shows, reading the stored prices into the arithmetic and posting them back, and the
// choices it keeps between runs.

// The price field a card field's price button opens the calculator on: the field itself when
// its euro twin (name + "E") exists, else the field without its last letter (the button of
// the euro twin); the purchase price P_PRICE opens it on P_SPRICE.
QString CalculatorPriceField(const QString& cardField, const QStringList& productColumns);

// The selling price columns, as the table spells them.
struct ProductPriceColumns
{
    QString price;      // in the product currency
    QString priceEuro;  // its euro twin
};
// Nothing when the table lacks the field or its twin.
std::optional<ProductPriceColumns> PriceColumnsOf(const QString& priceField, const QStringList& productColumns);

// The currency columns of the calculator for one product.
struct ProductPriceCurrency
{
    QString code;              // the product currency, the caption of its column
    bool euroShown = false;    // the euro column, only for a product not in euro
    double rate = 1.0;         // units of the product currency per euro; 0 converts nothing
    int decimals = 2;          // q
    int euroDecimals = 2;      // r
};
// An unknown product currency counts as the main currency, as the product's post makes it.
// *noRate is set when the euro column is shown but the currency has no usable rate.
ProductPriceCurrency PriceCurrencyOf(const QString& productCurrency, const QString& mainCurrency,
                                     const CurrencyBook& currencies, bool* noRate = nullptr);

// The calculator holding the current record's stored prices and VAT.
ProductPriceCalculator LoadProductPrices(const TDataSet& products, const ProductPriceColumns& columns,
                                         const ProductPriceCurrency& currency, bool vatInclusive);

// The amounts OK stores, each rounded to its side's decimals as the dialog shows it: the
// purchase prices, the selling prices (including VAT in a VAT-inclusive administration) and
// the VAT.
struct StoredProductPrices
{
    ProductPriceCalculator::Amounts purchase;
    ProductPriceCalculator::Amounts selling;
    double vat = 0.0;
};
StoredProductPrices PricesToStore(const ProductPriceCalculator& calculator, const ProductPriceCurrency& currency,
                                  bool vatInclusive);

// Writes the prices and the VAT into the current record in one post (the record enters edit
// state when it is not in it). False with *error when the post is refused; the record then
// stays in edit with the values, so nothing is half stored.
bool StoreProductPrices(TDataSet& products, const ProductPriceColumns& columns, const StoredProductPrices& prices,
                        QString* error = nullptr);

// "ovra.ini": INPUTBTWIP (the excluding-VAT price is typed) and EUROP (the euro column).
struct ProductPriceChoices
{
    bool excludingVat = true;
    bool euro = true;
};
ProductPriceChoices ReadProductPriceChoices(const QString& ovraIni);
void SaveProductPriceChoices(const QString& ovraIni, const ProductPriceChoices& choices);

// "admin.ini": PRODPRICEPOS as "left|top|width|height|"; nothing when missing or damaged.
std::optional<QRect> ReadProductPricePlace(const QString& adminIni);
void SaveProductPricePlace(const QString& adminIni, const QRect& place);
