/*
 * Tests booking bank statement payments against sales invoices and credit notes. Each test starts
 * from a fixture administration with one contact and four documents, calls BookPayments, and then
 * checks each document's stored prepaid amount, paid flag and notes, along with the rows of the
 * bankboeking table. Pay builds a payment from one statement line with a chosen sequence and
 * amount, so the same sequence on the same statement and account is the same line and is booked at
 * most once. Later tests show that a failing line, a missing table, a failing callback or a killed
 * process books nothing, and that a CODA file matched by PaymentMatcher pays each invoice once.
 */
#include "documents/statementbooking.h"

#include "bankfixture.h"
#include "codafixture.h"
#include "data/tabletemplate.h"
#include "documents/codareader.h"
#include "documents/documentheader.h"
#include "documents/paymentmatching.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

class StatementBookingTest : public BankFixture
{
protected:
    // Invoice 102 is 80.00 with 30.00 already prepaid, so 50.00 is open. Credit note 107 is
    // settled by a negative amount, a refund to the customer.
    void SetUp() override
    {
        BankFixture::SetUp();
        // The contact's account is the one that statement 13's movement comes from in the CODA
        // test, so that payment can be matched by amount and account.
        Contact(2, QStringLiteral("Janssens Peter"), QStringLiteral("BE71096123456769"));
        Document(101, DT_SALESINVOICE, QStringLiteral("F2026/0001"), 2, 121.00);
        Document(102, DT_SALESINVOICE, QStringLiteral("F2026/0002"), 2, 80.00, 30.00);
        Document(103, DT_SALESINVOICE, QStringLiteral("F2026/0003"), 2, 99.99);
        Document(107, DT_CREDITNOTE, QStringLiteral("C2026/0001"), 2, 20.50);
    }

    // Only the sequence is set here. Every payment keeps the statement number and account that the
    // fixture's Line gives, which the overpayment note shows as statement 2026-012. Two Pay calls
    // with the same sequence therefore describe the same statement line.
    static PaymentToBook Pay(int sequence, qint64 cents, qint64 document)
    {
        PaymentToBook payment{Line(cents), document};
        payment.line.sequence = sequence;
        return payment;
    }

    // Each call opens its own connection through the fixture. Of and BookedRows read through
    // fx.Scalar, so they see only what the booking left in the database.
    BookingResult Book(const QList<PaymentToBook>& payments)
    {
        auto db = fx.OpenDatabase();
        return BookPayments(*db, true, payments);
    }

    // F_PREPAYED in cents, F_PAYED, F_NOTES of a document.
    struct State
    {
        qint64 prepaid;
        bool paid;
        QString notes;
    };
    // F_PREPAYED holds a decimal amount. It is scaled by 100 and rounded with qRound64 so the
    // checks compare whole cents; for example, 50.00 gives 5000 even if the stored double sits
    // slightly below it.
    State Of(qint64 id)
    {
        return {qRound64(fx.Scalar(QStringLiteral("SELECT F_PREPAYED FROM factuur WHERE F_ID = ?"), {id}).toDouble() * 100),
                fx.Scalar(QStringLiteral("SELECT F_PAYED FROM factuur WHERE F_ID = ?"), {id}).toInt() != 0,
                fx.Scalar(QStringLiteral("SELECT F_NOTES FROM factuur WHERE F_ID = ?"), {id}).toString()};
    }
    // Each booked statement line leaves one row in bankboeking, so this counts lines, not
    // documents.
    int BookedRows() { return fx.Scalar(QStringLiteral("SELECT count(*) FROM bankboeking")).toInt(); }
};

} // namespace

