/*
 * Tests planning and running a column replace directly against the fixture's five Adressen
 * records, without record rules. Replace plans a request and runs that plan on the same
 * connection; tests that need the plan itself call PlanReplace and RunReplace separately.
 * Table-driven cases cover text conditions and modes, and typed columns; each restores its column
 * before it runs, so no case depends on another. Other tests cover copying from another column, a
 * stop through progress, a locked table, values too long for the field, a selection view, the
 * Dutch question and count messages, and text parsing.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QHash>

#include "data/engine/engine_statement.h"
#include "data/engine/field.h"
#include "selections/replace.h"
#include "selections/selections.h"
#include "selectionsfixture.h"

namespace {

class ReplaceTest : public SelectionsFixture
{
protected:
    // Sets only table, key and column; each test fills in the condition, source and value it
    // needs.
    TReplaceRequest Request(const QString& column)
    {
        TReplaceRequest request;
        request.table = QStringLiteral("Adressen");
        request.keyColumn = QStringLiteral("nummer");
        request.column = column;
        return request;
    }

    // The column of records 1 to 5, in order.
    QVariantList Column(const QString& column)
    {
        QVariantList values;
        for (const QVariantMap& record : Records())
            values.append(record.value(column.toUpper()));
        return values;
    }

    void SetColumn(const QString& column, const QVariantList& values)
    {
        // Entry i goes to record nummer i + 1; a shorter list leaves the remaining records as they
        // are. The column name is quoted as an identifier before being pasted into the SQL.
        for (int i = 0; i < values.size(); ++i) {
            QString error;
            ASSERT_TRUE(db->Exec(QStringLiteral("UPDATE Adressen SET %1 = ? WHERE nummer = ?").arg(QuoteIdentifier(column)),
                                 {values.at(i), i + 1}, &error))
                << error.toStdString();
        }
    }

    // Plans and runs in one call, returning RunReplace's count of records written.
    int Replace(const TReplaceRequest& request, const TReplaceProgress& progress = {})
    {
        const TReplacePlan plan = PlanReplace(*db, request);
        EXPECT_TRUE(plan.ok) << plan.error.toStdString();
        return RunReplace(*db, request, plan, progress);
    }
};

// A null QVariant, standing for NULL in the before and after lists.
const QVariant none;

// One Place case: the five values written before the run, the request's condition, source, value
// and mode, the five values expected after, and the count RunReplace must return.
struct TextCase
{
    const char* name;
    QVariantList before;
    TReplaceWhere where;
    QString searched;
    TReplaceSource source;
    QString value;
    TReplaceTextMode mode;
    QVariantList after;
    int count;
};

TEST_F(ReplaceTest, TextRoutineCases)
{
    using W = TReplaceWhere;
    using S = TReplaceSource;
    using M = TReplaceTextMode;
    const QVariant quoted = QStringLiteral("O'Brien \"x\" %s %d");
    // In the first case, ReplaceFound swaps only the first match, ignoring case, so "Straatweg
    // straat" becomes "laanweg straat"; "  " stays, so 2 records change. Counts leave out records
    // that already hold the new value, as " X" in record 2 of the sixth case shows.
    const TextCase cases[] = {
        {"searched text replaced, first occurrence, case ignored",
         {"Stationsstraat 5", "Straatweg straat", "Gent", none, "  "}, W::SearchFor, "straat", S::Value, "laan", M::ReplaceFound,
         {"Stationslaan 5", "laanweg straat", "Gent", none, "  "}, 2},
        {"appended in all records, an empty value gets the value alone",
         {"Garage Noord", "", none, "Gent", "Gent BV"}, W::AllRecords, "", S::Value, "BV", M::Append,
         {"Garage Noord BV", "BV", "BV", "Gent BV", "Gent BV BV"}, 5},
        {"where empty also fills blanks",
         {"Gent", "   ", none, "", "x"}, W::IfEmpty, "", S::Value, "Leeg", M::Replace,
         {"Gent", "Leeg", "Leeg", "Leeg", "x"}, 3},
        {"an empty search value changes nothing",
         {"Gent", "", none, "a", "b"}, W::SearchFor, "", S::Value, "x", M::Replace,
         {"Gent", "", none, "a", "b"}, 0},
        {"search replaces the whole value trimmed",
         {"Gent", "Liège", "Gent centrum", none, "GENTBRUGGE"}, W::SearchFor, "gent", S::Value, "  Antwerpen ", M::Replace,
         {"Antwerpen", "Liège", "Antwerpen", none, "Antwerpen"}, 3},
        {"all records keep the value untrimmed; an unchanged record is not counted",
         {"Gent", " X", none, "a", "b"}, W::AllRecords, "", S::Value, " X", M::Replace,
         {" X", " X", " X", " X", " X"}, 4},
        {"leeg clears every record",
         {"Gent", "", "", "a", "b"}, W::AllRecords, "", S::Empty, "", M::Replace,
         {"", "", "", "", ""}, 3},
        {"quotes and placeholders stay as typed",
         {"Gent", "Brugge", none, "a", "b"}, W::SearchFor, "%s", S::Value, quoted.toString(), M::Replace,
         {"Gent", "Brugge", none, "a", "b"}, 0},
        {"a value with quotes and placeholders is written as typed",
         {"Gent", "Brugge", none, "a", "b"}, W::SearchFor, "brug", S::Value, quoted.toString(), M::Replace,
         {"Gent", quoted, none, "a", "b"}, 1},
    };
    // All cases share the same five rows; setting Place first makes each case independent of the
    // one before, and SCOPED_TRACE names the case that fails.
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetColumn(QStringLiteral("Place"), c.before);
        TReplaceRequest request = Request(QStringLiteral("Place"));
        request.where = c.where;
        request.searched = c.searched;
        request.source = c.source;
        request.value = c.value;
        request.textMode = c.mode;
        EXPECT_EQ(Replace(request), c.count);
        EXPECT_EQ(Column(QStringLiteral("Place")), c.after);
    }
}

// Like TextCase, but searched and value are QVariants, so dates, booleans and numbers reach the
// request with their own types.
struct TypedCase
{
    const char* name;
    const char* column;
    TReplaceWhere where;
    QVariant searched;
    TReplaceSource source;
    QVariant value;
    QVariantList after;
    int count;
};

// Before: Amount 1.5, 2.75, -, 10, -1; Born 1990-05-01, 1985-12-24, -, 2000-01-01, 2020-02-29;
// Active yes, no, -, yes, no; Visits 3, 0, -, 10, 5.
TEST_F(ReplaceTest, OtherTypesRoutineCases)
{
    using W = TReplaceWhere;
    using S = TReplaceSource;
    // Rounding to 2 decimals, 2.749 becomes 2.75 and matches record 2, while 2.744 becomes 2.74
    // and matches nothing. Searching true finds records 1 and 4, so 2 writes; clearing Active
    // writes the four non-null records.
    const TypedCase cases[] = {
        {"a floating value compares rounded to 2 decimals", "Amount", W::SearchFor, 2.749, S::Value, 7.0,
         {1.5, 7.0, none, 10.0, -1.0}, 1},
        {"a value rounding elsewhere does not match", "Amount", W::SearchFor, 2.744, S::Value, 7.0,
         {1.5, 2.75, none, 10.0, -1.0}, 0},
        {"an empty floating value is filled", "Amount", W::IfEmpty, none, S::Value, 0.0, {1.5, 2.75, 0.0, 10.0, -1.0}, 1},
        {"a date found", "Born", W::SearchFor, QDate(2000, 1, 1), S::Value, QDate(2001, 2, 3),
         {"1990-05-01", "1985-12-24", none, "2001-02-03", "2020-02-29"}, 1},
        {"yes/no: Ja matches true", "Active", W::SearchFor, true, S::Value, false, {0, 0, none, 0, 0}, 2},
        {"yes/no: Nee matches false", "Active", W::SearchFor, false, S::Value, true, {1, 1, none, 1, 1}, 2},
        {"yes/no leeg clears the value", "Active", W::AllRecords, none, S::Empty, none, {none, none, none, none, none}, 4},
        {"integer in all records; the unchanged record is not counted", "Visits", W::AllRecords, none, S::Value, 5,
         {5, 5, 5, 5, 5}, 4},
        {"integer found", "Visits", W::SearchFor, 0, S::Value, 8, {3, 8, none, 10, 5}, 1},
        {"value of another column; an empty source is skipped", "Amount", W::AllRecords, none, S::FieldValue, none,
         {1.5, 2.75, none, 10.0, -1.0}, 0},
    };
    // The snapshot is taken once before any case, so each case restores its column to the fixture
    // values, not to what the previous case left.
    QHash<QString, QVariantList> original;
    for (const char* column : {"Amount", "Born", "Active", "Visits"})
        original.insert(QString::fromUtf8(column), Column(QString::fromUtf8(column)));
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetColumn(QString::fromUtf8(c.column), original.value(QString::fromUtf8(c.column)));
        TReplaceRequest request = Request(QString::fromUtf8(c.column));
        request.where = c.where;
        request.searched = c.searched;
        request.source = c.source;
        request.value = c.value;
        // Only the FieldValue case reads sourceColumn; copying a column onto itself leaves every
        // value as it was, so that case counts 0.
        request.sourceColumn = QString::fromUtf8(c.column);
        EXPECT_EQ(Replace(request), c.count);
        const QVariantList actual = Column(QString::fromUtf8(c.column));
        ASSERT_EQ(actual.size(), c.after.size());
        for (int i = 0; i < actual.size(); ++i) {
            // Nullness is compared separately because a null and an empty string both give an
            // empty toString.
            EXPECT_EQ(actual.at(i).isNull(), c.after.at(i).isNull()) << "record " << i + 1;
            if (!c.after.at(i).isNull()) {
                EXPECT_EQ(actual.at(i).toString(), c.after.at(i).toString()) << "record " << i + 1;
            }
        }
    }
}

TEST_F(ReplaceTest, ValueOfAnotherColumnSkipsEmptySources)
{
    TReplaceRequest request = Request(QStringLiteral("Place"));
    request.where = TReplaceWhere::AllRecords;
    request.source = TReplaceSource::FieldValue;
    request.sourceColumn = QStringLiteral("Notes");
    // Notes: "belt op maandag", -, "50% korting", "", "Gent centrum"
    EXPECT_EQ(Replace(request), 3);
    EXPECT_EQ(Column(QStringLiteral("Place")),
              (QVariantList{"belt op maandag", "Liège", "50% korting", "Brugge", "Gent centrum"}));
}

TEST_F(ReplaceTest, StopHalfwayLeavesEveryRecordAsItWas)
{
    const QList<QVariantMap> before = Records();
    TReplaceRequest request = Request(QStringLiteral("Place"));
    request.where = TReplaceWhere::AllRecords;
    request.value = QStringLiteral("Oostende");
    int steps = 0;
    int maximum = 0;
    TReplaceProgress progress;
    // begin receives the number of planned writes. step returns true on calls 1 and 2 and false on
    // call 3, which stops the run before it finishes.
    progress.begin = [&](int m) { maximum = m; };
    progress.step = [&] { return ++steps < 3; };
    EXPECT_EQ(Replace(request, progress), 0);
    EXPECT_EQ(maximum, 5);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(Records(), before);
    // No open transaction and unchanged rows together show that the writes made before the stop
    // were rolled back, and the count is 0.
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(ReplaceCountMessage(0), QStringLiteral("Er zijn geen vervangingen uitgevoerd"));
}

TEST_F(ReplaceTest, BusyTableChangesNothing)
{
    // A second connection holds the write lock; the busy question is answered Nee.
    QString error;
    std::unique_ptr<TDatabase> other = TDatabase::Open(folder.file(QStringLiteral("admin.sqlite")), QString(), &error);
    ASSERT_TRUE(other) << error.toStdString();
    ASSERT_TRUE(other->Transaction());
    // A 10 ms busy timeout makes the write give up quickly against the other connection's lock
    // instead of waiting.
    db->SetBusyTimeout(10);
    TReplaceRequest request = Request(QStringLiteral("Place"));
    request.where = TReplaceWhere::AllRecords;
    request.value = QStringLiteral("Oostende");
    const QList<QVariantMap> before = Records();
    EXPECT_EQ(Replace(request), 0);
    other->Rollback();
    EXPECT_EQ(Records(), before);
}

TEST_F(ReplaceTest, CutValuesAreCountedBeforeAnyWrite)
{
    TReplaceRequest request = Request(QStringLiteral("Place"));
    request.where = TReplaceWhere::SearchFor;
    request.searched = QStringLiteral("g");
    request.textMode = TReplaceTextMode::Append;
    request.value = QString(34, QLatin1Char('x'));
    const QList<QVariantMap> before = Records();
    const TReplacePlan plan = PlanReplace(*db, request);
    ASSERT_TRUE(plan.ok);
    // "Gent", "Liège" and "gent" with " " and 34 characters fit in 40; "Brugge" does not.
    EXPECT_EQ(plan.writes.size(), 4);
    // Only Brugge goes over: 6 + 1 + 34 = 41 characters for a 40-character field, so cut counts 1.
    EXPECT_EQ(plan.cut, 1);
    EXPECT_EQ(Records(), before) << "the plan alone writes nothing (the answer Nee)";
    EXPECT_TRUE(ReplaceQuestion(request, QStringLiteral("Plaats"), QString(), QStringLiteral("g"), request.value.toString(),
                                plan.cut)
                    .contains(QStringLiteral("1 waarden zijn langer dan het veld")));
    EXPECT_EQ(RunReplace(*db, request, plan), 4);
    // Record 4 holds the value cut to the field's 40 characters: "Brugge", a space and 33 x.
    EXPECT_EQ(Column(QStringLiteral("Place")).at(3).toString(), QStringLiteral("Brugge ") + QString(33, QLatin1Char('x')));
}

TEST_F(ReplaceTest, ColumnSharingItsLabelIsLeftAlone)
{
    // Notes and Place hold the same text; the replace names its column itself, so the other
    // stays whatever its label.
    Exec("UPDATE Adressen SET Notes = Place");
    TReplaceRequest request = Request(QStringLiteral("Notes"));
    request.where = TReplaceWhere::SearchFor;
    request.searched = QStringLiteral("gent");
    request.value = QStringLiteral("Gand");
    // Only the Notes records reading Gent and gent change; record 3 is null and the rest don't
    // contain gent.
    EXPECT_EQ(Replace(request), 2);
    EXPECT_EQ(Column(QStringLiteral("Place")), (QVariantList{"Gent", "Liège", none, "Brugge", "gent"}));
    EXPECT_EQ(Column(QStringLiteral("Notes")), (QVariantList{"Gand", "Liège", none, "Brugge", "Gand"}));
}

TEST_F(ReplaceTest, OnlyTheActiveSelectionsMembersChange)
{
    Exec("UPDATE Adressen SET LISTS = '01' WHERE nummer IN (2, 5)");
    TReplaceRequest request = Request(QStringLiteral("Visits"));
    request.where = TReplaceWhere::AllRecords;
    request.value = 42;
    // The view limits the AllRecords replace to members of selection 2, records 2 and 5 given the
    // LISTS value above; the other records, record 3's null Visits included, stay.
    request.view = MembersOfSelectionSql(QuoteIdentifier(QStringLiteral("LISTS")), 2);
    EXPECT_EQ(Replace(request), 2);
    EXPECT_EQ(Column(QStringLiteral("Visits")), (QVariantList{3, 42, none, 10, 42}));
}

TEST_F(ReplaceTest, QuestionFillsPlaceholdersOnce)
{
    TReplaceRequest request = Request(QStringLiteral("Place"));
    request.where = TReplaceWhere::SearchFor;
    // Placeholders in the template are filled once: %s, %d, %vv and quotes inside the labels and
    // values come out exactly as passed in.
    EXPECT_EQ(ReplaceQuestion(request, QStringLiteral("Plaats %s"), QString(), QStringLiteral("%vv \"%s\""),
                              QStringLiteral("'%d'"), 0),
              QStringLiteral("In alle records in het veld <Plaats %s> waar waarde <%vv \"%s\"> voorkomt "
                             " wordt zoekwaarde door <'%d'> vervangen"));
    request.where = TReplaceWhere::IfEmpty;
    request.source = TReplaceSource::FieldValue;
    EXPECT_EQ(ReplaceQuestion(request, QStringLiteral("Plaats"), QStringLiteral("Notities %s"), QString(), QString(), 0),
              QStringLiteral("In alle lege records in het veld <Plaats> waar leeg wordt huidige waarde door waarde van veld "
                             "<Notities %s> vervangen"));
    request.where = TReplaceWhere::AllRecords;
    request.source = TReplaceSource::Value;
    request.textMode = TReplaceTextMode::Append;
    EXPECT_EQ(ReplaceQuestion(request, QStringLiteral("Plaats"), QString(), QString(), QStringLiteral("BV"), 0),
              QStringLiteral("In alle records in het veld <Plaats> wordt <BV> toegevoegd"));
    // A count of one has its own wording, and other counts such as 7 are written as a number; 0 is
    // checked in the stop test.
    EXPECT_EQ(ReplaceCountMessage(1), QStringLiteral("Er is één vervanging uitgevoerd"));
    EXPECT_EQ(ReplaceCountMessage(7), QStringLiteral("Er zijn 7 vervangingen uitgevoerd"));
}

TEST_F(ReplaceTest, TypedValues)
{
    EXPECT_EQ(ReplaceValueOfText(ftInteger, QStringLiteral("12")), QVariant(12LL));
    // Text that isn't a number gives 0 for integer and float fields; a money field takes a decimal
    // comma.
    EXPECT_EQ(ReplaceValueOfText(ftInteger, QStringLiteral("abc")).toLongLong(), 0);
    EXPECT_DOUBLE_EQ(ReplaceValueOfText(ftMoney, QStringLiteral("2,5")).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(ReplaceValueOfText(ftFloat, QStringLiteral("x")).toDouble(), 0.0);
    // Dates read day first, so 3/2/2001 is 3 February 2001; an impossible date such as 31/02 gives
    // an invalid QVariant. Text keeps its spaces.
    EXPECT_EQ(ReplaceValueOfText(ftDate, QStringLiteral("3/2/2001")).toDate(), QDate(2001, 2, 3));
    EXPECT_FALSE(ReplaceValueOfText(ftDate, QStringLiteral("31/02/2001")).isValid());
    EXPECT_EQ(ReplaceValueOfText(ftText, QStringLiteral(" a ")).toString(), QStringLiteral(" a "));
}

} // namespace
