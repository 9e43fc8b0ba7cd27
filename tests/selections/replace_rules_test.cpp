// The replace pass against posts of the same records: a changed record gets what a post gives
// it (ComName, C_CHANGED, dynamic membership and counts, a product's currency).

#include "selectionsfixture.h"

#include <QDir>

#include "data/dm.h"
#include "data/modules.h"
#include "data/recordrules.h"
#include "foundation/messages.h"
#include "selections/replace.h"
#include "selections/selectionservice.h"

namespace {

QString Normal(const QVariant& value)
{
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
        return QStringLiteral("<none>");
    bool number = false;
    const double x = value.toString().toDouble(&number);
    return number ? QString::number(x) : value.toString();
}

// Every row of the table, every column in a comparable form.
QStringList Rows(TDatabase& database, const QString& table, const QString& order)
{
    QStringList rows;
    // Table and order are pasted into the SQL text, so they must be plain identifiers supplied by
    // the test.
    TStatementCache::Lease st = database.statements().Borrow(
        QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, order));
    EXPECT_TRUE(st.ok()) << st.error().toStdString();
    while (st.ok() && st->step() == SQLITE_ROW) {
        // Each cell becomes name=value and each row one '|'-joined string, so whole tables compare
        // with a single list equality.
        QStringList row;
        for (int i = 0; i < st->columnCount(); ++i)
            row.append(st->columnName(i) + QLatin1Char('=') + Normal(st->column(i)));
        rows.append(row.join(QLatin1Char('|')));
    }
    return rows;
}

// Extends the fixture's Adressen with the name, company and C_CHANGED columns that the record
// rules read or set, and adds Products and categorieP. Each test binds dm itself through Bind,
// either to the fixture folder or to a copy.
class ReplaceRulesTest : public SelectionsFixture
{
protected:
    void SetUp() override
    {
        SelectionsFixture::SetUp();
        // Order matters: the columns must exist before the UPDATEs fill them. Only records 1 and 4
        // get a COMPANY, and ComName starts as 'oud' everywhere, so a recomposed name shows up in
        // the rows.
        for (const char* sql : {"ALTER TABLE Adressen ADD COLUMN COMPANY CHAR(60)", "ALTER TABLE Adressen ADD COLUMN Name CHAR(40)",
                                "ALTER TABLE Adressen ADD COLUMN GivenName CHAR(40)",
                                "ALTER TABLE Adressen ADD COLUMN C_CHANGED BOOLEAN",
                                "UPDATE Adressen SET Name = 'Naam' || nummer, GivenName = 'Voornaam', C_CHANGED = 0",
                                "UPDATE Adressen SET COMPANY = 'Garage' WHERE nummer IN (1, 4)",
                                "UPDATE Adressen SET ComName = 'oud'",
                                "CREATE TABLE Products (P_ID INTEGER PRIMARY KEY, P_CODE CHAR(20), P_NAME CHAR(40), "
                                "P_PRICE FLOAT, P_CURRENCY CHAR(3), P_AMOUNT FLOAT, P_VAT FLOAT, LISTS CHAR(255), INLIST BOOLEAN)",
                                "CREATE TABLE categorieP (cnr INTEGER, categorie CHAR(60), aantal INTEGER, ima GRAPHIC, "
                                "dyna BOOLEAN, dynax MEMO_TEXT(240))"})
            Exec(sql);
        QDir().mkpath(folder.file(QStringLiteral("data")));
    }
    void TearDown() override
    {
        // The message hook is set through a free function by a test; clearing it and unbinding dm
        // keeps the next test from inheriting either.
        SetMessageHook(nullptr);
        dm.Unbind();
    }

    void Bind(const TestFolder& at)
    {
        // Unbinding first lets the same dm move from one folder to another within a test. The data
        // subfolder is created before Bind is given its path.
        dm.Unbind();
        QDir().mkpath(at.file(QStringLiteral("data")));
        QString error;
        ASSERT_TRUE(dm.Bind(at.path(), at.file(QStringLiteral("data")), &error)) << error.toStdString();
    }

    TReplaceRequest Request(const QString& column, TReplaceWhere where, const QString& searched, const QString& value,
                            TReplaceTextMode mode)
    {
        // Every field of the request not set here keeps its default.
        TReplaceRequest request;
        request.table = QStringLiteral("Adressen");
        request.keyColumn = QStringLiteral("nummer");
        request.column = column;
        request.where = where;
        request.searched = searched;
        request.value = value;
        request.textMode = mode;
        return request;
    }

