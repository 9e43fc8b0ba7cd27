/*
 * Drives TdlInvoiceNumber by key presses over an admin.ini in a temporary folder, seeded with
 * counters 41 and 99999 and an LBTEL flag. The dialog edits a prefix, a letter flag and a year
 * flag, plus the counter of each document type. It keeps the next number within twelve characters
 * and shows it live. Pressing Return saves FNRCODE and the counters only when every type's next
 * number fits; otherwise it reports the pattern and the number that is too long and writes
 * nothing. OpenNumberingDialog shows the dialog modally for one type and returns whether it was
 * saved.
 */
#include "documents/windows/invoicenumber.h"

#include "common/testfolder.h"

#include "foundation/messages.h"
#include "foundation/settingsfile.h"
#include "foundation/translate.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// LASTNRF and LASTNRC are the counters for invoices and credit notes; the credit note counter is
// one below the five-digit limit.
const QByteArray kAdminIni = "LASTNRF 41\r\nLASTNRC 99999\r\nLBTEL TRUE\r\n";

// The numbering dialog driven with the keys a user presses.
class InvoiceNumberDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetTranslations();
        // Reset first so translations from earlier tests do not leak in; the tests expect the
        // captions of language index 1.
        SetLanguageIndex(1);
        folder.write(QStringLiteral("admin.ini"), kAdminIni);
        SetMessageHook([this](const MessageRequest& request) {
            messages << request.text;
            return MessageAnswer{};
        });
    }
    void TearDown() override { SetMessageHook(nullptr); }

    QString Ini() const { return folder.file(QStringLiteral("admin.ini")); }

    TestFolder folder;
    QStringList messages;
    // Read at construction, so expectations follow whatever year the run happens in.
    const QString year = QString::number(QDate::currentDate().year());
};

