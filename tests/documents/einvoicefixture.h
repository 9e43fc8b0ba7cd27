/*
 * Builds a stored administration for e-invoice tests. Make must run first: it creates the
 * administration, writes the settings and currency files, adds a column to the contact table and
 * inserts five contacts and one product. AddDocument then inserts a document header and its lines.
 * It rewrites the stored totals by loading the rows back through TFactuur. Setup reads the
 * settings Make wrote and applies the VAT-inclusive flag from the constructor, so every document
 * totalled here uses one price mode.
 */
#pragma once

#include "data/engine/connection.h"
#include "documents/factuur.h"
#include "documents/storedlines.h"
#include "documents/ublexport.h"
#include "foundation/settingsfile.h"
#include "foundation/textfile.h"

#include "einvoicerules.h"
#include "store_fixture.h"

#include <gtest/gtest.h>


// An administration with the contacts an e-invoice meets (Belgian companies, a private person,
// a business elsewhere in the EU and one outside it, a Belgian reverse-charge customer) and
// the documents of the official-rules table, stored as the program stores them.
class EInvoiceFixture
{
public:
    // Each value is the contact number Make writes to the nummer column and the contact tests pass
    // to AddDocument.
    enum Contact { BelgianCompany = 2, DutchCompany = 3, AmericanCompany = 4, ReverseCharge = 5, NoAddress = 6 };

    // The flag only reaches Setup, which hands it to the FactuurSetup that AddDocument uses to
    // total each document.
    explicit EInvoiceFixture(bool vatInclusive = false) : m_vatInclusive(vatInclusive) {}

    // Each ASSERT here returns only from Make, so a failed step leaves the later files and rows
    // unwritten. A caller that must stop on failure has to wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    void Make()
    {
        ASSERT_NO_FATAL_FAILURE(fx.MakeAdministration());
        // Setup reads this file back through ReadFactuurSetup, so these settings apply to every
        // document AddDocument totals.
        ASSERT_TRUE(SaveTextLines(fx.dataFolder() + QStringLiteral("ovra.ini"),
                                  {QStringLiteral("MUNT EUR"), QStringLiteral("ALTMUNT EUR"), QStringLiteral("USEIVK 0")}));
        // Rates are written with a decimal comma. A USD document should be given rate 1.1 in
        // AddDocument so its stored euro prices agree with this file.
        ASSERT_TRUE(SaveTextLines(fx.dataFolder() + QStringLiteral("EuroConvert.ini"),
                                  {QStringLiteral("EUR|1|2|"), QStringLiteral("USD|1,1|2|")}));
        // The contact inserts below write C_PEPPOL, so the column has to exist before them.
        fx.Exec(QStringLiteral("ALTER TABLE Adressen ADD COLUMN C_PEPPOL CHAR(60)"));
        // contactVat is a QVariant so the reverse-charge contact can bind 0.0 while the others
        // bind null.
        const struct
        {
            int id;
            const char* company;
            const char* address;
            const char* zip;
            const char* place;
            const char* country;
            const char* vat;
            QVariant contactVat;
            const char* peppol;
        } contacts[] = {
            {BelgianCompany, "Bakkerij <De Korenaar> & Zonen", "Veldstraat 12", "9000", "Gent", "België",
             "BE 0417.497.106", QVariant(), ""},
            {DutchCompany, "Holland Hout BV", "Damrak 1", "1012 LG", "Amsterdam", "Nederland", "NL123456789B01",
             QVariant(), "9944:NL123456789B01"},
            {AmericanCompany, "Maple Trading Inc", "5th Avenue 100", "10001", "New York", "Verenigde Staten", "",
             QVariant(), "0060:123456789"},
            {ReverseCharge, "Bouwbedrijf Verlegd", "Kaai 3", "2000", "Antwerpen", "", "0876.543.270", QVariant(0.0), ""},
            {NoAddress, "", "", "", "", "België", "", QVariant(), ""},
        };
        // Every contact gets the same e-mail address and an empty Name. Texts go through fromUtf8
        // because names and countries hold non-ASCII letters.
        for (const auto& c : contacts)
            fx.Exec(QStringLiteral("INSERT INTO Adressen (nummer, COMPANY, Name, Address, Zip, Place, Country, vatNumber, "
                                   "Emailaddress, C_VAT, C_PEPPOL) VALUES (?, ?, '', ?, ?, ?, ?, ?, 'boekhouding@klant.be', ?, ?)"),
                    {c.id, QString::fromUtf8(c.company), QString::fromUtf8(c.address), QString::fromUtf8(c.zip),
                     QString::fromUtf8(c.place), QString::fromUtf8(c.country), QString::fromUtf8(c.vat), c.contactVat,
                     QString::fromUtf8(c.peppol)});
        // Lines can reference this product through the last field of AddDocument's line text, e.g.
        // "1|Werk|50|21|0|900".
        fx.Exec(QStringLiteral("INSERT INTO Products (P_ID, P_CODE, P_NAME, P_UNIT) VALUES (900, 'UUR-01', 'Werkuur', 'uur')"));
    }

