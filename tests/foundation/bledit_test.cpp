/*
 * Tests the number input filter by calling FilterNumberInput directly with the text before the
 * caret, the inserted text, the text after it, and a set of rules. It then tests TBlEdit and the
 * data-aware TBlDBEdit with typed keys and clipboard pastes. Further tests cover the case modes,
 * Enter moving focus like Tab, and the focus colour. Expected texts write the decimal separator as
 * '#', and WithSeparator swaps in the locale's DecimalSeparator, so the tests hold under any
 * locale.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QVBoxLayout>

#include "foundation/widgets/bledit.h"
#include "foundation/numbers.h"

namespace {

QString WithSeparator(QString text)
{
    return text.replace(QLatin1Char('#'), DecimalSeparator());
}

TEST(NumberFilter, RulesCharacterByCharacter)
{
    // Three rule sets: plain uses a comma and allows a minus; data forbids the minus and sets
    // separatorLikeComma; dotted uses '.' as the separator.
    NumberInputRules plain;
    plain.decimalSeparator = QLatin1Char(',');
    NumberInputRules data = plain;
    data.allowNegative = false;
    data.separatorLikeComma = true;
    NumberInputRules dotted = plain;
    dotted.decimalSeparator = QLatin1Char('.');

    // inserted is what is typed or pasted between before and after; expected is the part of it the
    // filter lets through.
    struct Case { const char* before; const char* inserted; const char* after; NumberInputRules rules; const char* expected; };
    const Case cases[] = {
        {"", "12ab3", "", plain, "123"},
        {"", "1.5", "", plain, "1,5"},
        {"", "1,5,7.2", "", plain, "1,572"},    // one separator only
        {"1,5", ".", "", plain, ""},
        {"1.5", ",", "", plain, ""},            // a "." already counts
        {"", "-5", "", plain, "-5"},
        {"5", "-", "", plain, ""},              // "-" only at the first position
        {"", "-", "-5", plain, ""},             // and only once
        {"", "--5", "", plain, "-5"},
        {"", "-5", "", data, "5"},              // data-aware: only with AllowNegNumbers
        {"", "3.4", "", dotted, "3.4"},
        {"", "3,4", "", dotted, "3.4"},
        {"", "1\t2\n", "", plain, "12"},        // control characters of pasted text
        {"", "\u0663", "", plain, ""},          // digits of other scripts
        {"", "1 000", "", plain, "1000"},
    };
    for (const Case& c : cases) {
        // The streamed context names the failing case, since all cases share one loop.
        EXPECT_EQ(FilterNumberInput(QString::fromUtf8(c.before), QString::fromUtf8(c.inserted),
                                    QString::fromUtf8(c.after), c.rules),
                  QString::fromUtf8(c.expected))
            << c.before << " + " << c.inserted << " + " << c.after;
    }
}

// With separatorLikeComma on, the configured separator itself is accepted. With it off, the Arabic
// separator is dropped, giving "15".
TEST(NumberFilter, DataAwareTakesTheSeparatorItself)
{
    NumberInputRules data;
    data.separatorLikeComma = true;
    data.decimalSeparator = QChar(0x066B);  // Arabic decimal separator
    EXPECT_EQ(FilterNumberInput("", QString("1") + QChar(0x066B) + "5", "", data),
              QString("1") + QChar(0x066B) + "5");
    data.separatorLikeComma = false;
    EXPECT_EQ(FilterNumberInput("", QString("1") + QChar(0x066B) + "5", "", data), "15");
}

TEST(BlEdit, NumberFilterAppliesToTypedText)
{
    TBlEdit edit;
    edit.SetAllowOnlyNumbers(true);
    edit.show();
    // Typing "-12a,3.4-x" gives "-12#34": the letters are dropped, ',' becomes the separator, '.'
    // is refused as a second separator, and the late '-' is refused.
    QTest::keyClicks(&edit, "-12a,3.4-x");
    EXPECT_EQ(edit.text(), WithSeparator("-12#34"));
    edit.setCursorPosition(0);
    // A second minus is refused even at position 0, because the text already starts with one.
    QTest::keyClicks(&edit, "-");
    EXPECT_EQ(edit.text(), WithSeparator("-12#34"));
    QTest::keyClick(&edit, Qt::Key_Backspace);  // control keys still work
    // Backspace at position 0 removes nothing. After End, Backspace removes the final '4'.
    QTest::keyClick(&edit, Qt::Key_End);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), WithSeparator("-12#3"));

    TBlDBEdit db;
    db.SetAllowOnlyNumbers(true);
    db.show();
    // The data-aware edit drops the minus until SetAllowNegNumbers(true), as in the "data" rule
    // case.
    QTest::keyClicks(&db, "-7.5");
    EXPECT_EQ(db.text(), WithSeparator("7#5"));
    db.clear();
    db.SetAllowNegNumbers(true);
    QTest::keyClicks(&db, "-7.5");
    EXPECT_EQ(db.text(), WithSeparator("-7#5"));
}

TEST(BlEdit, NumberFilterAppliesToPastedText)
{
    QClipboard* clipboard = QApplication::clipboard();
    TBlEdit edit;
    edit.SetAllowOnlyNumbers(true);
    edit.show();

    // Of "x-1a2.5,7 EUR", only "-12.57" passes: letters and the space go, '.' becomes the
    // separator and ',' is refused as a second one.
    clipboard->setText("x-1a2.5,7 EUR");
    edit.paste();
    EXPECT_EQ(edit.text(), WithSeparator("-12#57"));  // "x" dropped: "-" comes first
    // Position 3 is after "-12". From "-8", only the 8 is inserted.
    edit.setCursorPosition(3);
    clipboard->setText("-8");
    edit.paste();
    EXPECT_EQ(edit.text(), WithSeparator("-128#57"));  // "-" not at the first position

    edit.clear();
    clipboard->setText("-4,25");
    // Ctrl+V goes through the same filter as paste().
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), WithSeparator("-4#25"));

    clipboard->setText("9.9");  // into the middle: the text has a separator already
    edit.setCursorPosition(2);
    edit.paste();
    // "9.9" pasted after "-4" loses its '.', so "99" goes in. The caret ends after it, at 2 + 2 =
    // 4.
    EXPECT_EQ(edit.text(), WithSeparator("-499#25"));
    EXPECT_EQ(edit.cursorPosition(), 4);

    edit.selectAll();  // replacing a selection frees its separator
    clipboard->setText("0.5");
    edit.paste();
    EXPECT_EQ(edit.text(), WithSeparator("0#5"));
}

TEST(BlEdit, CaseModes)
{
    struct Case { int mode; bool dataAware; const char* typed; const char* expected; };
    // Mode 1 capitalises only the first letter in the plain edit, but capitalises every word's
    // first letter in the data-aware one, leaving other letters as typed. Mode 2 lowers and mode 3
    // raises everything; mode 0 keeps the input.
    const Case cases[] = {
        {0, false, "jAN de VRIES", "jAN de VRIES"},
        {1, false, "jAN de VRIES", "Jan de vries"},
        {1, true, "jAN de VRIES", "JAN De VRIES"},
        {2, false, "jAN de VRIES", "jan de vries"},
        {3, true, "jAN de vries", "JAN DE VRIES"},
    };
    for (const Case& c : cases) {
        // TBlDBEdit converts to TBlEdit*, so one loop drives both kinds.
        std::unique_ptr<TBlEdit> edit(c.dataAware ? new TBlDBEdit : new TBlEdit);
        edit->SetCaseMode(c.mode);
        edit->show();
        QTest::keyClicks(edit.get(), c.typed);
        EXPECT_EQ(edit->text(), c.expected) << c.mode << " " << c.dataAware;
    }
    TBlEdit edit;
    edit.SetCaseMode(3);
    edit.setText("door het programma");  // only what the user types
    EXPECT_EQ(edit.text(), "door het programma");
}

TEST(BlEdit, EnterMovesOnAndFocusShowsTheColour)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new TBlEdit(&window);
    auto* second = new TBlEdit(&window);
    auto* third = new TBlEdit(&window);
    third->SetEnterLikeTab(false);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(third);
    window.show();
    // Focus changes and key focus moves need the window to be active first.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Before SetFocusColor, the focus colour is the palette's tooltip base colour.
    EXPECT_EQ(first->FocusColor(), QApplication::palette().color(QPalette::ToolTipBase));
    const QColor normal = second->palette().color(QPalette::Base);
    first->SetFocusColor(QColor(Qt::yellow));
    first->setText("Amsterdam");
    first->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(first->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_EQ(first->cursorPosition(), 9);  // caret to the end on entering

    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_TRUE(second->hasFocus());
    // Losing focus puts back the normal base colour.
    EXPECT_NE(first->palette().color(QPalette::Base), QColor(Qt::yellow));
    // Keypad Enter moves on like Return.
    QTest::keyClick(second, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(third->hasFocus());
    QTest::keyClick(third, Qt::Key_Return);
    // With SetEnterLikeTab(false), Return leaves focus where it is.
    EXPECT_TRUE(third->hasFocus());
    EXPECT_EQ(second->palette().color(QPalette::Base), normal);

    TBlDBEdit db(&window);
    // For the data-aware edit, CursorEndField starts false, so entering keeps the caret where it
    // was set.
    EXPECT_FALSE(db.CursorEndField());
    db.setText("Rotterdam");
    db.setCursorPosition(0);
    db.setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(db.cursorPosition(), 0);
    db.SetFieldName("NAAM");
    // The field name is readable as the dynamic property "FieldName".
    EXPECT_EQ(db.property("FieldName").toString(), "NAAM");
}

}  // namespace
