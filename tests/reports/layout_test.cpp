/*
 * Tests LayoutReport by building small templates with the fixture helpers, laying them out over
 * in-memory row sources and checking the pages it returns: which texts each page holds, in what
 * order, and where their rectangles sit. Each test covers one layout rule: groups with their own
 * aggregates, page breaks above a page footer with a known page count, a stretching memo split
 * over pages, multi-column pages, a page per record, label sheets with blanks and copies, and
 * problems reported per element. The assertions assume a 10-unit top and left margin, so most
 * expected positions are 10 plus the offsets of the bands above.
 */
#include "reports/reportlayout.h"

#include "reportfixtures.h"

#include <gtest/gtest.h>

namespace {

// Collects the non-empty texts of a page in item order; items without text, such as the ones whose
// value failed in the last test, are left out so the expected lists hold only what a reader would
// see.
QStringList Texts(const LaidPage& page)
{
    QStringList texts;
    for (const LaidItem& item : page.items) {
        if (!item.text.isEmpty())
            texts.append(item.text);
    }
    return texts;
}

// Wraps the template in the shared const pointer LayoutReport takes and points the expression
// context at the row source; the caller keeps owning rows, and options default to an empty
// LayoutOptions.
ReportDocument Layout(const ReportTemplate& report, ReportRowSource* rows, LayoutOptions options = {})
{
    ExpressionContext context;
    context.data = rows;
    return LayoutReport(std::make_shared<const ReportTemplate>(report), context, options);
}

// Rows are named R1 to Rcount, all in Gent, with an amount equal to their number, so a row's name
// tells its position in the data.
QList<std::tuple<QString, QString, double>> NumberedRows(int count)
{
    QList<std::tuple<QString, QString, double>> rows;
    for (int i = 1; i <= count; ++i)
        rows.append({QStringLiteral("R%1").arg(i), QStringLiteral("Gent"), double(i)});
    return rows;
}

} // namespace

TEST(ReportLayout, GroupsPrintHeadersFootersAndTheirOwnSums)
{
    ReportTemplate report = PlainReport(1000);
    report.bands.append(MakeBand(BandKind::Detail, 20,
        {MakeElement(ElementKind::Expression, QStringLiteral("Name + ' ' + Amount"), {0, 0, 100, 16}),
         MakeElement(ElementKind::Expression, QStringLiteral("'loopt ' + SUM(Amount)"), {100, 0, 100, 16})}));
    report.bands.append(MakeBand(BandKind::Summary, 20,
        {MakeElement(ElementKind::Expression, QStringLiteral("'Alles ' + SUM(Amount) + ' in ' + COUNT()"),
                     {0, 0, 200, 16})}));
    ReportGroup group;
    group.expression = QStringLiteral("City");
    group.header = MakeBand(BandKind::GroupHeader, 20,
        {MakeElement(ElementKind::Field, QStringLiteral("City"), {0, 0, 100, 16})});
    group.footer = MakeBand(BandKind::GroupFooter, 20,
        {MakeElement(ElementKind::Expression,
                     QStringLiteral("City + ': ' + SUM(Amount) + ' / ' + MAX(Amount)"), {0, 0, 200, 16})});
    report.groups.append(group);
    auto rows = SalesRows({{QStringLiteral("A"), QStringLiteral("Gent"), 10},
                           {QStringLiteral("B"), QStringLiteral("Gent"), 20},
                           {QStringLiteral("C"), QStringLiteral("Brugge"), 5}});
    const ReportDocument document = Layout(report, rows.get());
    ASSERT_EQ(document.pages.size(), 1);
    EXPECT_TRUE(document.problems.isEmpty()) << qPrintable(document.problems.join(u'\n'));
    // The detail SUM runs over the whole report (10, 30, 35), while the footer SUM and MAX start
    // again for each city (Gent 30 and 20, Brugge 5 and 5); the summary sees all three rows.
    EXPECT_EQ(Texts(document.pages[0]),
              (QStringList{"Gent", "A 10", "loopt 10", "B 20", "loopt 30", "Gent: 30 / 20",
                           "Brugge", "C 5", "loopt 35", "Brugge: 5 / 5", "Alles 35 in 3"}));
    // Bands follow each other down the page.
    const QList<LaidItem>& items = document.pages[0].items;
    // items[0] is the Gent group header at the top margin; items[1] is the first item of the first
    // detail band, one 20-unit band lower.
    EXPECT_DOUBLE_EQ(items[0].rect.top(), 10);
    EXPECT_DOUBLE_EQ(items[1].rect.top(), 30);
    // Seven bands of 20 come before the summary (header, two rows and footer for Gent, then
    // header, one row and footer for Brugge), so it starts at 150.
    EXPECT_DOUBLE_EQ(items.last().rect.top(), 10 + 7 * 20);
}

