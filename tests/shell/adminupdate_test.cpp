/*
 * Tests ApplyAdministrationUpdate, which reads update.ini from the home folder and applies it once
 * to an administration's folder. Apply runs it for Groot with progress off and collects its
 * messages. Columns and Indexes read the Adressen table's schema from admin.sqlite, and Touch
 * writes a file with a chosen modification time. The tests check that an update adds columns,
 * indexes and settings, records its UPDATEID in admin.ini and leaves an archive. They also check
 * that bad or shipped files change nothing, that a missing backup folder puts the update off, and
 * that report templates are copied by date with their catalogue lines.
 */
#include "data/dm.h"
#include "mainwindow_fixture.h"

#include "data/engine/catalog.h"
#include "data/engine/fileconnection.h"
#include "foundation/pairfile.h"
#include "foundation/records.h"
#include "foundation/textfile.h"
#include "foundation/textutil.h"
#include "shell/adminupdate.h"
#include "shell/exitbackup.h"

#include <QDir>
#include <QFile>

namespace {

// The administration "Groot" and an update.ini of the test's making.
class AdministrationUpdateTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        MakeAdministration(QStringLiteral("Groot"));
    }
    QString Folder() const { return DataFolder() + QStringLiteral("Groot/"); }
    // A failed save ends only this helper; as with any gtest fatal assertion in a void helper, the
    // test itself goes on.
    void WriteUpdate(const QStringList& lines) { ASSERT_TRUE(SaveTextLines(home.file(QStringLiteral("update.ini")), lines)); }
    AdministrationUpdateResult Apply()
    {
        AdministrationUpdateOptions options;
        options.showProgress = false;
        // messages gathers what the update reports, for the tests to check.
        options.messages = [this](const QString& text) { messages.append(text); };
        return ApplyAdministrationUpdate(Folder(), QStringLiteral("Groot"), options);
    }
    QStringList Columns() const
    {
        TFileConnection db(Folder() + QStringLiteral("admin.sqlite"));
        QStringList names;
        for (const TColumnInfo& column : TableColumnInfo(db.Sql(), QStringLiteral("Adressen")))
            names.append(column.name);
        return names;
    }
    QStringList Indexes() const
    {
        TFileConnection db(Folder() + QStringLiteral("admin.sqlite"));
        QStringList names;
        for (const TSchemaObject& object : TableIndexesAndTriggers(db.Sql(), QStringLiteral("Adressen")))
            names.append(object.name.toLower());
        return names;
    }
    void Touch(const QString& file, const QByteArray& content, const QDateTime& when)
    {
        home.write(file, content);
        QFile f(home.file(file));
        // The file is opened again because setFileTime needs an open file; the time is set after
        // the content is written, so the write cannot change it.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
};

