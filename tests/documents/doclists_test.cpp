/*
 * Tests the document lists and the reports built on the same tables. The DocListsTest fixture
 * makes an administration with four contacts and eight documents. Its List helper builds a query
 * the way the list window does: the SQL lines from ListQuery, then the period condition, the
 * filter and the parameters for contact and dates. Tests open such queries and compare rows,
 * order, totals and labels. Others cover the list number tables, the VAT listing and day books
 * from PrepareScratchList, turnover, the period summary, hiding and restoring an invoice year,
 * graph data, pie slices and axis label spacing.
 */
#include "documents/doclists.h"
#include "documents/graphdata.h"
#include "documents/invoiceyears.h"
#include "documents/listscratch.h"
#include "documents/listtotals.h"
#include "documents/turnover.h"

#include "data/engine/connection.h"
#include "data/engine/engine_orderindex.h"
#include "data/engine/field.h"
#include "data/engine/query.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/translate.h"

#include "store_fixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// A small administration: four contacts (two share a VAT number typed differently, one is
// Dutch) and documents of every kind over two years.
class DocListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(fx.MakeAdministration());
        db = fx.OpenDatabase();
        ASSERT_TRUE(db);
        const struct
        {
            int id;
            const char* name;
            const char* vat;
        } contacts[] = {{1001, "Alfa", "BE 0123.456.789"},
                        {1002, "Beta", "be0123456789"},
                        {1003, "Gamma", "BE0999999999"},
                        {1004, "Delta", "NL123456789B01"}};
        for (const auto& c : contacts) {
            ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, ComName, vatNumber) VALUES (?, ?, ?)"),
                                 {c.id, QString::fromLatin1(c.name), QString::fromLatin1(c.vat)}));
        }
        const struct
        {
            int id;
            const char* number;
            const char* date;
            int contact;
            int type;
            double total;
            bool paid;
        } documents[] = {{1, "F1", "2026-01-10", 1001, 1, 300, false}, {2, "C1", "2026-02-01", 1001, 3, 100, false},
                         {3, "F2", "2026-03-01", 1002, 1, 200, true},  {4, "F3", "2026-03-05", 1003, 1, 250, true},
                         {5, "A1", "2026-04-01", 1003, 4, 50, false},  {6, "O1", "2026-04-02", 1002, 2, 80, false},
                         {7, "L1", "2026-05-01", 1001, 6, 40, false},  {8, "F4", "2025-12-31", 1004, 1, 1000, true}};
        // Each document gets EUR, a VAT coefficient of 1.21, a due date 30 days after its date and
        // the same total in F_TOTVAL and F_TOTEURO. The totals below show type 1 as invoices and
        // type 3 as a credit note, and type 4 serves as purchases.
        for (const auto& d : documents) {
            ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO factuur (F_ID, F_FACNR, F_FACDATE, F_EXPDATE, F_CID, F_CURRENCY, "
                                                "F_PAYED, F_LOCKED, F_DISCOUNT, F_TOTVAL, F_TOTEURO, F_TYPE, F_VATCOEF, F_PREPAYED) "
                                                "VALUES (?, ?, ?, ?, ?, 'EUR', ?, 0, 0, ?, ?, ?, 1.21, 0)"),
                                 {d.id, QString::fromLatin1(d.number), QString::fromLatin1(d.date),
                                  QDate::fromString(QString::fromLatin1(d.date), Qt::ISODate).addDays(30), d.contact,
                                  d.paid, d.total, d.total, d.type}));
        }
    }

    // Inserts one line with the same price and euro value. Quantity, discount and IVK are
    // QVariant, so a test can leave them null by passing nothing.
    void AddLine(int document, QVariant quantity, double euro, double vat, QVariant discount = {}, int product = 0,
                 QVariant ivk = {})
    {
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO faclijn (FL_FNR, FL_AMOUNT, FL_PRODUCT, FL_PRICE, FL_EURO, FL_VAT, "
                                            "FL_Discount, FL_PID, FL_IVK) VALUES (?, ?, 'x', ?, ?, ?, ?, ?, ?)"),
                             {document, quantity, euro, euro, vat, discount, product, ivk}));
    }

    // The query of the lines with its parameters, open.
    std::unique_ptr<TQuery> Open(const QStringList& lines, const QVariantMap& params = {})
    {
        auto query = std::make_unique<TQuery>();
        query->SetDatabase(db.get());
        query->SetSql(lines);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            query->ParamByName(it.key())->SetValue(it.value());
        // Uses EXPECT rather than ASSERT, so a failure prints the error and the SQL and the
        // unopened query is still returned.
        EXPECT_TRUE(query->Open()) << query->LastError().toStdString() << "\n" << lines.join('\n').toStdString();
        return query;
    }

    // Reads one field of every row as text, then returns to the first row so the query can be read
    // again.
    static QStringList Column(TQuery& query, const char* name)
    {
        QStringList values;
        for (query.First(); !query.Eof(); query.Next())
            values.append(query.FieldByName(QLatin1String(name))->AsString());
        query.First();
        return values;
    }

    // The rows of a list as the list window builds them: period, filter, sort column.
    std::unique_ptr<TQuery> List(int number, qint64 contact, ListPeriod period = ListPeriod::None, QDate from = {},
                                 QDate to = {}, bool vatInclusive = false)
    {
        QStringList lines = WithPeriod(ListQuery(*db, number, vatInclusive).lines, period);
        lines = WithFilter(lines, ListFilter(number));
        QVariantMap params;
        // Per-contact lists take the contact as parKLNR, and list 77 also as parFltCid. An expired
        // list needs only the day that the due dates are compared with.
        if (IsPerContactList(number))
            params.insert(QStringLiteral("parKLNR"), contact);
        if (number == 77)
            params.insert(QStringLiteral("parFltCid"), contact);
        if (period == ListPeriod::Period) {
            params.insert(QStringLiteral("parBDate"), from);
            params.insert(QStringLiteral("parEDate"), to);
        } else if (period == ListPeriod::Expired) {
            params.insert(QStringLiteral("parBDate"), from);
        }
        return Open(lines, params);
    }

    StoreFixture fx;
    std::unique_ptr<TDatabase> db;
};

