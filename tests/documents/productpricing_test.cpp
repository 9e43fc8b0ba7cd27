/*
 * Tests the link between the price calculator and the product record. It covers finding a price
 * column and its euro twin for a card field, taking a product's rate and decimals from the
 * currency file, and rounding amounts for storage. It also covers keeping the dialog's choices and
 * place in settings files, and reading, posting and choosing a supplier on a products table in a
 * real SQLite file. The record tests answer questions through a message hook, refuse posts through
 * BeforePost handlers, and then read the file back with SQL to see what was written.
 */
#include "documents/currency.h"
#include "documents/productpricing.h"
#include "documents/supplierchoice.h"

#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "data/engine/table.h"

#include "common/testfolder.h"

#include "foundation/messages.h"
#include "foundation/settingsfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using Calculator = ProductPriceCalculator;

TEST(ProductPricing, TheCardFieldNamesThePriceField)
{
    // The euro twin of a price column is its name plus E, matched without regard to case, so
    // PRIJS2 pairs with prijs2e.
    const QStringList columns = {"P_ID", "P_PRICE", "P_PRICEE", "P_SPRICE", "P_SPRICEE", "PRIJS2", "prijs2e"};
    const struct
    {
        const char* cardField;
        const char* priceField;
    } cases[] = {
        {"P_SPRICE", "P_SPRICE"},   // the price itself: its twin exists
        {"P_SPRICEE", "P_SPRICE"},  // the euro twin's button
        {"PRIJS2", "PRIJS2"},       // a price field the user added, twin in lower case
        {"PRIJS2E", "PRIJS2"},
        {"P_PRICE", "P_SPRICE"},    // the purchase price opens the selling price
        {"p_price", "P_SPRICE"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalculatorPriceField(QString::fromLatin1(c.cardField), columns), QString::fromLatin1(c.priceField))
            << c.cardField;

    // PriceColumnsOf accepts a field only when its twin exists. It returns both names as spelled
    // in the columns list, not as typed.
    const auto found = PriceColumnsOf(QStringLiteral("p_sprice"), columns);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->price, QStringLiteral("P_SPRICE"));
    EXPECT_EQ(found->priceEuro, QStringLiteral("P_SPRICEE"));
    EXPECT_EQ(PriceColumnsOf(QStringLiteral("PRIJS2"), columns)->priceEuro, QStringLiteral("prijs2e"));
    EXPECT_FALSE(PriceColumnsOf(QStringLiteral("P_NAME"), columns));
    EXPECT_FALSE(PriceColumnsOf(QStringLiteral("P_PRICEE"), columns));  // no P_PRICEEE
}

TEST(ProductPricing, TheCurrencyColumnsFollowTheCurrencyFile)
{
    TestFolder folder;
    // Each record is code|rate|decimals| with CRLF line ends. The BEF rate is written with a
    // decimal comma and still reads as 40.3399.
    folder.write("EuroConvert.ini", "EUR|1|2|\r\nBEF|40,3399|0|\r\nUSD|1.2|3|\r\nXXX|0|2|\r\nYEN|130||\r\n");
    const CurrencyBook book(folder.path(), [](const QString&) {});
    const struct
    {
        const char* product;
        const char* main;
        bool euroShown;
        double rate;
        int decimals;
        bool noRate;
    } cases[] = {
        {"EUR", "BEF", false, 1.0, 2, false},
        {"", "EUR", false, 1.0, 2, false},      // no currency: the main one
        {"BEF", "EUR", true, 40.3399, 0, false},
        {"USD", "EUR", true, 1.2, 3, false},
        {"YEN", "EUR", true, 130.0, 2, false},  // decimals missing: 2
        {"XXX", "EUR", true, 0.0, 2, true},     // a rate of 0 converts nothing
        {"ABC", "BEF", true, 40.3399, 0, false},// unknown: the main currency's record
    };
    for (const auto& c : cases) {
        bool noRate = false;
        // noRate is set only for the XXX rate of 0. Every case expects 2 euro decimals, whatever
        // the currency's own decimals.
        const ProductPriceCurrency currency =
            PriceCurrencyOf(QString::fromLatin1(c.product), QString::fromLatin1(c.main), book, &noRate);
        EXPECT_EQ(currency.euroShown, c.euroShown) << c.product;
        EXPECT_DOUBLE_EQ(currency.rate, c.rate) << c.product;
        EXPECT_EQ(currency.decimals, c.decimals) << c.product;
        EXPECT_EQ(currency.euroDecimals, 2) << c.product;
        EXPECT_EQ(noRate, c.noRate) << c.product;
    }
}

