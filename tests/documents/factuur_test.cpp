/*
 * Tests TFactuur, the document line engine, through a recording grid and an in-memory store.
 * FactuurTest builds a fresh document with Make and types lines through ApplyCellEdit as a user
 * would. It then checks line fields, grid cells, totals per VAT group, notices, and what
 * PrepareSave and SaveLines hand to the store. RecordingView keeps whatever the engine writes and
 * can feign an open cell edit; MemoryStore keeps the last save and can refuse editing or fail.
 * Expected numbers go through Dec and messages through Translate so they match the active locale
 * and language.
 */
#include "documents/documentview.h"
#include "documents/factuur.h"

#include "common/testfolder.h"

#include "foundation/numbers.h"
#include "foundation/translate.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Turns a number written with a point into the engine's text under the current locale, e.g.
// "12.10" becomes "12,10" with a comma separator. Leading spaces are kept because the engine pads
// some fields.
QString Dec(const char* text)
{
    return QString::fromUtf8(text).replace(QLatin1Char('.'), DecimalSeparator());
}

// The grid as the engine sees it: remembers what it was told.
class RecordingView : public DocumentView
{
public:
    // Each override only stores its argument, so a test can read back the last count, text,
    // caption or flag the engine set.
    void SetLineCount(int count) override { lineCount = count; }
    void SetCellText(int line, int field, const QString& text) override { cells[{line, field}] = text; }
    void SetFieldCaption(int field, const QString& caption) override { captions[field] = caption; }
    void SetEditable(bool on) override { editable = on; }
    void ShowNoDocument(const QString& text) override { noDocument = text; }
    void SetTotalsText(const QString& text) override { totals = text; }
    void SetSummaryText(const QString& text) override { summary = text; }
    void SetCurrentLine(int line, bool) override { currentLine = line; }
    // Reports an edit still open in the cell editor only while pending is set.
    // SaveAppliesTheTextStillInTheCellEditor uses this to check that saving applies the typed
    // text.
    bool PendingCellEdit(int* line, int* field, QString* text) const override
    {
        if (!pending)
            return false;
        *line = pendingLine;
        *field = pendingField;
        *text = pendingText;
        return true;
    }
    // Counted so tests can check how often the engine closed the editor, e.g. once per deleted
    // line.
    void CloseCellEditor() override { ++editorClosed; }

    // Returns an empty string for a cell never written, so an unset cell and a cell set to empty
    // text look the same.
    QString Cell(int line, int field) const
    {
        const auto it = cells.find({line, field});
        return it == cells.end() ? QString() : it->second;
    }

    // Keyed by (line, field); a later write to the same cell replaces the earlier text.
    std::map<std::pair<int, int>, QString> cells;
    std::map<int, QString> captions;
    int lineCount = 0;
    bool editable = false;
    QString noDocument, totals, summary;
    // Stays -1 until the engine sets a current line.
    int currentLine = -1;
    bool pending = false;
    int pendingLine = 0, pendingField = 0;
    QString pendingText;
    int editorClosed = 0;
};

// The header record and its lines kept in memory, as the data layer will keep them in the
// tables: a save either lands completely or not at all.
class MemoryStore : public DocumentStore
{
public:
    // When false, ShowLines shows the no-document text instead of lines.
    bool HasDocument() const override { return hasDocument; }
    bool IsHeaderEditing() const override { return editing; }
    // Header editing starts only while editable is set; tests clear editable to make the engine
    // refuse edits.
    bool EditHeader() override
    {
        editing = editable;
        return editing;
    }
    // Always succeeds and counts posts, so tests can see how often the engine left edit mode.
    bool PostHeader() override
    {
        editing = false;
        ++posts;
        return true;
    }
    // Refuses when the store is not editable or the alongside step fails, and the lock flag then
    // keeps its old value. alongside receives the error pointer to fill.
    bool PostLocked(bool on, const std::function<bool(QString*)>& alongside, QString* error) override
    {
        if (!editable)
            return false;
        if (alongside && !alongside(error))
            return false;
        locked = on;
        return true;
    }
    // With failSave set it reports a fixed error and keeps the previous save and count. Tests use
    // this to check that a failed save leaves the document in Edit. A success stores the whole
    // DocumentSave and ends header editing.
    bool SaveDocument(const DocumentSave& save, QString* error) override
    {
        if (failSave) {
            *error = QStringLiteral("disk full");
            return false;
        }
        saved = save;
        ++saves;
        editing = false;
        return true;
    }

    bool hasDocument = true;
    bool editable = true;
    bool editing = false;
    bool failSave = false;
    bool locked = false;
    int posts = 0;
    int saves = 0;
    DocumentSave saved;
};

// Builds a stored line row in which nullopt arguments stay null and a null product leaves
// FL_PRODUCT unset, as with null columns.
LineRow Row(std::optional<double> amount, const char* product, std::optional<double> price, std::optional<double> vat,
            std::optional<double> discount = std::nullopt)
{
    LineRow row;
    row.FL_AMOUNT = amount;
    if (product)
        row.FL_PRODUCT = QString::fromUtf8(product);
    row.FL_PRICE = price;
    row.FL_VAT = vat;
    row.FL_Discount = discount;
    return row;
}

class FactuurTest : public ::testing::Test
{
protected:
    // Each test's folder holds three currencies: euro with 2 decimals, BEF at 40.3399 with none,
    // and USD at 1.2 per euro. So 12.00 USD is 10.00 EUR.
    void SetUp() override
    {
        folder.write("EuroConvert.ini", "EUR|1|2|\r\nBEF|40,3399|0|\r\nUSD|1,2|2|\r\n");
    }

    // USEIVK and GROEPIFSAME are off so totals and summaries don't depend on them, and currency
    // lookups go to the test folder.
    FactuurSetup Setup(bool vatInclusive, const char* main = "EUR", const char* alternative = "EUR")
    {
        FactuurSetup setup;
        setup.options.USEIVK = false;
        setup.options.GROEPIFSAME = false;
        setup.currencyFolder = folder.path();
        setup.mainCurrency = QString::fromLatin1(main);
        setup.alternativeCurrency = QString::fromLatin1(alternative);
        setup.vatInclusive = vatInclusive;
        return setup;
    }

    // Replaces any earlier document, so a reference from an earlier Make no longer points to a
    // live document. Every new document is a sales invoice with id 7 that starts with one empty
    // line shown in the view.
    TFactuur& Make(bool vatInclusive, const char* currency = "EUR", FactuurSetup* custom = nullptr)
    {
        doc = std::make_unique<TFactuur>(&view, custom ? *custom : Setup(vatInclusive),
                                         [this](const QString& text) { notices << text; });
        DocumentHeader header = NewDocumentHeader(7, DT_SALESINVOICE, 3, QString::fromLatin1(currency),
                                                  QDate(2026, 12, 11), doc->Options());
        doc->LoadLines(header, {});
        doc->ShowLines();
        return *doc;
    }

