/*
 * Reads products and contacts for document lines from tables whose columns may vary: column names
 * are matched case-blindly against lists read once and cached, and a missing column is selected as
 * NULL. Find fetches one product row into ProductValues, including the contact's own price and
 * description fields; PricingOfContact works out those fields from the contact's category columns,
 * resolved through the administration's .fld list files. ProductSupplierSql builds the product
 * listing joined to each product's supplier, optionally limited to products needing reorder.
 */
#include "documents/productcatalog.h"

#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "data/engine/engine_statement.h"

#include "foundation/numbers.h"
#include "foundation/textfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <cmath>
#include <limits>

namespace {

const QString kProducts = QStringLiteral("Products");
const QString kContacts = QStringLiteral("Adressen");

// Null or invalid values give no value; FieldFloatOr gets NaN as its fallback, so a value it
// cannot read becomes no value instead of 0.
std::optional<double> NumberOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    const double x = FieldFloatOr(value, std::numeric_limits<double>::quiet_NaN());
    return std::isnan(x) ? std::nullopt : std::optional<double>(x);
}

std::optional<QString> TextOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

// Text goes through EvalBool; any other value is true when non-zero, and null is false.
bool TruthOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return false;
    if (value.metaType().id() == QMetaType::QString)
        return EvalBool(value.toString());
    return value.toDouble() != 0.0;
}

// Returns the name as the table spells it, or empty when absent, so callers can both test for the
// column and quote its real name.
QString ColumnIn(const QStringList& columns, const QString& name)
{
    for (const QString& column : columns) {
        if (column.compare(name, Qt::CaseInsensitive) == 0)
            return column;
    }
    return QString();
}

// The product columns a line reads, in the order of the select list.
enum ProductColumn {
    // The order up to PC_FIELD must match the names array in Find; the last three positions hold
    // the contact's price field, its euro twin and its description field.
    PC_ID, PC_CODE, PC_NAME, PC_CURRENCY, PC_PRICE, PC_PRICEE, PC_SPRICE, PC_SPRICEE, PC_VAT, PC_DISCOUNT,
    PC_NODISCOUNT, PC_AMOUNT, PC_QUANTITY, PC_MINIMUM, PC_POINTS, PC_IVK, PC_RECUPEL,
    PC_FIELD, PC_FIELDEURO, PC_DESCRIPTION, PC_COUNT
};

} // namespace

// Reads the list file named after the column in the administration folder. Trailing blank lines
// are dropped, and a missing, unreadable or empty file yields a list holding only the default
// name.
QStringList PriceCategoryList(const QString& administrationFolder, const QString& listColumn,
                              const QString& defaultName)
{
    bool ok = false;
    QStringList lines = LoadTextLines(administrationFolder + listColumn + QStringLiteral(".fld"), &ok);
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (!ok || lines.isEmpty())
        return {defaultName};
    return lines;
}

// The value must appear in the list from its second entry on, case and surrounding spaces ignored;
// entry 0 is never matched. A listed value is then compared with each product column's translated
// name and the real column returned. Empty, unlisted or unmatched values give the default.
QString ResolveListedField(const QString& value, const QStringList& list, const QStringList& productColumns,
                           const QString& defaultName)
{
    const QString wanted = value.trimmed();
    if (wanted.isEmpty())
        return defaultName;
    bool listed = false;
    for (int i = 1; i < list.size() && !listed; ++i)
        listed = list.at(i).trimmed().compare(wanted, Qt::CaseInsensitive) == 0;
    if (!listed)
        return defaultName;
    for (const QString& column : productColumns) {
        if (Translate(column).compare(wanted, Qt::CaseInsensitive) == 0)
            return column;
    }
    return defaultName;
}

