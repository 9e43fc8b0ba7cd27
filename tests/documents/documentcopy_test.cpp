/*
 * Tests how stored documents are copied and converted, how a document's lines are appended to an
 * open sales invoice, how delivery notes are gathered onto one, how a consolidated invoice is
 * closed, and how the template index file is written and read. The fixture seeds one set of header
 * rows and lines. Each test calls Open() before it works through dm.TabFact or dm.Database().
 * Between cases, tests change rows with fx.Exec and set them back, so later cases start from the
 * seeded values. The last three tests use no fixture and check the pure lookup functions behind
 * the document actions.
 */
#include "data/administration.h"
#include "data/dm.h"
#include "data/documentnumbers.h"
#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "data/engine/table.h"
#include "documents/documentcopy.h"
#include "documents/documentheader.h"
#include "documents/factuur.h"
#include "documents/invoiceappend.h"
#include "documents/templateindex.h"
#include "documents/paymentreference.h"
#include "foundation/messages.h"
#include "foundation/settingsfile.h"
#include "foundation/textfile.h"

#include "store_fixture.h"

#include <gtest/gtest.h>

namespace {

// Numbered documents carry the current year right after their prefix, so the expected numbers are
// built from this at run time.
QString Year()
{
    return QString::number(QDate::currentDate().year());
}

// Stored documents of every kind, each with three lines, paid, prepaid, linked and carrying
// a reference, opened as the program opens them: the record rules hang on the document table.
class DocumentCopyTest : public ::testing::Test
{
protected:
    // Every header row gets the same values apart from id, number, type, lock and currency. So a
    // copy can be checked field by field against what is kept or cleared: paid, prepaid 50, link
    // 99 and a reference are all set.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(fx.MakeAdministration());
        // Written into the data folder before the administration opens, so opening reads these
        // settings.
        ASSERT_TRUE(SaveTextLines(fx.dataFolder() + QStringLiteral("ovra.ini"),
                                  {QStringLiteral("MUNT EUR"), QStringLiteral("BETTERMMND 1"),
                                   QStringLiteral("BETTERMDAY 0")}));
        // Each line gives a currency and its rate. USD at 1,1 is what turns the lines' 11, 22 and
        // 33 dollars into 10, 20 and 30 euro. A currency with no line here has no rate.
        ASSERT_TRUE(SaveTextLines(fx.dataFolder() + QStringLiteral("EuroConvert.ini"),
                                  {QStringLiteral("EUR|1|2|"), QStringLiteral("USD|1,1|2|")}));
        // Every message the code raises gets a default answer through this hook, so no test stops
        // on a question.
        SetMessageHook([](const MessageRequest&) { return MessageAnswer{}; });
        const struct
        {
            int id;
            int type;
            const char* number;
            bool locked;
            const char* currency;
        } documents[] = {{1, DT_SALESINVOICE, "F202500007", true, "USD"},  {2, DT_QUOTATION, "O202500003", false, "USD"},
                         {3, DT_ORDERFORM, "B202500002", false, "USD"},     {4, DT_DELIVERYNOTE, "L202500005", false, "USD"},
                         {5, DT_TEMPLATE, "Onderhoud", false, "USD"},       {6, DT_PURCHASEINVOICE, "LEV-881", true, "USD"},
                         {8, DT_SALESINVOICE, "F202500008", false, "EUR"},  {9, DT_CONSOLIDATED, "", false, "EUR"}};
        // Parameters bind in the order of the question marks: id, number, currency, lock, type.
        for (const auto& d : documents) {
            fx.Exec(QStringLiteral("INSERT INTO factuur (F_ID, F_FACNR, F_FACDATE, F_EXPDATE, F_CID, F_CURRENCY, F_NOTES, "
                                   "F_PAYED, F_LOCKED, F_DISCOUNT, F_TOTVAL, F_TOTEURO, F_TYPE, F_HERCOUNT, F_VNR, F_FREE, "
                                   "F_VATCOEF, F_PREPAYED, F_OGM) VALUES (?, ?, '2025-03-01', '2025-04-01', 7, ?, "
                                   "'Levering in mei', 1, ?, 5, 110, 100, ?, 0, 99, 'vrij', 1.21, 50, '+++000/0000/00101+++')"),
                    {d.id, QString::fromLatin1(d.number), QString::fromLatin1(d.currency), d.locked, d.type});
            // Documents 8 and 9 get no lines here. Invoice 8 gets its own two lines below and
            // consolidated invoice 9 stays empty.
            if (d.id > 6)
                continue;
            // Product 800 + line at 11 USD (10 euro), 801 at 22 (20), 802 at 33 (30); 1, 2 and 3 of them,
            // stored in the reverse order of their identifiers (the order a document keeps).
            for (int line = 0; line < 3; ++line)
                fx.Exec(QStringLiteral("INSERT INTO faclijn (FL_ID, FL_FNR, FL_AMOUNT, FL_PRODUCT, FL_PRICE, FL_EURO, "
                                       "FL_VAT, FL_Discount, FL_PID) VALUES (?, ?, ?, ?, ?, ?, 21, 0, ?)"),
                        {100 * d.id + 10 - line, d.id, line + 1, QStringLiteral("Lijn %1 van %2").arg(line).arg(d.id),
                         11.0 * (line + 1), 10.0 * (line + 1), 800 + line});
        }
        // The open euro invoice: 2 of product 800 at 10, 1 of 801 at 99.
        fx.Exec(QStringLiteral("UPDATE factuur SET F_DISCOUNT = 0, F_PAYED = 0 WHERE F_ID = 8"));
        // Ids 5 and 6 lie below every seeded line id (110 and up), so these two stay first when
        // Lines() orders by FL_ID and appended lines follow them.
        fx.Exec(QStringLiteral("INSERT INTO faclijn (FL_ID, FL_FNR, FL_AMOUNT, FL_PRODUCT, FL_PRICE, FL_EURO, FL_VAT, "
                               "FL_Discount, FL_PID) VALUES (5, 8, 2, 'Lamp', 10, 10, 21, 0, 800), "
                               "(6, 8, 1, 'Kast', 99, 99, 21, 0, 801)"));
    }
    // The administration is released while the hook still answers, so any message raised on
    // closing is handled before the hook is removed.
    void TearDown() override
    {
        admin.reset();
        SetMessageHook(nullptr);
    }
    void Open()
    {
        // The administration opens the seeded folder through the data module dm. Every test needs
        // this before dm.TabFact is usable, and a failed open prints the reason.
        admin = std::make_unique<TAdministration>(fx.folder(), QStringLiteral("Test"), &dm);
        ASSERT_EQ(admin->Status(), asOpen) << admin->StatusReason().toStdString();
    }
    QString Ini() const { return fx.folder() + QStringLiteral("admin.ini"); }
    // The values come back in the order of the given column list, so the tests index the result by
    // position in that list. `.value(0)` is used where a row may be missing.
    QVariantList Header(int id, const char* columns) const
    {
        QVariantList row;
        ReadFirstRow(*dm.Database(), QStringLiteral("SELECT %1 FROM factuur WHERE F_ID = ?").arg(QString::fromLatin1(columns)),
                     {id}, &row);
        return row;
    }
    // The lines of a document in their order, as "amount|product|price|euro|vat|product id".
    QStringList Lines(int id) const
    {
        QStringList lines;
        // Lines are ordered by FL_ID, which is the order a document keeps. A null column turns
        // into an empty string, which is how text-only lines show as "|text||||".
        ForEachRow(*dm.Database(),
                   QStringLiteral("SELECT FL_AMOUNT, FL_PRODUCT, FL_PRICE, FL_EURO, FL_VAT, FL_PID FROM faclijn "
                                  "WHERE FL_FNR = ? ORDER BY FL_ID"),
                   {id}, [&](const QVariantList& row) {
                       QStringList fields;
                       for (const QVariant& v : row)
                           fields.append(v.toString());
                       lines.append(fields.join(QLatin1Char('|')));
                   });
        return lines;
    }
    // Reads the first column of the single result as an integer.
    int Count(const QString& sql) const { return dm.Database()->Scalar(sql).toInt(); }

