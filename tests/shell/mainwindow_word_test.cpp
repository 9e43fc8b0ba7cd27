/*
 * Tests the Word-letter commands of the main window against the administration "Demo". The fixture
 * adds three contacts and turns on LBWORD and LBWORDSAVE in admin.ini. Start replaces the
 * LibreOffice launcher with a recorder, so every open only logs its file list and its template
 * flag. Each test drives the merge, the Word button or the template editor, then checks the files
 * written to disk and the palette. Some tests then reopen the result through the history window,
 * which must hand the launcher the same path.
 */
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "data/dm.h"
#include "data/engine/table.h"
#include "mailing/odfpackage.h"
#include "mailing/windows/wordfieldspalette.h"
#include "mailing/wordmerge.h"
#include "mailing/wordtemplates.h"
#include "reports/windows/templateselector.h"
#include "selections/windows/historywindow.h"
#include "shell/windows/explorer.h"
#include "mainwindow_fixture.h"

namespace {

// Reads the ODF package at path and returns its content.xml as UTF-8 text, so a test can search
// the merged words in it. A failed Read is reported, with its error text, without ending the test.
QString ZipEntryText(const QString& path)
{
    TOdfPackage package;
    QString error;
    EXPECT_TRUE(package.Read(path, &error)) << error.toStdString();
    return QString::fromUtf8(package.Entry(QStringLiteral("content.xml")));
}

// The main window over "Demo" with three contacts; LibreOffice is stood in for, so the files
// it would open are kept.
class WordCommands : public ShownMainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        MakeAdministration();
        auto db = AdministrationDatabase();
        ASSERT_TRUE(db);
        // Gives the contacts numbers 901 to 903, with the same text as company and name. The tests
        // locate and merge them by these values.
        for (const auto& [id, name] : {std::pair{901, "Janssens NV"}, {902, "Peeters BV"}, {903, "Claes & Co"}})
            ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, ComName, Name) VALUES (?, ?, ?)"),
                                 {id, QString::fromUtf8(name), QString::fromUtf8(name)}));
        // Kept so a test can change a setting before Start, as the combined-document test does
        // with LBWORDSAVE.
        adminIni = DataFolder() + QStringLiteral("Demo/admin.ini");
        WriteSetting(adminIni, QStringLiteral("LBWORD"), QStringLiteral("TRUE"));
        WriteSetting(adminIni, QStringLiteral("LBWORDSAVE"), QStringLiteral("TRUE"));
    }
    void Start()
    {
        ShowStartedWindow();
        // Set after ShowStartedWindow, so only opens made by the test are recorded. Returning true
        // tells the window the launch worked.
        window->openInLibreOffice = [this](const QStringList& files, bool asTemplate, QString*) {
            opened.append({files, asTemplate});
            return true;
        };
    }
    // "Word-documenten" brings up the template selector, where "Brief" is taken with "Ok".
    void MergeFromTheFileMenu()
    {
        QAction* item = FindMenuAction(window->findChild<QMenu*>(QStringLiteral("pop_File")), QStringLiteral("Word-documenten"));
        ASSERT_TRUE(item);
        // Queued before trigger, because the selector runs a modal loop inside trigger. The
        // zero-delay timer fires inside that loop, while the selector is the active modal widget.
        // It records the caption, picks "Brief" and presses Ok.
        QTimer::singleShot(0, [this] {
            auto* selector = qobject_cast<TTemplateSelector*>(QApplication::activeModalWidget());
            ASSERT_TRUE(selector);
            selectorCaption = selector->windowTitle();
            ASSERT_TRUE(selector->SelectTemplate(QStringLiteral("Brief")));
            QTest::mouseClick(selector->OkButton(), Qt::LeftButton);
        });
        item->trigger();
    }

    QString adminIni;
    QString selectorCaption;
    QList<std::pair<QStringList, bool>> opened;
};

}  // namespace

TEST_F(WordCommands, ALetterToTheCurrentContactIsSavedLoggedAndReopenedFromTheHistory)
{
    Start();
    EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("btnLayoutWord"))->isHidden());
    // Makes contact 902, "Peeters BV", the current record, so the merge writes a single letter for
    // it.
    ASSERT_TRUE(window->DataModule()->tabContacts->Locate(QStringLiteral("nummer"), 902));
    // The letter's address block is the administration's, merged for the contact.
    QFile block(DataFolder() + QStringLiteral("Demo/addressblok.dat"));
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    // The %%ComName%% placeholder is filled from the current contact, which gives "Ter attentie
    // van Peeters BV" in content.xml.
    block.write("Ter attentie van %%ComName%%\r\n");
    block.close();
    MergeFromTheFileMenu();
    EXPECT_TRUE(selectorCaption.startsWith(QStringLiteral("Microsoft Word sjablonen."))) << selectorCaption.toStdString();
    // On failure, prints the messages the fixture caught, which explain why nothing was opened.
    ASSERT_EQ(opened.size(), 1) << messages.join(QLatin1Char('|')).toStdString();
    const QString letter = opened.first().first.value(0);
    EXPECT_FALSE(opened.first().second);
    // With LBWORDSAVE on, the letter is stored in a folder named after the contact's number, here
    // Demo/902.
    EXPECT_EQ(QFileInfo(letter).absolutePath(), QFileInfo(DataFolder() + QStringLiteral("Demo/902")).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(letter).fileName().startsWith(QStringLiteral("Brief-")));
    EXPECT_TRUE(ZipEntryText(letter).contains(QStringLiteral("Peeters BV")));
    EXPECT_TRUE(ZipEntryText(letter).contains(QStringLiteral("Ter attentie van Peeters BV")));

    // The history's "Word document openen" opens the same letter in LibreOffice.
    window->OpenHistory();
    THistoriekII* history = window->HistoryWindow();
    ASSERT_TRUE(history);
    // Last() moves to the newest log row. Its ltype must be 5, and OpenWordDocument acts on that
    // row.
    ASSERT_TRUE(history->Log().Last());
    EXPECT_EQ(history->Log().FieldByName(QStringLiteral("ltype"))->AsInteger(), 5);
    history->OpenWordDocument();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.last().first, QStringList{letter});
}