    // Types a line into the last (empty) line the way a user does: VAT, quantity, price,
    // discount.
    void AddLine(const char* quantity, const char* price, const char* vat, const char* discount = nullptr,
                 int priceField = 0)
    {
        // Line numbers given to ApplyCellEdit are 1-based while Line() is 0-based.
        TFactuur& d = *doc;
        // The last line is reused while it is empty and a new one is appended only when it is
        // filled, so consecutive calls fill consecutive lines.
        if (!d.Line(d.LineCount() - 1).IsEmptyLine())
            d.AppendEmptyLine();
        // With 1-based numbering, the line count addresses the last line.
        const int n = d.LineCount();
        if (priceField == 0)
            priceField = d.VatInclusive() ? LF_GROSS : LF_NET;
        // VAT is typed first so the price lands at the intended rate. A price typed into a new
        // line would otherwise get the standard rate, as RefusesAFifthVatRate shows.
        d.ApplyCellEdit(LF_VAT, QString::fromUtf8(vat), n);
        if (quantity)
            d.ApplyCellEdit(LF_QUANTITY, QString::fromUtf8(quantity), n);
        d.ApplyCellEdit(priceField, QString::fromUtf8(price), n);
        if (discount)
            d.ApplyCellEdit(LF_DISCOUNT, QString::fromUtf8(discount), n);
    }

    TestFolder folder;
    RecordingView view;
    QStringList notices;
    std::unique_ptr<TFactuur> doc;
};

// One typed line of a totals case; a null discount types none.
struct TotalsLine
{
    const char* quantity;
    const char* price;
    const char* vat;
    const char* discount = nullptr;
};

// Expected totals for one document typed line by line, with an optional document discount.
struct TotalsCase
{
    const char* name;
    bool vatInclusive;
    double documentDiscount;
    std::vector<TotalsLine> lines;
    double net;
    double gross;
    std::vector<std::pair<double, double>> groups; // percentage, VAT
    // Expected base of the first VAT group only.
    double firstGroupBase;
};

