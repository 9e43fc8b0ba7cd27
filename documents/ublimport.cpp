/*
 * Turns a Peppol e-invoice file into a purchase invoice. ReadUblFile parses the file, LineOf and
 * UniformDiscount rebuild its lines and discount in the document model, and a TFactuur of its own
 * computes the totals that get stored. All writing happens in one database transaction: the
 * supplier is found by its normalized VAT keys or created, a number already imported with the same
 * total is refused, then the header is posted and the lines inserted. Any failure rolls back and
 * cancels the tables' pending inserts. The file's own VAT and amount due are compared only after
 * the commit, so they are reported but never block an import.
 */
#include "documents/ublimport.h"

#include "documents/linerows.h"
#include "documents/money.h"
#include "documents/storedlines.h"
#include "documents/ublinvoice.h"
#include "documents/ublreader.h"

#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "data/engine/table.h"

#include "foundation/numbers.h"
#include "foundation/progress.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QFileInfo>

namespace {

// Stores the text when the caller asked for it, so every refusal can be a single return statement.
bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Posts the appended record of the table and returns the identifier its rules gave it.
int PostNew(TTable& table, const QString& idColumn)
{
    // The rules' handler is wrapped rather than replaced. The identifier is read only after the
    // original rules ran, so it is the one they assigned; 0 means the post failed.
    int id = 0;
    const TDataSet::Event rules = table.BeforePost;
    table.BeforePost = [&rules, &id, &idColumn](TDataSet& d) {
        if (rules)
            rules(d);
        id = d.FieldByName(idColumn)->AsInteger();
    };
    const bool posted = table.Post();
    // Restored whatever Post did, because the wrapper refers to locals of this call that are gone
    // once it returns.
    table.BeforePost = rules;
    return posted ? id : 0;
}

bool SetIfPresent(TTable& table, const QString& column, const QVariant& value)
{
    // A column the table does not have counts as success, so optional contact columns never stop a
    // creation; otherwise the result is whether the value was accepted.
    TField* field = table.FindField(column);
    return !field || field->SetValue(value);
}

// The forms a supplier's VAT number may be stored in: as given and, for a Belgian
// enterprise number, with and without "BE".
QStringList SupplierKeys(const UblParty& seller)
{
    QStringList keys;
    const auto add = [&keys](const QString& key) {
        if (!key.isEmpty() && !keys.contains(key))
            keys.append(key);
    };
    // Example: "BE 0123.456.789" yields "BE0123456789" and "0123456789"; the second "BE" form is a
    // duplicate and is skipped. Empty forms, such as a foreign VAT number's enterprise number, are
    // never added.
    const QString vat = CompactIdentifier(seller.vatNumber);
    add(vat);
    QStringList enterprise{EnterpriseNumberOf(vat)};
    // Only a 0208 endpoint is an enterprise number; endpoints in other schemes are not treated as
    // identifiers here.
    if (seller.endpointScheme == QLatin1String("0208"))
        enterprise.append(EnterpriseNumberOf(seller.endpointId));
    enterprise.append(EnterpriseNumberOf(seller.legalId));
    for (const QString& e : std::as_const(enterprise)) {
        add(e);
        if (!e.isEmpty())
            add(QStringLiteral("BE") + e);
    }
    return keys;
}

// Returns the lowest matching contact number, 0 when nothing matches or there is no key to look
// for, and -1 when the read itself failed (with *error set).
int FindSupplier(TDatabase& db, const UblParty& seller, QString* error)
{
    const QStringList keys = SupplierKeys(seller);
    if (keys.isEmpty())
        return 0;
    QStringList marks;
    QVariantList binds;
    for (const QString& key : keys) {
        marks.append(QStringLiteral("?"));
        binds.append(key);
    }
    QVariantList row;
    // The stored vatNumber loses blanks, dots, dashes and slashes and is upper-cased, so it can be
    // compared with the compacted keys.
    const RowRead read = ReadFirstRow(
        db,
        QStringLiteral("SELECT nummer FROM Adressen WHERE UPPER(REPLACE(REPLACE(REPLACE(REPLACE(vatNumber, ' ', ''), "
                       "'.', ''), '-', ''), '/', '')) IN (%1) ORDER BY nummer LIMIT 1")
            .arg(marks.join(u',')),
        binds, &row, error);
    return read == RowRead::Found ? row.at(0).toInt() : (read == RowRead::Failed ? -1 : 0);
}

int CreateSupplier(TTable& contacts, const UblParty& seller, QString* error)
{
    // Failing here returns 0 without Cancel, since no record was appended.
    if (!contacts.CheckBrowseMode() || !contacts.Append()) {
        Fail(error, contacts.LastError());
        return 0;
    }
    // A 0208 endpoint is left out; any other scheme is kept as "scheme:identifier", and only when
    // the table has C_PEPPOL.
    const QString peppol = seller.endpointId.isEmpty() || seller.endpointScheme == QLatin1String("0208")
                               ? QString()
                               : seller.endpointScheme + QLatin1Char(':') + seller.endpointId;
    const bool ok = SetIfPresent(contacts, QStringLiteral("COMPANY"), seller.name)
                    && SetIfPresent(contacts, QStringLiteral("Address"), seller.street)
                    && SetIfPresent(contacts, QStringLiteral("Zip"), seller.postalZone)
                    && SetIfPresent(contacts, QStringLiteral("Place"), seller.city)
                    && SetIfPresent(contacts, QStringLiteral("Country"), seller.countryCode)
                    && SetIfPresent(contacts, QStringLiteral("vatNumber"), seller.vatNumber)
                    && SetIfPresent(contacts, QStringLiteral("Emailaddress"), seller.email)
                    && (peppol.isEmpty() || SetIfPresent(contacts, QStringLiteral("C_PEPPOL"), peppol));
    const int id = ok ? PostNew(contacts, QStringLiteral("nummer")) : 0;
    // On failure the appended record is cancelled, so the contacts table is not left in insert
    // mode.
    if (id <= 0) {
        Fail(error, contacts.LastError());
        contacts.Cancel();
    }
    return id;
}

// The line as the document model keeps it, prices in the document currency (`rate` units
// per euro).
LineRecord LineOf(const UblLine& u, double rate, int decimals)
{
    LineRecord line = LineRecord::Empty(u.name);
    // Example: price 10 at 21% gives w 1.21 and gross 12.1, rounded to four more decimals than the
    // currency has. In euro, rate is 1, so the euro fields equal the others.
    const double w = 1.0 + u.vat.rate / 100.0;
    const double gross = RoundHalfUp(decimals + 4, u.price * w);
    line.SetField(LF_QUANTITY, ShortestText(u.quantity));
    line.SetField(LF_NETFULL, ShortestText(u.price));
    line.SetField(LF_NET, MoneyText(decimals + 2, u.price));
    line.SetField(LF_NETEURO, ShortestText(SafeDivide(u.price, rate)));
    line.SetField(LF_GROSS, ShortestText(gross));
    line.SetField(LF_GROSSEURO, ShortestText(SafeDivide(gross, rate)));
    line.SetField(LF_VAT, TwoDecimals(u.vat.rate));
    line.SetField(LF_DISCOUNT, ShortestText(u.discountPercent));
    return line;
}

// The document's allowances as one discount percentage, when they all are the same one.
std::optional<double> UniformDiscount(const QList<UblAllowance>& allowances)
{
    // No allowances means no discount, which is 0.0 and not nullopt. A charge, an amount-only
    // allowance (percent 0) or a second percentage all give nullopt. Example: 5% and 5% gives 5.0,
    // while 5% and 3% gives nullopt.
    if (allowances.isEmpty())
        return 0.0;
    const double percent = allowances.first().percent;
    for (const UblAllowance& a : allowances)
        if (a.charge || a.percent == 0.0 || a.percent != percent)
            return std::nullopt;
    return percent;
}

// The VAT and the amount due are compared: the total without VAT of a file sums rounded line
// amounts, where the program rounds once per rate, and the file's rounding amount settles
// that difference, so only what is owed and the VAT in it can truly disagree.
QStringList Differences(const UblDocument& file, const DocumentTotals& computed)
{
    QStringList differences;
    const auto compare = [&differences](const QString& label, qint64 inFile, qint64 ours) {
        if (inFile != ours)
            differences.append(FillPlaceholders(Translate(NL("%s: %s in het bestand, %s berekend")),
                                                {Translate(label), UblAmountText(inFile), UblAmountText(ours)}));
    };
    // VAT is the computed gross minus net, both in cents, so it stays comparable with the file's
    // tax total.
    compare(NL("Btw"), file.taxTotal, CentsOfStoredAmount(computed.gross) - CentsOfStoredAmount(computed.net));
    compare(NL("Te betalen"), file.payable, CentsOfStoredAmount(computed.due));
    return differences;
}

// Whether the supplier's invoice was read before: a purchase document of the supplier with
// the same number and the same total.
bool AlreadyImported(TDatabase& db, int supplierId, const QString& number, double total)
{
    // The total matches within half a cent, because F_TOTVAL is a floating amount; callers pass
    // the number cut as it is stored.
    return db.Scalar(QStringLiteral("SELECT COUNT(*) FROM factuur WHERE F_TYPE = ? AND F_CID = ? AND F_FACNR = ? "
                                    "AND ABS(F_TOTVAL - ?) < 0.005"),
                     {int(DT_PURCHASEINVOICE), supplierId, number, total})
               .toInt()
           > 0;
}

} // namespace

