/*
 * Checks that a set of search conditions means the same thing whether ConditionsToSql turns it
 * into SQL or IdsMeeting tests it record by record: each case runs through both paths and must
 * return the same ids. The other tests cover how rows are joined, which rows drop out,
 * row-numbered errors for values that do not read, which columns SearchFieldListOf offers for
 * search and for dynamic selections, the '|'-separated filter-string form and its lenient parsing,
 * and default and saved conditions. The fixture supplies the record set, the field list, the
 * folder and the helpers One, Ids, IdsWhere and IdsMeeting. Every expected id set depends on the
 * records that fixture holds.
 */
#include "selectionsfixture.h"

#include "foundation/translate.h"
#include "selections/filterstring.h"

namespace {

// One single-row condition, together with the ids that both the SQL and the per-record path must
// return for it.
struct Case
{
    const char* field;
    int op;
    const char* value;
    // Record ids as the fixture numbers them; an empty set means no record may match.
    QSet<qint64> expected;
};

// Renders a row for failure messages as field, operator number and value. The brackets make spaces
// in a value visible: a value of " 3 " prints as "[ 3 ]".
std::string Describe(const TConditionRow& row)
{
    const QString text = row.field + QLatin1Char(' ') + QString::number(row.op) + QStringLiteral(" [") + row.value
                         + QLatin1Char(']');
    return text.toStdString();
}

} // namespace

// Every type and operator, quotes, wildcards, accents, empty fields and values: the search's
// SQL and the per-record test of dynamic selections find the same records.
TEST_F(SelectionsFixture, OneMeaningInSqlAndPerRecord)
{
    // Each case becomes a one-row condition through One. The comments group the cases by column
    // type, and every id set refers to the fixture's records.
    const Case cases[] = {
        // text: contains, equal, starts with; case and accents ignored
        {"ComName", toContains, "jan", Ids({1})},
        {"ComName", toContains, "ELO", Ids({2})},
        {"ComName", toEqual, "elodie dubois", Ids({2})},
        {"ComName", toEqual, "Jan", Ids({})},
        {"Place", toEqual, "liege", Ids({2})},
        {"ComName", toStartsWith, "A", Ids({4, 5})},
        // wildcards typed by the user; "%" and "_" are plain characters
        {"ComName", toEqual, "a?b", Ids({4, 5})},
        {"ComName", toEqual, "a_b", Ids({4})},
        {"ComName", toStartsWith, "j*s", Ids({1})},
        {"ComName", toContains, "100%", Ids({3})},
        {"Notes", toContains, "%", Ids({3})},
        // quotes are values like any other
        {"ComName", toContains, "\"x\"", Ids({3})},
        {"ComName", toStartsWith, "O'B", Ids({3})},
        // empty values test "empty"; the negations find empty fields
        {"Place", toEqual, "", Ids({3})},
        {"Place", toNotEqual, "", Ids({1, 2, 4, 5})},
        {"Notes", toContains, "  ", Ids({2, 4})},
        {"Place", toNotContains, "gent", Ids({2, 3, 4})},
        {"Place", toNotEqual, "Gent", Ids({2, 3, 4})},
        {"Place", toNotStartsWith, "g", Ids({2, 3, 4})},
        // memo
        {"Notes", toContains, "GENT", Ids({5})},
        {"Notes", toNotContains, "korting", Ids({1, 2, 4, 5})},
        // numbers: "," or "."; empty fields meet no comparison, not even "niet gelijk aan"
        {"Amount", coEqual, "1,5", Ids({1})},
        {"Amount", coGreater, "1.5", Ids({2, 4})},
        {"Amount", coLess, "0", Ids({5})},
        {"Amount", coLessOrEqual, "2,75", Ids({1, 2, 5})},
        {"Amount", coGreaterOrEqual, "10", Ids({4})},
        {"Amount", coNotEqual, "1,5", Ids({2, 4, 5})},
        {"Visits", coEqual, "0", Ids({2})},
        {"Visits", coGreater, " 3 ", Ids({4, 5})},
        // dates as the picker writes them
        {"Born", coLess, "01/01/1990", Ids({2})},
        {"Born", coEqual, "29/02/2020", Ids({5})},
        {"Born", coGreaterOrEqual, "01/01/2000", Ids({4, 5})},
        {"Born", coNotEqual, "01/05/1990", Ids({2, 4, 5})},
        // yes/no: an empty field reads "Nee"
        {"Active", ynIsYes, "", Ids({1, 4})},
        {"Active", ynIsNo, "", Ids({2, 3, 5})},
        // all text fields: any of them; negated, none of them
        {"in alle tekstvelden", toContains, "gent", Ids({1, 5})},
        {"in alle tekstvelden", toNotContains, "gent", Ids({2, 3, 4})},
        {"in alle tekstvelden", toEqual, "", Ids({3})},
    };
    // Both paths get the same field list, so they see the same column types.
    const QList<TSearchField> fields = Fields();
    for (const Case& c : cases) {
        const TSearchConditions conditions = One(QString::fromUtf8(c.field), c.op, QString::fromUtf8(c.value));
        TSqlCondition where;
        QString error;
        // Stops at the first case that does not convert and prints the converter's message.
        ASSERT_TRUE(ConditionsToSql(conditions, fields, QString(), true, &where, &error)) << error.toStdString();
        // Every case here must produce a WHERE clause. An empty one would mean the row was
        // dropped, which RowsThatTakeNoPart checks on its own.
        EXPECT_FALSE(where.sql.isEmpty()) << Describe(conditions.rows[0]);
        // The message prefix tells which of the two paths disagreed with the expected ids.
        EXPECT_EQ(IdsWhere(where), c.expected) << "SQL: " << Describe(conditions.rows[0]);
        EXPECT_EQ(IdsMeeting(conditions, fields), c.expected) << "per record: " << Describe(conditions.rows[0]);
    }
}