// Each row ties a document choice and scope to a list number, back to its choice, to the template
// it prints with and to its window group. Detailed lists print with the one-contact template, so
// 90 and 94 both print with 70. Choice 2 adds 100 to the numbers of choice 0, so 70, 80 and 90
// become 170, 180 and 190.
TEST(DocListNumbers, ChoicesScopesTemplatesAndGroups)
{
    const struct
    {
        int choice, scope, number, templateNumber, group;
    } cases[] = {
        {0, lsOneContact, 70, 70, 70},    {0, lsSummarised, 80, 80, 80},    {0, lsDetailed, 90, 70, 90},
        {2, lsOneContact, 170, 70, 70},   {2, lsSummarised, 180, 80, 80},   {2, lsDetailed, 190, 70, 90},
        {3, lsOneContact, 74, 70, 74},    {3, lsSummarised, 84, 80, 80},    {3, lsDetailed, 94, 70, 74},
        {4, lsOneContact, 71, 70, 70},    {5, lsDetailed, 93, 70, 90},      {7, lsDetailed, 89, 89, 89},
        {13, lsSummarised, 85, 85, 85},   {14, lsDetailed, 194, 70, 74},    {14, lsOneContact, 174, 70, 74},
        {16, lsOneContact, 77, 77, 97},   {16, lsDetailed, 97, 77, 97},     {17, lsOneContact, 69, 69, 69},
        {19, lsSummarised, 178, 70, 70},  {21, lsOneContact, 101, 101, 101}, {22, lsDetailed, 102, 101, 102},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(ListNumberOf(c.choice, c.scope), c.number);
        EXPECT_EQ(ChoiceOfListNumber(c.number), c.choice);
        EXPECT_EQ(TemplateListNumber(c.number), c.templateNumber);
        EXPECT_EQ(ListWindowGroup(c.number), c.group);
    }
    EXPECT_EQ(ListNumberOf(1, lsOneContact), 0); // a separator
    EXPECT_EQ(TemplateListNumber(16), 6);
    EXPECT_EQ(ListWindowGroup(6), 16);
    EXPECT_EQ(ListWindowGroup(79), 70);
    // There are 23 choices, and index 1 is the empty separator.
    EXPECT_EQ(DocumentChoiceItems().size(), 23);
    EXPECT_TRUE(DocumentChoiceItems().at(1).isEmpty());
    // Choice 7 has a summarised list but no one-contact list. Choice 21 has no one-contact list,
    // and choice 16 has no summarised one.
    EXPECT_TRUE(ChoiceHasScope(7, lsSummarised));
    EXPECT_FALSE(ChoiceHasScope(7, lsOneContact));
    EXPECT_FALSE(ChoiceHasScope(21, lsOneContact));
    EXPECT_FALSE(ChoiceHasScope(16, lsSummarised));
    EXPECT_FALSE(ChoiceAllowsExpired(21));
    EXPECT_EQ(ListTitle(71), QStringLiteral("Facturen (Verkoop)"));
    EXPECT_EQ(ListTitle(178), QStringLiteral("Openstaande leveringbons"));
    EXPECT_EQ(ListTitle(71, QStringLiteral("Alfa"), QStringLiteral("01/01/2026"), QStringLiteral("31/12/2026")),
              QStringLiteral("Facturen (Verkoop) van Alfa voor de periode van 01/01/2026 tot 31/12/2026"));
    // A period that ends before it begins gets a message, while a single day is accepted.
    EXPECT_FALSE(PeriodError(QDate(2026, 2, 1), QDate(2026, 1, 1)).isEmpty());
    EXPECT_TRUE(PeriodError(QDate(2026, 1, 1), QDate(2026, 1, 1)).isEmpty());
}

