/*
 * Turns the wizard's options into a report template without any window. GenerateReport sets
 * orientation and page columns on the default A4 page, then hands the template to one builder per
 * style. Each builder appends its bands to report->bands in printing order: title, header, detail,
 * then the closing bands. The list style relies on ListColumnWidths to fit the columns into one
 * page column's width. The form, column and single styles share FieldRows for their caption and
 * data pairs and AddRowLines for their lines, while the label style also rewrites the margins and
 * the label sheet. Font point sizes, made positive and whole, serve directly as lengths in units.
 */
#include "reports/reportwizard.h"

#include "reports/reportfont.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace {

QString CaptionOf(const WizardField& field)
{
    // An empty label falls back to the column name.
    return field.label.isEmpty() ? field.name : field.label;
}

ReportElement TextElement(ElementKind kind, const QString& text, const QRect& rect, const ReportFont& font)
{
    ReportElement element = MakeElement(kind, text, rect);
    element.font = font;
    return element;
}

ReportElement HorizontalLine(int y, int width)
{
    // The line is 2 units thick, starting one unit above y; at y = 0 it is clamped so the rect
    // never starts above the band.
    return MakeElement(ElementKind::Line, QString(), QRect(0, std::max(0, y - 1), width, 2));
}

ReportElement VerticalLine(int x, int height)
{
    return MakeElement(ElementKind::Line, QString(), QRect(std::max(0, x - 1), 0, 2, height));
}

ReportElement FrameAround(int width, int height)
{
    return MakeElement(ElementKind::Frame, QString(), QRect(0, 0, width, height));
}

ReportBand NamedBand(BandKind kind, const QString& name, int height)
{
    ReportBand band = MakeBand(kind, height, {});
    band.name = name;
    return band;
}

int Round(double value)
{
    // Rounds half away from zero, so 27.5 becomes 28 and 18.7 becomes 19.
    return int(std::lround(value));
}

// The title band: the title at (5, 5) in size 18.
ReportBand TitleBand(const WizardOptions& options, int width)
{
    ReportBand band = NamedBand(BandKind::Title, QStringLiteral("Titleband"), 50);
    ReportFont font = options.labelFont;
    font.pointSize = 18;
    // The title keeps 5 units free on each side, which makes it 10 narrower than the band, but it
    // is never under 10 wide.
    band.elements.append(TextElement(ElementKind::Text, options.titleText, QRect(5, 5, std::max(10, width - 10), 32), font));
    return band;
}

// The page footer and summary the options ask for, 50 high each.
void AddClosingBands(const WizardOptions& options, ReportTemplate* report)
{
    if (options.pageFooter)
        report->bands.append(NamedBand(BandKind::PageFooter, QStringLiteral("Pagefooter"), 50));
    if (options.summary)
        report->bands.append(NamedBand(BandKind::Summary, QStringLiteral("Summary"), 50));
}

int ContentWidth(const ReportPage& page)
{
    // Margins wider than the paper give 0 rather than a negative width. Default A4 portrait: 794 -
    // 38 - 38 = 718.
    return std::max(0, page.printedWidth() - page.leftMargin - page.rightMargin);
}

