// The end of a run (exit marker, backups, temp/) and starts that fail or find bad input.

#include "mainwindow_fixture.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include "common/immutable.h"
#include "data/dm.h"
#include "data/engine/table.h"
#include "shell/exitbackup.h"

namespace {

// Builds today's archive name with the same BackupArchiveName that the end of a run uses, so the
// tests never spell out its format; a prefix gives the rotated name, as with "old" in the rotation
// test.
QString TodaysArchive(const QString& prefix = {})
{
    return BackupArchiveName(QDate::currentDate(), prefix);
}

} // namespace

// The run ends when the window is destroyed after close(). The nested temp/scratch file shows that
// temp/ goes as a whole. emails/a.ema gives the template backup something to hold. The
// administration's own database must still be in place after its archive is made.
TEST_F(MainWindowTest, CleanEndMakesTheBackupsDeletesTempAndMarksOk)
{
    MakeAdministration();
    home.write(QStringLiteral("temp/scratch/file.txt"), "scratch");
    home.write(QStringLiteral("emails/a.ema"), "mail");
    auto w = Started();
    ASSERT_TRUE(started);
    // close() must return true, meaning the window agrees to close; the end-of-run work is checked
    // only after reset() destroys it.
    EXPECT_TRUE(w->close());
    w.reset();
    EXPECT_FALSE(QDir(home.file(QStringLiteral("temp"))).exists());
    EXPECT_TRUE(QFile::exists(Backup(QStringLiteral("Demo/") + TodaysArchive())));
    EXPECT_TRUE(QFile::exists(Backup(QStringLiteral("email_templates.zip"))));
    // The marker must read exactly one line "OK"; the unclean-exit test shows that only this exact
    // content lets the next start skip the repair.
    EXPECT_EQ(LoadExitMarker(), QStringList{QStringLiteral("OK")});
    EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("data/Demo/admin.sqlite"))));
}

// Three runs on one day. The first makes today's archive. The second moves it to the "old" name
// and makes a new one. The third does the same again, so finding exactly two zips shows the third
// run replaced the old archive instead of adding one.
TEST_F(MainWindowTest, SecondEndOfTheDayRotatesTheArchiveToOld)
{
    MakeAdministration();
    for (int run = 0; run < 3; ++run) {
        // Each run changes the administration: an unchanged one is not archived again.
        WriteSetting(DataFolder() + QStringLiteral("Demo/admin.ini"), QStringLiteral("RUN"), QString::number(run));
        auto w = Started();
        ASSERT_TRUE(started);
        // Only reset(), no close(): destroying the window is enough to run the end-of-run work.
        w.reset();
    }
    EXPECT_TRUE(QFile::exists(Backup(QStringLiteral("Demo/") + TodaysArchive())));
    EXPECT_TRUE(QFile::exists(Backup(QStringLiteral("Demo/") + TodaysArchive(QStringLiteral("old")))));
    EXPECT_EQ(QDir(Backup(QStringLiteral("Demo"))).entryList({QStringLiteral("*.zip")}, QDir::Files).size(), 2)
        << "one old archive is kept";
}

// Like the rotation test, but nothing is written between the runs, so the second end finds the
// administration unchanged and keeps the first archive where it is.
TEST_F(MainWindowTest, ARunThatOnlyLookedIsNotArchivedAgain)
{
    MakeAdministration();
    for (int run = 0; run < 2; ++run) {
        auto w = Started();
        ASSERT_TRUE(started);
        w.reset();
    }
    EXPECT_TRUE(QFile::exists(Backup(QStringLiteral("Demo/") + TodaysArchive())));
    EXPECT_FALSE(QFile::exists(Backup(QStringLiteral("Demo/") + TodaysArchive(QStringLiteral("old")))))
        << "the second run changed nothing";
    // Skipping the archive is not a failure: the end still marks OK.
    EXPECT_EQ(LoadExitMarker(), QStringList{QStringLiteral("OK")});
}

TEST_F(MainWindowTest, ShiftHeldSkipsTheBackupsButStillMarksOk)
{
    MakeAdministration();
    auto w = Started();
    ASSERT_TRUE(started);
    // Shift is set after the start and before the window is destroyed, so only the end sees it;
    // the administration's backup folder is not even created.
    modifiers = Qt::ShiftModifier;
    w.reset();
    EXPECT_FALSE(QDir(Backup(QStringLiteral("Demo"))).exists());
    EXPECT_EQ(LoadExitMarker(), QStringList{QStringLiteral("OK")});
}

