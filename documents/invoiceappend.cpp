/*
 * Adds the lines of stored documents to a stored sales invoice, working directly on the database.
 * The public entry points read each source's header (for its currency) and its lines into
 * LinesToAdd, then hand all of them to AddLines. AddLines checks the invoice and reprices lines in
 * other currencies before any writing. In one transaction it then merges or inserts the lines,
 * locks the delivery notes it was given, and rewrites the invoice totals by loading the resulting
 * lines into a temporary TFactuur without a view. A failure after the transaction started rolls
 * back a transaction this call opened and reports one reason through *error.
 */
#include "documents/invoiceappend.h"

#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "documents/currency.h"
#include "documents/factuur.h"
#include "documents/storedlines.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QHash>

namespace {

// Sets the reason only when the caller asked for one, and returns false so that callers can return
// its result directly.
bool Fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

// Lines of one source document to add, with the currency their prices are in.
struct LinesToAdd
{
    QList<LineRow> rows;
    QString currency;
    int lockSource = 0;   // not 0: this document is locked with the lines' addition
};

QString CurrencyOf(const DocumentHeader& header, const FactuurSetup& setup)
{
    // A blank currency on a header means the administration's main currency.
    const QString code = header.F_CURRENCY.trimmed();
    return code.isEmpty() ? setup.mainCurrency : code;
}

// Prices of lines in another currency follow from their euro price at the invoice's rate;
// a line without a euro price (a text line) keeps what it has.
bool Reprice(QList<LineRow>* rows, const QString& from, const QString& to, const CurrencyBook& book, QString* error)
{
    // A target without a usable rate refuses the whole addition before anything is written.
    if (from == to)
        return true;
    const CurrencyRecord target = book.Find(to);
    if (!target.HasRate())
        return Fail(error, FillPlaceholders(Translate(NL("Munt <%s> heeft geen bruikbare koers en kan niet gekozen worden.")),
                                            {to}));
    for (LineRow& row : *rows) {
        // A euro price of 10 at a rate of 40.3399 gives a price of 403.399; lines without a euro
        // price keep their own price.
        if (row.FL_EURO)
            row.FL_PRICE = *row.FL_EURO * target.rate;
    }
    return true;
}

// The key two lines are one product at one price by.
QString GroupKey(const LineRow& row)
{
    // Prices are compared at 15 significant digits, so 10 and 10.0 match while 10.001 does not.
    // Callers build the key only for rows whose FL_PID is set.
    return QString::number(*row.FL_PID) + QLatin1Char('|') + QString::number(row.FL_PRICE.value_or(0.0), 'g', 15);
}

// Adds the lines to the invoice and stores its new totals, in one transaction.
bool AddLines(TDatabase& db, const FactuurSetup& setup, int invoiceId, const QList<LinesToAdd>& parts, bool groupIfSame,
              QString* error)
{
    DocumentHeader invoice;
    QString reason;
    if (!ReadStoredHeader(db, invoiceId, &invoice, &reason))
        return Fail(error, reason.isEmpty() ? Translate(NL("Het document bestaat niet meer.")) : reason);
    // A locked invoice is refused here, outside the transaction, before any line is read or
    // repriced.
    if (invoice.F_LOCKED)
        return Fail(error, FillPlaceholders(Translate(NL("Factuur %s is vergrendeld: er worden geen regels aan toegevoegd.")),
                                            {invoice.F_FACNR}));
    // The currency book gets a notice sink that does nothing, so a problem with the currency file
    // shows no message here; a missing rate still fails in Reprice.
    const CurrencyBook book(setup.currencyFolder, [](const QString&) {});
    const QString invoiceCurrency = CurrencyOf(invoice, setup);
    QList<LineRow> adding;
    // Every part is repriced before the transaction, so one unusable currency stops everything
    // with the database untouched.
    for (const LinesToAdd& part : parts) {
        QList<LineRow> rows = part.rows;
        if (!Reprice(&rows, part.currency, invoiceCurrency, book, error))
            return false;
        adding += rows;
    }

    // The depth is remembered so that the rollback further down only happens while the transaction
    // opened here is still open.
    const int depth = db.TransactionDepth();
    if (!db.Transaction())
        return Fail(error, Translate(NL("De database is in gebruik door een andere sessie.")));
    QList<LineRow> lines;
    bool ok = ReadDocumentLines(db, invoiceId, &lines, &reason);
    QList<LineRow> appended;
    if (ok) {
        QHash<QString, int> byProduct;  // the first invoice line of each product and price
        if (groupIfSame) {
            for (int i = 0; i < lines.size(); ++i) {
                // Only lines with a product id can be merged into, since text lines have no key.
                if (lines.at(i).FL_PID)
                    byProduct.insert(GroupKey(lines.at(i)), i);
            }
        }
        for (const LineRow& row : adding) {
            // Only positive quantities with a product id merge: 2 units already on the invoice
            // plus 3 of the same product at the same price give one line of 5, updated in place.
            // Zero or negative quantities become new lines.
            const bool merges = groupIfSame && row.FL_PID && row.FL_AMOUNT.value_or(0.0) > 0.0
                                && byProduct.contains(GroupKey(row));
            if (!merges) {
                appended.append(row);
                continue;
            }
            LineRow& line = lines[byProduct.value(GroupKey(row))];
            // The in-memory line grows too, so a later row of the same product adds to the new
            // amount and the totals below see it.
            line.FL_AMOUNT = line.FL_AMOUNT.value_or(0.0) + *row.FL_AMOUNT;
            ok = db.Exec(QStringLiteral("UPDATE faclijn SET FL_AMOUNT = ? WHERE FL_ID = ?"),
                         {*line.FL_AMOUNT, line.FL_ID.value_or(0)}, &reason);
            if (!ok)
                break;
        }
    }
    QList<LineRow> stored;
    // The inserted lines come back in stored, and the totals are computed over lines + stored.
    if (ok)
        ok = InsertDocumentLines(db, invoiceId, appended, &stored, &reason);
    for (const LinesToAdd& part : parts) {
        // Source documents are locked inside the same transaction, so a failure later on rolls
        // their lock back as well.
        if (ok && part.lockSource != 0)
            ok = db.Exec(QStringLiteral("UPDATE factuur SET F_LOCKED = 1 WHERE F_ID = ?"), {part.lockSource}, &reason);
    }
    if (ok) {
        // The totals of exactly the stored lines, as the engine stores them on a save.
        TFactuur totals(nullptr, setup, [](const QString&) {});
        totals.LoadLines(invoice, lines + stored);
        const DocumentSave save = totals.PrepareSave();
        ok = db.Exec(QStringLiteral("UPDATE factuur SET F_TOTVAL = ?, F_TOTEURO = ?, F_VATCOEF = ? WHERE F_ID = ?"),
                     {save.F_TOTVAL, save.F_TOTEURO, save.F_VATCOEF, invoiceId}, &reason);
    }
    if (ok && !db.Commit()) {
        ok = false;
        reason = Translate(NL("De wijzigingen konden niet worden vastgelegd."));
    }
    if (ok)
        return true;
    // Rolls back only when the transaction begun here is still open.
    if (db.TransactionDepth() > depth)
        db.Rollback();
    return Fail(error, reason);
}

bool ReadPart(TDatabase& db, const FactuurSetup& setup, int documentId, LinesToAdd* part, QString* error)
{
    DocumentHeader header;
    QString reason;
    if (!ReadStoredHeader(db, documentId, &header, &reason))
        return Fail(error, reason.isEmpty() ? Translate(NL("Het document bestaat niet meer.")) : reason);
    part->currency = CurrencyOf(header, setup);
    // Any read error of the lines goes to the caller's error unchanged.
    return ReadDocumentLines(db, documentId, &part->rows, error);
}

} // namespace

