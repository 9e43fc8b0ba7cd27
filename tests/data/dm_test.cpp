/*
 * Tests the data module Tdm against an administration that StoreFixture builds, with two contacts
 * added so the contacts table starts with three rows. Each test opens a TAdministration on the
 * fixture folder, bound to the fixture's dm. A message hook collects into notices the texts the
 * module would otherwise show in windows. The tests cover display formats and labels set as
 * datasets open, copying rows between administrations, filling the per-connection scratch table,
 * building the print query, choosing and building sort indexes, and locating contacts. PrintQuery
 * extends the fixture with products, documents, lines and the temp tables that printing reads.
 */
#include "store_fixture.h"

#include "data/administration.h"
#include "data/dm.h"
#include "data/printquery.h"
#include "data/engine/scratch.h"
#include "data/shareddb.h"
#include "data/tabletemplate.h"
#include "foundation/messages.h"
#include "foundation/columns.h"
#include "foundation/settingsfile.h"
#include "foundation/textfile.h"
#include "foundation/translate.h"

#include <gtest/gtest.h>

#include <QDir>

class DataModule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // MakeAdministration can fail with assertions of its own; wrapping it stops SetUp at the
        // first fatal failure instead of going on with a half-built folder.
        ASSERT_NO_FATAL_FAILURE(fx.MakeAdministration());
        // The second contact holds a doubled quote (one apostrophe once SQL reads it), a double
        // quote and a per-cent sign, so the locate and scratch tests work with text that needs
        // quoting in SQL.
        fx.Exec(QStringLiteral("INSERT INTO Adressen (nummer, Name, GivenName, ComName, Place, LISTS, INLIST) VALUES "
                               "(2, 'Maes', 'An', 'Maes An', 'Brugge', '0', 0), "
                               "(3, 'O''Brien', 'x', 'O''Brien \"x\" 100%', 'Liège', '0', 0)"));
        // Opened after the inserts, so the tables it opens start with the three contacts that the
        // counts below expect.
        admin = std::make_unique<TAdministration>(fx.folder(), QStringLiteral("Test"), &dm);
        ASSERT_EQ(admin->Status(), asOpen) << admin->StatusReason().toStdString();
        // Every message gets a default MessageAnswer, so no test blocks on a window; the texts are
        // kept for the checks on notices.
        SetMessageHook([this](const MessageRequest& request) {
            notices.append(request.text);
            return MessageAnswer{};
        });
    }
    // Cleared so the hook's lambda, which captures this fixture, cannot be called after the
    // fixture is gone.
    void TearDown() override { SetMessageHook(nullptr); }

    int Count(const QString& table) { return dm.Database()->Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }

    StoreFixture fx;
    Tdm dm;
    // Declared after dm, so it is destroyed before the module it was given.
    std::unique_ptr<TAdministration> admin;
    QStringList notices;
};

