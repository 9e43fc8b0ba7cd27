/*
 * Tests the word-fields palette TfrmWordFields and the template helpers. Choosing a field copies
 * its bookmark name, removing all fields edits the template in place, and new templates are made
 * from leeg.ott. Each test works on a template written into a docsource folder, with message boxes
 * answered by a hook.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTest>

#include "common/testfolder.h"
#include "foundation/messages.h"
#include "mailing/odfpackage.h"
#include "mailing/odfxml.h"
#include "mailing/windows/wordfieldspalette.h"
#include "mailing/wordtemplates.h"
#include "odffixture.h"

namespace {

// Holds a range bookmark for a contact field around the text naam, and a point bookmark that
// belongs to the template itself.
const QByteArray kBody("<text:p>Aan <text:bookmark-start text:name=\"X_ComName\"/>naam<text:bookmark-end text:name=\"X_ComName\"/>"
                       " <text:bookmark text:name=\"Z_Own\"/></text:p>");

class WordFieldsPalette : public ::testing::Test
{
protected:
    // The hook records each question and returns answer, so a test picks the button by setting
    // answer before the click. The template's header holds a profile bookmark, so removal has both
    // content.xml and styles.xml to clear.
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(folder.path() + QStringLiteral("docsource")));
        path = folder.file(QStringLiteral("docsource/brief.ott"));
        ASSERT_TRUE(WriteOdfTemplate(path, kBody, "<text:p><text:bookmark text:name=\"Y_company\"/></text:p>"));
        SetMessageHook([this](const MessageRequest& request) {
            asked.append(request.text);
            return MessageAnswer{answer, {}, false};
        });
        setup.templatePath = path;
        setup.existingTemplate = true;
        setup.contactColumns = {{"nummer", 3}, {"ComName", 1}, {"Telephone private", 1}, {"Notes", 16}, {"LISTS", 1}};
        setup.profileColumns = {"Name", "company"};
        setup.applicationTitle = QStringLiteral("Quillon");
        setup.merge = [this](const QString& merged) { mergedTemplates.append(merged); };
    }
    void TearDown() override { SetMessageHook(nullptr); }

    // Reads the template from disk again on each call, so it shows what the palette saved.
    QStringList Bookmarks(const char* part)
    {
        TOdfPackage package;
        QString error;
        EXPECT_TRUE(package.Read(path, &error)) << error.toStdString();
        return BookmarkNames(package.Entry(QString::fromLatin1(part)));
    }

    TestFolder folder;
    QString path;
    TWordFieldsSetup setup;
    QStringList asked;
    QStringList mergedTemplates;
    int answer = AskFirst;
};

}  // namespace

// Of the five contact columns, the list shows three. Choosing a field puts its bookmark name on
// the clipboard, with the blank in Telephone private turned into an underscore. A profile column
// shows as Mijn plus its name. The address block button gives X_ABLOK, and the merge button passes
// the template path to setup.merge.
TEST_F(WordFieldsPalette, ChoosingAFieldByKeyboardPutsItsBookmarkOnTheClipboard)
{
    TfrmWordFields palette(setup);
    palette.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&palette));
    QComboBox* contacts = palette.ContactFields();
    EXPECT_EQ(contacts->count(), 3);  // no memo, no system column
    contacts->setFocus();
    QTest::keyClick(contacts, Qt::Key_Down);
    QTest::keyClick(contacts, Qt::Key_Down);
    QTest::keyClick(contacts, Qt::Key_Down);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("X_Telephone_private"));
    EXPECT_TRUE(palette.Hint().startsWith(QStringLiteral("X_Telephone_private staat op het klembord")))
        << palette.Hint().toStdString();

    QComboBox* profile = palette.ProfileFields();
    ASSERT_EQ(profile->count(), 2);
    EXPECT_EQ(profile->itemText(1), QStringLiteral("Mijn company"));
    profile->setFocus();
    QTest::keyClick(profile, Qt::Key_Down);
    QTest::keyClick(profile, Qt::Key_Down);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Y_company"));

    QTest::mouseClick(palette.findChild<QPushButton*>(QStringLiteral("btnAdresblok")), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("X_ABLOK"));
    QTest::mouseClick(palette.findChild<QPushButton*>(QStringLiteral("btnSamenvoegen")), Qt::LeftButton);
    EXPECT_EQ(mergedTemplates, QStringList{path});
}

// Declining leaves the file as it was. A lock file beside the template makes the palette refuse,
// with a message naming the program that holds the file. Once the lock is gone, removal takes out
// the X_ and Y_ bookmarks and keeps Z_Own and the text the range enclosed. The package stays a
// template.
TEST_F(WordFieldsPalette, RemovingAllFieldsAsksAndLeavesTheTemplatesOwnBookmarks)
{
    TfrmWordFields palette(setup);
    QPushButton* removeAll = palette.findChild<QPushButton*>(QStringLiteral("btnAllesVerwijderen"));
    ASSERT_TRUE(removeAll);

    answer = AskSecond;  // "Nee": nothing changes
    QTest::mouseClick(removeAll, Qt::LeftButton);
    EXPECT_EQ(Bookmarks("content.xml"), (QStringList{"X_ComName", "Z_Own"}));

    // Refused while LibreOffice holds it.
    answer = AskFirst;
    folder.write(QStringLiteral("docsource/.~lock.brief.ott#"), ",user,host,;");
    QTest::mouseClick(removeAll, Qt::LeftButton);
    EXPECT_TRUE(asked.last().contains(QStringLiteral("LibreOffice"))) << asked.last().toStdString();
    EXPECT_EQ(Bookmarks("content.xml"), (QStringList{"X_ComName", "Z_Own"}));

    QFile::remove(folder.file(QStringLiteral("docsource/.~lock.brief.ott#")));
    QTest::mouseClick(removeAll, Qt::LeftButton);
    EXPECT_EQ(Bookmarks("content.xml"), QStringList{"Z_Own"});
    EXPECT_TRUE(Bookmarks("styles.xml").isEmpty());
    TOdfPackage package;
    QString error;
    ASSERT_TRUE(package.Read(path, &error));
    EXPECT_TRUE(package.IsTemplate());
    EXPECT_TRUE(BodyOf(package.Entry(QStringLiteral("content.xml"))).contains("Aan naam <text:bookmark"));
}

// Only Aanmaning is made, as a copy of leeg.ott. Each other name is refused with an error: it
// clashes with an existing template or document, is leeg itself, leads out of the folder, or is
// empty. The listing gives templates and documents by name without extension and leaves out leeg
// and Samengevoegd.
TEST_F(WordFieldsPalette, ANewTemplateHasAFreshNameAndTheListLeavesOutTheProgramsOwnFiles)
{
    folder.write(QStringLiteral("docsource/leeg.ott"), "empty template");
    folder.write(QStringLiteral("docsource/Samengevoegd.odt"), "combined");
    folder.write(QStringLiteral("docsource/offerte.odt"), "quote");
    struct Case
    {
        const char* name;
        bool made;
    };
    for (const Case c : {Case{"Aanmaning", true}, Case{"brief", false}, Case{"offerte", false}, Case{"../uit", false},
                         Case{"leeg", false}, Case{"", false}}) {
        QString error;
        const QString made = CreateWordTemplate(folder.path(), QString::fromLatin1(c.name), &error);
        EXPECT_EQ(!made.isEmpty(), c.made) << c.name;
        EXPECT_EQ(error.isEmpty(), c.made) << c.name;
    }
    EXPECT_EQ(folder.read(QStringLiteral("docsource/Aanmaning.ott")), QByteArrayLiteral("empty template"));
    EXPECT_EQ(WordTemplateNames(folder.path()), (QStringList{"Aanmaning", "brief", "offerte"}));
}