    // Owns the folders and store files the administration and the tests read and write.
    StoreFixture fx;
    Tdm dm;
    // Made by Open(), and released in TearDown before the hook is cleared.
    std::unique_ptr<TAdministration> admin;
};

// Each case copies one seeded source to one target type and then checks the new header, its lines
// and what happened to the source. The cases run in one administration, so each resets what it
// changed.
TEST_F(DocumentCopyTest, EveryConversionCopiesLocksLinksAndLeavesOutWhatTheTableSays)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    const struct
    {
        int source;
        int target;
        const char* numberStart;  // the new number's beginning (a template: its name)
        bool sourceLocked;        // the source is locked afterwards
        int newLink;              // F_VNR of the new document
        int sourceLink;           // F_VNR of the source afterwards (99 = untouched)
        const char* notes;        // the new document's notes
    } cases[] = {
        {2, DT_SALESINVOICE, "F", false, 0, 99, "Levering in mei\nTEKST O202500003"},
        {3, DT_SALESINVOICE, "F", true, 0, 99, "Levering in mei\nTEKST B202500002"},
        {4, DT_SALESINVOICE, "F", true, 0, 99, "Levering in mei\nTEKST L202500005"},
        {2, DT_ORDERFORM, "B", false, 0, 99, "Levering in mei\nTEKST O202500003"},
        {1, DT_CREDITNOTE, "C", true, 1, -1, "Levering in mei\nTEKST F202500007"},
        {1, DT_DELIVERYNOTE, "L", true, 0, 99, "Levering in mei\nTEKST F202500007"},
        {1, DT_SALESINVOICE, "F", true, 0, 99, "Levering in mei"},          // duplicate
        {2, DT_QUOTATION, "O", false, 0, 99, "Levering in mei"},            // duplicate
        {6, DT_PURCHASEINVOICE, "LEV-881", true, 0, 99, "Levering in mei"}, // keeps the supplier's number
        {1, DT_TEMPLATE, "Jaarcontract", true, 0, 99, "Levering in mei"},
        {5, DT_SALESINVOICE, "F", false, 0, 99, "Levering in mei\nTEKST Onderhoud"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 > %2").arg(c.source).arg(c.target).toStdString());
        // The source's link is set to 99 first, so a sourceLink of 99 proves the copy left the
        // link alone.
        fx.Exec(QStringLiteral("UPDATE factuur SET F_VNR = 99 WHERE F_ID = ?"), {c.source});
        const QString expectedNumber = QString::fromLatin1(c.numberStart);
        DocumentCopy copy;
        copy.sourceId = c.source;
        copy.targetType = c.target;
        // Contact 12 differs from the seeded F_CID 7, so h[4] shows the chosen contact replaces
        // the source's.
        copy.contactId = 12;
        // Only the case whose target is a template takes this name as its number. Every other case
        // ignores it.
        copy.templateName = QStringLiteral("Jaarcontract");
        // Conversions append this text and the source's number to the notes on a new line.
        // Same-type duplicates and the template-from-document case leave the notes as they were.
        copy.conversionText = QStringLiteral("TEKST");
        QString error;
        const int id = CopyDocument(*dm.TabFact, copy, &error);
        // Seeded ids run up to 9, so a new row must lie above that. A failure returns 0 with the
        // reason in error.
        ASSERT_GT(id, 9) << error.toStdString();

        const QVariantList h = Header(id, "F_TYPE, F_FACNR, F_FACDATE, F_EXPDATE, F_CID, F_CURRENCY, F_NOTES, F_PAYED, "
                                          "F_LOCKED, F_DISCOUNT, F_TOTVAL, F_TOTEURO, F_VNR, F_FREE, F_VATCOEF, "
                                          "F_PREPAYED, F_OGM");
        ASSERT_EQ(h.size(), 17);
        EXPECT_EQ(h[0].toInt(), c.target);
        const QString number = h[1].toString();
        // Numbered types start with their prefix and the current year. The purchase invoice and
        // the template keep the exact text instead: LEV-881 and Jaarcontract.
        if (IsNumberedDocumentType(c.target))
            EXPECT_TRUE(number.startsWith(expectedNumber + Year())) << number.toStdString();
        else
            EXPECT_EQ(number, expectedNumber);
        // Dated today with a fresh due date, for the chosen contact.
        EXPECT_EQ(h[2].toDate(), QDate::currentDate());
        EXPECT_EQ(h[3].toDate(), QDate::currentDate().addMonths(1));
        EXPECT_EQ(h[4].toInt(), 12);
        // Copied.
        EXPECT_EQ(h[5].toString(), QStringLiteral("USD"));
        EXPECT_EQ(h[6].toString(), QString::fromLatin1(c.notes));
        // Seeded discount 5, totals 110 and 100, free text and VAT coefficient 1.21 are taken over
        // as stored.
        EXPECT_DOUBLE_EQ(h[9].toDouble(), 5.0);
        EXPECT_DOUBLE_EQ(h[10].toDouble(), 110.0);
        EXPECT_DOUBLE_EQ(h[11].toDouble(), 100.0);
        EXPECT_EQ(h[13].toString(), QStringLiteral("vrij"));
        EXPECT_DOUBLE_EQ(h[14].toDouble(), 1.21);
        // Left out: a new document starts unpaid, unlocked, without prepayment or link, and
        // with the reference of its own number only.
        EXPECT_FALSE(h[7].toBool());
        EXPECT_FALSE(h[8].toBool());
        // Only the credit note links to its source, here id 1. Every other copy starts with link
        // 0.
        EXPECT_EQ(h[12].toInt(), c.newLink);
        EXPECT_DOUBLE_EQ(h[15].toDouble(), 0.0);
        // Only a sales invoice gets a reference, built from its own new number. Other types get an
        // empty one, so the source's reference is never carried over.
        EXPECT_EQ(h[16].toString(), c.target == DT_SALESINVOICE ? StructuredReference(number) : QString());
        // The lines, in their order, under new identifiers above every stored one.
        EXPECT_EQ(Lines(id), Lines(c.source));
        EXPECT_EQ(Lines(id).size(), 3);
        // The highest seeded line id is 100 * 6 + 10 = 610, and none of the copy's lines may be at
        // or below it.
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM faclijn WHERE FL_FNR = %1 AND FL_ID <= 610").arg(id)), 0);
        // The source.
        const QVariantList s = Header(c.source, "F_LOCKED, F_VNR, F_PAYED");
        EXPECT_EQ(s[0].toBool(), c.sourceLocked);
        // A sourceLink of -1 in the table stands for the new document's id: the credit note writes
        // its id back onto invoice 1.
        EXPECT_EQ(s[1].toInt(), c.sourceLink == -1 ? id : c.sourceLink);
        // The source stays paid: a copy changes the source's lock and link only.
        EXPECT_TRUE(s[2].toBool());
        EXPECT_EQ(Lines(c.source).size(), 3);
        // Set back for the next case.
        fx.Exec(QStringLiteral("UPDATE factuur SET F_LOCKED = ? WHERE F_ID = ?"), {c.source == 1 || c.source == 6, c.source});
    }
}