TEST(ReportLayout, PagesBreakBeforeTheFooterAndKnowTheirCount)
{
    struct Case
    {
        int rows;
        int pages;
    };
    // Content height 200 - 20 margins - 20 footer = 160: eight rows of 20 a page; the title
    // (40) takes two rows' place on the first page. The footer starts at 170.
    for (const Case& c : {Case{1, 1}, Case{6, 1}, Case{7, 2}, Case{14, 2}, Case{15, 3}, Case{30, 4}}) {
        ReportTemplate report = PlainReport(200);
        report.bands.append(MakeBand(BandKind::Title, 40,
            {MakeElement(ElementKind::Text, QStringLiteral("Titel"), {0, 0, 100, 16})}));
        report.bands.append(MakeBand(BandKind::Detail, 20,
            {MakeElement(ElementKind::Field, QStringLiteral("Name"), {0, 0, 100, 16})}));
        report.bands.append(MakeBand(BandKind::PageFooter, 20,
            {MakeElement(ElementKind::Expression, QStringLiteral("'Pagina ' + PAGE + ' van ' + PAGECOUNT"),
                         {0, 0, 200, 16}),
             MakeElement(ElementKind::PageCount, {}, {300, 0, 50, 16})}));
        auto rows = SalesRows(NumberedRows(c.rows));
        const ReportDocument document = Layout(report, rows.get());
        ASSERT_EQ(document.pages.size(), c.pages) << c.rows;
        int printedRows = 0;
        for (int p = 0; p < c.pages; ++p) {
            const QStringList texts = Texts(document.pages[p]);
            const QString count = QString::number(c.pages);
            // The page footer ends every page: its expression text, then the PageCount element
            // whose text is the total, already the final count on page one.
            EXPECT_EQ(texts.mid(texts.size() - 2),
                      (QStringList{QStringLiteral("Pagina %1 van %2").arg(p + 1).arg(count), count}));
            EXPECT_EQ(texts.first() == QStringLiteral("Titel"), p == 0);
            for (const LaidItem& item : document.pages[p].items) {
                if (item.text.startsWith(u'R')) {
                    // Numbering printedRows across all pages proves no row is lost, doubled or
                    // reordered at a break; here only row texts begin with R.
                    EXPECT_EQ(item.text, QStringLiteral("R%1").arg(++printedRows));
                    EXPECT_LE(item.rect.top() + 20, 170) << "a row runs into the footer";
                }
            }
            // The footer keeps its place at 170 even on the last page, where fewer rows stand
            // above it.
            EXPECT_DOUBLE_EQ(document.pages[p].items.last().rect.top(), 170);
        }
        EXPECT_EQ(printedRows, c.rows);
    }
}