// Rows may sit at any index, with unused rows between them. useAnd is left at its default in the
// first set, and the expected {1} shows that both of its rows must hold.
TEST_F(SelectionsFixture, RowsJoinedByAndOrOr)
{
    const QList<TSearchField> fields = Fields();
    struct Joined
    {
        TSearchConditions conditions;
        QSet<qint64> expected;
    };
    TSearchConditions gentAndAmount;
    gentAndAmount.rows[0] = {QStringLiteral("Place"), toEqual, QStringLiteral("gent")};
    // Row index 1 stays unused between the two filled rows; the join skips it.
    gentAndAmount.rows[2] = {QStringLiteral("Amount"), coGreater, QStringLiteral("0")};
    TSearchConditions memoOrText;
    memoOrText.useAnd = false;
    memoOrText.rows[0] = {QStringLiteral("Notes"), toContains, QStringLiteral("korting")};
    memoOrText.rows[1] = {QStringLiteral("Place"), toEqual, QStringLiteral("Brugge")};
    // An empty number value drops its row; the other rows decide.
    TSearchConditions droppedRow = gentAndAmount;
    // Copies the AND set and clears only the number value, so Place = gent decides alone: the
    // result widens from {1} to {1, 5}.
    droppedRow.rows[2].value.clear();
    const Joined cases[] = {{gentAndAmount, Ids({1})}, {memoOrText, Ids({3, 4})}, {droppedRow, Ids({1, 5})}};
    for (const Joined& c : cases) {
        TSqlCondition where;
        // No error pointer is passed here; all three sets are expected to convert.
        ASSERT_TRUE(ConditionsToSql(c.conditions, fields, QString(), true, &where));
        EXPECT_EQ(IdsWhere(where), c.expected) << where.sql.toStdString();
        EXPECT_EQ(IdsMeeting(c.conditions, fields), c.expected) << where.sql.toStdString();
    }
}

