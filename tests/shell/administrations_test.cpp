/*
 * Tests deleting, copying and renaming administrations in the data folder. The fixture makes Groot
 * and Klein, passing false for Klein, and gives Klein a document at docs/brief.odt. Helpers read a
 * profile row from the shared database, count contacts through TDatabase, and list hidden folders
 * left in the data folder. The tests check that refusals come with their message and lose nothing,
 * that links are neither followed nor copied, and that a second process holding the database
 * through AdminHolder blocks delete and rename but not copy.
 */
#include "data/dm.h"
#include "mainwindow_fixture.h"
#include "adminholder.h"

#include "data/engine/connection.h"
#include "data/engine/engine_dbfile.h"
#include "data/engine/fileconnection.h"
#include "data/profiles.h"
#include "data/shareddb.h"
#include "shell/administrations.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace {

// Two administrations, "Groot" (the open one for these tests) and "Klein", each with its
// profile; Klein has a saved document in a sub-folder.
class AdministrationsTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        MakeAdministration(QStringLiteral("Groot"));
        MakeAdministration(QStringLiteral("Klein"), false);
        home.write(QStringLiteral("data/Klein/docs/brief.odt"), "brief");
    }
    // Relies on DataFolder() ending in a separator, since the name is appended directly.
    QString Folder(const QString& name) const { return DataFolder() + name; }
    QString Database(const QString& name) const { return Folder(name) + QStringLiteral("/admin.sqlite"); }
    QSqlRecord Profile(const QString& name) const
    {
        // The shared connection lives only for this call. An empty record means there is no
        // profile row for that administration, and only the first matching row is returned.
        TFileConnection shared(SharedDatabaseFile(DataFolder()));
        QSqlQuery q(shared.Sql());
        q.prepare(QStringLiteral("SELECT * FROM profiles WHERE admin = ?"));
        q.addBindValue(name);
        if (q.exec() && q.next())
            return q.record();
        return QSqlRecord();
    }
    // Through the engine: the contacts' indexes need its collation.
    qint64 Contacts(const QString& databaseFile) const
    {
        QString error;
        auto db = TDatabase::Open(databaseFile, QString(), &error);
        // Returns -1 when the database cannot be opened, so a failed open never passes for a real
        // count.
        return db ? db->Scalar(QStringLiteral("SELECT COUNT(*) FROM Adressen")).toLongLong() : -1;
    }
    // Hidden folders left in the data folder (half-done copies or deletions).
    QStringList Leftovers() const
    {
        // Only hidden directories are listed, so the ordinary administration folders never show up
        // here.
        return QDir(DataFolder()).entryList({QStringLiteral(".*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

TEST_F(AdministrationsTest, DeleteRefusesWhatWouldLoseData)
{
    // Each case must fail with a message containing the given text. The cases cover an empty or
    // blank name, an unknown name, paths that leave the data folder or point at it, and the open
    // administration written in any case.
    const struct
    {
        const char* name;
        const char* message;
    } cases[] = {
        {"", "Er is niets geselecteerd!"},
        {"  ", "Er is niets geselecteerd!"},
        {"Onbekend", "Administratie <Onbekend> bestaat niet."},
        {"../data/Klein", "bestaat niet"},
        {".", "bestaat niet"},
        {"Groot", "De geopende administratie kan niet verwijderd worden."},
        {"GROOT", "De geopende administratie kan niet verwijderd worden."},
    };
    for (const auto& c : cases) {
        const AdministrationResult result = DeleteAdministrationFolder(QString::fromUtf8(c.name), QStringLiteral("Groot"));
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_TRUE(result.message.contains(QString::fromUtf8(c.message))) << c.name << ": " << result.message.toStdString();
    }
    // After all the refusals, both folders, Klein's document and the shared database are still
    // there.
    EXPECT_EQ(AdministrationNames(DataFolder()).size(), 2);
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("data/Klein/docs/brief.odt"))));
    EXPECT_TRUE(QFileInfo::exists(SharedDatabaseFile(DataFolder())));
}

TEST_F(AdministrationsTest, DeleteRemovesFolderThenProfileAndNeverFollowsLinks)
{
    // A directory link and a file link inside Klein point outside the data folder. Deleting Klein
    // must remove the links without touching their targets.
    home.write(QStringLiteral("elsewhere/keep.txt"), "keep");
    ASSERT_TRUE(QFile::link(home.file(QStringLiteral("elsewhere")), Folder(QStringLiteral("Klein/linked"))));
    ASSERT_TRUE(QFile::link(home.file(QStringLiteral("elsewhere/keep.txt")), Folder(QStringLiteral("Klein/keep.txt"))));
    ASSERT_FALSE(Profile(QStringLiteral("Klein")).isEmpty());

    // The lower-case name still finds Klein.
    const AdministrationResult result = DeleteAdministrationFolder(QStringLiteral("klein"), QStringLiteral("Groot"));
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Folder(QStringLiteral("Klein"))));
    EXPECT_EQ(AdministrationNames(DataFolder()), QStringList{"Groot"});
    // Only Klein's profile row goes; Groot's stays.
    EXPECT_TRUE(Profile(QStringLiteral("Klein")).isEmpty());
    EXPECT_FALSE(Profile(QStringLiteral("Groot")).isEmpty());
    EXPECT_EQ(home.read(QStringLiteral("elsewhere/keep.txt")), QByteArray("keep"));
    // No hidden working folder is left after the deletion.
    EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(u' ').toStdString();
}