TEST_F(FactuurTest, TotalsRoundPerVatGroup)
{
    // VAT is rounded once per group, not per line, and halves round up. In "quantities", 3 × 0.335
    // = 1.005 gives base 1.01 with VAT 0.2121 → 0.21, plus 10.00 at 6 % → 0.60, for 11.01 net and
    // 11.82 gross. In "inclusive two rates", 24.20 / 1.21 = 20.00 and 10.60 / 1.06 = 10.00, giving
    // net 30.00.
    const TotalsCase cases[] = {
        // Per line the VAT would be 0.01 + 0.01 + 0.21 = 0.23; per group it is 1.14 x 21 % = 0.24.
        {"0.07 + 0.07 + 1.00", false, 0, {{"1", "0.07", "21"}, {"1", "0.07", "21"}, {"1", "1.00", "21"}},
         1.14, 1.38, {{21, 0.24}}, 1.14},
        {"10 % document and 50 % line discount", false, 10, {{"1", "100.00", "21", "50"}},
         45.00, 54.45, {{21, 9.45}}, 45.00},
        {"two rates", false, 0, {{"1", "10.00", "21"}, {"1", "5.55", "21"}, {"1", "3.33", "6"}},
         18.88, 22.35, {{21, 3.27}, {6, 0.20}}, 15.55},
        {"binary tie 0.575", false, 0, {{"1", "1.15", "21", "50"}}, 0.58, 0.70, {{21, 0.12}}, 0.58},
        {"quantities", false, 0, {{"3", "0.335", "21"}, {"2.5", "4", "6"}}, 11.01, 11.82, {{21, 0.21}, {6, 0.60}}, 1.01},
        {"12.10 inclusive", true, 0, {{"1", "12.10", "21"}}, 10.00, 12.10, {{21, 2.10}}, 10.00},
        {"inclusive with discounts", true, 10, {{"1", "121.00", "21", "50"}}, 45.00, 54.45, {{21, 9.45}}, 45.00},
        {"inclusive 0.07 + 0.07 + 1.00", true, 0, {{"1", "0.07", "21"}, {"1", "0.07", "21"}, {"1", "1.00", "21"}},
         0.94, 1.14, {{21, 0.20}}, 0.94},
        {"inclusive two rates", true, 0, {{"2", "12.10", "21"}, {"1", "10.60", "6"}}, 30.00, 34.80,
         {{21, 4.20}, {6, 0.60}}, 20.00},
    };
    // Make gives each case a new empty document.
    for (const TotalsCase& c : cases) {
        SCOPED_TRACE(c.name);
        TFactuur& d = Make(c.vatInclusive);
        d.SetDiscount(c.documentDiscount);
        for (const TotalsLine& line : c.lines)
            AddLine(line.quantity, line.price, line.vat, line.discount);
        const DocumentTotals& t = d.Totals();
        EXPECT_DOUBLE_EQ(t.net, c.net);
        EXPECT_DOUBLE_EQ(t.gross, c.gross);
        // With euro as document currency, netEuro equals net, and without prepayment due equals
        // gross.
        EXPECT_DOUBLE_EQ(t.netEuro, c.net);
        EXPECT_DOUBLE_EQ(t.due, c.gross);
        // The totals are expected to hold at least four group slots; slots past the case's groups
        // must have percentage -1.
        ASSERT_GE(t.groups.size(), 4u);
        for (size_t g = 0; g < 4; ++g) {
            if (g < c.groups.size()) {
                EXPECT_EQ(t.groups[g].percentage, c.groups[g].first);
                EXPECT_DOUBLE_EQ(t.groups[g].vat, c.groups[g].second);
            } else {
                EXPECT_EQ(t.groups[g].percentage, -1.0);
            }
        }
        EXPECT_DOUBLE_EQ(t.groups[0].base, c.firstGroupBase);
        EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(FactuurTest, DiscountsAndPrepaymentShowInTheTotals)
{
    TFactuur& d = Make(false);
    d.SetDiscount(10);
    // Before-discount totals ignore both discounts: 100.00 net and 121.00 gross, against 45.00 and
    // 54.45 after them.
    AddLine("1", "100.00", "21", "50");
    EXPECT_DOUBLE_EQ(d.Totals().netBeforeDiscounts, 100.00);
    EXPECT_DOUBLE_EQ(d.Totals().grossBeforeDiscounts, 121.00);
    // A prepayment of 20 lowers due from 54.45 to 34.45, both in the document currency and in
    // euro.
    d.SetPrepayment(20.0);
    EXPECT_DOUBLE_EQ(d.Totals().due, 34.45);
    EXPECT_DOUBLE_EQ(d.Totals().dueEuro, 34.45);

    // Out of range: refused with the header's message, the old discount stays.
    d.SetDiscount(120);
    EXPECT_DOUBLE_EQ(d.Header().F_DISCOUNT, 10.0);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first(), Translate(QStringLiteral("Korting moet tussen 0 en 100% liggen!")));
}

TEST_F(FactuurTest, EditingAPriceFillsTheLine)
{
    folder.write("EuroConvert.ini", "EUR|1|2|\r\nUSD|1,2|2|\r\n");
    TFactuur& d = Make(false, "USD");
    // At 1.2 USD per euro, net 12 gives 10.0000 euro, and gross is 12 × 1.21 = 14.52 with euro
    // gross 12.10. Quantity, VAT and discount get 1, 21 and 0.
    d.ApplyCellEdit(LF_NET, QStringLiteral("12"), 1);
    const LineRecord& line = d.Line(0);
    EXPECT_EQ(line.Field(LF_NET), QStringLiteral("12"));
    EXPECT_EQ(line.Field(LF_NETFULL), QStringLiteral("12"));
    EXPECT_EQ(line.Field(LF_GROSS), Dec(" 14.5200"));
    EXPECT_EQ(line.Field(LF_NETEURO), Dec(" 10.0000"));
    EXPECT_EQ(line.Field(LF_GROSSEURO), Dec(" 12.1000"));
    EXPECT_EQ(line.Field(LF_QUANTITY), Dec("1.00"));
    EXPECT_EQ(line.Field(LF_VAT), Dec("21.00"));
    EXPECT_EQ(line.Field(LF_DISCOUNT), Dec("0.00"));
    EXPECT_EQ(view.Cell(0, LF_GROSS), Dec(" 14.5200"));
    EXPECT_EQ(view.Cell(0, LF_QUANTITY), Dec("1.00"));
    EXPECT_EQ(view.totals, Dec("   12.00 USD (10.00 EUR)\n   14.52 USD (12.10 EUR)"));

    // The euro price drives the document-currency prices.
    d.ApplyCellEdit(LF_NETEURO, QStringLiteral("5"), 1);
    // 5 euro × 1.2 = 6.00 USD, gross 6 × 1.21 = 7.26, euro gross 5 × 1.21 = 6.05.
    EXPECT_EQ(d.Line(0).Field(LF_NETFULL), Dec("  6.0000"));
    EXPECT_EQ(d.Line(0).Field(LF_NET), Dec("  6.0000"));
    EXPECT_EQ(d.Line(0).Field(LF_GROSS), Dec("  7.2600"));
    EXPECT_EQ(d.Line(0).Field(LF_GROSSEURO), Dec("  6.0500"));

    // A VAT-inclusive price gives back the net one.
    d.ApplyCellEdit(LF_GROSS, Dec("12.10"), 1);
    // 12.10 / 1.21 = 10.00 net, and euro gross 12.10 / 1.2 = 10.0833 at four decimals.
    EXPECT_EQ(d.Line(0).Field(LF_NET), Dec(" 10.0000"));
    EXPECT_EQ(d.Line(0).Field(LF_GROSSEURO), Dec(" 10.0833"));

    // Changing the VAT recomputes the inclusive prices from the net one.
    d.ApplyCellEdit(LF_VAT, QStringLiteral("6"), 1);
    // 10.00 × 1.06 = 10.60.
    EXPECT_EQ(d.Line(0).Field(LF_GROSS), Dec(" 10.6000"));
    EXPECT_DOUBLE_EQ(d.Totals().gross, 10.60);
}

TEST_F(FactuurTest, QuantityTexts)
{
    TFactuur& d = Make(false);
    AddLine("1", "10", "21");
    // All cases edit the same line one after another, so each starts from the previous case's
    // quantity. Text that is not a number stores 1. An empty quantity stays empty in the line but
    // shows and counts as 1. The stored text keeps the typed precision: -0.125 × 10 = -1.25.
    const struct
    {
        const char* typed;
        const char* stored;
        const char* shown;
        double total;
    } cases[] = {
        {"2,50", "2.5", "2.5", 25.0},
        {"3", "3", "3", 30.0},
        {"abc", "1", "1", 10.0},
        {"", "", "1", 10.0}, // an empty quantity counts as 1
        {"-0.125", "-0.125", "-0.125", -1.25},
    };
    for (const auto& c : cases) {
        d.ApplyCellEdit(LF_QUANTITY, Dec(c.typed), 1);
        EXPECT_EQ(d.Line(0).Field(LF_QUANTITY), Dec(c.stored)) << c.typed;
        EXPECT_EQ(view.Cell(0, LF_QUANTITY), Dec(c.shown)) << c.typed;
        EXPECT_DOUBLE_EQ(d.Totals().net, c.total) << c.typed;
    }
}

TEST_F(FactuurTest, RefusesOutOfRangeValuesWithTheirMessages)
{
    const QString vat = Translate(QStringLiteral("BTW moet groter of gelijk aan 0 zijn!"));
    const QString discount = Translate(QStringLiteral("Korting moet tussen 0 en 100% liggen!"));
    const QString coefficient = Translate(QStringLiteral("Afschrijvingcoeficient moet tussen 0 en 1 liggen!"));
    const QString kind = Translate(QStringLiteral(
        "Soort afschrijving moet (1 - kosten 2 - goederen 3 - investeringen 4..9 door gebruiker gedefinieerd) zijn"));
    // Before each edit the line holds VAT 21, discount 0, coefficient 0.75 and kind 2. A refused
    // value stores the field's lowest allowed value (0.00, or 1 for the kind) and raises one
    // notice. Empty text leaves the field unchanged and raises nothing.
    const struct
    {
        int field;
        const char* typed;
        const char* stored;  // nullptr: unchanged
        const QString* message;
    } cases[] = {
        {LF_VAT, "-1", "0.00", &vat},
        {LF_VAT, "abc", "0.00", &vat},
        {LF_VAT, "6", "6", nullptr},
        {LF_VAT, "", nullptr, nullptr},
        {LF_DISCOUNT, "101", "0.00", &discount},
        {LF_DISCOUNT, "-0.5", "0.00", &discount},
        {LF_DISCOUNT, "x", "0.00", &discount},
        {LF_DISCOUNT, "100", "100", nullptr},
        {LF_DISCOUNT, "", nullptr, nullptr},
        {LF_AFKOEF, "1.5", "0.00", &coefficient},
        {LF_AFKOEF, "-1", "0.00", &coefficient},
        {LF_AFKOEF, "0.5", "0.5", nullptr},
        {LF_AFSOORT, "-3", "1", &kind},
        {LF_AFSOORT, "0", "1", &kind},
        {LF_AFSOORT, "10", "1", &kind},
        {LF_AFSOORT, "zes", "1", &kind},
        {LF_AFSOORT, "4", "4", nullptr},
        {LF_AFSOORT, "", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " '" << c.typed << "'");
        TFactuur& d = Make(false);
        AddLine("1", "10", "21");
        d.ApplyCellEdit(LF_AFKOEF, Dec("0.75"), 1);
        d.ApplyCellEdit(LF_AFSOORT, QStringLiteral("2"), 1);
        // Notices from typing the base line are dropped so only the edit under test counts.
        notices.clear();
        const QString before = d.Line(0).Field(c.field);
        d.ApplyCellEdit(c.field, Dec(c.typed), 1);
        const QString expected = c.stored ? Dec(c.stored) : before;
        EXPECT_EQ(d.Line(0).Field(c.field), expected);
        if (c.stored) {
            EXPECT_EQ(view.Cell(0, c.field), expected);
        }
        if (c.message) {
            ASSERT_EQ(notices.size(), 1);
            EXPECT_EQ(notices.first(), *c.message);
        } else {
            EXPECT_TRUE(notices.isEmpty());
        }
    }
}

TEST_F(FactuurTest, RefusesAFifthVatRate)
{
    TFactuur& d = Make(false);
    AddLine("1", "10", "0");
    AddLine("1", "10", "6");
    AddLine("1", "10", "12");
    AddLine("1", "10", "21");
    const double gross = d.Totals().gross;
    // 21 % is already a group, so a fifth line at that rate raises no notice.
    AddLine("1", "10", "21");
    EXPECT_TRUE(notices.isEmpty());

    d.ApplyCellEdit(LF_VAT, QStringLiteral("9"), 5);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first(), Translate(QStringLiteral("Een document kan hoogstens vier verschillende BTW-percentages hebben!")));
    EXPECT_EQ(d.Line(4).Field(LF_VAT), QStringLiteral("21"));
    EXPECT_EQ(view.Cell(4, LF_VAT), QStringLiteral("21"));
    EXPECT_DOUBLE_EQ(d.Totals().gross, gross + 12.10);

    // A price typed into a new line would give it the standard rate: refused as well.
    TFactuur& e = Make(false);
    AddLine("1", "10", "0");
    AddLine("1", "10", "6");
    AddLine("1", "10", "12");
    AddLine("1", "10", "9");
    notices.clear();
    // The refused price leaves the appended line empty, so the net stays at the four lines' 40.00.
    e.AppendEmptyLine();
    e.ApplyCellEdit(LF_NET, QStringLiteral("5"), 5);
    EXPECT_EQ(notices.size(), 1);
    EXPECT_TRUE(e.Line(4).IsEmptyLine());
    EXPECT_DOUBLE_EQ(e.Totals().net, 40.0);
}

