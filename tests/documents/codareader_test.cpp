/*
 * Checks that ReadCoda turns bytes built by CodaFile into one StatementLine per movement and
 * refuses broken files. The tests cover a file of two statements field by field and a movement
 * given as a total with its parts. They also cover files that do not add up or break the record
 * layout, whose error must name both the file and the line. The last test covers the size limit of
 * ReadCodaFile.
 */
#include "documents/codareader.h"

#include "codafixture.h"
#include "common/testfolder.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// Two statements: a credit with a structured reference and a known payer, a debit with a
// free text over two records, then a second statement's credit.
CodaFile TwoStatements()
{
    CodaFile coda;
    coda.Header();
    coda.Opening(12, 100000);
    // A structured reference and a counterparty, written as records 21, 22 and 23.
    coda.Movement(1, 12100, "020260000197", {}, "BE71096123456769", "JANSSENS PETER");
    // The free text is longer than 53 characters, so its end goes into record 22, with the IBAN in
    // record 23.
    coda.Movement(2, -4550, {}, "Huur juni kantoor Gent en de kosten van de lift en verlichting: 45,50",
                  "BE62510007547061", "VASTGOED NV");
    // The fixture closes at 100000 + 12100 - 4550 = 107550 cents.
    coda.Closing(12);
    coda.Trailer();
    coda.Header();
    // Opening gives the second statement its own starting balance of 0.
    coda.Opening(13, 0);
    coda.Movement(1, 99, {}, "factuur F2026/7");
    coda.Closing(13);
    coda.Trailer();
    return coda;
}

} // namespace

TEST(CodaReaderTest, ReadsEveryStatementLineWithItsReferenceOrTextAndCounterparty)
{
    const StatementRead read = ReadCoda(TwoStatements().bytes(), QStringLiteral("/tmp/juni.cod"));
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    ASSERT_EQ(read.lines.size(), 3);

    const StatementLine& credit = read.lines.at(0);
    EXPECT_EQ(credit.account, QStringLiteral("BE68539007547034"));
    // The statement number joins a year to the three-digit number given to Opening(12).
    EXPECT_EQ(credit.statementNumber, QStringLiteral("2026-012"));
    EXPECT_EQ(credit.sequence, 1);
    // The date written as 130626 in the movement reads back as 13 June 2026.
    EXPECT_EQ(credit.date, QDate(2026, 6, 13));
    // Amounts are written in mills and come back in cents.
    EXPECT_EQ(credit.cents, 12100);
    EXPECT_EQ(credit.structuredReference, QStringLiteral("020260000197"));
    EXPECT_EQ(credit.freeText, QString());
    EXPECT_EQ(credit.counterpartyIban, QStringLiteral("BE71096123456769"));
    EXPECT_EQ(credit.counterpartyName, QStringLiteral("JANSSENS PETER"));
    EXPECT_EQ(credit.bankReference, QStringLiteral("REF1"));

    const StatementLine& debit = read.lines.at(1);
    EXPECT_EQ(debit.cents, -4550);
    EXPECT_EQ(debit.structuredReference, QString());
    // Records 21 and 22 are joined back into the whole text.
    EXPECT_EQ(debit.freeText, QStringLiteral("Huur juni kantoor Gent en de kosten van de lift en verlichting: 45,50"));
    EXPECT_EQ(debit.counterpartyName, QStringLiteral("VASTGOED NV"));
    EXPECT_EQ(debit.sequence, 2);

    const StatementLine& second = read.lines.at(2);
    EXPECT_EQ(second.statementNumber, QStringLiteral("2026-013"));
    EXPECT_EQ(second.cents, 99);
    EXPECT_EQ(second.freeText, QStringLiteral("factuur F2026/7"));
    EXPECT_EQ(second.counterpartyIban, QString());
}