TEST_F(AdministrationUpdateTest, AppliedOnceWithColumnsIndexesSettingsAndItsArchive)
{
    // The column count before the update is the position Hobby gets: 10 existing columns make
    // Hobby position 10 and its index iadr10.
    const int hobbyPosition = int(Columns().size());   // appended as the next column
    // [CONTACTFIELDS] adds Hobby and repeats the existing Name; [CONTACTINDEX] indexes the new
    // column; the two settings sections write to admin.ini and to the main ini.
    WriteUpdate({QStringLiteral("UPDATEID=U1"),
                 QStringLiteral("[CONTACTFIELDS]"),
                 QStringLiteral("Hobby|1|40|0|0|"),
                 QStringLiteral("Name|1|60|0|0|"),
                 QStringLiteral("[END]"),
                 QStringLiteral("[CONTACTINDEX]"),
                 QStringLiteral("iadr%1|").arg(hobbyPosition),
                 QStringLiteral("[END]"),
                 QStringLiteral("[SETADMINSETTINGS]"),
                 QStringLiteral("NIEUWESLEUTEL|ja|"),
                 QStringLiteral("[END]"),
                 QStringLiteral("[SETMAINSETTINGS]"),
                 QStringLiteral("HOOFDSLEUTEL|42|"),
                 QStringLiteral("[END]")});
    const QStringList datBefore = LoadTextLines(Folder() + QStringLiteral("Adressen.dat"));

    const AdministrationUpdateResult result = Apply();
    EXPECT_TRUE(result.applied);
    EXPECT_TRUE(result.failures.isEmpty()) << result.failures.join(u',').toStdString();
    EXPECT_TRUE(Columns().contains(QStringLiteral("Hobby")));
    // The index is created under the name with an adressen_ prefix.
    EXPECT_TRUE(Indexes().contains(QStringLiteral("adressen_iadr%1").arg(hobbyPosition))) << Indexes().join(u' ').toStdString();
    const QStringList dat = LoadTextLines(Folder() + QStringLiteral("Adressen.dat"));
    // Only the line for the new field is appended to Adressen.dat.
    EXPECT_EQ(dat, datBefore + QStringList{"Hobby|1|40|0|0|"}) << "the existing column is skipped";
    EXPECT_EQ(ReadSetting(Folder() + QStringLiteral("admin.ini"), QStringLiteral("NIEUWESLEUTEL")), QStringLiteral("ja"));
    EXPECT_EQ(ReadSetting(OvraIni(), QStringLiteral("HOOFDSLEUTEL")), QStringLiteral("42"));
    // The UPDATEID becomes a key in admin.ini set to TRUE, which marks the update as done.
    EXPECT_EQ(ReadSetting(Folder() + QStringLiteral("admin.ini"), QStringLiteral("U1")), QStringLiteral("TRUE"));
    // An archive named with today's date and the update_ prefix is made in Groot's backup folder.
    EXPECT_TRUE(QFileInfo::exists(Backup(QStringLiteral("Groot/") + BackupArchiveName(QDate::currentDate(), QStringLiteral("update_")))));

    // Opened again: nothing happens.
    WriteSetting(Folder() + QStringLiteral("admin.ini"), QStringLiteral("NIEUWESLEUTEL"), QStringLiteral("veranderd"));
    EXPECT_FALSE(Apply().applied);
    EXPECT_EQ(LoadTextLines(Folder() + QStringLiteral("Adressen.dat")), dat);
    // The changed setting survives, so the second Apply also skipped the settings sections.
    EXPECT_EQ(ReadSetting(Folder() + QStringLiteral("admin.ini"), QStringLiteral("NIEUWESLEUTEL")), QStringLiteral("veranderd"));
}

TEST_F(AdministrationUpdateTest, ShippedUpdateAndBadFilesChangeNothing)
{
    const QStringList columns = Columns();
    // Each case must leave the columns unchanged. A message is expected for a file without [END],
    // and for an UPDATEID holding a path part or a space.
    const struct
    {
        QStringList lines;
        const char* message;   // nullptr: nothing said
    } cases[] = {
        {{}, nullptr},                                                         // the shipped one: empty UPDATEID
        {{"UPDATEID=U2", "[CONTACTFIELDS]", "Hobby|1|40|0|0|"}, "Ongeldige update"},   // no [END]
        {{"UPDATEID=../U2", "[CONTACTFIELDS]", "Hobby|1|40|0|0|", "[END]"}, "Ongeldige update"},
        {{"UPDATEID=U 2"}, "Ongeldige update"},
    };
    for (const auto& c : cases) {
        messages.clear();
        // QFile::copy does not overwrite, so an update.ini already present from an earlier case is
        // accepted instead of a fresh copy.
        if (c.lines.isEmpty())
            ASSERT_TRUE(QFile::copy(ResourceFolder() + QStringLiteral("update.ini"), home.file(QStringLiteral("update.ini"))) ||
                        QFileInfo::exists(home.file(QStringLiteral("update.ini"))));
        else
            WriteUpdate(c.lines);
        EXPECT_FALSE(Apply().applied) << c.lines.join(u' ').toStdString();
        EXPECT_EQ(Columns(), columns);
        if (c.message)
            EXPECT_TRUE(Said(QString::fromLatin1(c.message))) << c.lines.join(u' ').toStdString();
        else
            EXPECT_TRUE(messages.isEmpty());
    }
    // The shipped update.ini has an empty UPDATEID, which is why it applies nothing.
    EXPECT_EQ(ReadPair(ResourceFolder() + QStringLiteral("update.ini"), QStringLiteral("UPDATEID")), QString());

    // Without its archive the update waits for the next opening.
    WriteUpdate({QStringLiteral("UPDATEID=U3"), QStringLiteral("[CONTACTFIELDS]"), QStringLiteral("Hobby|1|40|0|0|"),
                 QStringLiteral("[END]")});
    // With BACKUPDIR pointing at a missing folder no archive can be made, so the update is neither
    // applied nor recorded, and it waits for a later call.
    WriteSetting(OvraIni(), QStringLiteral("BACKUPDIR"), home.file(QStringLiteral("gone/")));
    EXPECT_FALSE(Apply().applied);
    EXPECT_EQ(Columns(), columns);
    EXPECT_TRUE(ReadSetting(Folder() + QStringLiteral("admin.ini"), QStringLiteral("U3")).isEmpty());
    // With BACKUPDIR cleared the archive can be made, and the same update now applies.
    WriteSetting(OvraIni(), QStringLiteral("BACKUPDIR"), QString());
    EXPECT_TRUE(Apply().applied);
    EXPECT_TRUE(Columns().contains(QStringLiteral("Hobby")));
}

