#include "mainwindow_fixture.h"

#include "data/dm.h"
#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "data/engine/table.h"
#include "documents/windows/kiezer.h"
#include "documents/windows/productprice.h"
#include "foundation/textfile.h"
#include "foundation/widgets/bledit.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// The products module of the running window: Ctrl+E and the extra menu's "Productprijs"
// price the current product; the supplier button's choice.
class ProductsModuleTest : public ShownMainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        MakeAdministration();
        ASSERT_TRUE(SaveTextLines(DataFolder() + QStringLiteral("EuroConvert.ini"), {QStringLiteral("EUR|1|2|")}));
        WriteSetting(OvraIni(), QStringLiteral("MUNT"), QStringLiteral("EUR"));
        auto db = AdministrationDatabase();
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, ComName) VALUES (900, 'Janssens NV')")));
        ASSERT_TRUE(db->Exec(QStringLiteral(
            "INSERT INTO Products (P_ID, P_CODE, P_NAME, P_CURRENCY, P_PRICE, P_PRICEE, P_SPRICE, P_SPRICEE, P_VAT) "
            "VALUES (801, 'A1', 'Lamp', 'EUR', 4, 4, 5, 5, 21)")));
    }
    void Start()
    {
        ShowStartedWindow();
        // The user types a purchase price of 10 and a margin of 50, then OK.
        window->runProductPrice = [this](TdlProductPrice& dialog) {
            ++dialogs;
            // The dialog runs modal, as for the user; the keys come once it is up. (Over the
            // main window the offscreen platform leaves the keyboard focus behind, so the keys
            // go to the edits themselves; the dialog's own tests walk it with Enter.)
            QTimer::singleShot(0, &dialog, [&dialog] {
                const auto type = [](QLineEdit* edit, const QString& text) {
                    edit->selectAll();
                    QTest::keyClicks(edit, text);
                };
                type(dialog.PurchaseEdit(TdlProductPrice::Side::Currency), QStringLiteral("10"));
                type(dialog.MarginEdit(), QStringLiteral("50"));
                QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
                if (dialog.isVisible())
                    dialog.reject();
            });
            return dialog.exec();
        };
    }
    void ToProducts()
    {
        window->findChild<QToolButton*>(QStringLiteral("btnMenuProducts"))->click();
        ASSERT_EQ(window->CurrentModule(), 6);
        ASSERT_TRUE(window->DataModule()->tabProducts->Locate(QStringLiteral("P_ID"), QVariant(801)));
    }
    QVariantList Product()
    {
        QVariantList row;
        EXPECT_EQ(ReadFirstRow(*window->DataModule()->Database(),
                               QStringLiteral("SELECT P_PRICE, P_SPRICE, P_SPRICEE, P_SUPNR, P_SUPPLIER FROM Products "
                                              "WHERE P_ID = 801"),
                               {}, &row),
                  RowRead::Found);
        return row;
    }

    int dialogs = 0;
};

TEST_F(ProductsModuleTest, CtrlEPricesTheCurrentProductInTheProductsModuleOnly)
{
    Start();
    // The contacts module has no price calculator.
    QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(dialogs, 0);

    ToProducts();
    QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    QVariantList row = Product();
    EXPECT_DOUBLE_EQ(row.value(0).toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(row.value(1).toDouble(), 15.0);
    EXPECT_DOUBLE_EQ(row.value(2).toDouble(), 15.0);
    TTable* products = window->DataModule()->tabProducts;
    EXPECT_EQ(products->State(), TDataSetState::Browse);
    EXPECT_DOUBLE_EQ(products->FieldByName(QStringLiteral("P_SPRICE"))->AsFloat(), 15.0);

    // The extra menu's item is shown in module 6 and is the same command.
    QAction* item = FindMenuAction(window->ExtraMenu(), QStringLiteral("Productprijs"));
    ASSERT_NE(item, nullptr);
    window->ApplyMenuRule(window->ExtraMenu(), 6);
    EXPECT_TRUE(item->isVisible());
    window->runProductPrice = [this](TdlProductPrice& dialog) {
        ++dialogs;
        EXPECT_EQ(dialog.MarginEdit()->text().left(2), QStringLiteral("50"));
        return int(QDialog::Rejected);
    };
    item->trigger();
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(products->State(), TDataSetState::Browse);
    EXPECT_DOUBLE_EQ(Product().value(1).toDouble(), 15.0);
}

TEST_F(ProductsModuleTest, TheSupplierIsChosenAmongTheContacts)
{
    Start();
    ToProducts();
    QString caption;
    window->runChooser = [&caption](TdlKiezer& chooser) {
        caption = chooser.windowTitle();
        QTest::keyClicks(chooser.SearchBox(), QStringLiteral("janss"));
        QTest::mouseClick(chooser.OkButton(), Qt::LeftButton);
        return chooser.Result();
    };
    EXPECT_TRUE(window->ChooseProductSupplier());
    EXPECT_EQ(caption, QStringLiteral("Kies de leverancier voor dit product"));
    EXPECT_TRUE(Said(QStringLiteral("Wilt u <Janssens NV> als leverancier voor dit product gebruiken?")));
    const QVariantList row = Product();
    EXPECT_EQ(row.value(3).toLongLong(), 900);
    EXPECT_EQ(row.value(4).toString(), QStringLiteral("Janssens NV"));
}

} // namespace
