/*
 * Tests the field-design functions that add, remove, resize and index columns of an
 * administration's tables. They check that every change keeps several things in step: the database
 * table, the table's .dat definition lines, the list value .fld files, the saved searches in
 * admin.ini and the open data sets. Helpers read column names and declared types straight from the
 * database, so the tests can compare them with the .dat lines. Refusals and failures are checked
 * by taking snapshots of the files and columns first and comparing them afterwards.
 */
#include "store_fixture.h"

#include "data/administration.h"
#include "data/columnops.h"
#include "data/dm.h"
#include "data/fielddefs.h"
#include "data/fieldkinds.h"
#include "data/engine/engine_statement.h"
#include "data/fieldtree.h"
#include "data/engine/schema.h"
#include "data/tabletemplate.h"
#include "foundation/files.h"
#include "foundation/messages.h"
#include "foundation/records.h"
#include "foundation/settingsfile.h"
#include "foundation/textfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// This saved search starts with "TEL2", the column that later tests add and remove. It is written
// for two tables so a test can see that removing TEL2 from contacts touches only the contacts
// entry.
const QString kSavedSearch = QStringLiteral("TEL2|1|x||-1||||-1||||-1||||-1||AND|");

QString ReadAll(const QString& file)
{
    QFile f(file);
    // The file is read as Latin-1 so each byte maps to one character, which means two files
    // compare equal only when their bytes are equal. A file that cannot be opened gives an empty
    // string.
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

} // namespace

// An administration made from the shipped templates, opened on a data module, with the
// data folder's RWSQL.txt and the program folder's install/leeg.txt in place. Every message
// is recorded and answered with `answer`.
class Fields : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(fx.MakeAdministration());
        // RWSQL.txt and install/leeg.txt are copied before the administration opens. The install
        // folder sits beside the data folder ("../install/").
        ASSERT_TRUE(CopyFileIfExists(fx.resources() + QStringLiteral("data/RWSQL.txt"),
                                     fx.dataFolder() + QStringLiteral("RWSQL.txt")));
        const QString install = fx.dataFolder() + QStringLiteral("../install/");
        QDir().mkpath(install);
        ASSERT_TRUE(CopyFileIfExists(fx.resources() + QStringLiteral("install/leeg.txt"), install + QStringLiteral("leeg.txt")));
        // The two extra contacts get nummer 2 and 3. Later tests locate record 3 and cut values
        // stored in these rows.
        fx.Exec(QStringLiteral("INSERT INTO Adressen (nummer, Name, ComName, LISTS, INLIST) VALUES "
                               "(2, 'Maes', 'Maes', '0', 0), (3, 'Claes', 'Claes', '0', 0)"));
        // The hook reads `answer` on each request, so a test picks the reply to the next question
        // by changing `answer` between calls.
        SetMessageHook([this](const MessageRequest& request) {
            messages.append(request.text);
            return MessageAnswer{answer, {}, false};
        });
        OpenAdministration();
        // The saved searches of contacts (1) and products (6).
        WriteSetting(fx.folder() + QStringLiteral("admin.ini"), QStringLiteral("FILTERSTRING1"), kSavedSearch);
        WriteSetting(fx.folder() + QStringLiteral("admin.ini"), QStringLiteral("FILTERSTRING6"), kSavedSearch);
    }
    void TearDown() override
    {
        // Both hooks are cleared here because tests install field-design hooks whose lambdas
        // capture their locals by reference, and those locals are gone once the test ends.
        SetMessageHook(nullptr);
        SetFieldDesignHooks({});
    }
    void OpenAdministration()
    {
        // The old administration is destroyed before a new one opens on the same folder and data
        // module. This lets a test reopen after changing files on disk.
        admin.reset();
        admin = std::make_unique<TAdministration>(fx.folder(), QStringLiteral("Test"), &dm);
        ASSERT_EQ(admin->Status(), asOpen) << admin->StatusReason().toStdString();
    }
    TFieldContext Contacts() { return FieldContextOf(&dm, 2); }
    TFieldContext Products() { return FieldContextOf(&dm, 8); }
    // The .dat path is the administration folder, then the table name, then ".dat".
    QString Dat(const QString& table = QStringLiteral("Adressen")) { return fx.folder() + table + QStringLiteral(".dat"); }
    QStringList DatLines(const QString& table = QStringLiteral("Adressen")) { return LoadTextLines(Dat(table)); }
    QStringList Columns(const QString& table = QStringLiteral("Adressen"))
    {
        QStringList names;
        // Names come from TableColumns on the live connection, in the table's column order.
        for (const FieldDefinition& def : TableColumns(dm.Database()->sql(), table))
            names.append(def.name);
        return names;
    }
    QString Declared(const QString& table, const QString& column)
    {
        return dm.Database()
            ->Scalar(QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE name = ?"), {table, column})
            .toString();
    }
    // The .dat names exactly the table's columns, in order.
    void ExpectDatMatchesTable(const QString& table)
    {
        QStringList names;
        for (const FieldDefinition& def : LoadFieldDefinitions(Dat(table)))
            names.append(def.name);
        EXPECT_EQ(names, Columns(table));
    }

    StoreFixture fx;
    Tdm dm;
    std::unique_ptr<TAdministration> admin;
    QStringList messages;
    // Questions are accepted unless a test sets a different answer.
    int answer = AskFirst;
};