TEST_F(FactuurTest, AStoredDocumentWithFiveRatesKeepsEveryLineInItsTotals)
{
    TFactuur& d = Make(false);
    DocumentHeader header = d.Header();
    // Loaded lines skip the four-rate check, so each rate gets a group. Net is 50.00 and VAT is 0
    // + 0.60 + 1.20 + 2.10 + 0.90 = 4.80.
    d.LoadLines(header, {Row(1, "a", 10, 0), Row(1, "b", 10, 6), Row(1, "c", 10, 12), Row(1, "d", 10, 21),
                         Row(1, "e", 10, 9)});
    d.ShowLines();
    EXPECT_DOUBLE_EQ(d.Totals().net, 50.0);
    EXPECT_DOUBLE_EQ(d.Totals().gross, 54.80);
    ASSERT_EQ(d.Totals().groups.size(), 5u);
    EXPECT_EQ(d.Totals().groups[4].percentage, 9.0);
}

TEST_F(FactuurTest, ALineWithoutVatIsLeftOutOfTheTotalsButSaved)
{
    TFactuur& d = Make(false);
    AddLine("1", "10", "21");
    d.AppendEmptyLine();
    // A description alone makes a line with no price or VAT, which the totals skip but the save
    // keeps.
    d.ApplyCellEdit(LF_DESCRIPTION, QStringLiteral("Alleen tekst"), 2);
    EXPECT_DOUBLE_EQ(d.Totals().net, 10.0);
    bool write = false;
    const DocumentSave save = d.PrepareSave(&write);
    ASSERT_EQ(save.rows.size(), 2);
    EXPECT_EQ(save.rows[1].FL_PRODUCT, QStringLiteral("Alleen tekst"));
    EXPECT_FALSE(save.rows[1].FL_VAT.has_value());
    EXPECT_FALSE(save.rows[1].FL_PRICE.has_value());

    // Reloaded, the text line still has no VAT group.
    d.LoadLines(d.Header(), save.rows);
    d.ShowLines();
    EXPECT_TRUE(d.Line(1).IsBlank(LF_VAT));
    // Only the 21 % group is used, so the second slot stays at -1.
    EXPECT_EQ(d.Totals().groups[1].percentage, -1.0);
}

