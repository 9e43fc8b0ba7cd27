/*
 * Tests that BuildSearchQuery turns a search request into SQL over the fixture's contacts and that
 * the SQL finds the expected records. Request fills in everything but the conditions.
 * BuildSearchQuery fills a TSearchQuery with the columns shown, the select and count statements
 * and the bound values. Run then executes query.sql through the database's statement cache and
 * collects the first column of each row. The tests cover OR across rows, the active selection as
 * an outer bound, ordering and logging, refused conditions, and the document kind.
 */
#include "selectionsfixture.h"

#include "selections/searchquery.h"
#include "selections/selections.h"

class SearchQuery : public SelectionsFixture
{
protected:
    // Every query targets context 1, table Adressen keyed by nummer, with the fixture's field
    // list; callers may still change activeSelection, orderBy or the conditions afterwards.
    TSearchRequest Request(const TSearchConditions& conditions)
    {
        TSearchRequest request;
        request.context = 1;
        request.table = QStringLiteral("Adressen");
        request.identifier = QStringLiteral("nummer");
        request.fields = Fields();
        request.conditions = conditions;
        return request;
    }
    // The result's identifiers in order.
    QList<qint64> Run(const TSearchQuery& query)
    {
        QList<qint64> ids;
        // The statement comes from the connection's cache by its SQL text, so building the same
        // query twice reuses one prepared statement.
        TStatementCache::Lease st = db->statements().Borrow(query.sql);
        EXPECT_TRUE(st.ok()) << st.error().toStdString();
        // The values are bound in the order the where clause placed its placeholders;
        // query.where.values is the only source for them.
        st->bindAll(query.where.values);
        // Stepping stops on anything other than SQLITE_ROW, so a finished statement and a failing
        // one both end the list here.
        while (st->step() == SQLITE_ROW)
            ids << st->columnInt64(0);
        return ids;
    }
};

TEST_F(SearchQuery, ColumnsAreTheKeysThenTheFieldsUsed)
{
    TSearchConditions conditions;
    // With useAnd false the rows are joined by OR; rows 0 and 2 name the same field in different
    // letter case, yet columns lists Place once.
    conditions.useAnd = false;
    conditions.rows[0] = {QStringLiteral("Place"), toEqual, QStringLiteral("gent")};
    conditions.rows[1] = {QStringLiteral("Notes"), toContains, QStringLiteral("korting")};
    conditions.rows[2] = {QStringLiteral("place"), toEqual, QStringLiteral("Brugge")};
    TSearchQuery query;
    ASSERT_TRUE(BuildSearchQuery(Request(conditions), &query, nullptr));
    EXPECT_EQ(query.columns, (QStringList{QStringLiteral("ComName"), QStringLiteral("Place"), QStringLiteral("Notes")}));
    EXPECT_EQ(Run(query), (QList<qint64>{1, 3, 4, 5}));
    // The count statement takes the same values as the select, so it must agree with the four ids
    // listed above.
    EXPECT_EQ(db->Scalar(query.countSql, query.where.values).toInt(), 4);
}

TEST_F(SearchQuery, TheActiveSelectionBoundsEveryRow)
{
    // The selection must have its row in categorieA before AddRecords can put records 2 and 4 into
    // it; AddRecords returns how many it added.
    Exec("INSERT INTO categorieA (cnr, categorie, aantal, dyna) VALUES (2, 'Twee', 0, 0)");
    TSelections selections(*db, 1);
    ASSERT_EQ(selections.AddRecords(2, {2, 4}), 2);
    // OR inside the rows cannot bring in records outside the selection.
    TSearchConditions conditions;
    conditions.useAnd = false;
    conditions.rows[0] = {QStringLiteral("Place"), toEqual, QStringLiteral("gent")};
    // With OR the two rows would match 1, 2, 4 and 5, but the selection still limits the result to
    // its members 2 and 4.
    conditions.rows[1] = {QStringLiteral("Notes"), toEqual, QString()};
    TSearchRequest request = Request(conditions);
    request.activeSelection = 2;
    TSearchQuery query;
    ASSERT_TRUE(BuildSearchQuery(request, &query, nullptr));
    EXPECT_EQ(Run(query), (QList<qint64>{2, 4}));
    // Selection 0 means no active selection, so the same conditions now reach every matching
    // record.
    request.activeSelection = 0;
    ASSERT_TRUE(BuildSearchQuery(request, &query, nullptr));
    EXPECT_EQ(Run(query), (QList<qint64>{1, 2, 4, 5}));
}