    // A stored document; each line is "quantity|description|price|vat|discount|product".
    void AddDocument(int id, int type, const QString& number, int contact, const QStringList& lines,
                     double discount = 0.0, double prepaid = 0.0, const QString& currency = QStringLiteral("EUR"),
                     double rate = 1.0, const QString& notes = QString())
    {
        // Every document gets the same dates, coefficient 1 and zero totals; the totals and
        // coefficient are replaced at the end of this method. Only sales invoices get a payment
        // reference in F_OGM, others store null.
        fx.Exec(QStringLiteral("INSERT INTO factuur (F_ID, F_FACNR, F_FACDATE, F_EXPDATE, F_CID, F_CURRENCY, F_NOTES, "
                               "F_PAYED, F_LOCKED, F_DISCOUNT, F_TOTVAL, F_TOTEURO, F_TYPE, F_VATCOEF, F_PREPAYED, F_OGM) "
                               "VALUES (?, ?, '2026-01-15', '2026-02-15', ?, ?, ?, 0, 0, ?, 0, 0, ?, 1, ?, ?)"),
                {id, number, contact, currency, notes, discount, type, prepaid,
                 type == DT_SALESINVOICE ? QVariant(QStringLiteral("+++000/0000/00101+++")) : QVariant()});
        // Line ids are the document id times 100 plus 1, 2, …: document 3 gets 301, 302 and so on.
        // A document with 100 lines or more would reach the next document's ids.
        int lineId = id * 100;
        for (const QString& line : lines) {
            // Fields are read by position, so every line needs all six. A literal backslash-n in
            // the description becomes a real line break, which lets one string carry a multi-line
            // description.
            const QStringList f = line.split(QLatin1Char('|'));
            const double price = f.at(2).toDouble();
            // FL_EURO is the price divided by rate: an 11.00 price with rate 1.1 is stored as
            // 10.00 euro.
            fx.Exec(QStringLiteral("INSERT INTO faclijn (FL_ID, FL_FNR, FL_AMOUNT, FL_PRODUCT, FL_PRICE, FL_EURO, FL_VAT, "
                                   "FL_Discount, FL_PID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {++lineId, id, f.at(0).toDouble(), QString(f.at(1)).replace(QStringLiteral("\\n"), QStringLiteral("\n")),
                     price, price / rate, f.at(3).toDouble(), f.at(4).toDouble(), f.at(5).toInt()});
        }
        // The stored totals, as a save of the program leaves them: the rate is kept in them.
        auto db = fx.OpenDatabase();
        // A TFactuur with no view and a notice callback that drops every message is enough to
        // compute totals.
        TFactuur document(nullptr, Setup(), [](const QString&) {});
        DocumentHeader header;
        // Header and lines are read back from the database rather than taken from the insert
        // values, so the totals come from the same rows the program would load.
        ASSERT_TRUE(ReadStoredHeader(*db, id, &header));
        QList<LineRow> rows;
        ASSERT_TRUE(ReadDocumentLines(*db, id, &rows));
        document.LoadLines(header, rows);
        // Totals use the rate given to AddDocument, not the one in the currency file, so F_TOTEURO
        // of a foreign-currency document follows that rate.
        document.ComputeTotals(rate, false);
        const DocumentSave save = document.PrepareSave();
        // Only the three total columns are overwritten; the lines stay exactly as inserted above.
        ASSERT_TRUE(db->Exec(QStringLiteral("UPDATE factuur SET F_TOTVAL = ?, F_TOTEURO = ?, F_VATCOEF = ? WHERE F_ID = ?"),
                             {save.F_TOTVAL, save.F_TOTEURO, save.F_VATCOEF, id}));
    }

    // Reads the file Make wrote, so it is only meaningful after Make. The constructor's
    // VAT-inclusive flag overrides whatever the file gives.
    FactuurSetup Setup() const
    {
        FactuurSetup setup = ReadFactuurSetup(fx.dataFolder() + QStringLiteral("ovra.ini"), fx.dataFolder());
        setup.vatInclusive = m_vatInclusive;
        return setup;
    }

    // Fixed seller data for the UBL export; the last field is left empty.
    static UblSeller Seller()
    {
        return UblSeller{QStringLiteral("ACME"), QStringLiteral("Kouter 1"), QStringLiteral("Gent"), QStringLiteral("9000"),
                         QStringLiteral("BE 0123.456.749"), QStringLiteral("BE68 5390 0754 7034"),
                         QStringLiteral("info@acme.be"), QString()};
    }

    // Public so tests can open the database and reach the data folder this fixture filled.
    StoreFixture fx;

private:
    bool m_vatInclusive = false;
};
