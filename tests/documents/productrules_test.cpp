/*
 * Tests product rules of the document engine against products and contacts in a real SQLite file.
 * It covers picking a contact's price and description columns from list files, finding products by
 * code without regard to case, and filling typed lines at the contact's prices along with
 * contribution lines. It also covers repricing and discounting all lines, and stock and points
 * changes when a document is locked and unlocked. The fixture builds the tables, the currency and
 * list files, and a catalog. Open makes a fresh document wired to the same database for filling
 * lines and updating stock, and TypeCode types into it like a user. Trigger and busy-database
 * cases check that a failed lock changes nothing.
 */
#include "documents/factuur.h"
#include "documents/productcatalog.h"
#include "documents/productlines.h"
#include "documents/stockposting.h"

#include "data/engine/connection.h"

#include "common/testfolder.h"

#include "foundation/messages.h"
#include "foundation/numbers.h"

#include <gtest/gtest.h>

#include <QFile>

#include <memory>

namespace {

QString Dec(const char* text)
{
    // Expected amounts are written with a dot, which is swapped for the current decimal separator
    // so they match what the document formats.
    return QString::fromUtf8(text).replace(QLatin1Char('.'), DecimalSeparator());
}

// An administration's products and contacts in a real SQLite file, with the optional
// columns (points, contributions, a second price and description field, C_VAT), and one
// document engine over it.
class ProductRulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // USD is 1,2 per euro and BEF is 40,3399 with 0 decimals. The .fld files list the columns
        // a contact may pick; no products column is named P_WHOLESALE.
        folder.write("EuroConvert.ini", "EUR|1|2|\r\nBEF|40,3399|0|\r\nUSD|1,2|2|\r\n");
        folder.write("C_P_SPRICE.fld", "P_SPRICE\r\nP_SPRICE2\r\nP_WHOLESALE\r\n");
        folder.write("C_P_NAME.fld", "P_NAME\r\nP_NAMEFR\r\n");
        QString error;
        db = TDatabase::Open(folder.file("admin.sqlite"), QString(), &error);
        ASSERT_TRUE(db) << error.toStdString();
        // A busy database waits only briefly and then asks. The asker counts each question and
        // refuses, so a lock held elsewhere makes the operation fail.
        db->SetBusyTimeout(20);
        db->SetBusyAsker([this](const QString&) {
            ++busyQuestions;
            return false;
        });
        Exec("CREATE TABLE Products (P_ID INTEGER, P_CODE CHAR(20), P_NAME CHAR(255), P_NAMEFR CHAR(255), "
             "P_CURRENCY CHAR(5), P_PRICE FLOAT, P_PRICEE FLOAT, P_SPRICE FLOAT, P_SPRICEE FLOAT, "
             "P_SPRICE2 FLOAT, p_sprice2e FLOAT, P_VAT FLOAT, P_DISCOUNT FLOAT, P_NODISCOUNT BOOLEAN, "
             "P_AMOUNT FLOAT, P_Quantity FLOAT, P_Minimum FLOAT, P_SUPNR INTEGER, P_POINTS FLOAT, P_IVK FLOAT, "
             "P_RECUPEL FLOAT)");
        Exec("CREATE INDEX Products_iadr1 ON Products (P_CODE COLLATE QCI)");
        Exec("CREATE TABLE Adressen (nummer INTEGER, ComName CHAR(100), C_P_SPRICE CHAR(30), C_P_NAME CHAR(30), "
             "C_VAT FLOAT, C_POINTS FLOAT)");
        // code, name, French name, currency, selling price (euro), second price (euro), VAT,
        // discount, no discount, stock, minimum, points, contribution
        const char* insert = "INSERT INTO Products (P_ID, P_CODE, P_NAME, P_NAMEFR, P_CURRENCY, P_PRICE, P_PRICEE, "
                             "P_SPRICE, P_SPRICEE, P_SPRICE2, p_sprice2e, P_VAT, P_DISCOUNT, P_NODISCOUNT, P_AMOUNT, "
                             "P_Quantity, P_Minimum, P_SUPNR, P_POINTS, P_IVK, P_RECUPEL) "
                             "VALUES (?, ?, ?, ?, ?, 4, 4, ?, ?, ?, ?, ?, 0, ?, NULL, ?, 2, 1, ?, NULL, ?)";
        // Binds fill the ? marks in order, and price2 goes into both P_SPRICE2 and its lower-case
        // twin p_sprice2e. P_PRICE/P_PRICEE are fixed at 4, P_Minimum at 2 and P_SUPNR at contact
        // 1.
        const auto product = [&](int id, const char* code, const char* name, const QVariant& nameFr, const char* currency,
                                 double price, double priceEuro, QVariant price2, double vat, bool noDiscount,
                                 double stock, QVariant points, QVariant recupel) {
            Exec(insert, {id, QString::fromUtf8(code), QString::fromUtf8(name), nameFr,
                          QString::fromLatin1(currency), price, priceEuro, price2, price2, vat, noDiscount, stock,
                          points, recupel});
        };
        product(1, "LAMP", "Lamp", QStringLiteral("Lampe"), "EUR", 10.0, 10.0, 8.0, 21.0, false, 10.0, 5.0, QVariant());
        product(2, "KABEL", "Kabel", QStringLiteral("Câble"), "EUR", 2.5, 2.5, QVariant(), 6.0, true, 3.0, QVariant(), QVariant());
        // The TV is a dollar product: 600 dollars is 500 euro at 1.2. Its second price is 400
        // euro, with 10 points and a contribution of 12 dollars.
        product(3, "TV", "Televisie", QVariant(), "USD", 600.0, 500.0, 400.0, 21.0,
                false, 1.0, 10.0, 12.0);
        product(4, "BOEK", "Boek", QStringLiteral("Livre"), "EUR", 20.0, 20.0, QVariant(), 0.0, false, 0.0, QVariant(), QVariant());
        Exec("INSERT INTO Adressen VALUES (1, 'Janssens', NULL, NULL, NULL, NULL)");
        // Contact 2 picks the second price and French names, with VAT 6 and a points balance of
        // -5. Contact 3 names the default price and a description column that is not in the list.
        Exec("INSERT INTO Adressen VALUES (2, 'Dupont', 'P_SPRICE2', 'P_NAMEFR', 6, -5)");
        Exec("INSERT INTO Adressen VALUES (3, 'Groothandel', 'P_SPRICE', 'onbekend', NULL, 0)");