// Each case pairs a choice code, a typed size, the expected .dat line and the declared SQL type.
// The typed size only reaches text-like types: code 6 with 40 gives "T06|1|40|FALSE|2|" and
// CHAR(40), but code 7 with 40 gives size 0 and INTEGER.
TEST_F(Fields, EveryNewFieldTypeWritesItsDefinitionLineAndColumn)
{
    struct Case
    {
        int code;
        const char* name;
        int typedSize;
        const char* line;
        const char* declared;
    };
    const Case cases[] = {
        {6, "T06", 40, "T06|1|40|FALSE|2|", "CHAR(40)"},
        {7, "T07", 40, "T07|3|0|FALSE|110|", "INTEGER"},
        {8, "JANEE", 30, "JANEE|5|0|FALSE|4|", "BOOLEAN"},
        {9, "T09", 30, "T09|6|0|FALSE|110|", "FLOAT"},
        {11, "T11", 30, "T11|10|0|FALSE|12|", "TIME"},
        {12, "NOTITIE2", 77, "NOTITIE2|16|77|FALSE|1|", "MEMO_TEXT(77)"},
        {13, "T13", 30, "T13|17|0|FALSE|6|", "GRAPHIC"},
        {14, "Telefoon2", 20, "Telefoon2|1|20|FALSE|101|", "CHAR(20)"},
        {15, "T15", 20, "T15|1|20|FALSE|102|", "CHAR(20)"},
        {16, "T16", 20, "T16|1|20|FALSE|103|", "CHAR(20)"},
        {17, "T17", 50, "T17|1|50|FALSE|104|", "CHAR(50)"},
        {18, "T18", 50, "T18|1|50|FALSE|105|", "CHAR(50)"},
        {19, "T19", 30, "T19|9|0|FALSE|11|", "DATE"},
        {20, "T20", 20, "T20|1|20|FALSE|107|", "CHAR(20)"},
        {21, "T21", 20, "T21|1|20|FALSE|108|", "CHAR(20)"},
        {22, "T22", 20, "T22|1|20|FALSE|109|", "CHAR(20)"},
        {23, "T23", 30, "T23|7|0|FALSE|110|", "MONEY"},
        {25, "T25", 30, "T25|1|30|FALSE|112|", "CHAR(30)"},
        {37, "T37", 150, "T37|1|150|FALSE|10|", "CHAR(150)"},
        {38, "T38", 30, "T38|1|30|FALSE|16|", "CHAR(30)"},
    };
    // The query is opened before any field is added, so the end of the test can check that an
    // already open query sees the new column T38.
    ASSERT_TRUE(dm.queAdressen->Open()) << dm.queAdressen->LastError().toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass creates an empty Adressen.grw, so the check below proves that every single
        // addition deletes the remembered column layout.
        QFile(fx.folder() + QStringLiteral("Adressen.grw")).open(QIODevice::WriteOnly);
        const QList<TFieldNode> nodes = AddNewField(Contacts(), QString::fromLatin1(c.name), c.code, c.typedSize);
        ASSERT_EQ(nodes.size(), 1) << messages.join(u'\n').toStdString();
        EXPECT_EQ(DatLines().last(), QString::fromLatin1(c.line));
        EXPECT_EQ(Declared(QStringLiteral("Adressen"), QString::fromLatin1(c.name)), QString::fromLatin1(c.declared));
        EXPECT_FALSE(QFileInfo::exists(fx.folder() + QStringLiteral("Adressen.grw")));
        // The node icon equals the choice code for every case except 38, which expects icon 6.
        EXPECT_EQ(nodes.first().icon, c.code == 38 ? 6 : c.code);
        EXPECT_EQ(nodes.first().childIcon, 1);
    }
    // None of the 20 additions may raise a message.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    ExpectDatMatchesTable(QStringLiteral("Adressen"));
    // The open data set reads the new columns and stays on its record.
    ASSERT_TRUE(dm.tabContacts->Active());
    EXPECT_NE(dm.tabContacts->FindField(QStringLiteral("Telefoon2")), nullptr);
    EXPECT_EQ(dm.tabContacts->FieldByName(QStringLiteral("Telefoon2"))->Size(), 20);
    ASSERT_TRUE(dm.queAdressen->Active());
    EXPECT_NE(dm.queAdressen->FindField(QStringLiteral("T38")), nullptr);
}

TEST_F(Fields, PriceAddsItsEuroCompanionAndThePriceList)
{
    // On products, code 10 yields two nodes: the price, then a companion named after it plus "E",
    // of kind fkEuroCompanion and with child icon 0.
    const QList<TFieldNode> nodes = AddNewField(Products(), QStringLiteral("PRIJS2"), 10, 30);
    ASSERT_EQ(nodes.size(), 2) << messages.join(u'\n').toStdString();
    EXPECT_EQ(nodes.at(1).columnName, QStringLiteral("PRIJS2E"));
    EXPECT_EQ(nodes.at(1).kind, fkEuroCompanion);
    EXPECT_EQ(nodes.at(1).childIcon, 0);
    const QStringList lines = DatLines(QStringLiteral("Products"));
    // Both .dat lines are appended in the same order as the columns, and only the companion line
    // carries TRUE.
    EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{"PRIJS2|6|0|FALSE|122|", "PRIJS2E|6|0|TRUE|123|"}));
    EXPECT_EQ(Columns(QStringLiteral("Products")).mid(Columns(QStringLiteral("Products")).size() - 2),
              (QStringList{"PRIJS2", "PRIJS2E"}));
    // The new price's name is appended to the price list file after its existing value P_SPRICE.
    EXPECT_EQ(LoadTextLines(fx.folder() + QStringLiteral("C_P_SPRICE.fld")), (QStringList{"P_SPRICE", "PRIJS2"}));

    // Code 41 with size 255 adds a text column with its own kind number, and its name is appended
    // to C_P_NAME.fld.
    ASSERT_EQ(AddNewField(Products(), QStringLiteral("OMSCHR2"), 41, 255).size(), 1);
    EXPECT_EQ(DatLines(QStringLiteral("Products")).last(), QStringLiteral("OMSCHR2|1|255|FALSE|1001|"));
    EXPECT_TRUE(LoadTextLines(fx.folder() + QStringLiteral("C_P_NAME.fld")).contains(QStringLiteral("OMSCHR2")));
    // The products data set reads the companion column without being reopened by the test.
    EXPECT_NE(dm.tabProducts->FindField(QStringLiteral("PRIJS2E")), nullptr);
}

