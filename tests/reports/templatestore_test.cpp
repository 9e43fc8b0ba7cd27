/*
 * Tests the template store against a throwaway program folder holding shifted index files and
 * template files of several kinds. They cover tree building, name-to-file resolution, label
 * sheets, deleting, moving, importing, saving records and saving e-mail bodies. SetUp must run
 * before any store call, because it points the program folder at the test folder and installs a
 * message hook that captures refusals instead of showing them. TearDown puts that global state
 * back. Index records are written through ShiftText and read back through UnshiftText, so
 * expectations are written in plain text.
 */
#include "reports/templatestore.h"

#include "reports/templatexml.h"

#include "common/testfolder.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/textfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// A program folder with templates of every kind: index files written shifted, as they ship.
class TemplateStoreTest : public ::testing::Test
{
protected:
    // The set includes a record with no file (Weg), one that climbs out of the reports folder
    // (..\x, with x.rep at the root), names that differ only in case, and pictures beside reports,
    // so tests can check what is skipped, refused or carried along.
    void SetUp() override
    {
        SetProgramFolder(home.path());
        // Each message is kept and a default answer returned, so import refusals end up in
        // messages rather than waiting for a user.
        SetMessageHook([this](const MessageRequest& request) {
            messages << request.text;
            return MessageAnswer{};
        });
        Index(QStringLiteral("reports/reports.dat"),
              {QStringLiteral("Klanten\\Januari||1||||"), QStringLiteral("klanten\\Februari||1||||"),
               QStringLiteral("Overzicht||1||||"), QStringLiteral("Weg||1||||"), QStringLiteral("Product||6||||"),
               QStringLiteral("Historiek||77||||"), QStringLiteral("Detail||70||||"), QStringLiteral("..\\x||1||||"),
               QStringLiteral("Factuur||7||||")});
        // The file februari.REP and its record klanten\Februari differ in case from each other and
        // from the folder Klanten, which exercises case-insensitive lookup.
        for (const char* file : {"reports/Klanten/Januari.rep", "reports/Klanten/februari.REP", "reports/Overzicht.rep",
                                 "reports/Product.rep", "reports/Historiek.rep", "reports/Detail.rep", "reports/Factuur.rep",
                                 "x.rep", "reports/Klanten/Januari.bmp", "reports/Overzicht.jpg"})
            home.write(QString::fromLatin1(file), "x");
        Index(QStringLiteral("labels/labels.dat"),
              {QStringLiteral("Etiket 3x2||1||3|2|"), QStringLiteral("Product||16||4|x|")});
        Index(QStringLiteral("organizers/organizers.dat"),
              {QStringLiteral("Jaar||1||||"), QStringLiteral("Week||2||||")});
        Index(QStringLiteral("viewlets/r.dat"), {QStringLiteral("Mijn show\\deel||1||||")});
        // Every file gets a SUBJECT line and one body line, so body tests can expect "Beste
        // klant"; lees.txt has a foreign extension, and Leeg/.keep only makes the folder exist.
        for (const char* file : {"emails/Klanten/Januari.ema", "emails/Welkom.ema", "emails/Oud.EMA", "emails/lees.txt",
                                 "emails/Leeg/.keep", "docsource/Brief.ott", "docsource/Intern/Memo.ODT", "docsource/Offerte.odt",
                                 "docsource/Oud.dot", "docsource/leeg.ott", "docsource/Samengevoegd.odt"})
            home.write(QString::fromLatin1(file), "SUBJECT Hallo\r\nBeste klant\r\n");
    }
    // Resetting the language index undoes SetLanguageIndex(2) in the translation test, so later
    // tests see captions in the first language again.
    void TearDown() override
    {
        SetMessageHook(nullptr);
        SetProgramFolder(QString());
        SetLanguageIndex(1);
    }

    // Records are shifted as they are stored on disk, and the parent folder is created first
    // because most index folders do not exist yet.
    void Index(const QString& file, const QStringList& records)
    {
        QStringList lines;
        for (const QString& record : records)
            lines << ShiftText(record);
        QDir().mkpath(QFileInfo(home.file(file)).path());
        ASSERT_TRUE(SaveTextLines(home.file(file), lines));
    }
    // Inverse of Index: unshifts each stored line so a test can compare the index with plain
    // record strings.
    QStringList Records(const QString& file)
    {
        QStringList records;
        for (const QString& line : LoadTextLines(home.file(file)))
            records << UnshiftText(line);
        return records;
    }

    TestFolder home;
    QStringList messages;
};