// Contact columns come first, qualified with "a.", then all product columns. p_ordercount follows
// QuantityToOrder's rule with missing values as 0, and reorderOnly keeps the rows NeedsReorder
// would accept, sorted by code; without it the rows are unsorted.
QString ProductSupplierSql(const QStringList& contactColumns, bool reorderOnly)
{
    QStringList select;
    for (const QString& column : contactColumns)
        select.append(QStringLiteral("a.") + QuoteIdentifier(column));
    select.append(QStringLiteral("p.*"));
    select.append(QStringLiteral("(COALESCE(p.P_Minimum, 0) - COALESCE(p.P_Quantity, 0)) AS p_ordercount"));
    QString sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                  + QuoteIdentifier(kProducts) + QStringLiteral(" p LEFT JOIN ") + QuoteIdentifier(kContacts)
                  + QStringLiteral(" a ON a.nummer = p.P_SUPNR");
    if (reorderOnly)
        sql += QStringLiteral(" WHERE COALESCE(p.P_Quantity, 0) <= COALESCE(p.P_Minimum, 0) ORDER BY p.P_CODE");
    return sql;
}

ProductCatalog::ProductCatalog(TDatabase& db, QString administrationFolder)
    : m_db(db), m_folder(std::move(administrationFolder))
{
}

// Read on first use and cached for the catalog's lifetime; later calls do not re-read the table.
const QStringList& ProductCatalog::ProductColumns()
{
    if (!m_productColumns)
        m_productColumns = TableColumnNames(m_db, kProducts);
    return *m_productColumns;
}

const QStringList& ProductCatalog::ContactColumns()
{
    if (!m_contactColumns)
        m_contactColumns = TableColumnNames(m_db, kContacts);
    return *m_contactColumns;
}

QString ProductCatalog::ProductColumn(const QString& name)
{
    return ColumnIn(ProductColumns(), name);
}

QString ProductCatalog::ContactColumn(const QString& name)
{
    return ColumnIn(ContactColumns(), name);
}

bool ProductCatalog::HasProductColumn(const QString& name)
{
    return !ProductColumn(name).isEmpty();
}

bool ProductCatalog::HasContactColumn(const QString& name)
{
    return !ContactColumn(name).isEmpty();
}

// Without a P_CODE column no product is found; the condition comes from CaseBlindEquals, with the
// code bound as its parameter.
std::optional<ProductValues> ProductCatalog::FindByCode(const QString& code, const ContactPricing& pricing)
{
    const QString column = ProductColumn(QStringLiteral("P_CODE"));
    if (column.isEmpty())
        return std::nullopt;
    return Find(CaseBlindEquals(column), code, pricing);
}

std::optional<ProductValues> ProductCatalog::FindById(int productId, const ContactPricing& pricing)
{
    const QString column = ProductColumn(QStringLiteral("P_ID"));
    if (column.isEmpty())
        return std::nullopt;
    return Find(QuoteIdentifier(column) + QStringLiteral(" = ?"), productId, pricing);
}

std::optional<ProductValues> ProductCatalog::Find(const QString& condition, const QVariant& key,
                                                  const ContactPricing& pricing)
{
    // Same order as ProductColumn up to PC_FIELD, which indexes this array.
    static const char* const names[] = {"P_ID", "P_CODE", "P_NAME", "P_CURRENCY", "P_PRICE", "P_PRICEE",
                                        "P_SPRICE", "P_SPRICEE", "P_VAT", "P_DISCOUNT", "P_NODISCOUNT",
                                        "P_AMOUNT", "P_Quantity", "P_Minimum", "P_POINTS", "P_IVK", "P_RECUPEL"};
    QString columns[PC_COUNT];
    for (int i = 0; i < PC_FIELD; ++i)
        columns[i] = ProductColumn(QString::fromLatin1(names[i]));
    columns[PC_FIELD] = ProductColumn(pricing.priceField);
    // The euro twin is the price field's name plus "E": P_SPRICE gives P_SPRICEE.
    columns[PC_FIELDEURO] = ProductColumn(pricing.priceField + QLatin1Char('E'));
    columns[PC_DESCRIPTION] = ProductColumn(pricing.descriptionField);

    // Missing columns are selected as NULL, so every position stays where the enum says.
    QStringList select;
    for (const QString& column : columns)
        select.append(column.isEmpty() ? QStringLiteral("NULL") : QuoteIdentifier(column));
    const QString sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                        + QuoteIdentifier(kProducts) + QStringLiteral(" WHERE ") + condition + QStringLiteral(" LIMIT 1");
    QVariantList row;
    m_error.clear();
    // A failed query, no row or a row of unexpected width gives no product; m_error, cleared
    // first, then holds any query error.
    if (ReadFirstRow(m_db, sql, {key}, &row, &m_error) != RowRead::Found || row.size() != PC_COUNT)
        return std::nullopt;

    ProductValues p;
    // A null or unreadable id becomes 0.
    p.P_ID = int(NumberOf(row.at(PC_ID)).value_or(0.0));
    p.P_CODE = row.at(PC_CODE).toString();
    p.P_NAME = TextOf(row.at(PC_NAME));
    p.P_CURRENCY = row.at(PC_CURRENCY).toString().trimmed();
    p.P_PRICE = NumberOf(row.at(PC_PRICE));
    p.P_PRICEE = NumberOf(row.at(PC_PRICEE));
    p.P_SPRICE = NumberOf(row.at(PC_SPRICE));
    p.P_SPRICEE = NumberOf(row.at(PC_SPRICEE));
    p.P_VAT = NumberOf(row.at(PC_VAT));
    p.P_DISCOUNT = NumberOf(row.at(PC_DISCOUNT));
    p.P_NODISCOUNT = TruthOf(row.at(PC_NODISCOUNT));
    p.P_AMOUNT = NumberOf(row.at(PC_AMOUNT));
    p.P_Quantity = NumberOf(row.at(PC_QUANTITY));
    p.P_Minimum = NumberOf(row.at(PC_MINIMUM));
    p.P_POINTS = NumberOf(row.at(PC_POINTS));
    p.P_IVK = NumberOf(row.at(PC_IVK));
    p.P_RECUPEL = NumberOf(row.at(PC_RECUPEL));
    // Depends on the column existing, not on its value.
    p.hasContributionColumn = !columns[PC_IVK].isEmpty();
    p.price = NumberOf(row.at(PC_FIELD));
    p.priceEuro = NumberOf(row.at(PC_FIELDEURO));
    p.description = TextOf(row.at(PC_DESCRIPTION));
    return p;
}