TEST_F(AdministrationsTest, DeleteAndRenameRefusedWhileAnotherProgramHasItOpen)
{
    {
        // The helper process has Klein's database open until the end of this block.
        AdminHolder other(Database(QStringLiteral("Klein")));
        ASSERT_TRUE(other.WaitReady());
        AdministrationResult result = DeleteAdministrationFolder(QStringLiteral("Klein"), QStringLiteral("Groot"));
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.message.contains(QStringLiteral("in een ander programma"))) << result.message.toStdString();
        result = RenameAdministration(QStringLiteral("Klein"), QStringLiteral("Middel"), QStringLiteral("Groot"));
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.message.contains(QStringLiteral("in een ander programma"))) << result.message.toStdString();
        // The refused calls left Klein's contacts and profile intact.
        EXPECT_EQ(Contacts(Database(QStringLiteral("Klein"))), 1);
        EXPECT_FALSE(Profile(QStringLiteral("Klein")).isEmpty());
        // A copy is a snapshot: the other program may go on working.
        result = CopyAdministration(QStringLiteral("Klein"), QStringLiteral("Kopie"));
        EXPECT_TRUE(result.ok) << result.message.toStdString();
    }
    // Once the holder is destroyed and its process has stopped, the same delete succeeds.
    const AdministrationResult result = DeleteAdministrationFolder(QStringLiteral("Klein"), QStringLiteral("Groot"));
    EXPECT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Folder(QStringLiteral("Klein"))));
}

