/*
 * Checks two ways report images are prepared: a company logo named in an ini file replacing a
 * placeholder image element, and product pictures looked up per row and scaled in memory. Helper
 * functions write solid-colour pictures of chosen sizes and modification times, and sample a
 * picture's centre colour, so a test can tell which file an element ends up pointing to. The logo
 * fixture builds a data folder holding an administration subfolder and an ini that names logo.png.
 * Each test writes its files before calling Prepare, which rewrites the element's text and rect in
 * place.
 */
#include "reports/printpictures.h"

#include "reports/rowsource.h"

#include "common/testfolder.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>

namespace {

// Writes a solid picture of the given size; when a valid time is passed, the file's modification
// time is set after saving so tests can order a logo and its scaled copies. A failed ASSERT_TRUE
// here only returns from this helper, not from the calling test.
void WritePicture(const QString& path, QSize size, Qt::GlobalColor colour, const QDateTime& modified = {})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path));
    if (modified.isValid()) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
}

QColor CentreOf(const QString& path)
{
    const QImage image(path);
    // A missing or unreadable file gives an invalid QColor instead of reading a pixel from a null
    // image.
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

bool Near(const QColor& a, const QColor& b)
{
    // Each channel may differ by up to 39, which allows for the colour drift of a lossy copy such
    // as the JPEG below; red 255 against 230 passes, 255 against 200 fails.
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
}

class LogoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data = folder.path() + QStringLiteral("data/");
        // The logo itself is looked up in the data folder and scaled copies in the administration
        // folder, as the tests below expect.
        administration = data + QStringLiteral("Test/");
        QDir().mkpath(administration);
        // The ini names the logo file relative to the data folder, with the CRLF line ending the
        // other settings files use.
        folder.write(QStringLiteral("data/ovra.ini"), "COMPANYLOGO logo.png\r\n");
        // Placeholder element: a 100x50 box at 10,10 whose text names a bitmap; the name LOGO is
        // what marks it for PrepareLogo.
        logo = MakeElement(ElementKind::Image, QStringLiteral("bmp/leeg.bmp"), {10, 10, 100, 50});
        logo.name = QStringLiteral("LOGO");
    }
    // Passes the ini file, the data folder and the administration folder; each test calls this
    // only after writing its pictures.
    void Prepare() { PrepareLogo(&logo, data + QStringLiteral("ovra.ini"), data, administration); }

    TestFolder folder;
    QString data;
    QString administration;
    ReportElement logo;
};

TEST_F(LogoTest, ALogoOfTheRightSizeIsUsedAsItIs)
{
    // A 100x40 logo fits the 100-wide box, so the file is used directly and the rect takes the
    // picture's own height, 40, in place of 50.
    WritePicture(data + QStringLiteral("logo.png"), {100, 40}, Qt::red);
    Prepare();
    EXPECT_EQ(logo.text, data + QStringLiteral("logo.png"));
    EXPECT_EQ(logo.rect, QRect(10, 10, 100, 40));
}

TEST_F(LogoTest, AReplacedLogoPrintsAndAnOlderScaledCopyIsNotUsed)
{
    const QDateTime now = QDateTime::currentDateTime();
    // A 400x200 logo is too large for the box and is newer than the blue copy, so the copy must be
    // passed over; only the colour is checked because the file used may be a freshly scaled copy.
    WritePicture(data + QStringLiteral("logo.png"), {400, 200}, Qt::red, now.addSecs(-60));
    // A copy of the logo before it was replaced, of exactly the size asked.
    WritePicture(administration + QStringLiteral("Scaled_logo.jpg"), {100, 50}, Qt::blue, now.addSecs(-3600));
    Prepare();
    EXPECT_TRUE(Near(CentreOf(logo.text), Qt::red)) << logo.text.toStdString();
    // Only the top-left is pinned down here; the scaled height is not checked.
    EXPECT_EQ(logo.rect.topLeft(), QPoint(10, 10));

    // A copy made after the logo is used.
    WritePicture(administration + QStringLiteral("Scaled_logo.jpg"), {100, 50}, Qt::green, now);
    // The previous Prepare replaced the element's text, so it is reset before preparing again; the
    // green copy is now newer than the logo and already the box size, so it is reused as it
    // stands.
    logo.text = QStringLiteral("bmp/leeg.bmp");
    Prepare();
    EXPECT_EQ(logo.text, administration + QStringLiteral("Scaled_logo.jpg"));
    EXPECT_EQ(logo.rect, QRect(10, 10, 100, 50));
}

TEST_F(LogoTest, NoLogoFileKeepsTheElement)
{
    // With no logo.png in the data folder the placeholder's text and box stay unchanged.
    Prepare();
    EXPECT_EQ(logo.text, QStringLiteral("bmp/leeg.bmp"));
    EXPECT_EQ(logo.rect, QRect(10, 10, 100, 50));
}

TEST(ProductPictures, ScaledInMemoryOncePerFileAndMissingOnesBlank)
{
    TestFolder folder;
    QDir().mkpath(folder.path() + QStringLiteral("images"));
    WritePicture(folder.path() + QStringLiteral("images/lamp.png"), {2000, 1000}, Qt::yellow);
    WritePicture(folder.path() + QStringLiteral("images/klein.png"), {20, 10}, Qt::blue);
    // Rows come from an in-memory table: two rows share lamp.png, one names a file that does not
    // exist and one a small picture.
    ReportTableSource rows({QStringLiteral("P_CODE"), QStringLiteral("P_IMAGEFULL")});
    rows.appendRow({QStringLiteral("A1"), QStringLiteral("lamp.png")});
    rows.appendRow({QStringLiteral("A2"), QStringLiteral("lamp.png")});
    rows.appendRow({QStringLiteral("A3"), QStringLiteral("weg.png")});
    rows.appendRow({QStringLiteral("A4"), QStringLiteral("klein.png")});
    // Only the element named after the picture column is filled per row; the other element, with
    // its own text and no such name, gets an empty result.
    ReportElement picture = MakeElement(ElementKind::Image, QString(), {0, 0, 96, 96});
    picture.name = QStringLiteral("P_IMAGEFULL");
    ReportElement other = MakeElement(ElementKind::Image, QStringLiteral("x.png"), {0, 0, 96, 96});
    ProductPictures pictures(folder.path(), &rows);

    QStringList names;
    for (int row = 0; row < rows.rowCount(); ++row) {
        // setRow moves the current row, and pictureOf reads that row's P_IMAGEFULL value.
        rows.setRow(row);
        names.append(pictures.pictureOf(picture));
        EXPECT_TRUE(pictures.pictureOf(other).isEmpty());
    }
    // Both lamp rows map to the same name, so the 2000x1000 file is scaled once and the cache
    // holds just two images, lamp and klein.
    EXPECT_EQ(names.at(0), names.at(1));
    EXPECT_EQ(pictures.images().size(), 2);
    const QImage lamp = pictures.images().value(names.at(0));
    // The 96x96 place at 300 dpi is 300 pixels wide, and 2000x1000 keeping its 2:1 ratio becomes
    // 300x150.
    EXPECT_EQ(lamp.size(), QSize(300, 150)) << "scaled to 300 dpi of a one-inch place";
    EXPECT_FALSE(pictures.images().contains(names.at(2)));
    EXPECT_FALSE(QFileInfo::exists(names.at(2))) << "a missing picture prints blank";
    EXPECT_EQ(pictures.images().value(names.at(3)).size(), QSize(20, 10)) << "a small one is used as it is";
    // Nothing was written beside the pictures.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 0);
}

} // namespace