bool ImportUbl(TTable& headers, TTable& contacts, const FactuurSetup& setup, const QString& file, UblImport* result,
               QString* error)
{
    const QString name = QFileInfo(file).fileName();
    UblDocument ubl;
    if (!ReadUblFile(file, &ubl, error))
        return false;
    TDatabase* db = headers.Database();
    if (!db || !headers.Active() || !contacts.Active())
        return Fail(error, Translate(NL("Geen administratie geopend.")));

    // A file without a currency is taken to be in the administration's main currency.
    const QString code = ubl.currency.isEmpty() ? setup.mainCurrency : ubl.currency;
    const CurrencyBook book(setup.currencyFolder, [](const QString&) {});
    const CurrencyRecord currency = book.Find(code);
    // Refused before any line is built or anything is written; a euro code needs no rate.
    if (!IsEuroCode(code) && !currency.HasRate())
        return Fail(error, FillPlaceholders(Translate(NL("%s kan niet ingelezen worden: de munt %s heeft geen wisselkoers")),
                                            {name, code}));
    const double rate = IsEuroCode(code) ? 1.0 : currency.rate;
    // A currency the book does not know falls back to two decimals.
    const int decimals = currency.found ? currency.decimals : 2;

    // The lines and the totals the program computes from them, before anything is written.
    QList<LineRecord> lines;
    for (const UblLine& line : std::as_const(ubl.lines))
        lines.append(LineOf(line, rate, decimals));
    const std::optional<double> discount = UniformDiscount(ubl.allowances);
    // When the allowances are one uniform percentage, that percentage goes to the header's
    // F_DISCOUNT; otherwise the header discount stays 0.
    if (!discount) {
        // Other allowances and charges become lines of their own, so every amount is kept.
        for (const UblAllowance& a : std::as_const(ubl.allowances)) {
            UblLine line;
            line.name = a.reason.isEmpty() ? Translate(a.charge ? NL("Toeslag") : NL("Korting")) : a.reason;
            // An allowance of 250 cents becomes quantity -1 at price 2.50, and a charge quantity
            // 1, each under the allowance's own VAT.
            line.quantity = a.charge ? 1.0 : -1.0;
            line.price = double(a.amount) / 100.0;
            line.vat = a.vat;
            lines.append(LineOf(line, rate, decimals));
        }
    }
    LineConversion conversion;
    conversion.vatInclusive = setup.vatInclusive;
    conversion.documentDecimals = decimals;
    conversion.standardVat = setup.options.STBTW;
    conversion.purchaseInvoice = true;
    const QList<LineRow> rows = LineRowsToSave(lines, 0, conversion);

    // This header only feeds the computation below; the stored record is filled field by field
    // further on.
    DocumentHeader header;
    header.F_TYPE = DT_PURCHASEINVOICE;
    header.F_CURRENCY = code;
    header.F_DISCOUNT = discount.value_or(0.0);
    if (ubl.prepaid != 0)
        header.F_PREPAYED = double(ubl.prepaid) / 100.0;
    header.F_LOCKED = true;  // no empty line is added to what is computed
    TFactuur computed(nullptr, setup, [](const QString&) {});
    computed.LoadLines(header, rows);
    computed.ComputeTotals(rate, false);
    // These prepared totals are what the header stores, so the document matches what the program
    // itself computes from the rows.
    const DocumentSave totals = computed.PrepareSave();

    // A supplier number longer than the column keeps its whole text in the notes.
    const int numberSize = 12;
    QString notes = ubl.note;
    if (ubl.number.size() > numberSize)
        notes.prepend(Translate(NL("Factuurnummer leverancier:")) + QLatin1Char(' ') + ubl.number + QLatin1Char('\n'));

    // Any pending edit of the headers is settled before the transaction starts.
    if (!headers.CheckBrowseMode())
        return Fail(error, headers.LastError());
    // The depth is recorded so the rollback below only undoes a transaction this call opened, even
    // inside an outer one.
    const int depth = db->TransactionDepth();
    if (!db->Transaction())
        return Fail(error, Translate(NL("De database is in gebruik door een andere sessie.")));
    QString reason;
    UblImport imported;
    imported.file = file;
    imported.number = ubl.number;
    imported.supplierId = FindSupplier(*db, ubl.seller, &reason);
    // A failed supplier lookup (-1) refuses the file with the lookup's reason.
    bool ok = imported.supplierId >= 0;
    // Only an existing supplier can already have this invoice; the check uses the stored (cut)
    // number and the computed total.
    if (ok && imported.supplierId > 0 && AlreadyImported(*db, imported.supplierId, ubl.number.left(numberSize), totals.F_TOTVAL)) {
        ok = false;
        reason = FillPlaceholders(Translate(NL("factuur %s van deze leverancier is al ingelezen, met hetzelfde totaal")),
                                  {ubl.number});
    }
    // The supplier is created inside the same transaction, so a later failure rolls its record
    // back too.
    if (ok && imported.supplierId == 0) {
        imported.supplierId = CreateSupplier(contacts, ubl.seller, &reason);
        imported.supplierCreated = true;
        ok = imported.supplierId > 0;
    }
    if (ok) {
        ok = headers.Append();
        // Once a field refuses its value, the remaining sets are skipped and ok stays false, so
        // reason comes from the table's last error.
        const auto set = [&](const char* column, const QVariant& value) {
            ok = ok && headers.FieldByName(QString::fromLatin1(column))->SetValue(value);
        };
        set("F_TYPE", int(DT_PURCHASEINVOICE));
        set("F_FACNR", ubl.number.left(numberSize));
        set("F_FACDATE", ubl.issueDate);
        set("F_EXPDATE", ubl.dueDate.isValid() ? ubl.dueDate : ubl.issueDate);
        set("F_CID", imported.supplierId);
        set("F_CURRENCY", code);
        set("F_NOTES", notes.left(255));
        set("F_PAYED", false);
        set("F_LOCKED", false);
        set("F_DISCOUNT", header.F_DISCOUNT);
        set("F_PREPAYED", header.F_PREPAYED ? QVariant(*header.F_PREPAYED) : QVariant(0.0));
        set("F_TOTVAL", totals.F_TOTVAL);
        set("F_TOTEURO", totals.F_TOTEURO);
        set("F_VATCOEF", totals.F_VATCOEF);
        // The document is posted only when every field was accepted; PostNew yields the F_ID the
        // table's rules assigned, which the lines need.
        if (ok) {
            imported.documentId = PostNew(headers, QStringLiteral("F_ID"));
            ok = imported.documentId > 0;
        }
        if (!ok)
            reason = headers.LastError();
    }
    if (ok)
        ok = InsertDocumentLines(*db, imported.documentId, rows, nullptr, &reason);
    if (ok && !db->Commit()) {
        ok = false;
        reason = Translate(NL("De wijzigingen konden niet worden vastgelegd."));
    }
    // Rolls back, drops any record still being inserted in either table, and refreshes both so
    // they show the database as it was.
    if (!ok) {
        if (db->TransactionDepth() > depth)
            db->Rollback();
        if (headers.State() == TDataSetState::Insert)
            headers.Cancel();
        if (contacts.State() == TDataSetState::Insert)
            contacts.Cancel();
        headers.Refresh();
        contacts.Refresh();
        return Fail(error, FillPlaceholders(Translate(NL("%s kan niet ingelezen worden: %s")), {name, reason}));
    }
    // The contacts are refreshed only when a supplier was added.
    headers.Refresh();
    if (imported.supplierCreated)
        contacts.Refresh();
    // Computed after the commit, against the program's totals, so a difference is only reported.
    imported.differences = Differences(ubl, computed.Totals());
    if (result)
        *result = imported;
    return true;
}

