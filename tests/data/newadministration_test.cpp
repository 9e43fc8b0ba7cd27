/*
 * Checks creating a new administration from end to end: the files and settings written to its
 * folder, and the first contact and shared profile row filled from the request. It also covers
 * per-table template lookup with fallback, name checks, profile storage and listing. A refused or
 * failed creation must leave the home folder and the shared profiles as they were. Each test
 * starts from the fixture's fresh home folder, and FilesUnder snapshots taken before and after a
 * creation are the main proof that nothing was left behind.
 */
#include "newadmin_fixture.h"

#include "common/immutable.h"

#include "data/administration.h"
#include "data/dm.h"
#include "data/profiles.h"
#include "foundation/settingsfile.h"
#include "foundation/textfile.h"
#include "foundation/translate.h"

#include <QDirIterator>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The keys differ in case, and sometimes in name, from the contact columns read back later (Email
// becomes Emailaddress, vatnr becomes vatNumber), so the test covers how profile keys are mapped
// onto columns.
QMap<QString, QString> BakeryProfile()
{
    return {{QStringLiteral("Name"), QStringLiteral("Peeters")},
            {QStringLiteral("company"), QStringLiteral("Bakkerij Peeters")},
            {QStringLiteral("Zip"), QStringLiteral("9000")},
            {QStringLiteral("Address"), QStringLiteral("Kouter 1")},
            {QStringLiteral("Place"), QStringLiteral("Gent")},
            {QStringLiteral("Telephone Private"), QStringLiteral("09 111 11 11")},
            {QStringLiteral("Telephone office"), QStringLiteral("09 222 22 22")},
            {QStringLiteral("Fax"), QStringLiteral("09 333 33 33")},
            {QStringLiteral("Gsm"), QStringLiteral("0475 44 44 44")},
            {QStringLiteral("Email"), QStringLiteral("info@peeters.be")},
            {QStringLiteral("Website"), QStringLiteral("www.peeters.be")},
            {QStringLiteral("vatnr"), QStringLiteral("BE 0123.456.749")},
            {QStringLiteral("Accountnr"), QStringLiteral("BE68 5390 0754 7034")}};
}

// A copy of a shipped template with one extra column, so a test can tell which file was used.
void WriteTemplate(const QString& file, const QString& from, const QString& extraColumn)
{
    QStringList lines = LoadTextLines(from);
    // The extra column goes just above the [INDEXES] line; indexOf gives -1 when that line is
    // missing and 0 when it is first, and both fail the assert.
    const qsizetype at = lines.indexOf(QStringLiteral("[INDEXES]"));
    // A fatal failure here only leaves this helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_GT(at, 0);
    lines.insert(at, extraColumn + QStringLiteral("|1|40|FALSE|0|"));
    ASSERT_TRUE(SaveTextLines(file, lines));
}

QStringList Columns(TDatabase& db, const QString& table)
{
    QStringList names;
    QSqlQuery q(db.sql());
    q.exec(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
    while (q.next())
        names.append(q.value(0).toString());
    return names;
}

QStringList FilesUnder(const QString& folder)
{
    QStringList files;
    // Folders and hidden files are listed too, so an empty folder or hidden file left by a refused
    // creation changes the result; sorting makes two listings comparable whatever the iteration
    // order.
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    return files;
}

} // namespace

class NewAdministrationTest : public HomeFixture
{
};

