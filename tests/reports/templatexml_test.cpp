/*
 * Tests the report template XML: writing a template to bytes, and reading it back from bytes or
 * from a file. FullReport builds a template that touches every band and element kind as well as
 * groups. The writer's output must equal a stored fixture byte for byte, and parsing that fixture
 * must give back an equal template, so each direction is checked on its own. The other tests cover
 * round trips through a file, tolerance of unknown parts, refusal of newer versions and of
 * malformed input with messages naming file and element, and missing or unwritable files.
 */
#include "reports/templatexml.h"

#include "reportfixtures.h"

#include "common/testfolder.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

QByteArray Fixture(const char* name)
{
    // A failed open is only an EXPECT, so the test goes on with empty bytes and fails again at the
    // comparison.
    QFile file(QStringLiteral(QUILLON_TEST_FIXTURES) + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Every band kind, group bands, every element kind and the attributes that carry a value.
ReportTemplate FullReport()
{
    // Values are set away from their defaults so that an attribute the writer skips, or the reader
    // ignores, shows up as a difference.
    ReportTemplate report;
    report.page.orientation = PageOrientation::Landscape;
    report.page.columns = 2;
    report.page.columnGap = 19;
    report.page.bottomMargin = 57;
    ReportElement title = MakeElement(ElementKind::Text, QStringLiteral("Klantenlijst"), {0, 0, 300, 24});
    title.name = QStringLiteral("LabTitle");
    title.font = {QStringLiteral("Liberation Serif"), 18, true, true, true};
    title.align = TextAlign::Center;
    ReportElement logo = MakeElement(ElementKind::Image, QStringLiteral("logo.png"), {600, 0, 100, 50});
    logo.name = QStringLiteral("LOGO");
    report.bands.append(MakeBand(BandKind::Title, 50, {title, logo}));
    report.bands.append(MakeBand(BandKind::PageHeader, 30,
        {MakeElement(ElementKind::Date, {}, {0, 0, 100, 16}),
         MakeElement(ElementKind::Line, {}, {0, 28, 700, 0})}));
    report.bands.append(MakeBand(BandKind::ColumnHeader, 20,
        {MakeElement(ElementKind::Text, QStringLiteral("Naam"), {0, 0, 100, 16})}));
    ReportElement amount = MakeElement(ElementKind::Expression,
                                       QStringLiteral("FL_PRICE * FL_AMOUNT"), {200, 0, 80, 16});
    amount.mask = QStringLiteral(",#0.00");
    amount.align = TextAlign::Right;
    // Frame sides are flags combined with a bitwise or.
    amount.frame = FrameLeft | FrameBottom;
    amount.frameWidth = 2;
    ReportBand detail = MakeBand(BandKind::Detail, 20,
        {MakeElement(ElementKind::Field, QStringLiteral("Naam"), {0, 0, 150, 16}), amount,
         MakeElement(ElementKind::Memo, QStringLiteral("Opmerking"), {300, 0, 200, 16}),
         MakeElement(ElementKind::Frame, {}, {0, 0, 700, 20}),
         MakeElement(ElementKind::QrCode, QStringLiteral("VAR(20)"), {600, 0, 95, 95})});
    detail.stretch = true;
    detail.newPagePerRecord = true;
    detail.name = QStringLiteral("Detailband");
    report.bands.append(detail);
    report.bands.append(MakeBand(BandKind::PageFooter, 20,
        {MakeElement(ElementKind::PageNumber, {}, {0, 0, 40, 16}),
         MakeElement(ElementKind::PageCount, {}, {50, 0, 40, 16})}));
    report.bands.append(MakeBand(BandKind::Summary, 40,
        {MakeElement(ElementKind::Expression, QStringLiteral("'Totaal: ' + SUM(Bedrag)"), {0, 0, 200, 16})}));
    ReportGroup group;
    group.name = QStringLiteral("PerCity");
    group.expression = QStringLiteral("City");
    group.header = MakeBand(BandKind::GroupHeader, 20,
        {MakeElement(ElementKind::Field, QStringLiteral("City"), {0, 0, 150, 16})});
    group.footer = MakeBand(BandKind::GroupFooter, 20,
        {MakeElement(ElementKind::Expression, QStringLiteral("SUM(Amount)"), {0, 0, 150, 16})});
    report.groups.append(group);
    // This group has no name and no header, and its footer has no elements, so optional parts are
    // checked too.
    ReportGroup footerOnly;
    footerOnly.expression = QStringLiteral("Name");
    footerOnly.footer = MakeBand(BandKind::GroupFooter, 10, {});
    report.groups.append(footerOnly);
    return report;
}

} // namespace

TEST(TemplateXml, FullTemplateSurvivesWriteAndReadAsTheFixtureHoldsIt)
{
    const ReportTemplate report = FullReport();
    const QByteArray xml = ReportTemplateXml(report);
    EXPECT_EQ(xml, Fixture("full.xml"));
    // Parsing the fixture rather than the writer's output means a writer fault cannot hide a
    // matching reader fault.
    const TemplateReadResult read = ParseReportTemplate(Fixture("full.xml"), QStringLiteral("full.xml"));
    ASSERT_TRUE(read.ok) << qPrintable(read.error);
    EXPECT_EQ(read.report, report);
}

TEST(TemplateXml, LabelSheetAndTextsWithLineBreaksAndQuotesRoundTripThroughAFile)
{
    ReportTemplate report;
    report.labels = {8, 3, 265, 140, 5, 0};
    // Quotes, ampersand, angle brackets, a newline, a tab and trailing spaces must all survive
    // escaping and whitespace handling, together with a fractional point size.
    ReportElement memo = MakeElement(ElementKind::Memo,
                                     QStringLiteral("'a & b <c>'\n\t\"quoted\"  "), {0, 0, 250, 130});
    memo.font.pointSize = 9.5;
    report.bands.append(MakeBand(BandKind::Detail, 140, {memo}));
    TestFolder folder;
    QString error;
    ASSERT_TRUE(WriteReportTemplate(folder.file(QStringLiteral("labels.lab")), report, &error));
    const TemplateReadResult read = ReadReportTemplate(folder.file(QStringLiteral("labels.lab")));
    ASSERT_TRUE(read.ok) << qPrintable(read.error);
    EXPECT_EQ(read.report, report);
}

TEST(TemplateXml, UnknownElementsAndAttributesArePassedOverAndDefaultsFillTheRest)
{
    const TemplateReadResult read = ParseReportTemplate(Fixture("unknown-parts.xml"),
                                                        QStringLiteral("unknown-parts.xml"));
    ASSERT_TRUE(read.ok) << qPrintable(read.error);
    // The expected template differs from the default only in page width and one detail band
    // holding one text element.
    ReportTemplate expected;
    expected.page.width = 500;
    ReportElement text = MakeElement(ElementKind::Text, QStringLiteral("Hallo"), {1, 2, 3, 4});
    expected.bands.append(MakeBand(BandKind::Detail, 20, {text}));
    EXPECT_EQ(read.report, expected);
}

TEST(TemplateXml, NewerVersionIsRefusedWithAMessage)
{
    // Version 2 is refused even though the rest of the document is well formed.
    const QByteArray xml = "<quillon-report version=\"2\"><page width=\"100\"/>"
                           "<band kind=\"detail\" height=\"5\"/></quillon-report>";
    const TemplateReadResult read = ParseReportTemplate(xml, QStringLiteral("nieuw.rep"));
    EXPECT_FALSE(read.ok);
    // A refused document yields a default template, not a partial one.
    EXPECT_EQ(read.report, ReportTemplate());
    EXPECT_TRUE(read.error.contains(QStringLiteral("nieuw.rep")));
    EXPECT_TRUE(read.error.contains(QStringLiteral("nieuwere versie (2)")));
}

TEST(TemplateXml, BadInputNamesFileAndElement)
{
    struct Case
    {
        const char* xml;
        const char* element;
    };
    // Each case must fail with an error that quotes the file name, names the offending element in
    // angle brackets, and leaves the template empty.
    const Case cases[] = {
        {"", "quillon-report"},
        {"<other version=\"1\"/>", "other"},
        {"<quillon-report/>", "quillon-report"},                       // no version
        {"<quillon-report version=\"x\"/>", "quillon-report"},
        {"<quillon-report version=\"1\"><page width=\"-5\"/></quillon-report>", "page"},
        {"<quillon-report version=\"1\"><page columns=\"0\"/></quillon-report>", "page"},
        {"<quillon-report version=\"1\"><band height=\"5\"/></quillon-report>", "band"},
        {"<quillon-report version=\"1\"><band kind=\"middle\" height=\"5\"/></quillon-report>", "band"},
        {"<quillon-report version=\"1\"><band kind=\"group-header\"/></quillon-report>", "band"},
        {"<quillon-report version=\"1\"><band kind=\"detail\"><element kind=\"text\" width=\"1e9\"/>"
         "</band></quillon-report>", "element"},
        {"<quillon-report version=\"1\"><band kind=\"detail\"><element kind=\"text\" frame=\"up\"/>"
         "</band></quillon-report>", "element"},
        {"<quillon-report version=\"1\"><band kind=\"detail\"><element kind=\"text\" bold=\"yes\"/>"
         "</band></quillon-report>", "element"},
        {"<quillon-report version=\"1\"><band kind=\"detail\"><element kind=\"text\" size=\"0\"/>"
         "</band></quillon-report>", "element"},
        {"<quillon-report version=\"1\"><group><band kind=\"detail\"/></group></quillon-report>", "band"},
        {"<quillon-report version=\"1\"><band kind=\"detail\"><element kind=\"text\">"
         "</band></quillon-report>", "element"},                       // not well formed
        {"<quillon-report version=\"1\"/><quillon-report version=\"1\"/>", "quillon-report"},
    };
    for (const Case& c : cases) {
        const TemplateReadResult read = ParseReportTemplate(QByteArray(c.xml), QStringLiteral("lijst.rep"));
        EXPECT_FALSE(read.ok) << c.xml;
        EXPECT_TRUE(read.error.contains(QStringLiteral("\"lijst.rep\""))) << qPrintable(read.error);
        // This builds the element name in angle brackets, such as "<page>", to look for in the
        // message.
        EXPECT_TRUE(read.error.contains(u'<' + QString::fromLatin1(c.element) + u'>'))
            << c.xml << " -> " << qPrintable(read.error);
        EXPECT_EQ(read.report, ReportTemplate()) << c.xml;
    }
}

TEST(TemplateXml, MissingFileAndUnwritableFolderAreReported)
{
    TestFolder folder;
    const TemplateReadResult read = ReadReportTemplate(folder.file(QStringLiteral("geen.rep")));
    EXPECT_FALSE(read.ok);
    EXPECT_TRUE(read.error.contains(QStringLiteral("geen.rep")));
    QString error;
    // The subfolder niet does not exist, so the write fails and the message names the file.
    EXPECT_FALSE(WriteReportTemplate(folder.file(QStringLiteral("niet/hier.rep")), ReportTemplate(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("hier.rep")));
}