// Display set-up runs as each table opens. Both E-suffixed price columns get a euro-suffixed
// format. P_SPRICE gets a plain two-decimal format and left alignment. The date column gets an
// edit mask and a display format, and labels and display values come through Translate. The
// products table's tag ends at 0.
TEST_F(DataModule, DisplaySetUpOfOpenedTables)
{
    TTable& p = *dm.tabProducts;
    EXPECT_EQ(p.FieldByName(QStringLiteral("P_SPRICEE"))->DisplayFormat(), QStringLiteral(",#.00 \"EUR\""));
    EXPECT_EQ(p.FieldByName(QStringLiteral("P_PRICEE"))->DisplayFormat(), QStringLiteral(",#.00 \"EUR\""));
    EXPECT_EQ(p.FieldByName(QStringLiteral("P_SPRICE"))->DisplayFormat(), QStringLiteral(",#0.00"));
    EXPECT_EQ(p.FieldByName(QStringLiteral("P_SPRICE"))->Alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(p.FieldByName(QStringLiteral("INLIST"))->DisplayValues(), Translate(QStringLiteral("Ja;Nee")));
    EXPECT_EQ(p.FieldByName(QStringLiteral("P_CREATINGDATE"))->EditMask(), QStringLiteral("!90/90/0000;1;_"));
    EXPECT_EQ(p.FieldByName(QStringLiteral("P_CREATINGDATE"))->DisplayFormat(), QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(dm.tabContacts->FieldByName(QStringLiteral("COMPANY"))->DisplayLabel(), Translate(QStringLiteral("COMPANY")));
    EXPECT_EQ(p.Tag(), 0);

    // The per-cent columns, on a query that has them.
    dm.queDatabase2->SetSql(QStringLiteral("SELECT 21.0 AS VAT, 5.0 AS discount, 1 AS P_ID"));
    // Opening the query runs the same set-up, which picks out VAT and discount by name and gives
    // them a per-cent display format and a plain edit format.
    ASSERT_TRUE(dm.queDatabase2->Open()) << dm.queDatabase2->LastError().toStdString();
    EXPECT_EQ(dm.queDatabase2->FieldByName(QStringLiteral("VAT"))->DisplayFormat(), QStringLiteral("0.00 \"%\""));
    EXPECT_EQ(dm.queDatabase2->FieldByName(QStringLiteral("discount"))->EditFormat(), QStringLiteral("0.00"));
}

// With SetUpDisplay as the AfterOpen handler, the calculated field keeps the label set on it, the
// stored F_TOTVAL column still gets its format, and the tag set before opening is the same
// afterwards.
TEST_F(DataModule, DisplaySetUpSkipsCalculatedColumnsAndRestoresTheMark)
{
    TTable table;
    table.SetDatabase(dm.Database());
    table.SetTableName(QStringLiteral("factuur"));
    TField* calculated = table.AddCalculatedField(QStringLiteral("FNR+Datum"), 1, 30);
    calculated->SetDisplayLabel(QStringLiteral("Fnr+Datum+Totaal"));
    table.AfterOpen = [&](TDataSet& d) { dm.SetUpDisplay(d); };
    // A non-zero tag shows that set-up leaves the tag as it found it.
    table.SetTag(5);
    ASSERT_TRUE(table.Open()) << table.LastError().toStdString();
    EXPECT_EQ(calculated->DisplayLabel(), QStringLiteral("Fnr+Datum+Totaal"));
    EXPECT_EQ(table.FieldByName(QStringLiteral("F_TOTVAL"))->DisplayFormat(), QStringLiteral(",#0.00"));
    EXPECT_EQ(table.Tag(), 5);
}

// Copies from a second administration's folder whose table holds rows 1, 10 and 11. With true, the
// existing row 1 is overwritten and 10 and 11 are added: 3 + 2 = 5 rows. With false, all three are
// appended under new numbers: 5 + 3 = 8.
TEST_F(DataModule, CopyTableRowsAppendsOrUpdates)
{
    // A second administration with the same contacts table.
    const QString other = fx.dataFolder() + QStringLiteral("Other/");
    QDir().mkpath(other);
    {
        QString error;
        // Scoped so the second database is closed before the copy reads its file.
        auto db = TDatabase::Open(other + QStringLiteral("admin.sqlite"), QString(), &error);
        ASSERT_TRUE(db) << error.toStdString();
        NewTableContext context;
        context.installFolder = fx.resources() + QStringLiteral("install/");
        // Built from the same shipped template, so its columns match the contacts table; row 1 is
        // then renamed so the overwrite can be seen.
        ASSERT_TRUE(CreateTableFromTemplate(1, fx.resources() + QStringLiteral("datadefs/Standaard.cb"),
                                            QStringLiteral("Adressen"), other, db->sql(), context, &error))
            << error.toStdString();
        ASSERT_TRUE(db->Exec(QStringLiteral("UPDATE Adressen SET ComName = 'Nieuw ACME' WHERE nummer = 1")));
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, ComName) VALUES (10, 'Tien'), (11, 'Elf')")));
    }
    TTable& contacts = *dm.tabContacts;
    // Kept so the test can check that the copy puts the table back on the index it had.
    const QString index = contacts.IndexName();
    ASSERT_EQ(contacts.RecordCount(), 3);

    ASSERT_TRUE(dm.CopyTableRows(other, QStringLiteral("Adressen"), true, contacts));
    EXPECT_TRUE(contacts.Active());
    EXPECT_EQ(contacts.IndexName(), index);
    EXPECT_EQ(contacts.RecordCount(), 5);
    EXPECT_EQ(dm.Database()->Scalar(QStringLiteral("SELECT ComName FROM Adressen WHERE nummer = 1")).toString(),
              QStringLiteral("Nieuw ACME"));

    // Appending keeps the existing rows and gives the copies of taken identifiers new ones.
    ASSERT_TRUE(dm.CopyTableRows(other, QStringLiteral("Adressen"), false, contacts));
    EXPECT_EQ(contacts.RecordCount(), 8);
    // 'Tien' now appears twice, under 10 and under a new number, and all eight numbers are still
    // distinct.
    EXPECT_EQ(dm.Database()->Scalar(QStringLiteral("SELECT COUNT(*) FROM Adressen WHERE ComName = 'Tien'")).toInt(), 2);
    EXPECT_EQ(dm.Database()->Scalar(QStringLiteral("SELECT COUNT(DISTINCT nummer) FROM Adressen")).toInt(), 8);
    EXPECT_TRUE(notices.isEmpty());
}

// A source table with different columns (ComName as FLOAT) is refused before anything is written.
// The user gets exactly one translated notice, the three rows stay as they were and the contacts
// table stays open.
TEST_F(DataModule, CopyTableRowsRefusesOtherColumns)
{
    const QString other = fx.dataFolder() + QStringLiteral("Other/");
    QDir().mkpath(other);
    {
        // Scoped so this connection is closed before the copy is tried.
        auto db = TDatabase::Open(other + QStringLiteral("admin.sqlite"), QString());
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->Exec(QStringLiteral("CREATE TABLE Adressen (nummer INTEGER PRIMARY KEY, ComName FLOAT, Name CHAR(50))")));
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen VALUES (20, 1.5, 'x')")));
    }
    EXPECT_FALSE(dm.CopyTableRows(other, QStringLiteral("Adressen"), false, *dm.tabContacts));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first(), Translate(QStringLiteral("Velden van tabelllen zijn niet gelijk! Maak gebruik van import functie")));
    EXPECT_EQ(Count(QStringLiteral("Adressen")), 3);
    EXPECT_TRUE(dm.tabContacts->Active());
}

