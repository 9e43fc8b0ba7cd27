/*
 * Drives the product price dialog and the supplier chooser as a user would, sending real keys to
 * whatever has focus. It checks both the widgets and the rows stored in a SQLite products table.
 * EditProductPrice runs a TdlProductPrice on the current row of a TTable and returns whether it
 * stored. The runner passed in shows the dialog, waits until it is active, plays the user's keys
 * and reports the result. The tests cover the margin arithmetic, cancelling, products in another
 * currency, a currency with rate 0, refused input, prices with VAT that cannot be reached without
 * decimals, VAT-inclusive administrations, and the settings and window place that are kept.
 */
#include "documents/windows/kiezer.h"
#include "documents/windows/productprice.h"
#include "documents/windows/supplierchoice.h"

#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "data/engine/table.h"

#include "common/testfolder.h"

#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/numbers.h"
#include "foundation/records.h"
#include "foundation/settingsfile.h"
#include "foundation/translate.h"
#include "foundation/widgets/bledit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

using Side = TdlProductPrice::Side;

QString Dec(const char* text)
{
    // As in the other product tests, an expected number gets the current decimal separator.
    return QString::fromLatin1(text).replace(QLatin1Char('.'), DecimalSeparator());
}

// A user prices products with the keyboard: every key goes where the focus is. The products
// live in a real SQLite file; the currency file knows the euro, the dollar, the franc (no
// decimals) and a currency without a rate.
class ProductPriceDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Settings depend on the program folder, so it points at the temporary folder. TearDown
        // clears it after closing the table and the database.
        SetProgramFolder(home.path());
        SetLanguageIndex(1);
        SetMessageHook([this](const MessageRequest& request) {
            messages << request.text;
            // The reply comes from answer, which a test sets to AskFirst or AskSecond to accept or
            // decline a question.
            return MessageAnswer{answer, QString(), false};
        });
        // XXX has rate 0, which the dialog must handle without producing infinite prices. BEF has
        // no decimals.
        home.write("EuroConvert.ini", "EUR|1|2|\r\nUSD|1,25|2|\r\nBEF|40,3399|0|\r\nXXX|0|2|\r\n");
        QString error;
        // Only admin.sqlite in the temporary folder is opened, with no shared database.
        db = TDatabase::Open(home.file("admin.sqlite"), QString(), &error);
        ASSERT_TRUE(db) << error.toStdString();
        Exec("CREATE TABLE Products (P_ID INTEGER PRIMARY KEY, P_CODE CHAR(20), P_CURRENCY CHAR(5), P_PRICE FLOAT, "
             "P_PRICEE FLOAT, P_SPRICE FLOAT, P_SPRICEE FLOAT, P_VAT FLOAT, P_SUPNR INTEGER, P_SUPPLIER CHAR(100))");
        Exec("CREATE TABLE Adressen (nummer INTEGER PRIMARY KEY, ComName CHAR(100), Place CHAR(40))");
        // An index on ComName gives the supplier chooser its sort column.
        Exec("CREATE INDEX Adressen_iadr5 ON Adressen (ComName COLLATE QCI)");
        Exec("INSERT INTO Products VALUES (1, 'LAMP', 'EUR', 0, 0, 0, 0, 21, NULL, NULL)");
        // TV is the dollar product: purchase 250 dollar and 200 euro, selling 375 and 300,
        // supplier number 12.
        Exec("INSERT INTO Products VALUES (2, 'TV', 'USD', 250, 200, 375, 300, 21, 12, 'Dupont')");
        Exec("INSERT INTO Products VALUES (3, 'RADIO', 'XXX', 50, 40, 100, 80, 21, NULL, NULL)");
        Exec("INSERT INTO Products VALUES (4, 'BOEK', 'BEF', 0, 0, 0, 0, 21, NULL, NULL)");
        for (int i = 1; i <= 30; ++i)
            Exec("INSERT INTO Adressen VALUES (?, ?, 'Gent')", {i, QStringLiteral("Contact %1").arg(i, 2, 10, QLatin1Char('0'))});
        Exec("INSERT INTO Adressen VALUES (40, 'Janssens NV', 'Brugge')");
        products.SetDatabase(db.get());
        products.SetTableName(QStringLiteral("Products"));
        // The dialog works on the table's current row, which On sets.
        ASSERT_TRUE(products.Open());
        setup.mainCurrency = QStringLiteral("EUR");
        setup.currencyFolder = home.path();
        setup.ovraIni = home.file("ovra.ini");
        setup.adminIni = home.file("admin.ini");
    }
    void TearDown() override
    {
        products.Close();
        db.reset();
        SetMessageHook(nullptr);
        SetProgramFolder(QString());
    }

    void Exec(const char* sql, const QVariantList& binds = {})
    {
        ASSERT_TRUE(db->Exec(QString::fromUtf8(sql), binds)) << sql;
    }
    // Reads P_PRICE, P_PRICEE, P_SPRICE, P_SPRICEE, P_VAT, P_SUPNR and P_SUPPLIER in that order,
    // so indices 0 to 6 below follow it.
    QVariantList Row(int id)
    {
        QVariantList row;
        EXPECT_EQ(ReadFirstRow(*db, QStringLiteral("SELECT P_PRICE, P_PRICEE, P_SPRICE, P_SPRICEE, P_VAT, P_SUPNR, "
                                                   "P_SUPPLIER FROM Products WHERE P_ID = ?"),
                               {id}, &row),
                  RowRead::Found);
        return row;
    }
    void On(int id) { ASSERT_TRUE(products.Locate(QStringLiteral("P_ID"), QVariant(id))); }

    static QWidget* Focus() { return QApplication::focusWidget(); }
    // Keys go to the focused widget, and pending events are processed so that updates made in
    // reply are seen by the next check.
    static void Type(const QString& text)
    {
        QTest::keyClicks(Focus(), text);
        QApplication::processEvents();
    }
    static void Key(Qt::Key key)
    {
        QTest::keyClick(Focus(), key);
        QApplication::processEvents();
    }
    // A click on the radio button's circle.
    static void Choose(QRadioButton* choice)
    {
        QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(8, choice->height() / 2));
        QApplication::processEvents();
        EXPECT_TRUE(choice->isChecked()) << choice->objectName().toStdString();
    }
    // Runs the dialog shown and active, with the user's keys.
    bool Price(const std::function<void(TdlProductPrice& dialog)>& user)
    {
        return EditProductPrice(products, setup, nullptr, [&user](TdlProductPrice& dialog) {
            dialog.show();
            dialog.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
            user(dialog);
            if (dialog.isVisible())
                dialog.reject();
            return dialog.result();
        });
    }

    TestFolder home;
    std::unique_ptr<TDatabase> db;
    TTable products;
    ProductPriceSetup setup;
    QStringList messages;
    int answer = AskFirst;
};

