/*
 * Tests how bank statement lines are matched to open documents. LoadOpenDocuments collects unpaid
 * sales invoices and credit notes with what is still due in cents, their reference digits and the
 * contact's name and IBAN. PaymentMatcher then proposes one document per statement line, with a
 * reason in words, and ticks it only when the amount fits. SetUp, on top of BankFixture, adds
 * three contacts and eight documents, among them a part-paid invoice, a paid one, two of the same
 * amount for one contact, a credit note and a quotation. NameKey turns names into keys that close
 * spellings share.
 */
#include "documents/paymentmatching.h"

#include "bankfixture.h"
#include "documents/documentheader.h"

#include <QElapsedTimer>

namespace {

class PaymentMatchingTest : public BankFixture
{
protected:
    void SetUp() override
    {
        BankFixture::SetUp();
        Contact(2, QStringLiteral("Janssens Peter"), QStringLiteral("BE71 0961 2345 6769"));
        Contact(3, QStringLiteral("An Peeters"), QString());
        Contact(4, QStringLiteral("Bouw De Smet BV"), QStringLiteral("BE62 5100 0754 7061"));
        Document(101, DT_SALESINVOICE, QStringLiteral("F2026/0001"), 2, 121.00);
        // The sixth value is the amount already paid, which is subtracted from the total.
        Document(102, DT_SALESINVOICE, QStringLiteral("F2026/0002"), 3, 80.00, 30.00);  // 50.00 open
        Document(103, DT_SALESINVOICE, QStringLiteral("F2026/0003"), 2, 99.99);
        // Documents 104 and 105 share contact and amount, so an amount with that contact's IBAN
        // cannot pick one.
        Document(104, DT_SALESINVOICE, QStringLiteral("F2026/0004"), 4, 250.00);
        Document(105, DT_SALESINVOICE, QStringLiteral("F2026/0005"), 4, 250.00);
        Document(106, DT_SALESINVOICE, QStringLiteral("F2026/0006"), 2, 75.00, 0, true);  // paid
        Document(107, DT_CREDITNOTE, QStringLiteral("C2026/0001"), 2, 20.50);
        Document(108, DT_QUOTATION, QStringLiteral("O2026/0001"), 2, 33.00);
    }

    QList<OpenDocument> Open()
    {
        auto db = fx.OpenDatabase();
        QList<OpenDocument> documents;
        QString error;
        // A load failure fails the test without stopping it, and whatever was read is still
        // returned so the caller's checks report the rest.
        EXPECT_TRUE(LoadOpenDocuments(*db, true, QStringLiteral("EUR"), &documents, &error)) << error.toStdString();
        return documents;
    }

    // Expected reference digits: the structured reference of a number with every non-digit
    // removed.
    static QString Digits(const QString& number) { return StructuredReference(number).remove(QRegularExpression(QStringLiteral("\\D"))); }
};

} // namespace

TEST_F(PaymentMatchingTest, OpenDocumentsAreTheUnpaidInvoicesAndCreditNotesWithWhatIsStillDue)
{
    const QList<OpenDocument> documents = Open();
    QHash<qint64, OpenDocument> byId;
    for (const OpenDocument& d : documents)
        byId.insert(d.id, d);
    // Six remain: invoices 101 to 105 and credit note 107.
    EXPECT_EQ(byId.keys().size(), 6);
    EXPECT_FALSE(byId.contains(106));  // paid
    EXPECT_FALSE(byId.contains(108));  // a quotation is paid by nobody
    EXPECT_EQ(byId.value(102).dueCents, 5000);
    EXPECT_EQ(byId.value(103).dueCents, 9999);
    EXPECT_EQ(byId.value(101).referenceDigits, Digits(QStringLiteral("F2026/0001")));
    // The stored IBAN comes back with its spaces removed.
    EXPECT_EQ(byId.value(101).contactIban, QStringLiteral("BE71096123456769"));
    EXPECT_EQ(byId.value(104).contactName, QStringLiteral("Bouw De Smet BV"));
    // A credit note's due amount is positive too, 2050 cents.
    EXPECT_EQ(byId.value(107).dueCents, 2050);
}

