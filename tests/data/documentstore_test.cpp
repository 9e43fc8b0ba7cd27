/*
 * Tests how DocumentBinder and SqlDocumentStore save a TFactuur's lines and totals into faclijn
 * and factuur and read them back. SetUp writes a rate file, with the US dollar rate set per test,
 * and two documents: 1 in euro and 2 in US dollars. Open builds the administration, engine, store
 * and binder with the chosen VAT and contribution settings, and Go moves the document table, which
 * the binder follows. Stored reads lines back through a separate connection, so the checks see
 * only what was committed.
 */
#include "store_fixture.h"

#include "data/administration.h"
#include "data/auditlog.h"
#include "data/dm.h"
#include "data/documentbinder.h"
#include "data/documentstore_sql.h"
#include "documents/factuur.h"
#include "foundation/numbers.h"
#include "foundation/textfile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

namespace {

QString Dec(const char* text)
{
    // Test figures are written with '.', and swapping in the locale's separator makes them parse
    // as a user would type them, e.g. "-0.125" becomes "-0,125" under a comma separator.
    return QString::fromUtf8(text).replace(QLatin1Char('.'), DecimalSeparator());
}

void WriteRates(const QString& dataFolder, const char* usdRate)
{
    QFile file(dataFolder + QStringLiteral("EuroConvert.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Rewrites the rate file; between runs only the USD rate changes.
    file.write(QByteArray("EUR|1|2|\r\nBEF|40,3399|0|\r\nUSD|") + usdRate + "|2|\r\n");
}

// One stored line as the table holds it.
struct StoredLine
{
    qint64 id = 0;
    // QVariants, so a null column can be told apart from zero or an empty string.
    QVariant amount, product, price, vat;
};

// An administration with two documents (1 in euro, 2 in US dollars), opened as the program
// opens it, with the engine bound to its document table and the documents module shown.
class DocumentStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fixture.MakeAdministration();
        WriteRates(fixture.dataFolder(), "1,2");
        const char* insert = "INSERT INTO factuur (F_ID, F_FACNR, F_FACDATE, F_CID, F_CURRENCY, F_PAYED, F_LOCKED, "
                             "F_DISCOUNT, F_TOTVAL, F_TOTEURO, F_TYPE, F_VATCOEF, F_PREPAYED) "
                             "VALUES (?, ?, '2026-12-01', 1, ?, 0, 0, 0, 0, 0, 1, 1, 0)";
        fixture.Exec(QString::fromLatin1(insert), {1, QStringLiteral("F1"), QStringLiteral("EUR")});
        fixture.Exec(QString::fromLatin1(insert), {2, QStringLiteral("F2"), QStringLiteral("USD")});
    }

    void TearDown() override
    {
        binder.reset();
        factuur.reset();
        store.reset();
        administration.reset();
    }

    // Tears everything down in dependency order and builds it again, so a second call in one test
    // starts a new run that rereads the rate file and the table's columns.
    void Open(bool vatInclusive, bool useContribution = false)
    {
        binder.reset();
        factuur.reset();
        store.reset();
        administration.reset();
        administration = std::make_unique<TAdministration>(fixture.folder(), QStringLiteral("Test"), &dm);
        ASSERT_EQ(administration->Status(), asOpen) << administration->StatusReason().toStdString();
        FactuurSetup setup;
        setup.options.USEIVK = useContribution;
        setup.options.GROEPIFSAME = false;
        setup.currencyFolder = fixture.dataFolder();
        setup.mainCurrency = QStringLiteral("EUR");
        setup.alternativeCurrency = QStringLiteral("EUR");
        setup.vatInclusive = vatInclusive;
        const NoticeSink sink = [this](const QString& text) { notices << text; };
        factuur = std::make_unique<TFactuur>(nullptr, setup, sink);
        store = std::make_unique<SqlDocumentStore>(dm);
        binder = std::make_unique<DocumentBinder>(dm, *factuur, *store, sink);
        binder->SetDocumentsShown(true);
    }

    // FindKey moves the document table; while documents are shown, the binder loads that document
    // into the engine.
    void Go(int documentId) { ASSERT_TRUE(dm.TabFact->FindKey(documentId)) << dm.TabFact->LastError().toStdString(); }

    void Type(int line, int field, const char* text) { factuur->ApplyCellEdit(field, Dec(text), line); }

    // Fills line `line` (from 1) with a quantity, a description and a price typed in the
    // price column of the administration.
    void Fill(int line, const char* quantity, const char* description, const char* price, bool vatInclusive)
    {
        Type(line, LF_DESCRIPTION, description);
        // A VAT-inclusive administration takes prices in the gross column, any other in the net
        // column.
        Type(line, vatInclusive ? LF_GROSS : LF_NET, price);
        Type(line, LF_QUANTITY, quantity);
        // Typing into the last line adds a new empty line after it, so the next Fill has a line to
        // type into.
        if (factuur->LineCount() == line)
            factuur->AppendEmptyLine();
    }

    // Reads each column with LIMIT 1 OFFSET i in FL_ID order, so the list follows identifier
    // order. It uses its own connection.
    QList<StoredLine> Stored(int documentId) const
    {
        auto db = fixture.OpenDatabase();
        QList<StoredLine> lines;
        const QVariant count = db->Scalar(QStringLiteral("SELECT COUNT(*) FROM faclijn WHERE FL_FNR = ?"), {documentId});
        for (int i = 0; i < count.toInt(); ++i) {
            const QString select = QStringLiteral("SELECT %1 FROM faclijn WHERE FL_FNR = ? ORDER BY FL_ID LIMIT 1 OFFSET ?");
            const auto value = [&](const char* column) {
                return db->Scalar(select.arg(QString::fromLatin1(column)), {documentId, i});
            };
            lines.append({value("FL_ID").toLongLong(), value("FL_AMOUNT"), value("FL_PRODUCT"), value("FL_PRICE"),
                          value("FL_VAT")});
        }
        return lines;
    }

    double Total(int documentId, const char* column) const
    {
        return fixture.Scalar(QStringLiteral("SELECT %1 FROM factuur WHERE F_ID = ?").arg(QString::fromLatin1(column)),
                              {documentId})
            .toDouble();
    }

    StoreFixture fixture;
    Tdm dm;
    std::unique_ptr<TAdministration> administration;
    std::unique_ptr<TFactuur> factuur;
    std::unique_ptr<SqlDocumentStore> store;
    std::unique_ptr<DocumentBinder> binder;
    QStringList notices;
};

struct RoundTripCase
{
    bool vatInclusive;
    const char* price;          // typed in the administration's price column
    double storedPrice;         // FL_PRICE of the 10.00 net line
    double totval;              // net, or VAT-inclusive in a VAT-inclusive administration
};

class DocumentRoundTrip : public DocumentStoreTest, public ::testing::WithParamInterface<RoundTripCase>
{
};

// Saves 2 Widget, an inserted empty line, Service with its quantity cleared, and −0.125 Return.
// They are stored as four rows in order, and the trailing empty lines are dropped. After a visit
// to document 2, the reload shows the four lines plus one trailing empty line, with quantities in
// four decimals and the same totals as before the save.
TEST_P(DocumentRoundTrip, SavedLinesComeBackInOrderWithTheirTotals)
{
    const RoundTripCase c = GetParam();
    Open(c.vatInclusive);
    Go(1);
    ASSERT_EQ(factuur->Header().F_ID, 1);
    Fill(1, "2", "Widget", c.price, c.vatInclusive);
    Fill(2, "1", "Service", c.price, c.vatInclusive);
    Type(2, LF_QUANTITY, "");                     // no quantity: counts as 1, stored as null
    Fill(3, "-0.125", "Return", c.price, c.vatInclusive);
    ASSERT_TRUE(factuur->InsertEmptyLine(1));     // an empty line between filled ones is kept
    factuur->AppendEmptyLine();                    // trailing empty lines are not
    factuur->AppendEmptyLine();
    const DocumentTotals before = factuur->Totals();
    ASSERT_TRUE(factuur->SaveLines()) << notices.join(u'\n').toStdString();
    EXPECT_EQ(factuur->State(), TFactuur::Browse);
    EXPECT_FALSE(dm.TabFact->State() == TDataSetState::Edit);

    const QList<StoredLine> lines = Stored(1);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0].product.toString(), QStringLiteral("Widget"));
    EXPECT_DOUBLE_EQ(lines[0].amount.toDouble(), 2.0);
    EXPECT_NEAR(lines[0].price.toDouble(), c.storedPrice, 1e-9);
    EXPECT_DOUBLE_EQ(lines[0].vat.toDouble(), 21.0);
    EXPECT_TRUE(lines[1].product.isNull());
    EXPECT_TRUE(lines[1].price.isNull());
    EXPECT_EQ(lines[2].product.toString(), QStringLiteral("Service"));
    EXPECT_TRUE(lines[2].amount.isNull());
    EXPECT_DOUBLE_EQ(lines[3].amount.toDouble(), -0.125);
    for (int i = 1; i < lines.size(); ++i)
        EXPECT_GT(lines[i].id, lines[i - 1].id);
    // F_TOTEURO equals F_TOTVAL because document 1 is in euro.
    EXPECT_NEAR(Total(1, "F_TOTVAL"), c.totval, 1e-9);
    EXPECT_NEAR(Total(1, "F_TOTEURO"), c.totval, 1e-9);
    // F_VATCOEF stores gross over net, about 1.21 for these 21 % lines.
    EXPECT_NEAR(Total(1, "F_VATCOEF"), before.gross / before.net, 1e-12);

    // Away and back: the lines are read again from the table.
    Go(2);
    EXPECT_EQ(factuur->Header().F_ID, 2);
    Go(1);
    ASSERT_EQ(factuur->LineCount(), 5);
    EXPECT_EQ(factuur->Line(0).Field(LF_DESCRIPTION), QStringLiteral("Widget"));
    EXPECT_TRUE(factuur->Line(1).CountsAsEmptyForSaving());
    EXPECT_TRUE(factuur->Line(2).Field(LF_QUANTITY).isEmpty());
    EXPECT_EQ(factuur->Line(3).Field(LF_QUANTITY), Dec("-0.1250"));
    EXPECT_TRUE(factuur->Line(4).IsEmptyLine());
    EXPECT_DOUBLE_EQ(factuur->Totals().net, before.net);
    EXPECT_DOUBLE_EQ(factuur->Totals().gross, before.gross);
    EXPECT_DOUBLE_EQ(factuur->Totals().quantity, before.quantity);
}