// The tree top to bottom, each node as its caption indented by its depth, templates marked.
QStringList Outline(const TemplateNode& node, int depth = 0)
{
    // Two spaces per level of depth, plus " *" for a template; Januari under Klanten under the
    // root becomes "    Januari *".
    QStringList lines{QString(depth * 2, QLatin1Char(' ')) + node.caption + (node.isTemplate ? QStringLiteral(" *") : QString())};
    for (const TemplateNode& child : node.children)
        lines += Outline(child, depth + 1);
    return lines;
}

} // namespace

TEST_F(TemplateStoreTest, TreesOfEveryKind)
{
    const struct
    {
        int kind;
        int list;
        bool designer;
        QStringList outline;
    } cases[] = {
        // Only records of the group whose file exists; folders found regardless of case; never "..".
        {1, 1, false, {"Lijsten", "  Klanten", "    Februari *", "    Januari *", "  Overzicht *"}},
        {1, 16, false, {"Productenlijsten", "  Product *"}},
        {1, 97, false, {"Productenhistoriek", "  Historiek *"}},
        {1, 74, false, {"Lijst gedetailleerd", "  Detail *"}},
        {1, 178, false, {"Lijsten", "  Detail *"}},
        {1, 7, false, {"Factuur lay-out", "  Factuur *"}},
        {1, 55, false, {"Lijsten"}},
        {2, 1, false, {"Etiketten", "  Etiket 3x2 *"}},
        {2, 6, false, {"Etiketten", "  Product *"}},
        {5, 2, false, {"Agendas", "  Week *"}},
        {5, 2, true, {"Agendas", "  Jaar *", "  Week *"}},
        {9, 0, false, {"Presentaties", "  Mijn show\\deel *"}},
        // Scanned kinds: folders as "\" + upper case, extensions compared without case.
        {4, 0, false, {"E-MAILS", "  \\KLANTEN", "    Januari *", "  \\LEEG", "  Oud *", "  Welkom *"}},
        // OpenDocument templates and documents, without the empty template and the combined document.
        {3, 0, false, {"WORD", "  \\INTERN", "    Memo *", "  Brief *", "  Offerte *"}},
        {41, 0, false, {""}},
        {8, 1, false, {""}},
    };
    // Kind 1 with list 1 shows only records whose file exists, so Weg and ..\x are absent; list 55
    // gives a bare root, kinds 41 and 8 a single root with an empty caption, and for kind 5 the
    // designer flag also shows Jaar, which is recorded under list 1.
    for (const auto& c : cases) {
        EXPECT_EQ(Outline(BuildTemplateTree(c.kind, c.list, c.designer)), c.outline) << c.kind << " " << c.list;
    }
}

TEST_F(TemplateStoreTest, RelativeNamesFindTheirFilesRegardlessOfCase)
{
    // Flattened top to bottom, the e-mail tree reads root, \KLANTEN, Januari, \LEEG, Oud, Welkom,
    // so index 2 is Januari.
    const TemplateNode emails = BuildTemplateTree(4, 0);
    const QList<const TemplateNode*> nodes = FlattenTree(emails);
    ASSERT_EQ(nodes.size(), 6);
    EXPECT_EQ(nodes.at(2)->caption, QStringLiteral("Januari"));
    // NamePathAt collects node names from below the root down to the node, and RelativeNameOf
    // joins them with backslashes; the folder name keeps its leading backslash, giving
    // "\KLANTEN\Januari".
    const QString relative = RelativeNameOf(NamePathAt(emails, 2));
    EXPECT_EQ(relative, QStringLiteral("\\KLANTEN\\Januari"));
    // ChosenName only appends the kind's extension; TemplateFileOf maps the upper-case folder back
    // to Klanten as it is spelled on disk.
    EXPECT_EQ(ChosenName(4, relative), QStringLiteral("\\KLANTEN\\Januari.ema"));
    EXPECT_EQ(TemplateFileOf(4, relative), home.file(QStringLiteral("emails/Klanten/Januari.ema")));
    // The body is the text after the SUBJECT line, without the trailing line end.
    EXPECT_EQ(TemplateBodyText(TemplateFileOf(4, relative)), QStringLiteral("Beste klant"));

    const TemplateNode reports = BuildTemplateTree(1, 1);
    EXPECT_EQ(RelativeNameOf(NamePathAt(reports, 2)), QStringLiteral("Klanten\\Februari"));
    EXPECT_EQ(TemplateFileOf(1, QStringLiteral("Klanten\\Februari")), home.file(QStringLiteral("reports/Klanten/februari.REP")));
    // Index 0 is the root itself and index 99 lies past the end; both give an empty path.
    EXPECT_TRUE(NamePathAt(reports, 0).isEmpty());
    EXPECT_TRUE(NamePathAt(reports, 99).isEmpty());
    // No viewlet file was written, yet a path is still returned: the name's space becomes an
    // underscore and a fixed suffix is added.
    EXPECT_EQ(TemplateFileOf(9, QStringLiteral("Mijn show")), home.file(QStringLiteral("viewlets/Mijn_show_viewlet.html")));
    // Names that climb above the reports folder, and the empty name, resolve to an empty path.
    for (const QString& outside : {QStringLiteral("..\\..\\x"), QStringLiteral("Klanten\\..\\..\\x"), QStringLiteral("")})
        EXPECT_TRUE(TemplateFileOf(1, outside).isEmpty()) << outside.toStdString();
    // The expected strings pin the exact key format for two combinations of kind, list and extra
    // text.
    EXPECT_EQ(DefaultSelectionKey(1, 7, QStringLiteral("3")), QStringLiteral("DEFSJAB10073"));
    EXPECT_EQ(DefaultSelectionKey(2, 1, QString()), QStringLiteral("DEFSJAB2001"));
}