TEST_F(PaymentMatchingTest, ProposesOnlyWhatFitsOneDocumentWithTheReasonInWords)
{
    const PaymentMatcher matcher(Open());
    // Each row gives the statement line and the document, reason, tick and overpayment expected,
    // plus a piece of the reason text. The negative amounts show that money going out matches a
    // credit note by IBAN but never an invoice, even with that invoice's reference.
    const struct
    {
        const char* what;
        StatementLine line;
        qint64 document;
        MatchReason reason;
        bool ticked;
        qint64 overpaid;
        const char* said;
    } cases[] = {
        {"exact reference", Line(12100, Digits(QStringLiteral("F2026/0001"))), 101, MatchReason::Reference, true, 0,
         "Gestructureerde mededeling van F2026/0001"},
        {"reference with its separators", Line(12100, QStringLiteral("+++") + StructuredReference(QStringLiteral("F2026/0001")).mid(3)),
         101, MatchReason::Reference, true, 0, "F2026/0001"},
        {"partial payment by reference", Line(2000, Digits(QStringLiteral("F2026/0002"))), 102, MatchReason::Reference,
         true, 0, "nog 30,00 open"},
        {"number in the free text", Line(9999, {}, QStringLiteral("betaling factuur f2026/0003, bedankt")), 103,
         MatchReason::NumberInText, true, 0, "Nummer F2026/0003 staat in de mededeling"},
        {"overpayment by number", Line(6000, {}, QStringLiteral("F2026/0002.")), 102, MatchReason::NumberInText, false,
         1000, "10,00 te veel betaald"},
        {"amount with the contact's IBAN", Line(9999, {}, QStringLiteral("juni"), QStringLiteral("BE71096123456769")), 103,
         MatchReason::AmountAndIban, true, 0, "rekeningnummer van Janssens Peter"},
        {"amount with a close name", Line(5000, {}, {}, QStringLiteral("NL91ABNA0417164300"), QStringLiteral("PEETERS AN")),
         102, MatchReason::AmountAndName, true, 0, "naam van An Peeters"},
        {"two invoices of the same amount", Line(25000, {}, {}, QStringLiteral("BE62510007547061")), 0,
         MatchReason::Several, false, 0, "F2026/0004, F2026/0005"},
        {"two numbers in the text", Line(50000, {}, QStringLiteral("F2026/0004 F2026/0005")), 0, MatchReason::Several,
         false, 0, "Meerdere"},
        {"a known payer with another amount", Line(12000, {}, {}, QStringLiteral("BE71096123456769")), 0,
         MatchReason::None, false, 0, "Geen passend document"},
        {"a paid invoice's reference", Line(7500, Digits(QStringLiteral("F2026/0006"))), 0, MatchReason::None, false, 0,
         "Geen"},
        {"an RF reference is no invoice's", Line(12100, QStringLiteral("RF18539007547034")), 0, MatchReason::None, false,
         0, "Geen"},
        {"credit-note refund", Line(-2050, {}, {}, QStringLiteral("BE71096123456769")), 107, MatchReason::AmountAndIban,
         true, 0, "Janssens Peter"},
        {"money paid never pays an invoice", Line(-12100, Digits(QStringLiteral("F2026/0001"))), 0, MatchReason::None,
         false, 0, "Geen"},
    };
    // Each case passes line index 7 to Propose, and the index must come back unchanged in the
    // proposal.
    for (const auto& c : cases) {
        const PaymentProposal proposal = matcher.Propose(c.line, 7);
        EXPECT_EQ(proposal.line, 7) << c.what;
        EXPECT_EQ(proposal.documentId, c.document) << c.what;
        EXPECT_EQ(proposal.reason, c.reason) << c.what;
        // A proposal is ticked only when the amount fits what is due. For the overpayment, 6000
        // against 5000 names document 102 but stays unticked with 1000 cents over. The partial
        // 2000 is ticked and leaves 30,00 open.
        EXPECT_EQ(proposal.ticked, c.ticked) << c.what;
        EXPECT_EQ(proposal.overpaidCents, c.overpaid) << c.what;
        EXPECT_TRUE(proposal.reasonText.contains(QString::fromUtf8(c.said)))
            << c.what << ": " << proposal.reasonText.toStdString();
        // Where several documents fit, documentId stays 0 and both candidates are listed.
        if (c.reason == MatchReason::Several) {
            EXPECT_EQ(proposal.candidates.size(), 2) << c.what;
        }
    }
}

TEST(PaymentNames, CloseNamesShareTheirKey)
{
    // Word order, case, accents and hyphens do not change the key, but a different first name
    // does. A name of only spaces and punctuation gives an empty key.
    EXPECT_EQ(NameKey(QStringLiteral("PEETERS AN")), NameKey(QStringLiteral("An Peeters")));
    EXPECT_EQ(NameKey(QStringLiteral("Hélène Dupré-Lemaire")), NameKey(QStringLiteral("DUPRE LEMAIRE HELENE")));
    EXPECT_NE(NameKey(QStringLiteral("An Peeters")), NameKey(QStringLiteral("Anna Peeters")));
    EXPECT_EQ(NameKey(QStringLiteral(" ,. ")), QString());
}
