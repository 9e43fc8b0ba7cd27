/*
 * Builds camt.053 statements in memory and checks what ReadCamt makes of them. A good file gives
 * one StatementLine per transaction, with its account, statement, date, signed cents, references,
 * free text and other party. A bad file gives an error that names the file and the line: malformed
 * XML, a declared entity, a statement that does not balance, amounts finer than a cent, or
 * transactions that do not add up to their entry. Each builder returns raw bytes that the next one
 * wraps: Payer and Reference go inside a transaction, transactions inside Entry, Balance and Entry
 * inside Statement, and Statement inside Document.
 */
#include "documents/camtreader.h"

#include <gtest/gtest.h>

namespace {

// camt.053 pieces as a bank writes them (version 2 element names).
QByteArray Balance(const char* code, const char* amount, const char* indicator = "CRDT")
{
    // code is the balance type (Statement uses OPBD for the opening and CLBD for the closing
    // balance), and the indicator defaults to credit.
    return QByteArray("<Bal><Tp><CdOrPrtry><Cd>") + code + "</Cd></CdOrPrtry></Tp><Amt Ccy=\"EUR\">" + amount
           + "</Amt><CdtDbtInd>" + indicator + "</CdtDbtInd><Dt><Dt>2026-06-13</Dt></Dt></Bal>";
}

QByteArray Entry(const char* amount, const char* indicator, const QByteArray& transactions)
{
    // The entry's own bank reference is built from its amount, so 50.10 gives BANK-50.10. The
    // transactions go into NtryDtls unchanged, and an empty argument gives an entry with no
    // transaction details.
    return QByteArray("<Ntry><Amt Ccy=\"EUR\">") + amount + "</Amt><CdtDbtInd>" + indicator
           + "</CdtDbtInd><Sts>BOOK</Sts><BookgDt><Dt>2026-06-12</Dt></BookgDt><ValDt><Dt>2026-06-12</Dt></ValDt>"
             "<AcctSvcrRef>BANK-" + amount + "</AcctSvcrRef><NtryDtls>" + transactions + "</NtryDtls></Ntry>";
}

QByteArray Payer(const char* name, const char* iban)
{
    // The payer is the debtor, the creditor is named but gets no account, and the IBAN goes in
    // exactly as passed, spaces included.
    return QByteArray("<RltdPties><Dbtr><Nm>") + name + "</Nm><PstlAdr><Ctry>BE</Ctry></PstlAdr></Dbtr><DbtrAcct><Id><IBAN>"
           + iban + "</IBAN></Id></DbtrAcct><Cdtr><Nm>QUILLON BV</Nm></Cdtr></RltdPties>";
}

QByteArray Reference(const char* issuer, const char* reference)
{
    // The reference goes in as the bank writes it, with plus signs, slashes or spaces, and the
    // issuer (BBA or ISO) tells which kind it is.
    return QByteArray("<RmtInf><Strd><CdtrRefInf><Tp><CdOrPrtry><Cd>SCOR</Cd></CdOrPrtry><Issr>") + issuer
           + "</Issr></Tp><Ref>" + reference + "</Ref></CdtrRefInf></Strd></RmtInf>";
}

QByteArray Statement(const char* id, const char* opening, const char* closing, const QByteArray& entries)
{
    // The statement id is also used as its electronic sequence number. The own IBAN is written
    // with spaces, while the read lines are expected to carry it compact.
    return QByteArray("<Stmt><Id>") + id + "</Id><ElctrncSeqNb>" + id
           + "</ElctrncSeqNb><Acct><Id><IBAN>BE68 5390 0754 7034</IBAN></Id><Ccy>EUR</Ccy></Acct>"
           + Balance("OPBD", opening) + Balance("CLBD", closing) + entries + "</Stmt>";
}

QByteArray Document(const QByteArray& statements, const QByteArray& prolog = {})
{
    // The prolog goes between the XML declaration and the root element, which is where the DOCTYPE
    // case puts its entity declaration.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + prolog
           + "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">\n<BkToCstmrStmt>\n"
             "<GrpHdr><MsgId>1</MsgId></GrpHdr>\n" + statements + "\n</BkToCstmrStmt>\n</Document>\n";
}

QByteArray TwoStatements()
{
    // The first statement has four entries that give five lines: a BBA reference, an RF reference
    // from a Dutch account, a debit with two free text parts, and one entry split over two
    // transactions.
    const QByteArray first =
        Entry("121.00", "CRDT",
              "<TxDtls><Refs><AcctSvcrRef>TX-1</AcctSvcrRef></Refs>" + Payer("Janssens Peter", "BE71 0961 2345 6769")
                  + Reference("BBA", "+++020/2600/00197+++") + "</TxDtls>")
        + Entry("50.10", "CRDT", "<TxDtls>" + Payer("Peeters An", "NL91ABNA0417164300")
                                    + Reference("ISO", "RF18 5390 0754 7034") + "</TxDtls>")
        + Entry("45.50", "DBIT",
                "<TxDtls><RltdPties><Cdtr><Nm>Vastgoed NV</Nm></Cdtr><CdtrAcct><Id><IBAN>BE62510007547061</IBAN></Id>"
                "</CdtrAcct></RltdPties><RmtInf><Ustrd>Huur juni</Ustrd><Ustrd>kantoor Gent</Ustrd></RmtInf></TxDtls>")
        // One booking of two transfers, each with its own amount.
        + Entry("30", "CRDT",
                "<TxDtls><Amt Ccy=\"EUR\">10.00</Amt>" + Reference("BBA", "000000000101")
                    + "</TxDtls><TxDtls><AmtDtls><TxAmt><Amt Ccy=\"EUR\">20.00</Amt></TxAmt></AmtDtls>"
                    + "<RmtInf><Ustrd>factuur F2026/7</Ustrd></RmtInf></TxDtls>");
    // An entry without transaction details still gives one line of its own.
    const QByteArray second = Entry("0.99", "CRDT", {});
    // 1000.00 + 121.00 + 50.10 - 45.50 + 30.00 = 1155.60
    return Document(Statement("2026-012", "1000.00", "1155.60", first) + Statement("2026-013", "1155.60", "1156.59", second));
}

} // namespace