TEST(ProductPricing, StoredAmountsAreTheShownOnes)
{
    // A franc product: 0 decimals in francs, 2 in euro.
    ProductPriceCurrency bef;
    bef.code = QStringLiteral("BEF");
    bef.euroShown = true;
    bef.rate = 40.3399;
    bef.decimals = 0;
    // Purchase 10 euro is 403.399 francs, stored as 403. A margin of 33.333 gives 13.3333 euro,
    // stored as 13.33, and about 537.86 francs, stored as 538. Including VAT, 13.3333 × 1.21 ≈
    // 16.133 is stored as 16.13.
    Calculator c(bef.rate, 0, 2);
    c.Load({0.0, 0.0}, 21.0, {0.0, 0.0}, false);
    c.SetPurchase(Calculator::Euro, 10.0);
    c.SetMargin(33.333);
    const StoredProductPrices excluding = PricesToStore(c, bef, false);
    EXPECT_DOUBLE_EQ(excluding.purchase.currency, 403.0);
    EXPECT_DOUBLE_EQ(excluding.purchase.euro, 10.0);
    EXPECT_DOUBLE_EQ(excluding.selling.currency, 538.0);
    EXPECT_DOUBLE_EQ(excluding.selling.euro, 13.33);
    EXPECT_DOUBLE_EQ(excluding.vat, 21.0);
    const StoredProductPrices including = PricesToStore(c, bef, true);
    EXPECT_DOUBLE_EQ(including.selling.euro, 16.13);

    // A euro product has one column: both fields get its price.
    ProductPriceCurrency euro;
    euro.code = QStringLiteral("EUR");
    Calculator e(1.0, 2, 2);
    // The loaded euro sides (3 and 1) differ from the currency sides. A EUR product stores its
    // currency side in both fields, so 7.499 rounds to 7.50 and the purchase euro becomes 4.
    e.Load({4.0, 3.0}, 6.0, {5.0, 1.0}, false);
    e.SetSellingExclusive(Calculator::Currency, 7.499);
    const StoredProductPrices one = PricesToStore(e, euro, false);
    EXPECT_DOUBLE_EQ(one.selling.currency, 7.5);
    EXPECT_DOUBLE_EQ(one.selling.euro, 7.5);
    EXPECT_DOUBLE_EQ(one.purchase.euro, 4.0);
}

TEST(ProductPricing, AStoredVatBelowZeroGivesNoInfinitePrice)
{
    Calculator c(1.0, 2, 2);
    // A stored VAT of -100 would divide the inclusive 10 by 1 + (-1) = 0. It is read as 0 instead,
    // so the price stays 10.
    c.Load({5.0, 5.0}, -100.0, {10.0, 10.0}, true);
    EXPECT_DOUBLE_EQ(c.Vat(), 0.0);
    EXPECT_DOUBLE_EQ(c.Selling().euro, 10.0);
    EXPECT_TRUE(std::isfinite(c.Margin()));
}

TEST(ProductPricing, ChoicesAndPlaceAreKeptBetweenRuns)
{
    TestFolder folder;
    const QString ovra = folder.file("ovra.ini");
    const QString admin = folder.file("admin.ini");
    // Missing keys read as true; no place yet.
    EXPECT_TRUE(ReadProductPriceChoices(ovra).excludingVat);
    EXPECT_TRUE(ReadProductPriceChoices(ovra).euro);
    EXPECT_FALSE(ReadProductPricePlace(admin));

    // The choices are written as the words TRUE and FALSE under INPUTBTWIP and EUROP.
    SaveProductPriceChoices(ovra, {false, true});
    EXPECT_EQ(ReadSetting(ovra, QStringLiteral("INPUTBTWIP")), QStringLiteral("FALSE"));
    EXPECT_EQ(ReadSetting(ovra, QStringLiteral("EUROP")), QStringLiteral("TRUE"));
    EXPECT_FALSE(ReadProductPriceChoices(ovra).excludingVat);

    // The place is written as x|y|width|height| with a trailing separator. Too few parts or any
    // non-number part reads back as no place.
    SaveProductPricePlace(admin, QRect(120, 80, 516, 300));
    EXPECT_EQ(ReadSetting(admin, QStringLiteral("PRODPRICEPOS")), QStringLiteral("120|80|516|300|"));
    EXPECT_EQ(ReadProductPricePlace(admin), QRect(120, 80, 516, 300));
    for (const char* damaged : {"120|80|", "a|b|c|d|", "1|2|3|x|"}) {
        WriteSetting(admin, QStringLiteral("PRODPRICEPOS"), QString::fromLatin1(damaged));
        EXPECT_FALSE(ReadProductPricePlace(admin)) << damaged;
    }
}

