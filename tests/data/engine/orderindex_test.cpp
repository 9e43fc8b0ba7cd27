/*
 * Tests EnsureOrderIndex and OrderIndexName. An index made for an ORDER BY lets SQLite read rows
 * in order instead of sorting them in a temporary B-tree, and a second call finds the index
 * already there. Building it leaves the query's order unchanged and adds nothing to a TTable's
 * one-column index list. Table or column names that cannot be used safely are refused. The Plan
 * helper runs EXPLAIN QUERY PLAN through a TQuery and returns its detail lines.
 */
#include "data/engine/engine_orderindex.h"

#include "data/engine/query.h"
#include "enginefixture.h"

namespace {

class OrderIndexTest : public EngineTest
{
protected:
    // Each plan row's detail text goes on its own line, so contains() can look for an index name
    // or a sorting step and failures can print the whole plan.
    QString Plan(const QString& sql)
    {
        QStringList steps;
        TQuery plan;
        plan.SetDatabase(db.get());
        plan.SetSql(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
        EXPECT_TRUE(plan.Open()) << plan.LastError().toStdString();
        for (plan.First(); !plan.Eof(); plan.Next())
            steps << plan.FieldByName(QStringLiteral("detail"))->AsString();
        return steps.join(QLatin1Char('\n'));
    }
};

} // namespace

TEST_F(OrderIndexTest, MadeOnceAndReadInsteadOfSorting)
{
    const QString sql = QStringLiteral("SELECT * FROM Adressen ORDER BY Name");
    // With no usable index, SQLite sorts ORDER BY Name into a temporary B-tree.
    EXPECT_TRUE(Plan(sql).contains(QStringLiteral("TEMP B-TREE"))) << Plan(sql).toStdString();
    // With nummer as the second column, rows with equal names are ordered by nummer.
    ASSERT_TRUE(EnsureOrderIndex(*db, QStringLiteral("Adressen"), {QStringLiteral("Name"), QStringLiteral("nummer")}));
    // The name is the table, "order" and the columns joined by underscores.
    EXPECT_EQ(OrderIndexName(QStringLiteral("Adressen"), {QStringLiteral("Name"), QStringLiteral("nummer")}),
              QStringLiteral("Adressen_order_Name_nummer"));
    const QString plan = Plan(sql);
    EXPECT_TRUE(plan.contains(QStringLiteral("Adressen_order_Name_nummer"))) << plan.toStdString();
    EXPECT_FALSE(plan.contains(QStringLiteral("TEMP B-TREE"))) << plan.toStdString();
    // Asked again: it is there.
    EXPECT_TRUE(EnsureOrderIndex(*db, QStringLiteral("Adressen"), {QStringLiteral("Name"), QStringLiteral("nummer")}));
    // Exactly one entry in sqlite_master, so the second call made no duplicate.
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'Adressen_order_Name_nummer'")).toInt(), 1);
}

TEST_F(OrderIndexTest, OrdersLikeOrderByAndLeavesTheTableIndexesAlone)
{
    // Binary order, as ORDER BY compares: upper case before lower case, accents last.
    const QStringList names = {QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("Élan"),
                               QStringLiteral("A"), QStringLiteral("a")};
    for (int i = 0; i < names.size(); ++i)
        AddContact(i + 1, names.at(i));
    const auto rows = [this] {
        QStringList seen;
        TQuery query;
        query.SetDatabase(db.get());
        query.SetSql(QStringLiteral("SELECT nummer, Name FROM Adressen ORDER BY Name"));
        EXPECT_TRUE(query.Open());
        for (query.First(); !query.Eof(); query.Next())
            seen << query.FieldByName(QStringLiteral("Name"))->AsString() + QLatin1Char('/') + query.FieldByName(QStringLiteral("nummer"))->AsString();
        return seen;
    };
    const QStringList sorted = rows();
    // The two rows named "a" are ordered by nummer, 3 before 6.
    EXPECT_EQ(sorted, QStringList({"A/5", "B/2", "a/3", "a/6", "b/1", QStringLiteral("Élan/4")}));
    ASSERT_TRUE(EnsureOrderIndex(*db, QStringLiteral("Adressen"), {QStringLiteral("Name"), QStringLiteral("nummer")}));
    // Same list after the index is built, so reading through it gives the same order.
    EXPECT_EQ(rows(), sorted);
    // A table's own index list does not offer it as the index of one column.
    auto table = OpenContacts();
    // No index definition offers Name alone, so the order index does not appear as a one-column
    // index.
    for (const TIndexDef& def : table->IndexDefs())
        EXPECT_FALSE(def.fields.size() == 1 && def.fields.first() == QStringLiteral("Name")) << def.name.toStdString();
}

TEST_F(OrderIndexTest, RefusesUnsafeNames)
{
    const struct
    {
        const char* table;
        QStringList columns;
    } cases[] = {{"Adressen", {}}, {"Adressen; DROP TABLE x", {"Name"}}, {"Adressen", {"Name\"--"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_FALSE(EnsureOrderIndex(*db, QString::fromUtf8(c.table), c.columns));
    }
    // Adressen still exists, so nothing in the refused names was run.
    EXPECT_TRUE(db->TableExists(QStringLiteral("Adressen")));
}