TEST_F(MainWindowTest, BackupsFollowDoBackupAndBackupTemplates)
{
    MakeAdministration();
    home.write(QStringLiteral("emails/a.ema"), "mail");
    // Each of the two settings switches off one of the two backups from the clean-end test. The
    // mail file is written so that a missing template zip cannot be explained by having nothing to
    // zip.
    WriteSetting(OvraIni(), QStringLiteral("DOBACKUP"), QStringLiteral("FALSE"));
    WriteSetting(OvraIni(), QStringLiteral("BACKUPTEMPLATES"), QStringLiteral("FALSE"));
    auto w = Started();
    ASSERT_TRUE(started);
    w.reset();
    EXPECT_FALSE(QDir(Backup(QStringLiteral("Demo"))).exists());
    EXPECT_FALSE(QFile::exists(Backup(QStringLiteral("email_templates.zip"))));
    EXPECT_EQ(LoadExitMarker(), QStringList{QStringLiteral("OK")});
}

TEST_F(MainWindowTest, MissingBackupFolderIsReportedAndTheEndStillMarksOk)
{
    MakeAdministration();
    // BACKUPDIR points at a folder under home that does not exist.
    WriteSetting(OvraIni(), QStringLiteral("BACKUPDIR"), home.file(QStringLiteral("gone")));
    auto w = Started();
    ASSERT_TRUE(started);
    w.reset();
    EXPECT_TRUE(Said(QStringLiteral("Backup directory bestaat niet meer of is niet beschikbaar")));
    EXPECT_FALSE(QDir(home.file(QStringLiteral("gone"))).exists()) << "nothing is made in its place";
    // A backup that could not be made still leaves the run marked OK.
    EXPECT_EQ(LoadExitMarker(), QStringList{QStringLiteral("OK")});
}

// Only the exact line "OK\r\n" skips the repair. A trailing space, a list of names, an empty line
// or no file at all each make the start call the repair hook first, with the administration names
// to repair.
TEST_F(MainWindowTest, UncleanExitRunsTheRepairFirst)
{
    MakeAdministration();
    MakeAdministration(QStringLiteral("Oud"), false);
    struct Case
    {
        const char* marker;   // nullptr: no backup.txt at all
        bool repair;
    };
    const Case cases[] = {
        {"OK\r\n", false},
        {"OK \r\n", true},
        {"Demo\r\nOud\r\n", true},
        {"\r\n", true},
        {nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker ? c.marker : "(no file)");
        // Removed on each pass: the previous pass's window wrote its own marker when it was
        // destroyed, and the no-file case must not see it.
        QFile::remove(Backup(QStringLiteral("backup.txt")));
        if (c.marker)
            home.write(QStringLiteral("backup/backup.txt"), c.marker);
        QStringList repaired;
        // Starts true so the check below passes only when the hook really ran and found the
        // contacts table closed; a missing data module also counts as closed.
        bool tablesOpenDuringRepair = true;
        TStartupServices services;
        services.repair = [&](const QStringList& names) {
            repaired = names;
            tablesOpenDuringRepair = Tdm::Instance() && Tdm::Instance()->tabContacts->Active();
        };
        auto w = Started(services);
        ASSERT_TRUE(started);
        EXPECT_EQ(!repaired.isEmpty(), c.repair);
        if (c.repair) {
            EXPECT_TRUE(repaired.contains(QStringLiteral("Demo")));
            EXPECT_FALSE(tablesOpenDuringRepair);
        }
        // Only the "Demo\r\nOud\r\n" case: the names in the marker are passed on as they stand, in
        // that order.
        if (c.marker && QByteArray(c.marker).startsWith("Demo")) {
            EXPECT_EQ(repaired, (QStringList{QStringLiteral("Demo"), QStringLiteral("Oud")}));
        }
        // While the window lives, the marker holds the open administration's name instead of OK,
        // so a run that ends without its end-of-run work leaves a marker that triggers a repair.
        EXPECT_EQ(LoadExitMarker(), QStringList{QStringLiteral("Demo")});
    }
}

TEST_F(MainWindowTest, CorruptAdministrationEndsTheStartWithTheReasonAndNoBackups)
{
    MakeAdministration();
    // 4096 bytes of 'x' replace the database file, so opening it fails.
    home.write(QStringLiteral("data/Demo/admin.sqlite"), QByteArray(4096, 'x'));
    {
        auto w = Started();
        EXPECT_FALSE(started);
        EXPECT_EQ(w->Outcome(), RunOutcome::StartFailed);
        EXPECT_EQ(RunPhase(), 3);
        EXPECT_EQ(w->Administration(), nullptr);
        EXPECT_TRUE(Said(QStringLiteral("Quillon PRO kan niet opgestart worden! (Cannot open database)")))
            << messages.join(QLatin1Char('\n')).toStdString();
        // A failed start leaves a marker of one empty line, the same content as the "\r\n" case
        // that the unclean-exit test repairs.
        EXPECT_EQ(LoadExitMarker(), QStringList{QString()});
    }
    // Checked after the inner scope, once the failed window is gone: its end makes no archive and
    // does not turn the marker into OK.
    EXPECT_FALSE(QDir(Backup(QStringLiteral("Demo"))).exists()) << "a broken administration rotates no good archive out";
    EXPECT_EQ(LoadExitMarker(), QStringList{QString()}) << "the next start repairs";
}

