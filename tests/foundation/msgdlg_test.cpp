/*
 * Tests the TmyMsgDlg message box through Ask, ShowNotice, AskText and AskChoice. Each modal
 * dialog is driven by an action queued with WhenModal before the blocking call opens it. The
 * fixture's ModalWatchdog and the message hook cleared in SetUp and TearDown keep tests from
 * hanging on a dialog or answering through a stale hook. The application display name set here is
 * what the caption test expects. Other tests install a hook to check the requests and answers that
 * bypass the window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "foundation/askchoice.h"
#include "foundation/widgets/msgdlg.h"
#include "foundation/numbers.h"
#include "foundation/translate.h"
#include "tests/foundation/dialogdriver.h"

namespace {

class MsgDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QApplication::setApplicationDisplayName("Quillon PRO");
        ResetTranslations();
        SetLanguageIndex(1);
        SetMessageHook({});
    }
    void TearDown() override
    {
        SetMessageHook({});
        SetLanguageIndex(1);
        ResetTranslations();
    }
    ModalWatchdog watchdog;
};

// Records a failure when the widget is not a TmyMsgDlg, but still returns the null pointer.
TmyMsgDlg* AsMsgDlg(QWidget* w)
{
    auto* dialog = qobject_cast<TmyMsgDlg*>(w);
    EXPECT_NE(dialog, nullptr);
    return dialog;
}

TEST_F(MsgDlgTest, AskAnswersByButtonEnterEscAndCloseBox)
{
    // The first button and Enter answer 1, the second button 7, and Esc and the close box 2.
    struct Case { const char* what; std::function<void(TmyMsgDlg*)> act; int expected; };
    const Case cases[] = {
        {"first button", [](TmyMsgDlg* d) { QTest::mouseClick(d->FirstButton(), Qt::LeftButton); }, 1},
        {"second button", [](TmyMsgDlg* d) { QTest::mouseClick(d->SecondButton(), Qt::LeftButton); }, 7},
        {"enter", [](TmyMsgDlg* d) { QTest::keyClick(d, Qt::Key_Return); }, 1},
        {"esc", [](TmyMsgDlg* d) { QTest::keyClick(d, Qt::Key_Escape); }, 2},
        {"close box", [](TmyMsgDlg* d) { d->close(); }, 2},
    };
    for (const Case& c : cases) {
        WhenModal([&c](QWidget* w) { c.act(AsMsgDlg(w)); });
        EXPECT_EQ(Ask("Doorgaan?"), c.expected) << c.what;
    }
}

TEST_F(MsgDlgTest, CaptionIsTheApplicationTitleAndCaptionsAreTranslated)
{
    // Only the question is translated. Button texts pass through unchanged until the table has an
    // entry for them.
    AddTranslation("Doorgaan?", "Doorgaan?", "Continuer ?", "Weiter?", "Continue?");
    SetLanguageIndex(3);
    QString caption, text, first, second;
    WhenModal([&](QWidget* w) {
        TmyMsgDlg* d = AsMsgDlg(w);
        caption = d->windowTitle();
        text = d->MessageText();
        first = d->FirstButton()->text();
        second = d->SecondButton()->text();
        d->reject();
    });
    Ask("Doorgaan?", true, "Ja", "Nee");
    EXPECT_EQ(caption, "Quillon PRO");
    EXPECT_EQ(text, "Continue?");
    EXPECT_EQ(first, "Ja");   // no table loaded: texts stay as they are
    EXPECT_EQ(second, "Nee");

    AddTranslation("Ja", "Ja", "Oui", "Ja", "Yes");
    WhenModal([&](QWidget* w) {
        TmyMsgDlg* d = AsMsgDlg(w);
        text = d->MessageText();
        first = d->FirstButton()->text();
        EXPECT_EQ(d->SecondButton(), nullptr);
        d->FirstButton()->click();
    });
    ShowNotice("Doorgaan?", false, "Ja");
    EXPECT_EQ(text, "Doorgaan?");  // not translated when not asked
    EXPECT_EQ(first, "Yes");
}

TEST_F(MsgDlgTest, AskTextRefusesForbiddenAndEmptyNamesOnOk)
{
    const QStringList forbidden{"Klanten", "Leveranciers"};
    bool stayedOpen = false;
    QString message;
    WhenModal([&](QWidget* w) {
        TmyMsgDlg* d = AsMsgDlg(w);
        // OK is clicked with the forbidden initial name, then with a different case and spaces,
        // then blank. Each is refused and the dialog stays open, showing the forbidden list under
        // its question. The accepted answer comes back trimmed.
        EXPECT_EQ(d->EditBox()->text(), "Klanten");
        QTest::mouseClick(d->FirstButton(), Qt::LeftButton);
        d->EditBox()->setText("  klanten ");
        QTest::mouseClick(d->FirstButton(), Qt::LeftButton);
        d->EditBox()->setText("   ");
        QTest::mouseClick(d->FirstButton(), Qt::LeftButton);
        stayedOpen = d->isVisible();
        message = d->MessageText();
        d->EditBox()->setText(" Prospects ");
        QTest::mouseClick(d->FirstButton(), Qt::LeftButton);
    });
    EXPECT_EQ(AskText("Naam van de lijst", forbidden, "Klanten"), "Prospects");
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(message.endsWith("Deze naam mag niet gebruikt worden:\nKlanten\nLeveranciers"))
        << message.toStdString();
}

TEST_F(MsgDlgTest, EnterWithAForbiddenNameShowsTheNoticeAndStaysOpen)
{
    QString notice;
    bool stayedOpen = false;
    WhenModal([&](QWidget* w) {
        TmyMsgDlg* d = AsMsgDlg(w);
        // The nested WhenModal, scoped to d, answers the notice that Enter with a forbidden name
        // opens over the question.
        WhenModal([&](QWidget* n) {
            notice = AsMsgDlg(n)->MessageText();
            QTest::keyClick(n, Qt::Key_Return);
        }, d);
        QTest::keyClick(d->EditBox(), Qt::Key_Return);
        stayedOpen = d->isVisible();
        QTest::keyClick(d->EditBox(), Qt::Key_Escape);
    });
    // Esc after the refusal gives an empty answer.
    EXPECT_EQ(AskText("Naam van de lijst", {"Klanten"}, "KLANTEN"), "");
    EXPECT_EQ(notice, "Lijst met zelfde naam bestaat al");
    EXPECT_TRUE(stayedOpen);

    WhenModal([](QWidget* w) {
        TmyMsgDlg* d = AsMsgDlg(w);
        d->EditBox()->setText("Nieuwe lijst");
        // Keypad Enter accepts a name that is not forbidden.
        QTest::keyClick(d->EditBox(), Qt::Key_Enter);
    });
    EXPECT_EQ(AskText("Naam van de lijst", {"Klanten"}, "Klanten"), "Nieuwe lijst");
}

TEST_F(MsgDlgTest, AskTextAppendsTheCheckBoxStateAndFiltersNumbers)
{
    WhenModal([](QWidget* w) {
        TmyMsgDlg* d = AsMsgDlg(w);
        EXPECT_EQ(d->windowTitle(), "Aantal");
        auto* check = d->findChild<QCheckBox*>();
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->text(), "Afdrukken");
        check->setChecked(true);
        d->EditBox()->clear();
        QTest::keyClicks(d->EditBox(), "1a2.5x");
        QTest::mouseClick(d->FirstButton(), Qt::LeftButton);
    });
    // Here the question text becomes the window title, the last flag makes the edit box filter
    // numbers, and the check box state is appended after '|'. "1a2.5x" becomes "12", the separator
    // and "5", then "|TRUE".
    EXPECT_EQ(AskText("Aantal", {}, "", "Afdrukken", false, true),
              QString("12") + DecimalSeparator() + "5|TRUE");

    WhenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    // Esc discards even the initial "3", giving only "|FALSE".
    EXPECT_EQ(AskText("Aantal", {}, "3", "Afdrukken", false, true), "|FALSE");
}

TEST_F(MsgDlgTest, HookAnswersWithoutAWindow)
{
    AddTranslation("Doorgaan?", "Doorgaan?", "Continuer ?", "Weiter?", "Continue?");
    SetLanguageIndex(2);
    QStringList seen;
    SetMessageHook([&](const MessageRequest& r) {
        // The hook receives the translated question with the default "Ja,Nee" buttons for Ask, and
        // "OK" with untranslated text for ShowNotice.
        seen << r.text + "/" + r.buttons.join(",");
        MessageAnswer a;
        a.result = r.asksText ? 1 : 7;
        a.text = r.initialText;
        a.checked = true;
        return a;
    });
    EXPECT_EQ(Ask("Doorgaan?"), 7);
    ShowNotice("Doorgaan?", false);
    EXPECT_EQ(AskText("Naam", {"Klanten"}, "Andere", "Vink"), "Andere|TRUE");
    // The hook's answer still passes the forbidden-name check, so "klanten" gives an empty result.
    EXPECT_EQ(AskText("Naam", {"Klanten"}, "klanten"), "");  // still refused
    EXPECT_EQ(seen.value(0), "Continuer ?/Ja,Nee");
    EXPECT_EQ(seen.value(1), "Doorgaan?/OK");
}

}  // namespace

TEST(AskChoice, TheWindowOffersTheNamesAndAnyNameMayBeTyped)
{
    ModalWatchdog watchdog;
    SetMessageHook({});
    const QStringList names{"Klanten", "Leveranciers", "Prospects"};
    struct Case
    {
        const char* what;
        std::function<void(TmyMsgDlg*, QComboBox*)> act;
        QString expected;
    };
    const Case cases[] = {
        {"picked from the list",
         [](TmyMsgDlg* d, QComboBox* list) {
             list->setCurrentIndex(1);
             QTest::mouseClick(d->FirstButton(), Qt::LeftButton);
         },
         "Leveranciers"},
        {"a new name typed, Enter",
         [](TmyMsgDlg* d, QComboBox*) {
             d->EditBox()->clear();
             QTest::keyClicks(d->EditBox(), "Zomer 2026");
             QTest::keyClick(d->EditBox(), Qt::Key_Return);
         },
         "Zomer 2026"},
        {"the offered text kept", [](TmyMsgDlg* d, QComboBox*) { QTest::mouseClick(d->FirstButton(), Qt::LeftButton); },
         "Oud"},
        {"cancelled", [](TmyMsgDlg* d, QComboBox*) { QTest::mouseClick(d->SecondButton(), Qt::LeftButton); }, ""},
    };
    for (const Case& c : cases) {
        QStringList shown;
        QString startText;
        WhenModal([&](QWidget* w) {
            TmyMsgDlg* d = AsMsgDlg(w);
            auto* list = d->findChild<QComboBox*>(QStringLiteral("cbChoices"));
            ASSERT_NE(list, nullptr);
            // The combo box's line edit is the dialog's own edit box, so the edit box's behaviour
            // carries over to typed names.
            EXPECT_EQ(list->lineEdit(), d->EditBox()); // the edit box's rules go on
            for (int i = 0; i < list->count(); ++i)
                shown << list->itemText(i);
            startText = d->EditBox()->text();
            c.act(d, list);
        });
        // Each case checks that all names are offered, in order, and that the edit starts with the
        // offered text.
        EXPECT_EQ(AskChoice("Naam voor lijst:", names, "Oud"), c.expected) << c.what;
        EXPECT_EQ(shown, names) << c.what;
        EXPECT_EQ(startText, "Oud") << c.what;
    }

    // A plain name question afterwards offers no list.
    bool listed = true;
    // The list belongs only to the AskChoice question, so a later AskText shows no combo box.
    WhenModal([&](QWidget* w) {
        listed = w->findChild<QComboBox*>() != nullptr;
        QTest::mouseClick(AsMsgDlg(w)->FirstButton(), Qt::LeftButton);
    });
    EXPECT_EQ(AskText("Naam voor lijst:", {}, "Nieuw"), "Nieuw");
    EXPECT_FALSE(listed);
}

TEST(AskChoice, AHookSeesTheOfferedNamesOfThatQuestionOnly)
{
    QList<QStringList> offered;
    SetMessageHook([&](const MessageRequest& r) {
        offered << OfferedChoices(r);
        // The answer is built from the first-button result, the text "Prospects" and an unchecked
        // state.
        return MessageAnswer{AskFirst, "Prospects", false};
    });
    EXPECT_EQ(AskChoice("Naam voor lijst:", {"Klanten", "Prospects"}), "Prospects");
    EXPECT_EQ(AskText("Naam voor lijst:"), "Prospects");
    ShowNotice("Bewaard");
    SetMessageHook({});
    // OfferedChoices returns the names only for the AskChoice request. The later AskText and
    // ShowNotice requests give empty lists.
    EXPECT_EQ(offered, (QList<QStringList>{{"Klanten", "Prospects"}, {}, {}}));
}