TEST_F(WordCommands, AllRecordsSelectedGiveTheCombinedDocument)
{
    // With saving off, the letters go to temp/ under the program folder instead of the contacts'
    // folders.
    WriteSetting(adminIni, QStringLiteral("LBWORDSAVE"), QStringLiteral("FALSE"));
    Start();
    window->Explorer()->SelectAll();
    ASSERT_TRUE(window->Explorer()->AllSelected());
    MergeFromTheFileMenu();
    ASSERT_EQ(opened.size(), 1) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(opened.first().first, QStringList{CombinedDocumentPath(ProgramFolder())});
    const QString text = ZipEntryText(CombinedDocumentPath(ProgramFolder()));
    // The ampersand of "Claes & Co" appears escaped as &amp; because content.xml is XML.
    for (const char* name : {"Janssens NV", "Peeters BV", "Claes &amp; Co"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(name))) << name;
    const QStringList letters = QDir(ProgramFolder() + QStringLiteral("temp")).entryList(QDir::Files);
    // One letter is expected per contact record, so three files for the three contacts in this
    // fixture.
    EXPECT_EQ(letters.size(), window->DataModule()->tabContacts->RecordCount()) << letters.join(QLatin1Char(' ')).toStdString();

    // The history finds a letter kept in temp/ too.
    window->OpenHistory();
    THistoriekII* history = window->HistoryWindow();
    ASSERT_TRUE(history);
    ASSERT_TRUE(history->Log().Last());
    history->OpenWordDocument();
    ASSERT_EQ(opened.size(), 2) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QFileInfo(opened.last().first.value(0)).absolutePath(),
              QFileInfo(ProgramFolder() + QStringLiteral("temp")).absoluteFilePath());
}

TEST_F(WordCommands, TheWordButtonMakesANewTemplateAndShowsThePalette)
{
    Start();
    // The fixture answers every question for a text with "Nieuw".
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("btnLayoutWord")), Qt::LeftButton);
    // The fixture answers the name question with "Nieuw", so the new template gets this name in
    // the Word template folder.
    const QString made = WordTemplateFolder(ProgramFolder()) + QStringLiteral("Nieuw.ott");
    ASSERT_EQ(opened.size(), 1) << messages.join(QLatin1Char('|')).toStdString();
    // The second value true means the file was handed over to be opened as a template, not as a
    // document.
    EXPECT_EQ(opened.first(), (std::pair{QStringList{made}, true}));
    TOdfPackage package;
    QString error;
    EXPECT_TRUE(package.Read(made, &error)) << error.toStdString();
    EXPECT_TRUE(package.IsTemplate());
    TfrmWordFields* palette = window->WordFieldsPalette();
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->TemplatePath(), made);
    // A new template has no merge button yet, while one opened through EditWordTemplate has one.
    EXPECT_FALSE(palette->findChild<QPushButton*>(QStringLiteral("btnSamenvoegen"))) << "a new template merges nothing yet";
    EXPECT_GT(palette->ContactFields()->count(), 5);

    // "Aanpassen" of an existing template offers the merge too.
    window->EditWordTemplate(QStringLiteral("Brief"));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.last().first, QStringList{WordTemplateFolder(ProgramFolder()) + QStringLiteral("Brief.ott")});
    ASSERT_TRUE(window->WordFieldsPalette());
    EXPECT_TRUE(window->WordFieldsPalette()->findChild<QPushButton*>(QStringLiteral("btnSamenvoegen")));

    // Each list is a run of numbered <NNN>name entries. The third list holds only the opening "<".
    const std::array<QString, 3> lists = window->WordFieldLists();
    EXPECT_TRUE(lists[0].startsWith(QStringLiteral("<001>nummer<002>Name<"))) << lists[0].toStdString();
    EXPECT_TRUE(lists[1].startsWith(QStringLiteral("<001>Name<002>company<"))) << lists[1].toStdString();
    EXPECT_EQ(lists[2], QStringLiteral("<"));
}