// FillScratchTable(blanks, query, repeats) writes that many empty rows, then the query's rows the
// given number of times, and points the query at the scratch table. First call: 2 blanks, then
// contacts 2 and 3 three times, so 2 + 2 × 3 = 8 rows, blanks first and each round in query order.
TEST_F(DataModule, FillScratchTableAddsBlankRowsAndRepeats)
{
    TQuery query;
    query.SetDatabase(dm.Database());
    query.SetSql(QStringLiteral("SELECT nummer, ComName, CreatingDate FROM Adressen WHERE nummer >= :low ORDER BY nummer"));
    // The bound parameter has to carry into the fill, so only contacts 2 and 3 reach the scratch
    // table.
    query.ParamByName(QStringLiteral(":low"))->SetValue(2);
    ASSERT_TRUE(dm.FillScratchTable(2, query, 3));
    // After the fill the query's text selects the scratch table, so opening the same query reads
    // the copies.
    EXPECT_EQ(query.Sql(), QStringList{QStringLiteral("SELECT * FROM \"scratch\"")});
    ASSERT_TRUE(query.Open()) << query.LastError().toStdString();
    QStringList names;
    while (!query.Eof()) {
        names.append(query.FieldByName(QStringLiteral("ComName"))->AsString());
        query.Next();
    }
    EXPECT_EQ(names, (QStringList{QString(), QString(), QStringLiteral("Maes An"), QStringLiteral("O'Brien \"x\" 100%"),
                                  QStringLiteral("Maes An"), QStringLiteral("O'Brien \"x\" 100%"), QStringLiteral("Maes An"),
                                  QStringLiteral("O'Brien \"x\" 100%")}));
    query.Close();

    // Again, now without blank rows: the old scratch rows are gone.
    TQuery again;
    again.SetDatabase(dm.Database());
    again.SetSql(QStringLiteral("SELECT nummer FROM Adressen"));
    // No blanks and all 3 contacts once gives 3 rows, which also shows the earlier 8 were cleared.
    ASSERT_TRUE(dm.FillScratchTable(0, again, 1));
    EXPECT_EQ(dm.Database()->Scalar(QStringLiteral("SELECT COUNT(*) FROM scratch")).toInt(), 3);
    // The scratch table is not in the main schema.
    EXPECT_FALSE(dm.Database()->TableExists(QStringLiteral("scratch"), QStringLiteral("main")));

    // A one-direction query with no rows: only the blank rows.
    dm.queAdressen->SetSql(QStringLiteral("SELECT * FROM Adressen WHERE nummer > 100"));
    // No matching rows: only the 4 blanks are written, whatever the repeat count.
    ASSERT_TRUE(dm.FillScratchTable(4, *dm.queAdressen, 2));
    EXPECT_EQ(dm.Database()->Scalar(QStringLiteral("SELECT COUNT(*) FROM scratch")).toInt(), 4);
    dm.queAdressen->SetSql(QStringLiteral("SELECT * FROM Adressen"));
    // 3 contacts twice; the quoted company name comes through intact and is counted 2 times.
    ASSERT_TRUE(dm.FillScratchTable(0, *dm.queAdressen, 2));
    EXPECT_EQ(dm.Database()->Scalar(QStringLiteral("SELECT COUNT(*) FROM scratch WHERE ComName = 'O''Brien \"x\" 100%'")).toInt(), 2);
}