TEST_F(FactuurTest, LoadsLineRows)
{
    TFactuur& d = Make(false);
    LineRow full = Row(2, "Pen", 1.5, 21, 5);
    full.FL_ID = 44;
    full.FL_PID = 9;
    full.FL_EURO = 1.5;
    full.FL_Afkoef = 0.5;
    full.FL_Afsoort = 3;
    full.FL_IVK = 0.25;
    // The second row has only a price, with no quantity, product or VAT. LoadLines adds an empty
    // line after the four rows.
    d.LoadLines(d.Header(), {full, Row(std::nullopt, nullptr, 10, std::nullopt), Row(-0.125, "Terug", 4, 21),
                             Row(2.5, "Half", 1, 21)});
    ASSERT_EQ(d.LineCount(), 5);
    // Text joins every field with |; the 21 % VAT gives the gross price 1.5 × 1.21 = 1.8150.
    EXPECT_EQ(d.Line(0).Text(),
              Dec("2.00|Pen|  1.5000|  1.5000|21.00|5.00|0.50|3|  1.8150|  1.8150|9|44|1.500000||"));
    EXPECT_EQ(d.Line(1).Field(LF_QUANTITY), QString());
    // The price-only row loads with VAT and coefficient 0.00 and an empty quantity.
    EXPECT_EQ(d.Line(1).Field(LF_VAT), Dec("0.00"));
    EXPECT_EQ(d.Line(1).Field(LF_AFKOEF), Dec("0.00"));
    EXPECT_EQ(d.Line(2).Field(LF_QUANTITY), Dec("-0.1250"));
    EXPECT_EQ(d.Line(3).Field(LF_QUANTITY), Dec("2.5000"));
    EXPECT_TRUE(d.Line(4).IsEmptyLine());

    // An empty quantity with a price counts as 1, and is saved as null again.
    d.ShowLines();
    EXPECT_DOUBLE_EQ(d.Totals().quantity, 2 + 1 - 0.125 + 2.5);
    EXPECT_DOUBLE_EQ(d.Totals().net, 2.85 + 10.0 - 0.5 + 2.5);
    const DocumentSave save = d.PrepareSave();
    ASSERT_EQ(save.rows.size(), 4);
    EXPECT_FALSE(save.rows[1].FL_AMOUNT.has_value());
    EXPECT_EQ(save.rows[2].FL_AMOUNT, -0.125);
    EXPECT_EQ(save.rows[0].FL_PRICE, 1.5);
    EXPECT_EQ(save.rows[0].FL_PID, 9);
    EXPECT_EQ(save.rows[0].FL_Discount, 5.0);
    // The loaded FL_ID of 44 is not carried into the save, while FL_FNR takes the document id 7.
    EXPECT_FALSE(save.rows[0].FL_ID.has_value());
    EXPECT_EQ(save.rows[0].FL_FNR, 7);
}

TEST_F(FactuurTest, LoadsVatInclusivePrices)
{
    TFactuur& d = Make(true);
    LineRow row = Row(1, "Boek", 12.10, 21);
    row.FL_EURO = 12.10;
    // In a VAT-inclusive document the stored price is gross: 12.10 at 21 % gives net 10.00. The
    // save writes the gross price back unchanged.
    d.LoadLines(d.Header(), {row});
    EXPECT_EQ(d.Line(0).Field(LF_GROSS), Dec(" 12.1000"));
    EXPECT_EQ(d.Line(0).Field(LF_NET), Dec(" 10.0000"));
    EXPECT_EQ(d.Line(0).Field(LF_NETFULL), Dec("10.000000"));
    EXPECT_EQ(d.Line(0).Field(LF_GROSSEURO), Dec(" 12.1000"));
    d.ShowLines();
    EXPECT_DOUBLE_EQ(d.Totals().net, 10.00);
    EXPECT_DOUBLE_EQ(d.Totals().groups[0].vat, 2.10);
    const DocumentSave save = d.PrepareSave();
    EXPECT_EQ(save.rows[0].FL_PRICE, 12.10);
    EXPECT_EQ(save.rows[0].FL_EURO, 12.10);
    EXPECT_DOUBLE_EQ(save.F_TOTVAL, 12.10);
    // Here the coefficient equals gross over net, 12.10 / 10.00.
    EXPECT_DOUBLE_EQ(save.F_VATCOEF, 1.21);
}

TEST_F(FactuurTest, SavesUpToTheLastFilledLine)
{
    TFactuur& d = Make(false);
    AddLine("1", "10", "21");
    d.AppendEmptyLine();
    AddLine("2", "5", "21");
    d.AppendEmptyLine();
    d.AppendEmptyLine();
    // Lines now run filled, empty, filled, empty, empty. Only lines up to the last filled one are
    // saved, so the middle empty line is kept with null fields and the two trailing ones are
    // dropped. The total is 10 + 2 × 5 = 20.
    d.InsertEmptyLine(1);
    ASSERT_EQ(d.LineCount(), 5);
    bool write = false;
    const DocumentSave save = d.PrepareSave(&write);
    EXPECT_TRUE(write);
    ASSERT_EQ(save.rows.size(), 3);
    EXPECT_FALSE(save.rows[1].FL_AMOUNT.has_value());
    EXPECT_FALSE(save.rows[1].FL_PRICE.has_value());
    EXPECT_FALSE(save.rows[1].FL_VAT.has_value());
    EXPECT_FALSE(save.rows[1].FL_Afkoef.has_value()); // only for purchase invoices
    EXPECT_EQ(save.rows[2].FL_AMOUNT, 2.0);
    EXPECT_DOUBLE_EQ(save.F_TOTVAL, 20.0);
    EXPECT_DOUBLE_EQ(save.F_TOTEURO, 20.0);
    EXPECT_DOUBLE_EQ(save.F_VATCOEF, 1.21);
}

TEST_F(FactuurTest, PurchaseInvoicesSaveTheirDepreciation)
{
    TFactuur& d = Make(false);
    // Depreciation coefficient and kind are saved only for purchase invoices.
    d.SetListedType(DT_PURCHASEINVOICE);
    AddLine("1", "10", "21");
    d.ApplyCellEdit(LF_AFKOEF, Dec("0.25"), 1);
    d.ApplyCellEdit(LF_AFSOORT, QStringLiteral("3"), 1);
    d.SetLineField(0, LF_VAT, QStringLiteral("150")); // out of range as stored: the standard rate is written
    const DocumentSave save = d.PrepareSave();
    ASSERT_EQ(save.rows.size(), 1);
    EXPECT_EQ(save.rows[0].FL_Afkoef, 0.25);
    EXPECT_EQ(save.rows[0].FL_Afsoort, 3);
    EXPECT_EQ(save.rows[0].FL_VAT, 21.0);
}

TEST_F(FactuurTest, ANewDocumentWithoutLinesSavesNothing)
{
    MemoryStore store;
    TFactuur& d = Make(false);
    d.SetStore(&store);
    bool write = true;
    // write reports whether anything needs storing. A new document with only its empty line gives
    // false, and SaveLines then succeeds without calling the store.
    d.PrepareSave(&write);
    EXPECT_FALSE(write);
    EXPECT_TRUE(d.SaveLines());
    EXPECT_EQ(store.saves, 0);
    EXPECT_EQ(d.State(), TFactuur::Browse);
}

TEST_F(FactuurTest, DeletingEveryLineOfAStoredDocumentIsSaved)
{
    MemoryStore store;
    TFactuur& d = Make(false);
    d.SetStore(&store);
    DocumentHeader header = d.Header();
    header.F_TOTVAL = 15.0;
    header.F_TOTEURO = 15.0;
    d.LoadLines(header, {Row(1, "a", 10, 21), Row(1, "b", 5, 21)});
    d.ShowLines();
    // Each deletion closes the cell editor once. Unlike a new document, this header carried stored
    // totals, and the empty save is written with no rows, zero totals and coefficient 1.
    EXPECT_TRUE(d.DeleteLine(0));
    EXPECT_TRUE(d.DeleteLine(0));
    EXPECT_EQ(view.editorClosed, 2);
    ASSERT_EQ(d.LineCount(), 1);
    EXPECT_TRUE(d.Line(0).IsEmptyLine());
    EXPECT_TRUE(d.SaveLines());
    EXPECT_EQ(store.saves, 1);
    EXPECT_TRUE(store.saved.rows.isEmpty());
    EXPECT_DOUBLE_EQ(store.saved.F_TOTVAL, 0.0);
    EXPECT_DOUBLE_EQ(store.saved.F_VATCOEF, 1.0);
    EXPECT_EQ(d.State(), TFactuur::Browse);
}

