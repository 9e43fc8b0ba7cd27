/*
 * Drives the rate dialog TdlChangeRates and the rate page TRatesPanel with the keys and clicks a
 * user makes, in Dutch (language index 1). A message hook records every message text and answers
 * with the fixture's answer field. The panel loads EuroConvert.ini from a test folder, keeps its
 * edits in memory, and writes the file only on Save. WithDialog arms a zero-delay timer before the
 * action runs, so the modal dialog the action opens can be typed into and closed from within its
 * own event loop.
 */
#include "documents/windows/changerates.h"
#include "documents/windows/ratespanel.h"

#include "common/testfolder.h"
#include "ratesserver.h"

#include "foundation/dates.h"
#include "foundation/messages.h"
#include "foundation/translate.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Lines are code|rate|decimals|date. EUR and BEF have an empty date and USD has one; the panels
// below treat BEF as the main currency.
const QByteArray kRates = "EUR|1|2|\r\nBEF|40,3399|0|\r\nUSD|1,1|2|01/01/2026\r\n";

// Cells are joined with "|" and rows with spaces, so an expected grid reads like the file's lines;
// an empty date cell leaves a trailing "|", as in "EUR|1|2|".
std::string GridRows(const QTableWidget* grid)
{
    QStringList rows;
    for (int row = 0; row < grid->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < grid->columnCount(); ++column)
            cells << grid->item(row, column)->text();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char(' ')).toStdString();
}

// Converts a QString for comparison with the std::string that GridRows returns.
std::string Text(const QString& text)
{
    return text.toStdString();
}

// The rate dialog and the rate page's actions, driven with the keys a user presses.
class RatesPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Translations are reset and language 1 is chosen so titles and messages are the Dutch
        // texts the tests expect.
        ResetTranslations();
        SetLanguageIndex(1);
        folder.write(QStringLiteral("EuroConvert.ini"), kRates);
        // No message box is shown: each text is collected in messages and the reply is whatever
        // answer holds, so a test sets answer before an action that asks.
        SetMessageHook([this](const MessageRequest& request) {
            messages << request.text;
            return MessageAnswer{answer, QString(), false};
        });
    }
    // Clears the hook so the lambda, which captures this, is not called after the fixture is gone.
    void TearDown() override { SetMessageHook(nullptr); }

    // Runs the action; the rate dialog it opens gets typed into by `type`, then Return.
    void WithDialog(const std::function<void()>& action, const std::function<void(TdlChangeRates*)>& type)
    {
        bool seen = false;
        // When the action opens the dialog modally, this timer fires inside that dialog's event
        // loop and finds the dialog as the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TdlChangeRates*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seen = true;
            type(dialog);
            // Offscreen the dialog is not the active window: its own focus widget gets the key.
            QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : static_cast<QWidget*>(dialog), Qt::Key_Return);
            // A refused Return leaves the dialog open; rejecting it ends the modal loop so the
            // action returns instead of waiting forever.
            if (dialog->isVisible())   // refused: leave it
                dialog->reject();
        });
        action();
        // Fails when the action opened no modal dialog; the ASSERT inside the timer only leaves
        // the lambda.
        EXPECT_TRUE(seen);
    }

    // Select-all plus Backspace clears any old text, so the keys replace it rather than append to
    // it; empty keys leave the field empty.
    static void Retype(QLineEdit* edit, const QString& keys)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, keys);
    }

    TestFolder folder;
    QStringList messages;
    // AskFirst is the "Ja" answer and AskSecond the "Nee" answer, judging by the replace test
    // below.
    int answer = AskFirst;
};

