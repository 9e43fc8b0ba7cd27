// Bank statements on an administration of 10,000 open sales invoices of 10,000 contacts (made in
// a temporary folder): a statement of 10,000 lines (a third paying by structured reference, a
// third naming the invoice number, a third the amount from the customer's account) matched
// against the open invoices (target under 1 s), beside reading the same invoices with plain SQL;
// booking all 10,000 proposals in one transaction (target under 2 s), beside the same updates
// and inserts in plain SQL. Also the statement window's rows: the matching with the check of
// every line against the lines booked before.
//   bankstatement_bench

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

#include "bench/benchhome.h"
#include "bench/plainsqlite.h"
#include "data/engine/busyretry.h"
#include "data/engine/connection.h"
#include "data/tabletemplate.h"
#include "documents/documentheader.h"
#include "documents/paymentmatching.h"
#include "documents/paymentreference.h"
#include "documents/statementbooking.h"
#include "documents/statementreview.h"

namespace {

// kInvoices is also the number of contacts and of statement lines: invoice i belongs to contact i
// and is paid by line i.
constexpr int kInvoices = 10000;
constexpr int kRuns = 5;

// Prints the reason and exits with status 1 at once. It is used for every failed setup step and
// every failed check.
[[noreturn]] void Fail(const QString& what)
{
    std::fprintf(stderr, "bankstatement_bench: %s\n", qPrintable(what));
    std::exit(1);
}

void Exec(TDatabase& db, const QString& sql, const QVariantList& binds = {})
{
    QString error;
    if (!db.Exec(sql, binds, &error))
        Fail(error);
}

// "BE" followed by the contact number padded to 14 digits, for example contact 42 gives
// BE00000000000042.
QString Iban(int contact)
{
    return QStringLiteral("BE%1").arg(contact, 14, 10, QLatin1Char('0'));
}

qint64 TotalCents(int invoice)
{
    // For example, invoice 1 is 1007 cents and invoice 10,000 is 71,000 cents.
    return 1000 + qint64(invoice) * 7;  // every invoice its own amount
}

// Builds the schema with CreateAdministrationTables plus a small Adressen table. The 20,000
// inserts then go in one transaction.
void MakeAdministration(TDatabase& db)
{
    QString error;
    if (!CreateAdministrationTables(db.sql(), &error))
        Fail(error);
    Exec(db, QStringLiteral("CREATE TABLE Adressen (nummer INTEGER PRIMARY KEY, ComName CHAR(100), AccountNr CHAR(40))"));
    db.Transaction();
    for (int i = 1; i <= kInvoices; ++i) {
        Exec(db, QStringLiteral("INSERT INTO Adressen (nummer, ComName, AccountNr) VALUES (?, ?, ?)"),
             {i, QStringLiteral("Klant %1 BV").arg(i), Iban(i)});
        // The invoice number is "F2026/" with five digits, for example 7 gives F2026/00007. The
        // total is stored in euros (cents / 100.0) and F_OGM holds its structured reference.
        const QString number = QStringLiteral("F2026/%1").arg(i, 5, 10, QLatin1Char('0'));
        Exec(db, QStringLiteral("INSERT INTO factuur (F_ID, F_FACNR, F_TYPE, F_CID, F_CURRENCY, F_TOTVAL, F_TOTEURO, F_VATCOEF, "
                                "F_PREPAYED, F_PAYED, F_OGM) VALUES (?, ?, ?, ?, 'EUR', ?, ?, 1, 0, 0, ?)"),
             {i, number, DT_SALESINVOICE, i, TotalCents(i) / 100.0, TotalCents(i) / 100.0, StructuredReference(number)});
    }
    db.Commit();
}

QList<StatementLine> Statement()
{
    QList<StatementLine> lines;
    for (int i = 1; i <= kInvoices; ++i) {
        StatementLine line;
        line.account = QStringLiteral("BE68539007547034");
        line.statementNumber = QStringLiteral("2026-100");
        line.sequence = i;
        line.date = QDate(2026, 6, 13);
        line.cents = TotalCents(i);
        const QString number = QStringLiteral("F2026/%1").arg(i, 5, 10, QLatin1Char('0'));
        if (i % 3 == 0)
            line.structuredReference = StructuredReference(number).remove(QLatin1Char('+')).remove(QLatin1Char('/'));
        else if (i % 3 == 1)
            line.freeText = QStringLiteral("betaling factuur %1 dank u").arg(number);
        else
            line.counterpartyIban = Iban(i);
        // The name is upper case, so it differs in case from the ComName "Klant i BV".
        line.counterpartyName = QStringLiteral("KLANT %1 BV").arg(i);
        lines.append(line);
    }
    return lines;
}

// Reads the unpaid invoices of types 1 and 3 in EUR or without a currency, each joined to its
// contact. Four text columns are turned into QString so the conversion work is counted. Fails
// unless exactly kInvoices rows come back.
void PlainRead(sqlite3* plain)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(plain,
                       "SELECT f.F_ID, f.F_FACNR, f.F_TYPE, f.F_CID, f.F_TOTVAL, f.F_VATCOEF, f.F_PREPAYED, f.F_OGM, "
                       "a.ComName, a.AccountNr FROM factuur f LEFT JOIN Adressen a ON a.nummer = f.F_CID "
                       "WHERE f.F_TYPE IN (1, 3) AND COALESCE(f.F_PAYED, 0) = 0 AND COALESCE(f.F_CURRENCY, '') IN ('', 'EUR')",
                       -1, &st, nullptr);
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c : {1, 7, 8, 9})
            (void)QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
        ++rows;
    }
    sqlite3_finalize(st);
    if (rows != kInvoices)
        Fail(QStringLiteral("plain read %1 rows").arg(rows));
}