void GenerateList(const WizardOptions& options, ReportTemplate* report)
{
    // Point sizes are made positive and truncated to whole units; s and t then serve as text
    // heights and character widths.
    const int s = int(std::abs(options.dataFont.pointSize));
    const int t = int(std::abs(options.labelFont.pointSize));
    const int content = ContentWidth(report->page);
    const int columns = std::max(1, report->page.columns);
    // With several page columns, each column's band gets an equal share of what is left after the
    // gaps: 718 of content, 2 columns and a gap of 20 give (718 - 20) / 2 = 349.
    const int bandWidth = columns > 1 ? (content - (columns - 1) * report->page.columnGap) / columns : content;
    const QList<WizardField> fields = options.fields.mid(0, MaximumWizardListFields);
    const QList<int> widths = ListColumnWidths(fields, s, bandWidth);

    // The row is the text height s + 7 plus 10 %. For size 10: 17 * 1.1 = 18.7, rounded to 19, and
    // rowTop centres the 17-high text at (19 - 17) / 2 = 1.
    ReportBand detail = NamedBand(BandKind::Detail, QStringLiteral("Detailband"), Round((s + 7) * 1.1));
    const int rowTop = std::max(0, (detail.height - (s + 7)) / 2);
    QList<int> lefts;
    // Columns start 3 units in. Each field advances x by its full width, but its text is 5 units
    // narrower, which leaves a gap before the next column.
    int x = 3;
    for (int i = 0; i < fields.size(); ++i) {
        lefts.append(x);
        detail.elements.append(TextElement(ElementKind::Field, fields.at(i).name,
                                           QRect(x, rowTop, std::max(1, widths.at(i) - 5), s + 7), options.dataFont));
        x += widths.at(i);
    }
    // ListColumnWidths may stop before the columns fit, so used keeps the lines and frames within
    // the band width even when x runs past it.
    const int used = std::min(bandWidth, x);

    std::optional<ReportBand> header;
    if (options.pageHeader) {
        // With a title or several page columns the captions go into a column header band;
        // otherwise they go into a page header.
        const bool columnHeader = columns > 1 || options.title;
        header = NamedBand(columnHeader ? BandKind::ColumnHeader : BandKind::PageHeader,
                           columnHeader ? QStringLiteral("Columnheader") : QStringLiteral("Pageheader"), (t + 7) * 2 + 20);
        // The captions sit 4 units above the header's bottom edge. For t = 10 the header is 17 * 2
        // + 20 = 54 high, and the captions start at 54 - 17 - 4 = 33.
        const int top = header->height - (t + 7) - 4;
        for (int i = 0; i < fields.size(); ++i)
            header->elements.append(TextElement(ElementKind::Text, CaptionOf(fields.at(i)),
                                                QRect(lefts.at(i), top, std::max(1, widths.at(i) - 5), t + 7), options.labelFont));
    }
    std::optional<ReportBand> title;
    if (options.title)
        title = TitleBand(options, content);

    if (options.horizontalLines) {
        // Each line lies on the bottom edge of its band, so every printed detail row is
        // underlined.
        detail.elements.append(HorizontalLine(detail.height - 1, used));
        if (title)
            title->elements.append(HorizontalLine(title->height - 1, content));
        if (header)
            header->elements.append(HorizontalLine(header->height - 1, used));
    }
    if (options.verticalLines) {
        for (int i = 1; i < lefts.size(); ++i)
            detail.elements.append(VerticalLine(lefts.at(i) - 3, detail.height));
    }
    if (options.box) {
        detail.elements.append(VerticalLine(1, detail.height));
        detail.elements.append(VerticalLine(used - 1, detail.height));
        if (title)
            title->elements.append(FrameAround(content, title->height));
        if (header)
            header->elements.append(FrameAround(used, header->height));
    }
    // The bands are appended only now, after the lines and frames were added to the optional
    // copies, so the stored bands contain them.
    if (title)
        report->bands.append(*title);
    if (header)
        report->bands.append(*header);
    // Without the detail option the detail band is built but left out of the template.
    if (options.detail)
        report->bands.append(detail);
    AddClosingBands(options, report);
}

