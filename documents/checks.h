#pragma once

#include <QString>

// The checks that the card's field buttons offer on VAT numbers (kind 107), credit card
// numbers (108) and bank accounts (109). Each takes the text as typed: blanks, dots, dashes
// and a country prefix are allowed around the digits.

// A Belgian VAT number: ten digits starting with 0 or 1 (nine digits count with a leading 0),
// the last two being 97 - (the first eight mod 97).
bool IsValidVatNumber(const QString& text);

// A bank account. Text starting with two letters is an IBAN (ISO 13616: letters and digits,
// 15 to 34 of them, the rearranged number mod 97 is 1). Otherwise its digits: the last two
// equal the others mod 97, where a remainder of 0 stands for 97. Computed digit by digit, so
// any length is fine.
bool IsValidBankAccount(const QString& text);

// An IBAN (ISO 13616): two letters, two check digits, 15 to 34 letters and digits in all,
// blanks, dots and dashes between them; the rearranged number mod 97 is 1.
bool IsValidIban(const QString& text);

// The card type a number's digits show ("VISA", "AMEX", ...), or "Invalid".
QString CreditCardType(const QString& text);

// The translated messages the field buttons show.
QString VatNumberCheckMessage(const QString& text);
QString BankAccountCheckMessage(const QString& text);
QString CreditCardCheckMessage(const QString& text);

// The message function of a field kind's button (107, 108, 109), or nullptr for other kinds.
using FieldCheck = QString (*)(const QString& text);
FieldCheck FieldCheckOfKind(int kind);
