/*
 * Runs tables of typed text through the VAT number, bank account and credit card checks and
 * compares each verdict with the expected one. It then checks the messages returned by the check
 * functions of field kinds 107 to 109 in the language chosen by index 1.
 */
#include "documents/checks.h"

#include "foundation/translate.h"

#include <gtest/gtest.h>

namespace {

// One typed text with the verdict the check must give. The VAT and bank tables both use it.
struct CheckCase
{
    const char* text;
    bool valid;
};

TEST(ChecksTest, BelgianVatNumbers)
{
    // The valid rows agree with a check of 97 minus the first eight digits modulo 97. For example,
    // 01234567 modulo 97 is 48, and 97 - 48 gives the closing 49.
    const CheckCase cases[] = {
        {"0123456749", true},
        {"BE 0123.456.749", true},       // country prefix, blanks and dots
        {"123456749", true},             // nine digits count with a leading 0
        {"1000000021", true},            // starts with 1: the first digit counts too
        {"1000000097", false},           // what dropping the leading 1 would accept
        {"0000009797", true},            // a remainder of 0 gives check 97
        {"0123456748", false},
        {"2123456749", false},           // ten digits start with 0 or 1
        {"01234567490", false},
        {"12345674", false},
        {"", false},
    };
    for (const CheckCase& c : cases)
        EXPECT_EQ(IsValidVatNumber(QString::fromUtf8(c.text)), c.valid) << c.text;
}

TEST(ChecksTest, BankAccounts)
{
    // Old-style rows take the ten-digit number modulo 97 as the last two digits, so 0000000011
    // ends in 11. The rows that start with a country code follow the IBAN mod-97 check. The slash
    // row is refused although its digits are those of a valid account.
    const CheckCase cases[] = {
        {"000-0000011-11", true},
        {"001-2345678-50", false},
        {"000-0000097-97", true},        // remainder 0 stands for 97
        {"000-0000097-00", false},
        {"12", false},
        {"", false},
        // far longer than any integer: counted digit by digit
        {"1234567890123456789012345678901234567890-66", false},
        {"BE68 5390 0754 7034", true},
        {"be68539007547034", true},
        {"BE68 5390 0754 7035", false},
        {"GB82 WEST 1234 5698 7654 32", true},
        {"GB82 WEST 1234 5698 7654 33", false},
        {"BE68 5390 0754 70/34", false},
        {"BE68", false},
    };
    for (const CheckCase& c : cases)
        EXPECT_EQ(IsValidBankAccount(QString::fromUtf8(c.text)), c.valid) << c.text;
    // The long number's real check digits.
    QString body = QStringLiteral("1234567890123456789012345678901234567890");
    // Recomputes the long number's remainder one digit at a time. Because the running value stays
    // below 97, forty digits never overflow an int.
    int remainder = 0;
    for (QChar digit : body)
        remainder = (remainder * 10 + digit.digitValue()) % 97;
    // A remainder of 0 becomes 97. It is padded to two digits and joined straight onto the digits
    // with no dash, so the check must accept that form too.
    EXPECT_TRUE(IsValidBankAccount(body + QStringLiteral("%1").arg(remainder ? remainder : 97, 2, 10, QLatin1Char('0'))));
}

// Each number maps to one type string or to Invalid. Invalid covers a failed Luhn check, too few
// digits and a prefix of no known type.
TEST(ChecksTest, CreditCardTypes)
{
    const struct
    {
        const char* number;
        const char* type;
    } cases[] = {
        {"4111 1111 1111 1111", "VISA"},
        {"4000000000006", "VISA"},
        {"5555-5555-5555-4444", "EURO/MASTERCARD"},
        {"378282246310005", "AMEX"},
        {"30300000000008", "Diners Club"},
        {"36000000000008", "Diners Club"},
        {"3530000000000003", "JCB"},
        {"213100000000001", "JCB"},
        {"180000000000002", "JCB"},
        {"201400000000009", "enRoute"},  // no Luhn check for enRoute
        {"4111111111111112", "Invalid"}, // fails Luhn
        {"411111111111", "Invalid"},     // fewer than 13 digits
        {"6011111111111117", "Invalid"}, // passes Luhn, no known type
        {"", "Invalid"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CreditCardType(QString::fromUtf8(c.number)), QString::fromUtf8(c.type)) << c.number;
}

TEST(ChecksTest, MessagesOfTheFieldButtons)
{
    ResetTranslations();
    SetLanguageIndex(1);
    // Kind 106 has no check, so it yields a null function. Kinds 107, 108 and 109 check VAT
    // numbers, cards and accounts.
    ASSERT_EQ(FieldCheckOfKind(106), nullptr);
    const FieldCheck vat = FieldCheckOfKind(107);
    const FieldCheck card = FieldCheckOfKind(108);
    const FieldCheck account = FieldCheckOfKind(109);
    ASSERT_TRUE(vat && card && account);
    EXPECT_EQ(vat(QStringLiteral("BE0123.456.749")), QStringLiteral("BTW nummer is geldig"));
    EXPECT_EQ(vat(QStringLiteral("BE0123.456.748")), QStringLiteral("BTW nummer is ongeldig"));
    EXPECT_EQ(account(QStringLiteral("000-0000011-11")), QStringLiteral("Rekeningnr is geldig"));
    EXPECT_EQ(account(QStringLiteral("000-0000011-12")), QStringLiteral("Rekeningnr is ongeldig"));
    EXPECT_EQ(card(QStringLiteral("378282246310005")), QStringLiteral("Geldig <AMEX> nummer"));
    EXPECT_EQ(card(QStringLiteral("378282246310006")), QStringLiteral("Creditcardnummer is ongeldig"));
}

} // namespace