TEST_F(Fields, ListFieldGetsACopyOfLeeg)
{
    // A list field (code 24) gets its own .fld file named after the column.
    ASSERT_EQ(AddNewField(Contacts(), QStringLiteral("REGIO"), 24, 30).size(), 1);
    EXPECT_EQ(DatLines().last(), QStringLiteral("REGIO|1|30|FALSE|13|"));
    const QString fld = fx.folder() + QStringLiteral("REGIO.fld");
    ASSERT_TRUE(QFileInfo::exists(fld));
    // ReadAll compares the copy with install/leeg.txt byte for byte.
    EXPECT_EQ(ReadAll(fld), ReadAll(fx.resources() + QStringLiteral("install/leeg.txt")));
}

TEST_F(Fields, RefusedNamesChangeNothing)
{
    struct Case
    {
        // A member pointer picks the context per case, because contexts are built by fixture
        // methods and are called as (this->*c.context)().
        TFieldContext (Fields::*context)();
        QString name;
        int code;
        QString message;
    };
    const QString invalid = QStringLiteral("mag niet gebruikt worden als veldnaam");
    const QString exists = QStringLiteral("Naam bestaat al!");
    // Each refused name must leave the result empty and raise exactly one message. "Exists" cases
    // match a column without regard to case, and "invalid" cases break a naming rule or hit a
    // reserved word.
    const Case cases[] = {
        {&Fields::Contacts, QStringLiteral("name"), 6, exists},       // differs only in case
        {&Fields::Contacts, QStringLiteral("COMNAME"), 6, exists},
        {&Fields::Contacts, QStringLiteral("select"), 6, invalid},    // reserved
        {&Fields::Contacts, QStringLiteral("Update"), 6, invalid},
        {&Fields::Contacts, QStringLiteral("a b"), 6, invalid},
        {&Fields::Contacts, QStringLiteral("1abc"), 6, invalid},
        {&Fields::Contacts, QStringLiteral("na\"me"), 6, invalid},
        {&Fields::Contacts, QStringLiteral("na'me"), 6, invalid},
        {&Fields::Contacts, QStringLiteral("x|y"), 6, invalid},
        {&Fields::Contacts, QStringLiteral("a/b"), 6, invalid},
        {&Fields::Contacts, QStringLiteral("_x"), 6, invalid},
        {&Fields::Contacts, QString(65, QLatin1Char('a')), 6, invalid},
        // The companion name + "E" is checked too.
        {&Fields::Products, QString(64, QLatin1Char('a')), 10, invalid},
        {&Fields::Products, QStringLiteral("p_pric"), 10, exists},
        {&Fields::Products, QStringLiteral("DELET"), 10, invalid},
    };
    // Snapshots are taken once before the loop, so the checks after it prove that none of the 15
    // refusals changed a file or a column.
    const QStringList contactsDat = DatLines();
    const QStringList productsDat = DatLines(QStringLiteral("Products"));
    const QStringList contacts = Columns();
    const QStringList products = Columns(QStringLiteral("Products"));
    const QStringList prices = LoadTextLines(fx.folder() + QStringLiteral("C_P_SPRICE.fld"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        messages.clear();
        EXPECT_TRUE(AddNewField((this->*c.context)(), c.name, c.code, 30).isEmpty());
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.first().contains(c.message)) << messages.first().toStdString();
        if (c.message == invalid) {
            // An invalid-name message starts with the name as typed in angle brackets, even when
            // it is the companion name that broke the rule.
            EXPECT_TRUE(messages.first().startsWith(QLatin1Char('<') + c.name + QLatin1Char('>')));
        }
    }
    EXPECT_EQ(DatLines(), contactsDat);
    EXPECT_EQ(DatLines(QStringLiteral("Products")), productsDat);
    EXPECT_EQ(Columns(), contacts);
    EXPECT_EQ(Columns(QStringLiteral("Products")), products);
    EXPECT_EQ(LoadTextLines(fx.folder() + QStringLiteral("C_P_SPRICE.fld")), prices);

    // AddColumn itself never lets an unsafe name or a type that cannot be added through.
    EXPECT_FALSE(AddColumn(QStringLiteral("Adressen"), QStringLiteral("x\" TEXT, y"), true, fx.folder(), 1, 10, 2));
    // Data types 2 and 14 are refused as well, whatever name is given.
    EXPECT_FALSE(AddColumn(QStringLiteral("Adressen"), QStringLiteral("SMALL"), true, fx.folder(), 2, 0, 110));
    EXPECT_FALSE(AddColumn(QStringLiteral("Adressen"), QStringLiteral("AUTO"), true, fx.folder(), 14, 0, 110));
    EXPECT_EQ(Columns(), contacts);
}