TEST_F(DocumentCopyTest, ADocumentFromATemplateTakesTheTemplatesHeaderAsItIs)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    DocumentCopy copy;
    // Source 5 is the seeded template.
    copy.sourceId = 5;
    copy.targetType = DT_QUOTATION;
    copy.contactId = 3;
    copy.conversionText = QStringLiteral("niet gebruikt");
    // With fromTemplate the header is taken as it is: the conversion text is ignored and the notes
    // stay "Levering in mei". The contact and the quotation number are still new.
    copy.fromTemplate = true;
    QString error;
    const int id = CopyDocument(*dm.TabFact, copy, &error);
    ASSERT_GT(id, 0) << error.toStdString();
    const QVariantList h = Header(id, "F_TYPE, F_NOTES, F_CID, F_FACNR, F_LOCKED");
    EXPECT_EQ(h[0].toInt(), DT_QUOTATION);
    EXPECT_EQ(h[1].toString(), QStringLiteral("Levering in mei"));
    EXPECT_EQ(h[2].toInt(), 3);
    EXPECT_TRUE(h[3].toString().startsWith(QStringLiteral("O") + Year()));
    EXPECT_EQ(Lines(id), Lines(5));
}

TEST_F(DocumentCopyTest, AConversionIsAllOrNothing)
{
    // The lines cannot be stored: the delivery note stays open, no invoice, no number used.
    fx.Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON faclijn WHEN NEW.FL_PRODUCT = 'Lijn 2 van 4' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    ASSERT_NO_FATAL_FAILURE(Open());
    // Read before the attempt, so the comparison after it proves no invoice number was used up.
    const QString next = NextDocumentNumber(dm.Database(), Ini(), DT_SALESINVOICE, true);
    const int documents = Count(QStringLiteral("SELECT COUNT(*) FROM factuur"));
    const int lines = Count(QStringLiteral("SELECT COUNT(*) FROM faclijn"));
    DocumentCopy copy;
    copy.sourceId = 4;
    copy.targetType = DT_SALESINVOICE;
    QString error;
    // The database's abort message reaches the caller through error.
    EXPECT_EQ(CopyDocument(*dm.TabFact, copy, &error), 0);
    EXPECT_TRUE(error.contains(QStringLiteral("refused"))) << error.toStdString();
    EXPECT_FALSE(Header(4, "F_LOCKED").value(0).toBool());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM factuur")), documents);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM faclijn")), lines);
    EXPECT_EQ(NextDocumentNumber(dm.Database(), Ini(), DT_SALESINVOICE, true), next);
    // The table is back in Browse with the same record count, so no half-posted record is left
    // behind.
    EXPECT_EQ(dm.TabFact->State(), TDataSetState::Browse);
    EXPECT_EQ(dm.TabFact->RecordCount(), documents);

    // A credit note whose back link cannot be written is not made either.
    fx.Exec(QStringLiteral("DROP TRIGGER refuse"));
    // This time the header and lines can be stored, but writing the back link onto invoice 1
    // aborts.
    fx.Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF F_VNR ON factuur BEGIN SELECT RAISE(ABORT, 'no link'); END"));
    dm.TabFact->Refresh();
    copy.sourceId = 1;
    copy.targetType = DT_CREDITNOTE;
    EXPECT_EQ(CopyDocument(*dm.TabFact, copy, &error), 0);
    // Type 3 is what CreditNoteFromInvoice makes from type 1 in the actions table below. None
    // exists afterwards, and the line count is unchanged.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM factuur WHERE F_TYPE = 3")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM faclijn")), lines);
    // A document that is gone is refused.
    copy.sourceId = 404;
    // No row with id 404 was seeded.
    EXPECT_EQ(CopyDocument(*dm.TabFact, copy, &error), 0);
    EXPECT_FALSE(error.isEmpty());
}