// Each connection fills a scratch table of its own. dm's holds 3 contacts × 2 = 6 rows and no
// blanks; the second connection's holds 5 blanks plus contact 1. Neither sees the other's blank
// rows.
TEST_F(DataModule, ScratchRowsArePrivateToTheirConnection)
{
    auto second = fx.OpenDatabase();
    ASSERT_TRUE(second);
    TQuery mine;
    mine.SetDatabase(dm.Database());
    mine.SetSql(QStringLiteral("SELECT nummer FROM Adressen"));
    TQuery theirs;
    theirs.SetDatabase(second.get());
    theirs.SetSql(QStringLiteral("SELECT nummer FROM Adressen WHERE nummer = 1"));
    ASSERT_TRUE(dm.FillScratchTable(0, mine, 2));
    // The free function takes the database to fill, where the member uses dm's own connection.
    ASSERT_TRUE(FillScratchTable(*second, 5, theirs, 1));
    EXPECT_EQ(dm.Database()->Scalar(QStringLiteral("SELECT COUNT(*) FROM scratch")).toInt(), 6);
    EXPECT_EQ(second->Scalar(QStringLiteral("SELECT COUNT(*) FROM scratch WHERE nummer IS NULL")).toInt(), 5);
    EXPECT_EQ(dm.Database()->Scalar(QStringLiteral("SELECT COUNT(*) FROM scratch WHERE nummer IS NULL")).toInt(), 0);
}

class PrintQuery : public DataModule
{
protected:
    void SetUp() override
    {
        DataModule::SetUp();
        TDatabase& db = *dm.Database();
        // Document 1's three lines are inserted out of FL_ID order, and one of them has FL_PID 0
        // (no product). Document 2's single line must never show.
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO Products (P_ID, P_CODE, P_NAME) VALUES (2, 'B', 'Bout'), (3, 'M', 'Moer')")));
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO factuur (F_ID, F_FACNR, F_CID, F_TYPE) VALUES (1, 'F1', 2, 1), (2, 'F2', 3, 1)")));
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO faclijn (FL_ID, FL_FNR, FL_PRODUCT, FL_PID) VALUES "
                                           "(3, 1, 'Moer', 3), (1, 1, 'Bout', 2), (2, 1, 'Vrije tekst', 0), (4, 2, 'Bout', 2)")));
        // What printing prepares: the document's contact and the products.
        ASSERT_TRUE(db.Exec(QStringLiteral("CREATE TEMP TABLE tempCON AS SELECT * FROM Adressen WHERE nummer = 2")));
        ASSERT_TRUE(db.Exec(QStringLiteral("CREATE TEMP TABLE tempPRO AS SELECT * FROM Products")));
        // Only document 1's lines, matching the f_ID bound in Rows.
        ASSERT_TRUE(db.Exec(QStringLiteral("CREATE TEMP TABLE tempFACT AS SELECT * FROM faclijn WHERE FL_FNR = 1")));
    }

    // Writes the settings as ovra.ini, builds QueFacturen from it, opens the query for document 1
    // and returns "FL_ID:value" for the given column, e.g. "1:Maes An". If the open failed, the
    // Active check ends the loop at once and the list is empty.
    QStringList Rows(const QString& ovraSettings, const QString& column)
    {
        const QString ini = fx.dataFolder() + QStringLiteral("ovra.ini");
        EXPECT_TRUE(SaveTextFile(ini, ovraSettings));
        dm.BuildPrintQuery(ini);
        TQuery& q = *dm.QueFacturen;
        q.ParamByName(QStringLiteral("f_ID"))->SetValue(1);
        EXPECT_TRUE(q.Open()) << q.LastError().toStdString();
        QStringList rows;
        while (q.Active() && !q.Eof()) {
            rows.append(q.FieldByName(QStringLiteral("FL_ID"))->AsString() + QLatin1Char(':')
                        + q.FieldByName(column)->AsString());
            q.Next();
        }
        q.Close();
        return rows;
    }
};

