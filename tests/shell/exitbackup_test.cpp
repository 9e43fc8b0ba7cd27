/*
 * Tests the exit backup. Each test builds a program folder with two administrations (Demo and
 * Other), three template folders and an exit marker listing both administrations, then calls
 * MakeExitBackups and checks the zip archives by unpacking them into scratch folders.
 * WriteDatabase and DatabaseText write and read a one-row SQLite table, so the database inside an
 * archive can be compared by its text. Entry and Stored unpack an archive and return one file, or
 * that text. Options fixes the date, turns progress off and collects messages instead of showing
 * them, so the results depend neither on the clock nor on a user.
 */
#include <gtest/gtest.h>

#include "common/testfolder.h"
#include "data/engine/fileconnection.h"
#include "foundation/homefolder.h"
#include "foundation/settingsfile.h"
#include "shell/exitbackup.h"
#include "shell/exitmarker.h"

#include <QDir>
#include <QSqlQuery>

namespace {

// A real database file whose one row holds text (padded with bytes when asked).
void WriteDatabase(const QString& file, const QString& text, int padding = 0)
{
    // The folder has to exist before the connection opens the file inside it.
    QDir().mkpath(QFileInfo(file).absolutePath());
    TFileConnection connection(file);
    QSqlQuery q(connection.Sql());
    q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS t (v TEXT, pad BLOB)"));
    // Clearing the table keeps exactly one row, so a later call replaces the text instead of
    // adding a second row that DatabaseText would not read.
    q.exec(QStringLiteral("DELETE FROM t"));
    q.prepare(QStringLiteral("INSERT INTO t VALUES (?, ?)"));
    q.addBindValue(text);
    // Padding makes the database as large as a test needs; the failed-archive test uses 2 MiB so
    // that archiving runs long enough for the progress callback to stop it partway.
    q.addBindValue(QByteArray(padding, 'p'));
    q.exec();
}

QString DatabaseText(const QString& file)
{
    // Two different markers, one for a missing file and one for an unreadable file, make a failed
    // assertion show which case happened.
    if (!QFileInfo::exists(file))
        return QStringLiteral("(missing)");
    TFileConnection connection(file);
    QSqlQuery q(connection.Sql());
    if (!q.exec(QStringLiteral("SELECT v FROM t")) || !q.next())
        return QStringLiteral("(unreadable)");
    return q.value(0).toString();
}

class ExitBackupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // All program paths, such as the settings file, the backup folder and the exit marker,
        // resolve under the test folder until TearDown clears this again.
        SetProgramFolder(home.path());
        WriteDatabase(home.file(QStringLiteral("data/Demo/admin.sqlite")), QStringLiteral("demo v1"));
        // This journal file is not a valid WAL. It exists only to show that companion files are
        // neither archived nor removed.
        home.write(QStringLiteral("data/Demo/admin.sqlite-wal"), "journal");
        home.write(QStringLiteral("data/Demo/admin.ini"), "KEY value");
        WriteDatabase(home.file(QStringLiteral("data/Other/admin.sqlite")), QStringLiteral("other"));
        home.write(QStringLiteral("emails/a.ema"), "mail");
        home.write(QStringLiteral("emails/sub/b.ema"), "mail 2");
        home.write(QStringLiteral("reports/r.rep"), "report");
        home.write(QStringLiteral("labels/l.lab"), "label");
        // DEFADMIN names the default administration, which is the only one the marker keeps after
        // a run.
        WriteSetting(OvraIni(), QStringLiteral("DEFADMIN"), QStringLiteral("Demo"));
        // The marker lists the administrations that a run considers.
        SaveExitMarker({QStringLiteral("Demo"), QStringLiteral("Other")});
    }
    void TearDown() override { SetProgramFolder(QString()); }

    ExitBackupOptions Options(const QString& prefix = {})
    {
        ExitBackupOptions options;
        options.prefix = prefix;
        // A fixed day keeps archive names predictable: two-digit day, two-digit month, four-digit
        // year, then the fixed suffix.
        options.today = QDate(2026, 3, 5);
        options.showProgress = false;
        // Messages are collected rather than shown, so tests can require an empty list or an exact
        // text.
        options.messages = [this](const QString& text) { messages.append(text); };
        return options;
    }
    // The content of one file of an archive.
    QByteArray Entry(const QString& archive, const QString& name)
    {
        TestFolder out;
        // An empty callback silences unzip progress. An archive that fails to open gives a marker
        // value, while a name that is absent from the archive reads as an empty array.
        if (!UnzipAll(false, archive, out.path(), QString(), ZipOptions{{}, [](const QString&) {}, 0, {}}))
            return "(unreadable)";
        return out.read(name);
    }
    // The text of the database in an archive.
    QString Stored(const QString& archive)
    {
        TestFolder out;
        if (!UnzipAll(false, archive, out.path(), QString(), ZipOptions{{}, [](const QString&) {}, 0, {}}))
            return QStringLiteral("(unreadable archive)");
        return DatabaseText(out.file(QStringLiteral("admin.sqlite")));
    }
    void Change(const QString& text, int padding = 0)
    {
        WriteDatabase(home.file(QStringLiteral("data/Demo/admin.sqlite")), text, padding);
    }
    // With no BACKUPDIR setting, archives go under backup/ in the program folder, one subfolder
    // per administration.
    QString Backup(const QString& name) const { return home.file(QStringLiteral("backup/") + name); }

    TestFolder home;
    QStringList messages;
};

