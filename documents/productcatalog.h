#pragma once

#include "documents/product.h"

#include <QString>
#include <QStringList>

#include <optional>

class TDatabase;

// The choices of a list-value file (the column name + ".fld" in the administration folder).
// The first line stands for the default; a missing file holds only the default.
QStringList PriceCategoryList(const QString& administrationFolder, const QString& listColumn,
                              const QString& defaultName);

// The `Products` column a listed value names: the column whose translated name equals it
// (case ignored). Values on the list's first line, values not on the list and values naming
// no column give the default.
QString ResolveListedField(const QString& value, const QStringList& list, const QStringList& productColumns,
                           const QString& defaultName);

// The products with the columns of their supplier (alias a, from `Adressen` by P_SUPNR) and
// the quantity to order as p_ordercount; with reorderOnly only those to be reordered (an
// empty stock or minimum counts as 0, as NeedsReorder has it), by code.
QString ProductSupplierSql(const QStringList& contactColumns, bool reorderOnly);

// The products and the contacts' price categories of one administration, read through the
// engine with bound values. Cheap to make: it holds nothing but the connection and reads the
// tables' columns when first needed, so a price field added by the user counts at once.
class ProductCatalog
{
public:
    ProductCatalog(TDatabase& db, QString administrationFolder);

    TDatabase& Database() const { return m_db; }
    QString AdministrationFolder() const { return m_folder; }

    // The product whose P_CODE equals the code, case and accents ignored.
    std::optional<ProductValues> FindByCode(const QString& code, const ContactPricing& pricing);
    std::optional<ProductValues> FindById(int productId, const ContactPricing& pricing);

    // The price and description fields and C_VAT of a contact (defaults when there is none).
    ContactPricing PricingOfContact(int contactId);

    // The price field the list's entry names (the first entry: the default "P_SPRICE").
    QString PriceFieldOfCategory(const QString& listed);

    bool HasProductColumn(const QString& name);
    bool HasContactColumn(const QString& name);
    // The column's name as the table spells it, or empty when it has none (case ignored).
    QString ProductColumn(const QString& name);
    QString ContactColumn(const QString& name);

    // The last failure of a read.
    QString LastError() const { return m_error; }

private:
    std::optional<ProductValues> Find(const QString& condition, const QVariant& key, const ContactPricing& pricing);
    const QStringList& ProductColumns();
    const QStringList& ContactColumns();

    TDatabase& m_db;
    QString m_folder;
    std::optional<QStringList> m_productColumns;
    std::optional<QStringList> m_contactColumns;
    QString m_error;
};