// The engine's setup of the test administration: euro, prices without VAT.
FactuurSetup EuroSetup(const QString& dataFolder)
{
    // Main and alternative currency are both EUR. Currency files are read from the data folder,
    // where EuroConvert.ini was written.
    FactuurSetup setup;
    setup.currencyFolder = dataFolder;
    setup.mainCurrency = QStringLiteral("EUR");
    setup.alternativeCurrency = QStringLiteral("EUR");
    return setup;
}

TEST_F(DocumentCopyTest, AppendingToTheLastInvoice)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    TDatabase& db = *dm.Database();
    // A quotation with the invoice's number is never taken for it.
    fx.Exec(QStringLiteral("UPDATE factuur SET F_FACNR = 'F202500008' WHERE F_ID = 2"));
    EXPECT_EQ(FindSalesInvoice(db, QStringLiteral("F202500008")), 8);
    EXPECT_EQ(FindSalesInvoice(db, QStringLiteral("F202500099")), 0);
    EXPECT_EQ(FindSalesInvoice(db, QString()), 0);

    // The quotation's lines are in dollars: they come in at their euro prices. Grouped, the
    // product already on the invoice at that price only gets more.
    const struct
    {
        bool group;
        QStringList lines;  // amount|product|price|euro|vat|product id
        double total;
    } cases[] = {
        {true,
         {"3|Lamp|10|10|21|800", "1|Kast|99|99|21|801", "3|Lijn 2 van 2|30|30|21|802", "2|Lijn 1 van 2|20|20|21|801"},
         30 + 99 + 90 + 40},
        {false,
         {"2|Lamp|10|10|21|800", "1|Kast|99|99|21|801", "3|Lijn 2 van 2|30|30|21|802", "2|Lijn 1 van 2|20|20|21|801",
          "1|Lijn 0 van 2|10|10|21|800"},
         20 + 99 + 90 + 40 + 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group ? "grouped" : "appended");
        // Undoes the previous case: drops the added lines and puts the raised Lamp amount back at
        // 2.
        fx.Exec(QStringLiteral("DELETE FROM faclijn WHERE FL_FNR = 8 AND FL_ID > 6"));
        fx.Exec(QStringLiteral("UPDATE faclijn SET FL_AMOUNT = 2 WHERE FL_ID = 5"));
        QString error;
        // Appends the lines of document 2 to invoice 8, with grouping chosen per case.
        ASSERT_TRUE(AppendDocumentToInvoice(db, EuroSetup(fx.dataFolder()), 8, 2, c.group, &error)) << error.toStdString();
        EXPECT_EQ(Lines(8), c.lines);
        const QVariantList h = Header(8, "F_TOTVAL, F_TOTEURO, F_VATCOEF");
        EXPECT_DOUBLE_EQ(h[0].toDouble(), c.total);
        EXPECT_DOUBLE_EQ(h[1].toDouble(), c.total);
        // Every line, old and new, carries VAT 21, so the coefficient stays at 1.21. It is
        // compared with a tolerance rather than exactly.
        EXPECT_NEAR(h[2].toDouble(), 1.21, 1e-9);
        // The quotation keeps its three lines: appending copies them and moves nothing.
        EXPECT_EQ(Lines(2).size(), 3);
    }
}