        catalog = std::make_unique<ProductCatalog>(*db, folder.path());
    }

    void Exec(const char* sql, const QVariantList& binds = {})
    {
        QString error;
        ASSERT_TRUE(db->Exec(QString::fromUtf8(sql), binds, &error)) << error.toStdString() << " in " << sql;
    }

    QVariant Value(const char* sql, const QVariantList& binds = {}) { return db->Scalar(QString::fromUtf8(sql), binds); }
    double Stock(int id) { return Value("SELECT P_Quantity FROM Products WHERE P_ID = ?", {id}).toDouble(); }
    QVariant Points(int contact) { return Value("SELECT C_POINTS FROM Adressen WHERE nummer = ?", {contact}); }

    // A new document of the type for the contact, in the currency, with the product filler
    // and the stock update over the database.
    TFactuur& Open(int type, int contact, const char* currency = "EUR", bool vatInclusive = false)
    {
        FactuurSetup setup;
        setup.options.STBTW = 21.0;
        setup.options.USEIVK = true;
        setup.options.GROEPIFSAME = false;
        setup.options.ADDDATETOFL = false;
        setup.currencyFolder = folder.path();
        setup.mainCurrency = QStringLiteral("EUR");
        setup.vatInclusive = vatInclusive;
        // Assigning a new document destroys the previous one, so a reference from an earlier Open
        // must not be used after the next call. notices collects every text the document reports.
        document = std::make_unique<TFactuur>(nullptr, setup, [this](const QString& text) { notices << text; });
        DocumentHeader header;
        header.F_ID = 1;
        header.F_TYPE = type;
        header.F_CID = contact;
        header.F_CURRENCY = QString::fromLatin1(currency);
        document->LoadLines(header, {});
        // The contact's pricing is set before any line is typed, so filled lines use its price and
        // description columns.
        document->SetContactPricing(catalog->PricingOfContact(contact));
        const QString path = folder.path();
        document->SetProductFiller(ProductFillerOn([this] { return db.get(); }, [path] { return path; }));
        document->SetStockUpdate(StockUpdateOn([this] { return db.get(); }, [path] { return path; }));
        return *document;
    }

    // Types a code into the description of the last (empty) line, a quantity first when given.
    void TypeCode(const char* code, const char* quantity = nullptr)
    {
        TFactuur& d = *document;
        // Text is typed at index LineCount. A quantity typed before the code is kept when the code
        // fills the line.
        const int line = d.LineCount();
        if (quantity)
            d.ApplyCellEdit(LF_QUANTITY, Dec(quantity), line);
        d.ApplyCellEdit(LF_DESCRIPTION, QString::fromUtf8(code), line);
        // A line that is no longer empty gets an empty line after it, so the next TypeCode starts
        // a new line. This includes a line holding an unknown code.
        if (!d.Line(d.LineCount() - 1).IsEmptyLine())
            d.AppendEmptyLine();
    }

    TestFolder folder;
    std::unique_ptr<TDatabase> db;
    std::unique_ptr<ProductCatalog> catalog;
    std::unique_ptr<TFactuur> document;
    QStringList notices;
    int busyQuestions = 0;
};