TEST(CodaReaderTest, AMovementGivenInPartsGivesItsPartsAsLines)
{
    CodaFile coda;
    coda.Header();
    coda.Opening(1, 0);
    // The total carries global '1' and detail 0, and its two parts follow with the same sequence
    // and details 1 and 2. Only the parts come out as lines.
    coda.Movement(1, 3000, {}, "verzamelde overschrijvingen", {}, {}, 0, '1');
    coda.Movement(1, 1000, "000000000101", {}, {}, {}, 1);
    coda.Movement(1, 2000, "000000000202", {}, {}, {}, 2);
    coda.Closing(1);
    coda.Trailer();
    const StatementRead read = ReadCoda(coda.bytes(), QStringLiteral("delen.cod"));
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    ASSERT_EQ(read.lines.size(), 2);
    EXPECT_EQ(read.lines.at(0).detail, 1);
    EXPECT_EQ(read.lines.at(0).cents, 1000);
    EXPECT_EQ(read.lines.at(1).structuredReference, QStringLiteral("000000000202"));
}

TEST(CodaReaderTest, RefusesAFileThatDoesNotAddUpOrIsNotCodaNamingFileAndLine)
{
    const auto build = [](const std::function<void(CodaFile&)>& spoil) {
        CodaFile coda;
        coda.Header();
        coda.Opening(5, 1000);
        coda.Movement(1, 2500, "020260000197", {});
        spoil(coda);
        return coda.bytes();
    };
    const struct
    {
        const char* what;
        QByteArray bytes;
        const char* where;
    } cases[] = {
        {"new balance off by a cent", build([](CodaFile& c) { c.Closing(5, 1); c.Trailer(); }), "regel 4"},
        {"debit total wrong", build([](CodaFile& c) { c.Closing(5); c.Trailer(100); }), "regel 5"},
        {"record one short", build([](CodaFile& c) { c.Raw(QByteArray(127, '8')); }), "regel 4"},
        {"record one long", build([](CodaFile& c) { c.Raw("8" + QByteArray(128, '0')); }), "regel 4"},
        {"unknown record type", build([](CodaFile& c) { c.Raw("5" + QByteArray(127, ' ')); }), "regel 4"},
        {"no closing records", build([](CodaFile&) {}), "regel 3"},
        {"movement before its statement", [] {
             CodaFile c;
             c.Header();
             c.Movement(1, 100, {}, "x");
             return c.bytes();
         }(), "regel 2"},
        {"amount in mills", [] {
             CodaFile c;
             c.Header();
             c.Raw(Record("12").Put(6, "BE68539007547034").Put(43, "0").Put(44, "000000000001005").bytes());
             return c.bytes();
         }(), "regel 2"},
    };
    for (const auto& c : cases) {
        const StatementRead read = ReadCoda(c.bytes, QStringLiteral("/data/slecht.cod"));
        EXPECT_FALSE(read.ok()) << c.what;
        // A refused file yields no lines at all, not even those read before the failing line.
        EXPECT_TRUE(read.lines.isEmpty()) << c.what;
        EXPECT_TRUE(read.error.contains(QStringLiteral("slecht.cod"))) << c.what << ": " << read.error.toStdString();
        EXPECT_TRUE(read.error.contains(QString::fromLatin1(c.where))) << c.what << ": " << read.error.toStdString();
    }
}

TEST(CodaReaderTest, RefusesAFileOverFiftyMegabytesUnread)
{
    TestFolder folder;
    QFile big(folder.file(QStringLiteral("groot.cod")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // resize makes the file one byte over the limit without writing its content. The error must
    // name the file and the limit.
    ASSERT_TRUE(big.resize(kMaxStatementFileBytes + 1));
    big.close();
    const StatementRead read = ReadCodaFile(big.fileName());
    EXPECT_FALSE(read.ok());
    EXPECT_TRUE(read.error.contains(QStringLiteral("groot.cod"))) << read.error.toStdString();
    EXPECT_TRUE(read.error.contains(QStringLiteral("50 MB"))) << read.error.toStdString();

    // The same function still reads a good file in full.
    folder.write(QStringLiteral("goed.cod"), TwoStatements().bytes());
    EXPECT_EQ(ReadCodaFile(folder.file(QStringLiteral("goed.cod"))).lines.size(), 3);
}
