/*
 * Tests counting change in whole cents and splitting it into pieces, the message shown to the
 * cashier, and the dialog in which the amount paid is typed. CountCashChange gives a CashChange,
 * or nothing for a currency without a usable rate. CashChangeText turns that result into the
 * message. The dialog reads its currencies from EuroConvert.ini through a CurrencyBook and shows
 * its text through the message hook, which the dialog fixture catches.
 */
#include "documents/cashchange.h"
#include "documents/windows/getback.h"

#include "common/testfolder.h"
#include "foundation/messages.h"
#include "foundation/numbers.h"
#include "foundation/textfile.h"
#include "foundation/translate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

// Makes a found currency with two decimals, and a rate of 0 makes it a currency without a usable
// rate.
CurrencyRecord Currency(const char* code, double rate)
{
    CurrencyRecord record;
    record.code = QString::fromLatin1(code);
    record.rate = rate;
    record.decimals = 2;
    record.found = true;
    return record;
}

// Writes each piece as count x cents, so 1x5000 is one piece of 50.00, in the order the change
// gives them.
QString Pieces(const CashChange& change)
{
    QStringList text;
    for (const ChangePiece& piece : change.pieces)
        text << QStringLiteral("%1x%2").arg(piece.count).arg(piece.cents);
    return text.join(QLatin1Char(' '));
}

TEST(CashChangeTest, CountedInWholeCents)
{
    const struct
    {
        double due;
        double paid;
        const char* code;
        double rate;
        qint64 change;
        const char* pieces;
    } cases[] = {
        {3.33, 100.00, "EUR", 1.0, 9667, "1x5000 2x2000 1x500 1x100 1x50 1x10 1x5 1x2"},
        {12.34, 20.00, "EUR", 1.0, 766, "1x500 1x200 1x50 1x10 1x5 1x1"},
        {0.10, 0.30, "EUR", 1.0, 20, "1x20"},          // 0.3 - 0.1 is 0.19999... in binary
        {1234.56, 2000.00, "EUR", 1.0, 76544, "1x50000 1x20000 1x5000 1x1000 1x500 2x20 2x2"},
        {24.79, 1000.00, "BEF", 40.3399, 0, ""},       // 1000 BEF is 24.79 EUR: nothing back
        {10.00, 5.00, "EUR", 1.0, -500, ""},           // paid too little: nothing to give
        {0.0, 0.005, "EUR", 1.0, 0, ""},               // a tie rounds to even
        {0.0, 0.015, "EUR", 1.0, 2, "1x2"},
    };
    // For example, 20.00 - 12.34 is 766 cents, counted largest piece first as 500, 200, 50, 10, 5
    // and 1. 1000 BEF at 40.3399 is 24.79 EUR, so nothing is given back. Paying too little gives a
    // negative change and no pieces. A half cent rounds to even, so 0.005 gives 0 and 0.015 gives
    // 2.
    for (const auto& c : cases) {
        const std::optional<CashChange> change = CountCashChange(c.due, c.paid, Currency(c.code, c.rate));
        ASSERT_TRUE(change) << c.due;
        EXPECT_EQ(change->changeCents, c.change) << c.due << " " << c.paid;
        EXPECT_EQ(Pieces(*change), QString::fromLatin1(c.pieces)) << c.due << " " << c.paid;
    }
}

TEST(CashChangeTest, ACurrencyWithoutARateIsRefused)
{
    // A zero rate is refused, and so is a default record that was never found.
    EXPECT_FALSE(CountCashChange(10.0, 20.0, Currency("XXX", 0.0)));
    EXPECT_FALSE(CountCashChange(10.0, 20.0, CurrencyRecord{}));
}