TEST_F(ProductRulesTest, ContactPriceAndDescriptionCategory)
{
    const struct
    {
        int contact;
        const char *price, *description;
        std::optional<double> vat;
    } cases[] = {
        {1, "P_SPRICE", "P_NAME", std::nullopt},      // nothing chosen
        {2, "P_SPRICE2", "P_NAMEFR", 6.0},            // listed below the first line: that field
        {3, "P_SPRICE", "P_NAME", std::nullopt},      // the first line, and a value not listed
        {99, "P_SPRICE", "P_NAME", std::nullopt},     // no such contact
    };
    for (const auto& c : cases) {
        const ContactPricing pricing = catalog->PricingOfContact(c.contact);
        EXPECT_EQ(pricing.priceField, QString::fromLatin1(c.price)) << c.contact;
        EXPECT_EQ(pricing.descriptionField, QString::fromLatin1(c.description)) << c.contact;
        EXPECT_EQ(pricing.contactVat, c.vat) << c.contact;
    }
    // Listed, but the products have no such column: the default.
    Exec("UPDATE Adressen SET C_P_SPRICE = 'P_WHOLESALE' WHERE nummer = 2");
    EXPECT_EQ(catalog->PricingOfContact(2).priceField, QStringLiteral("P_SPRICE"));
    // Case ignored in the list and in the column names.
    Exec("UPDATE Adressen SET C_P_SPRICE = 'p_sprice2' WHERE nummer = 2");
    EXPECT_EQ(catalog->PricingOfContact(2).priceField, QStringLiteral("P_SPRICE2"));
    // Without the list file only the default exists.
    QFile::remove(folder.file("C_P_SPRICE.fld"));
    EXPECT_EQ(catalog->PricingOfContact(2).priceField, QStringLiteral("P_SPRICE"));
    EXPECT_EQ(PriceCategoryList(folder.path(), QStringLiteral("C_P_SPRICE"), QStringLiteral("P_SPRICE")),
              QStringList{QStringLiteral("P_SPRICE")});
}