// Worked net sums: list 70 gives 300 - 100 + 40 = 240, list 91 gives 300 + 200 + 250 + 1000 =
// 1750, and list 190 gives 1750 - 100 = 1650. The last field says whether the label ends in
// (Saldo).
TEST_F(DocListsTest, RowsOrderAndTotalsOfEachList)
{
    const ListTotalsContext context;
    const struct
    {
        int number;
        qint64 contact;
        QStringList numbers;
        double netEuro;
        bool saldo;
    } cases[] = {
        {70, 1001, {"F1", "C1", "L1"}, 240, true},       // a credit note counts against
        {71, 1001, {"F1"}, 300, false},
        {73, 1001, {"C1"}, 100, false},                  // one type: no minus sign
        {74, 1001, {"F1", "C1"}, 200, false},            // mixed: the sign stays
        {170, 1001, {"F1", "C1"}, 200, true},
        {178, 1001, {"L1"}, 40, false},
        {91, 0, {"F1", "F2", "F3", "F4"}, 1750, false},
        {190, 0, {"F1", "C1", "F2", "F4", "F3"}, 1650, true}, // by contact name, then F_ID
        {94, 0, {"F1", "C1"}, 200, false},
        {194, 0, {"A1"}, 50, false},
        {95, 0, {"A1"}, 50, false},
        {92, 0, {"O1"}, 80, false},
        {79, 1001, {}, 0, false},                        // no query: no rows
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        if (c.numbers.isEmpty()) {
            // A list without a query has no SQL lines, so nothing is opened.
            EXPECT_TRUE(ListQuery(*db, c.number, false).lines.isEmpty());
            continue;
        }
        auto query = List(c.number, c.contact);
        EXPECT_EQ(Column(*query, "F_FACNR"), c.numbers);
        const ListTotals totals = ComputeListTotals(*query, c.number, context);
        EXPECT_NEAR(totals.netEuro, c.netEuro, 1e-9);
        // Every document has coefficient 1.21, so the inclusive total is the net total times 1.21.
        EXPECT_NEAR(totals.incEuro, c.netEuro * 1.21, 1e-9);
        EXPECT_EQ(ListTotalsLabel(totals, c.number, context).endsWith(QStringLiteral("(Saldo)")), c.saldo);
    }
}

TEST_F(DocListsTest, NumberOrderedListsReadTheSameRowsAlongTheirIndex)
{
    // A supplier's number equal to a sales number, and one in lower case.
    ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO factuur (F_ID, F_FACNR, F_FACDATE, F_CID, F_TYPE, F_TOTVAL, F_TOTEURO) "
                                        "VALUES (9, 'F1', '2026-06-01', 1003, 4, 10, 10), (10, 'f0', '2026-06-02', 1003, 4, 5, 5)")));
    // Rows must come in the same order whether the engine sorts or reads along the index.
    // Uppercase numbers come before f0, and the two F1 documents are ordered by F_ID.
    const QStringList expected[] = {{"A1", "C1", "F1/1", "F1/9", "F2", "F3", "F4", "L1", "O1", "f0"},
                                    {"A1", "F1/9", "f0"}};
    const int numbers[] = {90, 95};
    const auto rows = [&](int number) {
        auto query = List(number, 0);
        QStringList seen;
        for (query->First(); !query->Eof(); query->Next()) {
            const QString facnr = query->FieldByName(QStringLiteral("F_FACNR"))->AsString();
            // F1 appears twice, so it is shown with its F_ID to tell the rows apart.
            seen << (facnr == QStringLiteral("F1") ? facnr + QLatin1Char('/') + query->FieldByName(QStringLiteral("F_ID"))->AsString()
                                                   : facnr);
        }
        return seen;
    };
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(rows(numbers[i]), expected[i]) << numbers[i];
    // The number-ordered lists share these index columns, and the other lists have none.
    const QStringList order = ListQuery(*db, 90, false).orderIndex;
    EXPECT_EQ(order, QStringList({"F_FACNR", "F_ID"}));
    for (const int number : {91, 92, 93, 95, 96, 98, 194})
        EXPECT_EQ(ListQuery(*db, number, false).orderIndex, order) << number;
    for (const int number : {70, 74, 81, 94, 190})
        EXPECT_TRUE(ListQuery(*db, number, false).orderIndex.isEmpty()) << number;
    // Once the index exists, the same two lists are read again.
    ASSERT_TRUE(EnsureOrderIndex(*db, QStringLiteral("factuur"), order));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(rows(numbers[i]), expected[i]) << numbers[i] << " along the index";
}

TEST_F(DocListsTest, MixedListKeepsACreditBalance)
{
    // An unpaid credit note larger than the unpaid invoice is a credit, not a debt.
    ASSERT_TRUE(db->Exec(QStringLiteral("UPDATE factuur SET F_TOTVAL = 500, F_TOTEURO = 500 WHERE F_ID = 2")));
    auto query = List(74, 1001);
    const ListTotals totals = ComputeListTotals(*query, 74, {});
    // 300 - 500 gives -200 net, and times 1.21 that is -242 due. The label must show that negative
    // inclusive amount.
    EXPECT_NEAR(totals.netEuro, -200, 1e-9);
    EXPECT_NEAR(totals.dueEuro, -242, 1e-9);
    const QString label = ListTotalsLabel(totals, 74, {});
    EXPECT_TRUE(label.contains(QStringLiteral("INCL:"))) << label.toStdString();
    EXPECT_TRUE(label.contains(FormatAmount(-242, 2))) << label.toStdString();
}

TEST_F(DocListsTest, PeriodIsOneConditionAndExpiredComparesTheDueDate)
{
    // The 190 query has three lines. A period adds one condition line, and adding it again still
    // leaves four.
    const QStringList plain = ListQuery(*db, 190, false).lines;
    ASSERT_EQ(plain.size(), 3);
    const QStringList once = WithPeriod(plain, ListPeriod::Period);
    EXPECT_EQ(once.size(), 4);
    EXPECT_EQ(WithPeriod(once, ListPeriod::Period), once); // a second time changes nothing
    EXPECT_EQ(WithPeriod(plain, ListPeriod::None), plain);

    // The end date is included: F2 of 1 March is in, while F3 of 5 March is out.
    auto query = List(190, 0, ListPeriod::Period, QDate(2026, 1, 1), QDate(2026, 3, 1));
    EXPECT_EQ(Column(*query, "F_FACNR"), QStringList({"F1", "C1", "F2"}));
    // Due dates are 30 days after the document.
    auto expired = List(190, 0, ListPeriod::Expired, QDate(2026, 3, 15));
    // Due before 15 March are F1 on 9 February, C1 on 3 March and F4 on 30 January 2026. F2 falls
    // due on 31 March and F3 on 4 April. The paid F4 is still listed.
    EXPECT_EQ(Column(*expired, "F_FACNR"), QStringList({"F1", "C1", "F4"}));
}