TEST_F(AdministrationsTest, CopyIsAConsistentSnapshotWithItsOwnProfile)
{
    // A link back to the data folder would loop if it were followed; the copy must skip it.
    ASSERT_TRUE(QFile::link(home.file(QStringLiteral("data")), Folder(QStringLiteral("Klein/loop"))));
    // Committed work still in the WAL, and a transaction another connection has not finished.
    QString error;
    auto writer = TDatabase::Open(Database(QStringLiteral("Klein")), QString(), &error);
    ASSERT_TRUE(writer) << error.toStdString();
    // With automatic checkpoints off, the committed insert stays in the WAL file, so the copy
    // shows 2 contacts only if it includes what the WAL holds.
    ASSERT_TRUE(writer->Exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
    ASSERT_TRUE(writer->Exec(QStringLiteral("INSERT INTO Adressen (nummer, Name) VALUES (2, 'Committed')"), {}, &error))
        << error.toStdString();
    // The writer's open transaction keeps row 3 uncommitted while the copy runs; it is rolled back
    // afterwards.
    ASSERT_TRUE(writer->sql().transaction());
    ASSERT_TRUE(writer->Exec(QStringLiteral("INSERT INTO Adressen (nummer, Name) VALUES (3, 'Unfinished')")));

    AdministrationResult result = CopyAdministration(QStringLiteral("Klein"), QStringLiteral("Kopie"));
    writer->sql().rollback();
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    // The original contact plus the committed row; the unfinished row is absent.
    EXPECT_EQ(Contacts(Database(QStringLiteral("Kopie"))), 2);
    QString problem;
    EXPECT_TRUE(CheckDatabaseFile(Database(QStringLiteral("Kopie")), {QStringLiteral("Adressen")}, &problem))
        << problem.toStdString();
    // The copy is a single database file with no WAL of its own.
    EXPECT_FALSE(QFileInfo::exists(Database(QStringLiteral("Kopie")) + QStringLiteral("-wal")));
    EXPECT_EQ(home.read(QStringLiteral("data/Kopie/docs/brief.odt")), QByteArray("brief"));
    EXPECT_TRUE(QFileInfo::exists(Folder(QStringLiteral("Kopie/admin.ini"))));
    EXPECT_FALSE(QFileInfo::exists(Folder(QStringLiteral("Kopie/loop")))) << "links are not copied";
    const QSqlRecord profile = Profile(QStringLiteral("Kopie"));
    ASSERT_FALSE(profile.isEmpty());
    // The new profile carries Klein's company under a new id.
    EXPECT_EQ(profile.value(QStringLiteral("company")).toString(), QStringLiteral("Bakkerij Peeters"));
    EXPECT_NE(profile.value(QStringLiteral("id")), Profile(QStringLiteral("Klein")).value(QStringLiteral("id")));
    EXPECT_TRUE(Leftovers().isEmpty());

    // The new name is refused if it matches an existing one in any case, contains a slash, is
    // '..', or is empty.
    const struct
    {
        const char* name;
        const char* message;
    } refused[] = {
        {"Groot", "Er bestaat reeds een administratie met dezelfde naam!"},
        {"kopie", "Er bestaat reeds een administratie met dezelfde naam!"},
        {"a/b", "mapnaam"},
        {"..", "mapnaam"},
        {"", "Kies naam"},
    };
    for (const auto& c : refused) {
        result = CopyAdministration(QStringLiteral("Klein"), QString::fromUtf8(c.name));
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_TRUE(result.message.contains(QString::fromUtf8(c.message))) << c.name << ": " << result.message.toStdString();
    }
    // A 61-character name is refused too; after all the refusals only Groot, Klein and Kopie
    // exist.
    result = CopyAdministration(QStringLiteral("Klein"), QString(61, QLatin1Char('x')));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(AdministrationNames(DataFolder()).size(), 3);
}

TEST_F(AdministrationsTest, RenameCarriesTheNameEverywhere)
{
    {
        // Two calendar rows in the shared database, owned by Klein and by Groot; only Klein's
        // should change.
        TFileConnection shared(SharedDatabaseFile(DataFolder()));
        QSqlQuery q(shared.Sql());
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Calendar (cal_id, cal_Subject, CAL_ADMIN) "
                                          "VALUES (1, 'Klein', 'Klein'), (2, 'Groot', 'Groot')")));
    }
    // Klein is also the default administration, appears in the exit marker list and has a backup
    // folder; the rename must reach each of them.
    WriteSetting(OvraIni(), QStringLiteral("DEFADMIN"), QStringLiteral("Klein"));
    SaveExitMarker({QStringLiteral("Groot"), QStringLiteral("Klein")});
    home.write(QStringLiteral("backup/Klein/01012026ES.zip"), "archive");

    // Outer spaces in the new name are trimmed, so the administration becomes Middel.
    const AdministrationResult result = RenameAdministration(QStringLiteral("Klein"), QStringLiteral(" Middel "),
                                                             QStringLiteral("Groot"));
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Folder(QStringLiteral("Klein"))));
    EXPECT_EQ(home.read(QStringLiteral("data/Middel/docs/brief.odt")), QByteArray("brief"));
    EXPECT_EQ(Contacts(Database(QStringLiteral("Middel"))), 1);
    EXPECT_TRUE(Profile(QStringLiteral("Klein")).isEmpty());
    EXPECT_EQ(Profile(QStringLiteral("Middel")).value(QStringLiteral("company")).toString(), QStringLiteral("Bakkerij Peeters"));
    {
        TFileConnection shared(SharedDatabaseFile(DataFolder()));
        QSqlQuery q(shared.Sql());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT CAL_ADMIN FROM Calendar ORDER BY cal_id")));
        QStringList owners;
        while (q.next())
            owners.append(q.value(0).toString());
        EXPECT_EQ(owners, (QStringList{"Middel", "Groot"}));
    }
    EXPECT_EQ(ReadSetting(OvraIni(), QStringLiteral("DEFADMIN")), QStringLiteral("Middel"));
    // The exit marker keeps its order, with the name replaced in place.
    EXPECT_EQ(LoadExitMarker(), (QStringList{"Groot", "Middel"}));
    EXPECT_EQ(home.read(QStringLiteral("backup/Middel/01012026ES.zip")), QByteArray("archive"));

    // Groot is the open administration here, so it cannot be renamed.
    const AdministrationResult open = RenameAdministration(QStringLiteral("Groot"), QStringLiteral("Anders"),
                                                           QStringLiteral("Groot"));
    EXPECT_FALSE(open.ok);
    EXPECT_EQ(open.message, QStringLiteral("De geopende administratie kan niet hernoemd worden."));
    // With Anders as the open one, renaming Middel to groot is refused because Groot exists in
    // another case; two names remain, so no folder was made or lost.
    const AdministrationResult taken = RenameAdministration(QStringLiteral("Middel"), QStringLiteral("groot"),
                                                            QStringLiteral("Anders"));
    EXPECT_FALSE(taken.ok);
    EXPECT_EQ(AdministrationNames(DataFolder()).size(), 2);
}

} // namespace
