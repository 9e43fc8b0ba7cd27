/*
 * Exercises the word-merge code: first the naming rules between bookmarks and fields, the numbered
 * field lists and the saved document names, then whole merges run on the fixture's three contacts
 * and letter template. Each merge test builds a job with the fixture's Job, runs RunWordMerge, and
 * checks the files made, the XML inside them, the Log rows added and the messages shown. Tests
 * that swap the progress display or set answer rely on the fixture's TearDown and fresh setup to
 * leave the next test unaffected.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

#include "common/testfolder.h"
#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "data/engine/table.h"
#include "data/tabletemplate.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "mailing/odfpackage.h"
#include "mailing/wordfields.h"
#include "mailing/wordmerge.h"
#include "odffixture.h"
#include "wordmergefixture.h"

// Empty subclass so the merge tests are reported under the WordMerge name while sharing
// WordMergeFixture's setup.
class WordMerge : public WordMergeFixture
{
};

TEST(WordFields, BookmarkNamesNameFields)
{
    struct Case
    {
        const char* bookmark;
        TBookmarkSource source;
        const char* field;
    };
    // X_ bookmarks name contact fields and Y_ bookmarks name profile fields, with underscores read
    // as spaces. A Z_ prefix, a lowercase x_ or a bare prefix names nothing and gives an empty
    // field.
    const QList<Case> cases = {
        {"X_Company_name", TBookmarkSource::Contact, "Company name"},
        {"Y_Company", TBookmarkSource::Profile, "Company"},
        {"X_ABLOK", TBookmarkSource::Contact, "ABLOK"},
        {"Z_Note", TBookmarkSource::None, ""},
        {"x_lower", TBookmarkSource::None, ""},
        {"X_", TBookmarkSource::None, ""},
    };
    for (const Case& c : cases) {
        const TBookmarkField field = FieldOfBookmark(QString::fromLatin1(c.bookmark));
        EXPECT_EQ(field.source, c.source) << c.bookmark;
        EXPECT_EQ(field.field, QString::fromLatin1(c.field)) << c.bookmark;
    }
    // A field name over the limit is cut: 150 letters after X_ come back as 100.
    EXPECT_EQ(FieldOfBookmark(QStringLiteral("X_") + QString(150, QLatin1Char('a'))).field.size(), 100);
    // The reverse direction turns spaces into underscores and adds the source's prefix.
    EXPECT_EQ(BookmarkOfField(TBookmarkSource::Contact, QStringLiteral("Telephone private")),
              QStringLiteral("X_Telephone_private"));
    EXPECT_EQ(BookmarkOfField(TBookmarkSource::Profile, QStringLiteral("Company")), QStringLiteral("Y_Company"));

    TFieldValues values;
    values.Set(QStringLiteral("Telephone private"), QStringLiteral("1"));
    values.Set(QStringLiteral("C_VAT"), QStringLiteral("2"));
    QString value;
    // The lookup ignores case and still reaches a value stored as C_VAT or "Telephone private",
    // whatever the bookmark made of its underscores.
    EXPECT_TRUE(values.Find(FieldOfBookmark(QStringLiteral("X_telephone_PRIVATE")).field, &value));
    EXPECT_EQ(value, QStringLiteral("1"));
    EXPECT_TRUE(values.Find(FieldOfBookmark(QStringLiteral("X_C_VAT")).field, &value));
    EXPECT_EQ(value, QStringLiteral("2"));
    EXPECT_FALSE(values.Find(QStringLiteral("Unknown"), &value));
    // The same field a second time.
    EXPECT_TRUE(values.Find(FieldOfBookmark(QStringLiteral("X_C_VAT_2")).field, &value));
    EXPECT_EQ(value, QStringLiteral("2"));
    // A numbered repeat of a field that is not stored is still not found.
    EXPECT_FALSE(values.Find(FieldOfBookmark(QStringLiteral("X_Unknown_2")).field, &value));
}

TEST(WordFields, TheFieldListsNumberTheMergeableFields)
{
    // Notes, Photo, LISTS and INLIST are left out. LISTS shares Name's type, so some columns are
    // dropped by name rather than by type. The rest keep their given order.
    const QList<TListedColumn> columns = {
        {"nummer", 3}, {"Name", 1}, {"Notes", 16}, {"Photo", 17}, {"LISTS", 1}, {"INLIST", 5}, {"Telephone private", 1}};
    const std::array<QString, 3> lists = WordFieldLists(columns, {"Name", "Company"});
    // Each kept name follows a three-digit number in angle brackets, starting at 001, and a lone
    // "<" closes the list. The third list has no entries and is just that closing "<".
    EXPECT_EQ(lists[0], QStringLiteral("<001>nummer<002>Name<003>Telephone private<"));
    EXPECT_EQ(lists[1], QStringLiteral("<001>Name<002>Company<"));
    EXPECT_EQ(lists[2], QStringLiteral("<"));
}

TEST(WordFields, SavedNamesReadOneWayAndStayWithinSixtyCharacters)
{
    // The template's folder and last suffix are dropped and the date is written as yyyymmdd, so 5
    // March 2003 with number 1 gives brief-20030305-1.odt.
    EXPECT_EQ(MergedDocumentName(QStringLiteral("docsource/brief.ott"), QDate(2003, 3, 5), 1),
              QStringLiteral("brief-20030305-1.odt"));
    // Fixed-width month and day keep 1 November and 11 January apart.
    EXPECT_NE(MergedDocumentName(QStringLiteral("a.ott"), QDate(2003, 11, 1), 1),
              MergedDocumentName(QStringLiteral("a.ott"), QDate(2003, 1, 11), 1));
    // Only the last suffix goes, so an inner dot stays in the name.
    EXPECT_EQ(MergedDocumentName(QStringLiteral("my.letter.ott"), QDate(2026, 12, 13), 12),
              QStringLiteral("my.letter-20261213-12.odt"));
    // An 80-letter stem would overflow the limit. Only the stem is shortened, so the date, number
    // and .odt suffix survive for every number tried, up to five digits.
    const QString longName = QString(80, QLatin1Char('b')) + QStringLiteral(".ott");
    for (int n : {1, 9, 10, 12345}) {
        const QString name = MergedDocumentName(longName, QDate(2003, 3, 5), n);
        EXPECT_LE(name.size(), 60) << name.toStdString();
        EXPECT_TRUE(name.endsWith(QStringLiteral("-20030305-") + QString::number(n) + QStringLiteral(".odt")));
    }
}

TEST_F(WordMerge, AnExistingDocumentMovesTheNumberOn)
{
    // Row 0 is contact 11, so its folder is named after that number.
    const QString contactFolder = admin + QStringLiteral("11/");
    ASSERT_TRUE(QDir().mkpath(contactFolder));
    // A file already holding number 1 must be neither overwritten nor reused.
    folder.write(QStringLiteral("home/Demo/11/brief-20030305-1.odt"), "someone else's letter");
    TWordMergeJob job = Job({0}, false);
    job.saveInContactFolder = true;
    const TWordMergeResult result = RunWordMerge(job);
    ASSERT_EQ(result.documents, QStringList{contactFolder + QStringLiteral("brief-20030305-2.odt")});
    EXPECT_EQ(folder.read(QStringLiteral("home/Demo/11/brief-20030305-1.odt")), QByteArrayLiteral("someone else's letter"));
    QString error;
    // With numbers 1 and 2 both taken, the next free number is 3.
    EXPECT_EQ(CreateMergedDocumentFile(contactFolder, templatePath, QDate(2003, 3, 5), &error),
              contactFolder + QStringLiteral("brief-20030305-3.odt"));
}

TEST_F(WordMerge, OneContactGetsItsLetterWhereTheSettingsSay)
{
    // The address-block text is read from the administration folder; its CRLF comes out as a
    // text:line-break in the letter.
    folder.write(QStringLiteral("home/Demo/addressblok.dat"), "<ComName>\r\n<Place>");
    struct Case
    {
        bool saveInContactFolder;
        bool writeHistory;
    };
    // Covers the temp folder without history, the contact folder with history, and the temp folder
    // with history; the last case writes the Log row read after the loop.
    for (const Case c : {Case{false, false}, Case{true, true}, Case{false, true}}) {
        TWordMergeJob job = Job({0}, false);
        job.saveInContactFolder = c.saveInContactFolder;
        job.writeHistory = c.writeHistory;
        const int before = HistoryCount();
        const TWordMergeResult result = RunWordMerge(job);
        ASSERT_EQ(result.documents.size(), 1);
        // Without saveInContactFolder a single letter goes to the program folder's temp/
        // subfolder.
        const QString expectedFolder = c.saveInContactFolder ? admin + QStringLiteral("11/") : home + QStringLiteral("temp/");
        EXPECT_EQ(QFileInfo(result.documents.first()).absolutePath() + QLatin1Char('/'), expectedFolder);
        EXPECT_EQ(result.DocumentToOpen(), result.documents.first());
        EXPECT_TRUE(result.combined.isEmpty());
        // A single-contact, uncombined merge writes no combined document, and DocumentToOpen falls
        // back to the one letter.
        EXPECT_FALSE(QFileInfo::exists(CombinedDocumentPath(home)));
        EXPECT_EQ(HistoryCount(), before + (c.writeHistory ? 1 : 0));

        // The placeholder inside the bookmark range is replaced, the ampersand is escaped, the
        // FLOAT 21 is printed without decimals, and Z_Note and the unmatched X_Nothing stay as
        // plain bookmarks.
        const QByteArray body = BodyOf(Content(result.documents.first()));
        EXPECT_EQ(body.toStdString(),
                  "<text:p>Aan Jan Peeters &amp; Zn</text:p>"
                  "<text:p>Tel. 03 123 45 67, btw 21</text:p>"
                  "<text:p>Jan Peeters &amp; Zn<text:line-break/>Antwerpen</text:p>"
                  "<text:p><text:bookmark text:name=\"Z_Note\"/><text:bookmark text:name=\"X_Nothing\"/>"
                  "Met vriendelijke groeten</text:p>");
        // Y_ bookmarks in the page header are filled from the job's profile, in styles.xml rather
        // than content.xml.
        const QByteArray styles = ZipEntry(result.documents.first(), QStringLiteral("styles.xml"));
        EXPECT_TRUE(styles.contains("<style:header><text:p>Drukkerij Vanhove</text:p></style:header>"))
            << styles.toStdString();
    }
    // Newest Log row first, so these are the last case's values.
    QVariantList entry;
    ASSERT_EQ(ReadFirstRow(*db, QStringLiteral("SELECT ltype, pnr, BeNaam, ldata, Notitie FROM Log ORDER BY lognr DESC"), {},
                           &entry),
              RowRead::Found);
    EXPECT_EQ(entry.value(0).toInt(), 5);
    EXPECT_EQ(entry.value(1).toLongLong(), 11);
    EXPECT_EQ(entry.value(2).toString(), QStringLiteral("Jan Peeters & Zn"));
    EXPECT_TRUE(entry.value(3).toString().startsWith(QStringLiteral("brief-20030305-")));
    EXPECT_EQ(entry.value(4).toString(), QStringLiteral("Word document"));
    // A merge that succeeds shows no message.
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
}

TEST_F(WordMerge, EmptyValuesGiveABlankAndAMissingAddressBlockLeavesItsBookmark)
{
    // Anna Claes has a NULL telephone and VAT, and this test writes no addressblok.dat.
    const TWordMergeResult result = RunWordMerge(Job({1}, false));
    ASSERT_EQ(result.documents.size(), 1);
    // Each empty value becomes a single space, giving two spaces after "Tel." and after "btw".
    // Without an address-block file the X_ABLOK bookmark is kept untouched.
    EXPECT_EQ(BodyOf(Content(result.documents.first())).toStdString(),
              "<text:p>Aan Anna Claes</text:p>"
              "<text:p>Tel.  , btw  </text:p>"
              "<text:p><text:bookmark text:name=\"X_ABLOK\"/></text:p>"
              "<text:p><text:bookmark text:name=\"Z_Note\"/><text:bookmark text:name=\"X_Nothing\"/>"
              "Met vriendelijke groeten</text:p>");
}

TEST_F(WordMerge, SeveralRowsOrAllRecordsGiveOneCombinedDocument)
{
    struct Case
    {
        const char* what;
        QList<int> rows;
        QStringList order;
    };
    // Letter order follows the job's rows list, not the table; the third name shows < and > in a
    // contact name escaped in the XML.
    const QList<Case> cases = {
        {"three selected rows in selection order", {2, 0, 1}, {"Bakkerij &lt;Zoet&gt;", "Jan Peeters", "Anna Claes"}},
        {"all records", {0, 1, 2}, {"Jan Peeters", "Anna Claes", "Bakkerij &lt;Zoet&gt;"}},
    };
    for (const Case& c : cases) {
        TWordMergeJob job = Job(c.rows, true);
        job.saveInContactFolder = true;
        job.writeHistory = true;
        const int before = HistoryCount();
        const TWordMergeResult result = RunWordMerge(job);
        EXPECT_EQ(result.documents.size(), 3) << c.what;
        EXPECT_EQ(HistoryCount(), before + 3) << c.what;
        ASSERT_EQ(result.combined, CombinedDocumentPath(home)) << c.what;
        EXPECT_EQ(result.DocumentToOpen(), result.combined);
        const QByteArray content = Content(result.combined);
        const QByteArray body = BodyOf(content);
        // Letters are joined with page-break paragraphs only between them: three letters give two,
        // none at the end, and the page-break style is declared in the content.
        EXPECT_EQ(body.count("<text:p text:style-name=\"Quillon_Page_Break\"/>"), 2) << c.what;
        EXPECT_FALSE(body.endsWith("<text:p text:style-name=\"Quillon_Page_Break\"/>"));
        EXPECT_TRUE(content.contains("style:name=\"Quillon_Page_Break\""));
        // Declarations that every letter carries appear once in the combined content.
        EXPECT_EQ(content.count("<text:sequence-decls>"), 1) << c.what;
        qsizetype at = 0;
        // Each name must appear at or after the previous one; a missing name gives -1, which fails
        // the check.
        for (const QString& name : c.order) {
            const qsizetype found = body.indexOf(QByteArray(QByteArray("Aan ") + name.toUtf8()), at);
            EXPECT_GT(found, at - 1) << c.what << " " << name.toStdString();
            at = found;
        }
        // Repeated bookmark names are made unique with _2 and _3 suffixes so the combined document
        // holds no duplicates.
        for (const char* unique : {"text:name=\"Z_Note\"", "text:name=\"Z_Note_2\"", "text:name=\"Z_Note_3\""})
            EXPECT_EQ(body.count(unique), 1) << c.what << " " << unique;
        TOdfPackage combined;
        QString error;
        // The combined file must still open as a valid package.
        EXPECT_TRUE(combined.Read(result.combined, &error)) << error.toStdString();
    }
}

TEST_F(WordMerge, ASkippedContactIsNamedAndTheOthersAreMade)
{
    // A file where Anna's folder should be.
    folder.write(QStringLiteral("home/Demo/12"), "in the way");
    TWordMergeJob job = Job({0, 1, 2}, true);
    // Only saving in contact folders makes the file in the way matter.
    job.saveInContactFolder = true;
    const TWordMergeResult result = RunWordMerge(job);
    EXPECT_EQ(result.documents.size(), 2);
    ASSERT_EQ(result.skipped.size(), 1);
    // A skipped entry starts with the contact's name and a colon, and the reason is also shown
    // once as a message.
    EXPECT_TRUE(result.skipped.first().startsWith(QStringLiteral("Anna Claes: "))) << result.skipped.first().toStdString();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().contains(QStringLiteral("Anna Claes"))) << shown.first().toStdString();
    // With two letters left, the combined document has one page break.
    EXPECT_EQ(BodyOf(Content(result.combined)).count("Quillon_Page_Break"), 1);
}

TEST_F(WordMerge, EscStopsAfterTheContactBeingMade)
{
    // Asks to stop once the first contact's caption has been shown.
    StoppingDisplay display(1);
    SetProgressDisplay(&display);
    const TWordMergeResult result = RunWordMerge(Job({0, 1, 2}, true));
    // The contact under way when Esc came is still finished and combined; the rest are not
    // started.
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.documents.size(), 1);
    ASSERT_FALSE(result.combined.isEmpty());
    EXPECT_TRUE(BodyOf(Content(result.combined)).contains("Aan Jan Peeters"));
    // The opening caption comes before the first contact's caption, which names the contact in
    // full.
    EXPECT_EQ(display.captions.value(0), QStringLiteral("Openen van LibreOffice"));
    EXPECT_EQ(display.captions.value(1), QStringLiteral("Document opmaken voor Jan Peeters & Zn"));
}

TEST_F(WordMerge, ACombinedDocumentOpenInLibreOfficeIsKept)
{
    const QString combined = CombinedDocumentPath(home);
    folder.write(QStringLiteral("home/docsource/Samengevoegd.odt"), "the user's work");
    // The LibreOffice lock file beside the combined document marks it as open, so the merge asks
    // before replacing it.
    folder.write(QStringLiteral("home/docsource/.~lock.Samengevoegd.odt#"), ",user,host,;");
    answer = AskSecond;  // "Stoppen"
    const TWordMergeResult result = RunWordMerge(Job({0, 1}, true));
    // Choosing to stop leaves the user's file as it was and makes no letters, not even the temp
    // folder.
    EXPECT_TRUE(result.stopped);
    EXPECT_TRUE(result.documents.isEmpty());
    EXPECT_EQ(folder.read(QStringLiteral("home/docsource/Samengevoegd.odt")), QByteArrayLiteral("the user's work"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().contains(QStringLiteral("LibreOffice")));
    EXPECT_FALSE(QDir(home + QStringLiteral("temp")).exists());
}

TEST_F(WordMerge, ABadTemplateIsToldAndNothingWritten)
{
    // Starts with the zip signature but is not a readable package.
    folder.write(QStringLiteral("home/docsource/kapot.ott"), "PK\x03\x04 broken");
    TWordMergeJob job = Job({0, 1}, true);
    // The path has no suffix; the message names kapot.ott, so the suffix is added before reading.
    job.templatePath = home + QStringLiteral("docsource/kapot");
    const TWordMergeResult result = RunWordMerge(job);
    EXPECT_TRUE(result.failed);
    EXPECT_TRUE(result.documents.isEmpty());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().contains(QStringLiteral("kapot.ott"))) << shown.first().toStdString();
    // A failed template read writes neither letters nor the combined document.
    EXPECT_FALSE(QDir(home + QStringLiteral("temp")).exists());
    EXPECT_FALSE(QFileInfo::exists(CombinedDocumentPath(home)));
}
