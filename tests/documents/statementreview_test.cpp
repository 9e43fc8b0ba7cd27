#include "documents/statementreview.h"

#include "bankfixture.h"
#include "codafixture.h"
#include "documents/codareader.h"
#include "documents/documentheader.h"

#include <QFile>
#include <QRegularExpression>

namespace {

class StatementReviewTest : public BankFixture
{
protected:
    void SetUp() override
    {
        BankFixture::SetUp();
        Contact(2, QStringLiteral("Janssens Peter"), QStringLiteral("BE71 0961 2345 6769"));
        Contact(3, QStringLiteral("An Peeters"), QString());
        Document(101, DT_SALESINVOICE, QStringLiteral("F2026/0001"), 2, 121.00);
        Document(102, DT_SALESINVOICE, QStringLiteral("F2026/0002"), 3, 80.00, 30.00);  // 50.00 open
        Document(103, DT_SALESINVOICE, QStringLiteral("F2026/0003"), 3, 40.00);
        Document(107, DT_CREDITNOTE, QStringLiteral("C2026/0001"), 2, 20.50);
    }

    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = fx.folder() + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    static QByteArray Coda()
    {
        CodaFile coda;
        coda.Header();
        coda.Opening(12, 0);
        coda.Movement(1, 12100, StructuredReference(QStringLiteral("F2026/0001")).remove(QRegularExpression(QStringLiteral("\\D"))).toLatin1(), {});
        coda.Movement(2, 6000, {}, "juni", "BE55001122334455", "AN PEETERS");
        coda.Movement(3, -2050, {}, "terugbetaling", "BE71096123456769", "JANSSENS PETER");
        coda.Closing(12);
        coda.Trailer();
        return coda.bytes();
    }
};

} // namespace

// The kind of file is told by its content, never by its name.
TEST_F(StatementReviewTest, ReadsEitherKindWhateverItsName)
{
    const QByteArray camt =
        "\xEF\xBB\xBF<?xml version=\"1.0\"?><Document><BkToCstmrStmt><Stmt><Id>7</Id><Acct><Id><IBAN>BE68539007547034"
        "</IBAN></Id></Acct><Bal><Tp><CdOrPrtry><Cd>OPBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"EUR\">0.00</Amt><CdtDbtInd>CRDT"
        "</CdtDbtInd></Bal><Bal><Tp><CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"EUR\">10.00</Amt><CdtDbtInd>CRDT"
        "</CdtDbtInd></Bal><Ntry><Amt Ccy=\"EUR\">10.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><Sts>BOOK</Sts><BookgDt><Dt>"
        "2026-06-12</Dt></BookgDt></Ntry></Stmt></BkToCstmrStmt></Document>";
    const struct
    {
        const char* name;
        QByteArray bytes;
        int lines;
    } cases[] = {
        {"juni.xml", Coda(), 3},     // CODA, whatever the name says
        {"juni.cod", camt, 1},       // camt.053 with a byte order mark
    };
    for (const auto& c : cases) {
        const StatementRead read = ReadStatement(Write(QString::fromLatin1(c.name), c.bytes));
        EXPECT_TRUE(read.ok()) << c.name << ": " << read.error.toStdString();
        EXPECT_EQ(read.lines.size(), c.lines) << c.name;
    }
    const StatementRead missing = ReadStatement(fx.folder() + QStringLiteral("geen.cod"));
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error.contains(QStringLiteral("geen.cod"))) << missing.error.toStdString();

    EXPECT_EQ(AccountsOfProfile(QStringLiteral("BE68 5390 0754 7034; BE71 0961 2345 6769\n")),
              (QStringList{QStringLiteral("BE68 5390 0754 7034"), QStringLiteral("BE71 0961 2345 6769")}));
    EXPECT_TRUE(AccountsOfProfile(QStringLiteral(" ; ")).isEmpty());
}