    Tdm dm;
};

TEST_F(ReplaceRulesTest, PassGivesWhatPostsGive)
{
    // A dynamic selection of the records in Brugge, in both copies.
    Bind(folder);
    {
        TSelectionService service(dm);
        service.Install();
        ModuleHooks().reloadLists(1);
        // Create is expected to return 2, the number StoredCount then reads back with one stored
        // member, the single Brugge record.
        ASSERT_EQ(service.Of(1)->Create(QStringLiteral("Brugge"), {},
                                        FilterStringOf(One(QStringLiteral("Place"), toEqual, QStringLiteral("brugge"))), true),
                  2);
        // Both hooks are cleared inside the block, while the service installed with them still
        // exists; each later block does the same before its service is destroyed.
        dm.Rules().Hooks().normaliseListMembership = nullptr;
        ModuleHooks().reloadLists = nullptr;
    }
    dm.Unbind();
    EXPECT_EQ(StoredCount(2), 1);
    TestFolder posted;
    // The copy is taken after Unbind, with the Brugge selection stored, so the fast pass on folder
    // and the posting pass on posted start from identical data.
    Exec("VACUUM INTO ?", {posted.file(QStringLiteral("admin.sqlite"))});

    const QList<TReplaceRequest> requests{
        Request(QStringLiteral("Place"), TReplaceWhere::SearchFor, QStringLiteral("gent"), QStringLiteral("Brugge"),
                TReplaceTextMode::Replace),
        Request(QStringLiteral("COMPANY"), TReplaceWhere::AllRecords, QString(), QStringLiteral("BV"),
                TReplaceTextMode::Append),
        // Changes nothing: neither written nor marked changed.
        Request(QStringLiteral("Visits"), TReplaceWhere::SearchFor, QStringLiteral("99"), QStringLiteral("1"),
                TReplaceTextMode::Replace),
    };

    // The fast pass.
    Bind(folder);
    QList<TReplacePlan> plans;
    {
        TSelectionService service(dm);
        service.Install();
        // Each request is copied, so the Visits run can use the numbers 99 and 1 in place of the
        // strings. The posting pass later reads only the column from requests.
        for (TReplaceRequest request : requests) {
            if (request.column == QStringLiteral("Visits")) {
                request.searched = 99;
                request.value = 1;
            }
            // Rules come from module 1's bulk value rules and that module's selection service,
            // built fresh for each request.
            const TReplaceRules rules{dm.Rules().BulkValueRules(1), service.Of(1)};
            const TReplacePlan plan = PlanReplace(*dm.Database(), request, rules);
            ASSERT_TRUE(plan.ok) << plan.error.toStdString();
            EXPECT_EQ(RunReplace(*dm.Database(), request, plan, {}, rules), plan.writes.size());
            plans.append(plan);
        }
        dm.Rules().Hooks().normaliseListMembership = nullptr;
        ModuleHooks().reloadLists = nullptr;
    }
    // Place 'gent' matches the two records reading Gent and gent. The COMPANY append writes all
    // five records. No record holds Visits 99.
    EXPECT_EQ(plans.at(0).writes.size(), 2);
    EXPECT_EQ(plans.at(1).writes.size(), 5);
    EXPECT_EQ(plans.at(2).writes.size(), 0);
    const QStringList fastContacts = Rows(*dm.Database(), QStringLiteral("Adressen"), QStringLiteral("nummer"));
    const QStringList fastCounts = Rows(*dm.Database(), QStringLiteral("categorieA"), QStringLiteral("cnr"));
    dm.Unbind();

    // The same values posted record by record, with the record rules.
    Bind(posted);
    {
        TSelectionService service(dm);
        service.Install();
        // Posting replays exactly the planned writes, in request order, through the table, so the
        // record rules run on each Post; this is the reference the fast pass must equal.
        TTable* contacts = dm.tabContacts;
        ASSERT_TRUE(contacts->Open()) << contacts->LastError().toStdString();
        for (int i = 0; i < requests.size(); ++i) {
            for (const TReplaceWrite& write : plans.at(i).writes) {
                ASSERT_TRUE(contacts->Locate(QStringLiteral("nummer"), write.id));
                ASSERT_TRUE(contacts->Edit());
                // The column's new value is the first value the plan stored for the write.
                contacts->FieldByName(requests.at(i).column)->SetValue(write.values.first());
                ASSERT_TRUE(contacts->Post()) << contacts->LastError().toStdString();
            }
        }
        contacts->Close();
        dm.Rules().Hooks().normaliseListMembership = nullptr;
        ModuleHooks().reloadLists = nullptr;
    }
    EXPECT_EQ(Rows(*dm.Database(), QStringLiteral("Adressen"), QStringLiteral("nummer")), fastContacts);
    EXPECT_EQ(Rows(*dm.Database(), QStringLiteral("categorieA"), QStringLiteral("cnr")), fastCounts);
    // The rules did run: names composed, records marked, the Brugge selection grew.
    EXPECT_TRUE(fastContacts.first().contains(QStringLiteral("ComName=Garage BV Naam1 Voornaam")))
        << fastContacts.first().toStdString();
    EXPECT_TRUE(fastContacts.first().contains(QStringLiteral("C_CHANGED=1")));
    // The last categorieA row reads 3: the one Brugge record plus the two renamed from gent.
    EXPECT_TRUE(fastCounts.last().contains(QStringLiteral("aantal=3"))) << fastCounts.last().toStdString();
}