TEST_F(StatementBookingTest, PaysInvoicesAndRefundsKeepingAnOverpaymentAsANote)
{
    const BookingResult result = Book({Pay(1, 12100, 101), Pay(2, 2000, 102), Pay(3, 11000, 103), Pay(4, -2050, 107)});
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.booked, 4);
    EXPECT_EQ(result.alreadyBooked, 0);
    // The only overpayment is on 103: 11000 - 9999 = 1001 cents.
    EXPECT_EQ(result.overpaidCents, 1001);

    // The note writes the surplus with a decimal comma and names the statement and the line's
    // sequence, here 3.
    const struct
    {
        qint64 id;
        qint64 prepaid;
        bool paid;
        const char* note;
    } expected[] = {
        {101, 12100, true, ""},                                           // paid in full
        {102, 5000, false, ""},                                           // partly: 30.00 still open
        {103, 11000, true, "Te veel betaald: 10,01 (rekeninguittreksel 2026-012, lijn 3)"},
        {107, 2050, true, ""},                                            // refunded
    };
    for (const auto& e : expected) {
        const State state = Of(e.id);
        EXPECT_EQ(state.prepaid, e.prepaid) << e.id;
        EXPECT_EQ(state.paid, e.paid) << e.id;
        EXPECT_EQ(state.notes, QString::fromUtf8(e.note)) << e.id;
    }
    // The surplus is also kept on the booked line itself. The refund keeps its negative sign in
    // BB_CENTS, while the credit note's prepaid amount is stored as a positive 2050.
    EXPECT_EQ(fx.Scalar(QStringLiteral("SELECT BB_OVERPAID FROM bankboeking WHERE BB_FID = 103")).toLongLong(), 1001);
    EXPECT_EQ(fx.Scalar(QStringLiteral("SELECT BB_CENTS FROM bankboeking WHERE BB_FID = 107")).toLongLong(), -2050);

    // The rest of 102 pays it.
    ASSERT_TRUE(Book({Pay(5, 3000, 102)}).ok);
    // 5000 + 3000 = 8000 cents equals the 80.00 total, so 102 turns paid only now.
    EXPECT_TRUE(Of(102).paid);
    EXPECT_EQ(Of(102).prepaid, 8000);
}

TEST_F(StatementBookingTest, TheSameOrAnOverlappingStatementBooksNothingTwice)
{
    const QList<PaymentToBook> first = {Pay(1, 2000, 102), Pay(2, 1000, 103)};
    ASSERT_EQ(Book(first).booked, 2);

    // Booking the same two lines again counts them as already booked and changes no document's
    // prepaid amount.
    BookingResult again = Book(first);
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.booked, 0);
    EXPECT_EQ(again.alreadyBooked, 2);
    EXPECT_EQ(Of(102).prepaid, 5000);
    EXPECT_EQ(Of(103).prepaid, 1000);

    // Lines 2 and 3 of the same statement; line 3 twice in the list.
    const QList<PaymentToBook> overlapping = {Pay(2, 1000, 103), Pay(3, 500, 103), Pay(3, 500, 103)};
    auto db = fx.OpenDatabase();
    QList<bool> booked;
    EXPECT_EQ(CountBookedLines(*db, {overlapping.at(0).line, overlapping.at(1).line}, &booked), 1);
    EXPECT_EQ(booked, (QList<bool>{true, false}));
    const BookingResult overlap = BookPayments(*db, true, overlapping);
    ASSERT_TRUE(overlap.ok);
    EXPECT_EQ(overlap.booked, 1);
    EXPECT_EQ(overlap.alreadyBooked, 2);
    EXPECT_EQ(Of(103).prepaid, 1500);
    EXPECT_EQ(BookedRows(), 3);

    // The same sequence on another statement or account is another line.
    PaymentToBook otherStatement = Pay(2, 100, 103);
    // A line is identified by its sequence together with its statement number and account, so
    // changing either one makes both payments new.
    otherStatement.line.statementNumber = QStringLiteral("2026-013");
    PaymentToBook otherAccount = Pay(2, 100, 103);
    otherAccount.line.account = QStringLiteral("BE71 0961 2345 6769");
    EXPECT_EQ(BookPayments(*db, true, {otherStatement, otherAccount}).booked, 2);
}

TEST_F(StatementBookingTest, AFailingLineBooksNothing)
{
    const BookingResult result = Book({Pay(1, 12100, 101), Pay(2, 500, 999)});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.booked, 0);
    EXPECT_TRUE(result.error.contains(QStringLiteral("niets geboekt"))) << result.error.toStdString();
    EXPECT_EQ(Of(101).prepaid, 0);
    EXPECT_FALSE(Of(101).paid);
    EXPECT_EQ(BookedRows(), 0);
}

TEST_F(StatementBookingTest, AnOlderAdministrationGetsTheTableOfBookedLines)
{
    // Without bankboeking the booking is refused and 101 stays unpaid. CreateAdministrationTable
    // then adds the table, and a second call on an existing table still reports success.
    fx.Exec(QStringLiteral("DROP TABLE bankboeking"));
    BookingResult refused = Book({Pay(1, 12100, 101)});
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(Of(101).paid);

    auto db = fx.OpenDatabase();
    QString error;
    ASSERT_TRUE(CreateAdministrationTable(db->sql(), kBookedLinesTable, &error)) << error.toStdString();
    ASSERT_TRUE(CreateAdministrationTable(db->sql(), kBookedLinesTable, &error)) << "a second time: nothing to do";
    EXPECT_TRUE(BookPayments(*db, true, {Pay(1, 12100, 101)}).ok);
    EXPECT_TRUE(Of(101).paid);
}