// When no row takes part, the SQL is empty and the per-record test returns no ids at all.
TEST_F(SelectionsFixture, RowsThatTakeNoPart)
{
    const QList<TSearchField> fields = Fields();
    // An empty number or date value, a field the list lacks, a system column, no field at all.
    const TSearchConditions cases[] = {
        One(QStringLiteral("Amount"), coEqual, QString()),   One(QStringLiteral("Born"), coLess, QStringLiteral(" ")),
        One(QStringLiteral("Removed"), toEqual, QStringLiteral("x")), One(QStringLiteral("LISTS"), toContains, QStringLiteral("1")),
        TSearchConditions{},
    };
    for (const TSearchConditions& c : cases) {
        TSqlCondition where;
        ASSERT_TRUE(ConditionsToSql(c, fields, QString(), true, &where));
        // Describe reads rows[0], which is filled with defaults in the empty set.
        EXPECT_TRUE(where.sql.isEmpty()) << Describe(c.rows[0]);
        EXPECT_TRUE(IdsMeeting(c, fields).isEmpty()) << Describe(c.rows[0]);
    }
}

// The fourth argument decides what happens when a value does not read. With true the whole
// conversion fails, and the message counts rows from 1, so index 2 is "rij 3". With false the row
// is skipped.
TEST_F(SelectionsFixture, AValueThatDoesNotReadNamesItsRow)
{
    TSearchConditions conditions;
    conditions.rows[0] = {QStringLiteral("Place"), toEqual, QStringLiteral("Gent")};
    // "1,5,0" has two decimal separators and does not read as a number.
    conditions.rows[2] = {QStringLiteral("Amount"), coGreater, QStringLiteral("1,5,0")};
    TSqlCondition where;
    QString error;
    EXPECT_FALSE(ConditionsToSql(conditions, Fields(), QString(), true, &where, &error));
    EXPECT_EQ(error, QStringLiteral("De waarde in rij 3 is geen getal"));
    // Only row 3 changes; 31 February is no date.
    conditions.rows[2] = {QStringLiteral("Born"), coGreater, QStringLiteral("31/02/2001")};
    EXPECT_FALSE(ConditionsToSql(conditions, Fields(), QString(), true, &where, &error));
    EXPECT_EQ(error, QStringLiteral("De waarde in rij 3 is geen datum"));
    // A stored dynamic selection skips the row, as its per-record test does.
    ASSERT_TRUE(ConditionsToSql(conditions, Fields(), QString(), false, &where, &error));
    EXPECT_EQ(IdsWhere(where), Ids({1, 5}));
    EXPECT_EQ(IdsMeeting(conditions, Fields()), Ids({1, 5}));
}

TEST(SearchFields, ListByTypeWithoutSystemColumns)
{
    // Input order is kept in the result. The column of type 17 has no operators, so neither list
    // offers it.
    const QList<QPair<QString, int>> columns{{QStringLiteral("nummer"), sfInteger}, {QStringLiteral("Notes"), sfMemo},
                                             {QStringLiteral("Photo"), 17},          {QStringLiteral("LISTS"), sfText},
                                             {QStringLiteral("INLIST"), sfYesNo},    {QStringLiteral("Born"), sfDate}};
    QStringList search;
    // With true (search), the memo column stays and the all-text-fields entry is appended at the
    // end. LISTS and INLIST are left out.
    for (const TSearchField& f : SearchFieldListOf(columns, true))
        search << f.name;
    EXPECT_EQ(search, (QStringList{QStringLiteral("nummer"), QStringLiteral("Notes"), QStringLiteral("Born"), kAllTextFieldsName}));
    QStringList dynamic;
    // With false (dynamic selections), the memo and all-text entries are left out as well, leaving
    // only the integer and date columns.
    for (const TSearchField& f : SearchFieldListOf(columns, false))
        dynamic << f.name;
    EXPECT_EQ(dynamic, (QStringList{QStringLiteral("nummer"), QStringLiteral("Born")}));
    // The number of operators each type offers: 2 for yes/no, 6 for memo, 0 for an unknown type.
    EXPECT_EQ(OperatorCount(sfYesNo), 2);
    EXPECT_EQ(OperatorCount(sfMemo), 6);
    EXPECT_EQ(OperatorCount(17), 0);
}