TEST_F(ReplaceRulesTest, UnknownCurrencyIsToldOncePerPass)
{
    // Two records carry ABC, one DEF and one no currency, so the notice must name each unknown
    // code once and leave the empty one out.
    Exec("INSERT INTO Products (P_ID, P_CODE, P_NAME, P_PRICE, P_CURRENCY, LISTS) VALUES "
         "(1, 'A', 'Schroef', 1, 'ABC', '0'), (2, 'B', 'Moer', 2, 'ABC', '0'), (3, 'C', 'Bout', 3, 'DEF', '0'), "
         "(4, 'D', 'Ring', 4, NULL, '0')");
    Bind(folder);
    const QString main = dm.Rules().Settings().MainCurrency();
    QStringList notices;
    // Every message is captured and answered at once with a fixed answer, so nothing waits for a
    // user.
    SetMessageHook([&](const MessageRequest& request) {
        notices.append(request.text);
        return MessageAnswer{AskFirst, {}, false};
    });
    TReplaceRequest request = Request(QStringLiteral("P_NAME"), TReplaceWhere::AllRecords, QString(), QStringLiteral("X"),
                                      TReplaceTextMode::Append);
    request.table = QStringLiteral("Products");
    request.keyColumn = QStringLiteral("P_ID");
    // Module 6's bulk rules, with no selection service passed.
    const TReplaceRules rules{dm.Rules().BulkValueRules(6), nullptr};
    const TReplacePlan plan = PlanReplace(*dm.Database(), request, rules);
    ASSERT_TRUE(plan.ok) << plan.error.toStdString();
    EXPECT_TRUE(notices.isEmpty()) << "nothing is told before the writes stand";
    // RunReplace writes all four records, each appended with X. The single notice lists ABC and
    // DEF once each, though ABC is on two records.
    EXPECT_EQ(RunReplace(*dm.Database(), request, plan, {}, rules), 4);
    ASSERT_EQ(notices.size(), 1) << notices.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(notices.first().contains(QStringLiteral("ABC, DEF"))) << notices.first().toStdString();
    // Each record, record 4 with no currency included, ends with the main currency and P_AMOUNT 1.
    for (int id = 1; id <= 4; ++id) {
        EXPECT_EQ(db->Scalar(QStringLiteral("SELECT P_CURRENCY FROM Products WHERE P_ID = ?"), {id}).toString(), main);
        EXPECT_EQ(db->Scalar(QStringLiteral("SELECT P_AMOUNT FROM Products WHERE P_ID = ?"), {id}).toDouble(), 1.0);
    }
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT P_NAME FROM Products WHERE P_ID = 2")).toString(), QStringLiteral("Moer X"));

    // An unknown currency typed as the new value: the rule takes it back, so no record
    // changes, and the user is told why, once.
    notices.clear();
    request.column = QStringLiteral("P_CURRENCY");
    request.textMode = TReplaceTextMode::Replace;
    request.value = QStringLiteral("XYZ");
    // An empty plan is still ok, and RunReplace over it returns 0. The four rows keep the main
    // currency set by the first pass.
    const TReplacePlan back = PlanReplace(*dm.Database(), request, rules);
    ASSERT_TRUE(back.ok);
    EXPECT_TRUE(back.writes.isEmpty());
    EXPECT_EQ(RunReplace(*dm.Database(), request, back, {}, rules), 0);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(QStringLiteral("<XYZ>"))) << notices.first().toStdString();
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT count(*) FROM Products WHERE P_CURRENCY = ?"), {main}).toInt(), 4);
}

} // namespace