TEST_F(RatesPanelTest, TheDialogTakesDecimalRatesAndWantsEveryField)
{
    // Empty code, rate "0" and 2 decimals; the last argument true leaves the code editable, while
    // false makes it read-only, as the end of this test checks.
    TdlChangeRates dialog(QString(), QStringLiteral("0"), QStringLiteral("2"), true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Wisselkoers wijzigen"));

    // Empty code: refused, the dialog stays.
    QTest::keyClick(dialog.CodeEdit(), Qt::Key_Return);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Niet alle gegevens zijn ingevoerd")});
    EXPECT_TRUE(dialog.isVisible());

    // A "|" cannot be typed into the code; letters, a second separator or a sign not into the rate.
    QTest::keyClicks(dialog.CodeEdit(), QStringLiteral("U|SD"));
    EXPECT_EQ(dialog.CodeEdit()->text(), QStringLiteral("USD"));
    // Trace: "-" and "a" are dropped, "1", ".", "0" are kept, then "," and the second "." are
    // dropped as extra separators, leaving "1.0823".
    Retype(dialog.RateEdit(), QStringLiteral("-1a.0,8.23"));
    EXPECT_EQ(dialog.RateEdit()->text(), QStringLiteral("1.0823"));
    // Decimals take digits only: "x" and "," are dropped, so "x3,5" becomes "35".
    Retype(dialog.DecimalsEdit(), QStringLiteral("x3,5"));
    EXPECT_EQ(dialog.DecimalsEdit()->text(), QStringLiteral("35"));

    // Each empty field is refused in turn.
    const struct
    {
        QLineEdit* edit;
        const char* value;
    } fields[] = {{dialog.RateEdit(), "1.0823"}, {dialog.DecimalsEdit(), "2"}};
    // Each field is emptied, must draw exactly one message on Return, and is then restored so the
    // next check finds only its own field empty.
    for (const auto& field : fields) {
        messages.clear();
        Retype(field.edit, QString());
        QTest::keyClick(field.edit, Qt::Key_Return);
        EXPECT_EQ(messages.size(), 1) << field.value;
        EXPECT_TRUE(dialog.isVisible());
        Retype(field.edit, QString::fromLatin1(field.value));
    }
    // A lone separator is no rate.
    messages.clear();
    // A lone comma can be typed but is refused on Return.
    Retype(dialog.RateEdit(), QStringLiteral(","));
    QTest::keyClick(dialog.RateEdit(), Qt::Key_Return);
    EXPECT_EQ(messages.size(), 1);

    messages.clear();
    Retype(dialog.RateEdit(), QStringLiteral("1.0823"));
    QTest::keyClick(dialog.RateEdit(), Qt::Key_Return);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Code(), QStringLiteral("USD"));
    // The rate comes back with a decimal comma, "1.0823" giving "1,0823".
    EXPECT_EQ(dialog.Rate(), QStringLiteral("1,0823"));
    EXPECT_EQ(dialog.Decimals(), QStringLiteral("2"));

    TdlChangeRates change(QStringLiteral("USD"), QStringLiteral("1,1"), QStringLiteral("2"), false);
    EXPECT_TRUE(change.CodeEdit()->isReadOnly());
}

