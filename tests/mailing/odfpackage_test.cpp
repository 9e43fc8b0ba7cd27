/*
 * Tests TOdfPackage on packages built by odffixture.h. It covers turning a template into a text
 * document and refusing broken or oversized packages with the file name in the error. It also
 * covers spotting a document's lock file through IsHeldByLibreOffice.
 */
#include <gtest/gtest.h>

#include "common/testfolder.h"
#include "mailing/odfpackage.h"
#include "odffixture.h"

TEST(OdfPackage, ADocumentFromATemplateIsAProperTextPackage)
{
    TestFolder folder;
    const QString source = folder.file(QStringLiteral("brief.ott"));
    ASSERT_TRUE(WriteOdfTemplate(source, "<text:p>x</text:p>", {},
                                 {{QStringLiteral("Pictures/logo.png"), QByteArrayLiteral("picture")}}));
    TOdfPackage package;
    QString error;
    ASSERT_TRUE(package.Read(source, &error)) << error.toStdString();
    EXPECT_TRUE(package.IsTemplate());

    const QString target = folder.file(QStringLiteral("brief-1.odt"));
    // Parts not named in this map come over from the template unchanged, as the picture check
    // below shows.
    ASSERT_TRUE(package.WriteDocument(target, {{QStringLiteral("content.xml"), {QByteArrayLiteral("<new/>"), {}}}}, &error))
        << error.toStdString();
    const QList<ZipEntryInfo> entries = ReadZip(target);
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.first().name, QStringLiteral("mimetype"));
    EXPECT_TRUE(entries.first().stored);
    EXPECT_EQ(entries.first().data, QByteArrayLiteral("application/vnd.oasis.opendocument.text"));
    EXPECT_EQ(ZipEntry(target, QStringLiteral("content.xml")), QByteArrayLiteral("<new/>"));
    EXPECT_EQ(ZipEntry(target, QStringLiteral("Pictures/logo.png")), QByteArrayLiteral("picture"));
    const QByteArray manifest = ZipEntry(target, QStringLiteral("META-INF/manifest.xml"));
    EXPECT_TRUE(manifest.contains("manifest:full-path=\"/\" manifest:version=\"1.3\" "
                                  "manifest:media-type=\"application/vnd.oasis.opendocument.text\""))
        << manifest.toStdString();
    EXPECT_FALSE(manifest.contains("Thumbnails")) << manifest.toStdString();
    for (const ZipEntryInfo& entry : entries)
        EXPECT_FALSE(entry.name.startsWith(QLatin1String("Thumbnails"))) << entry.name.toStdString();

    // The written document reads back as a text document.
    TOdfPackage written;
    // Reading the result back checks that WriteDocument produced a package that Read accepts, and
    // that it is no longer a template.
    ASSERT_TRUE(written.Read(target, &error)) << error.toStdString();
    EXPECT_FALSE(written.IsTemplate());
}

// Each case must fail to read, name its file in the error, and leave the package with no entries,
// so a failed Read keeps nothing. The cases are: no archive, a spreadsheet mimetype, no
// content.xml, and entry names leading outside the package, either relative or absolute.
TEST(OdfPackage, BadPackagesAreRefusedNamingTheFile)
{
    TestFolder folder;
    const QByteArray text("application/vnd.oasis.opendocument.text");
    struct Case
    {
        const char* file;
        OdfEntries entries;  // empty: a file that is no archive
    };
    const QList<Case> cases = {
        {"noarchive.ott", {}},
        {"spreadsheet.ott",
         {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", OdfContent({})},
          {"styles.xml", OdfStyles()}, {"META-INF/manifest.xml", OdfManifest(text, false)}}},
        {"nocontent.ott", {{"mimetype", text}, {"styles.xml", OdfStyles()}, {"META-INF/manifest.xml", OdfManifest(text, false)}}},
        {"escaping.ott",
         {{"mimetype", text}, {"content.xml", OdfContent({})}, {"styles.xml", OdfStyles()},
          {"META-INF/manifest.xml", OdfManifest(text, false)}, {"../../evil.txt", "x"}}},
        {"absolute.ott",
         {{"mimetype", text}, {"content.xml", OdfContent({})}, {"styles.xml", OdfStyles()},
          {"META-INF/manifest.xml", OdfManifest(text, false)}, {"/tmp/evil.txt", "x"}}},
    };
    for (const Case& c : cases) {
        const QString path = folder.file(QString::fromLatin1(c.file));
        // An empty entry list stands for a plain text file instead of an archive.
        if (c.entries.isEmpty())
            folder.write(QString::fromLatin1(c.file), "not a zip at all");
        else
            ASSERT_TRUE(WriteZip(path, c.entries)) << c.file;
        TOdfPackage package;
        QString error;
        EXPECT_FALSE(package.Read(path, &error)) << c.file;
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.file))) << error.toStdString();
        EXPECT_TRUE(package.EntryNames().isEmpty()) << c.file;
    }
}

// A package that is small on disk but too large once unpacked must be refused, with the file name
// and the limit in the error.
TEST(OdfPackage, APackageOverOneHundredMegabytesUnpackedIsRefused)
{
    TestFolder folder;
    const QString path = folder.file(QStringLiteral("bomb.ott"));
    const QByteArray text("application/vnd.oasis.opendocument.text");
    // Zeros compress to almost nothing: small on disk, over the limit unpacked.
    const QByteArray zeros(qsizetype(kOdfUnpackedLimit / 2 + 1), '\0');
    // Each of the two zero blocks holds kOdfUnpackedLimit / 2 + 1 bytes, so together they pass the
    // limit by 2 bytes even before the XML parts are counted.
    ASSERT_TRUE(WriteZip(path, {{"mimetype", text}, {"content.xml", OdfContent({})}, {"styles.xml", OdfStyles()},
                                {"META-INF/manifest.xml", OdfManifest(text, false)},
                                {"Pictures/a.bin", zeros}, {"Pictures/b.bin", zeros}}));
    TOdfPackage package;
    QString error;
    EXPECT_FALSE(package.Read(path, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("bomb.ott"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("100 MB"))) << error.toStdString();
}

// Without a lock file the answer is false. A file named .~lock.<name># in the same folder makes
// the document count as held.
TEST(OdfPackage, TheLibreOfficeLockIsSeen)
{
    TestFolder folder;
    const QString path = folder.file(QStringLiteral("Samengevoegd.odt"));
    EXPECT_FALSE(IsHeldByLibreOffice(path));
    folder.write(QStringLiteral(".~lock.Samengevoegd.odt#"), ",user,host,13.12.2026 15:00,file:///home/user/.config;");
    EXPECT_TRUE(IsHeldByLibreOffice(path));
}