// 2 + 1 + (-0.125) = 2.875 units of 10.00 net at 21 %: 28.75 net, 34.79 with VAT (6.04).
INSTANTIATE_TEST_SUITE_P(Administrations, DocumentRoundTrip,
                         ::testing::Values(RoundTripCase{false, "10", 10.0, 28.75},
                                           RoundTripCase{true, "12.10", 12.10, 34.79}));

// Document 2 is in US dollars at 1.2 to the euro: 3 × 40 = 120 goes into F_TOTVAL and 120 / 1.2 =
// 100 into F_TOTEURO. After the rate becomes 1.5, the reload still shows 100, not 120 / 1.5 = 80,
// and saving again keeps both totals.
TEST_F(DocumentStoreTest, ForeignDocumentKeepsItsStoredConversionAfterTheRateChanged)
{
    Open(false);
    Go(2);
    Fill(1, "3", "Gadget", "40", false);
    ASSERT_TRUE(factuur->SaveLines());
    EXPECT_NEAR(Total(2, "F_TOTVAL"), 120.0, 1e-9);
    EXPECT_NEAR(Total(2, "F_TOTEURO"), 100.0, 1e-9);

    WriteRates(fixture.dataFolder(), "1,5");
    Open(false);   // a new run reads the changed rate
    Go(2);
    EXPECT_NEAR(factuur->Totals().netEuro, 100.0, 1e-9);
    // Saving the unchanged lines stores the same totals.
    ASSERT_TRUE(factuur->SetEditState(TFactuur::Edit));
    ASSERT_TRUE(factuur->SaveLines());
    EXPECT_NEAR(Total(2, "F_TOTVAL"), 120.0, 1e-9);
    EXPECT_NEAR(Total(2, "F_TOTEURO"), 100.0, 1e-9);
}

