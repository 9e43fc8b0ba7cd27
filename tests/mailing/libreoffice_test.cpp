// The merged documents as LibreOffice reads them: converted to PDF in one headless call and
// read back with pdftotext. Slow (LibreOffice starts once), so one test covers the lot.
#include <QProcess>
#include <QStandardPaths>

#include "mailing/libreoffice.h"
#include "wordmergefixture.h"

namespace {

// Runs pdftotext keeping the layout and writing to standard output ("-"), waiting up to 60 s; each
// page ends in a form feed, which tests count and split on.
QString PdfText(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

// Adds nothing to WordMergeFixture; it only groups these tests under their own name.
class LibreOfficeMerge : public WordMergeFixture
{
};

TEST_F(LibreOfficeMerge, EachLetterAndTheCombinedDocumentReadAsMerged)
{
    // Both LibreOffice and pdftotext are needed; without either the test is skipped, not failed.
    if (LibreOfficeProgram().isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) or pdftotext is not installed (tools/install-deps.sh)";
    // The address block is written before merging, so the merged letters pick up its placeholders.
    folder.write(QStringLiteral("home/Demo/addressblok.dat"), "<ComName>\r\n<Place>");
    // All in temp/, so the three letters have names of their own (-1, -2, -3) in one PDF folder.
    const TWordMergeResult result = RunWordMerge(Job({2, 0, 1}, true));
    // Three contacts give three letters plus one combined document.
    ASSERT_EQ(result.documents.size(), 3);
    ASSERT_FALSE(result.combined.isEmpty());

    // The shipped letter for one contact, with the user's letterhead.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLON_BINARY_DIR "/share/quillon/docsource/Brief.ott"),
                            home + QStringLiteral("docsource/Brief.ott")));
    // One contact, merged into the installed letter template; the profile's address and place must
    // show up in its letterhead and place line.
    TWordMergeJob letterJob = Job({1}, false);
    letterJob.templatePath = home + QStringLiteral("docsource/Brief");
    letterJob.profile.Set(QStringLiteral("Address"), QStringLiteral("Veldstraat 12"));
    letterJob.profile.Set(QStringLiteral("Place"), QStringLiteral("Leuven"));
    const TWordMergeResult letter = RunWordMerge(letterJob);
    ASSERT_EQ(letter.documents.size(), 1);

    const QString out = folder.path() + QStringLiteral("pdf/");
    ASSERT_TRUE(QDir().mkpath(out));
    QString error;
    // All five files go to LibreOffice in one call, with a profile folder of its own and a
    // 300-second limit; on failure error holds the reason.
    ASSERT_TRUE(ConvertWithLibreOffice(result.documents + QStringList{result.combined} + letter.documents, QStringLiteral("pdf"), out,
                                       folder.path() + QStringLiteral("profile"), 300000, &error))
        << error.toStdString();

    // Contact names in merge order, some holding "<" and "&", which must come through as plain
    // text.
    const QStringList names = {QStringLiteral("Bakkerij <Zoet>"), QStringLiteral("Jan Peeters & Zn"),
                               QStringLiteral("Anna Claes")};
    for (int i = 0; i < 3; ++i) {
        // completeBaseName drops the extension, so each merged document maps to the PDF of the
        // same name.
        const QString text = PdfText(out + QFileInfo(result.documents.at(i)).completeBaseName() + QStringLiteral(".pdf"));
        EXPECT_TRUE(text.contains(QStringLiteral("Aan ") + names.at(i))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Drukkerij Vanhove"))) << "header: " << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("[naam]"))) << text.toStdString();
        // Exactly one form feed means the letter fits on one page.
        EXPECT_EQ(text.count(QLatin1Char('\f')), 1) << "one page: " << text.toStdString();
    }
    EXPECT_TRUE(PdfText(out + QFileInfo(result.documents.at(1)).completeBaseName() + QStringLiteral(".pdf"))
                    .contains(QStringLiteral("Tel. 03 123 45 67, btw 21")));

    // The letter must show the letterhead, the profile's address, the contact, its town and the
    // place line, also on one page.
    const QString letterText = PdfText(out + QFileInfo(letter.documents.first()).completeBaseName() + QStringLiteral(".pdf"));
    for (const char* expected : {"Drukkerij Vanhove", "Veldstraat 12", "Anna Claes", "Gent", "Leuven,", "Betreft:"})
        EXPECT_TRUE(letterText.contains(QLatin1String(expected))) << expected << "\n" << letterText.toStdString();
    EXPECT_EQ(letterText.count(QLatin1Char('\f')), 1) << letterText.toStdString();

    // One page per contact, in the order merged.
    const QStringList pages = PdfText(out + QStringLiteral("Samengevoegd.pdf")).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    // Splitting the combined PDF on form feeds and dropping empty parts must give one page per
    // contact, in merge order.
    ASSERT_EQ(pages.size(), 3) << pages.join(QStringLiteral("\n----\n")).toStdString();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(pages.at(i).contains(QStringLiteral("Aan ") + names.at(i))) << i << pages.at(i).toStdString();
        EXPECT_TRUE(pages.at(i).contains(QStringLiteral("Met vriendelijke groeten"))) << i;
    }
}