QList<UblImport> ImportUblFiles(TTable& headers, TTable& contacts, const FactuurSetup& setup, const QStringList& files,
                                QStringList* errors)
{
    QList<UblImport> imported;
    ProgressRun progress(NL("E-facturen inlezen"), int(files.size()));
    for (const QString& file : files) {
        // Step returning false, such as after Esc, stops before the next file; each earlier file
        // is already committed in its own transaction.
        if (!progress.Step())
            break;
        UblImport one;
        QString error;
        // A refused file adds its message and the loop goes on with the next file.
        if (ImportUbl(headers, contacts, setup, file, &one, &error))
            imported.append(one);
        else if (errors)
            errors->append(error);
    }
    return imported;
}

QString ImportSummary(const QList<UblImport>& imported, const QStringList& errors)
{
    // Opens with the count of imported documents. Then, for each document whose totals differ, a
    // heading with its number followed by its difference lines. Refusals come last.
    QStringList lines{FillPlaceholders(Translate(NL("%s e-facturen ingelezen als aankoopfactuur.")),
                                       {QString::number(imported.size())})};
    for (const UblImport& one : imported) {
        if (one.differences.isEmpty())
            continue;
        lines.append(FillPlaceholders(Translate(NL("%s: de totalen van het bestand wijken af:")), {one.number}));
        lines.append(one.differences);
    }
    lines.append(errors);
    return lines.join(QLatin1Char('\n'));
}