TEST_F(DocListsTest, SortColumnReplacesTheOrder)
{
    // Sorted descending by F_TOTEURO: 1000, 300, 250, 200.
    QStringList lines = WithSortColumn(ListQuery(*db, 91, false).lines, 91, QStringLiteral("F_TOTEURO"), true);
    lines = WithFilter(lines, ListFilter(91));
    auto query = Open(lines);
    EXPECT_EQ(Column(*query, "F_FACNR"), QStringList({"F4", "F1", "F3", "F2"}));
    // For 190 only the first key changes; F_ID still orders within a contact.
    const QStringList byDate = WithSortColumn(ListQuery(*db, 190, false).lines, 190, QStringLiteral("ComName"), true);
    EXPECT_TRUE(byDate.last().endsWith(QStringLiteral("ORDER BY \"ComName\" DESC, f.F_ID"))) << byDate.last().toStdString();
}

TEST_F(DocListsTest, SummarisedListsSumPerContactTypeAndCurrency)
{
    // Only invoices are summed, per contact in name order, so Alfa's sum is 300 without C1 or L1.
    auto query = List(81, 0);
    EXPECT_EQ(Column(*query, "ComName"), QStringList({"Alfa", "Beta", "Delta", "Gamma"}));
    EXPECT_EQ(Column(*query, "SUMEURO"), QStringList({"300", "200", "1000", "250"}));
    EXPECT_EQ(Column(*query, "Aantal"), QStringList({"1", "1", "1", "1"}));
    auto balance = List(180, 0);
    const ListTotals totals = ComputeListTotals(*balance, 180, {});
    // List 180 reaches the same 1650 as list 190.
    EXPECT_NEAR(totals.netEuro, 1650, 1e-9);
    EXPECT_TRUE(IsPieGraphList(180));
}

TEST_F(DocListsTest, VatInclusiveListsReadNetTotals)
{
    auto query = List(71, 1001, ListPeriod::None, {}, {}, true);
    // With vatInclusive the stored total counts as inclusive: F_TOTEURO becomes 300 / 1.21 and
    // totEurInc keeps 300.
    ASSERT_EQ(query->RecordCount(), 1);
    EXPECT_NEAR(query->FieldByName(QStringLiteral("F_TOTEURO"))->AsFloat(), 300 / 1.21, 1e-9);
    EXPECT_NEAR(query->FieldByName(QStringLiteral("totEurInc"))->AsFloat(), 300, 1e-9);
}

TEST_F(DocListsTest, PurchaseLinesListCountsEachDocumentOnce)
{
    AddLine(5, 1, 20, 21);
    AddLine(5, 1, 30, 21);
    auto query = List(85, 0);
    // There is one row per line, yet the document's 50 enters the total once, not twice.
    EXPECT_EQ(query->RecordCount(), 2);
    EXPECT_NEAR(ComputeListTotals(*query, 85, {}).netEuro, 50, 1e-9);
}

TEST_F(DocListsTest, ProductListsSumSoldQuantities)
{
    ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Products (P_ID, P_CODE, P_NAME) VALUES (501, 'A1', 'Lamp'), (502, 'B1', 'Kabel')")));
    AddLine(1, 2, 10, 21, {}, 501);
    AddLine(3, 3, 10, 21, {}, 501);
    AddLine(1, 1, 5, 21, {}, 502);
    AddLine(2, 1, 5, 21, {}, 502); // a credit note: not a sale
    auto sold = List(69, 0);
    EXPECT_EQ(Column(*sold, "P_CODE"), QStringList({"A1", "B1"}));
    // A1 sells 2 + 3 = 5 and B1 sells 1, since the credit note's line is not counted. The net is 2
    // x 10 + 3 x 10 + 5 = 55.
    EXPECT_EQ(Column(*sold, "TOTART"), QStringList({"5", "1"}));
    EXPECT_NEAR(ComputeListTotals(*sold, 69, {}).netEuro, 55, 1e-9);
    // The history of contact 1001 counts only invoice F1: 2 x 10 + 5 = 25.
    auto history = List(77, 1001);
    EXPECT_EQ(Column(*history, "P_CODE"), QStringList({"A1", "B1"}));
    EXPECT_NEAR(ComputeListTotals(*history, 77, {}).netEuro, 25, 1e-9);
}

