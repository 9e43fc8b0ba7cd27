/*
 * Checks the arithmetic that changes a document's total and the dialog that drives it: the
 * discount needed to move a net total, net and gross totals scaled by a factor, rescaling every
 * line so the net reaches a target, and how the change-total dialog turns one typed total into the
 * other and refuses what it cannot apply. Each test starts from the same TFactuur loaded in SetUp,
 * with euro rates from a currency file in a temporary folder. A hook records the text of every
 * message.
 */
#include "documents/invoicetotals.h"

#include "common/testfolder.h"
#include "documents/factuur.h"
#include "documents/windows/changeinvtotal.h"
#include "foundation/messages.h"
#include "foundation/textfile.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

namespace {

// Builds a line whose product text is fixed to "x". Amount is the quantity, price and euro are the
// unit prices in the document currency and in euro, and discount is a percentage that defaults to
// none.
LineRow Row(double amount, double price, double euro, double vat, double discount = 0.0)
{
    LineRow row;
    row.FL_AMOUNT = amount;
    row.FL_PRODUCT = QStringLiteral("x");
    row.FL_PRICE = price;
    row.FL_EURO = euro;
    row.FL_VAT = vat;
    row.FL_Discount = discount;
    return row;
}

// A euro document without a store: 2 x 100 at 21 % with 50 % off, 1 x 50 at 6 %; 10 % on the
// document.
class InvoiceTotalsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Written before the document is made, because setup.currencyFolder names this folder.
        ASSERT_TRUE(SaveTextLines(folder.file(QStringLiteral("EuroConvert.ini")),
                                  {QStringLiteral("EUR|1|2|"), QStringLiteral("USD|2|2|")}));
        // Every message is recorded in said and answered with AskFirst, so nothing waits on a
        // user. TearDown removes the hook again.
        SetMessageHook([this](const MessageRequest& request) {
            said << request.text;
            return MessageAnswer{AskFirst, QString(), false};
        });
        FactuurSetup setup;
        setup.currencyFolder = folder.path();
        setup.mainCurrency = QStringLiteral("EUR");
        factuur = std::make_unique<TFactuur>(nullptr, setup, [this](const QString& text) { said << text; });
        DocumentHeader header;
        header.F_ID = 1;
        header.F_CURRENCY = QStringLiteral("EUR");
        header.F_DISCOUNT = 10.0;
        factuur->LoadLines(header, {Row(2, 100, 100, 21, 50), Row(1, 50, 50, 6)});
        factuur->ShowLines(true);
    }
    void TearDown() override { SetMessageHook(nullptr); }

    TestFolder folder;
    std::unique_ptr<TFactuur> factuur;
    QStringList said;
};

TEST_F(InvoiceTotalsTest, TheNeededDiscountAndTheScaledTotals)
{
    const DocumentTotals& totals = factuur->Totals();
    EXPECT_DOUBLE_EQ(totals.net, 135.0);   // (100 + 50) x 0.9
    // Back to the base of 150 and down to 120: 20 % off.
    EXPECT_NEAR(NeededDiscount(135.0, 10.0, 120.0), 20.0, 1e-9);
    // A net of 0 gives no base to work back from, so the needed discount is 0 whatever the target.
    EXPECT_DOUBLE_EQ(NeededDiscount(0.0, 10.0, 50.0), 0.0);
    // With a current discount of 100, the expected 50 equals 1 - 67.5 / 135: the net itself serves
    // as the base.
    EXPECT_NEAR(NeededDiscount(135.0, 100.0, 67.5), 50.0, 1e-9);
    // Scaling by 2 doubles the net, 135 x 2 = 270. The gross keeps each line's VAT: 0.9 x (121 +
    // 53) = 156.6.
    EXPECT_NEAR(ScaledNet(*factuur, 2.0), 270.0, 1e-9);
    EXPECT_NEAR(ScaledGross(*factuur, 1.0), 0.9 * (100 * 1.21 + 50 * 1.06), 1e-9);
}

TEST_F(InvoiceTotalsTest, ScalingTheLinesReachesTheNewNetTotal)
{
    ASSERT_TRUE(ScaleLinesToNet(*factuur, 135.0, 270.0));
    EXPECT_NEAR(factuur->Totals().net, 270.0, 0.005);
    EXPECT_NEAR(factuur->Line(0).Number(LF_NETEURO, 0), 200.0, 1e-9);
    EXPECT_NEAR(factuur->Line(0).Number(LF_GROSS, 0), 242.0, 1e-9);
    // Nothing leads from a total of 0 to an amount: refused, nothing changed.
    const LineRecord before = factuur->Line(1);
    EXPECT_FALSE(ScaleLinesToNet(*factuur, 0.0, 100.0));
    EXPECT_EQ(factuur->Line(1), before);
}

TEST_F(InvoiceTotalsTest, TheDialogFollowsEitherTotalAndRefusesWhatCannotBeDone)
{
    TdlChangeInvTotal dialog(*factuur, 135.0, factuur->Totals().gross, 10.0, QStringLiteral("EUR"));
    dialog.NetEdit()->clear();
    QTest::keyClicks(dialog.NetEdit(), QStringLiteral("270"));
    // Typing 270 in the net edit rewrites the gross by the same factor. The discount label shows 1
    // - 270 / 150 = -80 %.
    EXPECT_DOUBLE_EQ(dialog.GrossEdit()->text().toDouble(), 2 * factuur->Totals().gross);
    EXPECT_TRUE(dialog.DiscountLabel()->text().contains(QStringLiteral("-80")));

    // A higher total cannot be a discount.
    dialog.DiscountChoice()->setChecked(true);
    // With the discount option chosen, a negative discount leaves the dialog rejected and says
    // why.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(said.contains(QStringLiteral("Korting is negatief! Gebruik factuurlijnen aanpassen.")));

    dialog.NetEdit()->setText(QStringLiteral("abc"));
    dialog.accept();
    EXPECT_TRUE(said.contains(QStringLiteral("Bedrag is niet geldig")));

    dialog.GrossEdit()->clear();
    QTest::keyClicks(dialog.GrossEdit(), QString::number(factuur->Totals().gross / 2, 'f', 4));
    // Half the gross maps back to half the net, 67.5. Accepting then needs a discount of 1 - 67.5
    // / 150 = 55 %.
    EXPECT_NEAR(dialog.NewNet(), 67.5, 0.01);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_NEAR(dialog.Discount(), 55.0, 0.01);

    // A dialog opened on zero totals refuses any new total, with exactly one message.
    TdlChangeInvTotal empty(*factuur, 0.0, 0.0, 0.0, QStringLiteral("EUR"));
    empty.NetEdit()->setText(QStringLiteral("100"));
    empty.GrossEdit()->setText(QStringLiteral("121"));
    said.clear();
    empty.accept();
    EXPECT_EQ(empty.result(), QDialog::Rejected);
    EXPECT_EQ(said.size(), 1);
}

} // namespace
