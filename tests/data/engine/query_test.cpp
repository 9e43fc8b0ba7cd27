/*
 * Tests TQuery. Named parameters are matched without regard to case or a leading colon, and field
 * types and sizes come from declared columns. It also covers Locate, read-only rows, expression
 * and joined columns with repeated names, forward-only reading, and ExecSql for statements that
 * return no rows. The fixture adds Name1 to Name5, with odd ids in Gent and even ids in Brugge.
 */
#include <gtest/gtest.h>

#include "data/engine/query.h"
#include "enginefixture.h"

class QueryTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        for (int i = 1; i <= 5; ++i)
            AddContact(i, QStringLiteral("Name%1").arg(i), i % 2 ? QStringLiteral("Gent") : QStringLiteral("Brugge"));
        query.SetDatabase(db.get());
    }
    TQuery query;
};

TEST_F(QueryTest, ParametersAreBoundByName)
{
    // The SQL is given as a list of lines, with two distinct parameters.
    query.SetSql(QStringList{QStringLiteral("SELECT nummer, ComName, Place FROM Adressen"),
                             QStringLiteral("WHERE Place = :f_Place AND nummer >= :f_ID ORDER BY nummer")});
    EXPECT_EQ(query.ParamCount(), 2);
    // ":F_PLACE" finds :f_Place, and "f_ID" finds :f_ID without its colon.
    query.ParamByName(QStringLiteral(":F_PLACE"))->SetValue(QStringLiteral("Gent"));
    query.ParamByName(QStringLiteral("f_ID"))->SetAsInteger(2);
    ASSERT_TRUE(query.Open()) << query.LastError().toStdString();
    // The Gent ids are 1, 3 and 5, and nummer >= 2 leaves 3 and 5; the cursor starts on 3.
    EXPECT_EQ(query.RecordCount(), 2);
    EXPECT_EQ(query.FieldByName(QStringLiteral("nummer"))->AsInteger(), 3);
    EXPECT_EQ(query.FieldByName(QStringLiteral("ComName"))->DataType(), ftText);
    // Size 99 comes from the declared CHAR(99).
    EXPECT_EQ(query.FieldByName(QStringLiteral("ComName"))->Size(), 99);
    query.Last();
    EXPECT_EQ(query.FieldByName(QStringLiteral("nummer"))->AsInteger(), 5);
    // With these options "name3" finds Name3 despite the case, at the first row.
    EXPECT_TRUE(query.Locate(QStringLiteral("ComName"), QStringLiteral("name3"), {true, false}));
    EXPECT_EQ(query.RecNo(), 1);
    // A value that looks like SQL stays a value.
    query.ParamByName(QStringLiteral("f_Place"))->SetValue(QStringLiteral("x' OR '1'='1"));
    query.Close();
    ASSERT_TRUE(query.Open());
    EXPECT_EQ(query.RecordCount(), 0);
    EXPECT_TRUE(query.IsEmpty());
    // Query rows are read-only.
    EXPECT_FALSE(query.Edit());
}

TEST_F(QueryTest, ExpressionsAndJoinedNames)
{
    Exec("CREATE TABLE factuur (F_ID INTEGER PRIMARY KEY, F_CID INTEGER, nummer INTEGER)");
    Exec("INSERT INTO factuur VALUES (10, 1, 77)");
    query.SetSql(QStringLiteral("SELECT MAX(nummer) FROM Adressen"));
    ASSERT_TRUE(query.Open());
    // The expression column takes its integer type from the value, MAX(nummer) = 5.
    EXPECT_EQ(query.Field(0)->AsInteger(), 5);
    EXPECT_EQ(query.Field(0)->DataType(), ftInteger);
    query.SetSql(QStringLiteral("SELECT a.*, f.* FROM Adressen a, factuur f WHERE a.nummer = f.F_CID"));
    ASSERT_TRUE(query.Open());
    EXPECT_EQ(query.FieldByName(QStringLiteral("nummer"))->AsInteger(), 1);
    // The join has two columns called nummer, and the second is named nummer_1.
    EXPECT_EQ(query.FieldByName(QStringLiteral("nummer_1"))->AsInteger(), 77);
}

TEST_F(QueryTest, OneDirectionStreamsForward)
{
    query.SetSql(QStringLiteral("SELECT * FROM Adressen ORDER BY nummer"));
    query.SetUnidirectional(true);
    ASSERT_TRUE(query.Open());
    // RecordCount still answers 5 in this mode.
    EXPECT_EQ(query.RecordCount(), 5);
    QStringList seen;
    while (!query.Eof()) {
        seen << query.FieldByName(QStringLiteral("ComName"))->AsString();
        query.Next();
    }
    EXPECT_EQ(seen.size(), 5);
    EXPECT_EQ(seen.last(), QStringLiteral("Name5"));
    // Going back, by Prior or by Last, is refused once the rows have been read forward.
    EXPECT_FALSE(query.Prior());
    EXPECT_FALSE(query.Last());
    ASSERT_TRUE(query.First());  // runs it again
    EXPECT_EQ(query.FieldByName(QStringLiteral("ComName"))->AsString(), QStringLiteral("Name1"));
    // MoveBy returns how many rows it moved, here from Name1 to Name3.
    EXPECT_EQ(query.MoveBy(2), 2);
    EXPECT_EQ(query.FieldByName(QStringLiteral("ComName"))->AsString(), QStringLiteral("Name3"));
}

TEST_F(QueryTest, AdHocStatements)
{
    // nummer > 3 selects ids 4 and 5, so two rows are affected.
    query.SetSql(QStringLiteral("UPDATE Adressen SET Place = :p WHERE nummer > :n"));
    query.ParamByName(QStringLiteral("p"))->SetValue(QStringLiteral("Liège"));
    query.ParamByName(QStringLiteral("n"))->SetValue(3);
    ASSERT_TRUE(query.ExecSql()) << query.LastError().toStdString();
    EXPECT_EQ(query.RowsAffected(), 2);
    // Schema statements run through ExecSql too; the table opened at the end sees the new column.
    query.SetSql(QStringLiteral("ALTER TABLE Adressen ADD COLUMN Extra CHAR(10)"));
    ASSERT_TRUE(query.ExecSql());
    // Broken SQL fails both ExecSql and Open and leaves a message.
    query.SetSql(QStringLiteral("SELECT nonsense FROM"));
    EXPECT_FALSE(query.ExecSql());
    EXPECT_FALSE(query.LastError().isEmpty());
    EXPECT_FALSE(query.Open());
    query.SetSql(QStringLiteral("DELETE FROM Adressen WHERE nummer = 1"));
    EXPECT_FALSE(query.Open());  // returns no rows
    // The two updated rows still hold the accented text.
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT count(*) FROM Adressen WHERE Place = 'Liège'")).toInt(), 2);
    auto table = OpenContacts();
    EXPECT_TRUE(table->FindField(QStringLiteral("Extra")) != nullptr);
}
