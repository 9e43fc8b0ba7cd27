/*
 * Tests the UBL e-invoice export. Eight cases are built into two fixture administrations, one
 * pricing without VAT and one with it. Each case is read by UblExporter into a UblDocument, whose
 * VAT breakdown and totals are compared with TFactuur's own totals, and is then written to an XML
 * file. The files go through the official rules when their folder is found. Further tests check
 * that an incomplete document is refused with one message, and that the VAT category follows the
 * rate and the buyer's situation. They also cover country and enterprise number lookup, and the
 * seller's country taken from the profile.
 */
#include "documents/countrycodes.h"
#include "documents/ublexport.h"
#include "documents/ublwriter.h"

#include "einvoicefixture.h"

#include <QDir>
#include <QXmlStreamReader>

namespace {

// Each line is one pipe-separated string handed unchanged to AddDocument. It starts with the
// quantity (1.5 and -1 appear) and the text, where a written \n becomes a line break in the
// exported name.
struct ExportCase
{
    const char* name;
    bool vatInclusive;
    int type;
    const char* number;
    int contact;
    QStringList lines;
    double discount;
    double prepaid;
    const char* currency;
    // Any rate other than 1, as in the USD case at 1.1, makes the export state its tax currency as
    // EUR.
    double rate;
    QStringList categories;  // the breakdown's "category rate" in order
};

// The cases are built once, on first use. The expected breakdown follows the order in which each
// rate first appears among the lines; in "discounts", the rates 21, 21, 6, 21 give "S 21", "S 6".
const QList<ExportCase>& Cases()
{
    using C = EInvoiceFixture;
    static const QList<ExportCase> cases = {
        {"rates", false, DT_SALESINVOICE, "F20260001", C::BelgianCompany,
         {"2|Schroef <M6> & moer\\nverzinkt|10.00|21|0|0", "3|Boek|12.50|6|0|0", "1.5|Werkuur|45.00|12|0|900",
          "5|Krant|1.20|0|0|0"},
         0, 0, "EUR", 1, {"S 21", "S 6", "S 12", "Z 0"}},
        {"discounts", false, DT_SALESINVOICE, "F20260002", C::BelgianCompany,
         {"3|Kast|99.99|21|10|0", "7|Lamp|3.33|21|5|0", "1|Boek|19.95|6|0|0", "-1|Retour doos|2.49|21|0|0"},
         5, 50, "EUR", 1, {"S 21", "S 6"}},
        {"creditnote", false, DT_CREDITNOTE, "C20260001", C::BelgianCompany, {"1|Retour kast|99.99|21|0|0"}, 0, 0, "EUR", 1,
         {"S 21"}},
        {"currency", false, DT_SALESINVOICE, "F20260003", C::BelgianCompany, {"4|Licentie|110.00|21|0|0", "1|Boek|7.77|6|0|0"},
         0, 0, "USD", 1.1, {"S 21", "S 6"}},
        {"intra-eu", false, DT_SALESINVOICE, "F20260004", C::DutchCompany, {"10|Planken|7.35|0|0|0"}, 0, 0, "EUR", 1, {"K 0"}},
        {"export", false, DT_SALESINVOICE, "F20260005", C::AmericanCompany, {"2|Machine|1500|0|0|0"}, 0, 0, "EUR", 1, {"G 0"}},
        {"reverse-charge", false, DT_SALESINVOICE, "F20260006", C::ReverseCharge, {"12|Werkuur|45|0|0|900"}, 0, 0, "EUR", 1,
         {"AE 0"}},
        {"vat-inclusive", true, DT_SALESINVOICE, "F20260007", C::BelgianCompany,
         {"3|Taart|12.10|6|0|0", "2|Wijn|14.99|21|10|0", "7|Koffie|2.35|21|0|0", "1|Krant|1.20|0|0|0"}, 2, 10, "EUR", 1,
         {"S 6", "S 21", "Z 0"}},
    };
    return cases;
}

// Formats each breakdown entry as its category and rate so it compares with the cases' strings
// such as "S 21".
QStringList Categories(const UblDocument& ubl)
{
    QStringList list;
    for (const UblVatBreakdown& b : ubl.breakdown)
        list.append(b.vat.category + QLatin1Char(' ') + DecimalText(b.vat.rate, 2));
    return list;
}

// The texts of every element with the local name, in document order.
QStringList ElementTexts(const QByteArray& xml, const QString& name)
{
    QStringList texts;
    QXmlStreamReader reader(xml);
    // readNextStartElement stops at the next start element, or returns false at an end element.
    // readNext then steps past that end element. readElementText consumes a matched element up to
    // its end, so elements nested inside it are not searched. Only the local name is compared, so
    // namespace prefixes do not matter.
    while (reader.readNextStartElement() || !reader.atEnd()) {
        if (reader.isStartElement() && reader.name() == name)
            texts.append(reader.readElementText());
        else if (!reader.isStartElement())
            reader.readNext();
    }
    return texts;
}

} // namespace

