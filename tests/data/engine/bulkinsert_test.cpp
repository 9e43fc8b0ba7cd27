#include <gtest/gtest.h>

#include "data/engine/bulkinsert.h"
#include "enginefixture.h"

// A bulk insert stores each row as set: a column left out of a row is NULL whatever the row
// before held, a NULL set over a value in the same row wins, an empty text stays an empty text.

namespace {

struct BulkCase
{
    const char* label;
    // The Name column's values set in the second row, in order; none: not set.
    QVariantList sets;
    QVariant stored;   // what the second row holds
};

class BulkInsertTest : public EngineTest, public ::testing::WithParamInterface<BulkCase>
{
};

TEST_P(BulkInsertTest, StoresEachRowAsSet)
{
    const BulkCase& c = GetParam();
    TBulkInsert insert(*db, QStringLiteral("Adressen"),
                       {QStringLiteral("nummer"), QStringLiteral("Name"), QStringLiteral("Amount")});
    ASSERT_TRUE(insert.IsReady()) << insert.Error().toStdString();
    // A first row with values in every column, so leftovers would show in the second.
    insert.Set(0, 1);
    insert.Set(1, QStringLiteral("eerste"));
    insert.Set(2, 2.5);
    ASSERT_TRUE(insert.Insert()) << insert.Error().toStdString();

    insert.Set(0, 2);
    for (const QVariant& value : c.sets)
        insert.Set(1, value);
    ASSERT_TRUE(insert.Insert()) << insert.Error().toStdString();

    const QVariant name = db->Scalar(QStringLiteral("SELECT Name FROM Adressen WHERE nummer = 2"));
    EXPECT_EQ(name.isNull(), c.stored.isNull()) << c.label;
    EXPECT_EQ(name.toString(), c.stored.toString()) << c.label;
    EXPECT_TRUE(db->Scalar(QStringLiteral("SELECT Amount FROM Adressen WHERE nummer = 2")).isNull()) << c.label;
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT Name FROM Adressen WHERE nummer = 1")).toString(),
              QStringLiteral("eerste"));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BulkInsertTest,
    ::testing::Values(BulkCase{"not set", {}, QVariant()},
                      BulkCase{"text", {QStringLiteral("Peeters")}, QStringLiteral("Peeters")},
                      BulkCase{"empty text", {QStringLiteral("")}, QStringLiteral("")},
                      BulkCase{"null over a text", {QStringLiteral("Peeters"), QVariant()}, QVariant()},
                      BulkCase{"text over a null", {QVariant(), QStringLiteral("Janssens")},
                               QStringLiteral("Janssens")},
                      BulkCase{"number over a text", {QStringLiteral("Peeters"), 7}, QStringLiteral("7")}));

} // namespace

namespace {

// While row counting is paused a table's generation stands still; at the outer resume every
// table written grows, the others not, and counting per row is back.
TEST_F(EngineTest, PausedRowCountingGrowsEachWrittenTableOnceAtTheEnd)
{
    Exec("CREATE TABLE Other (id INTEGER PRIMARY KEY, t TEXT)");
    Exec("CREATE TABLE Quiet (id INTEGER PRIMARY KEY)");
    const auto generation = [&](const char* table) { return db->TableGeneration(QStringLiteral("main"), QLatin1String(table)); };
    const quint64 contacts = generation("Adressen");
    const quint64 other = generation("Other");
    const quint64 quiet = generation("Quiet");

    db->PauseRowCounting();
    db->PauseRowCounting();
    for (int id = 1; id <= 3; ++id)
        AddContact(id, QStringLiteral("naam"));
    Exec("INSERT INTO Other (t) VALUES ('x')");
    AddContact(4, QStringLiteral("naam"));
    Exec("UPDATE Other SET t = 'y'");
    db->ResumeRowCounting();
    EXPECT_EQ(generation("Adressen"), contacts);
    EXPECT_EQ(generation("Other"), other);
    db->ResumeRowCounting();
    EXPECT_GT(generation("Adressen"), contacts);
    EXPECT_GT(generation("Other"), other);
    EXPECT_EQ(generation("Quiet"), quiet);

    const quint64 resumed = generation("Adressen");
    AddContact(5, QStringLiteral("naam"));
    EXPECT_EQ(generation("Adressen"), resumed + 1);
}

} // namespace
