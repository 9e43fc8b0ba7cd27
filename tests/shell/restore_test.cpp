/*
 * Tests restoring the administration "Groot" from zip archives in backup/Groot/. Restore fills a
 * RestoreRequest with the safety-archive prefix "restoreCopy" and collects the restore's messages.
 * RestoreAdministrationFromArchive then either replaces the administration or fails with a message
 * and leaves it as it was. The fixture's helpers count contacts through the engine, check that
 * admin.ini and the database are whole, and look for hidden folders left in the data folder. The
 * last test restores in a separate admin tool process and kills it at random moments, then lets
 * FinishInterruptedRestores tidy up before checking.
 */
#include "data/dm.h"
#include "mainwindow_fixture.h"
#include "adminholder.h"

#include "data/engine/connection.h"
#include "data/engine/engine_dbfile.h"
#include "data/engine/fileconnection.h"
#include "shell/adminarchive.h"
#include "shell/restore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <zip.h>

namespace {

// The administration "Groot" with archives of two of its states in backup/Groot/: 1 contact
// (01012026ES.zip) and 3 contacts (02012026ES.zip); now it holds 5 contacts and a saved
// document in a sub-folder.
class RestoreTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        MakeAdministration(QStringLiteral("Groot"));
        // The first archive is made with one contact, and the second after two more, giving three.
        // Two more follow, so the live administration holds five contacts, a count no archive has.
        ASSERT_TRUE(ArchiveAdministration(Folder(), archiveOne, false, QString()));
        AddContacts(2);
        ASSERT_TRUE(ArchiveAdministration(Folder(), archiveThree, false, QString()));
        AddContacts(2);
        // brief.odt is written after both archives, so none of them holds it. A restore that keeps
        // it shows that files outside the archive survive.
        home.write(QStringLiteral("data/Groot/docs/brief.odt"), "brief");
    }
    QString Folder() const { return DataFolder() + QStringLiteral("Groot/"); }
    // Through the engine: the contacts' indexes need its collation.
    void AddContacts(int count)
    {
        QString error;
        // Opened through TDatabase rather than a plain SQL connection. Each insert takes
        // MAX(nummer) + 1, so the numbers stay unique.
        auto db = TDatabase::Open(Folder() + QStringLiteral("admin.sqlite"), QString(), &error);
        ASSERT_TRUE(db) << error.toStdString();
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, Name) SELECT MAX(nummer) + 1, 'x' FROM Adressen"),
                                 {}, &error))
                << error.toStdString();
    }
    qint64 Contacts() const
    {
        QString error;
        auto db = TDatabase::Open(Folder() + QStringLiteral("admin.sqlite"), QString(), &error);
        // Returns -1 when the database cannot be opened, which fails any expected count.
        return db ? db->Scalar(QStringLiteral("SELECT COUNT(*) FROM Adressen")).toLongLong() : -1;
    }
    // The administration opens whole: its settings, a sound database with its tables.
    void ExpectWhole(const char* when) const
    {
        EXPECT_TRUE(QFileInfo(Folder() + QStringLiteral("admin.ini")).isFile()) << when;
        QString problem;
        EXPECT_TRUE(CheckDatabaseFile(Folder() + QStringLiteral("admin.sqlite"), {QStringLiteral("Adressen")}, &problem))
            << when << ": " << problem.toStdString();
    }
    AdministrationResult Restore(const QString& archive)
    {
        RestoreRequest request;
        request.administration = QStringLiteral("Groot");
        request.archive = archive;
        request.safety.prefix = QStringLiteral("restoreCopy");
        request.safety.showProgress = false;
        request.safety.messages = [this](const QString& text) { messages.append(text); };
        return RestoreAdministrationFromArchive(request);
    }
    QString Archive(const QString& name) const { return Backup(QStringLiteral("Groot/") + name); }
    QString SafetyArchive() const
    {
        // The safety archive's name comes from today's date and the "restoreCopy" prefix, so it is
        // the one made by a restore in this test.
        return Archive(BackupArchiveName(QDate::currentDate(), QStringLiteral("restoreCopy")));
    }
    QStringList HiddenLeftovers() const
    {
        // Hidden folders in the data folder would be leftovers of a restore, and every test
        // expects none.
        return QDir(DataFolder()).entryList({QStringLiteral(".*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    const QString archiveOne = Backup(QStringLiteral("Groot/01012026ES.zip"));
    const QString archiveThree = Backup(QStringLiteral("Groot/02012026ES.zip"));
};

TEST_F(RestoreTest, RestoresTheChosenArchiveKeepingSubFoldersAndASafetyArchive)
{
    const ArchiveList list = ListArchives(QString(), QStringLiteral("Groot"));
    EXPECT_EQ(list.archives, (QStringList{"01012026ES.zip", "02012026ES.zip"}));

    const AdministrationResult result = Restore(archiveThree);
    // On failure, prints both the result message and every message the restore reported.
    ASSERT_TRUE(result.ok) << result.message.toStdString() << messages.join(u'\n').toStdString();
    EXPECT_EQ(Contacts(), 3);
    EXPECT_EQ(home.read(QStringLiteral("data/Groot/docs/brief.odt")), QByteArray("brief"));
    ExpectWhole("after the restore");
    // The state before the restore is kept in the safety archive, and can be restored.
    ASSERT_TRUE(QFileInfo::exists(SafetyArchive()));
    // Restoring the safety archive brings back the five contacts from before the first restore.
    ASSERT_TRUE(Restore(SafetyArchive()).ok);
    EXPECT_EQ(Contacts(), 5) << "the chosen archive, not the fresh safety copy that replaced it";
    EXPECT_TRUE(HiddenLeftovers().isEmpty()) << HiddenLeftovers().join(u' ').toStdString();
}

// Archives that must not replace anything: the administration stays as it was.
TEST_F(RestoreTest, BadArchivesChangeNothing)
{
    QFile good(archiveOne);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    // Writes a zip with exactly the given entries, so names and contents can be chosen freely.
    // libzip reads the buffers only at zip_close, so each entry's bytes are held in keep until
    // then.
    const auto raw = [this](const QString& name, const QList<std::pair<QByteArray, QByteArray>>& entries) {
        const QString path = Archive(name);
        int error = 0;
        zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        QList<QByteArray> keep;
        for (const auto& [entry, data] : entries) {
            keep.append(data);
            zip_source_t* source = zip_source_buffer(zip, keep.last().constData(), zip_uint64_t(data.size()), 0);
            zip_file_add(zip, entry.constData(), source, 0);
        }
        zip_close(zip);
        return path;
    };
    QByteArray flipped = bytes;
    // Flips the bits of the middle byte, so the archive keeps its length but its content is
    // damaged.
    flipped[flipped.size() / 2] = char(flipped.at(flipped.size() / 2) ^ 0x55);
    home.write(QStringLiteral("backup/Groot/notzip.zip"), "this is no archive at all");
    home.write(QStringLiteral("backup/Groot/empty.zip"), "");
    home.write(QStringLiteral("backup/Groot/truncated.zip"), bytes.left(bytes.size() / 2));
    home.write(QStringLiteral("backup/Groot/damaged.zip"), flipped);
    const QByteArray ini = home.read(QStringLiteral("data/Groot/admin.ini"));
    const struct
    {
        QString archive;
        const char* why;
    } cases[] = {
        {Archive(QStringLiteral("notzip.zip")), ""},
        {Archive(QStringLiteral("empty.zip")), ""},
        {Archive(QStringLiteral("truncated.zip")), ""},
        {Archive(QStringLiteral("damaged.zip")), ""},
        {Archive(QStringLiteral("missing.zip")), "bestaat niet"},
        {raw(QStringLiteral("escape.zip"), {{"admin.ini", ini}, {"../evil.txt", "evil"}}), "Ongeldige naam"},
        {raw(QStringLiteral("absolute.zip"), {{"admin.ini", ini}, {"/tmp/evil.txt", "evil"}}), "Ongeldige naam"},
        {raw(QStringLiteral("nodb.zip"), {{"admin.ini", ini}}), "admin.sqlite"},
        {raw(QStringLiteral("baddb.zip"), {{"admin.ini", ini}, {"admin.sqlite", QByteArray(8192, 'x')}}),
         "geen bruikbare administratie"},
        {raw(QStringLiteral("noini.zip"), {{"readme.txt", "x"}}), "admin.ini"},
    };
    for (const auto& c : cases) {
        messages.clear();
        const AdministrationResult result = Restore(c.archive);
        EXPECT_FALSE(result.ok) << c.archive.toStdString();
        EXPECT_TRUE(result.message.startsWith(QStringLiteral("Herstellen is mislukt"))) << result.message.toStdString();
        EXPECT_TRUE(result.message.contains(QString::fromUtf8(c.why))) << c.archive.toStdString() << ": "
                                                                      << result.message.toStdString();
        // After every refused archive, the administration must still hold its five contacts and
        // open whole.
        EXPECT_EQ(Contacts(), 5) << c.archive.toStdString();
        ExpectWhole(qPrintable(c.archive));
    }
    // The entries "../evil.txt" and "/tmp/evil.txt" must not have been written outside the
    // administration's folder.
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("data/evil.txt"))));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/evil.txt")));
    EXPECT_TRUE(HiddenLeftovers().isEmpty()) << HiddenLeftovers().join(u' ').toStdString();
}