// What belongs with each booked line (a history entry) is written in the same transaction: a
// line booked before gets none, and a failure there books nothing at all.
TEST_F(StatementBookingTest, WhatIsWrittenWithEachBookedLineStandsOrFallsWithTheBooking)
{
    // Each call of the callback records its document and sequence here through db, the same
    // connection that BookPayments is given.
    fx.Exec(QStringLiteral("CREATE TABLE written (fid INTEGER, sequence INTEGER)"));
    auto db = fx.OpenDatabase();
    int calls = 0;
    // The callback fails on its failAt-th call, counted in calls, which is captured by reference.
    // Since calls is at least 1 after the increment, a failAt of 0 never fails.
    const auto write = [&](int failAt) {
        return [&, failAt](const PaymentToBook& payment, QString* error) {
            if (++calls == failAt) {
                *error = QStringLiteral("geen plaats");
                return false;
            }
            return db->Exec(QStringLiteral("INSERT INTO written VALUES (?, ?)"), {payment.documentId, payment.line.sequence},
                            error);
        };
    };
    const BookingResult failed = BookPayments(*db, true, {Pay(1, 12100, 101), Pay(2, 2000, 102)}, {}, write(2));
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.error.contains(QStringLiteral("geen plaats"))) << failed.error.toStdString();
    EXPECT_EQ(fx.Scalar(QStringLiteral("SELECT count(*) FROM written")).toInt(), 0);
    EXPECT_FALSE(Of(101).paid);
    EXPECT_EQ(BookedRows(), 0);

    // calls must be reset before each booking because the counter outlives the callback.
    calls = 0;
    ASSERT_TRUE(BookPayments(*db, true, {Pay(1, 12100, 101)}, {}, write(0)).ok);
    calls = 0;
    const BookingResult next = BookPayments(*db, true, {Pay(1, 12100, 101), Pay(2, 2000, 102)}, {}, write(0));
    ASSERT_TRUE(next.ok) << next.error.toStdString();
    EXPECT_EQ(calls, 1);  // line 1 was booked before
    EXPECT_EQ(fx.Scalar(QStringLiteral("SELECT group_concat(fid) FROM written")).toString(), QStringLiteral("101,102"));
}

// A booking killed (SIGKILL) halfway leaves every line unbooked; run again, it books them all.
TEST_F(StatementBookingTest, AKilledBookingLeavesAllOrNothing)
{
    // Two thousand invoices of 1.0 each, generated by a recursive CTE after the fixture's
    // documents are removed, give the helper process enough lines to be killed in the middle.
    constexpr int kLines = 2000;
    fx.Exec(QStringLiteral("DELETE FROM factuur"));
    fx.Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO factuur (F_ID, F_FACNR, F_TYPE, F_TOTVAL, F_VATCOEF, F_PREPAYED, F_PAYED) "
                           "SELECT i, 'F' || i, 1, 1.0, 1, 0, 0 FROM n"),
            {kLines});
    const QString admin = fx.folder() + QStringLiteral("admin.sqlite");
    const auto paidAndBooked = [&] {
        return QPair<int, int>(fx.Scalar(QStringLiteral("SELECT count(*) FROM factuur WHERE F_PAYED = 1")).toInt(),
                               BookedRows());
    };

    QProcess killed;
    // QUILLON_BOOKING_WRITER is given the administration file and the number of lines. The test
    // waits for "half" in its output before killing it.
    killed.start(QStringLiteral(QUILLON_BOOKING_WRITER), {admin, QString::number(kLines)});
    ASSERT_TRUE(killed.waitForStarted(10000));
    QByteArray said;
    // Output is read until "half" appears or 60 seconds pass without new output. In the second
    // case waitForReadyRead returns false and the assertion below reports what was said.
    while (!said.contains("half") && killed.waitForReadyRead(60000))
        said += killed.readAllStandardOutput();
    ASSERT_TRUE(said.contains("half")) << said.constData();
    killed.kill();  // SIGKILL
    ASSERT_TRUE(killed.waitForFinished(10000));
    ASSERT_EQ(killed.exitStatus(), QProcess::CrashExit);
    // After the kill, no invoice is paid and no line is booked, and SQLite's integrity check still
    // reports the file as sound.
    EXPECT_EQ(paidAndBooked(), (QPair<int, int>(0, 0)));
    EXPECT_EQ(fx.Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));

    // The first run books every line. The second prints the numbers in swapped places and leaves
    // all 2000 paid and booked exactly once.
    for (const char* expected : {"done 2000 0", "done 0 2000"}) {
        QProcess finished;
        finished.start(QStringLiteral(QUILLON_BOOKING_WRITER), {admin, QString::number(kLines)});
        ASSERT_TRUE(finished.waitForFinished(120000));
        EXPECT_EQ(finished.exitCode(), 0);
        EXPECT_TRUE(finished.readAllStandardOutput().contains(expected)) << expected;
        EXPECT_EQ(paidAndBooked(), (QPair<int, int>(kLines, kLines)));
    }
}