TEST_F(DocListsTest, VatListingSumsOneVatNumberOnceAboveTheThreshold)
{
    ScratchListSettings settings; // 250, "BE"
    const ScratchListResult result = PrepareScratchList(*db, 89, QDate(2026, 1, 1), QDate(2026, 12, 31), settings);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    auto query = Open(result.query.lines);
    // Alfa and Beta share a VAT number: 300 - 100 + 200 = 400. Gamma's 250 is not above 250;
    // Delta is Dutch.
    ASSERT_EQ(query->RecordCount(), 1);
    EXPECT_NEAR(query->FieldByName(QStringLiteral("SUMEURO"))->AsFloat(), 400, 1e-9);
    // VATEUR is 21% of 400, which is 84.
    EXPECT_NEAR(query->FieldByName(QStringLiteral("VATEUR"))->AsFloat(), 84, 1e-9);
    // Six columns follow the contact columns.
    EXPECT_EQ(result.query.contactColumns, query->FieldCount() - 6);

    settings.vatThreshold = 100;
    const ScratchListResult lower = PrepareScratchList(*db, 89, QDate(2026, 1, 1), QDate(2026, 12, 31), settings);
    // With the threshold at 100, Gamma's 250 is listed too.
    EXPECT_EQ(Open(lower.query.lines)->RecordCount(), 2);
    settings.vatPrefix = QStringLiteral("nl");
    // The prefix matches regardless of case. Null dates leave the period open, so Delta's 2025
    // document counts.
    const ScratchListResult dutch = PrepareScratchList(*db, 89, QDate(), QDate(), settings);
    EXPECT_EQ(Column(*Open(dutch.query.lines), "ComName"), QStringList({"Delta"}));
    // Normalising uppercases the text and drops blanks and dots.
    EXPECT_EQ(NormalisedVatNumber(QStringLiteral("be 0123.456.789")), QStringLiteral("BE0123456789"));
}

TEST_F(DocListsTest, DayBooksMultiplyByTheRealQuantityAndNameOtherRates)
{
    AddLine(1, -2, 10, 21);        // a return: -20
    AddLine(1, 0, 99, 21);         // nothing sold
    AddLine(1, QVariant(), 5, 6); // no quantity: one
    AddLine(1, 1, 10, 0, 50);     // half off
    AddLine(1, 2, 1.5, 12);
    AddLine(1, 1, 7, 9);          // a rate the day book has no column for
    AddLine(2, 1, 100, 21);       // credit note
    AddLine(8, 1, 1000, 21);      // outside the period
    // A line's value is quantity times euro less the discount, placed in the column of its rate.
    // So -2 x 10 = -20, a null quantity counts as 1 and gives 5, 10 at half off gives 5, and 2 x
    // 1.5 gives 3. The credit note's 100 comes out negative. The 9% line appears only in the
    // notices.
    const ScratchListResult result = PrepareScratchList(*db, 101, QDate(2026, 1, 1), QDate(2026, 12, 31), {});
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.notices, QStringList({QStringLiteral("F1: ") + FormatFloat(9, 2) + QStringLiteral(" %")}));
    auto query = Open(result.query.lines);
    EXPECT_EQ(Column(*query, "F_FACNR"), QStringList({"F1", "C1"}));
    EXPECT_EQ(Column(*query, "T21"), QStringList({"-20", "-100"}));
    EXPECT_EQ(Column(*query, "T06"), QStringList({"5", "0"}));
    EXPECT_EQ(Column(*query, "T00"), QStringList({"5", "0"}));
    EXPECT_EQ(Column(*query, "T12"), QStringList({"3", "0"}));
    EXPECT_EQ(Column(*query, "FLX_VAT"), QStringList({"-1", "-1"}));
    const ListTotals totals = ComputeListTotals(*query, 101, {});
    // The 9% line's 7 is in no column and not in the net total.
    EXPECT_NEAR(totals.netEuro, 5 + 5 + 3 - 20 - 100, 1e-9);
    // bases[3] is the T21 column: -20 - 100.
    EXPECT_NEAR(totals.bases[3], -120, 1e-9);
    const QString label = ListTotalsLabel(totals, 101, {});
    // 6% of the base 5 is 0.30, and no part for 21% appears.
    EXPECT_TRUE(label.contains(QStringLiteral(" [6%]: ") + FormatAmount(0.3, 2, 0) + QStringLiteral(" EUR van ")))
        << label.toStdString();
    EXPECT_FALSE(label.contains(QStringLiteral("[21%]"))) << label.toStdString();
}

TEST_F(DocListsTest, DayBookColumnsAndOtherRatesOfSeveralDocuments)
{
    AddLine(4, 1, 10, 21);
    AddLine(4, 1, 3, 5);           // named
    AddLine(4, 1, 0, 7);           // no value: not named
    AddLine(1, 1, 2, 9);           // named, earlier document
    AddLine(3, 1, 8, 21);
    const ScratchListResult result = PrepareScratchList(*db, 101, QDate(2026, 1, 1), QDate(2026, 12, 31), {});
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // Notices follow the document order and name each rate per document. The 7% line with value 0
    // is not named.
    EXPECT_EQ(result.notices, QStringList({QStringLiteral("F1: ") + FormatFloat(9, 2) + QStringLiteral(" %"),
                                           QStringLiteral("F3: ") + FormatFloat(5, 2) + QStringLiteral(" %")}));
    auto query = Open(result.query.lines);
    // After the contact columns come the fixed columns, then one T column per rate in rate order.
    QStringList columns = query->FieldNames().mid(result.query.contactColumns);
    EXPECT_EQ(columns, QStringList({"F_ID", "F_FACNR", "F_FACDATE", "F_CID", "F_DISCOUNT", "F_FREE", "F_CURRENCY", "F_TYPE",
                                    "FLX_AMOUNT", "FLX_VAT", "T00", "T06", "T12", "T21"}));
    EXPECT_EQ(Column(*query, "F_FACNR"), QStringList({"F1", "F2", "F3"}));
    // Without such lines nothing is named.
    const ScratchListResult purchases = PrepareScratchList(*db, 102, QDate(2026, 1, 1), QDate(2026, 12, 31), {});
    ASSERT_TRUE(purchases.ok) << purchases.error.toStdString();
    EXPECT_TRUE(purchases.notices.isEmpty());
}