TEST_F(Fields, MissingReservedWordsOrDefinitionFileIsToldNotFatal)
{
    // Without RWSQL.txt the name cannot be checked, so the addition is refused with one message
    // naming that file.
    QFile::remove(fx.dataFolder() + QStringLiteral("RWSQL.txt"));
    EXPECT_TRUE(AddNewField(Contacts(), QStringLiteral("EXTRA"), 6, 30).isEmpty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("RWSQL.txt")));
    EXPECT_FALSE(Columns().contains(QStringLiteral("EXTRA")));

    messages.clear();
    // The .dat is removed while RWSQL.txt is still missing. Each of the three calls below then
    // fails with one message that names Adressen.dat.
    QFile::remove(Dat());
    EXPECT_TRUE(AddNewField(Contacts(), QStringLiteral("EXTRA"), 6, 30).isEmpty());
    bool ok = true;
    // FieldNodes reports the missing file through ok as well as through the message.
    EXPECT_TRUE(FieldNodes(Contacts(), &ok).isEmpty());
    EXPECT_FALSE(ok);
    // RemoveField refuses and leaves the column untouched, so Country is still in the table
    // afterwards.
    EXPECT_FALSE(RemoveField(Contacts(), QStringLiteral("Country")));
    ASSERT_EQ(messages.size(), 3);
    for (const QString& m : messages)
        EXPECT_TRUE(m.contains(QStringLiteral("Adressen.dat"))) << m.toStdString();
    EXPECT_FALSE(Columns().contains(QStringLiteral("EXTRA")));
    EXPECT_TRUE(Columns().contains(QStringLiteral("Country")));
}

TEST_F(Fields, RemovingAColumnChangesTheTableThenTheCardAndTheFiles)
{
    ASSERT_EQ(AddNewField(Contacts(), QStringLiteral("TEL2"), 14, 20).size(), 1);
    QFile(fx.folder() + QStringLiteral("Adressen.grw")).open(QIODevice::WriteOnly);
    QStringList freed;
    int deselected = 0;
    // The first hook counts deselections. The second receives each column whose card is freed, and
    // it checks the table at the moment it is called.
    SetFieldDesignHooks({[&] { ++deselected; }, [&](const QString& column) {
                             freed.append(column);
                             // The card is freed only after the table lost the column.
                             EXPECT_FALSE(Columns().contains(column));
                         }});
    // Record 3 is made current so the end of the test can check that the data set returns to it
    // after the table changes.
    dm.tabContacts->Locate(QStringLiteral("nummer"), 3);

    // With the second answer the warning is shown once and RemoveField returns false with the
    // column kept.
    answer = AskSecond;   // Nee: nothing happens
    EXPECT_FALSE(RemoveField(Contacts(), QStringLiteral("TEL2")));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Veld <TEL2> wordt verwijderd!")));
    EXPECT_TRUE(Columns().contains(QStringLiteral("TEL2")));

    answer = AskFirst;
    // With the first answer the column leaves the table. Then the freed hook runs once, the .dat
    // is rewritten, Adressen.grw is deleted and FILTERSTRING1, whose search names TEL2, is
    // cleared.
    EXPECT_TRUE(RemoveField(Contacts(), QStringLiteral("TEL2")));
    EXPECT_FALSE(Columns().contains(QStringLiteral("TEL2")));
    EXPECT_EQ(freed, QStringList{QStringLiteral("TEL2")});
    EXPECT_GE(deselected, 1);
    ExpectDatMatchesTable(QStringLiteral("Adressen"));
    EXPECT_FALSE(QFileInfo::exists(fx.folder() + QStringLiteral("Adressen.grw")));
    // Only the contacts' saved search could name the column.
    EXPECT_TRUE(ReadSetting(fx.folder() + QStringLiteral("admin.ini"), QStringLiteral("FILTERSTRING1")).isEmpty());
    EXPECT_EQ(ReadSetting(fx.folder() + QStringLiteral("admin.ini"), QStringLiteral("FILTERSTRING6")), kSavedSearch);
    ASSERT_TRUE(dm.tabContacts->Active());
    EXPECT_EQ(dm.tabContacts->FindField(QStringLiteral("TEL2")), nullptr);
    // After the column is gone the contacts data set is active again and back on nummer 3.
    EXPECT_EQ(dm.tabContacts->FieldByName(QStringLiteral("nummer"))->AsInteger(), 3);
}

TEST_F(Fields, RemovingAPriceRemovesItsCompanionByName)
{
    ASSERT_EQ(AddNewField(Products(), QStringLiteral("PRIJS2"), 10, 30).size(), 2);
    ASSERT_EQ(AddNewField(Products(), QStringLiteral("NAAFTER"), 6, 30).size(), 1);
    // The companion line no longer follows its price: it goes by its name.
    QStringList lines = DatLines(QStringLiteral("Products"));
    // The companion's .dat line is moved to the end, behind NAAFTER. A removal that only took the
    // line after the price would then hit the wrong column.
    lines.move(lines.indexOf(QStringLiteral("PRIJS2E|6|0|TRUE|123|")), lines.size() - 1);
    SaveTextLines(Dat(QStringLiteral("Products")), lines);

    EXPECT_TRUE(RemoveField(Products(), QStringLiteral("PRIJS2")));
    EXPECT_FALSE(Columns(QStringLiteral("Products")).contains(QStringLiteral("PRIJS2")));
    EXPECT_FALSE(Columns(QStringLiteral("Products")).contains(QStringLiteral("PRIJS2E")));
    EXPECT_TRUE(Columns(QStringLiteral("Products")).contains(QStringLiteral("NAAFTER")));
    ExpectDatMatchesTable(QStringLiteral("Products"));
    // The price list file keeps only its original value P_SPRICE once PRIJS2 is removed.
    EXPECT_EQ(LoadTextLines(fx.folder() + QStringLiteral("C_P_SPRICE.fld")), QStringList{QStringLiteral("P_SPRICE")});
}

