/*
 * Tests whether two account numbers are the same, whether a statement's lines all belong to the
 * profile's accounts, and how amounts in cents are written as text and taken from stored doubles.
 */
#include "documents/bankstatement.h"

#include <gtest/gtest.h>

TEST(BankStatementTest, AccountsAreTheSameWrittenEitherWay)
{
    const struct
    {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"BE68 5390 0754 7034", "be68539007547034", true},
        {"539-0075470-34", "BE68539007547034", true},   // the Belgian number inside its IBAN
        {"BE68539007547034", "539007547034", true},
        {"539007547035", "BE68539007547034", false},
        {"NL91ABNA0417164300", "NL91 ABNA 0417 1643 00", true},
        {"NL91ABNA0417164300", "BE68539007547034", false},
        {"", "", false},
    };
    // Spaces and letter case do not count, and a domestic number, with or without dashes, matches
    // the IBAN it sits inside. Two empty accounts are not the same.
    for (const auto& c : cases)
        EXPECT_EQ(SameAccount(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.same) << c.a << " / " << c.b;
}

TEST(BankStatementTest, AStatementOfAnAccountThatIsNotTheProfilesIsRefused)
{
    StatementLine own;
    own.account = QStringLiteral("BE68539007547034");
    StatementLine other = own;
    other.account = QStringLiteral("BE71096123456769");
    const QStringList accounts{QStringLiteral("BE68 5390 0754 7034")};
    // An empty result means every line is on one of the profile's accounts, so an account written
    // with spaces matches the compact one.
    EXPECT_EQ(CheckOwnAccounts({own, own}, accounts, QStringLiteral("/x/juni.cod")), QString());
    // The refusal names the file and the account that is not the profile's.
    const QString error = CheckOwnAccounts({own, other}, accounts, QStringLiteral("/x/juni.cod"));
    EXPECT_TRUE(error.contains(QStringLiteral("juni.cod"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("BE71096123456769"))) << error.toStdString();
}

TEST(BankStatementTest, CentsAsTheUserReadsThem)
{
    EXPECT_EQ(CentsText(123450), QStringLiteral("1234,50"));
    EXPECT_EQ(CentsText(-5), QStringLiteral("-0,05"));
    EXPECT_EQ(CentsText(0), QStringLiteral("0,00"));
    // 1.005 lies just below the half cent in binary, yet 101 is expected, and 0.1 + 0.2 must give
    // 30, so a binary error must not push a stored amount to the next cent.
    EXPECT_EQ(CentsOfStoredAmount(1.005), 101);
    EXPECT_EQ(CentsOfStoredAmount(0.1 + 0.2), 30);
}
