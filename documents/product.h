#pragma once

#include "documents/linerecord.h"

#include <QDate>
#include <QString>

#include <optional>

class CurrencyBook;

// The values of one `Products` record that document lines use. A column the table lacks
// reads as no value, like a null.
struct ProductValues
{
    int P_ID = 0;
    QString P_CODE;
    std::optional<QString> P_NAME;
    QString P_CURRENCY;
    std::optional<double> P_PRICE;
    std::optional<double> P_PRICEE;
    std::optional<double> P_SPRICE;
    std::optional<double> P_SPRICEE;
    std::optional<double> P_VAT;
    std::optional<double> P_DISCOUNT;
    bool P_NODISCOUNT = false;
    std::optional<double> P_AMOUNT;
    std::optional<double> P_Quantity;
    std::optional<double> P_Minimum;
    std::optional<double> P_POINTS;
    std::optional<double> P_IVK;
    std::optional<double> P_RECUPEL;
    bool hasContributionColumn = false;     // P_IVK exists

    // The open document's price field, its euro twin and its description field (empty when
    // the column is missing or null).
    std::optional<double> price;
    std::optional<double> priceEuro;
    std::optional<QString> description;
};

// The price and description fields a document's contact is served with, and its C_VAT.
struct ContactPricing
{
    QString priceField = QStringLiteral("P_SPRICE");
    QString descriptionField = QStringLiteral("P_NAME");
    std::optional<double> contactVat;       // C_VAT when the column exists and holds a value
};

// What a product line depends on besides the product: the document and its options.
struct PriceContext
{
    QString documentCurrency;
    double rate = 1.0;              // R: units of the document currency per euro
    int documentDecimals = 2;       // d
    int euroDecimals = 2;           // e
    bool vatInclusive = false;      // VATINC
    bool purchaseInvoice = false;
    double standardVat = 21.0;      // STBTW
    bool useContribution = true;    // USEIVK
    bool appendDate = false;        // consolidated invoice with ADDDATETOFL
    QDate today = QDate::currentDate();
    std::optional<double> contactVat;
};

// A product's unit price: X in euro, Y in the document currency.
struct ProductPrice
{
    double euro = 0.0;
    double document = 0.0;
};

// Codes naming the same currency (case ignored; "EUR" and the euro sign are one).
bool SameCurrency(const QString& a, const QString& b);

ProductPrice PriceOf(const ProductValues& product, const PriceContext& context);

// The VAT percentage of a product line: P_VAT, or the contact's C_VAT when P_VAT is 0.
double VatOf(const ProductValues& product, const PriceContext& context);
// Whether a percentage may be put on a line.
bool IsUsableVat(double vat);

QString DescriptionOf(const ProductValues& product, const PriceContext& context);

// The money fields of a line at a price and VAT percentage: 3, 4, 9, 10 and 13.
void WritePriceFields(LineRecord* line, const ProductPrice& price, double vat, bool productInOtherCurrency,
                      const PriceContext& context);

// A product line as typing its code makes it.
struct ProductLine
{
    LineRecord line;
    std::optional<LineRecord> contribution;     // the disposal contribution line below it
    bool vatReplaced = false;                   // the product's VAT was unusable: STBTW
    double productVat = 0.0;                    // the product's own VAT percentage
};

// Fills `typed` (the line as it stood, its quantity kept) from the product. A quantity of -1
// makes a line that carries only the description. Amounts in the product currency are
// converted through the book.
ProductLine MakeProductLine(const ProductValues& product, const LineRecord& typed, const PriceContext& context,
                            const CurrencyBook& currencies);

// The disposal contribution line for c euro (already multiplied by the quantity).
LineRecord ContributionLine(double euroAmount, const PriceContext& context);
// Whether the line is such a contribution line.
bool IsContributionLine(const LineRecord& line);

// The reorder rule: at or below the minimum stock.
bool NeedsReorder(const ProductValues& product);
double QuantityToOrder(const ProductValues& product);