TEST_F(InvoiceNumberDialogTest, EditsThePatternAndCountersWithinTwelveCharacters)
{
    TdlInvoiceNumber dialog(Ini(), 1);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Factuurnummer"));
    EXPECT_TRUE(dialog.TextEdit()->text().isEmpty());
    EXPECT_TRUE(dialog.LetterBox()->isChecked());
    EXPECT_TRUE(dialog.YearBox()->isChecked());
    EXPECT_EQ(dialog.TypeBox()->currentText(), QStringLiteral("Factuur"));
    // Counters are padded to five digits, and the next number is the counter plus one.
    EXPECT_EQ(dialog.CounterEdit()->text(), QStringLiteral("00041"));
    EXPECT_EQ(dialog.NextNumberLabel()->text(), QStringLiteral("F") + year + QStringLiteral("00042"));

    // Letter, year and counter leave room for two characters; without the year for six.
    QTest::keyClicks(dialog.TextEdit(), QStringLiteral("AB|CDEFG"));
    EXPECT_EQ(dialog.TextEdit()->text(), QStringLiteral("AB"));
    EXPECT_EQ(dialog.NextNumberLabel()->text(), QStringLiteral("ABF") + year + QStringLiteral("00042"));
    QTest::keyClick(dialog.YearBox(), Qt::Key_Space);
    EXPECT_FALSE(dialog.YearBox()->isChecked());
    QTest::keyClicks(dialog.TextEdit(), QStringLiteral("CDEFGH"));
    // Without the year there is room for 12 - 1 - 5 = 6 characters.
    EXPECT_EQ(dialog.TextEdit()->text(), QStringLiteral("ABCDEF"));
    EXPECT_EQ(dialog.NextNumberLabel()->text(), QStringLiteral("ABCDEFF00042"));
    // Ticking the year again cuts the text.
    QTest::keyClick(dialog.YearBox(), Qt::Key_Space);
    EXPECT_EQ(dialog.TextEdit()->text(), QStringLiteral("AB"));

    // The credit notes' counter stands at 99999: their next number would take 13 characters.
    QTest::keyClick(dialog.TextEdit(), Qt::Key_Return);
    ASSERT_EQ(messages.size(), 1);
    // The message quotes the saved form of the pattern and the credit note number that is too
    // long: 2 + 1 + 4 + 6 = 13 characters.
    EXPECT_TRUE(messages.first().contains(QStringLiteral("<AB|TRUE|TRUE|>"))) << messages.first().toStdString();
    EXPECT_TRUE(messages.first().contains(QStringLiteral("<ABC") + year + QStringLiteral("100000>"))) << messages.first().toStdString();
    EXPECT_TRUE(dialog.isVisible());
    // A refused save leaves admin.ini byte for byte as it was.
    EXPECT_EQ(folder.read(QStringLiteral("admin.ini")), kAdminIni);

    // Choosing the credit notes shows their counter; it is set back by typing.
    dialog.TypeBox()->setFocus();
    QTest::keyClick(dialog.TypeBox(), Qt::Key_Down);
    QTest::keyClick(dialog.TypeBox(), Qt::Key_Down);
    EXPECT_EQ(dialog.TypeBox()->currentText(), QStringLiteral("Creditnota"));
    EXPECT_EQ(dialog.CounterEdit()->text(), QStringLiteral("99999"));
    // With the credit note's counter the text is cut to one character, because the six-digit next
    // number needs 1 + 1 + 4 + 6 = 12.
    EXPECT_EQ(dialog.TextEdit()->text(), QStringLiteral("A"));
    dialog.CounterEdit()->setFocus();
    dialog.CounterEdit()->selectAll();
    QTest::keyClicks(dialog.CounterEdit(), QStringLiteral("1x2"));
    // Only digits are accepted in the counter, so "1x2" becomes 12, and the next number shows 13.
    EXPECT_EQ(dialog.CounterEdit()->text(), QStringLiteral("12"));
    EXPECT_EQ(dialog.NextNumberLabel()->text(), QStringLiteral("AC") + year + QStringLiteral("00013"));

    // "Standaard nummering", then a prefix that fits every type.
    QTest::mouseClick(dialog.StandardButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog.TextEdit()->text().isEmpty());
    EXPECT_TRUE(dialog.LetterBox()->isChecked() && dialog.YearBox()->isChecked());
    QTest::keyClick(dialog.YearBox(), Qt::Key_Space);
    QTest::keyClick(dialog.LetterBox(), Qt::Key_Space);
    dialog.TextEdit()->setFocus();
    QTest::keyClicks(dialog.TextEdit(), QStringLiteral("XY"));
    messages.clear();
    QTest::keyClick(dialog.TextEdit(), Qt::Key_Return);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Prefix, letter flag and year flag are saved joined by '|', with a trailing separator.
    EXPECT_EQ(ReadSetting(Ini(), QStringLiteral("FNRCODE")), QStringLiteral("XY|FALSE|FALSE|"));
    EXPECT_EQ(ReadSetting(Ini(), QStringLiteral("LASTNRC")), QStringLiteral("12"));
    // An untouched counter and LBTEL keep their values.
    EXPECT_EQ(ReadSetting(Ini(), QStringLiteral("LASTNRF")), QStringLiteral("41"));
    EXPECT_EQ(ReadSetting(Ini(), QStringLiteral("LBTEL")), QStringLiteral("TRUE"));
}

TEST_F(InvoiceNumberDialogTest, TheEntryPointShowsTheTypeAndCancelChangesNothing)
{
    // First Escape, then Return: only the Return pass may save.
    for (const auto& [key, saved] : {std::pair{Qt::Key_Escape, false}, std::pair{Qt::Key_Return, true}}) {
        // A zero-delay timer runs once the modal dialog's loop has started, so the lambda finds it
        // as the active modal widget.
        QTimer::singleShot(0, [key = key, this] {
            auto* dialog = qobject_cast<TdlInvoiceNumber*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->TypeBox()->currentText(), QStringLiteral("Leveringsbon"));
            // For type 6 the dialog shows a delivery note with letter L; no counter for it is
            // seeded, so it starts at 00001.
            EXPECT_EQ(dialog->NextNumberLabel()->text(), QStringLiteral("L") + year + QStringLiteral("00001"));
            QTest::keyClicks(dialog->TextEdit(), QStringLiteral("Q"));
            QTest::keyClick(dialog->TextEdit(), key);
        });
        EXPECT_EQ(OpenNumberingDialog(nullptr, Ini(), 6), saved);
    }
    // The saved pattern comes from the Return pass; the Escape pass before it wrote nothing.
    EXPECT_EQ(ReadSetting(Ini(), QStringLiteral("FNRCODE")), QStringLiteral("Q|TRUE|TRUE|"));
}

} // namespace