TEST_F(ExitBackupTest, ArchivesEveryListedAdministrationAndKeepsOnlyTheDefault)
{
    const ExitBackupResult result = MakeExitBackups(Options());
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    // The returned list runs in reverse marker order, Other before Demo.
    EXPECT_EQ(result.administrations, (QStringList{"Other", "Demo"})) << "from the last line to the first";
    EXPECT_EQ(Stored(Backup(QStringLiteral("Demo/05032026ES.zip"))), QStringLiteral("demo v1"));
    EXPECT_EQ(Entry(Backup(QStringLiteral("Demo/05032026ES.zip")), QStringLiteral("admin.ini")),
              QByteArray("KEY value"));
    // The database goes in as one consistent file; SQLite's companions never do.
    EXPECT_EQ(Entry(Backup(QStringLiteral("Demo/05032026ES.zip")), QStringLiteral("admin.sqlite-wal")),
              QByteArray());
    EXPECT_EQ(Stored(Backup(QStringLiteral("Other/05032026ES.zip"))), QStringLiteral("other"));
    // After a run, the marker keeps only the default administration.
    EXPECT_EQ(LoadExitMarker(), QStringList{"Demo"});
    // Nothing of the administrations is removed, journal files included.
    EXPECT_EQ(home.read(QStringLiteral("data/Demo/admin.sqlite-wal")), QByteArray("journal"));
    EXPECT_EQ(DatabaseText(home.file(QStringLiteral("data/Other/admin.sqlite"))), QStringLiteral("other"));
}

