/*
 * Check-digit tests for IBANs, VAT numbers and bank account numbers, card type detection by
 * length, prefix and the Luhn test, and a translated message for each check. FieldCheckOfKind
 * hands out the message function that a field kind asks for.
 */
#include "documents/checks.h"

#include "foundation/textutil.h"
#include "foundation/translate.h"

namespace {

QString DigitsOf(const QString& text)
{
    QString digits;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}

// A string of digits (and, for IBANs, letters worth 10..35) mod 97, one character at a time.
int Mod97(const QString& text)
{
    int remainder = 0;
    for (QChar c : text) {
        if (c.isDigit()) {
            remainder = (remainder * 10 + c.digitValue()) % 97;
        } else {
            // A letter counts as two digits, A being 10, so the remainder shifts by 100.
            const int value = c.toUpper().unicode() - 'A' + 10;
            remainder = (remainder * 100 + value) % 97;
        }
    }
    return remainder;
}

bool IsAsciiLetter(QChar c)
{
    const QChar upper = c.toUpper();
    return upper >= QLatin1Char('A') && upper <= QLatin1Char('Z');
}

bool PassesLuhn(const QString& digits)
{
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        int digit = digits.at(digits.size() - 1 - i).digitValue();
        // Every second digit from the right is doubled, less 9 when above 9: 79927398713 sums to
        // 70 and passes.
        if (i % 2 == 1) {
            digit *= 2;
            if (digit > 9)
                digit -= 9;
        }
        sum += digit;
    }
    return sum % 10 == 0;
}

bool StartsWithAny(const QString& digits, std::initializer_list<const char*> prefixes)
{
    for (const char* prefix : prefixes)
        if (digits.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

} // namespace

bool IsValidIban(const QString& text)
{
    QString iban;
    for (QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('.'))
            continue;
        if (!IsAsciiLetter(c) && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return false;
        iban += c;
    }
    // Spaces, dashes and dots are dropped; the rest must be 15 to 34 characters, starting with two
    // letters and then two digits.
    if (iban.size() < 15 || iban.size() > 34 || !IsAsciiLetter(iban.at(0)) || !IsAsciiLetter(iban.at(1))
        || !iban.at(2).isDigit() || !iban.at(3).isDigit())
        return false;
    // The first four characters move to the end, and the whole must leave remainder 1.
    return Mod97(iban.mid(4) + iban.left(4)) == 1;
}

bool IsValidVatNumber(const QString& text)
{
    QString digits = DigitsOf(text);
    // Nine digits are read as ten with a leading zero.
    if (digits.size() == 9)
        digits.prepend(QLatin1Char('0'));
    if (digits.size() != 10 || (digits.at(0) != QLatin1Char('0') && digits.at(0) != QLatin1Char('1')))
        return false;
    // The last two digits must equal 97 minus the first eight mod 97: 01234567 leaves 48, so
    // 0123456749 passes.
    return digits.right(2).toInt() == 97 - Mod97(digits.left(8));
}

bool IsValidBankAccount(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Two leading letters mean an IBAN; anything else is checked on its digits alone.
    if (trimmed.size() >= 2 && IsAsciiLetter(trimmed.at(0)) && IsAsciiLetter(trimmed.at(1)))
        return IsValidIban(trimmed);
    const QString digits = DigitsOf(text);
    if (digits.size() < 3)
        return false;
    const int remainder = Mod97(digits.left(digits.size() - 2));
    // The last two digits are the rest mod 97, with 0 written as 97: 000000001717 passes because
    // 0000000017 leaves 17.
    return digits.right(2).toInt() == (remainder == 0 ? 97 : remainder);
}

QString CreditCardType(const QString& text)
{
    const QString digits = DigitsOf(text);
    const qsizetype n = digits.size();
    if (n < 13)
        return QStringLiteral("Invalid");
    // enRoute numbers are recognised before the Luhn test and so are not put through it.
    if (n == 15 && StartsWithAny(digits, {"2014", "2149"}))
        return QStringLiteral("enRoute");
    if (!PassesLuhn(digits))
        return QStringLiteral("Invalid");
    if (n == 16 && StartsWithAny(digits, {"51", "52", "53", "54", "55"}))
        return QStringLiteral("EURO/MASTERCARD");
    if ((n == 13 || n == 16) && digits.startsWith(QLatin1Char('4')))
        return QStringLiteral("VISA");
    if (n == 15 && StartsWithAny(digits, {"34", "37"}))
        return QStringLiteral("AMEX");
    // Each type needs both its length and its prefix; a number that matches none is Invalid.
    if (n == 14 && StartsWithAny(digits, {"36", "38", "300", "301", "302", "303", "304", "305"}))
        return QStringLiteral("Diners Club");
    if (n == 16 && digits.startsWith(QLatin1Char('3')))
        return QStringLiteral("JCB");
    if (n == 15 && StartsWithAny(digits, {"2131", "1800"}))
        return QStringLiteral("JCB");
    return QStringLiteral("Invalid");
}

QString VatNumberCheckMessage(const QString& text)
{
    return Translate(IsValidVatNumber(text) ? NL("BTW nummer is geldig") : NL("BTW nummer is ongeldig"));
}

QString BankAccountCheckMessage(const QString& text)
{
    return Translate(IsValidBankAccount(text) ? NL("Rekeningnr is geldig") : NL("Rekeningnr is ongeldig"));
}

QString CreditCardCheckMessage(const QString& text)
{
    const QString type = CreditCardType(text);
    if (type == QLatin1String("Invalid"))
        return Translate(NL("Creditcardnummer is ongeldig"));
    return FillPlaceholders(Translate(NL("Geldig <%s> nummer")), {type});
}

FieldCheck FieldCheckOfKind(int kind)
{
    // Kinds 107, 108 and 109 get the VAT, card and bank account messages; any other kind has no
    // check.
    switch (kind) {
    case 107:
        return &VatNumberCheckMessage;
    case 108:
        return &CreditCardCheckMessage;
    case 109:
        return &BankAccountCheckMessage;
    default:
        return nullptr;
    }
}