// A products table and contacts in a real SQLite file.
class ProductRecordTest : public ::testing::Test
{
protected:
    // The only product is in USD: purchase 12/10, selling NULL in currency and 15 in euro, VAT 21
    // and supplier contact 7. Contact 8 exists to be chosen later.
    void SetUp() override
    {
        QString error;
        db = TDatabase::Open(folder.file("admin.sqlite"), QString(), &error);
        ASSERT_TRUE(db) << error.toStdString();
        ASSERT_TRUE(db->Exec(QStringLiteral(
            "CREATE TABLE Products (P_ID INTEGER PRIMARY KEY, P_CODE CHAR(20), P_CURRENCY CHAR(5), P_PRICE FLOAT, "
            "P_PRICEE FLOAT, P_SPRICE FLOAT, P_SPRICEE FLOAT, P_VAT FLOAT, P_SUPNR INTEGER, P_SUPPLIER CHAR(100))")));
        ASSERT_TRUE(db->Exec(QStringLiteral("CREATE TABLE Adressen (nummer INTEGER PRIMARY KEY, ComName CHAR(100))")));
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Products VALUES (1, 'LAMP', 'USD', 12, 10, NULL, 15, 21, 7, "
                                            "'Oude leverancier')")));
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen VALUES (7, 'Oude leverancier'), (8, 'Janssens NV')")));
        products.SetDatabase(db.get());
        products.SetTableName(QStringLiteral("Products"));
        ASSERT_TRUE(products.Open());
        // Each message is recorded in asked and answered with the current answer field, so a test
        // sets answer before the call that asks.
        SetMessageHook([this](const MessageRequest& request) {
            asked << request.text;
            return MessageAnswer{answer, QString(), false};
        });
    }
    void TearDown() override
    {
        // The hook captures this, so it is removed before the fixture goes away.
        SetMessageHook(nullptr);
        products.Close();
    }
    QVariantList Row(const char* sql)
    {
        QVariantList row;
        // Reading the file directly shows only what was posted.
        EXPECT_EQ(ReadFirstRow(*db, QString::fromLatin1(sql), {}, &row), RowRead::Found);
        return row;
    }

    TestFolder folder;
    std::unique_ptr<TDatabase> db;
    TTable products;
    QStringList asked;
    int answer = AskFirst;
};