TEST_F(AdministrationUpdateTest, ReportTemplatesNewerThanTheLimitWithTheirCatalogueLines)
{
    // Files touched a day ago are newer than the 01-01-2000 limit; oud.rep, dated 1999, is not.
    const QDateTime recent = QDateTime::currentDateTime().addDays(-1);
    Touch(QStringLiteral("reports_U4/nieuw.rep"), "new report", recent);
    Touch(QStringLiteral("reports_U4/nieuw.bmp"), "picture", recent);
    Touch(QStringLiteral("reports_U4/oud.rep"), "old report", QDateTime(QDate(1999, 1, 1), QTime(12, 0)));
    // The source catalogue lines are stored with ShiftText and read back with UnshiftText. Only
    // nieuw should gain an entry, U4/nieuw, because oud's file is not copied.
    ASSERT_TRUE(SaveTextLines(home.file(QStringLiteral("reports_U4/reports.dat")),
                              {ShiftText(QStringLiteral("nieuw|Nieuwe lijst|1|")), ShiftText(QStringLiteral("oud|Oude lijst|1|"))}));
    Touch(QStringLiteral("docsource_U4/brieven/brief.ott"), "letter", recent);
    // The reports go from reports_U4 to reports/U4, and the document lands directly under
    // docsource/U4 without its brieven folder.
    WriteUpdate({QStringLiteral("UPDATEID=U4"), QStringLiteral("REPPORTSUPDATEDATE=01-01-2000"),
                 QStringLiteral("COPYREPPORTS=TRUE"), QStringLiteral("COPYWORDDOCS=TRUE")});
    // A copy a kill interrupted earlier: never taken for the finished one.
    home.write(QStringLiteral("reports/U4.partial/nieuw.rep"), "half");

    ASSERT_TRUE(Apply().applied);
    EXPECT_EQ(home.read(QStringLiteral("reports/U4/nieuw.rep")), QByteArray("new report"));
    EXPECT_EQ(home.read(QStringLiteral("reports/U4/nieuw.bmp")), QByteArray("picture"));
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("reports/U4/oud.rep")))) << "not newer than the limit";
    // The stale U4.partial folder is gone after the copy.
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("reports/U4.partial"))));
    EXPECT_EQ(home.read(QStringLiteral("docsource/U4/brief.ott")), QByteArray("letter"));
    QStringList entries;
    for (const QString& line : LoadTextLines(home.file(QStringLiteral("reports/reports.dat"))))
        entries.append(FieldOf(UnshiftText(line), 1));
    EXPECT_EQ(entries.filter(QStringLiteral("U4/")), QStringList{"U4/nieuw"});

    // Killed after the copy, before the catalogue: the next administration's update adds the
    // line, once.
    QStringList kept;
    // Removes every U4 line from the catalogue to stand for a kill between the copy and the
    // catalogue.
    for (const QString& line : LoadTextLines(home.file(QStringLiteral("reports/reports.dat"))))
        if (!FieldOf(UnshiftText(line), 1).startsWith(QStringLiteral("U4/")))
            kept.append(line);
    ASSERT_TRUE(SaveTextLines(home.file(QStringLiteral("reports/reports.dat")), kept));
    MakeAdministration(QStringLiteral("Klein"), false);
    AdministrationUpdateOptions options;
    options.showProgress = false;
    // Klein's own update run puts the U4 line back, and the filter below shows it appears exactly
    // once.
    ASSERT_TRUE(ApplyAdministrationUpdate(DataFolder() + QStringLiteral("Klein/"), QStringLiteral("Klein"), options).applied);
    entries.clear();
    for (const QString& line : LoadTextLines(home.file(QStringLiteral("reports/reports.dat"))))
        entries.append(FieldOf(UnshiftText(line), 1));
    EXPECT_EQ(entries.filter(QStringLiteral("U4/")), QStringList{"U4/nieuw"});
}

} // namespace
