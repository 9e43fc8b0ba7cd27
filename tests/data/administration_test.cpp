/*
 * Tests for TAdministration, which opens an administration folder for a Tdm and binds that
 * folder's tables to it. The Administration fixture builds a fresh administration through
 * StoreFixture::MakeAdministration in SetUp. Open() then constructs a new TAdministration named
 * Test on that folder over the fixture's own Tdm, so several opens in one test share one data
 * module. Tests damage the folder, admin.sqlite, the shared database or admin.ini before opening,
 * then check the status, its reason text, the settings read back and which files remain. Other
 * tests check what freeing the administration, or the data module ending first, leaves behind in
 * the Tdm.
 */
#include "store_fixture.h"

#include "common/immutable.h"

#include "data/administration.h"
#include "data/dm.h"
#include "data/modules.h"
#include "data/shareddb.h"
#include "foundation/settingsfile.h"
#include "foundation/textfile.h"
#include "foundation/translate.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>

#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Lists every file and folder below folder, hidden ones included, as full paths sorted so that two
// listings of an unchanged tree compare equal.
QStringList FilesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    return files;
}

// Opens the file read-write because QFile sets a time only on an open file; a failed ASSERT here
// records a fatal failure but returns only from this helper.
void SetFileTime(const QString& file, const QDateTime& when)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

// ASSERT_NO_FATAL_FAILURE makes a failed build a fatal failure of SetUp, so Google Test runs no
// test body on a half-made folder.
class Administration : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(fx.MakeAdministration()); }
    // Each call makes a new TAdministration on the same folder and the same dm, so one still alive
    // from an earlier call shares that data module with the new one.
    std::unique_ptr<TAdministration> Open()
    {
        return std::make_unique<TAdministration>(fx.folder(), QStringLiteral("Test"), &dm);
    }
    StoreFixture fx;
    // Declared after fx, so it is destroyed before the fixture's folder.
    Tdm dm;
};

TEST_F(Administration, OpensWithItsTables)
{
    auto admin = Open();
    ASSERT_EQ(admin->Status(), asOpen) << admin->StatusReason().toStdString();
    EXPECT_EQ(admin->Folder(), fx.folder());
    EXPECT_TRUE(dm.tabContacts->Active());
    EXPECT_TRUE(dm.tabProducts->Active());
    EXPECT_TRUE(dm.TabFact->Active());
    EXPECT_TRUE(dm.tabZip->Active());
    EXPECT_TRUE(dm.tabCalendar->Active());
    EXPECT_TRUE(dm.Profielen->Active());
    // The freshly made administration holds exactly one contact.
    EXPECT_EQ(dm.tabContacts->RecordCount(), 1);
    // Contacts are sorted on ComName, products on the default index iadr1.
    EXPECT_EQ(dm.tabContacts->IndexFields(), QStringList{QStringLiteral("ComName")});
    EXPECT_EQ(dm.tabProducts->IndexName().toLower(), QStringLiteral("iadr1"));
    EXPECT_GT(dm.tabZip->RecordCount(), 2000);

    // Freeing the administration must close the dm's tables and clear its database pointer.
    admin.reset();
    EXPECT_FALSE(dm.tabContacts->Active());
    EXPECT_FALSE(dm.tabZip->Active());
    EXPECT_EQ(dm.Database(), nullptr);
}

// An administration made before statements were booked gets the table of booked lines when
// it is opened.
TEST_F(Administration, OpeningAddsTheTableOfBookedStatementLines)
{
    // Dropping the table imitates an administration made before that table existed; the open must
    // create it again with these columns, which the insert proves.
    fx.Exec(QStringLiteral("DROP TABLE bankboeking"));
    auto admin = Open();
    ASSERT_EQ(admin->Status(), asOpen) << admin->StatusReason().toStdString();
    EXPECT_TRUE(dm.Database()->TableExists(QStringLiteral("bankboeking")));
    EXPECT_TRUE(dm.Database()->Exec(QStringLiteral("INSERT INTO bankboeking (BB_ACCOUNT, BB_STATEMENT, BB_SEQUENCE, "
                                                   "BB_DETAIL, BB_FID, BB_CENTS) VALUES ('BE1', '2026-001', 1, 0, 1, 100)")));
}