TEST_F(TemplateStoreTest, ATranslatedCaptionKeepsTheName)
{
    // The record is stored through the store itself, then its file is written so the tree shows
    // it.
    ASSERT_TRUE(SaveIndexRecord(1, QStringLiteral("Klantenmap\\Maart"), 1));
    home.write(QStringLiteral("reports/Klantenmap/Maart.rep"), "x");
    AddTranslation(QStringLiteral("Klantenmap"), QStringLiteral("Klantenmap"), QStringLiteral("Dossier clients"),
                   QStringLiteral("Kundenordner"), QStringLiteral("Customer folder"));
    SetLanguageIndex(2);
    // With language index 2 the folder's caption is translated, but its name stays Klantenmap, and
    // relative names are built from names.
    const TemplateNode reports = BuildTemplateTree(1, 1);
    const QList<const TemplateNode*> nodes = FlattenTree(reports);
    const auto folder = std::find_if(nodes.begin(), nodes.end(),
                                     [](const TemplateNode* node) { return node->name == QStringLiteral("Klantenmap"); });
    ASSERT_NE(folder, nodes.end());
    EXPECT_EQ((*folder)->caption, QStringLiteral("Dossier clients"));
    // Maart is the folder's only child, so in the flattened list it comes right after the folder;
    // hence the plus one.
    const QString relative = RelativeNameOf(NamePathAt(reports, int(folder - nodes.begin()) + 1));
    EXPECT_EQ(relative, QStringLiteral("Klantenmap\\Maart"));
    EXPECT_EQ(TemplateFileOf(1, relative), home.file(QStringLiteral("reports/Klantenmap/Maart.rep")));
}

TEST_F(TemplateStoreTest, LabelSheetsAndTheStartPosition)
{
    // Sheet lookup ignores case; Product's record holds "x" as its columns, which reads as 1, and
    // an unknown name gets one row.
    EXPECT_EQ(LabelSheetOf(2, QStringLiteral("Etiket 3x2")).rows, 3);
    EXPECT_EQ(LabelSheetOf(2, QStringLiteral("etiket 3X2")).columns, 2);
    EXPECT_EQ(LabelSheetOf(2, QStringLiteral("Product")).rows, 4);
    EXPECT_EQ(LabelSheetOf(2, QStringLiteral("Product")).columns, 1);
    EXPECT_EQ(LabelSheetOf(2, QStringLiteral("Onbekend")).rows, 1);
    const struct
    {
        int rows, row, column, blanks;
    } cases[] = {{3, 1, 1, 0}, {3, 2, 2, 4}, {3, 3, 1, 2}, {8, 1, 3, 16}};
    // Every case matches (column − 1) × rows + (row − 1), labels being counted down each column:
    // row 2, column 2 on a 3-row sheet gives 1×3 + 1 = 4.
    for (const auto& c : cases)
        EXPECT_EQ(BlankLabelsBefore(c.rows, c.row, c.column), c.blanks);
}