TEST_F(DocumentCopyTest, AppendingIsRefusedForALockedInvoiceOrARatelessCurrency)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    TDatabase& db = *dm.Database();
    const QStringList before = Lines(8);
    // Each case's change builds on the one before. First invoice 8 is locked. Then it is unlocked
    // with a currency EuroConvert.ini has no rate for. Then the currency is put back while the
    // missing invoice 404 is named.
    const struct
    {
        const char* change;
        int invoice;
        const char* message;
    } cases[] = {
        {"UPDATE factuur SET F_LOCKED = 1 WHERE F_ID = 8", 8, "vergrendeld"},
        {"UPDATE factuur SET F_LOCKED = 0, F_CURRENCY = 'XXX' WHERE F_ID = 8", 8, "XXX"},
        {"UPDATE factuur SET F_CURRENCY = 'EUR' WHERE F_ID = 8", 404, "bestaat niet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        fx.Exec(QString::fromLatin1(c.change));
        QString error;
        EXPECT_FALSE(AppendDocumentToInvoice(db, EuroSetup(fx.dataFolder()), c.invoice, 2, true, &error));
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.message))) << error.toStdString();
        EXPECT_EQ(Lines(8), before);
        // The seeded total of 110 is untouched, so a refusal writes nothing to the header either.
        EXPECT_DOUBLE_EQ(Header(8, "F_TOTVAL").value(0).toDouble(), 110.0);
    }
    // The first invoice is locked: delivery notes are refused as well.
    QString error;
    // Read before the call, so the check after it compares the note with its own earlier lock.
    const QVariant noteLock = Header(4, "F_LOCKED").value(0);
    // Invoice 1 was seeded locked, so adding note 4 to it is refused.
    EXPECT_FALSE(AddDeliveryNotesToInvoice(db, EuroSetup(fx.dataFolder()), 1, {{4, QStringLiteral("x")}}, &error));
    EXPECT_EQ(Lines(1).size(), 3);
    EXPECT_EQ(Header(4, "F_LOCKED").value(0), noteLock); // the note stays open
}

