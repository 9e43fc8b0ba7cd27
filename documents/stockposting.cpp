/*
 * Moves product stock and contact loyalty points when a document is locked or unlocked, all inside
 * one transaction on the administration's database. MoveStockAndPoints looks up the actual column
 * names through the ProductCatalog and calls MoveProduct for every line that names a product,
 * summing the points those lines earn. MovePoints then adds that sum to the document's contact.
 * Any failure rolls back everything, and the points text reaches the caller only after a
 * successful commit. StockUpdateOn wraps this in a callable that finds the database and folder at
 * each call.
 */
#include "documents/stockposting.h"

#include "documents/productcatalog.h"

#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "data/engine/engine_statement.h"

#include "foundation/numbers.h"
#include "foundation/translate.h"

namespace {

const QString kProducts = QStringLiteral("Products");
const QString kContacts = QStringLiteral("Adressen");

// Actual column names found through the catalog; an empty name means the column is absent.
struct StockColumns
{
    QString id;
    QString code;
    QString quantity;
    QString points;
};

// Moves one product; false with *error when it exists and cannot be updated. *points gets
// the points its line earns (signed by the direction).
bool MoveProduct(TDatabase& db, const StockColumns& columns, int productId, double quantity, double sign,
                 double* points, QString* error)
{
    // An absent column is selected as NULL, so the code stays at index 0 and the points at index
    // 1.
    const auto selected = [](const QString& column) {
        return column.isEmpty() ? QStringLiteral("NULL") : QuoteIdentifier(column);
    };
    const QString where = QStringLiteral(" WHERE ") + QuoteIdentifier(columns.id) + QStringLiteral(" = ?");
    QVariantList row;
    QString reason;
    const RowRead read = ReadFirstRow(db,
                                      QStringLiteral("SELECT ") + selected(columns.code) + QStringLiteral(", ")
                                          + selected(columns.points) + QStringLiteral(" FROM ")
                                          + QuoteIdentifier(kProducts) + where,
                                      {productId}, &row, &reason);
    // A product that no longer exists is passed over with no error and no points.
    if (read == RowRead::Missing)
        return true;
    if (read == RowRead::Found) {
        const QString quantityColumn = QuoteIdentifier(columns.quantity);
        // Without a quantity column no update runs, but the points still count. COALESCE treats an
        // empty stock as 0 before the signed quantity is added.
        const bool moved = columns.quantity.isEmpty()
                           || db.Exec(QStringLiteral("UPDATE ") + QuoteIdentifier(kProducts) + QStringLiteral(" SET ")
                                          + quantityColumn + QStringLiteral(" = COALESCE(") + quantityColumn
                                          + QStringLiteral(", 0) + ?") + where,
                                      {sign * quantity, productId}, &reason);
        if (moved) {
            const double perUnit = FieldFloatOr(row.at(1), 0.0);
            // Example: P_POINTS 2 and quantity 3 going out (sign -1) add 6 to *points, and coming
            // in subtract 6. A per-unit value of 0 or less earns nothing.
            if (perUnit > 0.0)
                *points -= sign * perUnit * quantity;
            return true;
        }
    }
    // Reached on a failed read or a failed update; without a row, the product id names the
    // product.
    const QString code = read == RowRead::Found ? row.at(0).toString() : QString::number(productId);
    *error = TranslatedWith(NL("De voorraad van product <%s> kon niet worden aangepast:"), code);
    if (!reason.isEmpty())
        *error += QLatin1Char(' ') + reason;
    return false;
}

// Adds the points to the contact's balance; the text shown after its name, or empty.
bool MovePoints(ProductCatalog& catalog, int contactId, double earned, QString* pointsText, QString* error)
{
    const QString balanceColumn = catalog.ContactColumn(QStringLiteral("C_POINTS"));
    const QString idColumn = catalog.ContactColumn(QStringLiteral("nummer"));
    // Without a points column or a contact id column, the move succeeds and gives no text.
    if (balanceColumn.isEmpty() || idColumn.isEmpty())
        return true;
    TDatabase& db = catalog.Database();
    const QString where = QStringLiteral(" WHERE ") + QuoteIdentifier(idColumn) + QStringLiteral(" = ?");
    QVariantList row;
    QString reason;
    const RowRead read =
        ReadFirstRow(db, QStringLiteral("SELECT ") + QuoteIdentifier(balanceColumn) + QStringLiteral(" FROM ")
                             + QuoteIdentifier(kContacts) + where,
                     {contactId}, &row, &reason);
    // A missing contact, such as F_CID 0, is not an error and leaves *pointsText empty.
    if (read == RowRead::Missing)
        return true;
    // A running sum: an empty balance is 0, and a negative one is never wiped.
    const double balance = (read == RowRead::Found ? FieldFloatOr(row.at(0), 0.0) : 0.0) + earned;
    if (read == RowRead::Failed
        || !db.Exec(QStringLiteral("UPDATE ") + QuoteIdentifier(kContacts) + QStringLiteral(" SET ")
                        + QuoteIdentifier(balanceColumn) + QStringLiteral(" = ?") + where,
                    {balance, contactId}, &reason)) {
        *error = Translate(NL("De punten van het contact konden niet worden aangepast:"));
        if (!reason.isEmpty())
            *error += QLatin1Char(' ') + reason;
        return false;
    }
    *pointsText = QLatin1String(" (") + ShortestText(balance) + QLatin1Char('/') + ShortestText(earned)
                  + QLatin1Char(')');
    // Example: a balance of 10 with 6 earned stores 16, and the text reads " (16/6)".
    return true;
}

} // namespace