// Labels left, data right, one row of height 2a per field: form, column and single styles.
QList<ReportElement> FieldRows(const WizardOptions& options, int top, int* height, int* dataLeft)
{
    const int s = int(std::abs(options.dataFont.pointSize));
    const int t = int(std::abs(options.labelFont.pointSize));
    // a is the taller of the two text heights. Field i's row starts at top + a(2i - 1), so rows
    // are a high with a gap of a between them. With sizes 10 and 12, a = 19: rows start at 19 and
    // 57, and two fields give a height of 3 * 19 * 2 = 114.
    const int a = std::max(s, t) + 7;
    const QFontMetricsF metrics(ReportQFont(options.labelFont));
    double widest = 0;
    for (const WizardField& field : options.fields)
        widest = std::max(widest, metrics.horizontalAdvance(CaptionOf(field)));
    *dataLeft = 2 * a + int(std::ceil(widest));
    QList<ReportElement> elements;
    for (int i = 1; i <= options.fields.size(); ++i) {
        const WizardField& field = options.fields.at(i - 1);
        const int y = top + a * (2 * i - 1);
        elements.append(TextElement(ElementKind::Text, CaptionOf(field), QRect(a, y, int(std::ceil(widest)) + 2, a), options.labelFont));
        // The data field is displayWidth characters of s units plus 5, but at least 20 wide.
        const int width = std::max(20, field.displayWidth * s + 5);
        elements.append(TextElement(ElementKind::Field, field.name, QRect(*dataLeft, y, width, a), options.dataFont));
    }
    *height = (int(options.fields.size()) + 1) * a * 2;
    return elements;
}

// The lines of the field rows: between rows, a frame and a line left of the data column.
void AddRowLines(const WizardOptions& options, int top, int height, int width, int dataLeft, QList<ReportElement>* elements)
{
    const int s = int(std::abs(options.dataFont.pointSize));
    const int t = int(std::abs(options.labelFont.pointSize));
    const int a = std::max(s, t) + 7;
    if (options.horizontalLines) {
        for (int i = 1; i < options.fields.size(); ++i)
            elements->append(HorizontalLine(top + a * 2 * i + a / 2, width));
    }
    if (options.box) {
        ReportElement frame = FrameAround(width, height);
        frame.rect.moveTop(top);
        elements->append(frame);
    }
    if (options.verticalLines) {
        // The line runs a/2 left of dataLeft, inside the gap between the caption column and the
        // data column.
        ReportElement line = VerticalLine(dataLeft - a / 2, height);
        line.rect.moveTop(top);
        elements->append(line);
    }
}

void GenerateForm(const WizardOptions& options, ReportTemplate* report)
{
    const int content = ContentWidth(report->page);
    if (options.title)
        report->bands.append(TitleBand(options, content));
    if (options.pageHeader) {
        // The page header repeats the title text in size 12, 20 units high, keeping 5 units free
        // at each side.
        ReportBand header = NamedBand(BandKind::PageHeader, QStringLiteral("Pageheader"), 30);
        ReportFont font = options.labelFont;
        font.pointSize = 12;
        header.elements.append(TextElement(ElementKind::Text, options.titleText, QRect(5, 5, content - 10, 20), font));
        report->bands.append(header);
    }
    int height = 0;
    int dataLeft = 0;
    ReportBand detail = NamedBand(BandKind::Detail, QStringLiteral("Detailband"), 0);
    detail.elements = FieldRows(options, 0, &height, &dataLeft);
    detail.height = height;
    AddRowLines(options, 0, height, content, dataLeft, &detail.elements);
    // Form and Columns share this layout; only Form sets each record to start a page.
    detail.newPagePerRecord = options.style == WizardStyle::Form;
    if (options.detail)
        report->bands.append(detail);
    AddClosingBands(options, report);
}

// The fields once, on the page's top below the title: a title band that holds them all.
void GenerateSingle(const WizardOptions& options, ReportTemplate* report)
{
    const int content = ContentWidth(report->page);
    // The field rows are added 50 units below the top of a title band, so the fields print once
    // together with the title text. The title, header, detail and closing options are not
    // consulted here.
    ReportBand page = TitleBand(options, content);
    int height = 0;
    int dataLeft = 0;
    const int top = 50;
    page.elements += FieldRows(options, top, &height, &dataLeft);
    AddRowLines(options, top, height, content, dataLeft, &page.elements);
    page.height = top + height;
    report->bands.append(page);
}