TEST_F(DocumentCopyTest, DeliveryNotesGatherOnAnInvoice)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // Note 3 is made a euro document, so its line prices 33, 22 and 11 are taken as they stand.
    // Note 4 stays in dollars and comes in at its euro prices.
    fx.Exec(QStringLiteral("UPDATE factuur SET F_CURRENCY = 'EUR' WHERE F_ID = 3"));
    QString error;
    // Notes are added in the given order, each headed by a text line built from the caption given
    // with it.
    ASSERT_TRUE(AddDeliveryNotesToInvoice(*dm.Database(), EuroSetup(fx.dataFolder()), 8,
                                          {{4, QStringLiteral("L202500005 (01/03/2025)")}, {3, QStringLiteral("B2")}}, &error))
        << error.toStdString();
    // Never grouped: each note's text line, then its lines (the dollar note's at euro prices).
    EXPECT_EQ(Lines(8), (QStringList{"2|Lamp|10|10|21|800", "1|Kast|99|99|21|801", "|Leveringsbon L202500005 (01/03/2025)||||",
                                     "3|Lijn 2 van 4|30|30|21|802", "2|Lijn 1 van 4|20|20|21|801", "1|Lijn 0 van 4|10|10|21|800",
                                     "|Leveringsbon B2||||", "3|Lijn 2 van 3|33|30|21|802", "2|Lijn 1 van 3|22|20|21|801",
                                     "1|Lijn 0 van 3|11|10|21|800"}));
    // 20 + 99 for the invoice's own lines, 90 + 40 + 10 for note 4 at euro prices, and 99 + 44 +
    // 11 for note 3 at its own prices, 413 in all.
    EXPECT_DOUBLE_EQ(Header(8, "F_TOTVAL").value(0).toDouble(), 20 + 99 + 10 + 40 + 90 + 11 + 44 + 99);
    // Both notes are on an invoice now: no longer open, so never billed twice.
    for (const int note : {3, 4})
        EXPECT_TRUE(Header(note, "F_LOCKED").value(0).toBool()) << note;
    // The invoice the notes went onto stays open.
    EXPECT_FALSE(Header(8, "F_LOCKED").value(0).toBool());
}

TEST_F(DocumentCopyTest, ClosingAConsolidatedInvoiceNumbersItAsASalesInvoice)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    TTable& f = *dm.TabFact;
    TDatabase* db = dm.Database();
    // The close takes its number through this callback, which passes false. The tests call with
    // true to read without using a number, as the equality check in the conversion test shows.
    const auto next = [&](QString* refusal) { return NextDocumentNumber(db, Ini(), DT_SALESINVOICE, false, refusal); };
    // A pattern too wide for the column is refused: the document stays as it was.
    ASSERT_TRUE(WriteSetting(Ini(), QStringLiteral("FNRCODE"), QStringLiteral("ABCDEFGH|TRUE|TRUE|")));
    ASSERT_TRUE(f.Locate(QStringLiteral("F_ID"), 9));
    QString error;
    // A refusal leaves the document consolidated and the table in Browse, so no edit is left open.
    EXPECT_FALSE(CloseConsolidatedInvoice(f, next, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("ABCDEFGH"))) << error.toStdString();
    EXPECT_EQ(Header(9, "F_TYPE").value(0).toInt(), DT_CONSOLIDATED);
    EXPECT_EQ(f.State(), TDataSetState::Browse);

    // With an empty pattern the close goes through.
    ASSERT_TRUE(WriteSetting(Ini(), QStringLiteral("FNRCODE"), QStringLiteral("|TRUE|TRUE|")));
    const QString before = NextDocumentNumber(db, Ini(), DT_SALESINVOICE, true);
    ASSERT_TRUE(f.Locate(QStringLiteral("F_ID"), 9));
    ASSERT_TRUE(CloseConsolidatedInvoice(f, next, &error)) << error.toStdString();
    // It takes the next number: the last invoice number is now its own.
    const QString number = NextDocumentNumber(db, Ini(), DT_SALESINVOICE, true);
    EXPECT_NE(number, before);
    const QVariantList h = Header(9, "F_TYPE, F_FACNR, F_OGM");
    EXPECT_EQ(h[0].toInt(), DT_SALESINVOICE);
    EXPECT_EQ(h[1].toString(), number);
    EXPECT_EQ(h[2].toString(), StructuredReference(number));
    // Only a consolidated invoice closes.
    ASSERT_TRUE(f.Locate(QStringLiteral("F_ID"), 2));
    // Quotation 2 is refused and keeps its type.
    EXPECT_FALSE(CloseConsolidatedInvoice(f, next, &error));
    EXPECT_EQ(Header(2, "F_TYPE").value(0).toInt(), DT_QUOTATION);
}