TEST_F(MainWindowTest, MissingAdministrationWithoutFirstRunReportsNotFound)
{
    // DEFADMIN names an administration that was never made, and no first-run hook is given.
    WriteSetting(OvraIni(), QStringLiteral("DEFADMIN"), QStringLiteral("Weg"));
    auto w = Started();
    EXPECT_FALSE(started);
    EXPECT_TRUE(Said(QStringLiteral("(Administration not found)")));
    EXPECT_EQ(w->Outcome(), RunOutcome::StartFailed);
}

// Three kinds of ovra.ini that name no usable administration: none, one naming NIL999, and 40
// bytes of binary junk. The junk is taken by explicit length so its embedded zero bytes stay in.
// In each case the first-run hook is asked once and declines, and the start ends with no message
// and no backup.
TEST_F(MainWindowTest, NoAdministrationAndCancelledFirstRunEndsQuietly)
{
    struct Case
    {
        QByteArray ovraIni;   // empty: no file
    };
    const Case cases[] = {
        {QByteArray()},
        {QByteArray("DEFADMIN NIL999\r\n")},
        {QByteArray("\x01\x02\xff garbage \x00\x00 more\n\n|||\r\nMAINPOS zz|x|\r\n", 40)},
    };
    for (const Case& c : cases) {
        // Both files are removed on each pass, so a case never sees the ovra.ini or marker of the
        // case before; the empty case then runs with no ovra.ini at all.
        QFile::remove(OvraIni());
        QFile::remove(Backup(QStringLiteral("backup.txt")));
        if (!c.ovraIni.isEmpty())
            home.write(QStringLiteral("data/ovra.ini"), c.ovraIni);
        messages.clear();
        int asked = 0;
        TStartupServices services;
        services.firstRun = [&asked](TfrmMain&) {
            ++asked;
            return false;
        };
        {
            auto w = Started(services);
            EXPECT_FALSE(started);
            EXPECT_EQ(asked, 1);
            EXPECT_EQ(w->Outcome(), RunOutcome::FirstRunCancelled);
            EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        }
        EXPECT_FALSE(QDir(Backup(QStringLiteral("NIL999"))).exists()) << "nothing is backed up for NIL999";
        EXPECT_TRUE(QDir(Backup(QString())).entryList({QStringLiteral("*.zip")}, QDir::Files).isEmpty());
    }
}

TEST_F(MainWindowTest, ReadOnlyAdministrationFolderIsWarnedAbout)
{
    MakeAdministration();
    const QString folder = home.file(QStringLiteral("data/Demo"));
    // Root may write anywhere; an immutable folder is read-only for root too.
    Immutable readOnly(folder);
    if (!readOnly.ok())
        GTEST_SKIP() << "the file system keeps no immutable flag";
    // A local copy of the fixture's flag, taken while the window lives, for the checks after the
    // scope.
    bool started = false;
    {
        auto w = Started();
        started = this->started;
        // The flag is lifted while the window still exists, so its end-of-run work writes to a
        // normal folder.
        readOnly.release();
    }
    // The expected text keeps the quotes and the two spaces before "is READ-ONLY" exactly.
    EXPECT_TRUE(Said(QStringLiteral("directory: \"") + DataFolder() + QStringLiteral("Demo/\"  is READ-ONLY")))
        << messages.join(QLatin1Char('\n')).toStdString();
    // The warning comes first; whatever SQLite then can do decides the rest, with its message.
    if (!started) {
        EXPECT_TRUE(Said(QStringLiteral("kan niet opgestart worden!")));
    }
}

TEST_F(MainWindowTest, MissingDataFolderLeadsToTheFirstRun)
{
    MakeAdministration();
    // Removing data/ also removes ovra.ini, so no default administration is named and the
    // first-run hook is asked.
    ASSERT_TRUE(QDir(home.file(QStringLiteral("data"))).removeRecursively());
    int asked = 0;
    TStartupServices services;
    services.firstRun = [&asked](TfrmMain&) {
        ++asked;
        return false;
    };
    auto w = Started(services);
    EXPECT_FALSE(started);
    EXPECT_EQ(asked, 1) << "without ovra.ini there is no default administration";
    EXPECT_EQ(w->Outcome(), RunOutcome::FirstRunCancelled);
}