int FindSalesInvoice(TDatabase& db, const QString& number, QString* error)
{
    // An empty number gives 0 (not found) and a failed query gives -1; when several sales invoices
    // share the number, the highest F_ID wins.
    if (number.isEmpty())
        return 0;
    QVariantList row;
    const RowRead read = ReadFirstRow(
        db, QStringLiteral("SELECT F_ID FROM factuur WHERE F_TYPE = ? AND F_FACNR = ? ORDER BY F_ID DESC"),
        {int(DT_SALESINVOICE), number}, &row, error);
    if (read == RowRead::Failed)
        return -1;
    return read == RowRead::Found ? row.value(0).toInt() : 0;
}

bool AppendDocumentToInvoice(TDatabase& db, const FactuurSetup& setup, int invoiceId, int sourceId, bool groupIfSame,
                             QString* error)
{
    LinesToAdd part;
    if (!ReadPart(db, setup, sourceId, &part, error))
        return false;
    // A single document appended this way is not locked; whether its lines merge is up to the
    // caller.
    return AddLines(db, setup, invoiceId, {part}, groupIfSame, error);
}

bool AddDeliveryNotesToInvoice(TDatabase& db, const FactuurSetup& setup, int invoiceId,
                               const QList<DeliveryNoteEntry>& notes, QString* error)
{
    QList<LinesToAdd> parts;
    for (const DeliveryNoteEntry& note : notes) {
        LinesToAdd part;
        if (!ReadPart(db, setup, note.id, &part, error))
            return false;
        LineRow text;
        // Each note's lines are headed by a text line "Leveringsbon <caption>". Having no product
        // id and no euro price, it is never merged or repriced.
        text.FL_PRODUCT = Translate(NL("Leveringsbon")) + QLatin1Char(' ') + note.caption;
        part.rows.prepend(text);
        // A note on an invoice is no longer open, as when it becomes an invoice itself: it
        // cannot be billed twice.
        part.lockSource = note.id;
        parts.append(part);
    }
    // Notes are added without merging, so each note's lines stay under their heading; all notes
    // were read first, so a note that cannot be read stops the call before anything is written.
    return AddLines(db, setup, invoiceId, parts, false, error);
}