TEST_F(ProductRulesTest, CodesAreFoundWithoutRegardToCase)
{
    ContactPricing pricing;
    pricing.priceField = QStringLiteral("P_SPRICE2");
    pricing.descriptionField = QStringLiteral("P_NAMEFR");
    // KABEL has no second price (NULL), so price is empty rather than 0. hasContributionColumn is
    // true although its P_RECUPEL is NULL.
    const std::optional<ProductValues> p = catalog->FindByCode(QStringLiteral("kabel"), pricing);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->P_ID, 2);
    EXPECT_EQ(p->description, QStringLiteral("Câble"));
    EXPECT_FALSE(p->price);
    EXPECT_TRUE(p->P_NODISCOUNT);
    EXPECT_TRUE(p->hasContributionColumn);
    // The euro twin is found whatever its case ("p_sprice2e").
    const std::optional<ProductValues> lamp = catalog->FindByCode(QStringLiteral("Lamp"), pricing);
    ASSERT_TRUE(lamp);
    // LAMP's second price is 8 in both columns; the euro one is read from p_sprice2e.
    EXPECT_EQ(lamp->price, 8.0);
    EXPECT_EQ(lamp->priceEuro, 8.0);
    EXPECT_FALSE(catalog->FindByCode(QStringLiteral("LAMPJE"), pricing));
    // A code holding a quote and SQL text matches no product, like any other unknown code.
    EXPECT_FALSE(catalog->FindByCode(QStringLiteral("' OR 1=1 --"), pricing));
}

TEST_F(ProductRulesTest, TypedCodesFillLinesAtTheContactsPrices)
{
    // Janssens pays the standard price; Dupont the second price, in French, with C_VAT 6
    // for the book (VAT 0).
    TFactuur& janssens = Open(DT_SALESINVOICE, 1);
    // Janssens: 2 lamps at 10 plus 1 book at 20 gives net 40, and an empty line follows, hence 3
    // lines.
    TypeCode("lamp", "2");
    TypeCode("boek");
    ASSERT_EQ(janssens.LineCount(), 3);
    EXPECT_EQ(janssens.Line(0).Field(LF_DESCRIPTION), QStringLiteral("Lamp"));
    EXPECT_EQ(janssens.Line(0).Field(LF_NET).trimmed(), Dec("10.0000"));
    EXPECT_EQ(janssens.Line(0).Field(LF_QUANTITY), QStringLiteral("2"));
    EXPECT_EQ(janssens.Line(1).Field(LF_VAT), Dec("0.00"));
    EXPECT_DOUBLE_EQ(janssens.Totals().net, 40.0);

    // Dupont: 2 × 8 + 20 = 36 net. Gross is 16 × 1.21 + 20 × 1.06 = 19.36 + 21.20 = 40.56, so the
    // contact's VAT 6 replaced the book's 0 while the lamp kept 21.
    TFactuur& dupont = Open(DT_SALESINVOICE, 2);
    TypeCode("lamp", "2");
    TypeCode("boek");
    EXPECT_EQ(dupont.Line(0).Field(LF_DESCRIPTION), QStringLiteral("Lampe"));
    EXPECT_EQ(dupont.Line(0).Field(LF_NET).trimmed(), Dec("8.0000"));
    EXPECT_EQ(dupont.Line(1).Field(LF_VAT), Dec("6.00"));
    EXPECT_DOUBLE_EQ(dupont.Totals().net, 36.0);
    EXPECT_NEAR(dupont.Totals().gross, 40.56, 1e-9);

    // An unknown code stays a free description.
    TypeCode("geen product");
    EXPECT_EQ(dupont.Line(2).Field(LF_DESCRIPTION), QStringLiteral("geen product"));
    EXPECT_TRUE(dupont.Line(2).IsBlank(LF_NET));
}