// Empty settings and FASTINVOICE TRUE give the same join: each of document 1's lines with contact
// 2 (Maes An) and number F1. The rows come back sorted by FL_ID, although they were inserted as 3,
// 1, 2.
TEST_F(PrintQuery, FastInvoiceJoinsContactDocumentAndLines)
{
    EXPECT_EQ(Rows(QString(), QStringLiteral("ComName")),
              (QStringList{QStringLiteral("1:Maes An"), QStringLiteral("2:Maes An"), QStringLiteral("3:Maes An")}));
    EXPECT_EQ(Rows(QStringLiteral("FASTINVOICE TRUE\r\nINVOICEGROUPBY FALSE"), QStringLiteral("F_FACNR")),
              (QStringList{QStringLiteral("1:F1"), QStringLiteral("2:F1"), QStringLiteral("3:F1")}));
}

TEST_F(PrintQuery, GroupedLinesComeFromTheirScratchTable)
{
    EXPECT_EQ(Rows(QStringLiteral("FASTINVOICE FALSE"), QStringLiteral("FL_PRODUCT")),
              (QStringList{QStringLiteral("1:Bout"), QStringLiteral("2:Vrije tekst"), QStringLiteral("3:Moer")}));
}

TEST_F(PrintQuery, FullVariantKeepsLinesWithoutProduct)
{
    EXPECT_EQ(Rows(QStringLiteral("FASTINVOICE FALSE\r\nINVOICEGROUPBY FALSE"), QStringLiteral("P_CODE")),
              (QStringList{QStringLiteral("1:B"), QStringLiteral("2:"), QStringLiteral("3:M")}));
    // The full, ungrouped SQL refers to the :f_ID parameter exactly once.
    EXPECT_EQ(PrintQueryLines(false, false).join(u' ').count(QStringLiteral(":f_ID")), 1);
}

// UseSortIndex returns true when an index exists for the named column, whatever the case of the
// name. Otherwise it falls back to iadr1 and returns false. BuildIndex takes iAdr with a column
// position; here 8 is Place.
TEST_F(DataModule, UseSortIndexAndBuildIndex)
{
    TTable& contacts = *dm.tabContacts;
    EXPECT_TRUE(dm.UseSortIndex(contacts, QStringLiteral("comname")));
    EXPECT_EQ(contacts.IndexFields(), QStringList{QStringLiteral("ComName")});
    EXPECT_FALSE(dm.UseSortIndex(contacts, QStringLiteral("do_default")));
    EXPECT_EQ(contacts.IndexName().toLower(), QStringLiteral("iadr1"));

    // No index on Place (position 8) yet: the default, until one is built.
    EXPECT_FALSE(dm.UseSortIndex(contacts, QStringLiteral("Place")));
    const int before = int(contacts.IndexDefs().size());
    dm.BuildIndex(QStringLiteral("iAdr8"), contacts);
    EXPECT_TRUE(contacts.Active());
    EXPECT_EQ(int(contacts.IndexDefs().size()), before + 1);
    EXPECT_TRUE(dm.UseSortIndex(contacts, QStringLiteral("Place")));
    ASSERT_TRUE(contacts.First());
    EXPECT_EQ(contacts.FieldByName(QStringLiteral("Place"))->AsString(), QStringLiteral("Brugge"));

    // Position 0, a non-number and a position past the last column each add no index.
    for (const char* name : {"iadr0", "iadrX", "iadr999"}) {
        dm.BuildIndex(QString::fromLatin1(name), contacts);
        EXPECT_EQ(int(contacts.IndexDefs().size()), before + 1) << name;
    }

    // An empty name means the current module's sort column.
    dm.currentSortColumn = [] { return 8; };
    EXPECT_TRUE(dm.UseSortIndex(contacts, QString()));
    EXPECT_EQ(contacts.IndexFields(), QStringList{QStringLiteral("Place")});
}