TEST(CashChangeTest, TheMessageAndTheCurrencyOfferedFirst)
{
    ResetTranslations();
    // Language index 1 gives the Dutch texts checked below. The decimal separator comes from
    // DecimalSeparator, so expected amounts are written with a dot that is then replaced.
    SetLanguageIndex(1);
    const std::optional<CashChange> change = CountCashChange(12.34, 20.0, Currency("EUR", 1.0));
    ASSERT_TRUE(change);
    const QString text = CashChangeText(*change);
    const QString separator = DecimalSeparator();
    auto amount = [&](const char* value) { return QString::fromLatin1(value).replace(QLatin1Char('.'), separator); };
    EXPECT_TRUE(text.startsWith(QStringLiteral("Te betalen:      ") + amount("12.34") + QStringLiteral(" EUR\n")
                                + QStringLiteral("Betaald:         ") + amount("20.00") + QStringLiteral(" EUR\n")
                                + QStringLiteral("Terug te geven:  ") + amount("7.66") + QStringLiteral(" EUR\n\n")))
        << text.toStdString();
    const QStringList lines = text.split(QLatin1Char('\n'));
    // The message has four heading lines (due, paid, change and an empty line) and then one line
    // per piece, and 766 cents makes six pieces.
    ASSERT_EQ(lines.size(), 4 + 6);
    // A piece line is the count followed by the piece's value, right-aligned in 15 characters.
    EXPECT_EQ(lines.at(4), QStringLiteral("1") + amount("5.00").rightJustified(15));
    EXPECT_EQ(lines.last(), QStringLiteral("1") + amount("0.01").rightJustified(15));

    EXPECT_EQ(PreferredChangeCurrency(QStringLiteral("BEF"), QStringLiteral("EUR")), QStringLiteral("BEF"));
    EXPECT_EQ(PreferredChangeCurrency(QStringLiteral("EUR"), QStringLiteral("USD")), QStringLiteral("USD"));
}

// The dialog driven with the keys a cashier presses.
class GetBackDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetTranslations();
        SetLanguageIndex(1);
        // There is one line per currency: USD has a decimal comma in its rate, and XXX has a rate
        // of 0, so it can be picked but cannot be used.
        ASSERT_TRUE(SaveTextLines(folder.path() + QStringLiteral("EuroConvert.ini"),
                                  {QStringLiteral("EUR|1|2|"), QStringLiteral("USD|1,1|2|"), QStringLiteral("XXX|0|2|")}));
        // Every message is recorded instead of shown and gets a default answer, so the dialog runs
        // without a user. TearDown clears the hook so it does not outlive this test's list.
        SetMessageHook([this](const MessageRequest& request) {
            messages << request.text;
            return MessageAnswer{};
        });
    }
    void TearDown() override { SetMessageHook(nullptr); }

    TestFolder folder;
    QStringList messages;
};

TEST_F(GetBackDialogTest, TypedAmountGivesTheChangeAndANoRateCurrencyIsRefused)
{
    const CurrencyBook book(folder.path());
    // 3.33 is due, and the USD passed in is the currency already selected in the box.
    TfrmGetBack dialog(3.33, book, QStringLiteral("USD"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.CurrencyBox()->currentText(), QStringLiteral("USD"));

    // A currency without a rate: told, the dialog stays.
    dialog.CurrencyBox()->setCurrentIndex(dialog.CurrencyBox()->findText(QStringLiteral("XXX")));
    dialog.AmountEdit()->setFocus();
    QTest::keyClicks(dialog.AmountEdit(), QStringLiteral("100"));
    QTest::keyClick(dialog.AmountEdit(), Qt::Key_Return);
    // Pressing Return with a currency that has no rate gives exactly one message and leaves the
    // dialog open.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("Munt <XXX> heeft geen bruikbare koers")));
    EXPECT_TRUE(dialog.isVisible());

    // Letters are not taken; euro, 100 paid for 3.33 due.
    messages.clear();
    dialog.CurrencyBox()->setCurrentIndex(dialog.CurrencyBox()->findText(QStringLiteral("EUR")));
    QTest::keyClicks(dialog.AmountEdit(), QStringLiteral("ab"));
    // The edit does not take letters, so its text is still the 100 typed earlier.
    EXPECT_EQ(dialog.AmountEdit()->text(), QStringLiteral("100"));
    QTest::keyClick(dialog.AmountEdit(), Qt::Key_Return);
    ASSERT_EQ(messages.size(), 1);
    const QStringList lines = messages.first().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 4);
    // The third line of the message is the change, 96.67, checked on both sides of its separator.
    // The last line is the smallest piece, one of 0.02.
    EXPECT_TRUE(lines.at(2).contains(QStringLiteral("96")) && lines.at(2).endsWith(QStringLiteral("67 EUR")))
        << lines.at(2).toStdString();
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("1 ")) && lines.last().endsWith(QStringLiteral("02")))
        << lines.last().toStdString();
    // Once the change is shown, the dialog closes as accepted.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