// The proposals, the user's own choice (only a document the amount can go to), the ticked rows
// as the booking takes them, and the accounts offered to the contacts afterwards.
TEST_F(StatementReviewTest, RowsTakeTheUsersChoiceAndOfferNewAccountsOncePerContact)
{
    const StatementRead read = ReadCoda(Coda(), QStringLiteral("juni.cod"));
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    auto db = fx.OpenDatabase();
    StatementReview review;
    QString error;
    ASSERT_TRUE(review.Load(*db, true, QStringLiteral("EUR"), read.lines, &error)) << error.toStdString();
    ASSERT_EQ(review.Rows().size(), 3);
    EXPECT_EQ(review.Rows().at(0).documentId, 101);
    EXPECT_TRUE(review.Rows().at(0).ticked);
    EXPECT_EQ(review.Rows().at(1).documentId, 0);  // 60.00 fits nothing
    EXPECT_FALSE(review.Rows().at(1).ticked);
    EXPECT_EQ(review.Rows().at(2).documentId, 107);  // the refund, by amount and account
    EXPECT_TRUE(review.Rows().at(2).ticked);

    // Money received never goes to a credit note, money paid never to an invoice.
    EXPECT_FALSE(review.Choose(*db, 1, 107, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(review.Choose(*db, 2, 103, &error));
    EXPECT_FALSE(review.Choose(*db, 1, 999, &error));
    EXPECT_EQ(review.Rows().at(2).documentId, 107);

    // 60.00 on the 50.00 still open: 10.00 too much, shown before anything is booked.
    ASSERT_TRUE(review.Choose(*db, 1, 102, &error)) << error.toStdString();
    EXPECT_TRUE(review.Rows().at(1).ticked);
    EXPECT_EQ(review.Rows().at(1).documentNumber, QStringLiteral("F2026/0002"));
    EXPECT_EQ(review.Rows().at(1).overpaidCents, 1000);
    EXPECT_TRUE(review.Rows().at(1).reasonText.contains(QStringLiteral("F2026/0002")));

    review.SetTicked(0, false);
    QList<PaymentToBook> ticked = review.TickedPayments();
    ASSERT_EQ(ticked.size(), 2);
    EXPECT_EQ(ticked.at(0).documentId, 102);
    EXPECT_EQ(ticked.at(1).documentId, 107);

    // Contact 3 has no account: offered. Contact 2 pays from its own: nothing to offer.
    ticked.append({read.lines.at(1), 103});  // the same contact again is asked once
    const QList<AccountOffer> offers = NewContactAccounts(*db, ticked);
    ASSERT_EQ(offers.size(), 1);
    EXPECT_EQ(offers.at(0).contactId, 3);
    EXPECT_EQ(offers.at(0).newAccount, QStringLiteral("BE55001122334455"));
    EXPECT_EQ(AccountOfferQuestion(offers.at(0)), QStringLiteral("Rekeningnummer BE55 0011 2233 4455 bewaren bij An Peeters?"));
    EXPECT_EQ(ReadableAccount(QStringLiteral("be550011 22334455")), QStringLiteral("BE55 0011 2233 4455"));
    EXPECT_EQ(ReadableAccount(QStringLiteral(" 001-1223344-55 ")), QStringLiteral("001-1223344-55"));

    // Booked, the same file shows every line booked before, none ticked.
    ASSERT_TRUE(BookPayments(*db, true, review.TickedPayments()).ok);
    StatementReview again;
    ASSERT_TRUE(again.Load(*db, true, QStringLiteral("EUR"), read.lines, &error));
    EXPECT_EQ(again.BookedBeforeCount(), 2);
    EXPECT_TRUE(again.Rows().at(1).bookedBefore);
    EXPECT_FALSE(again.Choose(*db, 1, 103, &error));
    again.SetTicked(1, true);
    EXPECT_EQ(again.TickedPayments().size(), 1);  // line 1 only, never booked
}
