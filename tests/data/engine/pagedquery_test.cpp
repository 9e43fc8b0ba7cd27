/*
 * Tests TPagedQuery, which reads chosen columns of one table that meet a bound condition, in an
 * optional order, a page at a time. The fixture inserts 230 contacts in one transaction and then
 * sets the table, columns and condition. The tests read rows by position across page boundaries,
 * move and locate, reorder, drop the condition, feed a TDataSetModel, and check refused names and
 * reported engine errors.
 */
#include "enginefixture.h"

#include "data/engine/datasetmodel.h"
#include "data/engine/engine_pagedquery.h"

// A large result read a page at a time.
class PagedQuery : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // All 230 inserts share one transaction and are committed together.
        ASSERT_TRUE(db->Transaction());
        // 1..230: places alternate Gent / Brugge; names count down so they order backwards.
        for (int id = 1; id <= 230; ++id)
            AddContact(id, QStringLiteral("n%1").arg(1000 - id), id % 2 ? QStringLiteral("Gent") : QStringLiteral("Brugge"));
        ASSERT_TRUE(db->Commit());
        query.SetDatabase(db.get());
        query.SetTableName(QStringLiteral("Adressen"));
        query.SetColumns({QStringLiteral("nummer"), QStringLiteral("ComName"), QStringLiteral("Amount")});
        // The condition is SQL text with ? placeholders and its values bound in order; the column
        // name is quoted.
        query.SetCondition({QStringLiteral("\"Place\" = ?"), {QStringLiteral("Gent")}});
    }
    TPagedQuery query;
};

TEST_F(PagedQuery, ReadsTheRowsMeetingTheConditionInPages)
{
    ASSERT_TRUE(query.Open()) << query.LastError().toStdString();
    EXPECT_EQ(query.RecordCount(), 115);
    EXPECT_EQ(query.FieldByName(QStringLiteral("ComName"))->DataType(), int(ftText));
    EXPECT_EQ(query.FieldByName(QStringLiteral("Amount"))->DataType(), int(ftFloat));
    // Rows on both sides of a page boundary, out of order, as a grid jumps.
    EXPECT_EQ(query.StoredValueAt(114, 0).toInt(), 229);
    EXPECT_EQ(query.StoredValueAt(49, 0).toInt(), 99);
    EXPECT_EQ(query.StoredValueAt(50, 1).toString(), QStringLiteral("n899"));
    EXPECT_TRUE(query.Last());
    EXPECT_EQ(query.FieldByName(QStringLiteral("nummer"))->AsInteger(), 229);
    EXPECT_TRUE(query.Locate(QStringLiteral("nummer"), 101));
    // Id 101 sits at row 50, so RecNo counts from 1.
    EXPECT_EQ(query.RecNo(), 51);
    // Paged rows cannot be edited.
    EXPECT_FALSE(query.Edit());
}

TEST_F(PagedQuery, OrdersByAColumnAndReadsEveryRowWithoutACondition)
{
    query.SetOrderBy(QStringLiteral("ComName"));
    ASSERT_TRUE(query.Open()) << query.LastError().toStdString();
    // Names count down as ids go up, so ascending ComName puts id 229 (n771) first and id 1 (n999)
    // last.
    EXPECT_EQ(query.StoredValueAt(0, 0).toInt(), 229);
    EXPECT_EQ(query.StoredValueAt(114, 0).toInt(), 1);
    query.SetCondition({});
    query.SetOrderBy(QString());
    ASSERT_TRUE(query.Open());
    EXPECT_EQ(query.RecordCount(), 230);
    TDataSetModel model(&query);
    model.SetColumns({QStringLiteral("ComName")});
    EXPECT_EQ(model.rowCount(), 230);
    // With no condition and no order, the last of the 230 rows is id 230, n770.
    EXPECT_EQ(model.data(model.index(229, 0)).toString(), QStringLiteral("n770"));
}

TEST_F(PagedQuery, RefusesNamesItCannotQuoteAndReportsTheEnginesError)
{
    // A column name with a quote is refused instead of being quoted.
    query.SetColumns({QStringLiteral("nummer\"x")});
    EXPECT_FALSE(query.Open());
    query.SetColumns({QStringLiteral("nummer")});
    // The unknown column is caught by the engine, and its message ends up in LastError.
    query.SetCondition({QStringLiteral("NoSuchColumn = ?"), {1}});
    EXPECT_FALSE(query.Open());
    EXPECT_FALSE(query.LastError().isEmpty());
}
