/*
 * Tests the e-mail template file: a first line holding SUBJECT and the subject, then the body,
 * with CRLF line ends. Text that fits Windows-1252 is written in it without a byte order mark;
 * other text is written as UTF-8 with one. Reading takes the subject from after the first blank of
 * the first line and reports missing and unreadable files apart. Relative template names resolve
 * under an emails folder whatever their case or separator style, and listings give top-level and
 * nested names.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "common/testfolder.h"
#include "foundation/homefolder.h"
#include "foundation/textfile.h"
#include "mailing/emailtemplate.h"

namespace {

TEST(EmailTemplateFile, WritesSubjectLineThenBody)
{
    TestFolder folder;
    ASSERT_TRUE(WriteEmailTemplate(folder.file(QStringLiteral("Offer.ema")),
                                   {QStringLiteral("Offer"), QStringLiteral("Dear %%Name%%")}));
    // Even a body without a final line end gets a CRLF after it.
    EXPECT_EQ(folder.read(QStringLiteral("Offer.ema")), QByteArray("SUBJECT Offer\r\nDear %%Name%%\r\n"));
    // A line break in the subject becomes a space so it stays on one line; the body's LF becomes
    // CRLF and its own trailing CRLF is followed by one more, leaving an empty last line.
    ASSERT_TRUE(WriteEmailTemplate(folder.file(QStringLiteral("Two.ema")),
                                   {QStringLiteral("Prijs: 5 \u20ac\nvoor u"), QStringLiteral("r\u00e9gel 1\nregel 2\r\n")}));
    // Windows-1252 holds the euro sign and "é": no byte order mark; the subject stays one line.
    EXPECT_EQ(folder.read(QStringLiteral("Two.ema")),
              QByteArray("SUBJECT Prijs: 5 \x80 voor u\r\nr\xe9gel 1\r\nregel 2\r\n\r\n"));
}

TEST(EmailTemplateFile, ReadsSubjectAfterTheFirstBlank)
{
    TestFolder folder;
    const struct {
        const char* bytes;
        const char* subject;
        const char* body;
    } cases[] = {
        {"SUBJECT Offer for %%ComName%%\r\nDear\r\nyou\r\n", "Offer for %%ComName%%", "Dear\r\nyou"},
        {"Offer\r\nbody", "Offer", "body"},            // no blank: the whole line
        {"SUBJECT \r\nbody\n", "", "body"},            // LF read as well
        {"SUBJECT  two\r\n\r\n", " two", ""},
        {"SUBJECT x", "x", ""},
    };
    // Only the first space ends the keyword, so "SUBJECT  two" keeps " two"; a line without any
    // blank is all subject.
    for (const auto& c : cases) {
        folder.write(QStringLiteral("t.ema"), QByteArray(c.bytes));
        TEmailTemplate t;
        ASSERT_EQ(ReadEmailTemplate(folder.file(QStringLiteral("t.ema")), &t), TTemplateRead::Ok) << c.bytes;
        EXPECT_EQ(t.subject.toStdString(), c.subject) << c.bytes;
        EXPECT_EQ(t.body.toStdString(), c.body) << c.bytes;
    }
    // A 600-character subject is cut to 500 characters.
    folder.write(QStringLiteral("long.ema"), "SUBJECT " + QByteArray(600, 'x') + "\r\nb\r\n");
    TEmailTemplate t;
    ASSERT_EQ(ReadEmailTemplate(folder.file(QStringLiteral("long.ema")), &t), TTemplateRead::Ok);
    EXPECT_EQ(t.subject, QString(500, QLatin1Char('x')));
}

TEST(EmailTemplateFile, MissingAndUnreadableFilesDiffer)
{
    TestFolder folder;
    // The template starts with old text; a missing file must empty both fields.
    TEmailTemplate t{QStringLiteral("old"), QStringLiteral("old")};
    EXPECT_EQ(ReadEmailTemplate(folder.file(QStringLiteral("none.ema")), &t), TTemplateRead::Missing);
    EXPECT_TRUE(t.subject.isEmpty() && t.body.isEmpty());
    folder.write(QStringLiteral("empty.ema"), QByteArray());
    // An empty file and a directory both read as Unreadable, not Missing.
    EXPECT_EQ(ReadEmailTemplate(folder.file(QStringLiteral("empty.ema")), &t), TTemplateRead::Unreadable);
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("dir.ema")));
    EXPECT_EQ(ReadEmailTemplate(folder.file(QStringLiteral("dir.ema")), &t), TTemplateRead::Unreadable);
}

TEST(EmailTemplateFile, KeepsEveryCharacterThroughUtf8WithByteOrderMark)
{
    TestFolder folder;
    // Greek letters and an emoji don't fit Windows-1252, so the file is UTF-8 with a byte order
    // mark ahead of the subject line.
    const TEmailTemplate greek{QStringLiteral("\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1 \u20ac"),
                               QStringLiteral("\u0141\u00f3d\u017a \U0001F600\r\nZo\u00eb")};
    const QString file = folder.file(QStringLiteral("Grieks.ema"));
    ASSERT_TRUE(WriteEmailTemplate(file, greek));
    EXPECT_TRUE(folder.read(QStringLiteral("Grieks.ema")).startsWith("\xEF\xBB\xBFSUBJECT "));
    TEmailTemplate back;
    ASSERT_EQ(ReadEmailTemplate(file, &back), TTemplateRead::Ok);
    EXPECT_EQ(back.subject, greek.subject);
    EXPECT_EQ(back.body, greek.body);
    // The system's general reader sees the same text.
    EXPECT_EQ(LoadTextLines(file).value(2), QStringLiteral("Zo\u00eb"));
}

TEST(EmailTemplateFile, BodyRewriteKeepsTheSubjectLine)
{
    TestFolder folder;
    folder.write(QStringLiteral("Offer.ema"), "SUBJECT Offer\r\nold body\r\n");
    // Names match regardless of case, so this rewrites Offer.ema in place, keeping its subject,
    // and no second file is created; a new file gets an empty subject line.
    ASSERT_TRUE(WriteEmailTemplateBody(folder.file(QStringLiteral("offer.EMA")), QStringLiteral("new\nbody")));
    EXPECT_EQ(folder.read(QStringLiteral("Offer.ema")), QByteArray("SUBJECT Offer\r\nnew\r\nbody\r\n"));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("offer.EMA"))));
    ASSERT_TRUE(WriteEmailTemplateBody(folder.file(QStringLiteral("New.ema")), QStringLiteral("only body")));
    EXPECT_EQ(folder.read(QStringLiteral("New.ema")), QByteArray("SUBJECT \r\nonly body\r\n"));
}

TEST(EmailTemplateFile, RelativeNamesFindFilesRegardlessOfCase)
{
    TestFolder home;
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("emails/Klanten")));
    home.write(QStringLiteral("emails/Klanten/Januari.ema"), "SUBJECT Jan\r\n");
    home.write(QStringLiteral("emails/Default.ema"), "SUBJECT D\r\n");
    home.write(QStringLiteral("emails/notes.txt"), "x");
    // The folder is the home path with "emails/" appended, its trailing slash kept.
    const QString folder = EmailTemplateFolder(home.path());
    EXPECT_EQ(folder, home.path() + QStringLiteral("emails/"));
    const QString januari = home.file(QStringLiteral("emails/Klanten/Januari.ema"));
    const struct {
        const char* relative;
        QString expected;
    } cases[] = {
        {"\\KLANTEN\\Januari", januari},
        {"\\KLANTEN\\Januari.ema", januari},
        {"\\\\KLANTEN\\\\januari.EMA", januari},
        {"klanten/JANUARI", januari},
        {"Default", home.file(QStringLiteral("emails/Default.ema"))},
        {"\\..\\..\\secret", QString()},
        {"", QString()},
    };
    // Backslashes or slashes, doubled separators, a missing extension and any letter case all find
    // the real file; a name that climbs out with ".." or an empty name yields an empty string.
    for (const auto& c : cases)
        EXPECT_EQ(EmailTemplateFile(folder, QString::fromUtf8(c.relative)), c.expected) << c.relative;
    TEmailTemplate t;
    EXPECT_EQ(ReadEmailTemplate(EmailTemplateFile(folder, QStringLiteral("\\KLANTEN\\Januari")), &t), TTemplateRead::Ok);
    EXPECT_EQ(t.subject, QStringLiteral("Jan"));
    // Only .ema files directly in the folder are listed, by base name; subfolders and other
    // extensions are left out.
    EXPECT_EQ(EmailTemplateNames(folder), QStringList{QStringLiteral("Default")});
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("emails/Klanten/oud")));
    home.write(QStringLiteral("emails/Klanten/oud/Mei.EMA"), "SUBJECT Mei\r\n");
    // The nested listing puts folder names in upper case behind backslashes, keeps the file's base
    // name as found and lists subfolder entries before top-level ones.
    EXPECT_EQ(EmailTemplateRelativeNames(folder),
              (QStringList{QStringLiteral("\\KLANTEN\\Januari"), QStringLiteral("\\KLANTEN\\OUD\\Mei"), QStringLiteral("Default")}));
    EXPECT_EQ(EmailTemplateFile(folder, QStringLiteral("\\KLANTEN\\OUD\\Mei.ema")), home.file(QStringLiteral("emails/Klanten/oud/Mei.EMA")));
}

TEST(EmailTemplateFile, ShippedDefaultTemplateReads)
{
    // The template installed under the resource folder has an empty subject and a body using merge
    // placeholders.
    TEmailTemplate t;
    ASSERT_EQ(ReadEmailTemplate(EmailTemplateFile(ResourceFolder() + QStringLiteral("emails/"), QStringLiteral("Default")), &t),
              TTemplateRead::Ok);
    EXPECT_TRUE(t.subject.isEmpty());
    EXPECT_TRUE(t.body.contains(QStringLiteral("%%ComName%%")));
    EXPECT_TRUE(t.body.contains(QStringLiteral("%%*company%%")));
}

} // namespace
