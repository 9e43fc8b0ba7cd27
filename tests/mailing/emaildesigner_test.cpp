/*
 * Drives the TfrmEmailDes window through MailingFixture. SetUp writes two .ema templates, one of
 * them in a Klanten subfolder, and installs a message hook. The hook records the text of each
 * question and answers it from the answers queue, or with AskClosed once the queue is empty. The
 * designer also gets callbacks for the save, import and template dialogs, each returning whatever
 * the test has set. The tests type into the subject and body editors with QTest, trigger menu
 * actions found by object name, then check Subject, Body, Changed, FileName and the bytes written.
 * As written here, a template is a "SUBJECT " line followed by the body, with CRLF line endings.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "foundation/dialogdriver.h"
#include "foundation/messages.h"
#include "mailing/windows/emaildesigner.h"
#include "mailingfixture.h"

namespace {

// The designer over the fixture's contacts and an e-mail folder with two templates.
class EmailDesignerTest : public MailingFixture
{
protected:
    void SetUp() override
    {
        MailingFixture::SetUp();
        folder = data.path() + QStringLiteral("emails/");
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("Klanten")));
        data.write(QStringLiteral("emails/Offer.ema"), "SUBJECT Offer\r\nDear %%ComName%%\r\n");
        data.write(QStringLiteral("emails/Klanten/Januari.ema"), "SUBJECT Nieuwjaar\r\nBeste klant\r\n");
        // Answers are consumed in order, one per question. The text of each question is kept so a
        // test can assert which questions were asked and that none came unasked.
        SetMessageHook([this](const MessageRequest& request) {
            asked.append(request.text);
            MessageAnswer answer;
            answer.result = answers.isEmpty() ? AskClosed : answers.takeFirst();
            return answer;
        });
        TEmailDesignerSetup setup;
        setup.folder = folder;
        setup.contacts = contacts.get();
        // Counts save dialogs and checks that they start in the e-mail folder. The returned saveAs
        // is the path the test wants saved.
        setup.askSaveFile = [this](QWidget*, const QString& start) {
            ++saveDialogs;
            EXPECT_EQ(start, folder);
            return saveAs;
        };
        setup.askTextFile = [this](QWidget*) { return importFile; };
        // The shell gives the template selector; here the choice is made for it.
        setup.chooseTemplate = [this](QWidget*, const QString& start) {
            EXPECT_EQ(start, folder);
            return chosenTemplate;
        };
        // The window is shown and its exposure awaited, so setFocus and the simulated key presses
        // reach the editors.
        designer = std::make_unique<TfrmEmailDes>(setup);
        designer->resize(500, 400);
        designer->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(designer.get()));
        designer->ShowDesigner();
        subject = designer->findChild<QLineEdit*>(QStringLiteral("edSubject"));
        body = designer->findChild<QPlainTextEdit*>(QStringLiteral("MemoBody"));
        ASSERT_TRUE(subject && body);
    }

    // The designer is destroyed while the hook can still answer any question it asks. The hook is
    // then removed, so later tests do not call into this fixture.
    void TearDown() override
    {
        designer.reset();
        SetMessageHook({});
    }

    // The entry of a menu (or its sub-menus) whose data is the field name.
    static QAction* FieldAction(QMenu* menu, const QString& field)
    {
        for (QAction* action : menu->actions()) {
            if (action->menu()) {
                if (QAction* inner = FieldAction(action->menu(), field))
                    return inner;
            } else if (action->data().toString() == field) {
                return action;
            }
        }
        return nullptr;
    }

    QAction* Command(const char* name) const
    {
        return designer->findChild<QAction*>(QString::fromLatin1(name));
    }

    void Type(QWidget* editor, const QString& text)
    {
        // Focus is set first because placeholder and edit commands act on the focused editor.
        editor->setFocus();
        QTest::keyClicks(editor, text);
    }

    QString folder;
    QString saveAs;
    QString importFile;
    QString chosenTemplate;
    int saveDialogs = 0;
    QList<int> answers;
    QStringList asked;
    std::unique_ptr<TfrmEmailDes> designer;
    QLineEdit* subject = nullptr;
    QPlainTextEdit* body = nullptr;
};

TEST_F(EmailDesignerTest, InsertsIntoTheFocusedEditorAndSavesSubjectLineAndBody)
{
    Type(subject, QStringLiteral("Offer for "));
    EXPECT_TRUE(designer->Changed());
    FieldAction(designer->popUpVelden(), QStringLiteral("ComName"))->trigger();
    Type(body, QStringLiteral("Dear "));
    FieldAction(designer->popUpVelden(), QStringLiteral("ComName"))->trigger();
    QTest::keyClicks(body, QStringLiteral(","));
    QTest::keyClick(body, Qt::Key_Return);
    QTest::keyClicks(body, QStringLiteral("from "));
    FieldAction(designer->popUpVelden(), QStringLiteral("*company"))->trigger();
    // Date and time always go into the body, even from the subject.
    subject->setFocus();
    QTest::keyClick(subject, Qt::Key_End);
    Command("miDate")->trigger();
    EXPECT_EQ(designer->Subject(), QStringLiteral("Offer for %%ComName%%"));
    EXPECT_EQ(designer->Body(), QStringLiteral("Dear %%ComName%%,\nfrom %%*company%%%%SysteemDatum%%"));

    // A new template saves through "Opslaan als", and the file becomes the caption.
    EXPECT_FALSE(Command("miSave")->isEnabled());
    // The name has no extension, and the saved file is expected as Nieuw.ema, so saving adds
    // ".ema". Ctrl+S on a template with no file opens the save dialog, while miSave itself is
    // still disabled.
    saveAs = folder + QStringLiteral("Nieuw");
    QSignalSpy caption(designer.get(), &TfrmEmailDes::captionChanged);
    QTest::keyClick(body, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saveDialogs, 1);
    EXPECT_EQ(data.read(QStringLiteral("emails/Nieuw.ema")),
              QByteArray("SUBJECT Offer for %%ComName%%\r\nDear %%ComName%%,\r\nfrom %%*company%%%%SysteemDatum%%\r\n"));
    EXPECT_FALSE(designer->Changed());
    ASSERT_EQ(caption.count(), 1);
    EXPECT_EQ(caption.at(0).at(0).toString(), folder + QStringLiteral("Nieuw.ema"));
    EXPECT_TRUE(Command("miSave")->isEnabled());

    // The next save writes the same file without asking.
    Type(body, QStringLiteral("!"));
    Command("miSave")->trigger();
    EXPECT_EQ(saveDialogs, 1);
    EXPECT_TRUE(data.read(QStringLiteral("emails/Nieuw.ema")).endsWith("%%SysteemDatum%%!\r\n"));
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(EmailDesignerTest, PlaceholderReplacesTheSelection)
{
    Type(subject, QStringLiteral("Beste klant"));
    // Ctrl+Shift+Left selects the word "klant", so the placeholder replaces it rather than being
    // appended.
    QTest::keyClick(subject, Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier);
    FieldAction(designer->popUpVelden(), QStringLiteral("WEBUSERNAME"))->trigger();
    EXPECT_EQ(designer->Subject(), QStringLiteral("Beste %%WEBUSERNAME%%"));
    EXPECT_TRUE(designer->Body().isEmpty());
}

TEST_F(EmailDesignerTest, FieldMenuOffersListableContactFieldsAndProfileColumns)
{
    QMenu* velden = designer->popUpVelden();
    for (const char* field : {"nummer", "ComName", "Emailaddress", "cc", "Active", "Born", "WEBPASSWORD"})
        EXPECT_TRUE(FieldAction(velden->findChild<QMenu*>(QStringLiteral("miContacts")), QString::fromLatin1(field))) << field;
    // Memo fields are no placeholders.
    EXPECT_FALSE(FieldAction(velden->findChild<QMenu*>(QStringLiteral("miContacts")), QStringLiteral("Notes")));
    // Profile entries insert by column name, the first the name and the last the country.
    QMenu* profile = velden->findChild<QMenu*>(QStringLiteral("miProfile"));
    // The profile menu offers 17 fixed entries. Each entry's data is the column name with a "*"
    // prefix, which is how profile fields are told apart from contact fields.
    ASSERT_EQ(profile->actions().size(), 17);
    EXPECT_EQ(profile->actions().first()->data().toString(), QStringLiteral("*Name"));
    EXPECT_EQ(profile->actions().at(7)->data().toString(), QStringLiteral("*Telephone office"));
    EXPECT_EQ(profile->actions().last()->data().toString(), QStringLiteral("*Country"));
}

TEST_F(EmailDesignerTest, UnsavedChangesAreOfferedBeforeNew)
{
    const struct {
        int answer;
        bool cleared;
        const char* saved;
    } cases[] = {
        {AskFirst, true, "SUBJECT Offer\r\nDear %%ComName%%x\r\n"},
        {AskSecond, true, "SUBJECT Offer\r\nDear %%ComName%%\r\n"},
        {AskClosed, false, "SUBJECT Offer\r\nDear %%ComName%%\r\n"},
    };
    for (const auto& c : cases) {
        // The template is rewritten each round because the AskFirst case saves the extra "x" into
        // it.
        data.write(QStringLiteral("emails/Offer.ema"), "SUBJECT Offer\r\nDear %%ComName%%\r\n");
        ASSERT_TRUE(designer->OpenFile(folder + QStringLiteral("Offer.ema")));
        body->setFocus();
        body->moveCursor(QTextCursor::End);
        QTest::keyClick(body, Qt::Key_X);
        asked.clear();
        answers = {c.answer};
        EXPECT_EQ(designer->New(), c.cleared) << c.answer;
        EXPECT_EQ(asked, QStringList{QStringLiteral("Veranderingen opslaan?")});
        EXPECT_EQ(designer->Body().isEmpty(), c.cleared) << c.answer;
        EXPECT_EQ(designer->FileName().isEmpty(), c.cleared) << c.answer;
        EXPECT_EQ(data.read(QStringLiteral("emails/Offer.ema")), QByteArray(c.saved)) << c.answer;
    }
    // Unchanged: no question.
    ASSERT_TRUE(designer->OpenFile(folder + QStringLiteral("Offer.ema")));
    asked.clear();
    EXPECT_TRUE(designer->New());
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(EmailDesignerTest, LeavingAsksAndSaves)
{
    ASSERT_TRUE(designer->OpenFile(folder + QStringLiteral("Offer.ema")));
    // Leaving without changes asks nothing.
    designer->SaveOnLeave();
    EXPECT_TRUE(asked.isEmpty());
    Type(subject, QStringLiteral("!"));
    answers = {AskFirst};
    designer->SaveOnLeave();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Veranderingen opslaan?")});
    EXPECT_EQ(data.read(QStringLiteral("emails/Offer.ema")), QByteArray("SUBJECT Offer!\r\nDear %%ComName%%\r\n"));
}

TEST_F(EmailDesignerTest, OpenReadsTheChosenTemplateByItsRelativeName)
{
    // The name is relative, uses backslashes and spells the folder in a different case
    // ("KLANTEN"). The check therefore compares canonical paths, not the raw FileName string.
    chosenTemplate = QStringLiteral("\\KLANTEN\\Januari.ema");
    ASSERT_TRUE(designer->Open());
    EXPECT_EQ(designer->Subject(), QStringLiteral("Nieuwjaar"));
    EXPECT_EQ(designer->Body(), QStringLiteral("Beste klant"));
    EXPECT_EQ(QFileInfo(designer->FileName()).canonicalFilePath(),
              QFileInfo(data.file(QStringLiteral("emails/Klanten/Januari.ema"))).canonicalFilePath());
    EXPECT_FALSE(designer->Changed());
    EXPECT_TRUE(asked.isEmpty());

    // Cancelled in the selector: nothing changes.
    chosenTemplate.clear();
    EXPECT_FALSE(designer->Open());
    EXPECT_EQ(designer->Subject(), QStringLiteral("Nieuwjaar"));
}

TEST_F(EmailDesignerTest, UnreadableTemplateLeavesTheDesignerAsItWas)
{
    Type(subject, QStringLiteral("kept"));
    // An empty file and a missing file are both rejected with the same message. The typed subject
    // survives, and no file name is taken on.
    data.write(QStringLiteral("emails/Leeg.ema"), QByteArray());
    EXPECT_FALSE(designer->OpenFile(folder + QStringLiteral("Leeg.ema")));
    EXPECT_FALSE(designer->OpenFile(folder + QStringLiteral("Weg.ema")));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("E-mail sjabloon niet gevonden"), QStringLiteral("E-mail sjabloon niet gevonden")}));
    EXPECT_EQ(designer->Subject(), QStringLiteral("kept"));
    EXPECT_TRUE(designer->FileName().isEmpty());
}

TEST_F(EmailDesignerTest, DeleteSubMenuAsksFirst)
{
    ASSERT_TRUE(designer->OpenFile(folder + QStringLiteral("Offer.ema")));
    QMenu* deleteMenu = designer->findChild<QMenu*>(QStringLiteral("miDelete"));
    // The delete sub-menu is rebuilt when popRap is about to show. Only Offer appears, not the
    // template in the Klanten subfolder.
    emit designer->popRap()->aboutToShow();
    ASSERT_EQ(deleteMenu->actions().size(), 1);
    QAction* offer = deleteMenu->actions().first();
    EXPECT_EQ(offer->text(), QStringLiteral("Offer"));

    answers = {AskSecond};
    offer->trigger();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Bent u zeker dat u <Offer> wil verwijderen?")});
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("Offer.ema")));
    EXPECT_FALSE(designer->FileName().isEmpty());

    answers = {AskFirst};
    offer->trigger();
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("Offer.ema")));
    // The open template was deleted: the next save asks for a name and keeps the text.
    EXPECT_TRUE(designer->FileName().isEmpty());
    EXPECT_FALSE(Command("miSave")->isEnabled());
    // After the open template is deleted, the list is empty and the designer drops the file name
    // but keeps the text. That is why the next Save has to ask for a name.
    EXPECT_TRUE(deleteMenu->actions().isEmpty());
    saveAs = folder + QStringLiteral("Terug.ema");
    EXPECT_TRUE(designer->Save());
    EXPECT_EQ(saveDialogs, 1);
    EXPECT_EQ(data.read(QStringLiteral("emails/Terug.ema")), QByteArray("SUBJECT Offer\r\nDear %%ComName%%\r\n"));
}

TEST_F(EmailDesignerTest, ImportedTextGoesInAtTheBodysCursor)
{
    // The text goes in at the body's cursor, between "a" and "b", with CRLF becoming LF. The test
    // expects byte 0x80 to come out as U+20AC.
    data.write(QStringLiteral("brief.txt"), "Prijzen \x80 5\r\ntweede regel\r\n");
    importFile = data.file(QStringLiteral("brief.txt"));
    Type(body, QStringLiteral("ab"));
    QTest::keyClick(body, Qt::Key_Left);
    ASSERT_TRUE(designer->ImportText());
    EXPECT_EQ(designer->Body(), QStringLiteral("aPrijzen \u20ac 5\ntweede regel\nb"));
    EXPECT_TRUE(designer->Changed());
    importFile.clear();
    // An empty path from the import dialog counts as cancelled and changes nothing.
    EXPECT_FALSE(designer->ImportText());
}

TEST_F(EmailDesignerTest, EditMenuActsOnlyWhenItCan)
{
    QApplication::clipboard()->clear();
    Type(body, QStringLiteral("abc"));
    // Edit actions are enabled when the menu is about to show, and they depend on the focused
    // editor. Typed text makes Undo available. Cut and Copy need a selection. Paste needs a
    // clipboard that is not empty, and this one was cleared above.
    emit designer->popBewerken()->aboutToShow();
    EXPECT_TRUE(Command("miUndo")->isEnabled());
    EXPECT_FALSE(Command("miCut")->isEnabled());
    EXPECT_FALSE(Command("miCopy")->isEnabled());
    EXPECT_FALSE(Command("miPaste")->isEnabled());
    QTest::keyClick(body, Qt::Key_Left, Qt::ShiftModifier);
    emit designer->popBewerken()->aboutToShow();
    ASSERT_TRUE(Command("miCut")->isEnabled());
    Command("miCut")->trigger();
    EXPECT_EQ(designer->Body(), QStringLiteral("ab"));
    subject->setFocus();
    emit designer->popBewerken()->aboutToShow();
    // The subject has nothing to undo, even though the body does. After the cut, the clipboard
    // holds "c", so Paste becomes available and inserts "c" into the subject.
    EXPECT_FALSE(Command("miUndo")->isEnabled());
    ASSERT_TRUE(Command("miPaste")->isEnabled());
    Command("miPaste")->trigger();
    EXPECT_EQ(designer->Subject(), QStringLiteral("c"));
}

} // namespace