struct FaultCase
{
    const char* what;
    const char* trigger;
    const char* reason;
};

class DocumentSaveFault : public DocumentStoreTest, public ::testing::WithParamInterface<FaultCase>
{
};

TEST_P(DocumentSaveFault, RollsEverythingBackAndKeepsTheUsersLines)
{
    Open(false);
    Go(1);
    Fill(1, "1", "Old one", "10", false);
    Fill(2, "1", "Old two", "20", false);
    ASSERT_TRUE(factuur->SaveLines());
    const QList<StoredLine> old = Stored(1);
    ASSERT_EQ(old.size(), 2);
    ASSERT_NEAR(Total(1, "F_TOTVAL"), 30.0, 1e-9);

    const QString audit = AuditLogFile(fixture.folder(), QStringLiteral("faclijn"));
    const QStringList auditBefore = LoadTextLines(audit);
    // Creates this case's trigger, named fault, which the end of the test drops.
    fixture.Exec(QString::fromLatin1(GetParam().trigger));
    Type(1, LF_NET, "15");
    Fill(3, "2", "New three", "5", false);
    notices.clear();
    EXPECT_FALSE(factuur->SaveLines());
    // Not even the lines' audit log kept what was written before the fault.
    EXPECT_EQ(LoadTextLines(audit), auditBefore);

    // Nothing of the save landed.
    const QList<StoredLine> now = Stored(1);
    ASSERT_EQ(now.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(now[i].id, old[i].id);
        EXPECT_EQ(now[i].price, old[i].price);
    }
    EXPECT_NEAR(Total(1, "F_TOTVAL"), 30.0, 1e-9);
    // dm's open document row shows the old total as well.
    EXPECT_NEAR(dm.TabFact->FieldByName(QStringLiteral("F_TOTVAL"))->AsFloat(), 30.0, 1e-9);
    // The user was told why, and the document is still being edited with the typed lines.
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_TRUE(notices.last().contains(QString::fromLatin1(GetParam().reason))) << notices.last().toStdString();
    EXPECT_EQ(factuur->State(), TFactuur::Edit);
    EXPECT_EQ(factuur->Line(0).Field(LF_NET), Dec("15"));
    EXPECT_EQ(factuur->Line(2).Field(LF_DESCRIPTION), QStringLiteral("New three"));

    // Moving to another document would leave the lines behind: the move is refused.
    EXPECT_FALSE(dm.TabFact->FindKey(2));
    EXPECT_EQ(dm.TabFact->FieldByName(QStringLiteral("F_ID"))->AsInteger(), 1);
    EXPECT_EQ(factuur->State(), TFactuur::Edit);

    // Once the fault is gone the same lines are saved.
    fixture.Exec(QStringLiteral("DROP TRIGGER fault"));
    ASSERT_TRUE(factuur->SaveLines()) << notices.join(u'\n').toStdString();
    EXPECT_EQ(Stored(1).size(), 3);
    EXPECT_NEAR(Total(1, "F_TOTVAL"), 45.0, 1e-9);
}