// One IMMEDIATE transaction with two statements prepared once. Each payment adds its euros to
// F_PREPAYED, marks the invoice paid and inserts a bankboeking row with detail 0 and overpaid 0.
void PlainBook(sqlite3* plain, const QList<PaymentToBook>& payments)
{
    sqlite3_exec(plain, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* update = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(plain, "UPDATE factuur SET F_PREPAYED = F_PREPAYED + ?, F_PAYED = 1 WHERE F_ID = ?", -1, &update, nullptr);
    sqlite3_prepare_v2(plain, "INSERT INTO bankboeking (BB_ACCOUNT, BB_STATEMENT, BB_SEQUENCE, BB_DETAIL, BB_FID, BB_CENTS, "
                              "BB_OVERPAID, BB_DATE) VALUES (?, ?, ?, 0, ?, ?, 0, '2026-06-13')", -1, &insert, nullptr);
    for (const PaymentToBook& p : payments) {
        sqlite3_bind_double(update, 1, p.line.cents / 100.0);
        sqlite3_bind_int64(update, 2, p.documentId);
        sqlite3_step(update);
        sqlite3_reset(update);
        const QByteArray account = p.line.account.toUtf8();
        const QByteArray statement = p.line.statementNumber.toUtf8();
        // SQLITE_TRANSIENT makes sqlite copy the text, because the byte arrays end with this loop
        // iteration.
        sqlite3_bind_text(insert, 1, account.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, statement.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 3, p.line.sequence);
        sqlite3_bind_int64(insert, 4, p.documentId);
        sqlite3_bind_int64(insert, 5, p.line.cents);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(update);
    sqlite3_finalize(insert);
    sqlite3_exec(plain, "COMMIT", nullptr, nullptr, nullptr);
}

void Unbook(TDatabase& db)
{
    // Sets every invoice back to unpaid and empties bankboeking, so each booking, and the next
    // run's matching, starts from all 10,000 invoices open.
    Exec(db, QStringLiteral("UPDATE factuur SET F_PREPAYED = 0, F_PAYED = 0; DELETE FROM bankboeking"));
}

void Report(const char* what, double ms, double plain, double target)
{
    // The ratio is ms / plain, for example 600 ms against 200 ms prints 3.0x. A plain time of 0
    // prints 0.0x.
    std::printf("%-52s %8.1f ms  (target < %.0f ms) %s   plain SQL %7.1f ms (%.1fx)\n", what, ms, target,
                ms < target ? "ok" : "TOO SLOW", plain, plain > 0 ? ms / plain : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SetDefaultBusyAsker([](const QString&) { return false; });
    QTemporaryDir temporary;
    const QString file = temporary.filePath(QStringLiteral("admin.sqlite"));
    std::unique_ptr<TDatabase> db = TDatabase::Open(file, QString());
    if (!db)
        Fail(QStringLiteral("cannot open %1").arg(file));
    MakeAdministration(*db);
    // A second connection to the same file through plain sqlite3 in WAL mode, next to the
    // TDatabase.
    sqlite3* plain = OpenPlainSqlite(file, "PRAGMA journal_mode=WAL");
    if (!plain)
        Fail(QStringLiteral("plain sqlite3 cannot open the file"));
    const QList<StatementLine> lines = Statement();

    std::vector<double> match, matchPlain, book, bookPlain, review;
    QList<PaymentToBook> payments;
    for (int run = 0; run < kRuns; ++run) {
        QList<PaymentProposal> proposals;
        // The timed matching includes both loading the open invoices and proposing a match for
        // every line.
        match.push_back(TimeMs([&] {
            QList<OpenDocument> open;
            QString error;
            if (!LoadOpenDocuments(*db, true, QStringLiteral("EUR"), &open, &error))
                Fail(error);
            proposals = PaymentMatcher(std::move(open)).ProposeAll(lines);
        }));
        matchPlain.push_back(TimeMs([&] { PlainRead(plain); }));
        // The window's rows are timed separately and compared against the same plain read.
        review.push_back(TimeMs([&] {
            StatementReview rows;
            QString error;
            if (!rows.Load(*db, true, QStringLiteral("EUR"), lines, &error))
                Fail(error);
        }));
        payments.clear();
        // Only ticked proposals are booked, and all 10,000 lines must be ticked or the benchmark
        // fails.
        for (const PaymentProposal& proposal : std::as_const(proposals))
            if (proposal.ticked)
                payments.append({lines.at(proposal.line), proposal.documentId});
        if (payments.size() != kInvoices)
            Fail(QStringLiteral("%1 of %2 lines matched").arg(payments.size()).arg(kInvoices));

        BookingResult result;
        book.push_back(TimeMs([&] { result = BookPayments(*db, true, payments); }));
        // The booking must succeed and report exactly kInvoices booked.
        if (!result.ok || result.booked != kInvoices)
            Fail(QStringLiteral("booked %1: %2").arg(result.booked).arg(result.error));
        Unbook(*db);
        // Both bookings start from the state Unbook leaves, and the state is reset again after the
        // plain one.
        bookPlain.push_back(TimeMs([&] { PlainBook(plain, payments); }));
        Unbook(*db);
    }
    sqlite3_close(plain);
    std::printf("bank statement of %d lines, %d open invoices (median of %d runs)\n", kInvoices, kInvoices, kRuns);
    // Each figure is the median of five runs, the third value after sorting.
    Report("match the statement (read + propose)", Median(match), Median(matchPlain), 1000);
    Report("confirm: book every proposal in one transaction", Median(book), Median(bookPlain), 2000);
    Report("the window's rows (match + lines booked before)", Median(review), Median(matchPlain), 1000);
    return 0;
}