// After the default index is dropped from the database, asking for the default builds iadr1 on
// P_CODE again and still returns false.
TEST_F(DataModule, MissingDefaultIndexIsBuilt)
{
    TTable& products = *dm.tabProducts;
    products.Close();
    ASSERT_TRUE(dm.Database()->Exec(QStringLiteral("DROP INDEX Products_iadr1")));
    ASSERT_TRUE(products.Open());
    EXPECT_FALSE(dm.UseSortIndex(products, QStringLiteral("do_default")));
    EXPECT_EQ(products.IndexName().toLower(), QStringLiteral("iadr1"));
    EXPECT_EQ(products.IndexFields(), QStringList{QStringLiteral("P_CODE")});
}

// ResetTable closes the table and clears its filter and index name. PackTable, after Birthday was
// dropped, leaves the table open without the column and still on the ComName index. CloseAllTables
// leaves every dataset dm lists inactive.
TEST_F(DataModule, ResetPackAndCloseAll)
{
    TTable& contacts = *dm.tabContacts;
    contacts.SetFiltered(true);
    dm.ResetTable(contacts);
    EXPECT_FALSE(contacts.Active());
    EXPECT_FALSE(contacts.Filtered());
    EXPECT_TRUE(contacts.IndexName().isEmpty());

    ASSERT_TRUE(contacts.Open());
    dm.UseSortIndex(contacts, QStringLiteral("ComName"));
    contacts.Close();
    // Dropped while the table is closed; reopening picks up the new column set.
    ASSERT_TRUE(dm.Database()->Exec(QStringLiteral("ALTER TABLE Adressen DROP COLUMN Birthday")));
    ASSERT_TRUE(contacts.Open());
    dm.PackTable(contacts);
    EXPECT_TRUE(contacts.Active());
    EXPECT_EQ(contacts.FindField(QStringLiteral("Birthday")), nullptr);
    EXPECT_EQ(contacts.IndexFields(), QStringList{QStringLiteral("ComName")});

    dm.CloseAllTables();
    for (TDataSet* dataSet : dm.DataSets())
        EXPECT_FALSE(dataSet->Active()) << dataSet->Name().toStdString();
}

// An empty index name builds a unique index on the first column when the table has none. loose
// gets one on a, and a second call adds nothing.
TEST_F(DataModule, EmptyIndexNameBuildsThePrimaryIndexOnce)
{
    ASSERT_TRUE(dm.Database()->Exec(QStringLiteral("CREATE TABLE loose (a INTEGER, b CHAR(10))")));
    ASSERT_TRUE(dm.Database()->Exec(QStringLiteral("INSERT INTO loose VALUES (2, 'x'), (1, 'y')")));
    TTable loose;
    loose.SetDatabase(dm.Database());
    loose.SetTableName(QStringLiteral("loose"));
    dm.BuildIndex(QString(), loose);
    EXPECT_TRUE(loose.Active());
    QList<TIndexDef> defs = loose.IndexDefs();
    ASSERT_EQ(defs.size(), 1);
    EXPECT_EQ(defs.first().fields, QStringList{QStringLiteral("a")});
    EXPECT_TRUE(defs.first().unique);
    dm.BuildIndex(QString(), loose);
    EXPECT_EQ(loose.IndexDefs().size(), 1);
    // Tables keyed on their first column need nothing.
    const int contactIndexes = int(dm.tabContacts->IndexDefs().size());
    dm.BuildIndex(QString(), *dm.tabContacts);
    EXPECT_EQ(int(dm.tabContacts->IndexDefs().size()), contactIndexes);
}