TEST_F(RestoreTest, RefusedWhileAnotherProgramHasItOpenOrWithoutSafetyArchive)
{
    {
        // While another process holds admin.sqlite open, the restore is refused, and the scope
        // releases the holder before the count check.
        AdminHolder other(Folder() + QStringLiteral("admin.sqlite"));
        ASSERT_TRUE(other.WaitReady());
        const AdministrationResult result = Restore(archiveOne);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.message.contains(QStringLiteral("in een ander programma"))) << result.message.toStdString();
    }
    EXPECT_EQ(Contacts(), 5);
    RestoreRequest request;
    request.administration = QStringLiteral("Groot");
    request.archive = archiveOne;
    // Without safety archives, the restore is refused and no safety archive is written.
    request.safety.administrations = false;   // DOBACKUP off
    request.safety.showProgress = false;
    const AdministrationResult result = RestoreAdministrationFromArchive(request);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(QStringLiteral("reservekopie"))) << result.message.toStdString();
    EXPECT_EQ(Contacts(), 5);
    EXPECT_FALSE(QFileInfo::exists(SafetyArchive()));
}

// A program killed at any moment of a restore leaves the old or the new administration,
// never a mixture, once the next start has tidied up.
TEST_F(RestoreTest, KilledAtRandomMomentsTheAdministrationOpensWhole)
{
    // Runs the admin tool's restore in a child process. A negative delay waits up to 30 s and
    // needs exit code 0. Any other delay kills the child after that many milliseconds and counts
    // as a successful run.
    const auto run = [this](const QString& archive, int killAfterMs) {
        QProcess child;
        child.start(QStringLiteral(QUILLON_ADMINTOOL), {QStringLiteral("restore"), home.path(), QStringLiteral("Groot"), archive});
        if (!child.waitForStarted(5000))
            return false;
        if (killAfterMs < 0)
            return child.waitForFinished(30000) && child.exitCode() == 0;
        QThread::msleep(ulong(killAfterMs));
        child.kill();
        child.waitForFinished(5000);
        return true;
    };
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(run(archiveOne, -1));
    // The time of one whole restore, at least 20 ms, bounds the kill delays. If a restore takes 12
    // ms, whole is 20 and the kills fall at 0 to 29 ms, so some land after the restore has ended.
    const int whole = int(std::max<qint64>(timer.elapsed(), 20));
    ASSERT_EQ(Contacts(), 1);
    // The fixed seed makes the kill delays the same on every run.
    QRandomGenerator random(20261213);
    for (int i = 0; i < 50; ++i) {
        // Alternates between the one-contact and the three-contact archives, so each completed
        // restore changes the count.
        const QString archive = i % 2 ? archiveOne : archiveThree;
        ASSERT_TRUE(run(archive, random.bounded(whole + 10)));
        // Tidies up what a killed restore left, as the next start would, before the administration
        // is checked.
        FinishInterruptedRestores(DataFolder());
        ExpectWhole(qPrintable(QStringLiteral("kill %1").arg(i)));
        const qint64 contacts = Contacts();
        // After the first full restore, only the states of the two archives are possible. Any
        // other count means a mixture was left behind.
        EXPECT_TRUE(contacts == 1 || contacts == 3) << "kill " << i << ": " << contacts;
        EXPECT_EQ(home.read(QStringLiteral("data/Groot/docs/brief.odt")), QByteArray("brief")) << i;
        EXPECT_EQ(AdministrationNames(DataFolder()), QStringList{"Groot"});
    }
}

} // namespace