bool MoveStockAndPoints(ProductCatalog& catalog, const TFactuur& document, StockDirection direction,
                        StockOutcome* outcome, QString* error)
{
    // With no direction nothing changes, and no transaction is opened.
    if (direction == StockDirection::None)
        return true;
    StockColumns columns;
    columns.id = catalog.ProductColumn(QStringLiteral("P_ID"));
    columns.code = catalog.ProductColumn(QStringLiteral("P_CODE"));
    columns.quantity = catalog.ProductColumn(QStringLiteral("P_Quantity"));
    columns.points = catalog.ProductColumn(QStringLiteral("P_POINTS"));
    // Without a product id column no product can be matched, so the move is skipped.
    if (columns.id.isEmpty())
        return true;

    TDatabase& db = catalog.Database();
    if (!db.Transaction()) {
        *error = Translate(NL("De database is in gebruik door een andere sessie."));
        return false;
    }
    // The stock moves up for In and down for Out; the same sign flips the points in MoveProduct.
    const double sign = direction == StockDirection::In ? 1.0 : -1.0;
    double earned = 0.0;
    QString pointsText;
    bool ok = true;
    // The loop stops at the first product that fails.
    for (int i = 0; i < document.LineCount() && ok; ++i) {
        const LineRecord& line = document.Line(i);
        double id = 0.0;
        // Free lines carry 0, contribution lines -10: neither names a product.
        if (!line.ReadField(LF_PID, &id) || id <= 0.0)
            continue;
        // An empty quantity counts as 1.
        ok = MoveProduct(db, columns, int(id), line.Number(LF_QUANTITY, 1.0), sign, &earned, error);
    }
    // Points are moved only after every product succeeded, within the same transaction.
    if (ok)
        ok = MovePoints(catalog, document.Header().F_CID, earned, &pointsText, error);
    if (!ok) {
        db.Rollback();
        return false;
    }
    if (!db.Commit()) {
        *error = Translate(NL("De wijzigingen konden niet worden vastgelegd."));
        return false;
    }
    // outcome is optional and is set only after the commit.
    if (outcome)
        outcome->pointsText = pointsText;
    return true;
}

StockUpdate StockUpdateOn(std::function<TDatabase*()> database, std::function<QString()> administrationFolder)
{
    return [database = std::move(database), folder = std::move(administrationFolder)](
               const TFactuur& document, StockDirection direction, StockOutcome* outcome, QString* error) {
        // The database and folder are fetched at each call, so the administration open at that
        // moment is used; the catalog is built anew each time.
        TDatabase* db = database();
        if (!db) {
            *error = Translate(NL("Geen administratie geopend."));
            return false;
        }
        ProductCatalog catalog(*db, folder());
        return MoveStockAndPoints(catalog, document, direction, outcome, error);
    };
}