TEST_F(ProductPriceDialogTest, APurchasePriceAndMarginTypedGiveTheStoredSellingPrice)
{
    On(1);
    const bool stored = Price([](TdlProductPrice& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Product prijs"));
        // A euro product: one column, the narrow dialog.
        EXPECT_FALSE(dialog.PurchaseEdit(Side::Euro)->isVisible());
        // One column gives the narrow width of 417, and focus starts on the purchase price.
        EXPECT_EQ(dialog.width(), 417);
        EXPECT_EQ(Focus(), dialog.PurchaseEdit(Side::Currency));
        Type(QStringLiteral("10"));
        Key(Qt::Key_Return);
        EXPECT_EQ(Focus(), dialog.VatEdit());
        Key(Qt::Key_Return);
        EXPECT_EQ(Focus(), dialog.MarginEdit());
        Type(QStringLiteral("25"));
        // Purchase 10 with a 25 % margin gives a selling price of 12.50. With VAT that is 12.50 x
        // 1.21 = 15.125, shown as 15.13, with a profit of 2.50 and VAT of 2.63.
        EXPECT_EQ(dialog.SellingEdit(Side::Currency)->text(), Dec("12.50"));
        EXPECT_EQ(dialog.SellingInclusiveEdit(Side::Currency)->text(), Dec("15.13"));
        EXPECT_EQ(dialog.ProfitLabel(Side::Currency)->text(), Dec("2.50"));
        EXPECT_EQ(dialog.VatAmountLabel(Side::Currency)->text(), Dec("2.63"));
        // Enter walks on past the selling price to OK, and Enter there stores.
        Key(Qt::Key_Return);
        EXPECT_EQ(Focus(), dialog.SellingEdit(Side::Currency));
        Key(Qt::Key_Return);
        EXPECT_EQ(Focus(), dialog.OkButton());
        Key(Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_TRUE(stored);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // After storing, the table is back in browse state, not left in edit.
    EXPECT_EQ(products.State(), TDataSetState::Browse);
    const QVariantList row = Row(1);
    EXPECT_DOUBLE_EQ(row.value(0).toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(row.value(1).toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(row.value(2).toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(row.value(3).toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(row.value(4).toDouble(), 21.0);
    // The choices and the place are kept.
    EXPECT_EQ(ReadSetting(setup.ovraIni, QStringLiteral("INPUTBTWIP")), QStringLiteral("TRUE"));
    EXPECT_EQ(SeparatorCount(ReadSetting(setup.adminIni, QStringLiteral("PRODPRICEPOS"))), 4);
}

TEST_F(ProductPriceDialogTest, CancelStoresNothing)
{
    On(2);
    // Both Escape and the Cancel button leave the row untouched. Key_unknown only marks the button
    // case.
    for (const Qt::Key leave : {Qt::Key_Escape, Qt::Key_unknown}) {
        const bool stored = Price([leave](TdlProductPrice& dialog) {
            Type(QStringLiteral("999"));
            if (leave == Qt::Key_Escape)
                Key(Qt::Key_Escape);
            else
                QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
            EXPECT_FALSE(dialog.isVisible());
        });
        EXPECT_FALSE(stored);
        EXPECT_EQ(products.State(), TDataSetState::Browse);
        const QVariantList row = Row(2);
        EXPECT_DOUBLE_EQ(row.value(0).toDouble(), 250.0);
        EXPECT_DOUBLE_EQ(row.value(1).toDouble(), 200.0);
        EXPECT_DOUBLE_EQ(row.value(3).toDouble(), 300.0);
    }
}

TEST_F(ProductPriceDialogTest, AProductInAnotherCurrencyIsPricedInBothColumns)
{
    On(2);
    const bool stored = Price([](TdlProductPrice& dialog) {
        // Two columns widen the dialog to 516. The margin 375 / 250 = 1.5 shows as 50.00.
        EXPECT_EQ(dialog.width(), 516);
        EXPECT_EQ(dialog.ColumnChoice(Side::Currency)->text(), QStringLiteral("USD"));
        // EUROP is missing, so true: the euro column is typed in.
        EXPECT_EQ(Focus(), dialog.PurchaseEdit(Side::Euro));
        EXPECT_EQ(dialog.MarginEdit()->text(), Dec("50.00"));
        EXPECT_TRUE(dialog.PurchaseEdit(Side::Currency)->isReadOnly());
        // 240 euro becomes 240 x 1.25 = 300 dollar. With margin 50, the selling prices are 360
        // euro and 450 dollar.
        Type(QStringLiteral("240"));
        EXPECT_EQ(dialog.PurchaseEdit(Side::Currency)->text(), Dec("300.00"));
        EXPECT_EQ(dialog.SellingEdit(Side::Euro)->text(), Dec("360.00"));
        EXPECT_EQ(dialog.SellingEdit(Side::Currency)->text(), Dec("450.00"));
        // The dollar column, and the selling price typed with VAT.
        Choose(dialog.ColumnChoice(Side::Currency));
        Choose(dialog.IncludingChoice());
        EXPECT_TRUE(dialog.PurchaseEdit(Side::Euro)->isReadOnly());
        EXPECT_TRUE(dialog.SellingEdit(Side::Currency)->isReadOnly());
        QLineEdit* inclusive = dialog.SellingInclusiveEdit(Side::Currency);
        EXPECT_FALSE(inclusive->isReadOnly());
        inclusive->setFocus();
        inclusive->selectAll();
        // 605 with VAT is 605 / 1.21 = 500 dollar net, or 500 / 1.25 = 400 euro, and 500 / 300
        // gives a margin of 66.67.
        Type(QStringLiteral("605"));
        EXPECT_EQ(dialog.SellingEdit(Side::Currency)->text(), Dec("500.00"));
        EXPECT_EQ(dialog.SellingEdit(Side::Euro)->text(), Dec("400.00"));
        EXPECT_EQ(dialog.MarginEdit()->text(), Dec("66.67"));
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(stored);
    const QVariantList row = Row(2);
    EXPECT_DOUBLE_EQ(row.value(0).toDouble(), 300.0);
    EXPECT_DOUBLE_EQ(row.value(1).toDouble(), 240.0);
    EXPECT_DOUBLE_EQ(row.value(2).toDouble(), 500.0);
    EXPECT_DOUBLE_EQ(row.value(3).toDouble(), 400.0);
    // Choosing the dollar column and the price with VAT is saved as FALSE for both INPUTBTWIP and
    // EUROP.
    EXPECT_EQ(ReadSetting(setup.ovraIni, QStringLiteral("INPUTBTWIP")), QStringLiteral("FALSE"));
    EXPECT_EQ(ReadSetting(setup.ovraIni, QStringLiteral("EUROP")), QStringLiteral("FALSE"));

    // The next time the dollar column is where typing starts, at the stored place.
    WriteSetting(setup.adminIni, QStringLiteral("PRODPRICEPOS"), QStringLiteral("77|66|516|300|"));
    Price([](TdlProductPrice& dialog) {
        EXPECT_EQ(Focus(), dialog.PurchaseEdit(Side::Currency));
        EXPECT_EQ(dialog.pos(), QPoint(77, 66));
        EXPECT_TRUE(dialog.IncludingChoice()->isChecked());
    });
}

TEST_F(ProductPriceDialogTest, ACurrencyWithoutRateNeverGivesAnInfiniteOrEmptyPrice)
{
    On(3);
    const bool stored = Price([](TdlProductPrice& dialog) {
        // With rate 0 nothing is converted, so typing 60 dollar leaves the euro purchase at 40.
        Choose(dialog.ColumnChoice(Side::Currency));
        dialog.PurchaseEdit(Side::Currency)->setFocus();
        dialog.PurchaseEdit(Side::Currency)->selectAll();
        Type(QStringLiteral("60"));
        // The euro side keeps its value; nothing shows "inf" or "nan".
        EXPECT_EQ(dialog.PurchaseEdit(Side::Euro)->text(), Dec("40.00"));
        for (const QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
            EXPECT_FALSE(edit->text().contains(QStringLiteral("inf"), Qt::CaseInsensitive)) << edit->objectName().toStdString();
            EXPECT_FALSE(edit->text().contains(QStringLiteral("nan"), Qt::CaseInsensitive)) << edit->objectName().toStdString();
            if (edit->isVisible()) {
                EXPECT_FALSE(edit->text().isEmpty()) << edit->objectName().toStdString();
            }
        }
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(stored);
    // A message naming XXX is given, yet the price is still stored.
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.first().contains(QStringLiteral("XXX"))) << messages.first().toStdString();
    const QVariantList row = Row(3);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(row.value(i).isNull()) << i;
        EXPECT_TRUE(std::isfinite(row.value(i).toDouble())) << i;
    }
    // The 100 % margin (100 / 50) doubles both purchase prices: selling is 120 dollar and 80 euro.
    EXPECT_DOUBLE_EQ(row.value(0).toDouble(), 60.0);
    EXPECT_DOUBLE_EQ(row.value(1).toDouble(), 40.0);
    EXPECT_DOUBLE_EQ(row.value(2).toDouble(), 120.0);
    EXPECT_DOUBLE_EQ(row.value(3).toDouble(), 80.0);
}

TEST_F(ProductPriceDialogTest, BadAmountsAreRefused)
{
    On(1);
    // Purchase 8 and selling 10 give a margin of 25.
    Exec("UPDATE Products SET P_PRICE = 8, P_PRICEE = 8, P_SPRICE = 10, P_SPRICEE = 10 WHERE P_ID = 1");
    const bool stored = Price([this](TdlProductPrice& dialog) {
        // A lone minus clears what follows from it; OK refuses and keeps the dialog.
        Type(QStringLiteral("-"));
        // A lone minus is not a number. What depends on it is blanked while the margin keeps
        // 25.00, and OK refuses with a message and puts focus back on the field.
        EXPECT_EQ(dialog.PurchaseEdit(Side::Currency)->text(), QStringLiteral("-"));
        EXPECT_TRUE(dialog.SellingEdit(Side::Currency)->text().isEmpty());
        EXPECT_EQ(dialog.MarginEdit()->text(), Dec("25.00"));
        EXPECT_TRUE(dialog.ProfitLabel(Side::Currency)->text().isEmpty());
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        EXPECT_EQ(messages, QStringList({QStringLiteral("Bedrag is niet geldig")}));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(Focus(), dialog.PurchaseEdit(Side::Currency));
        // Letters never get in.
        Type(QStringLiteral("x7"));
        // The x is dropped and the 7 is added after the minus.
        EXPECT_EQ(dialog.PurchaseEdit(Side::Currency)->text(), QStringLiteral("-7"));
        dialog.PurchaseEdit(Side::Currency)->selectAll();
        Type(QStringLiteral("8"));
        // 8 with the kept margin of 25 restores 10.00.
        EXPECT_EQ(dialog.SellingEdit(Side::Currency)->text(), Dec("10.00"));

        // A VAT below 0 is refused and set to 0.
        messages.clear();
        dialog.VatEdit()->setFocus();
        dialog.VatEdit()->selectAll();
        Type(QStringLiteral("-6"));
        EXPECT_EQ(messages, QStringList({QStringLiteral("BTW moet groter of gelijk aan 0 zijn!")}));
        // The refused VAT becomes 0, so the price with VAT equals the net 10.00. That 0 is what
        // gets stored.
        EXPECT_EQ(dialog.VatEdit()->text(), QStringLiteral("0"));
        EXPECT_EQ(dialog.SellingInclusiveEdit(Side::Currency)->text(), Dec("10.00"));
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_TRUE(stored);
    EXPECT_DOUBLE_EQ(Row(1).value(4).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(Row(1).value(2).toDouble(), 10.0);
}

TEST_F(ProductPriceDialogTest, AnInclusivePriceThatCannotBeReachedTurnsRed)
{
    // Francs have no decimals: 3 francs with VAT cannot be made of a whole price and its VAT.
    On(4);
    // The same values the dollar test saved after choosing its currency column and the price with
    // VAT.
    WriteSetting(setup.ovraIni, QStringLiteral("INPUTBTWIP"), QStringLiteral("FALSE"));
    WriteSetting(setup.ovraIni, QStringLiteral("EUROP"), QStringLiteral("FALSE"));
    Price([](TdlProductPrice& dialog) {
        QLineEdit* inclusive = dialog.SellingInclusiveEdit(Side::Currency);
        inclusive->setFocus();
        inclusive->selectAll();
        Type(QStringLiteral("3"));
        // With no decimals, a net of 2 gives 2.42 and a net of 3 gives 3.63, which round to 2 and
        // 4. No whole net reaches 3, so the edit turns red and 2 is shown as achievable.
        EXPECT_TRUE(inclusive->styleSheet().contains(QStringLiteral("red")));
        EXPECT_EQ(dialog.AchievableLabel(Side::Currency)->text(), QStringLiteral("Haalbare prijs: 2"));
        Type(QStringLiteral("63"));
        EXPECT_TRUE(inclusive->styleSheet().isEmpty());
        EXPECT_TRUE(dialog.AchievableLabel(Side::Currency)->text().isEmpty());
        // 363 is exactly 300 x 1.21, so the red goes and the net shows as 300, without decimals.
        EXPECT_EQ(dialog.SellingEdit(Side::Currency)->text(), QStringLiteral("300"));
    });
}

TEST_F(ProductPriceDialogTest, AVatInclusiveAdministrationTypesAndStoresPricesWithVat)
{
    // A VAT-inclusive administration stores selling prices with VAT, so P_SPRICE 12.1 is shown
    // unchanged.
    setup.vatInclusive = true;
    On(1);
    Exec("UPDATE Products SET P_PRICE = 5, P_PRICEE = 5, P_SPRICE = 12.1, P_SPRICEE = 12.1 WHERE P_ID = 1");
    const bool stored = Price([](TdlProductPrice& dialog) {
        EXPECT_FALSE(dialog.ExcludingChoice()->isVisible());
        EXPECT_FALSE(dialog.SellingEdit(Side::Currency)->isVisible());
        EXPECT_EQ(dialog.SellingInclusiveEdit(Side::Currency)->text(), Dec("12.10"));
        // 12.10 / 1.21 = 10 net over a purchase of 5 gives a margin of 100.
        EXPECT_EQ(dialog.MarginEdit()->text(), Dec("100.00"));
        for (int i = 0; i < 3; ++i)
            Key(Qt::Key_Return);
        EXPECT_EQ(Focus(), dialog.SellingInclusiveEdit(Side::Currency));
        Type(QStringLiteral("24,20"));
        // 24.20 / 1.21 = 20, over 5, gives 300 %. Two Enters then reach OK and store 24.2 in both
        // selling columns.
        EXPECT_EQ(dialog.MarginEdit()->text(), Dec("300.00"));
        Key(Qt::Key_Return);
        Key(Qt::Key_Return);
    });
    EXPECT_TRUE(stored);
    EXPECT_DOUBLE_EQ(Row(1).value(2).toDouble(), 24.2);
    EXPECT_DOUBLE_EQ(Row(1).value(3).toDouble(), 24.2);
}

TEST_F(ProductPriceDialogTest, TheSupplierIsChosenInTheContactChooser)
{
    On(2);
    QString caption;
    bool newShown = true;
    qint64 openedOn = 0;
    const auto user = [&](TdlKiezer& chooser) {
        caption = chooser.windowTitle();
        newShown = chooser.NewButton()->isVisibleTo(&chooser);
        // The chooser opens on the current supplier, number 12.
        openedOn = chooser.Table()->Field(0)->AsVariant().toLongLong();
        QTest::keyClicks(chooser.SearchBox(), QStringLiteral("jans"));
        QTest::keyClick(chooser.SearchBox(), Qt::Key_Down);
        QTest::keyClick(chooser.Grid(), Qt::Key_Return);
        return chooser.Result();
    };
    // Declining the question that names the chosen contact keeps supplier 12 and returns false.
    answer = AskSecond;
    EXPECT_FALSE(ChooseSupplier(products, *db, home.path(), nullptr, user));
    EXPECT_EQ(caption, QStringLiteral("Kies de leverancier voor dit product"));
    EXPECT_FALSE(newShown);
    EXPECT_EQ(openedOn, 12);
    EXPECT_EQ(messages, QStringList({QStringLiteral("Wilt u <Janssens NV> als leverancier voor dit product gebruiken?")}));
    EXPECT_EQ(Row(2).value(5).toLongLong(), 12);

    answer = AskFirst;
    // Accepting stores both the number 40 and the name.
    EXPECT_TRUE(ChooseSupplier(products, *db, home.path(), nullptr, user));
    EXPECT_EQ(Row(2).value(5).toLongLong(), 40);
    EXPECT_EQ(Row(2).value(6).toString(), QStringLiteral("Janssens NV"));
}

} // namespace