TEST(ReportLayout, StretchingMemoRunsOverThePageBreakWithoutLosingLines)
{
    ReportTemplate report = PlainReport(300);
    ReportElement memo = MakeElement(ElementKind::Memo, QStringLiteral("Notes"), {50, 10, 300, 14});
    ReportBand detail = MakeBand(BandKind::Detail, 30,
        {MakeElement(ElementKind::Field, QStringLiteral("Name"), {0, 0, 40, 16}), memo});
    // With stretch set the band grows with its memo; the 40-line note of the second row cannot fit
    // the page, so the layout must carry it over into at least two pages.
    detail.stretch = true;
    report.bands.append(detail);
    ReportTableSource rows({QStringLiteral("Name"), QStringLiteral("Notes")});
    QStringList lines;
    for (int i = 1; i <= 40; ++i)
        lines.append(QStringLiteral("regel %1").arg(i));
    rows.appendRow({QStringLiteral("kort"), QStringLiteral("een regel")});
    rows.appendRow({QStringLiteral("lang"), lines.join(u'\n')});
    rows.appendRow({QStringLiteral("na"), QStringLiteral("slot")});
    const ReportDocument document = Layout(report, &rows);
    ASSERT_GE(document.pages.size(), 2);

    QStringList memoLines;
    for (int p = 0; p < document.pages.size(); ++p) {
        for (const LaidItem& item : document.pages[p].items) {
            // Nothing may end below the bottom margin at 300 - 10 = 290; the extra thousandth
            // absorbs floating-point rounding.
            EXPECT_LE(item.rect.bottom(), 290.001) << "page " << p;
            // Only pieces of the long memo start with regel (the short note starts with een);
            // their lines joined over all pages must give the 40 lines once each and in order.
            if (item.element->kind == ElementKind::Memo && item.text.startsWith(QStringLiteral("regel"))) {
                memoLines += item.text.split(u'\n');
                if (p > 0) {
                    EXPECT_DOUBLE_EQ(item.rect.top(), 10) << "a continued memo starts at the top";
                }
            }
        }
    }
    EXPECT_EQ(memoLines, lines);
    // The long row starts on the first page, right below the short one.
    EXPECT_EQ(Texts(document.pages[0]).mid(0, 3), (QStringList{"kort", "een regel", "lang"}));
    EXPECT_EQ(Texts(document.pages.last()).last(), QStringLiteral("slot"));
}

TEST(ReportLayout, ColumnsFillDownThenAcrossAndRepeatTheirHeader)
{
    ReportTemplate report = PlainReport(130); // 110 high: a header and four rows per column
    report.page.width = 420;
    report.page.columns = 2;
    report.page.columnGap = 20;
    report.bands.append(MakeBand(BandKind::ColumnHeader, 30,
        {MakeElement(ElementKind::Text, QStringLiteral("Naam"), {0, 0, 100, 16})}));
    report.bands.append(MakeBand(BandKind::Detail, 20,
        {MakeElement(ElementKind::Field, QStringLiteral("Name"), {5, 0, 100, 16})}));
    auto rows = SalesRows(NumberedRows(10));
    const ReportDocument document = Layout(report, rows.get());
    ASSERT_EQ(document.pages.size(), 2);
    // Rows fill the first column down to four, then the column header repeats at the top of the
    // second column; R9 and R10 open a new page under a header of their own.
    EXPECT_EQ(Texts(document.pages[0]),
              (QStringList{"Naam", "R1", "R2", "R3", "R4", "Naam", "R5", "R6", "R7", "R8"}));
    EXPECT_EQ(Texts(document.pages[1]), (QStringList{"Naam", "R9", "R10"}));
    // Column width (400 - 20) / 2 = 190: the second column starts at 10 + 190 + 20.
    const QList<LaidItem>& items = document.pages[0].items;
    // R1 sits at the margin plus the element's x of 5, and at the margin plus the 30-unit column
    // header.
    EXPECT_DOUBLE_EQ(items[1].rect.left(), 15);
    EXPECT_DOUBLE_EQ(items[1].rect.top(), 40);
    // items[5] is the second column's header at 10 + 190 + 20 = 220; R5 beside it is 5 further
    // right, level with R1.
    EXPECT_DOUBLE_EQ(items[5].rect.left(), 220);
    EXPECT_DOUBLE_EQ(items[6].rect.left(), 225);
    EXPECT_DOUBLE_EQ(items[6].rect.top(), 40);
}

TEST(ReportLayout, NewPagePerRecordStartsEachRecordOnItsOwnPage)
{
    ReportTemplate report = PlainReport(1000);
    ReportBand detail = MakeBand(BandKind::Detail, 20,
        {MakeElement(ElementKind::Field, QStringLiteral("Name"), {0, 0, 100, 16})});
    // newPagePerRecord gives each of the three rows a page of its own, although all would fit on
    // one 1000-unit page.
    detail.newPagePerRecord = true;
    report.bands.append(detail);
    auto rows = SalesRows(NumberedRows(3));
    const ReportDocument document = Layout(report, rows.get());
    ASSERT_EQ(document.pages.size(), 3);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(Texts(document.pages[p]), QStringList{QStringLiteral("R%1").arg(p + 1)});
}