TEST_F(Fields, RemovalRefusals)
{
    ASSERT_EQ(AddNewField(Contacts(), QStringLiteral("TEL2"), 14, 20).size(), 1);
    // TEL2 gets an index so a removal can be refused on that ground. The contacts' current index
    // is then set to iAdr5.
    ASSERT_FALSE(AddColumnIndex(Contacts(), QStringLiteral("TEL2")).isEmpty());
    dm.tabContacts->SetIndexName(QStringLiteral("iAdr5"));
    ASSERT_EQ(AddNewField(Products(), QStringLiteral("PRIJS2"), 10, 30).size(), 2);
    struct Case
    {
        TFieldContext (Fields::*context)();
        QString column;
        QString message;
    };
    // Each refused removal yields exactly this one message and a false result. Both TEL2 and Name
    // carry an index and get the longer message. GivenName and the companion PRIJS2E get the
    // shorter one, and an empty column name is refused before anything else.
    const Case cases[] = {
        {&Fields::Contacts, QString(), QStringLiteral("Er is geen veld geselecteerd!")},
        {&Fields::Contacts, QStringLiteral("TEL2"),
         QStringLiteral("Dit veld mag niet verwijderd worden - verwijder index voor deze veld eerst!")},
        {&Fields::Contacts, QStringLiteral("Name"),
         QStringLiteral("Dit veld mag niet verwijderd worden - verwijder index voor deze veld eerst!")},
        {&Fields::Contacts, QStringLiteral("GivenName"), QStringLiteral("Dit veld mag niet verwijderd worden")},
        {&Fields::Products, QStringLiteral("PRIJS2E"), QStringLiteral("Dit veld mag niet verwijderd worden")},
    };
    const QStringList contacts = Columns();
    const QStringList products = Columns(QStringLiteral("Products"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column.toStdString());
        messages.clear();
        EXPECT_FALSE(RemoveField((this->*c.context)(), c.column));
        EXPECT_EQ(messages, QStringList{c.message});
    }
    // Comparing with the snapshots proves that no refusal touched either table.
    EXPECT_EQ(Columns(), contacts);
    EXPECT_EQ(Columns(QStringLiteral("Products")), products);
}

TEST_F(Fields, FailedRemovalLeavesEverythingAsItWas)
{
    ASSERT_EQ(AddNewField(Contacts(), QStringLiteral("TEL2"), 14, 20).size(), 1);
    ASSERT_EQ(AddNewField(Products(), QStringLiteral("PRIJS2"), 10, 30).size(), 2);
    QFile(fx.folder() + QStringLiteral("Adressen.grw")).open(QIODevice::WriteOnly);
    bool freed = false;
    // Only the card hook is set. freed must stay false because no failed removal may free a card.
    SetFieldDesignHooks({{}, [&](const QString&) { freed = true; }});
    const QStringList contactsDat = DatLines();
    const QStringList productsDat = DatLines(QStringLiteral("Products"));
    const QStringList prices = LoadTextLines(fx.folder() + QStringLiteral("C_P_SPRICE.fld"));

    // A view on the column makes the engine refuse; for the price it is the companion's.
    fx.Exec(QStringLiteral("CREATE VIEW v1 AS SELECT TEL2 FROM Adressen"));
    fx.Exec(QStringLiteral("CREATE VIEW v2 AS SELECT PRIJS2E FROM Products"));
    dm.Database()->statements().ClearIdle();
    // RemoveColumn is called directly with the kind, so no confirmation is asked. The three
    // messages counted below are all the failure message.
    EXPECT_FALSE(RemoveColumn(Contacts(), QStringLiteral("TEL2"), fkTelephone));
    EXPECT_FALSE(RemoveColumn(Products(), QStringLiteral("PRIJS2"), fkPrice));
    fx.Exec(QStringLiteral("DROP VIEW v1"));
    fx.Exec(QStringLiteral("DROP VIEW v2"));
    // Another program writing: the table is busy and the user answers Nee.
    dm.Database()->SetBusyTimeout(50);
    auto other = fx.OpenDatabase();
    ASSERT_TRUE(other->Transaction());
    EXPECT_FALSE(RemoveColumn(Contacts(), QStringLiteral("TEL2"), fkTelephone));
    other->Rollback();

    // There are three messages: one for each view and one for the busy table.
    ASSERT_EQ(messages.size(), 3);
    for (const QString& m : messages)
        EXPECT_EQ(m, QStringLiteral("Verwijderen van veld is mislukt, sluit programma en probeer het opnieuw!"));
    // After every failure, the card, the columns, the .dat files, the price list, the layout file,
    // the saved search and the open data set are all as they were.
    EXPECT_FALSE(freed);
    EXPECT_TRUE(Columns().contains(QStringLiteral("TEL2")));
    EXPECT_TRUE(Columns(QStringLiteral("Products")).contains(QStringLiteral("PRIJS2")));
    EXPECT_TRUE(Columns(QStringLiteral("Products")).contains(QStringLiteral("PRIJS2E")));
    EXPECT_EQ(DatLines(), contactsDat);
    EXPECT_EQ(DatLines(QStringLiteral("Products")), productsDat);
    EXPECT_EQ(LoadTextLines(fx.folder() + QStringLiteral("C_P_SPRICE.fld")), prices);
    EXPECT_TRUE(QFileInfo::exists(fx.folder() + QStringLiteral("Adressen.grw")));
    EXPECT_EQ(ReadSetting(fx.folder() + QStringLiteral("admin.ini"), QStringLiteral("FILTERSTRING1")), kSavedSearch);
    EXPECT_TRUE(dm.tabContacts->Active());
    EXPECT_NE(dm.tabContacts->FindField(QStringLiteral("TEL2")), nullptr);
}

