#pragma once

#include <QString>

#include <functional>
#include <optional>

class TDataSet;
class TDatabase;

// The supplier of a product: the contact chooser picks a contact, the user confirms, and the
// product is posted with the contact's number and company name.
struct SupplierContact
{
    qint64 number = 0;      // `nummer`
    QString companyName;    // `ComName`
};

// The current record's supplier (P_SUPNR), 0 when it has none.
qint64 CurrentSupplierOf(const TDataSet& products);

// The contact, read with a bound value; nothing when there is no such contact.
std::optional<SupplierContact> SupplierContactOf(TDatabase& db, qint64 contactId);

// P_SUPNR and, when the table has it, P_SUPPLIER, in one post. False with *error when the
// post is refused (the record then stays in edit with the values).
bool StoreSupplier(TDataSet& products, const SupplierContact& supplier, QString* error = nullptr);

// The whole choice on the current product. chooseContact opens the contact chooser at the
// current supplier (0: none) and gives the chosen contact's number, 0 or less for none. The
// user is asked "Wilt u <%s> als leverancier voor dit product gebruiken?"; a refused post is
// told. True when the product was posted with the new supplier.
bool ChooseProductSupplier(TDataSet& products, TDatabase& db,
                           const std::function<qint64(qint64 currentSupplier)>& chooseContact);