// The table of documents the official rules must accept: every file of it validated by
// EN 16931's and Peppol's rules in one run, and each file's amounts those of the program.
TEST(UblExportTest, OfficialRulesAcceptEveryKindOfDocument)
{
    // Prices with or without VAT are a setting of the whole administration, so the inclusive case
    // needs its own fixture.
    EInvoiceFixture exclusive(false);
    EInvoiceFixture inclusive(true);
    ASSERT_NO_FATAL_FAILURE(exclusive.Make());
    ASSERT_NO_FATAL_FAILURE(inclusive.Make());
    TestFolder out;
    QStringList files;
    // One counter numbers the documents across both fixtures in the order of Cases.
    int id = 1;
    for (const ExportCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        EInvoiceFixture& admin = c.vatInclusive ? inclusive : exclusive;
        // Every document gets the same note, with "&", "<" and a line break, which is checked in
        // rates.xml below.
        ASSERT_NO_FATAL_FAILURE(admin.AddDocument(id, c.type, QString::fromLatin1(c.number), c.contact, c.lines, c.discount,
                                                  c.prepaid, QString::fromLatin1(c.currency), c.rate,
                                                  QStringLiteral("Levering & plaatsing\nop <dinsdag>")));
        auto db = admin.fx.OpenDatabase();
        UblExporter exporter(*db, admin.Setup(), EInvoiceFixture::Seller());
        UblDocument ubl;
        QStringList missing;
        QString error;
        // Read collects every missing piece instead of failing on the first, and these complete
        // cases must leave the list empty.
        ASSERT_TRUE(exporter.Read(id, &ubl, &missing, &error)) << error.toStdString();
        EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Categories(ubl), c.categories);

        // The amount due is the program's; EN 16931's own sums lead to it through the rounding.
        TFactuur program(nullptr, admin.Setup(), [](const QString&) {});
        // The program's totals are computed from the stored header and lines at the case's rate,
        // independently of the exporter.
        DocumentHeader header;
        QList<LineRow> rows;
        ASSERT_TRUE(ReadStoredHeader(*db, id, &header));
        ASSERT_TRUE(ReadDocumentLines(*db, id, &rows));
        program.LoadLines(header, rows);
        program.ComputeTotals(c.rate, false);
        EXPECT_EQ(ubl.payable, CentsOfStoredAmount(program.Totals().due));
        // EN 16931's own sums, minus the prepaid amount and plus the rounding, must land on the
        // program's amount due. That rounding may be at most 2 cents either way.
        EXPECT_EQ(ubl.taxInclusive - ubl.prepaid + ubl.rounding, ubl.payable);
        EXPECT_LE(std::llabs(ubl.rounding), 2) << "the program's rounding differs by more than cents";
        EXPECT_EQ(ubl.creditNote, c.type == DT_CREDITNOTE);
        EXPECT_EQ(ubl.taxCurrency, QString::fromLatin1(c.rate != 1.0 ? "EUR" : ""));

        const QString file = out.path() + QString::fromLatin1(c.name) + QStringLiteral(".xml");
        ASSERT_TRUE(exporter.Export(id, file, &error)) << error.toStdString();
        files.append(file);
        ++id;
    }

    // Texts come back as typed: "<", "&" and line breaks are the writer's to escape.
    const QByteArray rates = out.read(QStringLiteral("rates.xml"));
    EXPECT_TRUE(ElementTexts(rates, QStringLiteral("Name")).contains(QStringLiteral("Schroef <M6> & moer\nverzinkt")));
    EXPECT_TRUE(ElementTexts(rates, QStringLiteral("Name")).contains(QStringLiteral("Bakkerij <De Korenaar> & Zonen")));
    EXPECT_EQ(ElementTexts(rates, QStringLiteral("Note")).value(0), QStringLiteral("Levering & plaatsing\nop <dinsdag>"));
    EXPECT_TRUE(ElementTexts(rates, QStringLiteral("InvoicedQuantity")).contains(QStringLiteral("1.5")));

    // The files are already written and the checks above have already run, so a missing rules
    // folder skips only the validation.
    if (EInvoiceRulesFolder().isEmpty())
        GTEST_SKIP() << "validate.sh of the e-invoice rules not found (set QUILLON_EINVOICE_RULES); "
                        "the files were written but not validated";
    QString output;
    EXPECT_TRUE(RunOfficialRules(files, &output)) << output.toStdString();
}