TEST(CamtReaderTest, ReadsEveryTransactionWithItsReferencesTextAndOtherParty)
{
    const StatementRead read = ReadCamt(TwoStatements(), QStringLiteral("/tmp/juni.xml"));
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    // Five lines come from the first statement and one from the second.
    ASSERT_EQ(read.lines.size(), 6);

    const StatementLine& bba = read.lines.at(0);
    EXPECT_EQ(bba.account, QStringLiteral("BE68539007547034"));
    EXPECT_EQ(bba.statementNumber, QStringLiteral("2026-012"));
    EXPECT_EQ(bba.sequence, 1);
    // A line that is a whole entry on its own has detail 0, while the two transactions of the
    // split entry get 1 and 2.
    EXPECT_EQ(bba.detail, 0);
    EXPECT_EQ(bba.date, QDate(2026, 6, 12));
    EXPECT_EQ(bba.cents, 12100);
    // The reference +++020/2600/00197+++ is kept as its twelve digits only.
    EXPECT_EQ(bba.structuredReference, QStringLiteral("020260000197"));
    EXPECT_EQ(bba.counterpartyName, QStringLiteral("Janssens Peter"));
    EXPECT_EQ(bba.counterpartyIban, QStringLiteral("BE71096123456769"));
    // The transaction's own reference TX-1 is taken instead of the entry's BANK-121.00.
    EXPECT_EQ(bba.bankReference, QStringLiteral("TX-1"));

    const StatementLine& rf = read.lines.at(1);
    EXPECT_EQ(rf.cents, 5010);
    // The RF reference loses its spaces.
    EXPECT_EQ(rf.structuredReference, QStringLiteral("RF18539007547034"));
    EXPECT_EQ(rf.counterpartyIban, QStringLiteral("NL91ABNA0417164300"));
    EXPECT_EQ(rf.bankReference, QStringLiteral("BANK-50.10"));

    const StatementLine& debit = read.lines.at(2);
    EXPECT_EQ(debit.cents, -4550);
    // The two Ustrd parts are joined with one space.
    EXPECT_EQ(debit.freeText, QStringLiteral("Huur juni kantoor Gent"));
    EXPECT_EQ(debit.counterpartyName, QStringLiteral("Vastgoed NV"));
    EXPECT_EQ(debit.counterpartyIban, QStringLiteral("BE62510007547061"));
    EXPECT_EQ(debit.structuredReference, QString());

    // Both ways of giving a transaction amount are read: Amt directly, and AmtDtls/TxAmt/Amt.
    EXPECT_EQ(read.lines.at(3).cents, 1000);
    EXPECT_EQ(read.lines.at(3).detail, 1);
    EXPECT_EQ(read.lines.at(3).structuredReference, QStringLiteral("000000000101"));
    EXPECT_EQ(read.lines.at(4).cents, 2000);
    EXPECT_EQ(read.lines.at(4).detail, 2);
    EXPECT_EQ(read.lines.at(4).freeText, QStringLiteral("factuur F2026/7"));

    EXPECT_EQ(read.lines.at(5).statementNumber, QStringLiteral("2026-013"));
    EXPECT_EQ(read.lines.at(5).cents, 99);
}

