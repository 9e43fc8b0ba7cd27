/*
 * Books bank statement payments onto documents in the factuur table and records each booked line
 * in the booked-lines table, so a later reading can spot it. BookPayments opens one transaction.
 * For each payment, IsBooked checks whether the line's four-part key is already recorded. If it is
 * not, BookOne raises the document's prepaid amount, sets its paid flag and writes the key row,
 * and then the optional hook runs. Each key row is written inside the same transaction, so a line
 * listed twice counts as booked on its second turn. CountBookedLines uses the same lookup outside
 * any transaction.
 */
#include "documents/statementbooking.h"

#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "data/engine/engine_statement.h"
#include "documents/paymentmatching.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

namespace {

// The four key columns, in the order KeyValues gives their values; the two must stay in step.
QString KeyCondition()
{
    return QStringLiteral("BB_ACCOUNT = ? AND BB_STATEMENT = ? AND BB_SEQUENCE = ? AND BB_DETAIL = ?");
}

QVariantList KeyValues(const StatementLine& line)
{
    // The account is stored and looked up in its compacted form, so the insert and the lookup must
    // both go through CompactAccount.
    return {CompactAccount(line.account), line.statementNumber, line.sequence, line.detail};
}

// The line's amount on its document: the amount due shrinks, paid once it is 0.
bool BookOne(TDatabase& db, bool vatInclusive, const PaymentToBook& payment, qint64* overpaid, QString* error)
{
    QVariantList document;
    const RowRead read = ReadFirstRow(
        db, QStringLiteral("SELECT F_TOTVAL, F_VATCOEF, F_PREPAYED, F_PAYED, F_NOTES, F_FACNR FROM factuur WHERE F_ID = ?"),
        {payment.documentId}, &document, error);
    if (read == RowRead::Failed)
        return false;
    if (read == RowRead::Missing) {
        *error = FillPlaceholders(Translate(NL("Het document van lijn %s bestaat niet meer")),
                                  {QString::number(payment.line.sequence)});
        return false;
    }
    // Stored amounts are doubles in currency units; the arithmetic below is done in whole cents.
    const qint64 prepaid = CentsOfStoredAmount(document.at(2).toDouble());
    const bool wasPaid = document.at(3).toInt() != 0;
    const qint64 due = wasPaid ? 0
                               : qMax<qint64>(0, DueCents(vatInclusive, document.at(0).toDouble(),
                                                          document.at(1).toDouble(), document.at(2).toDouble()));
    // The sign is dropped, so a refund (negative line) also raises F_PREPAYED. Example: due 10000,
    // amount 12000 gives overpaid 2000 and paid true, and F_PREPAYED 50.00 becomes (5000 + 12000)
    // / 100 = 170.00.
    const qint64 amount = qAbs(payment.line.cents);
    *overpaid = qMax<qint64>(0, amount - due);
    QString notes = document.at(4).toString();
    if (*overpaid > 0) {
        const QString note = FillPlaceholders(Translate(NL("Te veel betaald: %s (rekeninguittreksel %s, lijn %s)")),
                                              {CentsText(*overpaid), payment.line.statementNumber,
                                               QString::number(payment.line.sequence)});
        notes = notes.isEmpty() ? note : notes + QLatin1Char('\n') + note;
    }
    const bool paid = amount >= due;
    // The document update runs first, and the key row is inserted only when it succeeded; BB_CENTS
    // keeps the signed amount of the line.
    return db.Exec(QStringLiteral("UPDATE factuur SET F_PREPAYED = ?, F_PAYED = ?, F_NOTES = ? WHERE F_ID = ?"),
                   {double(prepaid + amount) / 100.0, paid || wasPaid ? 1 : 0, notes, payment.documentId},
                   error)
           && db.Exec(QStringLiteral("INSERT INTO %1 (BB_ACCOUNT, BB_STATEMENT, BB_SEQUENCE, BB_DETAIL, BB_FID, BB_CENTS, "
                                     "BB_OVERPAID, BB_DATE) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                          .arg(QuoteIdentifier(kBookedLinesTable)),
                      KeyValues(payment.line)
                          + QVariantList{payment.documentId, payment.line.cents, *overpaid,
                                         payment.line.date.toString(Qt::ISODate)},
                      error);
}

bool IsBooked(TDatabase& db, const StatementLine& line, bool* booked, QString* error)
{
    QVariantList row;
    const RowRead read = ReadFirstRow(
        db, QStringLiteral("SELECT 1 FROM %1 WHERE ").arg(QuoteIdentifier(kBookedLinesTable)) + KeyCondition(),
        KeyValues(line), &row, error);
    *booked = read == RowRead::Found;
    // A missing row is a success with *booked false; only a failed read returns false.
    return read != RowRead::Failed;
}

} // namespace

BookingResult BookPayments(TDatabase& db, bool vatInclusive, const QList<PaymentToBook>& payments,
                           const std::function<void(int done)>& step, const BookedLineHook& onBooked)
{
    BookingResult result;
    if (!db.TableExists(kBookedLinesTable)) {
        result.error = Translate(NL("De administratie heeft geen tabel voor geboekte betalingen"));
        return result;
    }
    if (!db.Transaction()) {
        result.error = Translate(NL("De database is bezet: er is niets geboekt"));
        return result;
    }
    QString error;
    bool ok = true;
    // The loop stops at the first failure and leaves later payments untouched.
    for (int i = 0; ok && i < int(payments.size()); ++i) {
        const PaymentToBook& payment = payments.at(i);
        bool booked = false;
        ok = IsBooked(db, payment.line, &booked, &error);
        if (ok && booked) {
            ++result.alreadyBooked;
        } else if (ok) {
            qint64 overpaid = 0;
            // These counts also grow when this step failed; the failure path below resets booked
            // and overpaidCents.
            ok = BookOne(db, vatInclusive, payment, &overpaid, &error) && (!onBooked || onBooked(payment, &error));
            result.overpaidCents += overpaid;
            ++result.booked;
        }
        if (ok && step)
            step(i + 1);
    }
    if (ok && db.Commit()) {
        result.ok = true;
        return result;
    }
    // Here ok still true means Commit itself failed; otherwise a step failed and the transaction
    // is rolled back.
    if (ok)
        error = Translate(NL("het vastleggen is mislukt"));
    else
        db.Rollback();
    result.booked = 0;
    result.overpaidCents = 0;
    result.error = FillPlaceholders(Translate(NL("Er is niets geboekt: %s")), {error});
    return result;
}

int CountBookedLines(TDatabase& db, const QList<StatementLine>& lines, QList<bool>* booked)
{
    if (booked)
        booked->clear();
    const bool hasTable = db.TableExists(kBookedLinesTable);
    int count = 0;
    for (const StatementLine& line : lines) {
        bool found = false;
        // A failed lookup leaves found false, so it counts as not booked; without the table no
        // line is booked.
        if (hasTable)
            IsBooked(db, line, &found, nullptr);
        count += found ? 1 : 0;
        if (booked)
            booked->append(found);
    }
    return count;
}