TEST_F(Fields, IndexRules)
{
    ASSERT_EQ(AddNewField(Contacts(), QStringLiteral("TEL2"), 14, 20).size(), 1);
    // indexOf gives the column's zero-based place in the table. If TEL2 were at place 20, the new
    // index would be named iAdr20.
    const int position = Columns().indexOf(QStringLiteral("TEL2"));
    const QString name = AddColumnIndex(Contacts(), QStringLiteral("TEL2"));
    EXPECT_EQ(name, QStringLiteral("iAdr%1").arg(position));
    // Adding the index also makes it the data set's current index. The comparison ignores case.
    EXPECT_EQ(dm.tabContacts->IndexName().compare(name, Qt::CaseInsensitive), 0);
    QStandardItemModel tree;
    ASSERT_TRUE(FillFieldTree(Contacts(), tree));
    QStandardItem* node = FindFieldNode(tree, QStringLiteral("TEL2"));
    ASSERT_NE(node, nullptr);
    // A column node has three children, and the third names the column's index with icon 24.
    ASSERT_EQ(node->rowCount(), 3);
    EXPECT_EQ(node->child(2)->text().compare(name, Qt::CaseInsensitive), 0);
    EXPECT_EQ(node->child(2)->data(ftrIconIndex).toInt(), 24);

    // The current index cannot go.
    messages.clear();
    // The current index cannot be removed. Once the current index is cleared, the same call
    // succeeds without any message.
    EXPECT_FALSE(RemoveColumnIndex(Contacts(), QStringLiteral("TEL2")));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Index voor dit veld is actief")});
    ASSERT_TRUE(dm.tabContacts->SetIndexName(QString()));
    messages.clear();
    EXPECT_TRUE(RemoveColumnIndex(Contacts(), QStringLiteral("TEL2")));
    EXPECT_TRUE(messages.isEmpty());
    for (const TIndexDef& def : dm.tabContacts->IndexDefs())
        EXPECT_FALSE(def.fields.contains(QStringLiteral("TEL2")));

    // Position 1 in both designers, position 5 in the contact card designer: made again.
    const QString required = QStringLiteral("Deze index is vereist voor werking van Quillon en zal opnieuw aangemaakt worden");
    struct Case
    {
        TFieldContext (Fields::*context)();
        TTable* table;
        QString column;
    };
    // For Name, ComName and P_CODE, removal returns true with the one message about the required
    // index. An index on exactly that one column is found again afterwards.
    const Case cases[] = {
        {&Fields::Contacts, dm.tabContacts, QStringLiteral("Name")},
        {&Fields::Contacts, dm.tabContacts, QStringLiteral("ComName")},
        {&Fields::Products, dm.tabProducts, QStringLiteral("P_CODE")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column.toStdString());
        ASSERT_TRUE(c.table->SetIndexName(QString()));
        messages.clear();
        EXPECT_TRUE(RemoveColumnIndex((this->*c.context)(), c.column));
        EXPECT_EQ(messages, QStringList{required});
        bool found = false;
        for (const TIndexDef& def : c.table->IndexDefs())
            found = found || def.fields == QStringList{c.column};
        EXPECT_TRUE(found);
    }
    // Position 2 of the products is not required.
    messages.clear();
    // Removing P_NAME's index raises no message and is not remade.
    EXPECT_TRUE(RemoveColumnIndex(Products(), QStringLiteral("P_NAME")));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Fields, ShrinkingAskesBeforeCuttingLongerValues)
{
    ASSERT_EQ(AddNewField(Contacts(), QStringLiteral("CODE"), 6, 30).size(), 1);
    ASSERT_FALSE(AddColumnIndex(Contacts(), QStringLiteral("CODE")).isEmpty());
    // The current index is set to iAdr5 so the end of the test can check that the rebuild keeps it
    // current.
    dm.tabContacts->SetIndexName(QStringLiteral("iAdr5"));
    // Row 2 holds ten characters, longer than the new size of 5, and row 3 holds three characters,
    // which fit.
    fx.Exec(QStringLiteral("UPDATE Adressen SET CODE = 'abcdefghij' WHERE nummer = 2"));
    fx.Exec(QStringLiteral("UPDATE Adressen SET CODE = 'abc' WHERE nummer = 3"));
    const int indexes = dm.tabContacts->IndexDefs().size();

    answer = AskSecond;
    // With the second answer the single question naming <CODE> stops the resize, and the type, the
    // data and the .dat line stay at 30.
    EXPECT_FALSE(ResizeColumn(Contacts(), QStringLiteral("CODE"), 5));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("<CODE>")));
    EXPECT_EQ(Declared(QStringLiteral("Adressen"), QStringLiteral("CODE")), QStringLiteral("CHAR(30)"));
    EXPECT_EQ(fx.Scalar(QStringLiteral("SELECT CODE FROM Adressen WHERE nummer = 2")).toString(), QStringLiteral("abcdefghij"));
    EXPECT_EQ(DatLines().last(), QStringLiteral("CODE|1|30|FALSE|2|"));

    answer = AskFirst;
    // Accepting cuts "abcdefghij" to its first 5 characters, "abcde", and leaves "abc" as it is.
    // The row count stays 3.
    EXPECT_TRUE(ResizeColumn(Contacts(), QStringLiteral("CODE"), 5));
    EXPECT_EQ(Declared(QStringLiteral("Adressen"), QStringLiteral("CODE")), QStringLiteral("CHAR(5)"));
    EXPECT_EQ(fx.Scalar(QStringLiteral("SELECT CODE FROM Adressen WHERE nummer = 2")).toString(), QStringLiteral("abcde"));
    EXPECT_EQ(fx.Scalar(QStringLiteral("SELECT CODE FROM Adressen WHERE nummer = 3")).toString(), QStringLiteral("abc"));
    EXPECT_EQ(fx.Scalar(QStringLiteral("SELECT count(*) FROM Adressen")).toInt(), 3);
    EXPECT_EQ(DatLines().last(), QStringLiteral("CODE|1|5|FALSE|2|"));
    // The rebuild keeps every index, leaves the file passing integrity_check and keeps iAdr5
    // current. The open field then reports size 5.
    EXPECT_EQ(dm.tabContacts->IndexDefs().size(), indexes);
    EXPECT_EQ(fx.Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    ASSERT_TRUE(dm.tabContacts->Active());
    EXPECT_EQ(dm.tabContacts->IndexName().compare(QStringLiteral("iAdr5"), Qt::CaseInsensitive), 0);
    EXPECT_EQ(dm.tabContacts->FieldByName(QStringLiteral("CODE"))->Size(), 5);

    // Growing keeps every value without asking.
    messages.clear();
    EXPECT_TRUE(ResizeColumn(Contacts(), QStringLiteral("CODE"), 80));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(Declared(QStringLiteral("Adressen"), QStringLiteral("CODE")), QStringLiteral("CHAR(80)"));
    // Growing does not bring cut characters back: row 2 stays "abcde".
    EXPECT_EQ(fx.Scalar(QStringLiteral("SELECT CODE FROM Adressen WHERE nummer = 2")).toString(), QStringLiteral("abcde"));
}

