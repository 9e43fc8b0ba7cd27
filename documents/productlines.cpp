/*
 * Applies catalog products to a document's lines in three ways: a product fills one line and may
 * add a contribution line below it, the product lines are repriced at another price field, or
 * every product line gets one discount. Each bulk action first asks the document to begin line
 * changes and ends with one ShowLines. Lines whose LF_PID is missing or not positive are skipped,
 * as are ids the catalog no longer finds. ProductFillerOn resolves the database and folder at each
 * fill, so the filler follows whichever administration is bound when a code is typed.
 */
#include "documents/productlines.h"

#include "documents/productcatalog.h"

#include "foundation/messages.h"
#include "foundation/numbers.h"
#include "foundation/translate.h"

namespace {

// Gives 0 for "no product" both when the field cannot be read and when it holds 0 or less; a
// fractional id is truncated, e.g. 12.7 gives 12.
int ProductIdOf(const LineRecord& line)
{
    double id = 0.0;
    if (!line.ReadField(LF_PID, &id) || id <= 0.0)
        return 0;
    return int(id);
}

} // namespace

void FillLineFromProduct(TFactuur& document, int index, const ProductValues& product)
{
    // An out-of-range index leaves the document untouched and gives no message.
    if (index < 0 || index >= document.LineCount())
        return;
    const ProductLine made = MakeProductLine(product, document.Line(index), document.ProductPriceContext(),
                                             document.Currencies());
    // The line is replaced before the contribution is inserted, so the contribution lands at index
    // + 1, directly below the filled line, and the later lines shift down by one.
    document.ReplaceLine(index, made.line);
    if (made.contribution)
        document.InsertLine(index + 1, *made.contribution);
    // The message comes after the lines are changed and names the product by its P_CODE.
    if (made.vatReplaced) {
        document.Notify(TranslatedWith(NL("BTW van product <%s> ligt niet tussen 0 en 100: het standaard BTW-percentage wordt gebruikt."),
                                       product.P_CODE));
    }
}

bool FillLineFromCode(ProductCatalog& catalog, TFactuur& document, int index, const QString& code)
{
    // The lookup uses the document's current pricing, so the price and description fields follow
    // the document's contact.
    const std::optional<ProductValues> product = catalog.FindByCode(code, document.Pricing());
    if (!product)
        return false;
    FillLineFromProduct(document, index, *product);
    return true;
}

ProductFiller ProductFillerOn(std::function<TDatabase*()> database, std::function<QString()> administrationFolder)
{
    return [database = std::move(database), folder = std::move(administrationFolder)](
               TFactuur& document, int index, const QString& code) {
        // The database is fetched at each fill; with none bound, the code counts as not found.
        TDatabase* db = database();
        if (!db)
            return false;
        // A fresh catalog per fill reads the table columns anew, so a column added since the last
        // fill is seen.
        ProductCatalog catalog(*db, folder());
        return FillLineFromCode(catalog, document, index, code);
    };
}

bool RepriceLines(ProductCatalog& catalog, TFactuur& document, const QString& priceField)
{
    // Nothing changes, and false is returned, when the document refuses line changes.
    if (!document.BeginLineChanges())
        return false;
    ContactPricing pricing = document.Pricing();
    // Only the price field is replaced; the other pricing values stay those of the document.
    pricing.priceField = priceField;
    const PriceContext context = document.ProductPriceContext();
    for (int i = 0; i < document.LineCount(); ++i) {
        const int id = ProductIdOf(document.Line(i));
        if (id == 0)
            continue;
        const std::optional<ProductValues> product = catalog.FindById(id, pricing);
        if (!product)
            continue;
        LineRecord line = document.Line(i);
        // The line keeps the VAT it carries: the user may have changed it on purpose.
        double vat = 0.0;
        // When the line has no VAT or an unusable one, the product's VAT is tried first and the
        // document's standard VAT last.
        if (!line.ReadField(LF_VAT, &vat) || !IsUsableVat(vat))
            vat = IsUsableVat(VatOf(*product, context)) ? VatOf(*product, context) : context.standardVat;
        // The last argument flags a product priced in a currency other than the document's.
        WritePriceFields(&line, PriceOf(*product, context), vat,
                         !SameCurrency(product->P_CURRENCY, context.documentCurrency), context);
        document.ReplaceLine(i, line);
    }
    // ShowLines runs once after the loop, even when no line was repriced.
    document.ShowLines();
    return true;
}

bool RepriceLinesAtCategory(ProductCatalog& catalog, TFactuur& document, const QString& listed)
{
    return RepriceLines(catalog, document, catalog.PriceFieldOfCategory(listed));
}

bool DiscountAllLines(ProductCatalog& catalog, TFactuur& document, double percent)
{
    // Above 100 gives a message. A value of 0 or below returns false silently, and because of the
    // short-circuit this happens before line changes begin.
    if (percent > 100.0) {
        document.Notify(Translate(NL("Korting moet tussen 0 en 100% liggen!")));
        return false;
    }
    if (percent <= 0.0 || !document.BeginLineChanges())
        return false;
    // The percentage is turned into its shortest text once, and that same text goes on every line.
    const QString text = ShortestText(percent);
    for (int i = 0; i < document.LineCount(); ++i) {
        const int id = ProductIdOf(document.Line(i));
        if (id == 0)
            continue;
        const std::optional<ProductValues> product = catalog.FindById(id, document.Pricing());
        // Lines whose product is gone or is marked P_NODISCOUNT keep their own discount.
        if (product && !product->P_NODISCOUNT)
            document.SetLineField(i, LF_DISCOUNT, text);
    }
    document.ShowLines();
    return true;
}

bool AskDiscountForAllLines(ProductCatalog& catalog, TFactuur& document)
{
    // The answer starts as "0"; an empty or non-numeric answer becomes 0 and so changes nothing.
    const QString answer = AskText(NL("Korting:"), {}, QStringLiteral("0"), {}, false, true);
    return DiscountAllLines(catalog, document, FloatOrDefault(answer, 0.0));
}