TEST(CamtReaderTest, RefusesMalformedUnsafeOrUnbalancedFilesNamingFileAndLine)
{
    const QByteArray entry = Entry("10.00", "CRDT", {});
    const struct
    {
        const char* what;
        QByteArray bytes;
        const char* said;
    } cases[] = {
        {"not well-formed", Document(Statement("1", "0", "10.00", entry)).replace("</Stmt>", "</Stm>"), "XML"},
        {"entity declaration",
         Document(Statement("1", "0", "10.00", entry), "<!DOCTYPE Document [<!ENTITY x \"y\">]>\n"), "DTD"},
        {"closing balance off by a cent", Document(Statement("1", "0", "10.01", entry)), "saldo"},
        {"no closing balance", Document(Statement("1", "0", "10.00", entry)).replace("CLBD", "ITBD"), "saldo"},
        {"amount in mills", Document(Statement("1", "0", "10.005", Entry("10.005", "CRDT", {}))), "10.005"},
        {"transactions off their entry",
         Document(Statement("1", "0", "10.00",
                            Entry("10.00", "CRDT",
                                  "<TxDtls><Amt>4.00</Amt></TxDtls><TxDtls><Amt>5.00</Amt></TxDtls>"))),
         "transacties"},
        {"no statement", QByteArray("<?xml version=\"1.0\"?><Document/>"), "camt.053"},
    };
    // Each case spoils one thing in otherwise correct bytes, and the error must contain the case's
    // said text. For example, a closing balance of 10.01 after an opening of 0 and one entry of
    // 10.00 is off by one cent, and two transactions of 4.00 and 5.00 make 9.00 against an entry
    // of 10.00.
    for (const auto& c : cases) {
        const StatementRead read = ReadCamt(c.bytes, QStringLiteral("/data/slecht.xml"));
        EXPECT_FALSE(read.ok()) << c.what;
        // A refused file gives no lines at all, not even the ones read before the fault.
        EXPECT_TRUE(read.lines.isEmpty()) << c.what;
        EXPECT_TRUE(read.error.contains(QStringLiteral("slecht.xml, regel "))) << c.what << ": " << read.error.toStdString();
        EXPECT_TRUE(read.error.contains(QString::fromLatin1(c.said))) << c.what << ": " << read.error.toStdString();
    }
}