TEST_F(FactuurTest, AFailedSaveKeepsTheLinesInEditState)
{
    MemoryStore store;
    TFactuur& d = Make(false);
    d.SetStore(&store);
    AddLine("1", "10", "21");
    store.failSave = true;
    // The lines copied before the failed save must match afterwards. The header total stays
    // untouched and the store's error text reaches the single notice.
    const QList<LineRecord> lines = d.Lines();
    EXPECT_FALSE(d.SaveLines());
    EXPECT_EQ(d.State(), TFactuur::Edit);
    EXPECT_EQ(d.Lines(), lines);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(QStringLiteral("disk full")));
    EXPECT_DOUBLE_EQ(d.Header().F_TOTVAL, 0.0);

    // Clearing the failure lets the same lines save, and only then is F_TOTVAL set on the header.
    store.failSave = false;
    EXPECT_TRUE(d.SaveLines());
    EXPECT_EQ(store.saved.rows.size(), 1);
    EXPECT_DOUBLE_EQ(d.Header().F_TOTVAL, 10.0);
}

TEST_F(FactuurTest, SaveAppliesTheTextStillInTheCellEditor)
{
    MemoryStore store;
    TFactuur& d = Make(false);
    d.SetStore(&store);
    AddLine("1", "10", "21");
    view.pending = true;
    view.pendingLine = 0;
    view.pendingField = LF_QUANTITY;
    view.pendingText = QStringLiteral("4");
    EXPECT_TRUE(d.SaveLines());
    EXPECT_EQ(store.saved.rows[0].FL_AMOUNT, 4.0);
    EXPECT_DOUBLE_EQ(store.saved.F_TOTVAL, 40.0);
}

TEST_F(FactuurTest, EditsNeedTheHeaderInEditMode)
{
    MemoryStore store;
    store.editable = false;
    TFactuur& d = Make(false);
    d.SetStore(&store);
    // With a header that refuses editing, entering Edit fails and cell edits and inserts are
    // rejected, leaving the single empty line.
    EXPECT_FALSE(d.SetEditState(TFactuur::Edit));
    EXPECT_FALSE(d.ApplyCellEdit(LF_NET, QStringLiteral("10"), 1));
    EXPECT_TRUE(d.Line(0).IsEmptyLine());
    EXPECT_FALSE(d.InsertEmptyLine(0));
    EXPECT_EQ(d.LineCount(), 1);

    store.editable = true;
    EXPECT_TRUE(d.SetEditState(TFactuur::Edit));
    EXPECT_TRUE(store.editing);
    // Returning to Browse posts the header once and ends its editing.
    EXPECT_TRUE(d.SetEditState(TFactuur::Browse));
    EXPECT_FALSE(store.editing);
    EXPECT_EQ(store.posts, 1);
}

TEST_F(FactuurTest, ALockedDocumentCannotBeChanged)
{
    TFactuur& d = Make(false);
    DocumentHeader header = d.Header();
    header.F_LOCKED = true;
    // A locked header makes the grid read-only and refuses edits, deletions and new lines. No
    // empty line follows the row, so the count stays 1 and the net stays 10.00.
    d.LoadLines(header, {Row(1, "a", 10, 21)});
    d.ShowLines();
    EXPECT_EQ(d.LineCount(), 1);
    EXPECT_FALSE(view.editable);
    EXPECT_FALSE(d.ApplyCellEdit(LF_NET, QStringLiteral("99"), 1));
    EXPECT_FALSE(d.DeleteLine(0));
    EXPECT_FALSE(d.AppendEmptyLine());
    EXPECT_DOUBLE_EQ(d.Totals().net, 10.0);
}

TEST_F(FactuurTest, ShowsTheLinesInTheGrid)
{
    MemoryStore store;
    TFactuur& d = Make(false);
    d.SetStore(&store);
    d.LoadLines(d.Header(), {Row(1, "a", 10, 21), Row(2, "b", 5, 21)});
    d.ShowLines();
    // Two rows plus the trailing empty line give three grid lines, and the current line is the
    // empty one at index 2.
    EXPECT_EQ(view.lineCount, 3);
    EXPECT_EQ(view.Cell(1, LF_DESCRIPTION), QStringLiteral("b"));
    EXPECT_EQ(view.captions[LF_NET], QStringLiteral("3|EUR"));
    EXPECT_EQ(view.captions[LF_GROSS], QStringLiteral("9|EURi"));
    EXPECT_TRUE(view.editable);
    EXPECT_EQ(view.currentLine, 2);

    // Without a document, ShowLines shows the translated no-document text.
    store.hasDocument = false;
    d.ShowLines();
    EXPECT_EQ(view.noDocument, Translate(QStringLiteral("Kies \"Bewerken -> Toevoegen\" voor nieuw document")));
}

TEST_F(FactuurTest, DeleteLineMovesTheCurrentLine)
{
    TFactuur& d = Make(false);
    d.LoadLines(d.Header(), {Row(1, "a", 1, 21), Row(1, "b", 2, 21), Row(1, "c", 3, 21)});
    d.ShowLines();
    // Deleting the last row moves the current line up to 1. Deleting the first then leaves b at
    // index 0, and the net becomes b's 2.00.
    d.DeleteLine(2);
    EXPECT_EQ(view.currentLine, 1);
    d.DeleteLine(0);
    EXPECT_EQ(view.currentLine, 0);
    EXPECT_EQ(d.Line(0).Field(LF_DESCRIPTION), QStringLiteral("b"));
    EXPECT_DOUBLE_EQ(d.Totals().net, 2.0);
}