// Two faults: the first refuses an insert made while the document holds exactly one line; the
// second refuses any header update.
INSTANTIATE_TEST_SUITE_P(
    Faults, DocumentSaveFault,
    ::testing::Values(
        FaultCase{"second line",
                  "CREATE TRIGGER fault BEFORE INSERT ON faclijn "
                  "WHEN (SELECT COUNT(*) FROM faclijn WHERE FL_FNR = NEW.FL_FNR) = 1 "
                  "BEGIN SELECT RAISE(ABORT, 'second line refused'); END",
                  "second line refused"},
        FaultCase{"header", "CREATE TRIGGER fault BEFORE UPDATE ON factuur BEGIN SELECT RAISE(ABORT, 'header refused'); END",
                  "header refused"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) {
        // The first letter of what tells the two cases apart.
        return std::string(info.param.what[0] == 's' ? "SecondLine" : "Header");
    });

// Each log line is a time stamp, '|' and the AuditRecordText of the stored row. A '|' inside a
// description appears as "\p", as the check on the first logged line expects.
TEST_F(DocumentStoreTest, SavedLinesGoToTheLinesAuditLogAsThePostedLinesDo)
{
    Open(false);
    Go(1);
    Fill(1, "2", "Widget | large", "10", false);
    Fill(2, "-0.5", "Back\\slash", "2.5", false);
    ASSERT_TRUE(factuur->SaveLines()) << notices.join(u'\n').toStdString();
    const QString audit = AuditLogFile(fixture.folder(), QStringLiteral("faclijn"));
    const QStringList logged = LoadTextLines(audit);
    const QList<StoredLine> stored = Stored(1);
    ASSERT_EQ(stored.size(), 2);
    ASSERT_EQ(logged.size(), 2);

    // Each line exactly as the record rules log a line stored through a table of faclijn.
    TTable lines;
    lines.SetDatabase(dm.Database());
    lines.SetTableName(QStringLiteral("faclijn"));
    ASSERT_TRUE(lines.Open());
    const QRegularExpression stamp(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\\|"));
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(lines.Locate(QStringLiteral("FL_ID"), stored[i].id));
        EXPECT_TRUE(stamp.match(logged[i]).hasMatch()) << logged[i].toStdString();
        EXPECT_EQ(logged[i].mid(logged[i].indexOf(u'|')), AuditRecordText(lines)) << i;
    }
    EXPECT_TRUE(logged[0].contains(QStringLiteral("Widget \\p large")));

    // A line posted through TabFL joins the same log in the same form.
    TTable& tabFL = *dm.TabFL;
    if (!tabFL.Active()) {
        ASSERT_TRUE(tabFL.Open());
    }
    ASSERT_TRUE(tabFL.Append());
    ASSERT_TRUE(tabFL.FieldByName(QStringLiteral("FL_FNR"))->SetValue(2));
    ASSERT_TRUE(tabFL.FieldByName(QStringLiteral("FL_PRODUCT"))->SetValue(QStringLiteral("Posted")));
    ASSERT_TRUE(tabFL.Post()) << tabFL.LastError().toStdString();
    ASSERT_EQ(LoadTextLines(audit).size(), 3);
    // The row posted through TabFL matches the last state in the log.
    EXPECT_EQ(LastAuditState(audit), AuditRecordText(tabFL));
}

// BEGIN IMMEDIATE takes the write lock on the other connection. With the short busy timeout the
// save fails with the expected notice and keeps the typed line in Edit; after the ROLLBACK the
// same save goes through.
TEST_F(DocumentStoreTest, AnotherSessionWritingKeepsTheLinesInEditState)
{
    Open(false);
    Go(1);
    Fill(1, "1", "Chair", "10", false);
    dm.Database()->SetBusyTimeout(20);
    auto other = fixture.OpenDatabase();
    ASSERT_TRUE(other->Exec(QStringLiteral("BEGIN IMMEDIATE")));
    notices.clear();
    EXPECT_FALSE(factuur->SaveLines());
    EXPECT_EQ(factuur->State(), TFactuur::Edit);
    EXPECT_EQ(factuur->Line(0).Field(LF_DESCRIPTION), QStringLiteral("Chair"));
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_TRUE(notices.last().contains(QStringLiteral("andere sessie"))) << notices.last().toStdString();
    ASSERT_TRUE(other->Exec(QStringLiteral("ROLLBACK")));
    ASSERT_TRUE(factuur->SaveLines());
    EXPECT_EQ(Stored(1).size(), 1);
}

// After both lines are deleted, saving stores no rows, a zero total and a VAT coefficient of 1,
// since there is no net to divide by. The reload shows a single empty line.
TEST_F(DocumentStoreTest, DeletingEveryLineOfAStoredDocumentIsSaved)
{
    Open(false);
    Go(1);
    Fill(1, "1", "One", "10", false);
    Fill(2, "1", "Two", "20", false);
    ASSERT_TRUE(factuur->SaveLines());
    ASSERT_EQ(Stored(1).size(), 2);

    ASSERT_TRUE(factuur->DeleteLine(0));
    ASSERT_TRUE(factuur->DeleteLine(0));
    ASSERT_TRUE(factuur->SaveLines());
    EXPECT_TRUE(Stored(1).isEmpty());
    EXPECT_DOUBLE_EQ(Total(1, "F_TOTVAL"), 0.0);
    EXPECT_DOUBLE_EQ(Total(1, "F_VATCOEF"), 1.0);
    Go(2);
    Go(1);
    ASSERT_EQ(factuur->LineCount(), 1);
    EXPECT_TRUE(factuur->Line(0).IsEmptyLine());
}

// With USEIVK on, FL_IVK is stored (12.5). After the column is dropped, the reload shows the
// contribution empty, and saving a typed value still succeeds with the one line.
TEST_F(DocumentStoreTest, ContributionIsStoredWhenTheColumnExistsAndSkippedWhenNot)
{
    Open(false, true);
    Go(1);
    Fill(1, "2", "Fridge", "300", false);
    Type(1, LF_IVK, "12.5");
    ASSERT_TRUE(factuur->SaveLines());
    EXPECT_DOUBLE_EQ(fixture.Scalar(QStringLiteral("SELECT FL_IVK FROM faclijn WHERE FL_FNR = 1")).toDouble(), 12.5);

    // The administration is closed before the schema is changed.
    administration.reset();
    fixture.Exec(QStringLiteral("ALTER TABLE faclijn DROP COLUMN FL_IVK"));
    Open(false, true);
    Go(1);
    EXPECT_TRUE(factuur->Line(0).Field(LF_IVK).isEmpty());
    ASSERT_TRUE(factuur->SetEditState(TFactuur::Edit));
    Type(1, LF_IVK, "3");
    ASSERT_TRUE(factuur->SaveLines()) << notices.join(u'\n').toStdString();
    EXPECT_EQ(Stored(1).size(), 1);
}

// NewDocument saves document 1's pending line, then makes document 3, a quotation for contact 7,
// in Edit. The line typed there is saved when the documents module is left: 4 × 2.5 = 10. Paid and
// locked are stored as values, not null, and the currency is the main one.
TEST_F(DocumentStoreTest, NewDocumentStartsUnpaidUnlockedAndKeepsItsLines)
{
    Open(false);
    Go(1);
    Fill(1, "1", "Pending", "10", false);     // saved before the new document is made
    ASSERT_TRUE(binder->NewDocument(DT_QUOTATION, 7, QDate(2026, 1, 31)));
    EXPECT_EQ(Stored(1).size(), 1);
    const int id = factuur->Header().F_ID;
    EXPECT_EQ(id, 3);
    EXPECT_EQ(factuur->State(), TFactuur::Edit);
    Fill(1, "4", "Fresh", "2.5", false);
    ASSERT_TRUE(binder->SetDocumentsShown(false));    // leaving the module saves
    EXPECT_EQ(factuur->State(), TFactuur::Browse);
    EXPECT_EQ(Stored(id).size(), 1);
    EXPECT_NEAR(Total(id, "F_TOTVAL"), 10.0, 1e-9);
    const auto value = [&](const char* column) {
        return fixture.Scalar(QStringLiteral("SELECT %1 FROM factuur WHERE F_ID = ?").arg(QString::fromLatin1(column)), {id});
    };
    EXPECT_EQ(value("F_PAYED").toInt(), 0);
    EXPECT_FALSE(value("F_PAYED").isNull());
    EXPECT_FALSE(value("F_LOCKED").isNull());
    EXPECT_EQ(value("F_TYPE").toInt(), int(DT_QUOTATION));
    EXPECT_EQ(value("F_CID").toInt(), 7);
    EXPECT_EQ(value("F_CURRENCY").toString(), QStringLiteral("EUR"));
    // The expected expiry is one month after the given date, held to the last day of that shorter
    // month.
    EXPECT_EQ(value("F_EXPDATE").toString(), QStringLiteral("2026-02-28"));
}

// Header edits on the document table reach the engine at once. Discount 10 turns net 100 into 90,
// and 90 × 1.21 = 108.90, less 50 prepaid, leaves 58.90 due. While documents are hidden, moving to
// document 2 leaves the engine on 1; showing them again loads 2.
TEST_F(DocumentStoreTest, HeaderChangesReachTheEngineAndScrollsLoadOnlyWhileShown)
{
    Open(false);
    Go(1);
    Fill(1, "1", "Desk", "100", false);
    ASSERT_TRUE(factuur->SaveLines());
    ASSERT_TRUE(dm.TabFact->Edit());
    ASSERT_TRUE(dm.TabFact->FieldByName(QStringLiteral("F_DISCOUNT"))->SetValue(10.0));
    EXPECT_DOUBLE_EQ(factuur->Header().F_DISCOUNT, 10.0);
    EXPECT_DOUBLE_EQ(factuur->Totals().net, 90.0);
    ASSERT_TRUE(dm.TabFact->FieldByName(QStringLiteral("F_PREPAYED"))->SetValue(50.0));
    EXPECT_NEAR(factuur->Totals().due, 58.90, 1e-9);
    ASSERT_TRUE(dm.TabFact->Post());

    ASSERT_TRUE(binder->SetDocumentsShown(false));
    Go(2);
    EXPECT_EQ(factuur->Header().F_ID, 1);   // not shown: the engine keeps what it holds
    ASSERT_TRUE(binder->SetDocumentsShown(true));
    EXPECT_EQ(factuur->Header().F_ID, 2);
}

// NextLineIdentifier gives 1 for an empty faclijn and otherwise the highest FL_ID plus one: 41
// gives 42.
TEST(NextLineIdentifier, FollowsTheHighestStoredLine)
{
    StoreFixture fixture;
    fixture.MakeAdministration();
    auto db = fixture.OpenDatabase();
    ASSERT_TRUE(db);
    EXPECT_EQ(NextLineIdentifier(*db), 1);
    ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO faclijn (FL_ID, FL_FNR) VALUES (41, 1)")));
    EXPECT_EQ(NextLineIdentifier(*db), 42);
}

} // namespace
