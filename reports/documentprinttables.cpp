/*
 * Builds the connection's temporary tables that the document print query reads, in a fixed order.
 * tempCON holds the document's contact and tempPRO the products on its lines. tempFACT joins the
 * lines, the document, tempCON and tempPRO, and GroupLines then collapses it per P_GROUPBY. Each
 * step stops the chain on failure and leaves its reason in error. InstallDocumentPrintTables hooks
 * this into the query's BeforeOpen, so the tables are rebuilt at every opening.
 */
#include "reports/documentprinttables.h"

#include "data/dm.h"
#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "data/engine/engine_statement.h"
#include "foundation/settingsfile.h"
#include "foundation/translate.h"

#include <QList>

namespace {

// Stores the reason only when the caller asked for one, and always returns false so a failing step
// can return it directly.
bool Fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

// Drops, then recreates, the named temp table from select with its binds, so a rebuild never meets
// an earlier print's table. A failed drop skips the create.
bool Rebuild(TDatabase& db, const QString& name, const QString& select, const QVariantList& binds, QString* error)
{
    const QString table = QStringLiteral("temp.") + QuoteIdentifier(name);
    return db.Exec(QStringLiteral("DROP TABLE IF EXISTS ") + table, {}, error)
           && db.Exec(QStringLiteral("CREATE TEMP TABLE ") + QuoteIdentifier(name) + QStringLiteral(" AS ") + select,
                      binds, error);
}

// One group's running total while the grouped rows are read. id is the latest line seen, and value
// and euro are the sums over FL_PRICE and FL_EURO.
struct GroupedLine
{
    qint64 id = 0;
    double value = 0.0;
    double euro = 0.0;
};

// What a line adds to its group, as the totals count it: a blank quantity with a price counts
// once, a quantity of 0 nothing, and the line discount is taken off.
double LineValue(const QVariant& quantity, const QVariant& price, const QVariant& discount)
{
    const double p = price.toDouble();
    // Example: a blank quantity with price 10 and discount 20 gives 1 * 10 * 80 / 100 = 8. A blank
    // quantity with price 0 stays 0.
    const double q = quantity.isNull() && p != 0.0 ? 1.0 : quantity.toDouble();
    return q * p * (100.0 - discount.toDouble()) / 100.0;
}

// Keeps one line per non-empty P_GROUPBY (the group's last line, carrying the group's value)
// and every line without a group.
bool GroupLines(TDatabase& db, QString* error)
{
    QList<QPair<QString, GroupedLine>> groups; // in order of their last line
    QList<qint64> dropped;
    QString current;
    bool ok = ForEachRow(
        db,
        QStringLiteral("SELECT FL_ID, P_GROUPBY, FL_AMOUNT, FL_PRICE, FL_EURO, FL_Discount FROM temp.tempFACT "
                       "WHERE COALESCE(P_GROUPBY, '') <> '' ORDER BY P_GROUPBY, FL_ID"),
        {},
        [&](const QVariantList& row) {
            const QString group = row.at(1).toString();
            if (groups.isEmpty() || groups.last().first != group)
                groups.append({group, GroupedLine()});
            else
                dropped.append(groups.last().second.id);
            GroupedLine& line = groups.last().second;
            line.id = row.at(0).toLongLong();
            line.value += LineValue(row.at(2), row.at(3), row.at(5));
            line.euro += LineValue(row.at(2), row.at(4), row.at(5));
        },
        error);
    // The kept line carries the group's sums in its price columns and the group name as its
    // product. Quantity and discounts are zeroed so the print does not count them again.
    for (qsizetype i = 0; ok && i < groups.size(); ++i) {
        const auto& [name, line] = groups.at(i);
        ok = db.Exec(QStringLiteral("UPDATE temp.tempFACT SET FL_PRICE = ?, FL_EURO = ?, FL_PRODUCT = ?, FL_AMOUNT = 0, "
                                    "FL_Discount = 0, P_SPRICE = 0, P_SPRICEE = 0 WHERE FL_ID = ?"),
                     {line.value, line.euro, name, line.id}, error);
    }
    for (qsizetype i = 0; ok && i < dropped.size(); ++i)
        ok = db.Exec(QStringLiteral("DELETE FROM temp.tempFACT WHERE FL_ID = ?"), {dropped.at(i)}, error);
    return ok;
}

} // namespace

DocumentPrintOptions ReadDocumentPrintOptions(const QString& ovraIni)
{
    DocumentPrintOptions options;
    options.fastInvoice = ReadSettingBool(ovraIni, QStringLiteral("FASTINVOICE"));
    options.invoiceGroupBy = ReadSettingBool(ovraIni, QStringLiteral("INVOICEGROUPBY"));
    return options;
}

bool FillDocumentPrintTables(TDatabase& db, int documentId, const DocumentPrintOptions& options, QString* error)
{
    QVariantList row;
    const RowRead read = ReadFirstRow(db, QStringLiteral("SELECT F_CID FROM factuur WHERE F_ID = ?"), {documentId}, &row, error);
    if (read == RowRead::Failed)
        return false;
    // A document with no factuur row fails with a translated message instead of building empty
    // tables.
    if (read == RowRead::Missing)
        return Fail(error, Translate(NL("Het document bestaat niet meer.")));
    const QVariant contact = row.value(0);
    if (!Rebuild(db, QStringLiteral("tempCON"), QStringLiteral("SELECT * FROM Adressen WHERE nummer = ?"), {contact}, error))
        return false;
    // With FASTINVOICE, tempPRO and tempFACT are not rebuilt for this print.
    if (options.fastInvoice)
        return true;
    if (!Rebuild(db, QStringLiteral("tempPRO"),
                 QStringLiteral("SELECT * FROM Products WHERE P_ID IN (SELECT FL_PID FROM faclijn WHERE FL_FNR = ?)"),
                 {documentId}, error))
        return false;
    if (!options.invoiceGroupBy)
        return true;
    // tempFACT joins temp.tempCON and temp.tempPRO, so both must be rebuilt before it.
    return Rebuild(db, QStringLiteral("tempFACT"),
                   QStringLiteral("SELECT a.*, f.*, fl.*, p.* FROM faclijn fl JOIN factuur f ON f.F_ID = fl.FL_FNR "
                                  "JOIN temp.tempCON a ON a.nummer = f.F_CID "
                                  "LEFT JOIN temp.tempPRO p ON p.P_ID = fl.FL_PID WHERE fl.FL_FNR = ?"),
                   {documentId}, error)
           && GroupLines(db, error);
}

void InstallDocumentPrintTables(Tdm& dm, const QString& ovraIni)
{
    // The handler keeps dm by reference and the settings path by value, so the options are reread
    // at each opening. A missing database or f_ID parameter aborts with an empty reason.
    dm.QueFacturen->BeforeOpen = [&dm, ovraIni](TDataSet& dataSet) {
        TParam* document = static_cast<TQuery&>(dataSet).FindParam(QStringLiteral("f_ID"));
        QString error;
        if (!dm.Database() || !document
            || !FillDocumentPrintTables(*dm.Database(), document->Value().toInt(), ReadDocumentPrintOptions(ovraIni), &error))
            dataSet.Abort(error);
    };
}