TEST_F(RatesPanelTest, AddChangeAndRemoveThroughTheButtons)
{
    TRatesPanel panel(folder.path(), QStringLiteral("BEF"));
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QTableWidget* grid = panel.Grid();
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Koers"));
    EXPECT_EQ(GridRows(grid), "EUR|1|2| BEF|40,3399|0| USD|1,1|2|01/01/2026");
    const QString today = DateTextOf(QDate::currentDate());

    // A new currency: code, rate with a decimal point, the offered 2 decimals.
    WithDialog([&] { QTest::mouseClick(panel.AddButton(), Qt::LeftButton); },
               [](TdlChangeRates* dialog) {
                   EXPECT_EQ(dialog->RateEdit()->text(), QStringLiteral("0"));
                   EXPECT_EQ(dialog->DecimalsEdit()->text(), QStringLiteral("2"));
                   QTest::keyClicks(dialog->CodeEdit(), QStringLiteral("CHF"));
                   Retype(dialog->RateEdit(), QStringLiteral("0.9401"));
               });
    // The new currency is appended as the last row, with today's date, and becomes the current
    // row, 3.
    EXPECT_EQ(GridRows(grid), Text(QStringLiteral("EUR|1|2| BEF|40,3399|0| USD|1,1|2|01/01/2026 CHF|0,9401|2|%1").arg(today)));
    EXPECT_EQ(grid->currentRow(), 3);

    // An existing code: asked; "Nee" keeps the rate, "Ja" replaces it in place.
    for (const int said : {AskSecond, AskFirst}) {
        answer = said;
        messages.clear();
        WithDialog([&] { QTest::mouseClick(panel.AddButton(), Qt::LeftButton); },
                   [](TdlChangeRates* dialog) {
                       QTest::keyClicks(dialog->CodeEdit(), QStringLiteral("USD"));
                       Retype(dialog->RateEdit(), QStringLiteral("1,0823"));
                       Retype(dialog->DecimalsEdit(), QStringLiteral("3"));
                   });
        EXPECT_EQ(messages, QStringList{QStringLiteral("Munt bestaat al. Koersen voor deze munt aanpassen?")});
    }
    EXPECT_EQ(panel.Rates().At(2), (CurrencyRate{QStringLiteral("USD"), QStringLiteral("1,0823"), QStringLiteral("3"), today}));
    EXPECT_EQ(grid->rowCount(), 4);

    // Changing the current row: the code is read-only.
    grid->setCurrentCell(1, 0);
    WithDialog([&] { QTest::mouseClick(panel.ChangeButton(), Qt::LeftButton); },
               [](TdlChangeRates* dialog) {
                   EXPECT_TRUE(dialog->CodeEdit()->isReadOnly());
                   EXPECT_EQ(dialog->CodeEdit()->text(), QStringLiteral("BEF"));
                   // "40.34" is stored as "40,34".
                   Retype(dialog->RateEdit(), QStringLiteral("40.34"));
               });
    EXPECT_EQ(panel.Rates().At(1).rate, QStringLiteral("40,34"));

    // Removing: never the euro nor the main currency; asked first.
    const struct
    {
        int row;
        bool enabled;
    } rows[] = {{0, false}, {1, false}, {2, true}, {3, true}};
    for (const auto& r : rows) {
        grid->setCurrentCell(r.row, 0);
        EXPECT_EQ(panel.RemoveButton()->isEnabled(), r.enabled) << r.row;
    }
    // A "Nee" answer keeps all four rows; the following "Ja" removes USD, so CHF moves up to row
    // 2.
    answer = AskSecond;
    grid->setCurrentCell(2, 0);
    messages.clear();
    QTest::mouseClick(panel.RemoveButton(), Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Instellingen voor munt <USD> worden verwijderd")});
    EXPECT_EQ(grid->rowCount(), 4);
    answer = AskFirst;
    QTest::mouseClick(panel.RemoveButton(), Qt::LeftButton);
    EXPECT_EQ(panel.Rates().KnownCodes().join(QLatin1Char(',')), QStringLiteral("EUR,BEF,CHF"));
    EXPECT_EQ(grid->item(2, 0)->text(), QStringLiteral("CHF"));

    // Nothing reaches the file until Save.
    EXPECT_EQ(folder.read(QStringLiteral("EuroConvert.ini")), kRates);
    ASSERT_TRUE(panel.Save());
    // EUR keeps its empty date, BEF gets today's date from its change, USD is gone and CHF carries
    // the date it was added.
    EXPECT_EQ(folder.read(QStringLiteral("EuroConvert.ini")),
              QStringLiteral("EUR|1|2|\r\nBEF|40,34|0|%1\r\nCHF|0,9401|2|%1\r\n").arg(today).toLatin1());
}

TEST_F(RatesPanelTest, DownloadMergesAndAFailureChangesNothing)
{
    RatesServer server;
    server.body = kEcbAnswer;
    // RATESURL points the download at the local server; the file is written before the panel is
    // created.
    folder.write(QStringLiteral("ovra.ini"), "RATESURL " + server.Url().toLatin1() + "\r\n");
    TRatesPanel panel(folder.path(), QStringLiteral("BEF"));
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const QString today = DateTextOf(QDate::currentDate());

    QTest::mouseClick(panel.DownloadButton(), Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1);
    // The success message starts with its own line and then lists the rejected entries, separated
    // by commas.
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Downloaden is gelukt\n"))) << messages.first().toStdString();
    EXPECT_TRUE(messages.first().contains(QStringLiteral("GBP -0.85, CHF abc, SEK 0"))) << messages.first().toStdString();
    // USD keeps its 2 decimals, new codes get 2, EUR and BEF stay.
    EXPECT_EQ(GridRows(panel.Grid()),
              Text(QStringLiteral("EUR|1|2| BEF|40,3399|0| USD|1,0823|2|%1 JPY|163,50|2|%1 NOK|11,7|2|%1").arg(today)));

    // The server fails: the grid stays as it was.
    const std::string before = GridRows(panel.Grid());
    // A 500 with good rates and a 200 with HTML that has no rates must both give the single
    // failure message and leave the grid as it was.
    for (const QByteArray& status : {QByteArray("500 Internal Server Error"), QByteArray("200 OK")}) {
        server.status = status;
        server.body = status.startsWith("200") ? QByteArray("<html>maintenance</html>") : kEcbAnswer;
        messages.clear();
        QTest::mouseClick(panel.DownloadButton(), Qt::LeftButton);
        EXPECT_EQ(messages, QStringList{QStringLiteral("Downloaden is mislukt")}) << status.constData();
        EXPECT_EQ(GridRows(panel.Grid()), before);
    }
    // Even the successful download changed only the grid in memory, so without Save the file still
    // holds the original lines.
    EXPECT_EQ(folder.read(QStringLiteral("EuroConvert.ini")), kRates);
}

} // namespace