TEST_F(DocListsTest, VatInclusiveDayBookTakesTheVatOut)
{
    // 121 inclusive at 21% splits into a base of 100 and VAT of 21. Both dates on 5 March select
    // only F3.
    AddLine(4, 1, 121, 21);
    ScratchListSettings settings;
    settings.vatInclusive = true;
    const ScratchListResult result = PrepareScratchList(*db, 101, QDate(2026, 3, 5), QDate(2026, 3, 5), settings);
    ASSERT_TRUE(result.ok);
    auto query = Open(result.query.lines);
    ASSERT_EQ(query->RecordCount(), 1);
    EXPECT_NEAR(query->FieldByName(QStringLiteral("T21"))->AsFloat(), 100, 1e-9);
    EXPECT_NEAR(query->FieldByName(QStringLiteral("FLX_AMOUNT"))->AsFloat(), 21, 1e-9);
}

TEST_F(DocListsTest, PurchaseDayBookCountsDeductibleVat)
{
    // Deductible VAT is base times rate times coefficient. Here 2 x 50 = 100 at 21% with 0.5 gives
    // 10.5, and the 6% line with coefficient 0 adds nothing.
    ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO faclijn (FL_FNR, FL_AMOUNT, FL_EURO, FL_VAT, FL_Afkoef, FL_Afsoort) "
                                        "VALUES (5, 2, 50, 21, 0.5, 1), (5, 1, 10, 6, 0, 1)")));
    const ScratchListResult result = PrepareScratchList(*db, 102, QDate(), QDate(), {});
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    auto query = Open(result.query.lines);
    ASSERT_EQ(query->RecordCount(), 1);
    EXPECT_NEAR(query->FieldByName(QStringLiteral("T21"))->AsFloat(), 100, 1e-9);
    EXPECT_NEAR(query->FieldByName(QStringLiteral("FLX_AFKOEF"))->AsFloat(), 10.5, 1e-9);
}

TEST_F(DocListsTest, TurnoverHasARowForEveryGroup)
{
    // Only invoices and credit notes count, so 2026 gives 300 - 100 + 200 + 250 = 650 without A1,
    // O1 and L1. Every day, week, month or year in the range gets a row, with 0 when it is empty.
    const struct
    {
        TurnoverGrouping grouping;
        QDate from, to;
        QStringList labels;
        QStringList sums;
    } cases[] = {
        {TurnoverGrouping::Day, {2026, 1, 9}, {2026, 1, 11},
         {DateTextOf({2026, 1, 9}), DateTextOf({2026, 1, 10}), DateTextOf({2026, 1, 11})}, {"0", "300", "0"}},
        // Across New Year: the last days of 2025 and the first of 2026 share a Monday.
        {TurnoverGrouping::Week, {2025, 12, 31}, {2026, 1, 12}, {"53-2025", "1-2026", "2-2026", "3-2026"},
         {"1000", "0", "300", "0"}},
        {TurnoverGrouping::Month, {2026, 1, 1}, {2026, 3, 31},
         {MonthName(1).left(3) + "-2026", MonthName(2).left(3) + "-2026", MonthName(3).left(3) + "-2026"},
         {"300", "-100", "450"}},
        {TurnoverGrouping::Year, {2025, 6, 1}, {2026, 12, 31}, {"2025", "2026"}, {"1000", "650"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.grouping));
        QString error;
        // FillTurnover runs before each read of TurnoverQuery.
        ASSERT_TRUE(FillTurnover(*db, c.from, c.to, c.grouping, false, &error)) << error.toStdString();
        auto query = Open(TurnoverQuery(false));
        EXPECT_EQ(Column(*query, "label"), c.labels);
        EXPECT_EQ(Column(*query, "SUMEURO"), c.sums);
    }
    // A week starting on a Wednesday is dated on the Monday before.
    ASSERT_TRUE(FillTurnover(*db, QDate(2026, 1, 7), QDate(2026, 1, 8), TurnoverGrouping::Week, false));
    auto week = Open(TurnoverQuery(false));
    EXPECT_EQ(week->FieldByName(QStringLiteral("F_FACDATE"))->AsDate(), QDate(2026, 1, 5));
    // The query with USD as par1 finds nothing, since every document is in EUR.
    auto euro = Open(TurnoverQuery(true), {{QStringLiteral("par1"), QStringLiteral("USD")}});
    EXPECT_EQ(euro->RecordCount(), 0);
}