TEST(ReportLayout, LabelsFillTheSheetColumnByColumnAfterBlanksWithCopiesInPlace)
{
    ReportTemplate report = PlainReport(1000);
    report.labels = {3, 2, 150, 60, 10, 5}; // three rows, two columns
    report.bands.append(MakeBand(BandKind::Detail, 60,
        {MakeElement(ElementKind::Field, QStringLiteral("Name"), {4, 4, 140, 16})}));
    auto rows = SalesRows({{QStringLiteral("A"), {}, 0}, {QStringLiteral("B"), {}, 0},
                           {QStringLiteral("C"), {}, 0}});
    struct Case
    {
        int blanks;
        int copies;
        QList<QStringList> pages;
        QPointF firstLabel; // top left of the first printed label
    };
    // Expected corners step 160 across and 65 down, and the first item lies at 14, 14 because of
    // the element's 4, 4 offset. Blanks take slots down the first column first: 2 blanks leave A
    // in its third row, 3 fill that column so A opens the second, 5 put A in the sheet's last slot
    // and push B and C to a second sheet. Each copy takes a slot of its own right after its
    // original, and 99 blanks give the same pages as 5.
    const Case cases[] = {
        {0, 1, {{"A", "B", "C"}}, {14, 14}},
        {2, 2, {{"A", "A", "B", "B"}, {"C", "C"}}, {14, 14 + 2 * 65}},
        {3, 1, {{"A", "B", "C"}}, {14 + 160, 14}},
        {5, 1, {{"A"}, {"B", "C"}}, {14 + 160, 14 + 2 * 65}},
        {99, 1, {{"A"}, {"B", "C"}}, {14 + 160, 14 + 2 * 65}}, // at most one sheet less one
    };
    for (const Case& c : cases) {
        LayoutOptions options;
        options.blankLabels = c.blanks;
        options.copies = c.copies;
        const ReportDocument document = Layout(report, rows.get(), options);
        ASSERT_EQ(document.pages.size(), c.pages.size()) << c.blanks << " " << c.copies;
        for (int p = 0; p < c.pages.size(); ++p)
            EXPECT_EQ(Texts(document.pages[p]), c.pages[p]) << c.blanks << " " << c.copies;
        EXPECT_EQ(document.pages[0].items[0].rect.topLeft(), c.firstLabel) << c.blanks;
    }
    // Positions run down the first column, then the second.
    LayoutOptions options;
    options.copies = 2;
    const ReportDocument document = Layout(report, rows.get(), options);
    QList<QPointF> corners;
    for (const LaidItem& item : document.pages[0].items)
        corners.append(item.rect.topLeft());
    // Two copies of three rows fill all six slots: rows at 14, 79 and 144 in the first column,
    // then the same in the second at 174.
    EXPECT_EQ(corners, (QList<QPointF>{{14, 14}, {14, 79}, {14, 144}, {174, 14}, {174, 79}, {174, 144}}));
}

TEST(ReportLayout, ProblemsNameTheElementAndThePageStillPrints)
{
    ReportTemplate report = PlainReport(1000);
    ReportElement bad = MakeElement(ElementKind::Expression, QStringLiteral("1 +"), {0, 0, 100, 16});
    bad.name = QStringLiteral("Totaal");
    ReportElement missing = MakeElement(ElementKind::Field, QStringLiteral("Gone"), {0, 0, 100, 16});
    missing.name = QStringLiteral("Veld");
    report.bands.append(MakeBand(BandKind::Detail, 20,
        {bad, missing, MakeElement(ElementKind::Field, QStringLiteral("Name"), {0, 0, 100, 16}),
         MakeElement(ElementKind::QrCode, QStringLiteral("Name"), {0, 0, 100, 100})}));
    auto rows = SalesRows(NumberedRows(1));
    const ReportDocument document = Layout(report, rows.get());
    // Only the two failing elements are reported, in element order: the unparsable expression by
    // its name, and the unknown field by its name and the field it asks for; the QR code raises no
    // problem.
    ASSERT_EQ(document.problems.size(), 2);
    EXPECT_TRUE(document.problems[0].contains(QStringLiteral("Totaal")));
    EXPECT_TRUE(document.problems[1].contains(QStringLiteral("Veld")));
    EXPECT_TRUE(document.problems[1].contains(QStringLiteral("Gone")));
    EXPECT_EQ(Texts(document.pages[0]), QStringList{QStringLiteral("R1")});
    // The failing elements still give items, only without text, so three of the four elements
    // leave an item and Texts shows R1 alone.
    EXPECT_EQ(document.pages[0].items.size(), 3); // no item for the QR code
}
