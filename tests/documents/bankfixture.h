/*
 * Gives bank document tests a fresh administration for each test, plus three helpers. Contact and
 * Document write rows straight into Adressen and factuur through the fixture's SQL, and Line
 * builds statement lines that all sit on one own account and one statement. A test first adds the
 * contacts, then documents that point at them through the contact argument, and then matches or
 * books Line values against those rows.
 */
#pragma once

#include "documents/bankstatement.h"
#include "documents/paymentreference.h"
#include "store_fixture.h"

#include <gtest/gtest.h>

// An administration with contacts and documents to pay, for the statement matching and booking.
class BankFixture : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(fx.MakeAdministration()); }

    void Contact(int id, const QString& name, const QString& iban)
    {
        // Name and ComName both get the same name, and AccountNr gets the IBAN exactly as passed.
        fx.Exec(QStringLiteral("INSERT INTO Adressen (nummer, Name, ComName, AccountNr) VALUES (?, ?, ?, ?)"),
                {id, name, name, iban});
    }

    // A document of `type` for the contact, total with VAT `total`, `prepaid` already paid.
    void Document(int id, int type, const QString& number, int contact, double total, double prepaid = 0,
                  bool paid = false)
    {
        // The currency is always EUR with rate 1, so F_TOTEURO equals F_TOTVAL. F_OGM gets a
        // structured reference built from the number for type 1 and an empty string for every
        // other type.
        fx.Exec(QStringLiteral("INSERT INTO factuur (F_ID, F_FACNR, F_TYPE, F_CID, F_CURRENCY, F_TOTVAL, F_TOTEURO, "
                               "F_VATCOEF, F_PREPAYED, F_PAYED, F_OGM, F_FACDATE) VALUES (?, ?, ?, ?, 'EUR', ?, ?, 1, ?, ?, ?, "
                               "'2026-06-01')"),
                {id, number, type, contact, total, total, prepaid, paid ? 1 : 0,
                 type == 1 ? StructuredReference(number) : QString()});
    }

    // Account, statement number and date are the same on every line. Only the cents and the
    // optional reference, text and counterparty differ, and the sequence and detail keep their
    // defaults.
    static StatementLine Line(qint64 cents, const QString& reference = {}, const QString& text = {},
                              const QString& iban = {}, const QString& name = {})
    {
        StatementLine line;
        line.account = QStringLiteral("BE68539007547034");
        line.statementNumber = QStringLiteral("2026-012");
        line.date = QDate(2026, 6, 13);
        line.cents = cents;
        line.structuredReference = reference;
        line.freeText = text;
        line.counterpartyIban = iban;
        line.counterpartyName = name;
        return line;
    }

    StoreFixture fx;
};
