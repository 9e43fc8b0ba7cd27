/*
 * Lays out a customer list over in-memory rows and checks what comes out, both as written PDF text
 * and as painted pixels. RenderToPdf writes a whole laid-out document to a file and reports
 * failure through its error string; ReportPainter paints one page on any QPainter, scaled to the
 * resolution of the painter's device. The written file is read back through the fixture helpers
 * PdfPages and PdfText, so assertions match on text per page rather than on drawing commands.
 */
#include "reports/reportpaint.h"

#include "reportfixtures.h"

#include "common/testfolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

namespace {

// Builds the design shared by the first and last test here: a bold title band, a detail band of
// name, city, amount masked to two decimals and a rule beneath, a page footer with page number and
// count, and a summary total under a top frame.
ReportTemplate ContactList()
{
    ReportTemplate report; // A4 with its default margins
    ReportElement title = MakeElement(ElementKind::Text, QStringLiteral("Klantenlijst"), {0, 0, 400, 30});
    title.font.pointSize = 18;
    title.font.bold = true;
    report.bands.append(MakeBand(BandKind::Title, 50, {title}));
    ReportElement amount = MakeElement(ElementKind::Field, QStringLiteral("Amount"), {400, 0, 100, 18});
    amount.mask = QStringLiteral("0.00");
    amount.align = TextAlign::Right;
    report.bands.append(MakeBand(BandKind::Detail, 22,
        {MakeElement(ElementKind::Field, QStringLiteral("Name"), {0, 0, 200, 18}),
         MakeElement(ElementKind::Field, QStringLiteral("City"), {210, 0, 180, 18}), amount,
         MakeElement(ElementKind::Line, {}, {0, 20, 700, 0})}));
    report.bands.append(MakeBand(BandKind::PageFooter, 24,
        {MakeElement(ElementKind::Expression, QStringLiteral("'Pagina ' + PAGE + ' / ' + PAGECOUNT"),
                     {0, 0, 300, 18})}));
    ReportElement total = MakeElement(ElementKind::Expression,
                                      QStringLiteral("'Totaal ' + FORMATFLOAT('0.00', SUM(Amount))"),
                                      {0, 0, 500, 18});
    total.frame = FrameTop;
    report.bands.append(MakeBand(BandKind::Summary, 30, {total}));
    return report;
}

} // namespace

TEST(ReportPdf, ListPrintsItsTextsOnEveryPage)
{
    QList<std::tuple<QString, QString, double>> data;
    // Amounts are i * 1.5, so the summary total is 1.5 * 5050 = 7575.00; odd numbers live in Gent,
    // so Klant007 prints 10.50 after Gent.
    for (int i = 1; i <= 100; ++i)
        data.append({QStringLiteral("Klant%1").arg(i, 3, 10, QLatin1Char('0')),
                     i % 2 ? QStringLiteral("Gent") : QStringLiteral("Brugge"), i * 1.5});
    auto rows = SalesRows(data);
    ExpressionContext context;
    context.data = rows.get();
    const ReportDocument document =
        LayoutReport(std::make_shared<const ReportTemplate>(ContactList()), context, {});
    ASSERT_GE(document.pages.size(), 2);

    TestFolder folder;
    const QString path = folder.file(QStringLiteral("lijst.pdf"));
    QString error;
    // On failure RenderToPdf returns false and fills error, which the assertion then prints.
    ASSERT_TRUE(RenderToPdf(document, path, &error)) << qPrintable(error);
    EXPECT_EQ(PdfPages(path), document.pages.size());
    const QString text = PdfText(path);
    // Split on form feeds the text gives one entry per page, which the per-page checks below
    // index.
    const QStringList pages = text.split(u'\f');
    const QString count = QString::number(document.pages.size());
    for (int p = 0; p < document.pages.size(); ++p)
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Pagina %1 / %2").arg(p + 1).arg(count))) << p;
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Klantenlijst")));
    // The title band prints only on the first page.
    EXPECT_FALSE(pages[1].contains(QStringLiteral("Klantenlijst")));
    for (int i = 1; i <= 100; ++i)
        EXPECT_TRUE(text.contains(QStringLiteral("Klant%1").arg(i, 3, 10, QLatin1Char('0')))) << i;
    // The regular expression checks that one row's cells come out in order, with the mask turning
    // 10.5 into 10.50.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Klant007\\s+Gent\\s+10.50"))));
    EXPECT_TRUE(pages[document.pages.size() - 1].contains(QStringLiteral("Totaal 7575.00")));
}

TEST(ReportPdf, PaintsOnAnyPainterAtTheSameScale)
{
    ReportTemplate report = PlainReport(200);
    report.bands.append(MakeBand(BandKind::Detail, 50,
        {MakeElement(ElementKind::Frame, {}, {0, 0, 96, 48})}));
    auto rows = SalesRows({{QStringLiteral("A"), {}, 0}});
    ExpressionContext context;
    context.data = rows.get();
    const ReportDocument document = LayoutReport(std::make_shared<const ReportTemplate>(report), context, {});
    // One unit is 1/96 inch: on a 192-dpi image the frame is 192 pixels wide from (20, 20).
    QImage image(800, 400, QImage::Format_RGB32);
    // 7559 dots per meter is about 192 dots per inch, twice the 96 units per inch the layout uses.
    image.setDotsPerMeterX(7559);
    image.setDotsPerMeterY(7559);
    image.fill(Qt::white);
    QPainter painter(&image);
    ReportPainter(document).paintPage(&painter, 0);
    painter.end();
    // Pixels 20 and 212 (20 + 192) lie on the frame's left and right edges at a height inside its
    // 96 rows; 100 lies inside the unfilled frame and 230 beyond it, so both stay white.
    EXPECT_NE(image.pixel(20, 60), qRgb(255, 255, 255));
    EXPECT_NE(image.pixel(212, 60), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(100, 60), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(230, 60), qRgb(255, 255, 255));
}

TEST(ReportPdf, NothingToPrintAndAnUnwritablePathAreReported)
{
    QString error;
    // A default document has no pages; rendering it fails and fills the error.
    EXPECT_FALSE(RenderToPdf(ReportDocument(), QStringLiteral("/tmp/x.pdf"), &error));
    EXPECT_FALSE(error.isEmpty());

    auto rows = SalesRows({{QStringLiteral("A"), {}, 0}});
    ExpressionContext context;
    context.data = rows.get();
    const ReportDocument document =
        LayoutReport(std::make_shared<const ReportTemplate>(ContactList()), context, {});
    TestFolder folder;
    error.clear();
    // A path inside a folder that does not exist fails too, and the error names the file.
    EXPECT_FALSE(RenderToPdf(document, folder.file(QStringLiteral("geen/map/x.pdf")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("x.pdf")));
}