TEST_F(DocumentCopyTest, TheTemplateIndexKeepsEveryFieldWhateverTheNotesHold)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    const struct
    {
        int id;
        const char* name;
        const char* notes;
    } templates[] = {
        {21, "Pipe|naam", "een|twee|drie"},
        {22, "Regels", "eerste\nt\xc3\xaa" "ede\r\nderde"},
        {23, "Cr\xc3\xaame br\xc3\xbbl\xc3\xa9" "e", "\xc3\xae\xc3\xae en \\ en \\v"},
    };
    // The rows are written with type 10 and appear in the index next to the seeded template 5.
    // Their names and notes hold the field separator, line breaks and backslashes, which the index
    // file must escape.
    for (const auto& t : templates)
        fx.Exec(QStringLiteral("INSERT INTO factuur (F_ID, F_FACNR, F_TYPE, F_NOTES, F_CURRENCY, F_DISCOUNT) "
                               "VALUES (?, ?, 10, ?, 'EUR', 2.5)"),
                {t.id, QString::fromUtf8(t.name), QString::fromUtf8(t.notes)});
    QString error;
    // Writes the index file under the administration folder from the template rows in the
    // database.
    ASSERT_TRUE(RebuildTemplateIndex(*dm.Database(), fx.folder(), &error)) << error.toStdString();
    // Sorted as text, each name and number as stored.
    const QList<TemplateMenuItem> expected = {{QString::fromUtf8("Cr\xc3\xaame br\xc3\xbbl\xc3\xa9" "e"), 23},
                                              {QStringLiteral("Onderhoud"), 5},
                                              {QStringLiteral("Pipe|naam"), 21},
                                              {QStringLiteral("Regels"), 22}};
    // "Onderhoud" is template 5 from the fixture, so the menu holds four entries.
    EXPECT_EQ(ReadTemplateMenu(fx.folder()), expected);
    // One line per template, twelve fields each, the notes intact.
    const QStringList lines = LoadTextLines(TemplateIndexFile(fx.folder()));
    // One line for each of the three inserted templates plus the seeded one.
    ASSERT_EQ(lines.size(), 4);
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char('|'));
        // Twelve fields even for "Pipe|naam" and "een|twee|drie", so the separator inside a value
        // is escaped rather than written as it is.
        EXPECT_EQ(fields.size(), 12) << line.toStdString();
        // Field 1 holds the id and field 3 the escaped notes. Matching by id pairs each line with
        // its source text.
        const int id = fields.value(1).toInt();
        for (const auto& t : templates) {
            if (t.id == id) {
                EXPECT_EQ(UnescapeTemplateField(fields.value(3)), QString::fromUtf8(t.notes));
            }
        }
    }
    // Reads the names from the database, where the same four templates are found.
    EXPECT_EQ(TemplateNames(*dm.Database()).size(), 4);

    // More than the submenu holds: the file is emptied, to be made again.
    QStringList many;
    // i runs from 0 through kMaxTemplateMenuItems, which is one line more than the menu allows.
    // Each line splits into the twelve fields of a real entry.
    for (int i = 0; i <= kMaxTemplateMenuItems; ++i)
        many.append(QStringLiteral("T%1|%2|EUR||0|0|0|0|0||1|").arg(i).arg(i + 1));
    ASSERT_TRUE(SaveTextLines(TemplateIndexFile(fx.folder()), many));
    // Reading a file that is too long gives an empty menu and also empties the file, so it will be
    // rebuilt.
    EXPECT_TRUE(ReadTemplateMenu(fx.folder()).isEmpty());
    EXPECT_TRUE(LoadTextLines(TemplateIndexFile(fx.folder())).isEmpty());
}