TEST_F(ProductRulesTest, ContributionLineFollowsTheProductLine)
{
    TFactuur& d = Open(DT_SALESINVOICE, 1);
    // Two TVs are 2 × 500 = 1000 net. The contribution is 12 / 1.2 = 10 euro a unit, so 20 on the
    // next line, marked with P_ID -10. 1020 × 1.21 = 1234.2 gross, so the contribution also
    // carries 21%.
    TypeCode("TV", "2");
    ASSERT_EQ(d.LineCount(), 3);
    // The TV: 500 euro (a dollar product), with a contribution of 12 dollar = 10 euro a unit.
    EXPECT_EQ(d.Line(0).Field(LF_NET).trimmed(), Dec("500.0000"));
    EXPECT_EQ(d.Line(1).Field(LF_DESCRIPTION), Translate(QStringLiteral("Recupel bijdrage")));
    EXPECT_EQ(d.Line(1).Field(LF_NET).trimmed(), Dec("20.0000"));
    EXPECT_EQ(d.Line(1).Field(LF_PID), QStringLiteral("-10"));
    EXPECT_DOUBLE_EQ(d.Totals().net, 1020.0);
    EXPECT_DOUBLE_EQ(d.Totals().gross, 1234.2);

    // A contribution line that would bring a fifth VAT rate goes with its product line.
    TFactuur& full = Open(DT_SALESINVOICE, 1);
    // Four free lines already use VAT 0, 6, 12 and 9.
    for (const char* vat : {"0", "6", "12", "9"}) {
        const int line = full.LineCount();
        full.ApplyCellEdit(LF_DESCRIPTION, QStringLiteral("vrij"), line);
        full.ApplyCellEdit(LF_NET, QStringLiteral("1"), line);
        full.ApplyCellEdit(LF_VAT, QString::fromLatin1(vat), line);
        full.AppendEmptyLine();
    }
    const int before = full.LineCount();
    // The edit is accepted yet adds nothing: the line count is unchanged, the last line is still
    // empty and a notice is given.
    EXPECT_TRUE(full.ApplyCellEdit(LF_DESCRIPTION, QStringLiteral("TV"), before));
    EXPECT_EQ(full.LineCount(), before);
    EXPECT_EQ(full.Line(before - 1).Field(LF_DESCRIPTION), QString());
    EXPECT_FALSE(notices.isEmpty());
}

TEST_F(ProductRulesTest, Repricing)
{
    const struct
    {
        const char* name;
        const char* currency;
        bool vatInclusive;
        const char* category;
        const char *lampNet, *lampGross, *tvNet;
    } cases[] = {
        {"second price", "EUR", false, "P_SPRICE2", "8.0000", "9.6800", "400.0000"},
        // The list's first line is the standard selling price, not the purchase price.
        {"first line", "EUR", false, "P_SPRICE", "10.0000", "12.1000", "500.0000"},
        {"not listed", "EUR", false, "P_PRICE", "10.0000", "12.1000", "500.0000"},
        {"francs", "BEF", false, "P_SPRICE2", "322.72", "390.49", "16135.96"},
        // VAT-inclusive: the price field holds gross prices, as when typed.
        {"inclusive", "EUR", true, "P_SPRICE2", "6.6100", "8.0000", "330.5800"},
    };
    // Francs: 8 × 40.3399 = 322.7192 gives 322.72, gross 390.49, and the TV 400 × 40.3399 =
    // 16135.96. Inclusive: 8 / 1.21 = 6.6116 gives 6.61 (gross 8 again) and 400 / 1.21 gives
    // 330.58. P_PRICE is not listed, so the standard price applies.
    for (const auto& c : cases) {
        TFactuur& d = Open(DT_SALESINVOICE, 1, c.currency, c.vatInclusive);
        TypeCode("LAMP");
        TypeCode("TV");
        d.ApplyCellEdit(LF_DESCRIPTION, QStringLiteral("vrije tekst"), d.LineCount());
        d.ApplyCellEdit(LF_NET, QStringLiteral("3"), d.LineCount());
        // The contribution's net is taken before repricing so the test can check that it is kept.
        const QString contribution = d.Line(2).Field(LF_NET).trimmed();
        ASSERT_TRUE(RepriceLinesAtCategory(*catalog, d, QString::fromLatin1(c.category))) << c.name;
        // Repricing leaves the document in Edit and sets LF_NETFULL equal to the new LF_NET.
        EXPECT_EQ(d.State(), TFactuur::Edit) << c.name;
        EXPECT_EQ(d.Line(0).Field(LF_NET).trimmed(), Dec(c.lampNet)) << c.name;
        EXPECT_EQ(d.Line(0).Field(LF_NETFULL), d.Line(0).Field(LF_NET)) << c.name;
        EXPECT_EQ(d.Line(0).Field(LF_GROSS).trimmed(), Dec(c.lampGross)) << c.name;
        EXPECT_EQ(d.Line(1).Field(LF_NET).trimmed(), Dec(c.tvNet)) << c.name;
        // The contribution line and the free line keep their prices.
        EXPECT_EQ(d.Line(2).Field(LF_PID), QStringLiteral("-10")) << c.name;
        EXPECT_EQ(d.Line(2).Field(LF_NET).trimmed(), contribution) << c.name;
        EXPECT_EQ(d.Line(3).Field(LF_NET), QStringLiteral("3")) << c.name;
    }
    // A locked document is not repriced.
    TFactuur& locked = Open(DT_QUOTATION, 1);
    TypeCode("LAMP");
    // Once locked, the quotation refuses repricing and keeps the standard 10.
    ASSERT_TRUE(locked.SetLocked(true));
    EXPECT_FALSE(RepriceLinesAtCategory(*catalog, locked, QStringLiteral("P_SPRICE2")));
    EXPECT_EQ(locked.Line(0).Field(LF_NET).trimmed(), Dec("10.0000"));
}