// The first search needs a case-blind prefix match ("10" of "100%") across the quotes. The second
// finds "Liège" from "liege", so the comparison also passes over the accent.
TEST_F(DataModule, ContactWithQuotesIsFoundAsTyped)
{
    TTable& contacts = *dm.tabContacts;
    ASSERT_TRUE(contacts.Locate(QStringLiteral("ComName"), QStringLiteral("o'brien \"X\" 10"), {true, true}));
    EXPECT_EQ(contacts.FieldByName(QStringLiteral("nummer"))->AsInteger(), 3);
    EXPECT_EQ(contacts.FieldByName(QStringLiteral("ComName"))->AsString(), QStringLiteral("O'Brien \"x\" 100%"));
    ASSERT_TRUE(contacts.Locate(QStringLiteral("Place"), QStringLiteral("liege"), {true, false}));
    EXPECT_EQ(contacts.FieldByName(QStringLiteral("nummer"))->AsInteger(), 3);
    EXPECT_EQ(dm.PostcodeOfPlace(contacts.FieldByName(QStringLiteral("Place"))->AsString()), QStringLiteral("4000"));
}

// Every listable column of the shipped "Standaard" contacts and products templates shows a
// label a user reads, in each of the four languages: not empty and not the raw column name,
// unless that name is the language's own word for it.
TEST_F(DataModule, EveryStandaardColumnHasALabelInEachLanguage)
{
    // Indexed by language number. Each entry lists the column names that already are that
    // language's word, so a label equal to one of them is allowed.
    const QString words[] = {
        QString(),                                                                    // (no language 0)
        QStringLiteral("Website"),                                                    // Dutch
        QStringLiteral("Notes"),                                                      // French
        QStringLiteral("Name,Title,Address,Place,Country,Website,Language,Notes"),    // English
        QStringLiteral("Name"),                                                       // German
    };
    // Loads the shipped strings fresh; the end resets them and goes back to language 1, so later
    // tests start from the default.
    ResetTranslations();
    LoadTranslations(fx.resources() + QStringLiteral("dll/Strings.DAT"));
    const struct
    {
        const char* file;
        TTable* table;
    } templates[] = {{"Standaard.cb", dm.tabContacts},  {"Standaard.cbd", dm.tabContacts}, {"Standaard.cbe", dm.tabContacts},
                     {"Standaard.cbf", dm.tabContacts}, {"Standaard.pb", dm.tabProducts},  {"Standaard.pbd", dm.tabProducts},
                     {"Standaard.pbe", dm.tabProducts}, {"Standaard.pbf", dm.tabProducts}};
    int checked = 0;
    for (const auto& t : templates) {
        TableTemplate shipped;
        ASSERT_TRUE(ReadTableTemplate(fx.resources() + QStringLiteral("datadefs/") + QString::fromLatin1(t.file), &shipped));
        for (int language = 1; language <= 4; ++language) {
            // The language is set before SetUpDisplay so that the labels are translated into it.
            SetLanguageIndex(language);
            dm.SetUpDisplay(*t.table);
            const QStringList ownWords = words[language].split(u',');
            for (const FieldDefinition& column : shipped.fields) {
                // Only listable columns are checked.
                if (!IsListableField(column.name, column.dataType))
                    continue;
                const QString label = t.table->FieldByName(column.name)->DisplayLabel();
                SCOPED_TRACE(QStringLiteral("%1 %2 in language %3").arg(QString::fromLatin1(t.file), column.name).arg(language).toStdString());
                EXPECT_FALSE(label.trimmed().isEmpty());
                if (!ownWords.contains(column.name)) {
                    EXPECT_NE(label, column.name);
                }
                ++checked;
            }
        }
    }
    SetLanguageIndex(1);
    ResetTranslations();
    // 8 templates × 4 languages; requiring more than 4 × 4 × 40 = 640 checks shows that the loops
    // covered many columns and not a few.
    EXPECT_GT(checked, 4 * 4 * 40);
}