TEST_F(SearchQuery, OrderedByATitleAndLoggedWithItsValues)
{
    TSearchRequest request = Request(One(QStringLiteral("Amount"), coGreater, QStringLiteral("0")));
    request.orderBy = QStringLiteral("Amount");
    TSearchQuery query;
    ASSERT_TRUE(BuildSearchQuery(request, &query, nullptr));
    EXPECT_EQ(Run(query), (QList<qint64>{1, 2, 4}));
    request.conditions = One(QStringLiteral("ComName"), toContains, QStringLiteral("\"x\""));
    // An orderBy holding quotes and a second statement still gives a query that runs and finds
    // record 3.
    request.orderBy = QStringLiteral("nummer\"; DROP TABLE Adressen; --");
    ASSERT_TRUE(BuildSearchQuery(request, &query, nullptr));
    EXPECT_EQ(Run(query), (QList<qint64>{3}));
    // The logged text shows the contains value wrapped in % signs and double quotes, with the
    // value's own quotes kept as they are.
    EXPECT_TRUE(LoggedSql(query.sql, query.where.values).contains(QStringLiteral("\"%\"x\"%\"")));
}

TEST_F(SearchQuery, NothingToSearchOrAValueThatDoesNotRead)
{
    TSearchQuery query;
    QString error;
    // A single row with an empty value leaves nothing to search; the call returns false and sets
    // the error text.
    EXPECT_FALSE(BuildSearchQuery(Request(One(QStringLiteral("Amount"), coEqual, QString())), &query, &error));
    EXPECT_EQ(error, QStringLiteral("Vul eerst de zoek-criteria in"));
    // Amount takes numbers only; the row is counted from 1 in the message.
    EXPECT_FALSE(BuildSearchQuery(Request(One(QStringLiteral("Amount"), coEqual, QStringLiteral("twee"))), &query, &error));
    EXPECT_EQ(error, QStringLiteral("De waarde in rij 1 is geen getal"));
}

TEST_F(SearchQuery, DocumentsOfTheKindShownOnly)
{
    Exec("CREATE TABLE factuur (F_ID INTEGER PRIMARY KEY, F_FACNR CHAR(12), F_TYPE INTEGER, F_NOTES CHAR(255))");
    // Records 1 and 2 both hold the searched notes, but only record 1 has F_TYPE 1; record 3 has
    // no notes at all.
    Exec("INSERT INTO factuur VALUES (1, '2024001', 1, 'dringend'), (2, '2024002', 2, 'dringend'), (3, '2024003', 1, NULL)");
    TSearchRequest request;
    request.context = 7;
    request.table = QStringLiteral("factuur");
    request.identifier = QStringLiteral("F_ID");
    request.fields = SearchFieldListOf({{QStringLiteral("F_FACNR"), sfText}, {QStringLiteral("F_NOTES"), sfText}}, true);
    request.conditions = One(QStringLiteral("F_NOTES"), toContains, QStringLiteral("DRING"));
    // With documentKind 1 only record 1 is found; the upper-case DRING still matches the
    // lower-case notes.
    request.documentKind = 1;
    TSearchQuery query;
    ASSERT_TRUE(BuildSearchQuery(request, &query, nullptr));
    EXPECT_EQ(query.columns, (QStringList{QStringLiteral("F_FACNR"), QStringLiteral("F_NOTES")}));
    EXPECT_EQ(Run(query), (QList<qint64>{1}));
}