TEST_F(TemplateStoreTest, DeleteRemovesFilePictureAndRecordOnly)
{
    // The name is given in a different case from both the record and the file; the match still
    // removes the .rep, the .bmp beside it and the record.
    ASSERT_TRUE(DeleteTemplate(1, QStringLiteral("KLANTEN\\januari")));
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("reports/Klanten/Januari.rep"))));
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("reports/Klanten/Januari.bmp"))));
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("reports/Klanten/februari.REP"))));
    const QStringList records = Records(QStringLiteral("reports/reports.dat"));
    // Nine records minus one leaves eight, and the rest keep their order, so klanten\Februari
    // moves up to first place.
    EXPECT_EQ(records.size(), 8);
    EXPECT_FALSE(records.contains(QStringLiteral("Klanten\\Januari||1||||")));
    EXPECT_EQ(records.first(), QStringLiteral("klanten\\Februari||1||||"));

    ASSERT_TRUE(DeleteTemplate(4, QStringLiteral("\\KLANTEN\\Januari")));
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("emails/Klanten/Januari.ema"))));
    // A name that climbs out of the folder is refused, and x.rep at the program root survives.
    EXPECT_FALSE(DeleteTemplate(1, QStringLiteral("..\\..\\x")));
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("x.rep"))));
}

TEST_F(TemplateStoreTest, MovingKeepsFileRecordAndPictureTogether)
{
    QString error;
    // The .jpg picture travels with the .rep, and the record is rewritten under the new relative
    // name.
    EXPECT_EQ(MoveTemplate(1, QStringLiteral("Overzicht"), {QStringLiteral("Klanten")}, &error), QStringLiteral("Klanten\\Overzicht"));
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("reports/Klanten/Overzicht.rep"))));
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("reports/Klanten/Overzicht.jpg"))));
    EXPECT_TRUE(Records(QStringLiteral("reports/reports.dat")).contains(QStringLiteral("Klanten\\Overzicht||1||||")));
    // To a folder the index names before it exists.
    EXPECT_EQ(MoveTemplate(1, QStringLiteral("Klanten\\Overzicht"), {QStringLiteral("Archief"), QStringLiteral("2026")}, &error),
              QStringLiteral("Archief\\2026\\Overzicht"));
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("reports/Archief/2026/Overzicht.rep"))));
    // Scanned kinds: the folder node "\KLANTEN" is the folder Klanten; back to the root.
    EXPECT_EQ(MoveTemplate(4, QStringLiteral("Welkom"), {QStringLiteral("\\KLANTEN")}, &error), QStringLiteral("\\KLANTEN\\Welkom"));
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("emails/Klanten/Welkom.ema"))));
    // An empty folder list means the root of the kind's folder.
    EXPECT_EQ(MoveTemplate(4, QStringLiteral("\\KLANTEN\\Januari"), {}, &error), QStringLiteral("Januari"));
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("emails/Januari.ema"))));

    // Refused: onto an existing name, or out of the folder; nothing changes.
    const QStringList before = Records(QStringLiteral("reports/reports.dat"));
    // This puts a file at the target name so the next move collides.
    home.write(QStringLiteral("reports/Januari.rep"), "ander");
    // The clash is refused with a message in error, and neither the existing file nor the source
    // is touched.
    EXPECT_TRUE(MoveTemplate(1, QStringLiteral("Klanten\\Januari"), {}, &error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("Sjabloon met zelfde naam bestaat al"));
    EXPECT_EQ(home.read(QStringLiteral("reports/Januari.rep")), QByteArray("ander"));
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("reports/Klanten/Januari.rep"))));
    // Two ".." levels would leave the reports folder, so the move is refused.
    EXPECT_TRUE(MoveTemplate(1, QStringLiteral("Klanten\\Januari"), {QStringLiteral(".."), QStringLiteral("..")}, &error).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("reports/Klanten/Januari.rep"))));
    // Neither refusal changed the index.
    EXPECT_EQ(Records(QStringLiteral("reports/reports.dat")), before);
}

