#pragma once

#include "documents/factuur.h"
#include "documents/product.h"

#include <QString>

#include <functional>

class ProductCatalog;
class TDatabase;

// The product rules of a document's lines: a product fills a line, the lines are repriced at
// another price category, one discount is given on every product line.

// Fills line `index` from the product: the routine behind a typed code and the product
// chooser. A contribution line goes directly below it. The caller shows the lines.
void FillLineFromProduct(TFactuur& document, int index, const ProductValues& product);

// The product filler of the engine: false when no product has the code.
bool FillLineFromCode(ProductCatalog& catalog, TFactuur& document, int index, const QString& code);

// The filler for the program: a catalog over the administration bound at the time of typing.
ProductFiller ProductFillerOn(std::function<TDatabase*()> database, std::function<QString()> administrationFolder);

// Gives every line of an existing product the price of `priceField` (a `Products` column) as
// filling the line would, at the line's own VAT. False when the lines cannot change.
bool RepriceLines(ProductCatalog& catalog, TFactuur& document, const QString& priceField);
// The same for an entry of the price category list ("C_P_SPRICE.fld"): the first entry is
// the standard selling price.
bool RepriceLinesAtCategory(ProductCatalog& catalog, TFactuur& document, const QString& listed);

// Sets the line discount of every line of a product that allows discounts. A percentage
// above 100 is refused with the discount message; 0 or less changes nothing.
bool DiscountAllLines(ProductCatalog& catalog, TFactuur& document, double percent);
// Asks "Korting:" and gives that discount (an answer that is no number counts as 0).
bool AskDiscountForAllLines(ProductCatalog& catalog, TFactuur& document);