// Returns the defaults (P_SPRICE, P_NAME, no VAT) when the contact table lacks its id column, has
// none of the three category and VAT columns, or has no such contact. Otherwise each category text
// is resolved through its list file to a product column, the default standing in when it cannot
// be.
ContactPricing ProductCatalog::PricingOfContact(int contactId)
{
    ContactPricing pricing;
    const QString id = ContactColumn(QStringLiteral("nummer"));
    const QString priceCategory = ContactColumn(QStringLiteral("C_P_SPRICE"));
    const QString nameCategory = ContactColumn(QStringLiteral("C_P_NAME"));
    const QString vat = ContactColumn(QStringLiteral("C_VAT"));
    if (id.isEmpty() || (priceCategory.isEmpty() && nameCategory.isEmpty() && vat.isEmpty()))
        return pricing;
    const auto selected = [](const QString& column) {
        return column.isEmpty() ? QStringLiteral("NULL") : QuoteIdentifier(column);
    };
    QVariantList row;
    const QString sql = QStringLiteral("SELECT ") + selected(priceCategory) + QStringLiteral(", ")
                        + selected(nameCategory) + QStringLiteral(", ") + selected(vat) + QStringLiteral(" FROM ")
                        + QuoteIdentifier(kContacts) + QStringLiteral(" WHERE ") + QuoteIdentifier(id)
                        + QStringLiteral(" = ?");
    if (ReadFirstRow(m_db, sql, {contactId}, &row, &m_error) != RowRead::Found)
        return pricing;
    pricing.priceField =
        ResolveListedField(row.at(0).toString(), PriceCategoryList(m_folder, QStringLiteral("C_P_SPRICE"), pricing.priceField),
                           ProductColumns(), pricing.priceField);
    pricing.descriptionField = ResolveListedField(
        row.at(1).toString(), PriceCategoryList(m_folder, QStringLiteral("C_P_NAME"), pricing.descriptionField),
        ProductColumns(), pricing.descriptionField);
    pricing.contactVat = NumberOf(row.at(2));
    return pricing;
}

// Resolves a category name chosen from the price list to its product column, P_SPRICE when it
// cannot be resolved.
QString ProductCatalog::PriceFieldOfCategory(const QString& listed)
{
    const QString standard = QStringLiteral("P_SPRICE");
    return ResolveListedField(listed, PriceCategoryList(m_folder, QStringLiteral("C_P_SPRICE"), standard),
                              ProductColumns(), standard);
}