TEST_F(DocListsTest, PeriodSummarySumsQuantitiesWithinThePeriod)
{
    AddLine(1, 2, 3.5, 21, {}, -10, 1.25); // two contributions of 3.50, IVK 1.25 each
    AddLine(2, 1, 3.5, 21, {}, -10, 1.25); // a credit note gives one back
    AddLine(8, 5, 3.5, 21, {}, -10, 1.25); // last year
    PeriodSummary summary;
    // Invoices F1, F2 and F3 make 750. The credit note gives one contribution back, so recupel is
    // 7 - 3.5 = 3.5 and IVK is 2.5 - 1.25 = 1.25. Document 8 falls outside the period.
    ASSERT_TRUE(ComputePeriodSummary(*db, QDate(2026, 1, 1), QDate(2026, 12, 31), false, &summary));
    EXPECT_NEAR(summary.invoices.sumEuro, 750, 1e-9);
    EXPECT_NEAR(summary.invoices.sumEuroInc, 750 * 1.21, 1e-9);
    EXPECT_NEAR(summary.creditNotes.sumEuro, 100, 1e-9);
    EXPECT_NEAR(summary.purchases.sumEuro, 50, 1e-9);
    EXPECT_NEAR(summary.recupel, 3.5, 1e-9);
    EXPECT_NEAR(summary.ivk, 1.25, 1e-9);
    // In inclusive mode every sum is divided by 1.21.
    ASSERT_TRUE(ComputePeriodSummary(*db, QDate(2026, 1, 1), QDate(2026, 12, 31), true, &summary));
    EXPECT_NEAR(summary.recupel, 3.5 / 1.21, 1e-9);
    EXPECT_NEAR(summary.invoices.sumEuro, 750 / 1.21, 1e-9);
    const QStringList lines = PeriodSummaryLines(summary, "01/01/2026", "31/12/2026", 1, "EUR", true);
    EXPECT_TRUE(lines.contains(QStringLiteral("IVK bedrag")));
}

TEST_F(DocListsTest, HidingAYearKeepsItsCopyAndRestoringBringsItBack)
{
    AddLine(8, 1, 1000, 21);
    AddLine(8, 2, 5, 6);
    AddLine(1, 1, 300, 21);
    // The Clean-Up folders named old and 12345 are not taken as years, so the year list below
    // still has two entries.
    QDir().mkpath(fx.folder() + QStringLiteral("Clean-Up/old")); // not a year
    QDir().mkpath(fx.folder() + QStringLiteral("Clean-Up/12345"));
    QStringList zipped;
    YearMove move;
    move.administrationFolder = fx.folder();
    move.backupFolder = fx.dataFolder() + QStringLiteral("backup/Test/");
    move.currentYear = 2026;
    // Records the archive name and copies the database file in its place, so the later restore has
    // an archive to read.
    move.zip = [&zipped](const QString& archive, const QString& folder, QString*) {
        zipped << archive;
        return QFile::copy(folder + QStringLiteral("/Factuur.sqlite"), archive);
    };

    QString error;
    // Hiding the current year is refused.
    EXPECT_FALSE(HideInvoiceYear(*db, 2026, move, &error));
    EXPECT_EQ(error, QStringLiteral("Huidig jaar kan niet verborgen worden!"));

    // A zip that fails: nothing live goes and no year file stays.
    const ZipFolder zip = move.zip;
    move.zip = [](const QString&, const QString&, QString* reason) {
        *reason = QStringLiteral("disk full");
        return false;
    };
    EXPECT_FALSE(HideInvoiceYear(*db, 2025, move, &error));
    EXPECT_EQ(error, QStringLiteral("disk full"));
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT COUNT(*) FROM factuur")).toInt(), 8);
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT COUNT(*) FROM faclijn")).toInt(), 3);
    EXPECT_FALSE(QFile::exists(HiddenYearFile(fx.folder(), 2025)));

    move.zip = zip;
    // The archive is written to the backup folder as 2025.zip. Document 8 and its two lines leave,
    // leaving 7 documents and 1 line, and a year file marks 2025 as hidden.
    ASSERT_TRUE(HideInvoiceYear(*db, 2025, move, &error)) << error.toStdString();
    EXPECT_EQ(zipped, QStringList({move.backupFolder + QStringLiteral("2025.zip")}));
    EXPECT_TRUE(QFile::exists(HiddenYearFile(fx.folder(), 2025)));
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT COUNT(*) FROM factuur")).toInt(), 7);
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT COUNT(*) FROM faclijn")).toInt(), 1);
    const QList<InvoiceYear> years = InvoiceYears(*db, fx.folder());
    ASSERT_EQ(years.size(), 2);
    EXPECT_EQ(years.at(0).year, 2025);
    EXPECT_TRUE(years.at(0).hidden);
    EXPECT_EQ(years.at(1).year, 2026);
    EXPECT_FALSE(years.at(1).hidden);

    // A document of 2025 made meanwhile blocks the restore.
    ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO factuur (F_ID, F_FACNR, F_FACDATE, F_TYPE) VALUES (50, 'X1', '2025-06-01', 1)")));
    // Restoring is refused while the live data holds a 2025 document.
    EXPECT_FALSE(RestoreInvoiceYear(*db, 2025, move, &error));
    EXPECT_EQ(error, QStringLiteral("Facturatie jaar 2025 bestaat al in huidige database en kan niet teogevoegd worden!"));
    ASSERT_TRUE(db->Exec(QStringLiteral("DELETE FROM factuur WHERE F_ID = 50")));

    // Restoring brings back document 8 with its number and both lines, and removes the year file.
    ASSERT_TRUE(RestoreInvoiceYear(*db, 2025, move, &error)) << error.toStdString();
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT COUNT(*) FROM factuur")).toInt(), 8);
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT COUNT(*) FROM faclijn")).toInt(), 3);
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT F_FACNR FROM factuur WHERE F_ID = 8")).toString(), QStringLiteral("F4"));
    EXPECT_FALSE(QFile::exists(HiddenYearFile(fx.folder(), 2025)));
    EXPECT_EQ(InvoiceYears(*db, fx.folder()).size(), 2);
}