TEST(TemplateIndex, EscapedFieldsComeBackAsTheyWere)
{
    // Cases: empty, plain, a separator, line breaks, a backslash, a trailing backslash and an
    // escape-like sequence, each of which must survive the round trip.
    const char* texts[] = {"", "plain", "a|b", "line\nbreak", "cr\r\nlf", "\xc3\xae", "back\\slash", "\\v|\\n", "end\\"};
    for (const char* text : texts) {
        const QString original = QString::fromUtf8(text);
        const QString escaped = EscapeTemplateField(original);
        // The escaped form must hold none of the three characters checked for, and unescaping must
        // give back the original exactly.
        EXPECT_FALSE(escaped.contains(QLatin1Char('|')));
        EXPECT_FALSE(escaped.contains(QLatin1Char('\n')));
        EXPECT_FALSE(escaped.contains(QChar(0xEE)));
        EXPECT_EQ(UnescapeTemplateField(escaped), original) << text;
    }
}

TEST(DocumentActions, EnabledByTheListedTypeAndWhatTheyMake)
{
    // Per action: the types listing it, each with the type it makes (0: none).
    const struct
    {
        DocumentAction action;
        QList<QPair<int, int>> enabled;
    } cases[] = {
        {DocumentAction::Duplicate, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {10, 10}}},
        {DocumentAction::InvoiceFromDocument, {{2, 1}, {5, 1}, {6, 1}}},
        {DocumentAction::OrderFormFromQuotation, {{2, 5}}},
        {DocumentAction::CreditNoteFromInvoice, {{1, 3}}},
        {DocumentAction::DeliveryNoteFromInvoice, {{1, 6}}},
        {DocumentAction::AppendToLastInvoice, {{2, 0}, {5, 0}, {6, 0}, {10, 0}}},
        {DocumentAction::DocumentFromTemplate, {{1, 1}, {2, 2}, {5, 5}, {6, 6}}},
        {DocumentAction::TemplateFromDocument, {{1, 10}, {2, 10}, {3, 10}, {4, 10}, {5, 10}, {6, 10}, {7, 10}, {10, 10}}},
        {DocumentAction::CloseConsolidatedInvoice, {{7, 0}}},
        {DocumentAction::InvoiceFromTemplate, {{10, 1}}},
        {DocumentAction::QuotationFromTemplate, {{10, 2}}},
    };
    for (const auto& c : cases) {
        // Every listed type, 1 to 7 and 10, is checked, so a type missing from the enabled list
        // must come out disabled.
        for (int listed : {1, 2, 3, 4, 5, 6, 7, 10}) {
            SCOPED_TRACE(QStringLiteral("action %1, listing %2").arg(int(c.action)).arg(listed).toStdString());
            // -1 marks a listed type the action does not name. An unnamed type is disabled with
            // target 0, and so is a named one that makes nothing. AppendToLastInvoice from type 2
            // is enabled with target 0, while from type 1 it is disabled, also with target 0.
            int target = -1;
            for (const auto& [type, made] : c.enabled) {
                if (type == listed)
                    target = made;
            }
            EXPECT_EQ(IsDocumentActionEnabled(c.action, listed), target >= 0);
            EXPECT_EQ(DocumentActionTarget(c.action, listed), std::max(target, 0));
        }
    }
    // Captions exist for the three source types InvoiceFromDocument accepts.
    EXPECT_EQ(InvoiceFromCaption(2), QStringLiteral("Factuur van offerte"));
    EXPECT_EQ(InvoiceFromCaption(5), QStringLiteral("Factuur van bestelbon"));
    EXPECT_EQ(InvoiceFromCaption(6), QStringLiteral("Factuur van leveringsbon"));
}

TEST(DocumentActions, ConversionTextsAndQuestions)
{
    const struct
    {
        int source, target;
        const char* key;
    } keys[] = {{2, 1, "FACOFFTEXT"}, {1, 3, "CREFACTEXT"}, {5, 1, "FACBESTEXT"}, {1, 6, "FACLEVTEXT"},
                {6, 1, "LEVFACTEXT"}, {2, 5, "OFFBESTEXT"}, {1, 1, ""},          {10, 1, ""}};
    // Duplicating (1 to 1) and making an invoice from a template (10 to 1) have no conversion-text
    // key.
    for (const auto& k : keys)
        EXPECT_EQ(ConversionTextKey(k.source, k.target), QString::fromLatin1(k.key)) << k.source << ">" << k.target;
    EXPECT_EQ(CopyQuestion(1, 1), QStringLiteral("Bent u zeker dat u deze factuur wilt dupliceren?"));
    EXPECT_EQ(CopyQuestion(2, 1), QStringLiteral("Bent u zeker dat u van deze offerte een factuur wilt maken?"));
    EXPECT_EQ(CopyQuestion(1, 10), QStringLiteral("Bent u zeker dat u van deze factuur een sjabloon wilt maken?"));
    // Type 4 has no name, while the consolidated type 7 has one.
    EXPECT_EQ(DocumentTypeName(4), QString());
    EXPECT_EQ(DocumentTypeName(7), QStringLiteral("globalisatiefactuur"));
}

} // namespace