TEST_F(ExitBackupTest, SameDayArchiveRotatesToOld)
{
    // Three runs on one day show the rotation. The second run moves the first archive to the
    // old-prefixed name, and the third run overwrites that old archive.
    ASSERT_TRUE(MakeExitBackups(Options()).ok);
    Change(QStringLiteral("demo v2"));
    ASSERT_TRUE(MakeExitBackups(Options()).ok);
    const QString today = Backup(QStringLiteral("Demo/05032026ES.zip"));
    const QString old = Backup(QStringLiteral("Demo/old05032026ES.zip"));
    EXPECT_EQ(Stored(today), QStringLiteral("demo v2"));
    EXPECT_EQ(Stored(old), QStringLiteral("demo v1"));
    Change(QStringLiteral("demo v3"));
    ASSERT_TRUE(MakeExitBackups(Options()).ok);
    EXPECT_EQ(Stored(today), QStringLiteral("demo v3"));
    EXPECT_EQ(Stored(old), QStringLiteral("demo v2")) << "an earlier old archive is replaced";
    // Hidden files are counted too, so a leftover temporary archive would raise the count above
    // the current and the old one.
    EXPECT_EQ(QDir(Backup(QStringLiteral("Demo"))).entryList({QStringLiteral("*.zip")}, QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(ExitBackupTest, FailedArchiveRotatesNothing)
{
    ASSERT_TRUE(MakeExitBackups(Options()).ok);
    // The 2 MiB padding gives the archiver enough work that the progress callback is called at
    // positions up to 100.
    Change(QStringLiteral("demo v2"), 2 * 1024 * 1024);
    ExitBackupOptions options = Options();
    // With templates off, only the administrations are archived, so the stop hits the Demo
    // archive.
    options.templates = false;
    options.progress = [](int position) { return position < 100; };  // stopped halfway
    // A stopped run must leave the earlier archive in place and must not rotate it to the old
    // name.
    EXPECT_FALSE(MakeExitBackups(options).ok);
    EXPECT_EQ(Stored(Backup(QStringLiteral("Demo/05032026ES.zip"))), QStringLiteral("demo v1"));
    EXPECT_FALSE(QFileInfo::exists(Backup(QStringLiteral("Demo/old05032026ES.zip"))));
    // Neither a part archive nor the snapshot's scratch folder stays behind.
    EXPECT_EQ(QDir(Backup(QStringLiteral("Demo"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"05032026ES.zip", "lastbackup.txt"}));
}

TEST_F(ExitBackupTest, UnchangedAdministrationIsNotArchivedAgain)
{
    ExitBackupOptions options = Options();
    options.templates = false;
    ASSERT_EQ(MakeExitBackups(options).administrations, (QStringList{"Other", "Demo"}));
    // The first run trimmed the marker to Demo, so both administrations are listed again for the
    // next run to consider them.
    SaveExitMarker({QStringLiteral("Demo"), QStringLiteral("Other")});
    // A later day gives a new archive name, so a new archive would not just overwrite the earlier
    // one.
    options.today = QDate(2026, 3, 6);
    EXPECT_TRUE(MakeExitBackups(options).administrations.isEmpty()) << "nothing changed since";
    EXPECT_FALSE(QFileInfo::exists(Backup(QStringLiteral("Demo/06032026ES.zip"))));

    // A change, or a last archive the user deleted, makes the next one.
    Change(QStringLiteral("demo v2"));
    // Other's data is unchanged, but without its last archive it is archived again, as the next
    // check shows.
    QFile::remove(Backup(QStringLiteral("Other/05032026ES.zip")));
    SaveExitMarker({QStringLiteral("Demo"), QStringLiteral("Other")});
    EXPECT_EQ(MakeExitBackups(options).administrations, (QStringList{"Other", "Demo"}));
    EXPECT_EQ(Stored(Backup(QStringLiteral("Demo/06032026ES.zip"))), QStringLiteral("demo v2"));
    // The earlier day's archive has a different name, so it is kept rather than rotated.
    EXPECT_EQ(Stored(Backup(QStringLiteral("Demo/05032026ES.zip"))), QStringLiteral("demo v1"));

    // The archives before an update or a restore are always made.
    for (const QString& prefix : {QStringLiteral("update_"), QStringLiteral("restoreCopy")}) {
        ExitBackupOptions forced = Options(prefix);
        forced.templates = false;
        EXPECT_EQ(MakeExitBackups(forced).administrations, QStringList{"Demo"}) << prefix.toStdString();
    }
}

// Another program holds an open write transaction and committed work still in its WAL.
TEST_F(ExitBackupTest, ArchiveHoldsTheCommittedDatabaseWhileAnotherProgramWrites)
{
    const QString file = home.file(QStringLiteral("data/Demo/admin.sqlite"));
    // The fixture's fake journal is removed so that SQLite can start a real WAL for the writer
    // connection.
    QFile::remove(home.file(QStringLiteral("data/Demo/admin.sqlite-wal")));
    TFileConnection writer(file);
    QSqlQuery q(writer.Sql());
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
    q.finish();
    // With automatic checkpoints off, the committed update stays in the WAL instead of reaching
    // the main database file.
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
    q.finish();
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE t SET v = 'committed'")));
    ASSERT_TRUE(writer.Sql().transaction());
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE t SET v = 'half done'")));
    // The WAL must hold data here; otherwise the test would not show that the snapshot reads
    // committed work from it.
    ASSERT_GT(QFileInfo(file + QStringLiteral("-wal")).size(), 0);

    ExitBackupOptions options = Options();
    options.templates = false;
    ASSERT_TRUE(MakeExitBackups(options).ok) << messages.join(QLatin1Char('\n')).toStdString();
    // The uncommitted update is rolled back only after the backup, so the archive is made while
    // the write transaction is still open.
    writer.Sql().rollback();
    const QString archive = Backup(QStringLiteral("Demo/05032026ES.zip"));
    EXPECT_EQ(Stored(archive), QStringLiteral("committed"));
    EXPECT_EQ(Entry(archive, QStringLiteral("admin.sqlite-wal")), QByteArray());
    EXPECT_EQ(Entry(archive, QStringLiteral("admin.sqlite-shm")), QByteArray());
}

TEST_F(ExitBackupTest, PrefixNamesTheArchive)
{
    // The archive name is the day, month and four-digit year followed by the fixed suffix, as this
    // value shows.
    EXPECT_EQ(BackupArchiveName(QDate(2026, 12, 1)), QStringLiteral("01122026ES.zip"));
    ASSERT_TRUE(MakeExitBackups(Options(QStringLiteral("update_"))).ok);
    EXPECT_TRUE(QFileInfo::exists(Backup(QStringLiteral("Demo/update_05032026ES.zip"))));
    ASSERT_TRUE(MakeExitBackups(Options(QStringLiteral("update_"))).ok);
    // Rotation also applies to prefixed names: "old" goes in front of the prefix.
    EXPECT_TRUE(QFileInfo::exists(Backup(QStringLiteral("Demo/oldupdate_05032026ES.zip"))));
}

TEST_F(ExitBackupTest, TemplatesKeepTheirFolders)
{
    const ExitBackupResult result = MakeExitBackups(Options());
    ASSERT_TRUE(result.ok);
    // Each template folder becomes its own archive in the backup root, with paths relative to that
    // folder, so the subfolder is kept.
    EXPECT_EQ(Entry(Backup(QStringLiteral("email_templates.zip")), QStringLiteral("sub/b.ema")),
              QByteArray("mail 2"));
    EXPECT_EQ(Entry(Backup(QStringLiteral("reports_templates.zip")), QStringLiteral("r.rep")),
              QByteArray("report"));
    EXPECT_EQ(Entry(Backup(QStringLiteral("labels_templates.zip")), QStringLiteral("l.lab")),
              QByteArray("label"));
}

TEST_F(ExitBackupTest, SwitchesChooseWhatIsMade)
{
    ExitBackupOptions options = Options();
    options.administrations = false;
    ExitBackupResult result = MakeExitBackups(options);
    EXPECT_TRUE(result.administrations.isEmpty());
    // With administrations off, not even the per-administration folder is created.
    EXPECT_FALSE(QFileInfo::exists(Backup(QStringLiteral("Demo"))));
    EXPECT_TRUE(QFileInfo::exists(Backup(QStringLiteral("email_templates.zip"))));

    QFile::remove(Backup(QStringLiteral("email_templates.zip")));
    options = Options();
    options.templates = false;
    result = MakeExitBackups(options);
    // The earlier run trimmed the marker to the default even though it archived no administration.
    EXPECT_EQ(result.administrations, QStringList{"Demo"}) << "the marker now lists Demo only";
    EXPECT_FALSE(QFileInfo::exists(Backup(QStringLiteral("email_templates.zip"))));

    // DOBACKUP set to FALSE turns off only the administration archives in options read from
    // settings; templates stay on.
    WriteSetting(OvraIni(), QStringLiteral("DOBACKUP"), QStringLiteral("FALSE"));
    EXPECT_FALSE(ExitBackupOptionsFromSettings().administrations);
    EXPECT_TRUE(ExitBackupOptionsFromSettings().templates);
}

TEST_F(ExitBackupTest, MissingBackupFolderGivesTheMessage)
{
    // The chosen folder does not exist, so no archive of any kind is made.
    WriteSetting(OvraIni(), QStringLiteral("BACKUPDIR"), home.file(QStringLiteral("gone/")));
    const ExitBackupResult result = MakeExitBackups(Options());
    EXPECT_TRUE(result.folderMissing);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(messages, QStringList{"Backup directory bestaat niet meer of is niet beschikbaar"});
    EXPECT_TRUE(result.archives.isEmpty());
    // The run reports the missing folder rather than creating it.
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("gone"))));
    EXPECT_EQ(LoadExitMarker(), (QStringList{"Demo", "Other"})) << "the marker is left alone";
}

TEST_F(ExitBackupTest, ChosenBackupFolderIsUsed)
{
    QDir().mkpath(home.file(QStringLiteral("elsewhere")));
    WriteSetting(OvraIni(), QStringLiteral("BACKUPDIR"), home.file(QStringLiteral("elsewhere")));
    // BackupFolder returns the setting with a trailing slash added.
    EXPECT_EQ(BackupFolder(), home.file(QStringLiteral("elsewhere/")));
    ASSERT_TRUE(MakeExitBackups(Options()).ok);
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("elsewhere/Demo/05032026ES.zip"))));
}

TEST_F(ExitBackupTest, NoAdministrationAndUnsafeNamesMakeNothing)
{
    // The default is set to NIL999, and a data folder exists for it, so the test covers that name
    // even when data is present.
    WriteSetting(OvraIni(), QStringLiteral("DEFADMIN"), QStringLiteral("NIL999"));
    home.write(QStringLiteral("data/NIL999/x"), "x");
    // OK has no data folder; "..", "../data" and the empty name would resolve outside the
    // administration's own folder.
    SaveExitMarker({QStringLiteral("OK"), QStringLiteral("NIL999"), QStringLiteral(".."),
                    QStringLiteral("../data"), QString()});
    const ExitBackupResult result = MakeExitBackups(Options());
    EXPECT_TRUE(result.administrations.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Backup(QStringLiteral("NIL999"))));
    // Afterward the marker holds nothing, or only the empty name.
    EXPECT_TRUE(LoadExitMarker().isEmpty() || LoadExitMarker() == QStringList{QString()});
}

} // namespace