TEST_F(Fields, FieldTreeShowsKindsTypesSizesAndIndexes)
{
    QStandardItemModel tree;
    ASSERT_TRUE(FillFieldTree(Products(), tree));
    // The tree has exactly one top-level node per column of the table.
    EXPECT_EQ(tree.rowCount(), Columns(QStringLiteral("Products")).size());
    QStandardItem* id = FindFieldNode(tree, QStringLiteral("P_ID"));
    ASSERT_NE(id, nullptr);
    ASSERT_EQ(id->rowCount(), 3);
    EXPECT_EQ(id->child(2)->text(), QStringLiteral("Primary"));
    EXPECT_EQ(id->child(0)->data(ftrIconIndex).toInt(), 2);   // fixed
    QStandardItem* euro = FindFieldNode(tree, QStringLiteral("P_PRICEE"));
    ASSERT_NE(euro, nullptr);
    EXPECT_EQ(euro->data(ftrIconIndex).toInt(), 10);
    // The overlay 123 is the same number that ends a companion's .dat line in the price test.
    EXPECT_EQ(euro->data(ftrOverlay).toInt(), 123);
    EXPECT_EQ(euro->child(0)->data(ftrIconIndex).toInt(), 0);  // companion
    QStandardItem* notes = FindFieldNode(tree, QStringLiteral("P_NOTES"));
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->child(0)->text(), QStringLiteral("Notities"));
    EXPECT_EQ(notes->child(1)->text(), QStringLiteral("240"));
    EXPECT_EQ(notes->child(1)->data(ftrIconIndex).toInt(), 1);
    // ColumnNodeOf leads from a child row back to its column node.
    EXPECT_EQ(ColumnNodeOf(notes->child(1)), notes);

    // The same model is filled again for contacts. The search below must find a contacts node in
    // it.
    ASSERT_TRUE(FillFieldTree(Contacts(), tree));
    QStandardItem* phone = FindFieldNode(tree, QStringLiteral("Telephone private"));
    ASSERT_NE(phone, nullptr);
    EXPECT_EQ(phone->data(ftrIconIndex).toInt(), 14);
    EXPECT_EQ(phone->child(0)->text(), QStringLiteral("Telefoon"));
    EXPECT_EQ(phone->child(0)->data(ftrIconIndex).toInt(), 0);   // protected with a kind
    QStandardItem* comName = FindFieldNode(tree, QStringLiteral("ComName"));
    ASSERT_NE(comName, nullptr);
    // ComName's index child reads iAdr5, compared without regard to case.
    EXPECT_EQ(comName->child(2)->text().compare(QStringLiteral("iadr5"), Qt::CaseInsensitive), 0);
}