TEST_F(DocListsTest, GraphValuesPerDateContactOrLabel)
{
    auto detail = List(170, 1001);
    // Bars per document date hold unsigned totals, so credit note C1 shows 100. The total text
    // passed in follows a fixed prefix.
    const GraphData bars = GraphDataOfList(*detail, 170, QStringLiteral("t"), QStringLiteral("EXCL: 200"));
    EXPECT_FALSE(bars.pie);
    EXPECT_EQ(bars.labels, QStringList({DateTextOf({2026, 1, 10}), DateTextOf({2026, 2, 1})}));
    EXPECT_EQ(bars.values, QList<double>({300, 100}));
    EXPECT_EQ(bars.total, QStringLiteral("Totaal: EXCL: 200"));

    auto summed = List(81, 0);
    // A summed list gives a pie of contact names, and with no total text none is shown.
    const GraphData pie = GraphDataOfList(*summed, 81, QStringLiteral("t"), QString());
    EXPECT_TRUE(pie.pie);
    EXPECT_EQ(pie.labels, QStringList({"Alfa", "Beta", "Delta", "Gamma"}));
    EXPECT_EQ(pie.values, QList<double>({300, 200, 1000, 250}));
    EXPECT_TRUE(pie.total.isEmpty());

    ASSERT_TRUE(FillTurnover(*db, QDate(2026, 1, 1), QDate(2026, 3, 31), TurnoverGrouping::Month, false));
    auto turnover = Open(TurnoverQuery(false));
    const GraphData months = GraphDataOfTurnover(*turnover, QStringLiteral("t"), QStringLiteral("x"));
    // Turnover keeps signs, so February's -100 stays negative.
    EXPECT_EQ(months.values, QList<double>({300, -100, 450}));
    // Converted with rate 40.3399 and 0 decimals, the text ends with the currency code.
    EXPECT_TRUE(TurnoverTotalText(650, 40.3399, 0, QStringLiteral("BEF")).endsWith(QStringLiteral(" BEF)")));
    EXPECT_EQ(TurnoverTitle(TurnoverGrouping::Week, "a", "b", QString()),
              QStringLiteral("Omzet per week voor de periode van a tot en met b in EUR"));
}

} // namespace

// Zero and negative values never become slices, as the missing C3 shows. When there are at most
// largest + 1 positive values, all of them stay in row order. Otherwise the largest stay in row
// order and the rest become one Overige slice, here 1 + 3 + 2 = 6.
TEST(GraphSlices, SmallSlicesBecomeOneOtherSliceKeepingTheWhole)
{
    const auto data = [](const QList<double>& values) {
        GraphData graph;
        for (qsizetype i = 0; i < values.size(); ++i) {
            graph.labels << QStringLiteral("C%1").arg(i);
            graph.values << values.at(i);
        }
        return graph;
    };
    // Few contacts: every positive one, in the rows' order; a credit is left out.
    PieSlices few = PieSlicesOf(data({5, -3, 7, 0, 1}), 2);
    EXPECT_EQ(few.labels, QStringList({"C0", "C2", "C4"}));
    EXPECT_EQ(few.values, QList<double>({5, 7, 1}));

    const struct
    {
        QList<double> values;
        int largest;
        QStringList labels;
        QList<double> slices;
    } cases[] = {
        // One more than fits: the two largest (in row order), the rest together.
        {{1, 9, 3, 8, 2}, 2, {"C1", "C3", "Overige"}, {9, 8, 6}},
        // Ties: the earlier row stays.
        {{4, 4, 4, 4}, 2, {"C0", "C1", "Overige"}, {4, 4, 8}},
        // Negative values count neither as slice nor in "Overige".
        {{-50, 10, 1, 20, 2, 30}, 3, {"C1", "C3", "C5", "Overige"}, {10, 20, 30, 3}},
    };
    for (const auto& c : cases) {
        const PieSlices slices = PieSlicesOf(data(c.values), c.largest);
        EXPECT_EQ(slices.labels, c.labels);
        EXPECT_EQ(slices.values, c.slices);
    }
    // Thousands of contacts: thirteen slices and the same total.
    QList<double> many;
    double whole = 0;
    for (int i = 0; i < 3000; ++i) {
        many << (i % 97) * 10.5 + 1;
        whole += many.last();
    }
    // Without a count, the default keeps 12 largest slices plus the rest.
    const PieSlices grouped = PieSlicesOf(data(many));
    ASSERT_EQ(grouped.values.size(), 13);
    EXPECT_EQ(grouped.labels.last(), Translate(NL("Overige")));
    double sum = 0;
    for (const double v : grouped.values)
        sum += v;
    EXPECT_NEAR(sum, whole, 1e-6);
}

// Labels are spaced by the count divided by the room, rounded up. So 13 in 12 steps by 2, and 53
// in 10 steps by 6, giving 0 to 48. With room for all, every index shows, and with room 0 only the
// first does.
TEST(GraphAxis, LabelsAreSpreadEvenlyOverWhatFits)
{
    const struct
    {
        qsizetype count;
        int room;
        QList<int> positions;
    } cases[] = {
        {0, 10, {}},
        {5, 10, {0, 1, 2, 3, 4}},
        {12, 12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {13, 12, {0, 2, 4, 6, 8, 10, 12}},
        {53, 10, {0, 6, 12, 18, 24, 30, 36, 42, 48}},
        {365, 0, {0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AxisLabelPositions(c.count, c.room), c.positions) << c.count << " in " << c.room;
    EXPECT_LE(AxisLabelPositions(365, 14).size(), 14);
}