// Nothing made the Nobody folder, and the listings before and after show that a failed open
// creates no file or folder.
TEST(AdministrationStatus, MissingFolderGivesOneAndCreatesNothing)
{
    StoreFixture fx;
    Tdm dm;
    const QStringList before = FilesUnder(fx.dataFolder());
    TAdministration admin(fx.dataFolder() + QStringLiteral("Nobody/"), QStringLiteral("Nobody"), &dm);
    EXPECT_EQ(admin.Status(), asFolderMissing);
    EXPECT_FALSE(admin.StatusReason().isEmpty());
    EXPECT_EQ(FilesUnder(fx.dataFolder()), before);
}

TEST_F(Administration, GarbageDatabaseGivesThree)
{
    const QByteArray garbage("This is no database at all, just some text that fills a page. ");
    fx.Exec(QStringLiteral("SELECT 1"));
    // Removing the write-ahead log and its shared-memory file leaves only the overwritten file, so
    // the open has nothing else to read the old tables from.
    QFile::remove(fx.folder() + QStringLiteral("admin.sqlite-wal"));
    QFile::remove(fx.folder() + QStringLiteral("admin.sqlite-shm"));
    QFile f(fx.folder() + QStringLiteral("admin.sqlite"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (int i = 0; i < 100; ++i)
        f.write(garbage);
    f.close();
    auto admin = Open();
    EXPECT_EQ(admin->Status(), asTablesFailed);
    EXPECT_FALSE(admin->StatusReason().isEmpty());
    QFile check(fx.folder() + QStringLiteral("admin.sqlite"));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    // The open must fail without repairing or replacing the file: its first bytes are still the
    // garbage.
    EXPECT_TRUE(check.readAll().startsWith(garbage));
}

TEST_F(Administration, MissingDatabaseOrTableGivesThree)
{
    // One missing table in admin.sqlite fails the open, and so does a missing file, which the open
    // must not create empty in its place.
    fx.Exec(QStringLiteral("DROP TABLE faclijn"));
    EXPECT_EQ(Open()->Status(), asTablesFailed);

    QFile::remove(fx.folder() + QStringLiteral("admin.sqlite"));
    EXPECT_EQ(Open()->Status(), asTablesFailed);
    EXPECT_FALSE(QFile::exists(fx.folder() + QStringLiteral("admin.sqlite")));
}

TEST_F(Administration, BrokenSharedTablesGiveTheirOwnStatus)
{
    // Each case damages one shared table, by dropping it or renaming one of its columns, and names
    // the status that damage must give.
    const struct
    {
        const char* damage;
        int status;
    } cases[] = {
        {"DROP TABLE shared.Post", asPostFailed},
        {"ALTER TABLE shared.Post RENAME COLUMN gemeente TO naam", asPostFailed},
        {"DROP TABLE shared.Calendar", asCalendarFailed},
        {"ALTER TABLE shared.Calendar RENAME COLUMN cal_date TO datum", asCalendarFailed},
        {"DROP TABLE shared.profiles", asProfilesFailed},
        {"ALTER TABLE shared.profiles RENAME COLUMN admin TO beheer", asProfilesFailed},
    };
    for (const auto& c : cases) {
        // The shared database is rebuilt before every case, so each case starts from an intact
        // file with only its own damage.
        QFile::remove(SharedDatabaseFile(fx.dataFolder()));
        QString error;
        ASSERT_TRUE(EnsureSharedDatabase(fx.dataFolder(), &error)) << error.toStdString();
        fx.Exec(QString::fromLatin1(c.damage));
        auto admin = Open();
        EXPECT_EQ(admin->Status(), c.status) << c.damage;
        EXPECT_FALSE(admin->StatusReason().isEmpty()) << c.damage;
    }
}

TEST_F(Administration, GarbageSharedDatabaseGivesFour)
{
    QFile f(SharedDatabaseFile(fx.dataFolder()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(8192, 'x'));
    f.close();
    // A shared file of plain bytes reports the same status as a broken Post table.
    EXPECT_EQ(Open()->Status(), asPostFailed);
}

TEST_F(Administration, SortColumnsAndTheirDefaults)
{
    const struct
    {
        // stored is the text after VELDNR1; the cases show that anything but a number of zero or
        // more falls back to 5.
        const char* stored;   // nullptr: key absent
        int expected;
    } cases[] = {{nullptr, 5}, {"-1", 5}, {"abc", 5}, {"", 5}, {"7", 7}, {"0", 0}};
    const QString ini = fx.folder() + QStringLiteral("admin.ini");
    for (const auto& c : cases) {
        // An empty text writes admin.ini without the key, which is the absent case.
        ASSERT_TRUE(SaveTextFile(ini, c.stored ? QStringLiteral("VELDNR1 ") + QString::fromLatin1(c.stored) : QString()));
        auto admin = Open();
        EXPECT_EQ(admin->SortColumn(1), c.expected) << (c.stored ? c.stored : "absent");
        // SortColumn(0) follows VELDNR1 just like module 1.
        EXPECT_EQ(admin->SortColumn(0), c.expected);
        // Modules 6 and 5 keep 1 whatever VELDNR1 holds; module 7's value is a field number of
        // dm.TabFact.
        EXPECT_EQ(admin->SortColumn(6), 1);
        // Without a stored choice the documents list by their number, date and total.
        TField* sortField = dm.TabFact->Field(admin->SortColumn(7));
        ASSERT_NE(sortField, nullptr);
        EXPECT_EQ(sortField->FieldName().toUpper(), QStringLiteral("FNR+DATUM"));
        EXPECT_EQ(admin->SortColumn(5), 1);
    }
    auto admin = Open();
    // SetSortColumn writes its VELDNRn key at once, so a fresh open reads the new value back.
    admin->SetSortColumn(6, 2);
    admin->SetSortColumn(7, 4);
    EXPECT_EQ(ReadSetting(ini, QStringLiteral("VELDNR6")), QStringLiteral("2"));
    EXPECT_EQ(ReadSetting(ini, QStringLiteral("VELDNR7")), QStringLiteral("4"));
    EXPECT_EQ(admin->SortColumn(6), 2);
    EXPECT_EQ(Open()->SortColumn(7), 4);
}

TEST_F(Administration, VatInclusiveFromTheSettings)
{
    const QString ini = fx.folder() + QStringLiteral("admin.ini");
    // VATINC holds TRUE or FALSE as text, read again by each open.
    WriteSetting(ini, QStringLiteral("VATINC"), QStringLiteral("TRUE"));
    EXPECT_TRUE(Open()->VatInclusive());
    WriteSetting(ini, QStringLiteral("VATINC"), QStringLiteral("FALSE"));
    EXPECT_FALSE(Open()->VatInclusive());
}

TEST_F(Administration, OldAuditLogsGoOtherFilesStay)
{
    // factuur.bup, backdated a day, must be deleted by the open; faclijn.bup, written today, and
    // the lock file must stay.
    const QString oldLog = fx.folder() + QStringLiteral("factuur.bup");
    const QString todayLog = fx.folder() + QStringLiteral("faclijn.bup");
    const QString lockFile = fx.folder() + QStringLiteral("PARADOX.LCK");
    for (const QString& file : {oldLog, todayLog, lockFile}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    SetFileTime(oldLog, QDateTime::currentDateTime().addDays(-1));
    // Another program holds the administration open: its WAL file must survive our opening.
    auto other = fx.OpenDatabase();
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->Exec(QStringLiteral("INSERT INTO Log (lognr, ltype) VALUES (7, 8)")));
    // Whether a WAL file exists is recorded, not assumed; the open must leave that as it was, and
    // the other connection must still see its row.
    const bool walBefore = QFile::exists(fx.folder() + QStringLiteral("admin.sqlite-wal"));
    auto admin = Open();
    EXPECT_EQ(admin->Status(), asOpen);
    EXPECT_FALSE(QFile::exists(oldLog));
    EXPECT_TRUE(QFile::exists(todayLog));
    EXPECT_TRUE(QFile::exists(lockFile));
    EXPECT_EQ(QFile::exists(fx.folder() + QStringLiteral("admin.sqlite-wal")), walBefore);
    EXPECT_EQ(other->Scalar(QStringLiteral("SELECT COUNT(*) FROM Log")).toInt(), 1);
}

// Makes a folder read-only for the life of the guard: by its permissions, or, for root (whom
// permissions do not stop), with the file system's immutable flag.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString& folder) : m_folder(folder)
    {
        if (geteuid() != 0) {
            // Read and execute only: files in the folder can still be opened, but none can be
            // created or deleted.
            m_done = QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            return;
        }
        m_pin = std::make_unique<Immutable>(folder);
        m_done = m_pin->ok();
    }
    // Only the permission path is undone here; with m_pin set, destroying the unique_ptr ends the
    // Immutable.
    ~ReadOnlyFolder()
    {
        if (m_done && !m_pin)
            QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    bool Done() const { return m_done; }

private:
    QString m_folder;
    std::unique_ptr<Immutable> m_pin;  // root: released when the guard ends
    // Stays false when neither way worked, so the test can skip.
    bool m_done = false;
};

// With an old audit log in a read-only folder, opening, setting a sort column and changing a
// layout name must all complete without a crash.
TEST_F(Administration, ReadOnlyFolderDoesNotCrash)
{
    const QString oldLog = fx.folder() + QStringLiteral("factuur.bup");
    {
        QFile f(oldLog);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    SetFileTime(oldLog, QDateTime::currentDateTime().addDays(-2));
    ReadOnlyFolder readOnly(fx.folder());
    if (!readOnly.Done())
        GTEST_SKIP() << "cannot make a folder read-only here";
    auto admin = Open();
    EXPECT_TRUE(admin->Status() == asOpen || admin->Status() == asTablesFailed) << admin->Status();
    admin->SetSortColumn(1, 3);
    // The value set must read back whether or not admin.ini could be written.
    EXPECT_EQ(admin->SortColumn(1), 3);
    // The layout change writes admin.ini and is tried only when the tables opened.
    if (admin->Status() == asOpen) {
        TContacts_Module contacts(dm, admin->AdminIni());
        contacts.SetLayoutName(QStringLiteral("Other"));
    }
    admin.reset();
    EXPECT_TRUE(QFile::exists(oldLog));   // could not be deleted, and that is no error
}

TEST_F(Administration, UpdateStepIsCalledWhenInstalled)
{
    QString seen;
    // seen is captured by reference, so the step is cleared with nullptr before seen goes out of
    // scope; the step receives the folder and the name, appended here.
    SetAdministrationUpdateStep([&](const QString& folder, const QString& name) { seen = folder + name; });
    Open();
    SetAdministrationUpdateStep(nullptr);
    EXPECT_EQ(seen, fx.folder() + QStringLiteral("Test"));
}

TEST_F(Administration, ModulesCarryTheirNounsAndLayouts)
{
    auto admin = Open();
    ASSERT_EQ(admin->Status(), asOpen);
    // SCHERMA and SCHERMP hold the layout names that the contacts and products modules report.
    WriteSetting(admin->AdminIni(), QStringLiteral("SCHERMA"), QStringLiteral("Default"));
    WriteSetting(admin->AdminIni(), QStringLiteral("SCHERMP"), QStringLiteral("Winkel"));

    TContacts_Module contacts(dm, admin->AdminIni());
    EXPECT_EQ(contacts.Number(), 1);
    EXPECT_EQ(contacts.Singular(), Translate(QStringLiteral("Contact")));
    EXPECT_EQ(contacts.Plural(), Translate(QStringLiteral("Contacten")));
    EXPECT_EQ(contacts.Title(), Translate(QStringLiteral("CONTACTEN")));
    EXPECT_EQ(contacts.LayoutName(), QStringLiteral("Default"));
    // Each module points the one dm.TabCategorie at its own category table, and switching it
    // leaves the table closed.
    EXPECT_EQ(dm.TabCategorie->TableName(), QStringLiteral("categorieA"));

    TProducts_Module products(dm, admin->AdminIni());
    EXPECT_EQ(products.Number(), 6);
    EXPECT_EQ(products.LayoutName(), QStringLiteral("Winkel"));
    EXPECT_EQ(dm.TabCategorie->TableName(), QStringLiteral("categorieP"));
    EXPECT_FALSE(dm.TabCategorie->Active());

    TDesign_Module design(8, dm, admin->AdminIni());
    EXPECT_EQ(design.Plural(), QLatin1Char(' ') + Translate(QStringLiteral("Scherm lay-out")));
    EXPECT_TRUE(design.Singular().isEmpty());
    // Module 8's layout change writes SCHERMP, the products key, and leaves SCHERMA alone.
    design.SetLayoutName(QStringLiteral("Groot"));
    EXPECT_EQ(ReadSetting(admin->AdminIni(), QStringLiteral("SCHERMP")), QStringLiteral("Groot"));
    EXPECT_EQ(ReadSetting(admin->AdminIni(), QStringLiteral("SCHERMA")), QStringLiteral("Default"));

    TCalender_Module calendar(dm, admin->AdminIni());
    EXPECT_EQ(calendar.Title(), QStringLiteral("?"));
    EXPECT_EQ(calendar.Singular(), Translate(QStringLiteral("Afspraak")));

    TInvoices_Module invoices(dm, admin->AdminIni());
    EXPECT_EQ(invoices.Singular(), Translate(QStringLiteral("FACTUUR")));
    EXPECT_EQ(invoices.Plural(), Translate(QStringLiteral("FACTUREN(VERKOOP)")));
    // SetDocumentKind changes the nouns: kind 2 and kind 10 each give their own singular.
    invoices.SetDocumentKind(2);
    EXPECT_EQ(invoices.Plural(), Translate(QStringLiteral("OFFERTES")));
    EXPECT_EQ(invoices.Singular(), Translate(QStringLiteral("OFFERTE")));
    invoices.SetDocumentKind(10);
    EXPECT_EQ(invoices.Singular(), Translate(QStringLiteral("SJABLOON")));

    const int language = LanguageIndex();
    // Language index 2 with the ZoekResultaat title gives RUR; the index is restored so later
    // tests translate as before.
    SetLanguageIndex(2);
    contacts.SetTitle(QStringLiteral("ZoekResultaat"));
    EXPECT_EQ(contacts.Title(), QStringLiteral("RUR"));
    SetLanguageIndex(language);
}

// Freeing with a module set must reset dm.activeContactList and close every data set of the dm,
// not only the tables checked earlier.
TEST_F(Administration, FreeingWithAModuleClosesEverything)
{
    auto admin = Open();
    ASSERT_EQ(admin->Status(), asOpen);
    admin->SetModule(std::make_unique<TContacts_Module>(dm, admin->AdminIni()));
    dm.activeContactList = 3;
    EXPECT_EQ(admin->ModuleNumber(), 1);
    admin.reset();
    EXPECT_EQ(dm.activeContactList, 0);
    for (TDataSet* dataSet : dm.DataSets())
        EXPECT_FALSE(dataSet->Active()) << dataSet->Name().toStdString();
}

// Two administrations share one dm: freeing the first must not unbind tables the second still
// uses, and only freeing the second clears the database.
TEST_F(Administration, FreeingAnOlderAdministrationLeavesTheNewOneBound)
{
    auto first = Open();
    ASSERT_EQ(first->Status(), asOpen);
    auto second = Open();
    ASSERT_EQ(second->Status(), asOpen);
    first.reset();
    EXPECT_TRUE(dm.tabContacts->Active());
    ASSERT_NE(dm.Database(), nullptr);
    EXPECT_EQ(dm.UseSortIndex(*dm.tabContacts, QString()), true);   // the sort column still answers
    second.reset();
    EXPECT_EQ(dm.Database(), nullptr);
}

// The dm is freed while the administration lives; the administration must then report no data
// module, and its own destruction must not touch the freed dm.
TEST(AdministrationLifetime, DataModuleEndingFirstIsHarmless)
{
    StoreFixture fx;
    ASSERT_NO_FATAL_FAILURE(fx.MakeAdministration());
    auto dm = std::make_unique<Tdm>();
    auto admin = std::make_unique<TAdministration>(fx.folder(), QStringLiteral("Test"), dm.get());
    ASSERT_EQ(admin->Status(), asOpen);
    dm.reset();
    EXPECT_EQ(admin->DataModule(), nullptr);
    admin.reset();
}