void GenerateLabels(const WizardOptions& options, ReportTemplate* report)
{
    ReportPage& page = report->page;
    // A label sheet uses the full paper width and 17 units at top and bottom. The label size is
    // the remaining area divided evenly, dropping remainders. A4 portrait with 3 x 8 labels gives
    // 794 / 3 = 264 wide and (1123 - 34) / 8 = 136 high.
    page.leftMargin = page.rightMargin = 0;
    page.topMargin = page.bottomMargin = 17;
    LabelSheet& sheet = report->labels;
    sheet.rows = std::max(1, options.labelRows);
    sheet.columns = std::max(1, options.labelColumns);
    sheet.labelWidth = ContentWidth(page) / sheet.columns;
    sheet.labelHeight = (page.printedHeight() - page.topMargin - page.bottomMargin) / sheet.rows;
    const int s = int(std::abs(options.dataFont.pointSize));
    const int line = s + 8;
    ReportBand detail = NamedBand(BandKind::Detail, QStringLiteral("Detailband"), sheet.labelHeight);
    // Fields are inset by a tenth of the label width, at most 19, and are stacked in lines of s +
    // 8, centred vertically. Fields that would pass the label's bottom are dropped.
    const int inset = std::min(19, sheet.labelWidth / 10);
    const int top = std::max(0, (sheet.labelHeight - line * int(options.fields.size())) / 2);
    for (int i = 0; i < options.fields.size(); ++i) {
        const int y = top + i * line;
        if (y + line > sheet.labelHeight)
            break;
        detail.elements.append(TextElement(ElementKind::Field, options.fields.at(i).name,
                                           QRect(inset, y, std::max(1, sheet.labelWidth - 2 * inset), line), options.dataFont));
    }
    report->bands.append(detail);
}

} // namespace

QList<int> ListColumnWidths(const QList<WizardField>& fields, int dataFontSize, int bandWidth)
{
    const int s = dataFontSize;
    QList<int> widths;
    // A negative display width counts as 0, so that column starts 5 units wide.
    for (const WizardField& field : fields)
        widths.append(std::max(0, field.displayWidth) * s + 5);
    const auto total = [&widths] { return std::accumulate(widths.cbegin(), widths.cend(), 0); };
    bool changed = true;
    // Each round takes 10 % (rounded) off every column still wider than s + 5, one column at a
    // time, and stops as soon as the total fits. A round that changes nothing ends the loop with
    // the total still over the band. Example: s = 10 and two columns of 105 in a band of 200: the
    // first becomes 105 - 11 = 94, and the total of 199 fits.
    while (total() > bandWidth && changed) {
        changed = false;
        for (int& width : widths) {
            if (total() <= bandWidth)
                break;
            if (width > s + 5) {
                // The floor of s + 5 is one character's width; no column is narrowed below it.
                const int narrower = std::max(s + 5, width - Round(width * 0.1));
                changed = changed || narrower != width;
                width = narrower;
            }
        }
    }
    return widths;
}

ReportTemplate GenerateReport(const WizardOptions& options)
{
    ReportTemplate report;
    if (options.landscape)
        report.page.orientation = PageOrientation::Landscape;
    report.page.columns = std::max(1, options.columns);
    // Negative spacing becomes 0, and fractional spacing is rounded to whole units.
    report.page.columnGap = std::max(0, Round(options.columnSpacing));
    switch (options.style) {
    case WizardStyle::Empty:
        // The empty style is a single detail band 24 high and nothing else.
        report.bands.append(NamedBand(BandKind::Detail, QStringLiteral("Detailband"), 24));
        break;
    case WizardStyle::List: GenerateList(options, &report); break;
    case WizardStyle::Form:
    case WizardStyle::Columns: GenerateForm(options, &report); break;
    case WizardStyle::Single: GenerateSingle(options, &report); break;
    case WizardStyle::Labels: GenerateLabels(options, &report); break;
    }
    return report;
}
