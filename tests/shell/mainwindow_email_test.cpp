/*
 * Drives the main window into the e-mail designer, which is module 4, and checks where the
 * designer is placed, the tool buttons that drop its menus and its contact-field menu. It also
 * checks what happens when the user leaves or closes with unsaved template edits. Each test builds
 * an administration and shows the started window, then enters the designer by a click or by
 * SwitchModule. The fixture's messages list is compared against the prompt texts. The program
 * folder's Default.ema template is edited in place and reread from disk, so a test that saves
 * changes that file.
 */
#include "mainwindow_fixture.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include "data/dm.h"
#include "foundation/textfile.h"
#include "mailing/windows/emaildesigner.h"

namespace {

class MainWindowEmailTest : public ShownMainWindowTest
{
protected:
    // findChild searches the whole tree and returns null once the designer is gone, which the
    // leaving test relies on to see that it was deleted.
    TfrmEmailDes* Designer() const { return window->findChild<TfrmEmailDes*>(); }
    QToolButton* Button(const char* name) const { return window->findChild<QToolButton*>(QString::fromLatin1(name)); }
    QString DefaultTemplate() const { return ProgramFolder() + QStringLiteral("emails/Default.ema"); }
};

TEST_F(MainWindowEmailTest, EmailsButtonOpensTheDesignerWithItsMenusOnTheToolButtons)
{
    MakeAdministration();
    ShowStartedWindow();
    QTest::mouseClick(Button("btnLayoutEmail"), Qt::LeftButton);
    ASSERT_EQ(window->CurrentModule(), 4);
    TfrmEmailDes* designer = Designer();
    ASSERT_TRUE(designer);
    EXPECT_TRUE(designer->isVisible());
    EXPECT_EQ(designer->parentWidget()->objectName(), QStringLiteral("PanelRapDesigner"));
    // While the designer is shown it takes page 1 of the main notebook and the explorer panel is
    // hidden.
    EXPECT_EQ(window->findChild<QStackedWidget*>(QStringLiteral("NotebookMain"))->currentIndex(), 1);
    EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("panel_explorer"))->isVisible());
    EXPECT_TRUE(Button("btnLayoutEmail")->isChecked());

    // Bestand, Bewerken and Veld drop down the designer's menus.
    const std::pair<const char*, QMenu*> menus[] = {
        {"btnMMBestand", designer->popRap()}, {"btnMMBewerken", designer->popBewerken()}, {"btnMMZoeken", designer->popUpVelden()}};
    // Each button must be enabled, and a click must leave its paired menu visible. The menu is
    // hidden again so that the next button is clicked with no popup open.
    for (const auto& [button, menu] : menus) {
        ASSERT_TRUE(Button(button)->isEnabled()) << button;
        QTest::mouseClick(Button(button), Qt::LeftButton);
        EXPECT_TRUE(menu->isVisible()) << button;
        menu->hide();
    }
    // The contact fields come from the administration's contacts table.
    QMenu* contacts = designer->popUpVelden()->findChild<QMenu*>(QStringLiteral("miContacts"));
    QStringList fields;
    // Field names are compared through each action's data, not its caption. The address check
    // ignores case, and LISTS must not be offered.
    for (QAction* action : contacts->actions())
        fields.append(action->data().toString());
    EXPECT_TRUE(fields.contains(QStringLiteral("ComName")));
    EXPECT_TRUE(fields.contains(QStringLiteral("Emailaddress"), Qt::CaseInsensitive));
    EXPECT_FALSE(fields.contains(QStringLiteral("LISTS"), Qt::CaseInsensitive));
}

TEST_F(MainWindowEmailTest, LeavingWithChangesAsksAndSaves)
{
    MakeAdministration();
    ShowStartedWindow();
    window->SwitchModule(4);
    TfrmEmailDes* designer = Designer();
    ASSERT_TRUE(designer);
    ASSERT_TRUE(QFile::exists(DefaultTemplate()));
    ASSERT_TRUE(designer->OpenFile(DefaultTemplate()));
    EXPECT_EQ(window->windowTitle(), QDir::toNativeSeparators(DefaultTemplate()));
    auto* subject = designer->findChild<QLineEdit*>(QStringLiteral("edSubject"));
    subject->setFocus();
    QTest::keyClicks(subject, QStringLiteral("Nieuws"));
    // Cleared here so the only message expected is the prompt raised by leaving the module.
    messages.clear();
    QTest::mouseClick(Button("btnMenuContacts"), Qt::LeftButton);
    EXPECT_EQ(window->CurrentModule(), 1);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Veranderingen opslaan?")});
    // The answer given to the prompt saved the file, so the reread first line carries the typed
    // subject.
    EXPECT_EQ(LoadTextLines(DefaultTemplate()).value(0), QStringLiteral("SUBJECT Nieuws"));
    // The designer is deleted through deferred deletion, so posted DeferredDelete events must be
    // processed before Designer() can return null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Designer());
    EXPECT_FALSE(Button("btnLayoutEmail")->isChecked());
    EXPECT_NE(window->windowTitle(), QDir::toNativeSeparators(DefaultTemplate()));
}

TEST_F(MainWindowEmailTest, AfsluitenReturnsToTheContacts)
{
    MakeAdministration();
    ShowStartedWindow();
    window->SwitchModule(4);
    ASSERT_TRUE(Designer());
    // Triggered directly. processEvents lets any queued follow-up run, and since nothing changed
    // no prompt may appear.
    Designer()->findChild<QAction*>(QStringLiteral("miClose"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(window->CurrentModule(), 1);
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace

namespace {

TEST_F(MainWindowEmailTest, ClosingTheWindowOffersTheChangedTemplateOnce)
{
    MakeAdministration();
    ShowStartedWindow();
    window->SwitchModule(4);
    ASSERT_TRUE(Designer());
    ASSERT_TRUE(Designer()->OpenFile(DefaultTemplate()));
    auto* body = Designer()->findChild<QPlainTextEdit*>(QStringLiteral("MemoBody"));
    body->setFocus();
    // Typing at the start puts "Hallo " in front of the body's existing first word, which is what
    // the check on line two looks for.
    body->moveCursor(QTextCursor::Start);
    QTest::keyClicks(body, QStringLiteral("Hallo "));
    messages.clear();
    window->close();
    // The window close asks exactly once, and the saved body line shows the edit was written.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Veranderingen opslaan?")});
    EXPECT_TRUE(LoadTextLines(DefaultTemplate()).value(1).startsWith(QStringLiteral("Hallo Beste")));
}

} // namespace