TEST_F(FactuurTest, MergeSameProductComparesPricesAsNumbers)
{
    TFactuur& d = Make(false);
    d.LoadLines(d.Header(), {Row(2, "Pen", 1.5, 21), Row(1, "Gom", 1.5, 21), Row(3, "Pen", 1.5, 21),
                             Row(1, "Pen", 1.6, 21)});
    d.SetLineField(2, LF_NETFULL, Dec("1.5")); // typed text, not the loaded "  1.500000"
    d.ShowLines();
    EXPECT_EQ(d.MergeSameProduct(2), 0);
    EXPECT_EQ(d.Line(0).Field(LF_QUANTITY), Dec("5.00"));
    EXPECT_EQ(d.Line(2).Field(LF_DESCRIPTION), QStringLiteral("Pen"));
    EXPECT_EQ(d.Line(2).Number(LF_NETFULL, 0), 1.6);
    EXPECT_EQ(d.LineCount(), 4);
    EXPECT_DOUBLE_EQ(d.Totals().quantity, 7.0);
    // -1 when no other line has the same product at the same price: the Pen at 1.6 and the only
    // Gom.
    EXPECT_EQ(d.MergeSameProduct(2), -1);
    EXPECT_EQ(d.MergeSameProduct(1), -1);
}

TEST_F(FactuurTest, ForeignCurrencyDocumentsKeepTheirSavedRate)
{
    MemoryStore store;
    TFactuur& d = Make(false, "USD");
    d.SetStore(&store);
    // At 1.2 USD per euro, 12.00 USD is saved as 10.00 euro on both the line and the header.
    AddLine("1", "12.00", "21");
    EXPECT_DOUBLE_EQ(d.Totals().netEuro, 10.0);
    ASSERT_TRUE(d.SaveLines());
    EXPECT_DOUBLE_EQ(store.saved.F_TOTVAL, 12.0);
    EXPECT_DOUBLE_EQ(store.saved.F_TOTEURO, 10.0);
    EXPECT_EQ(store.saved.rows[0].FL_EURO, 10.0);

    // The dollar rises; a new session reopens the document.
    folder.write("EuroConvert.ini", "EUR|1|2|\r\nUSD|1,5|2|\r\n");
    DocumentHeader header = d.Header();
    QList<LineRow> rows = store.saved.rows;
    TFactuur& e = Make(false, "USD");
    // Reloaded after the rate changed to 1.5, the stored euro prices are kept, so the totals still
    // show 10.00 and 12.10 euro.
    e.LoadLines(header, rows);
    e.ShowLines();
    EXPECT_DOUBLE_EQ(e.Totals().net, 12.0);
    EXPECT_DOUBLE_EQ(e.Totals().netEuro, 10.0);
    EXPECT_DOUBLE_EQ(e.Totals().grossEuro, 12.10);
    EXPECT_EQ(view.totals, Dec("   12.00 USD (10.00 EUR)\n   14.52 USD (12.10 EUR)"));
    // Shown fresh, the new rate counts.
    e.ShowLines(true);
    EXPECT_DOUBLE_EQ(e.Totals().netEuro, 8.0);
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(FactuurTest, ChangingTheCurrencyRepricesFromTheEuroPrices)
{
    TFactuur& d = Make(false);
    AddLine("2", "10", "21");
    d.AppendEmptyLine();
    d.ApplyCellEdit(LF_DESCRIPTION, QStringLiteral("Tekst"), 2);
    // Each line is repriced from its euro price at 1.2: 10 euro becomes 12.00 USD and gross 14.52,
    // so 2 units give net 24.00. The text line stays without price, and the document enters Edit.
    EXPECT_TRUE(d.ChangeCurrency(QStringLiteral("USD")));
    EXPECT_EQ(d.Header().F_CURRENCY, QStringLiteral("USD"));
    EXPECT_EQ(d.Line(0).Field(LF_NET), Dec("   12.00"));
    EXPECT_EQ(d.Line(0).Field(LF_NETFULL), Dec(" 12.0000"));
    EXPECT_EQ(d.Line(0).Field(LF_GROSS), Dec("   14.52"));
    EXPECT_EQ(d.Line(0).Field(LF_NETEURO), Dec(" 10.0000"));
    EXPECT_TRUE(d.Line(1).IsBlank(LF_NET));
    EXPECT_DOUBLE_EQ(d.Totals().net, 24.0);
    EXPECT_DOUBLE_EQ(d.Totals().netEuro, 20.0);
    EXPECT_EQ(view.captions[LF_NET], QStringLiteral("3|USD"));
    EXPECT_EQ(d.State(), TFactuur::Edit);
}

TEST_F(FactuurTest, AnUnknownDocumentCurrencyFallsBackWithAWarning)
{
    TFactuur& d = Make(false);
    DocumentHeader header = d.Header();
    header.F_CURRENCY = QStringLiteral("XYZ");
    d.LoadLines(header, {Row(1, "a", 10, 21)});
    // An unknown currency raises one notice naming it in angle brackets, and the document falls
    // back to euro, so net euro equals the 10.00 net.
    d.ShowLines();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(QStringLiteral("<XYZ>")));
    EXPECT_EQ(d.DocumentCurrency().code, QStringLiteral("EUR"));
    EXPECT_DOUBLE_EQ(d.Totals().netEuro, 10.0);
}

TEST_F(FactuurTest, TotalsTextShowsTheAlternativeCurrency)
{
    FactuurSetup setup = Setup(false, "EUR", "BEF");
    doc = std::make_unique<TFactuur>(&view, setup, [this](const QString& text) { notices << text; });
    doc->LoadLines(NewDocumentHeader(1, DT_SALESINVOICE, 1, QStringLiteral("EUR"), QDate(2026, 1, 1), setup.options),
                   {Row(1, "a", 45, 21)});
    doc->ShowLines();
    // BEF has rate 40.3399 and no decimals: 45.00 × 40.3399 = 1815.3 shows as 1815, and 54.45 ×
    // 40.3399 = 2196.5 shows as 2197.
    EXPECT_EQ(view.totals, Dec("   45.00 EUR (1815 BEF)\n   54.45 EUR (2197 BEF)"));
}

TEST_F(FactuurTest, SummaryText)
{
    FactuurSetup setup = Setup(false);
    setup.options.USEIVK = true;
    TFactuur& d = Make(false, "EUR", &setup);
    d.SetDiscount(10);
    LineRow row = Row(3, "Frigo", 100, 21, 50);
    row.FL_IVK = 2.5;
    d.LoadLines(d.Header(), {row});
    d.ShowLines();
    // With USEIVK on, the contribution 3 × 2.5 = 7.50 EUR follows the quantity. The discount
    // amount is net before discounts minus net after them, 300 − 135 = 165, without decimals.
    const QString expected = Translate(QStringLiteral("Aantal:")) + Dec("   3.00")
                             + QStringLiteral("  ") + Translate(QStringLiteral("IVK: %2.2f EUR")).replace(QStringLiteral("%2.2f"), Dec("7.50"))
                             + QLatin1Char('\n') + Translate(QStringLiteral("Korting:")) + Dec(" 10.00% (-165 EUR)");
    EXPECT_EQ(view.summary, expected);
    EXPECT_DOUBLE_EQ(d.Totals().contribution, 7.5);
    EXPECT_DOUBLE_EQ(d.Totals().contributionQuantity, 3.0);
}