TEST_F(Fields, KindsIconsAndTypeNames)
{
    EXPECT_EQ(TreeIconOfKind(fkFixed, dtMoney), 23);
    EXPECT_EQ(TreeIconOfKind(fkNumber, dtFloat), 9);
    EXPECT_EQ(TreeIconOfKind(fkNumber, dtInteger), 7);
    EXPECT_EQ(TreeIconOfKind(fkOldDate, dtDate), 19);
    EXPECT_EQ(TreeIconOfKind(111, dtText), 24);
    EXPECT_EQ(TreeIconOfKind(124, dtText), 60);
    EXPECT_EQ(TreeIconOfKind(fkPlainText, dtText), 6);
    EXPECT_EQ(TreeIconOfKind(fkFixed, dtBlob), 6);
    EXPECT_EQ(TypeDisplayName(dtText, fkList2), QStringLiteral("Lijstveld"));
    EXPECT_EQ(TypeDisplayName(dtGraphic, fkIcon), QStringLiteral("Icoon"));
    EXPECT_EQ(TypeDisplayName(dtFloat, fkPrice), QStringLiteral("Numeriek met cijfers na de komma"));
    // An unknown code such as 99 gives kind 0 and data type 1.
    EXPECT_EQ(NewFieldChoiceOfCode(99).kind, 0);
    EXPECT_EQ(NewFieldChoiceOfCode(99).dataType, 1);
    QStringList codes;
    for (const NewFieldChoice& c : NewFieldChoices(2))
        codes.append(QStringLiteral("%1%2").arg(c.code, 2, 10, QLatin1Char('0')).arg(c.text));
    // The list is in display order, not code order: 09 comes before 08, and 23 comes before 19.
    EXPECT_EQ(codes, (QStringList{"06Tekst", "07Numeriek", "09Numeriek met cijfers na de komma", "08Ja/Nee", "23Valuta",
                                  "19Datum", "11Tijd", "12Notities", "13Afbeelding", "14Telefoon", "15GSM", "16Fax",
                                  "17E-mail", "18Web", "20BTW", "21CreditCard", "22Rekening", "24Lijstveld",
                                  "25Plaatsveld", "37Externe afbeelding"}));
    // The products list has the same 20 choices plus two more, codes 10 and 41, which are the
    // price and the code-41 type added in the price test.
    EXPECT_EQ(NewFieldChoices(8).size(), 22);
    EXPECT_EQ(NewFieldChoices(8).at(20).code, 10);
    EXPECT_EQ(NewFieldChoices(8).at(21).code, 41);
}

TEST_F(Fields, DisagreeingDefinitionFileIsRepairedWhenTheAdministrationOpens)
{
    // Adressen.dat is damaged in three ways, and a trailing empty line is added. The line at index
    // 9, Country, is removed. A line for the column GONE, which the table lacks, is inserted at
    // index 3. Name's size is set to 7.
    QStringList lines = DatLines();
    const QString country = lines.at(9);
    ASSERT_TRUE(country.startsWith(QStringLiteral("Country|")));
    lines.removeAt(9);                                   // a column without its line
    lines.insert(3, QStringLiteral("GONE|1|20|FALSE|2|"));  // a line without its column
    lines[1] = SetFieldOf(lines.at(1), 3, QStringLiteral("7"));   // Name's size disagrees
    lines.append(QString());
    SaveTextLines(Dat(), lines);
    const QStringList products = DatLines(QStringLiteral("Products"));
    messages.clear();
    OpenAdministration();
    // One message names the damaged Adressen.dat and not Products.dat, which is left byte for byte
    // as it was.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("Adressen.dat"))) << messages.first().toStdString();
    EXPECT_FALSE(messages.first().contains(QStringLiteral("Products.dat")));
    ExpectDatMatchesTable(QStringLiteral("Adressen"));
    // The repair takes the size from the table, so Name returns to 50. Country's line is rebuilt
    // in its place at index 9.
    EXPECT_EQ(DatLines().at(1), QStringLiteral("Name|1|50|TRUE|0|"));
    EXPECT_EQ(DatLines().at(9), QStringLiteral("Country|1|40|FALSE|2|"));
    EXPECT_EQ(DatLines(QStringLiteral("Products")), products);

    // A sound file is left alone and nothing is said.
    messages.clear();
    // Reopening on the repaired file raises no message.
    OpenAdministration();
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Fields, ListValueFilesKeepTheirDefault)
{
    const QString file = fx.folder() + QStringLiteral("C_P_SPRICE.fld");
    // Removing P_SPRICE, the file's first value, returns true but leaves it in the file.
    EXPECT_TRUE(RemoveListValue(file, QStringLiteral("P_SPRICE")));
    EXPECT_EQ(LoadTextLines(file), QStringList{QStringLiteral("P_SPRICE")});
    EXPECT_TRUE(AppendListValue(file, QStringLiteral("X")));
    // Appending "x" after "X" adds nothing, so the duplicate check ignores case.
    EXPECT_TRUE(AppendListValue(file, QStringLiteral("x")));
    EXPECT_EQ(LoadTextLines(file), (QStringList{"P_SPRICE", "X"}));
    // Removing from a file that does not exist returns true and does not create the file.
    EXPECT_TRUE(RemoveListValue(fx.folder() + QStringLiteral("none.fld"), QStringLiteral("X")));
    EXPECT_FALSE(QFileInfo::exists(fx.folder() + QStringLiteral("none.fld")));
}

TEST_F(Fields, AddColumnOnAnAdministrationThatIsNotBound)
{
    // With the administration gone, AddColumn works only from the folder path it is given.
    admin.reset();   // the data module lets go of the folder
    EXPECT_TRUE(AddColumn(QStringLiteral("Adressen"), QStringLiteral("LOOSE"), false, fx.folder(), dtText, 12, fkText));
    // The declared type is read on the fixture's own connection and shows size 12 as CHAR(12).
    EXPECT_EQ(fx.Scalar(QStringLiteral("SELECT type FROM pragma_table_info('Adressen') WHERE name = 'LOOSE'")).toString(),
              QStringLiteral("CHAR(12)"));
}
