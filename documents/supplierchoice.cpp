/*
 * Lets the user pick a supplier for the current product record. ChooseProductSupplier reads the
 * current supplier number from the dataset and hands it to the caller's chooser. It looks the
 * returned number up in Adressen, asks for confirmation, and then has StoreSupplier write the
 * number and company name and post. When that post fails, it cancels only an edit it started
 * itself.
 */
#include "documents/supplierchoice.h"

#include "data/engine/dataset.h"
#include "data/engine/engine_editing.h"
#include "data/engine/engine_rows.h"
#include "data/engine/field.h"

#include "foundation/messages.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

namespace {

const QString kSupplierNumber = QStringLiteral("P_SUPNR");
const QString kSupplierName = QStringLiteral("P_SUPPLIER");

} // namespace

// A missing P_SUPNR field and a null value both give 0, which the chooser receives as "no current
// supplier".
qint64 CurrentSupplierOf(const TDataSet& products)
{
    const TField* field = products.FindField(kSupplierNumber);
    if (!field || field->IsNull())
        return 0;
    return field->AsVariant().toLongLong();
}

std::optional<SupplierContact> SupplierContactOf(TDatabase& db, qint64 contactId)
{
    // Zero or negative numbers are the chooser's answer for "nothing chosen", so no query is run
    // for them.
    if (contactId <= 0)
        return std::nullopt;
    QVariantList row;
    if (ReadFirstRow(db, QStringLiteral("SELECT nummer, ComName FROM Adressen WHERE nummer = ?"), {contactId}, &row)
        != RowRead::Found)
        return std::nullopt;
    return SupplierContact{row.value(0).toLongLong(), row.value(1).toString()};
}

bool StoreSupplier(TDataSet& products, const SupplierContact& supplier, QString* error)
{
    const auto fail = [&] {
        if (error)
            *error = products.LastError();
        return false;
    };
    // Enters edit mode only when not already editing, so changes the user already has pending are
    // posted together with the supplier.
    if (!IsEditing(products) && !products.Edit())
        return fail();
    if (!products.FieldByName(kSupplierNumber)->SetValue(supplier.number))
        return fail();
    // P_SUPPLIER is optional: a dataset without that column stores only the number.
    if (TField* name = products.FindField(kSupplierName); name && !name->SetValue(supplier.companyName))
        return fail();
    // fail() always returns false, so this yields true only when Post succeeds; otherwise it also
    // copies the dataset's last error into *error.
    return products.Post() || fail();
}

bool ChooseProductSupplier(TDataSet& products, TDatabase& db,
                           const std::function<qint64(qint64 currentSupplier)>& chooseContact)
{
    if (!products.Active() || products.IsEmpty() || !chooseContact)
        return false;
    const std::optional<SupplierContact> supplier = SupplierContactOf(db, chooseContact(CurrentSupplierOf(products)));
    if (!supplier)
        return false;
    const QString question = FillPlaceholders(Translate(NL("Wilt u <%s> als leverancier voor dit product gebruiken?")),
                                              {supplier->companyName});
    if (Ask(question, false) != AskFirst)
        return false;
    // Taken before StoreSupplier, which may switch the dataset into edit mode, so the cancel below
    // touches only an edit this call began.
    const bool wasEditing = IsEditing(products);
    QString error;
    if (StoreSupplier(products, *supplier, &error))
        return true;
    // Nothing of the refused choice stays behind; an edit the user had begun stays his.
    if (!wasEditing)
        products.Cancel();
    ShowNotice(Translate(NL("Het product is niet opgeslagen:")) + QLatin1Char(' ') + error, false);
    return false;
}