// Nothing is written for a document that cannot be valid; one message names every gap.
TEST(UblExportTest, RefusesWithOneMessageListingEveryMissingPiece)
{
    EInvoiceFixture admin;
    ASSERT_NO_FATAL_FAILURE(admin.Make());
    // Document 1 has no number, no lines and a contact without an address. Together with the
    // cleared seller fields, each gap must appear in the single error.
    ASSERT_NO_FATAL_FAILURE(admin.AddDocument(1, DT_SALESINVOICE, QString(), EInvoiceFixture::NoAddress, {}));
    ASSERT_NO_FATAL_FAILURE(admin.AddDocument(2, DT_QUOTATION, QStringLiteral("O1"), EInvoiceFixture::BelgianCompany,
                                              {"1|Kast|10|21|0|0"}));
    auto db = admin.fx.OpenDatabase();
    UblSeller seller = EInvoiceFixture::Seller();
    seller.vatNumber.clear();
    seller.street.clear();
    UblExporter exporter(*db, admin.Setup(), seller);
    TestFolder out;
    QString error;
    EXPECT_FALSE(exporter.Export(1, out.file(QStringLiteral("draft.xml")), &error));
    for (const char* piece : {"zonder nummer", "Het document heeft nog geen nummer", "Het document heeft geen lijnen",
                              "Het adres van de verkoper is onvolledig", "Het BTW-nummer van de verkoper ontbreekt",
                              "De klant heeft geen naam", "De klant heeft geen adres", "De klant heeft geen Peppol-adres"})
        EXPECT_TRUE(error.contains(QString::fromUtf8(piece))) << piece << " not in " << error.toStdString();
    // The seller's name is still set, so its message must be absent: only actual gaps are listed.
    EXPECT_FALSE(error.contains(QStringLiteral("De naam van de verkoper ontbreekt")));
    EXPECT_FALSE(QFileInfo::exists(out.file(QStringLiteral("draft.xml"))));

    // A quotation is refused because only sales invoices are exported. The output folder stays
    // empty, which shows that neither export wrote a file.
    EXPECT_FALSE(exporter.Export(2, out.file(QStringLiteral("quote.xml")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("verkoopfacturen")));
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
}

TEST(UblExportTest, VatCategoryFollowsRateAndTheContactsSituation)
{
    // A positive rate is always S. At 0, a contact VAT of 0 gives AE with a VAT number and E
    // without one. NL with a number gives K and without one gives Z. US and CH give G either way.
    // A zero line for a contact at 6 stays Z.
    const struct
    {
        double rate;
        const char* country;
        bool vatNumber;
        std::optional<double> contactVat;
        const char* category;
    } cases[] = {
        {21, "BE", true, {}, "S"},  {6, "US", false, {}, "S"}, {0, "", false, {}, "Z"},      {0, "BE", true, {}, "Z"},
        {0, "BE", true, 0.0, "AE"}, {0, "BE", false, 0.0, "E"}, {0, "NL", true, {}, "K"},    {0, "NL", false, {}, "Z"},
        {0, "US", true, {}, "G"},   {0, "CH", false, {}, "G"},  {0, "BE", true, 6.0, "Z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VatCategoryOf(c.rate, BuyerSituation{QString::fromLatin1(c.country), c.vatNumber, c.contactVat}),
                  QString::fromLatin1(c.category))
            << c.rate << " " << c.country;
    // Country names are trimmed and matched in several languages regardless of case, and an
    // unknown name gives an empty code. EnterpriseNumberOf keeps the digits of a Belgian number
    // and returns empty for a Dutch one.
    EXPECT_EQ(CountryCode(QStringLiteral(" België ")), QStringLiteral("BE"));
    EXPECT_EQ(CountryCode(QStringLiteral("Österreich")), QStringLiteral("AT"));
    EXPECT_EQ(CountryCode(QStringLiteral("pays-bas")), QStringLiteral("NL"));
    EXPECT_EQ(CountryCode(QStringLiteral("Atlantis")), QString());
    EXPECT_EQ(EnterpriseNumberOf(QStringLiteral("be 0417.497.106")), QStringLiteral("0417497106"));
    EXPECT_EQ(EnterpriseNumberOf(QStringLiteral("NL123456789B01")), QString());
}

// The seller's country is the profile's (a code or a name), Belgium when it has none; a
// contact without a country lives there too. A name nobody maps refuses the document.
TEST(UblExportTest, SellerCountryComesFromTheProfile)
{
    EInvoiceFixture admin;
    ASSERT_NO_FATAL_FAILURE(admin.Make());
    ASSERT_NO_FATAL_FAILURE(admin.AddDocument(1, DT_SALESINVOICE, QStringLiteral("F1"), EInvoiceFixture::ReverseCharge,
                                              {"1|Kast|10|21|0|0"}));
    auto db = admin.fx.OpenDatabase();
    const struct
    {
        const char* profileCountry;
        const char* code;
    } cases[] = {{"", "BE"}, {"BE", "BE"}, {" België ", "BE"}, {"lu", "LU"}, {"Nederland", "NL"}, {"Atlantis", ""}};
    // The buyer's expected code follows the seller's, and falls back to BE when the seller's
    // country is unknown.
    for (const auto& c : cases) {
        UblSeller seller = EInvoiceFixture::Seller();
        seller.country = QString::fromUtf8(c.profileCountry);
        UblExporter exporter(*db, admin.Setup(), seller);
        UblDocument ubl;
        QStringList missing;
        QString error;
        ASSERT_TRUE(exporter.Read(1, &ubl, &missing, &error)) << error.toStdString();
        const QString code = QString::fromLatin1(c.code);
        EXPECT_EQ(ubl.seller.countryCode, code) << c.profileCountry;
        EXPECT_EQ(ubl.buyer.countryCode, code.isEmpty() ? QStringLiteral("BE") : code) << c.profileCountry;
        // An unmapped name still lets Read succeed, but it adds the unknown-country piece to
        // missing. A mapped name never adds it.
        EXPECT_EQ(missing.contains(QStringLiteral("Het land van de verkoper is onbekend")), code.isEmpty())
            << c.profileCountry << ": " << missing.join(u',').toStdString();
    }
}