TEST_F(FactuurTest, NewDocumentsStartUnpaidAndUnlocked)
{
    FactuurOptions options;
    options.BETTERMMND = 1;
    options.BETTERMDAY = 10;
    // The month step lands on the last day of the shorter month before BETTERMDAY days are added.
    const DocumentHeader header =
        NewDocumentHeader(12, DT_QUOTATION, 5, QStringLiteral("EUR"), QDate(2027, 1, 31), options);
    EXPECT_FALSE(header.F_PAYED);
    EXPECT_FALSE(header.F_LOCKED);
    EXPECT_EQ(header.F_PREPAYED, 0.0);
    EXPECT_EQ(header.F_FACDATE, QDate(2027, 1, 31));
    EXPECT_EQ(header.F_EXPDATE, QDate(2027, 3, 10)); // 28 February plus 10 days
    EXPECT_EQ(DueDate(QDate(2026, 12, 15), 2, 0), QDate(2027, 2, 15));
}

TEST_F(FactuurTest, ReadsItsOptionsOnce)
{
    folder.write("ovra.ini", "STBTW 6\r\nBETTERMMND 2\r\nUSEIVK FALSE\r\nGROEPIFSAME TRUE\r\nMUNT BEF\r\n");
    // Absent keys take their defaults: BETTERMDAY reads 0, SCANNERMODE reads true, and the
    // alternative currency is EUR.
    const FactuurSetup setup = ReadFactuurSetup(folder.file("ovra.ini"), folder.path());
    EXPECT_DOUBLE_EQ(setup.options.STBTW, 6.0);
    EXPECT_EQ(setup.options.BETTERMMND, 2);
    EXPECT_EQ(setup.options.BETTERMDAY, 0);
    EXPECT_FALSE(setup.options.USEIVK);
    EXPECT_TRUE(setup.options.GROEPIFSAME);
    EXPECT_TRUE(setup.options.SCANNERMODE); // absent reads as true
    EXPECT_EQ(setup.mainCurrency, QStringLiteral("BEF"));
    EXPECT_EQ(setup.alternativeCurrency, QStringLiteral("EUR"));
}

TEST_F(FactuurTest, ProductCodesGoToTheFiller)
{
    TFactuur& d = Make(false);
    // The filler is tried on text typed into the description, and ApplyCellEdit returns its
    // result. Returning false keeps the typed text as a plain description.
    d.SetProductFiller([](TFactuur& document, int line, const QString& code) {
        if (code != QStringLiteral("P1"))
            return false;
        document.SetLineField(line, LF_DESCRIPTION, QStringLiteral("Potlood"));
        document.SetLineField(line, LF_NETFULL, QStringLiteral("2"));
        document.SetLineField(line, LF_VAT, QStringLiteral("21"));
        document.SetLineField(line, LF_QUANTITY, QStringLiteral("1"));
        return true;
    });
    EXPECT_TRUE(d.ApplyCellEdit(LF_DESCRIPTION, QStringLiteral("P1"), 1));
    EXPECT_EQ(d.Line(0).Field(LF_DESCRIPTION), QStringLiteral("Potlood"));
    EXPECT_EQ(view.Cell(0, LF_DESCRIPTION), QStringLiteral("Potlood"));
    EXPECT_DOUBLE_EQ(d.Totals().net, 2.0);
    EXPECT_FALSE(d.ApplyCellEdit(LF_DESCRIPTION, QStringLiteral("vrije tekst"), 1));
    EXPECT_EQ(d.Line(0).Field(LF_DESCRIPTION), QStringLiteral("vrije tekst"));
}

TEST_F(FactuurTest, LockingMovesStockByTheListedType)
{
    const struct
    {
        int type;
        bool locking;
        StockDirection direction;
    } cases[] = {
        {DT_SALESINVOICE, true, StockDirection::Out},   {DT_SALESINVOICE, false, StockDirection::In},
        {DT_CREDITNOTE, true, StockDirection::In},      {DT_CREDITNOTE, false, StockDirection::Out},
        {DT_PURCHASEINVOICE, true, StockDirection::In}, {DT_PURCHASEINVOICE, false, StockDirection::Out},
        {DT_QUOTATION, true, StockDirection::None},     {DT_DELIVERYNOTE, false, StockDirection::None},
    };
    // Locking a sales invoice takes stock out, while a credit note or purchase invoice brings it
    // in; unlocking reverses each. A quotation on locking and a delivery note on unlocking move
    // none.
    for (const auto& c : cases)
        EXPECT_EQ(StockDirectionOf(c.type, c.locking), c.direction) << c.type << " " << c.locking;
}

TEST_F(FactuurTest, LockingSavesFirstAndDropsTheEmptyLine)
{
    MemoryStore store;
    TFactuur& d = Make(false);
    d.SetStore(&store);
    std::vector<StockDirection> updates;
    d.SetStockUpdate([&updates](const TFactuur&, StockDirection direction, StockOutcome*, QString*) {
        updates.push_back(direction);
        return true;
    });
    AddLine("3", "10", "21");
    EXPECT_EQ(d.State(), TFactuur::Edit);

    // Locking an edited document saves it, posts the lock and drops the trailing empty line. It
    // calls the stock update once with Out for this sales invoice, and a second lock changes
    // nothing.
    EXPECT_TRUE(d.SetLocked(true));
    EXPECT_EQ(store.saves, 1);
    EXPECT_TRUE(store.locked);
    EXPECT_TRUE(d.Header().F_LOCKED);
    EXPECT_EQ(d.LineCount(), 1);
    EXPECT_FALSE(view.editable);
    EXPECT_TRUE(d.SetLocked(true)); // already locked: nothing happens
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0], StockDirection::Out);

    // Unlocking moves stock back In and brings the trailing empty line back for editing.
    EXPECT_TRUE(d.SetLocked(false));
    EXPECT_EQ(updates.back(), StockDirection::In);
    EXPECT_TRUE(d.Line(d.LineCount() - 1).IsEmptyLine());
    EXPECT_TRUE(view.editable);

    // The header refuses: the document stays unlocked and stock is not touched.
    store.editable = false;
    // PostLocked refuses, so SetLocked reports false, the header stays unlocked and no stock
    // update is made.
    EXPECT_FALSE(d.SetLocked(true));
    EXPECT_FALSE(d.Header().F_LOCKED);
    EXPECT_EQ(updates.size(), 2u);
}

} // namespace