TEST_F(ProductRulesTest, DiscountForAllLines)
{
    TFactuur& d = Open(DT_SALESINVOICE, 1);
    TypeCode("LAMP");
    TypeCode("KABEL");      // allows no discount
    d.ApplyCellEdit(LF_DESCRIPTION, QStringLiteral("vrije tekst"), d.LineCount());
    d.ApplyCellEdit(LF_NET, QStringLiteral("3"), d.LineCount());
    // The free line carries its own discount of 1, which discounting all lines must leave alone.
    d.ApplyCellEdit(LF_DISCOUNT, QStringLiteral("1"), d.LineCount());

    const struct
    {
        double percent;
        bool applied;
        const char* lamp;
        bool message;
    } cases[] = {
        {12.5, true, "12.5", false},
        {0.0, false, "12.5", false},
        {-3.0, false, "12.5", false},
        {150.0, false, "12.5", true},     // refused with the discount message
        {100.0, true, "100", false},
    };
    // The cases run in order on one document. 0 and -3 are ignored silently and 150 is refused
    // with one notice, each keeping the 12.5 from the first case. The kabel stays at 0.00 because
    // of P_NODISCOUNT.
    for (const auto& c : cases) {
        notices.clear();
        EXPECT_EQ(DiscountAllLines(*catalog, d, c.percent), c.applied) << c.percent;
        EXPECT_EQ(d.Line(0).Field(LF_DISCOUNT), Dec(c.lamp)) << c.percent;
        EXPECT_EQ(d.Line(1).Field(LF_DISCOUNT), Dec("0.00")) << c.percent;
        EXPECT_EQ(d.Line(2).Field(LF_DISCOUNT), QStringLiteral("1")) << c.percent;
        EXPECT_EQ(notices.size(), c.message ? 1 : 0) << c.percent;
    }

    // The question: the answer is read as a number, nothing (cancel) counts as 0.
    SetMessageHook([](const MessageRequest&) { return MessageAnswer{AskFirst, QStringLiteral("7,5"), false}; });
    EXPECT_TRUE(AskDiscountForAllLines(*catalog, d));
    EXPECT_EQ(d.Line(0).Field(LF_DISCOUNT), Dec("7.5"));
    SetMessageHook([](const MessageRequest&) { return MessageAnswer{AskClosed, QString(), false}; });
    EXPECT_FALSE(AskDiscountForAllLines(*catalog, d));
    EXPECT_EQ(d.Line(0).Field(LF_DISCOUNT), Dec("7.5"));
    SetMessageHook(nullptr);
    EXPECT_NEAR(d.Totals().net, 9.25 + 2.5 + 2.97, 1e-9);
}