// A statement read from its file pays three invoices (by reference, by number in the text, by
// amount from the customer's account); the same file read again books nothing, and a later
// file repeating that statement books only its new statement.
TEST_F(StatementBookingTest, AStatementFileReadTwiceOrOverlappingPaysEachInvoiceOnce)
{
    // Movement 1 carries a structured reference built from F2026/0001 with its non-digits removed.
    // Movement 2 names F2026/0002 in free text for the 50.00 still open. Movement 3 pays 45.50 to
    // another account and matches nothing.
    const auto statement12 = [](CodaFile& coda) {
        coda.Header();
        coda.Opening(12, 0);
        coda.Movement(1, 12100, StructuredReference(QStringLiteral("F2026/0001")).remove(QRegularExpression(QStringLiteral("\\D"))).toLatin1(), {});
        coda.Movement(2, 5000, {}, "factuur F2026/0002 van mei");
        coda.Movement(3, -4550, {}, "huur", "BE62510007547061", "VASTGOED NV");
        coda.Closing(12);
        coda.Trailer();
    };
    CodaFile first;
    statement12(first);
    CodaFile overlapping;
    statement12(overlapping);
    overlapping.Header();
    // Statement 13 opens at 12550, which is 12100 + 5000 - 4550 from statement 12. Its single
    // movement of 99.99 from the contact's account matches 103 by amount.
    overlapping.Opening(13, 12550);
    overlapping.Movement(1, 9999, {}, "juni", "BE71096123456769", "JANSSENS PETER");
    overlapping.Closing(13);
    overlapping.Trailer();

    auto db = fx.OpenDatabase();
    // The same steps the user would take: read the file, confirm that its account is one of the
    // listed own accounts (an empty string means no complaint), load the open documents, and book
    // only the proposals PaymentMatcher ticks.
    const auto readAndBook = [&](const CodaFile& file) {
        const StatementRead read = ReadCoda(file.bytes(), QStringLiteral("uittreksel.cod"));
        EXPECT_TRUE(read.ok()) << read.error.toStdString();
        EXPECT_EQ(CheckOwnAccounts(read.lines, {QStringLiteral("BE68 5390 0754 7034")}, QStringLiteral("uittreksel.cod")),
                  QString());
        QList<OpenDocument> open;
        EXPECT_TRUE(LoadOpenDocuments(*db, true, QStringLiteral("EUR"), &open));
        QList<PaymentToBook> ticked;
        for (const PaymentProposal& proposal : PaymentMatcher(open).ProposeAll(read.lines))
            if (proposal.ticked)
                ticked.append({read.lines.at(proposal.line), proposal.documentId});
        return BookPayments(*db, true, ticked);
    };

    const BookingResult booked = readAndBook(first);
    ASSERT_TRUE(booked.ok) << booked.error.toStdString();
    EXPECT_EQ(booked.booked, 2);
    EXPECT_TRUE(Of(101).paid);
    EXPECT_TRUE(Of(102).paid);
    EXPECT_FALSE(Of(103).paid);

    // Paid invoices are no longer open: the same file proposes and books nothing.
    const BookingResult again = readAndBook(first);
    // Once paid, 101 and 102 are no longer open, so nothing is proposed at all. Two of the file's
    // lines are still found as booked.
    EXPECT_EQ(again.booked + again.alreadyBooked, 0);
    const StatementRead reread = ReadCoda(first.bytes(), QStringLiteral("uittreksel.cod"));
    EXPECT_EQ(CountBookedLines(*db, reread.lines), 2);

    const BookingResult overlap = readAndBook(overlapping);
    ASSERT_TRUE(overlap.ok) << overlap.error.toStdString();
    // Statement 12's lines match nothing open, so only statement 13's movement is booked, paying
    // 103.
    EXPECT_EQ(overlap.booked, 1);
    EXPECT_TRUE(Of(103).paid);
    EXPECT_EQ(Of(101).prepaid, 12100);
    EXPECT_EQ(BookedRows(), 3);
}