TEST_F(ProductRecordTest, PricesAreReadAndPostedOnce)
{
    ProductPriceCurrency usd;
    usd.code = QStringLiteral("USD");
    usd.euroShown = true;
    usd.rate = 1.2;
    const ProductPriceColumns columns{QStringLiteral("P_SPRICE"), QStringLiteral("P_SPRICEE")};
    // The NULL selling currency reads as 0 while euro is 15. The margin of 50 comes from the euro
    // side, 15 / 10.
    Calculator c = LoadProductPrices(products, columns, usd, false);
    EXPECT_DOUBLE_EQ(c.Purchase().currency, 12.0);
    EXPECT_DOUBLE_EQ(c.Purchase().euro, 10.0);
    EXPECT_DOUBLE_EQ(c.Selling().currency, 0.0);  // null reads as 0
    EXPECT_DOUBLE_EQ(c.Selling().euro, 15.0);
    EXPECT_DOUBLE_EQ(c.Margin(), 50.0);

    // A euro purchase of 20 at rate 1.2 is 24 dollars. The 50% margin makes the selling price 30
    // euro, or 36 dollars.
    c.SetPurchase(Calculator::Euro, 20.0);
    int posts = 0;
    // Counting AfterPost calls shows that all five columns go in one post.
    products.AfterPost = [&posts](TDataSet&) { ++posts; };
    QString error;
    ASSERT_TRUE(StoreProductPrices(products, columns, PricesToStore(c, usd, false), &error)) << error.toStdString();
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(products.State(), TDataSetState::Browse);
    const QVariantList row = Row("SELECT P_PRICE, P_PRICEE, P_SPRICE, P_SPRICEE, P_VAT FROM Products");
    EXPECT_DOUBLE_EQ(row.value(0).toDouble(), 24.0);
    EXPECT_DOUBLE_EQ(row.value(1).toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(row.value(2).toDouble(), 36.0);
    EXPECT_DOUBLE_EQ(row.value(3).toDouble(), 30.0);
    EXPECT_DOUBLE_EQ(row.value(4).toDouble(), 21.0);

    // A refused post stores nothing and keeps the record in edit for another try.
    products.BeforePost = [](TDataSet& data) { data.Abort(QStringLiteral("busy")); };
    StoredProductPrices prices = PricesToStore(c, usd, false);
    prices.vat = 6.0;
    EXPECT_FALSE(StoreProductPrices(products, columns, prices, &error));
    EXPECT_EQ(products.State(), TDataSetState::Edit);
    EXPECT_DOUBLE_EQ(Row("SELECT P_VAT FROM Products").value(0).toDouble(), 21.0);
    products.Cancel();
    // An amount that is no number is never written.
    products.BeforePost = nullptr;
    prices.selling.euro = std::nan("");
    EXPECT_FALSE(StoreProductPrices(products, columns, prices, &error));
    EXPECT_DOUBLE_EQ(Row("SELECT P_SPRICEE FROM Products").value(0).toDouble(), 30.0);
}

TEST_F(ProductRecordTest, TheChosenSupplierIsConfirmedAndPosted)
{
    qint64 openedAt = -1;
    // choose(n) makes a picker that records the supplier number it was opened with and returns n
    // as the picked contact.
    const auto choose = [&openedAt](qint64 chosen) {
        return [&openedAt, chosen](qint64 current) {
            openedAt = current;
            return chosen;
        };
    };
    // Nee: nothing changes.
    answer = AskSecond;
    // The picker opens at the stored supplier 7. The question names contact 8, and the second
    // answer leaves P_SUPNR at 7.
    EXPECT_FALSE(ChooseProductSupplier(products, *db, choose(8)));
    EXPECT_EQ(openedAt, 7);
    EXPECT_EQ(asked, QStringList({QStringLiteral("Wilt u <Janssens NV> als leverancier voor dit product gebruiken?")}));
    EXPECT_EQ(Row("SELECT P_SUPNR FROM Products").value(0).toLongLong(), 7);

    // Cancelled or an unknown contact: no question.
    asked.clear();
    answer = AskFirst;
    // 0, -1 and a number with no contact row all return false without a question.
    for (const qint64 none : {qint64(0), qint64(-1), qint64(99)})
        EXPECT_FALSE(ChooseProductSupplier(products, *db, choose(none)));
    EXPECT_TRUE(asked.isEmpty());

    // The first answer stores both the contact number and its name, and the record is back in
    // browse.
    EXPECT_TRUE(ChooseProductSupplier(products, *db, choose(8)));
    const QVariantList row = Row("SELECT P_SUPNR, P_SUPPLIER FROM Products");
    EXPECT_EQ(row.value(0).toLongLong(), 8);
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("Janssens NV"));
    EXPECT_EQ(products.State(), TDataSetState::Browse);

    // A refused post is told and leaves nothing half done.
    asked.clear();
    products.BeforePost = [](TDataSet& data) { data.Abort(QStringLiteral("vergrendeld")); };
    // The picker now opens at 8, the supplier just stored. asked holds the question and then the
    // failure message, and 8 remains in the file.
    EXPECT_FALSE(ChooseProductSupplier(products, *db, choose(7)));
    EXPECT_EQ(openedAt, 8);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked.at(1).startsWith(QStringLiteral("Het product is niet opgeslagen:")));
    EXPECT_EQ(products.State(), TDataSetState::Browse);
    EXPECT_EQ(Row("SELECT P_SUPNR FROM Products").value(0).toLongLong(), 8);
}

} // namespace