TEST_F(NewAdministrationTest, CreatedAdministrationOpensWithTheProfileAsFirstContact)
{
    NewAdministration request;
    request.name = QStringLiteral("Bakkerij");
    request.profile = BakeryProfile();
    request.mainCurrency = QStringLiteral("EUR");
    Create(request);

    const QString ini = Folder(QStringLiteral("Bakkerij")) + QStringLiteral("admin.ini");
    // A new administration's admin.ini carries these settings; VATINC is FALSE here because the
    // request leaves vatInclusive unset.
    EXPECT_EQ(ReadSetting(ini, QStringLiteral("SCHERMA")), QStringLiteral("Default"));
    EXPECT_EQ(ReadSetting(ini, QStringLiteral("SCHERMP")), QStringLiteral("Default"));
    EXPECT_EQ(ReadSetting(ini, QStringLiteral("VATINC")), QStringLiteral("FALSE"));
    for (const char* file : {"Adressen.dat", "Products.dat", "C_P_SPRICE.fld", "C_P_NAME.fld"})
        EXPECT_TRUE(QFile::exists(Folder(QStringLiteral("Bakkerij")) + QString::fromLatin1(file))) << file;
    // The shell opens the administration and writes DEFADMIN, not the creation.
    EXPECT_FALSE(QFile::exists(OvraIni()) && !ReadSetting(OvraIni(), QStringLiteral("DEFADMIN")).isEmpty());

    Tdm dm;
    TAdministration admin(Folder(QStringLiteral("Bakkerij")), QStringLiteral("Bakkerij"), &dm);
    ASSERT_EQ(admin.Status(), asOpen) << admin.StatusReason().toStdString();
    EXPECT_FALSE(admin.VatInclusive());
    // The profile becomes the one and only contact.
    ASSERT_EQ(dm.tabContacts->RecordCount(), 1);
    dm.tabContacts->First();
    // ComName is the company and the name joined by a space.
    const struct
    {
        const char* column;
        const char* value;
    } expected[] = {{"Name", "Peeters"},
                    {"COMPANY", "Bakkerij Peeters"},
                    {"ComName", "Bakkerij Peeters Peeters"},
                    {"Zip", "9000"},
                    {"Address", "Kouter 1"},
                    {"Place", "Gent"},
                    {"Telephone private", "09 111 11 11"},
                    {"Telephone Office", "09 222 22 22"},
                    {"fax", "09 333 33 33"},
                    {"Gsm", "0475 44 44 44"},
                    {"Emailaddress", "info@peeters.be"},
                    {"Website", "www.peeters.be"},
                    {"vatNumber", "BE 0123.456.749"},
                    {"AccountNr", "BE68 5390 0754 7034"}};
    // The first field of the only contact holds 1.
    EXPECT_EQ(dm.tabContacts->Field(0)->AsInteger(), 1);
    for (const auto& e : expected)
        EXPECT_EQ(dm.tabContacts->FieldByName(QString::fromLatin1(e.column))->AsString(), QString::fromUtf8(e.value))
            << e.column;
    // The profile row is the administration's own, with an identifier of the record rules.
    const QSqlRecord profile = ProfileOf(dm.Database()->sql(), QStringLiteral("Bakkerij"));
    EXPECT_EQ(profile.value(QStringLiteral("admin")).toString(), QStringLiteral("Bakkerij"));
    EXPECT_EQ(profile.value(QStringLiteral("company")).toString(), QStringLiteral("Bakkerij Peeters"));
    // Column 0 of the profile row is its identifier, 1 here since this is the first administration
    // in the shared database.
    EXPECT_EQ(profile.value(0).toInt(), 1);
    // A new administration is empty apart from the first contact and the empty first product.
    EXPECT_EQ(dm.tabProducts->RecordCount(), 1);
    EXPECT_EQ(dm.TabFact->RecordCount(), 0);
    // Neither creating nor opening showed any message through the fixture's hook.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(NewAdministrationTest, VatInclusiveAdministrationCopiesAnotherProfile)
{
    NewAdministration first;
    first.name = QStringLiteral("Eerste");
    first.profile = BakeryProfile();
    Create(first);
    NewAdministration second;
    second.name = QStringLiteral("Tweede");
    second.vatInclusive = true;
    second.copyProfileFrom = QStringLiteral("eerste");   // case ignored, as everywhere
    Create(second);

    EXPECT_EQ(ReadSetting(Folder(QStringLiteral("Tweede")) + QStringLiteral("admin.ini"), QStringLiteral("VATINC")),
              QStringLiteral("TRUE"));
    Tdm dm;
    TAdministration admin(Folder(QStringLiteral("Tweede")), QStringLiteral("Tweede"), &dm);
    ASSERT_EQ(admin.Status(), asOpen) << admin.StatusReason().toStdString();
    EXPECT_TRUE(admin.VatInclusive());
    dm.tabContacts->First();
    // The second administration's first contact comes from the copied profile.
    EXPECT_EQ(dm.tabContacts->FieldByName(QStringLiteral("COMPANY"))->AsString(), QStringLiteral("Bakkerij Peeters"));
    QSqlQuery q(dm.Database()->sql());
    // The shared profiles table holds one row per administration; the copy gets its own row, id 2,
    // under its own name, with the company taken from the first.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT id, admin, company FROM shared.profiles ORDER BY id")));
    QStringList rows;
    while (q.next())
        rows.append(QStringLiteral("%1 %2 %3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString()));
    EXPECT_EQ(rows, (QStringList{QStringLiteral("1 Eerste Bakkerij Peeters"), QStringLiteral("2 Tweede Bakkerij Peeters")}));
}

TEST_F(NewAdministrationTest, EachTableFallsBackToStandaardOnItsOwn)
{
    // Four templates are written next to Standaard, each with its own marker column: alleenkaart
    // has only a contacts file, alleenproduct only a products file, and klein has a contacts file
    // plus a .cb8 contacts variant. The cases show a missing file falling back to Standaard for
    // that table alone. Widths 800 and 640 pick klein.cb8, while 0 and 1280 pick klein.cb, and
    // KLEIN still finds the lower-case files.
    const QString datadefs = ProgramFolder() + QStringLiteral("datadefs/");
    ASSERT_NO_FATAL_FAILURE(WriteTemplate(datadefs + QStringLiteral("alleenkaart.cb"), datadefs + QStringLiteral("Standaard.cb"),
                                          QStringLiteral("Hobby")));
    ASSERT_NO_FATAL_FAILURE(WriteTemplate(datadefs + QStringLiteral("alleenproduct.pb"),
                                          datadefs + QStringLiteral("Standaard.pb"), QStringLiteral("P_KLEUR")));
    ASSERT_NO_FATAL_FAILURE(WriteTemplate(datadefs + QStringLiteral("klein.cb"), datadefs + QStringLiteral("Standaard.cb"),
                                          QStringLiteral("Groot")));
    ASSERT_NO_FATAL_FAILURE(WriteTemplate(datadefs + QStringLiteral("klein.cb8"), datadefs + QStringLiteral("Standaard.cb"),
                                          QStringLiteral("Klein")));
    const struct
    {
        const char* templateName;
        int screenWidth;
        const char* contactsColumn;   // the column that tells the file used; empty: Standaard
        const char* productsColumn;
    } cases[] = {
        {"alleenkaart", 0, "Hobby", ""},
        {"alleenproduct", 0, "", "P_KLEUR"},
        {"bestaatniet", 0, "", ""},
        {"klein", 1280, "Groot", ""},
        // The small-screen file where it exists (contacts); the products have none: ".pb" stays.
        {"klein", 800, "Klein", ""},
        {"KLEIN", 640, "Klein", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.templateName) + " " + std::to_string(c.screenWidth));
        NewAdministration request;
        // Every case needs a new name, since an existing one is refused; the counter gives
        // Sjabloon1 to Sjabloon6.
        request.name = QStringLiteral("Sjabloon%1").arg(++n);
        request.templateName = QString::fromLatin1(c.templateName);
        request.screenWidth = c.screenWidth;
        Create(request);
        auto db = Open(request.name);
        ASSERT_TRUE(db);
        const QStringList contacts = Columns(*db, QStringLiteral("Adressen"));
        const QStringList products = Columns(*db, QStringLiteral("Products"));
        // nummer and P_ID come from Standaard and are kept in every copy, so they must be there
        // whichever file was used.
        EXPECT_TRUE(contacts.contains(QStringLiteral("nummer")));
        EXPECT_TRUE(products.contains(QStringLiteral("P_ID")));
        // Each marker must be present exactly when it is the case's expected column; an empty
        // expected string matches no marker, so then all must be absent.
        for (const char* marker : {"Hobby", "Groot", "Klein"})
            EXPECT_EQ(contacts.contains(QString::fromLatin1(marker)), qstrcmp(marker, c.contactsColumn) == 0) << marker;
        EXPECT_EQ(products.contains(QStringLiteral("P_KLEUR")), qstrcmp("P_KLEUR", c.productsColumn) == 0);
    }
}

TEST_F(NewAdministrationTest, NamesThatCannotBeAFolderOrExistAreRefused)
{
    Create(QStringLiteral("Bestaand"));
    QDir().mkpath(DataFolder() + QStringLiteral("Losse map"));   // a folder without admin.ini counts too
    const QString empty = NL("Kies naam en sjabloon voor administratie!");
    const QString exists = NL("Er bestaat reeds een administratie met dezelfde naam!");
    const QString invalid = NL("Deze naam kan geen mapnaam zijn: gebruik geen tekens als / \\ : * ? < > en begin of eindig niet met een punt.");
    const QString reserved = NL("Deze naam is voorbehouden. Kies een andere naam.");
    // Unlike the others, this message is compared as written, not passed through NL.
    const QString tooLong = QStringLiteral("De naam van een administratie mag hoogstens 60 tekens lang zijn.");
    // Surrounding spaces are ignored, and so is case: a name of only spaces counts as empty, and "
    // bestaand " meets the existing Bestaand. 60 characters pass and 61 are refused. Tabs, line
    // ends, the pipe, path separators and a leading or trailing dot make a name invalid.
    const struct
    {
        QString name;
        QString message;   // empty: accepted
    } cases[] = {
        {QString(), empty},
        {QStringLiteral("   "), empty},
        {QStringLiteral("a/b"), invalid},
        {QStringLiteral("a\\b"), invalid},
        {QStringLiteral(".verborgen"), invalid},
        {QStringLiteral("punt."), invalid},
        {QStringLiteral(".."), invalid},
        {QStringLiteral("tab\there"), invalid},
        {QStringLiteral("regel\neinde"), invalid},
        {QStringLiteral("a|b"), invalid},
        {QString(61, u'x'), tooLong},
        {QStringLiteral("nil999"), reserved},
        {QStringLiteral("Bestaand"), exists},
        {QStringLiteral("  bestaand "), exists},
        {QStringLiteral("Losse map"), exists},
        {QStringLiteral("Mijn bedrijf"), QString()},
        {QStringLiteral("Société Générale 2"), QString()},
        {QString(60, u'x'), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The error starts as old so that the check below shows it was overwritten on refusal; for
        // accepted names it is not looked at.
        QString error = QStringLiteral("old");
        EXPECT_EQ(CheckNewAdministrationName(c.name, &error), c.message.isEmpty());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(error, c.message);
        }
    }
    // Creation refuses the same names and leaves nothing behind.
    const QStringList before = FilesUnder(home);
    QString error;
    NewAdministration request;
    request.name = QStringLiteral("bestaand");
    // The lower-case name meets the existing folder, so creation stops with the same message as
    // the check.
    EXPECT_FALSE(CreateAdministrationFiles(request, &error));
    EXPECT_EQ(error, exists);
    EXPECT_EQ(FilesUnder(home), before);
}

TEST_F(NewAdministrationTest, FailureRemovesOnlyWhatItMade)
{
    Create(QStringLiteral("Bestaand"));
    // A template whose column line is broken fails when the table is made, after the folder,
    // the files and the profile row were.
    const QString datadefs = ProgramFolder() + QStringLiteral("datadefs/");
    ASSERT_NO_FATAL_FAILURE(WriteTemplate(datadefs + QStringLiteral("stuk.cb"), datadefs + QStringLiteral("Standaard.cb"),
                                          QStringLiteral("Kapot\"; DROP TABLE x; --")));
    const QStringList before = FilesUnder(home);
    QByteArray sharedBefore;
    {
        // The database is opened in its own block so it is closed before the creation starts; the
        // snapshot joins every id and admin, such as 1Bestaand, into one value.
        auto db = Open(QStringLiteral("Bestaand"));
        sharedBefore = db->Scalar(QStringLiteral("SELECT group_concat(id || admin) FROM shared.profiles")).toByteArray();
    }
    NewAdministration request;
    request.name = QStringLiteral("Stuk");
    request.templateName = QStringLiteral("stuk");
    // A profile is given so that a shared profile row is written before the failing step and must
    // be undone.
    request.profile = BakeryProfile();
    QString error;
    EXPECT_FALSE(CreateAdministrationFiles(request, &error));
    EXPECT_FALSE(error.isEmpty());
    // The half-made folder is gone as a whole.
    EXPECT_FALSE(QFileInfo::exists(Folder(QStringLiteral("Stuk"))));
    QStringList after = FilesUnder(home);
    // shared.sqlite may have gained its -wal/-shm while open; nothing of the user's went.
    after.removeIf([](const QString& f) { return f.endsWith(QStringLiteral("-wal")) || f.endsWith(QStringLiteral("-shm")); });
    EXPECT_EQ(after, before);
    auto db = Open(QStringLiteral("Bestaand"));
    // The shared profiles are as before, so no row for Stuk remains.
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT group_concat(id || admin) FROM shared.profiles")).toByteArray(), sharedBefore);
}

TEST_F(NewAdministrationTest, StoreProfileAddsOnceAndUpdatesByName)
{
    Create(QStringLiteral("Een"));
    auto db = Open(QStringLiteral("Een"));
    QString error;
    // Een already holds id 1, so Twee is added as row 2.
    ASSERT_TRUE(StoreProfile(db->sql(), QStringLiteral("Twee"), {{QStringLiteral("COMPANY"), QStringLiteral("Twee BV")}}, &error))
        << error.toStdString();
    // A name that differs only in case updates the same row instead of adding one.
    ASSERT_TRUE(StoreProfile(db->sql(), QStringLiteral("twee"), {{QStringLiteral("Place"), QString(80, u'p')}}, &error));
    // The admin and id columns cannot be set through the values, and a blank name is refused.
    EXPECT_FALSE(StoreProfile(db->sql(), QStringLiteral("Twee"), {{QStringLiteral("admin"), QStringLiteral("Drie")}}, &error));
    EXPECT_FALSE(StoreProfile(db->sql(), QStringLiteral("Twee"), {{QStringLiteral("id"), QStringLiteral("9")}}, &error));
    EXPECT_FALSE(StoreProfile(db->sql(), QStringLiteral(" "), {}, &error));
    const QSqlRecord two = ProfileOf(db->sql(), QStringLiteral("TWEE"));
    EXPECT_EQ(two.value(QStringLiteral("admin")).toString(), QStringLiteral("Twee"));
    EXPECT_EQ(two.value(0).toInt(), 2);
    EXPECT_EQ(two.value(QStringLiteral("company")).toString(), QStringLiteral("Twee BV"));
    // Cut to the declared size of the column (50).
    EXPECT_EQ(two.value(QStringLiteral("Place")).toString(), QString(50, u'p'));
    // Only Een and Twee exist after all five calls.
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT COUNT(*) FROM shared.profiles")).toInt(), 2);
}

TEST_F(NewAdministrationTest, ListsAdministrationsAndTemplates)
{
    Create(QStringLiteral("Een"));
    Create(QStringLiteral("Twee"));
    QDir().mkpath(DataFolder() + QStringLiteral("geen administratie"));
    // The folder without admin.ini is not listed; the order is not relied on, hence the sort.
    QStringList names = AdministrationNames(DataFolder());
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Een"), QStringLiteral("Twee")}));
    // Standaard.cb and Standaard.pb give a single name, without extension.
    EXPECT_EQ(AdministrationTemplates(ProgramFolder() + QStringLiteral("datadefs/")), QStringList{QStringLiteral("Standaard")});
}

TEST_F(NewAdministrationTest, AReadOnlyDataFolderIsReportedAndNothingIsMade)
{
    Create(QStringLiteral("Bestaand"));
    const QStringList before = FilesUnder(home);
    // Immutable locks the data folder until it is released; where the file system cannot do that,
    // the test is skipped.
    Immutable locked(DataFolder());
    if (!locked.ok())
        GTEST_SKIP() << "the file system cannot make a folder immutable";
    NewAdministration request;
    request.name = QStringLiteral("Nieuw");
    QString error;
    EXPECT_FALSE(CreateAdministrationFiles(request, &error));
    // Only the opening of the error is fixed, with the administration's name in angle brackets.
    EXPECT_TRUE(error.startsWith(QStringLiteral("De administratie <Nieuw> kon niet aangemaakt worden:\nDe map ")))
        << error.toStdString();
    // The lock is lifted before listing, and the shared database's -wal and -shm files are left
    // out, as in the failure test.
    locked.release();
    QStringList after = FilesUnder(home);
    after.removeIf([](const QString& f) { return f.endsWith(QStringLiteral("-wal")) || f.endsWith(QStringLiteral("-shm")); });
    EXPECT_EQ(after, before);
}