TEST_F(TemplateStoreTest, ImportCopiesWithPictureAndRecord)
{
    TestFolder source;
    source.write(QStringLiteral("Nieuw.rep"), "rep");
    source.write(QStringLiteral("Nieuw.bmp"), "bmp");
    source.write(QStringLiteral("Overzicht.rep"), "ander");
    // Overzicht.rep already exists among the reports, so only Nieuw is imported, and the refusal
    // goes through the message hook.
    EXPECT_EQ(ImportTemplates(1, 97, {source.file(QStringLiteral("Nieuw.rep")), source.file(QStringLiteral("Overzicht.rep"))}),
              QStringList{QStringLiteral("Nieuw")});
    EXPECT_EQ(messages, QStringList{QStringLiteral("Sjabloon met zelfde naam bestaat al")});
    // The existing Overzicht keeps its content; Nieuw's picture is copied along with it.
    EXPECT_EQ(home.read(QStringLiteral("reports/Overzicht.rep")), QByteArray("x"));
    EXPECT_EQ(home.read(QStringLiteral("reports/Nieuw.bmp")), QByteArray("bmp"));
    EXPECT_EQ(Records(QStringLiteral("reports/reports.dat")).last(), QStringLiteral("Nieuw||77|||"));

    // Labels: the companion's record under the new name (never the name it says), else the
    // template's own sheet.
    source.write(QStringLiteral("Vel.lab"), "lab");
    // The companion record carries padding and a name that climbs out; only its sheet fields are
    // kept, under the file's own name Vel.
    source.write(QStringLiteral("Vel.labi"), "  ..\\..\\elders||1||7|3|  \r\n");
    ReportTemplate sheet;
    sheet.labels.rows = 8;
    sheet.labels.columns = 3;
    QString error;
    // Blad.lab has no companion, so its record takes the 8 × 3 sheet stored in the template
    // itself.
    ASSERT_TRUE(WriteReportTemplate(source.file(QStringLiteral("Blad.lab")), sheet, &error));
    EXPECT_EQ(ImportTemplates(2, 6, {source.file(QStringLiteral("Vel.lab")), source.file(QStringLiteral("Blad.lab"))}).size(), 2);
    const QStringList labels = Records(QStringLiteral("labels/labels.dat"));
    // The first two records are the ones written in SetUp.
    EXPECT_EQ(labels.mid(2), (QStringList{QStringLiteral("Vel||1||7|3|"), QStringLiteral("Blad||16||8|3|")}));

    // E-mail templates need no record; a foreign extension is not taken.
    source.write(QStringLiteral("Groet.ema"), "SUBJECT x\r\n");
    // Nieuw.rep does not carry the e-mail extension, so only Groet is copied.
    EXPECT_EQ(ImportTemplates(4, 0, {source.file(QStringLiteral("Groet.ema")), source.file(QStringLiteral("Nieuw.rep"))}),
              QStringList{QStringLiteral("Groet")});
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("emails/Groet.ema"))));
}

TEST_F(TemplateStoreTest, SavingARecordKeepsTheSheet)
{
    // Changing only the group keeps the record's 3 × 2 sheet; a new name is appended with the
    // sheet given.
    ASSERT_TRUE(SaveIndexRecord(2, QStringLiteral("Etiket 3x2"), 16));
    ASSERT_TRUE(SaveIndexRecord(2, QStringLiteral("Nieuw"), 1, 8, 3));
    ASSERT_TRUE(SaveIndexRecord(1, QStringLiteral("Klanten\\Maart"), 1));
    // A name that climbs out of the reports folder is not stored.
    EXPECT_FALSE(SaveIndexRecord(1, QStringLiteral("..\\Maart"), 1));
    // Product's "x" column text is left as it was, since that record was not saved.
    EXPECT_EQ(Records(QStringLiteral("labels/labels.dat")),
              (QStringList{QStringLiteral("Etiket 3x2||16||3|2|"), QStringLiteral("Product||16||4|x|"), QStringLiteral("Nieuw||1||8|3|")}));
    EXPECT_EQ(Records(QStringLiteral("reports/reports.dat")).last(), QStringLiteral("Klanten\\Maart||1||||"));
}

TEST_F(TemplateStoreTest, TheBodyIsSavedUnderItsSubjectWithoutLoss)
{
    const QString file = home.file(QStringLiteral("emails/Welkom.ema"));
    // The existing SUBJECT line is kept, and each "\n" of the body becomes "\r\n", including a
    // final one.
    ASSERT_TRUE(SaveTemplateBody(file, QStringLiteral("Beste %%Name%%\nTot ziens")));
    EXPECT_EQ(home.read(QStringLiteral("emails/Welkom.ema")), QByteArray("SUBJECT Hallo\r\nBeste %%Name%%\r\nTot ziens\r\n"));
    ASSERT_TRUE(SaveTemplateBody(file, QStringLiteral("Groeten uit Łódź")));
    // Text outside Latin-1 makes the file start with a UTF-8 byte order mark; reading strips it,
    // so the first line is still the subject.
    EXPECT_TRUE(home.read(QStringLiteral("emails/Welkom.ema")).startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(TemplateBodyText(file), QStringLiteral("Groeten uit Łódź"));
    EXPECT_EQ(LoadTextLines(file).first(), QStringLiteral("SUBJECT Hallo"));
}
