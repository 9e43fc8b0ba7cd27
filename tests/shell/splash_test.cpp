/*
 * Tests the splash window in its two modes: the start splash and the info window. The fixture
 * points the program folder at a temporary folder, so the logo and the help pages are looked up
 * there. It also swaps the URL opener for a recorder, so clicked links are counted instead of
 * opened. The start splash must ignore clicks. The info window, reached through the modal
 * ShowInfo, keeps itself open on link clicks and closes on a click on its title.
 */
#include <gtest/gtest.h>

#include "common/testfolder.h"
#include "foundation/dialogdriver.h"
#include "foundation/homefolder.h"
#include "foundation/translate.h"
#include "foundation/version.h"
#include "shell/windows/splash.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTest>

namespace {

class SplashTest : public ::testing::Test
{
protected:
    // Set language index 1 before any splash exists, because the expected title and progress texts
    // are the strings of that language.
    void SetUp() override
    {
        SetProgramFolder(tmp.path());
        SetLanguageIndex(1);
        // Each URL goes into the opened list and true is returned, so no real browser or file
        // manager starts and the tests can check the order and target of the links.
        TfrmSplash::SetUrlOpener([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
    }
    // Clear the static opener and the program folder, so a later test does not write into this
    // fixture's list or read this temporary folder after it is gone.
    void TearDown() override
    {
        TfrmSplash::SetUrlOpener(nullptr);
        SetProgramFolder(QString());
    }
    TestFolder tmp;
    QList<QUrl> opened;
};

} // namespace

TEST_F(SplashTest, StartShowsTitleVersionLogoAndProgress)
{
    // tmp.path() is joined with no separator, so it ends in one, and the splash finds its picture
    // under bmp/logo.bmp in the program folder.
    QDir().mkpath(tmp.path() + QStringLiteral("bmp"));
    QImage logo(120, 40, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    ASSERT_TRUE(logo.save(tmp.path() + QStringLiteral("bmp/logo.bmp")));

    TfrmSplash splash;
    splash.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(splash.InfoMode());
    EXPECT_EQ(splash.TitleLabel()->text(), QStringLiteral("Quillon PRO"));
    EXPECT_EQ(splash.VersionLabel()->text(), QStringLiteral("Version: ") + ProgramVersion());
    EXPECT_FALSE(ProgramVersion().isEmpty());
    EXPECT_EQ(splash.Progress(), QStringLiteral("Opstarten van Quillon PRO"));
    EXPECT_FALSE(splash.HelpLabel()->isVisible());
    EXPECT_FALSE(splash.FolderLabel()->isVisible());
    // The picture is taken as the first QLabel child, so this depends on the order in which the
    // splash creates its labels.
    const auto* picture = splash.findChildren<QLabel*>().first();
    EXPECT_EQ(picture->pixmap().size(), QSize(120, 40));
    const QRect area = splash.screen()->availableGeometry();
    // Centred on the available screen area, with up to 2 pixels of rounding allowed across both
    // axes together.
    EXPECT_LE((splash.frameGeometry().center() - area.center()).manhattanLength(), 2);

    splash.SetProgress(QStringLiteral("Laden van database"));
    EXPECT_EQ(splash.Progress(), QStringLiteral("Laden van database"));
    // Clicks do not close the splash of the start.
    QTest::mouseClick(splash.TitleLabel(), Qt::LeftButton);
    EXPECT_TRUE(splash.isVisible());
}

TEST_F(SplashTest, WithoutPicturesTheSplashStillShows)
{
    TfrmSplash splash;
    splash.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    EXPECT_EQ(splash.TitleLabel()->text(), QStringLiteral("Quillon PRO"));
}

TEST_F(SplashTest, InfoOpensHelpAndFolderAndClosesOnAClick)
{
    QDir().mkpath(tmp.path() + QStringLiteral("help"));
    tmp.write(QStringLiteral("help/index.html"), "<html></html>");
    bool checked = false;
    ModalWatchdog watchdog;
    // The callback runs while ShowInfo's modal loop is active, so every check on the info window
    // must happen here, before the title click ends that loop.
    WhenModal([&](QWidget* modal) {
        auto* info = qobject_cast<TfrmSplash*>(modal);
        ASSERT_TRUE(info);
        EXPECT_TRUE(info->InfoMode());
        EXPECT_TRUE(info->HelpLabel()->isVisible());
        EXPECT_TRUE(info->FolderLabel()->isVisible());
        QTest::mouseClick(info->HelpLabel(), Qt::LeftButton);
        QTest::mouseClick(info->FolderLabel(), Qt::LeftButton);
        EXPECT_TRUE(info->isVisible()) << "a link click closed the window";
        checked = true;
        QTest::mouseClick(info->TitleLabel(), Qt::LeftButton);
    });
    // ShowInfo blocks until the info window closes. The checked flag then proves that the callback
    // really ran.
    TfrmSplash::ShowInfo(nullptr);
    EXPECT_TRUE(checked);
    ASSERT_EQ(opened.size(), 2);
    // The help link opens help/index.html in the program folder, and the folder link opens the
    // program folder itself, in the order in which they were clicked.
    EXPECT_EQ(opened.at(0), QUrl::fromLocalFile(tmp.path() + QStringLiteral("help/index.html")));
    EXPECT_EQ(opened.at(1), QUrl::fromLocalFile(tmp.path()));
}

// The help-desk link shows only once there are help pages: no folder, a folder without an
// index, and the index.
TEST_F(SplashTest, HelpLinkShowsOnlyWithHelpPages)
{
    const struct
    {
        const char* folder;
        const char* file;
        bool shown;
    } cases[] = {
        {nullptr, nullptr, false},
        {"help", nullptr, false},
        {"help", "help/readme.txt", false},
        {"help", "help/index.html", true},
    };
    // The cases build on each other in the same folder, so the last one still holds readme.txt,
    // and only the added index.html turns the link on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : c.folder ? c.folder : "nothing");
        if (c.folder)
            QDir().mkpath(tmp.path() + QString::fromLatin1(c.folder));
        if (c.file)
            tmp.write(QString::fromLatin1(c.file), "<html></html>");
        EXPECT_EQ(TfrmSplash::HasHelpPages(), c.shown);
        // Passing true builds the window the way ShowInfo shows it, so the folder label is visible
        // in every case.
        TfrmSplash info(nullptr, true);
        info.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&info));
        EXPECT_EQ(info.HelpLabel()->isVisible(), c.shown);
        EXPECT_TRUE(info.FolderLabel()->isVisible());
    }
}