TEST_F(ProductRulesTest, StockAndPointsPerType)
{
    const struct
    {
        int type;
        int contact;
        double lampAfterLock, tvAfterLock;
        QVariant pointsAfterLock;
        const char* pointsText;
    } cases[] = {
        // 2 lamps (5 points each) and 1 TV (10 points): 20 points for a sale.
        {DT_SALESINVOICE, 1, 8.0, 0.0, 20.0, " (20/20)"},       // an empty balance counts as 0
        {DT_SALESINVOICE, 2, 8.0, 0.0, 15.0, " (15/20)"},       // -5 is not wiped
        {DT_CREDITNOTE, 3, 12.0, 2.0, -20.0, " (-20/-20)"},
        {DT_PURCHASEINVOICE, 1, 12.0, 2.0, -20.0, " (-20/-20)"},
        {DT_QUOTATION, 1, 10.0, 1.0, QVariant(), ""},
    };
    // All cases share one database, so each unlock must restore what its lock changed. Contact 1's
    // NULL balance becomes 0 after the first unlock, and the purchase invoice case starts from
    // that.
    for (const auto& c : cases) {
        const QVariant pointsBefore = Points(c.contact);
        TFactuur& d = Open(c.type, c.contact);
        TypeCode("LAMP", "2");
        TypeCode("TV", "1");
        d.ApplyCellEdit(LF_DESCRIPTION, QStringLiteral("vrije tekst"), d.LineCount());

        ASSERT_TRUE(d.SetLocked(true)) << c.type << notices.join(QLatin1Char('\n')).toStdString();
        EXPECT_DOUBLE_EQ(Stock(1), c.lampAfterLock) << c.type;
        EXPECT_DOUBLE_EQ(Stock(3), c.tvAfterLock) << c.type;
        EXPECT_DOUBLE_EQ(Stock(2), 3.0) << c.type;
        if (c.pointsAfterLock.isValid()) {
            // For contact 2 the starting -5 is removed to get the change: 15 - (-5) = 20, added to
            // the balance read before. For the other contacts the change is the expected value
            // itself.
            const double delta = c.pointsAfterLock.toDouble() - (c.contact == 2 ? -5.0 : 0.0);
            EXPECT_DOUBLE_EQ(Points(c.contact).toDouble(), pointsBefore.toDouble() + delta) << c.type;
        } else {
            EXPECT_EQ(Points(c.contact), pointsBefore) << c.type;
        }
        // PointsText shows the balance, then this document's points, as in (15/20). A quotation
        // moves nothing and shows nothing.
        EXPECT_EQ(d.PointsText(), QString::fromLatin1(c.pointsText)) << c.type;

        // Unlocking gives everything back: the balance is a running sum.
        ASSERT_TRUE(d.SetLocked(false)) << c.type;
        EXPECT_DOUBLE_EQ(Stock(1), 10.0) << c.type;
        EXPECT_DOUBLE_EQ(Stock(3), 1.0) << c.type;
        // A balance that was NULL comes back as 0, not NULL.
        if (pointsBefore.isNull())
            EXPECT_DOUBLE_EQ(Points(c.contact).toDouble(), 0.0) << c.type;
        else
            EXPECT_EQ(Points(c.contact).toDouble(), pointsBefore.toDouble()) << c.type;
        EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(ProductRulesTest, FailureAtTheSecondProductChangesNothing)
{
    // The trigger refuses only the TV's stock update, which comes after the lamp's.
    Exec("CREATE TRIGGER refuse_tv BEFORE UPDATE OF P_Quantity ON Products WHEN NEW.P_ID = 3 "
         "BEGIN SELECT RAISE(ABORT, 'in gebruik'); END");
    TFactuur& d = Open(DT_SALESINVOICE, 1);
    TypeCode("LAMP", "2");
    TypeCode("TV", "1");
    EXPECT_FALSE(d.SetLocked(true));
    EXPECT_FALSE(d.Header().F_LOCKED);
    // The lamp's stock change is undone, no points are written and no transaction is left open, so
    // stock and points change together or not at all.
    EXPECT_DOUBLE_EQ(Stock(1), 10.0);
    EXPECT_DOUBLE_EQ(Stock(3), 1.0);
    EXPECT_TRUE(Points(1).isNull());
    EXPECT_TRUE(d.PointsText().isEmpty());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(QStringLiteral("TV"))) << notices.first().toStdString();
    EXPECT_FALSE(db->InTransaction());
    // The lines can still be changed: the document is not locked.
    EXPECT_TRUE(d.BeginLineChanges());
}

TEST_F(ProductRulesTest, BusyDatabaseAsksAndARefusalChangesNothing)
{
    TFactuur& d = Open(DT_SALESINVOICE, 1);
    TypeCode("LAMP", "2");
    QString error;
    // A second connection on the same file holds a transaction. With the short busy timeout, the
    // lock reaches the asker, which refuses once.
    auto other = TDatabase::Open(folder.file("admin.sqlite"), QString(), &error);
    ASSERT_TRUE(other) << error.toStdString();
    ASSERT_TRUE(other->Transaction());
    EXPECT_FALSE(d.SetLocked(true));
    EXPECT_EQ(busyQuestions, 1);
    EXPECT_FALSE(d.Header().F_LOCKED);
    ASSERT_EQ(notices.size(), 1);
    // After the rollback the lamp stock is still 10, and the retry takes 2 off.
    other->Rollback();
    EXPECT_DOUBLE_EQ(Stock(1), 10.0);
    // Once the other program is done, locking works.
    EXPECT_TRUE(d.SetLocked(true));
    EXPECT_DOUBLE_EQ(Stock(1), 8.0);
}

TEST_F(ProductRulesTest, ReorderList)
{
    // Stock 10/3/1/0 against a minimum of 2: the book (0) only; at the minimum counts too.
    Exec("UPDATE Products SET P_Quantity = 2 WHERE P_ID = 4");
    Exec("UPDATE Products SET P_Quantity = NULL, P_Minimum = NULL WHERE P_ID = 2");
    TDatabase& database = *db;
    const QString sql = ProductSupplierSql({QStringLiteral("ComName")}, true);
    QStringList codes;
    // Rows are read one at a time by OFFSET until the scalar is NULL past the end.
    for (int i = 0;; ++i) {
        const QVariant code = database.Scalar(QStringLiteral("SELECT P_CODE FROM (") + sql
                                                  + QStringLiteral(") LIMIT 1 OFFSET ?"),
                                              {i});
        if (code.isNull())
            break;
        codes << code.toString();
    }
    EXPECT_EQ(codes, (QStringList{QStringLiteral("BOEK"), QStringLiteral("KABEL"), QStringLiteral("TV")}));
    // ComName comes from supplier contact 1 through P_SUPNR. The TV's p_ordercount is 1: its
    // minimum 2 less its stock 1.
    EXPECT_EQ(database.Scalar(QStringLiteral("SELECT ComName FROM (") + sql + QStringLiteral(") WHERE P_CODE = 'TV'")),
              QStringLiteral("Janssens"));
    EXPECT_EQ(database.Scalar(QStringLiteral("SELECT p_ordercount FROM (") + sql
                              + QStringLiteral(") WHERE P_CODE = 'TV'")).toDouble(),
              1.0);
    // Without the reorder filter, all 4 products are returned.
    EXPECT_EQ(database.Scalar(QStringLiteral("SELECT COUNT(*) FROM (") + ProductSupplierSql({}, false)
                              + QStringLiteral(")")).toInt(),
              4);
}

} // namespace