TEST_F(SelectionsFixture, FilterStringsRoundTrip)
{
    const QList<TSearchField> fields = Fields();
    TSearchConditions conditions;
    conditions.useAnd = false;
    conditions.rows[0] = {kAllTextFieldsName, toContains, QStringLiteral("jan")};
    conditions.rows[1] = {QStringLiteral("Born"), coLess, QStringLiteral("05/03/2001")};
    conditions.rows[4] = {QStringLiteral("Amount"), coNotEqual, QStringLiteral("1,5")};
    // Each row slot becomes field|operator|value, and an unused slot becomes an empty field with
    // -1. Here that gives "||-1|" twice for indices 2 and 3. "OR" follows because useAnd is false,
    // and the string ends with a separator.
    const QString text = FilterStringOf(conditions);
    EXPECT_EQ(text, QStringLiteral("in alle tekstvelden|1|jan|Born|2|05/03/2001||-1|||-1||Amount|5|1,5|OR|"));
    // Parsing against the same fields gives back equal conditions, useAnd included.
    EXPECT_EQ(ParseFilterString(text, fields), conditions);
}

TEST_F(SelectionsFixture, ADamagedFilterStringLoadsWhatItCan)
{
    const QList<TSearchField> fields = Fields();
    // An operator that is no number counts as 1; a removed column, an operator the type has
    // not and "in alle tekstvelden" below row 1 drop their rows; a date that does not read is
    // today; the text ends early.
    const TSearchConditions read = ParseFilterString(
        QStringLiteral("ComName|x|jan|Removed|0|v|Active|4||in alle tekstvelden|1|a|Born|0|nonsense"), fields);
    EXPECT_EQ(read.rows[0], (TConditionRow{QStringLiteral("ComName"), 1, QStringLiteral("jan")}));
    EXPECT_FALSE(read.rows[1].Used());
    EXPECT_FALSE(read.rows[2].Used());
    EXPECT_FALSE(read.rows[3].Used());
    EXPECT_EQ(read.rows[4].value, QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_TRUE(read.useAnd);
    // A string of separators alone yields no rows.
    EXPECT_FALSE(ParseFilterString(QStringLiteral("|||"), fields).HasRows());
}

TEST_F(SelectionsFixture, DefaultConditionsPreferTheSixthEntry)
{
    const QList<TSearchField> fields = Fields();
    // The default is a single row on the field at the given index, with operator 1 and no value.
    EXPECT_EQ(DefaultConditions(fields, 5).rows[0], (TConditionRow{fields.at(5).name, 1, QString()}));
    const QList<TSearchField> few = fields.mid(0, 3);
    // With fewer fields than that index, the last field is used instead.
    EXPECT_EQ(DefaultConditions(few, 5).rows[0].field, few.last().name);
    EXPECT_FALSE(DefaultConditions({}, 5).HasRows());
    // Saved per context, read back the same.
    const QString ini = folder.file(QStringLiteral("admin.ini"));
    TSearchConditions saved = One(QStringLiteral("Place"), toNotContains, QStringLiteral("Gent"));
    // Conditions are saved under a context number in the ini file and read back against the field
    // list.
    ASSERT_TRUE(SaveConditions(ini, 6, saved));
    EXPECT_EQ(LoadSavedConditions(ini, 6, fields), saved);
    // A context that was never saved falls back to the default conditions.
    EXPECT_EQ(LoadSavedConditions(ini, 1, fields), DefaultConditions(fields, 5));
}
