/*
 * Lays out a report template over the rows of a data source into pages of positioned items,
 * without painting. A Paginator first compiles every band. Each element that shows a value gets
 * its expression parsed and bound to the context's columns, problems are gathered as text, and
 * elements with aggregates are listed for accumulation. It then walks the rows once, either as a
 * list or as a label sheet. A list has page headers, a title, column headers, group headers and
 * footers, details, a summary and page footers, with multi-column flow and memos that can split
 * over pages. A label sheet is filled column by column. LayoutReport runs a second pass with the
 * page count filled in when an element prints it.
 */
#include "reports/reportlayout.h"

#include "reports/epcpayment.h"
#include "reports/reportfont.h"

#include "foundation/numbers.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// An element with its compiled expression and the running aggregate values its SUM/COUNT/MIN/MAX
// read; openGroups resets them for elements in the opened group's header and footer.
struct CompiledElement
{
    const ReportElement* element = nullptr;
    ReportExpression expression; // fields, expressions and memos
    AggregateState totals;
};

struct CompiledBand
{
    const ReportBand* band = nullptr;
    QList<CompiledElement> elements;
};

struct CompiledGroup
{
    ReportExpression key;
    CompiledBand header;
    CompiledBand footer;
    // The group key's text on the last row seen; the next row's text is compared with it to detect
    // a group break.
    QString currentKey;
};

// A QR code's expression gives the amount due it asks for.
bool HasExpression(ElementKind kind)
{
    return kind == ElementKind::Field || kind == ElementKind::Expression || kind == ElementKind::Memo
        || kind == ElementKind::QrCode;
}

// Lays out one pass over the rows.
class Paginator
{
public:
    Paginator(const ReportTemplate& report, const ExpressionContext& context,
              const LayoutOptions& options, ReportTextMeasure* measure, QStringList* problems)
        : m_report(report), m_context(context), m_options(options), m_measure(measure)
    {
        compile(report.band(BandKind::Title), &m_title, problems);
        compile(report.band(BandKind::PageHeader), &m_pageHeader, problems);
        compile(report.band(BandKind::ColumnHeader), &m_columnHeader, problems);
        compile(report.band(BandKind::Detail), &m_detail, problems);
        compile(report.band(BandKind::PageFooter), &m_pageFooter, problems);
        compile(report.band(BandKind::Summary), &m_summary, problems);
        // Resized before compiling, so the group entries, whose elements m_totals points into, do
        // not move afterwards.
        m_groups.resize(report.groups.size());
        for (int g = 0; g < report.groups.size(); ++g) {
            const ReportGroup& group = report.groups[g];
            m_groups[g].key = parse(group.expression, group.name, problems);
            compile(group.header ? &*group.header : nullptr, &m_groups[g].header, problems);
            compile(group.footer ? &*group.footer : nullptr, &m_groups[g].footer, problems);
        }
        // m_totals holds pointers into the bands' element lists, so those lists must not grow once
        // this loop has run.
        for (CompiledBand* band : allBands()) {
            for (CompiledElement& element : band->elements) {
                if (element.expression.hasAggregates())
                    m_totals.append(&element);
            }
        }

        const ReportPage& page = report.page;
        m_left = page.leftMargin;
        m_top = page.topMargin;
        // The content width never goes below zero; columns split it after the gaps, e.g. 700
        // units, 2 columns and a gap of 20 give (700 - 20) / 2 = 340 each.
        m_contentWidth = std::max(0, page.printedWidth() - page.leftMargin - page.rightMargin);
        m_columns = std::max(1, page.columns);
        m_columnWidth = (m_contentWidth - (m_columns - 1) * page.columnGap) / double(m_columns);
        // Bands must end above this line, which is where the page footer starts; with no page
        // footer it is the bottom margin.
        m_footerTop = page.printedHeight() - page.bottomMargin
                    - (m_pageFooter.band ? m_pageFooter.band->height : 0);
    }

    QList<LaidPage> run()
    {
        return m_report.labels.isLabels() ? runLabels() : runList();
    }

private:
    QList<CompiledBand*> allBands()
    {
        QList<CompiledBand*> bands = {&m_title, &m_pageHeader, &m_columnHeader, &m_detail,
                                      &m_pageFooter, &m_summary};
        for (CompiledGroup& group : m_groups)
            bands << &group.header << &group.footer;
        return bands;
    }

    ReportExpression parse(const QString& text, const QString& owner, QStringList* problems)
    {
        QString error;
        ReportExpression expression = ReportExpression::parse(text, &error);
        // A parse error is reported, but the expression is still bound and kept; the second pass
        // passes null problems, so nothing is reported twice.
        if (!error.isEmpty() && problems)
            problems->append(FillPlaceholders(Translate(NL("Element %s: %s")), {owner, error}));
        bindColumns(&expression, owner, problems);
        return expression;
    }

    void bindColumns(ReportExpression* expression, const QString& owner, QStringList* problems)
    {
        for (const QString& column : expression->bind(m_context)) {
            if (problems)
                problems->append(FillPlaceholders(Translate(NL("Element %s: kolom %s bestaat niet")),
                                                  {owner, column}));
        }
    }

    void compile(const ReportBand* band, CompiledBand* out, QStringList* problems)
    {
        out->band = band;
        if (!band)
            return;
        for (const ReportElement& element : band->elements) {
            CompiledElement compiled;
            compiled.element = &element;
            if (element.kind == ElementKind::Field) {
                // A field holds a bare column name, not an expression, so its expression is built
                // directly instead of parsed.
                compiled.expression = ReportExpression::column(element.text);
                bindColumns(&compiled.expression, element.name, problems);
            } else if (HasExpression(element.kind)) {
                compiled.expression = parse(element.text, element.name, problems);
            }
            out->elements.append(compiled);
        }
    }

    // --- Lists ---

    QList<LaidPage> runList()
    {
        // For each row: detect a group break, close the inner groups on the previous row, open new
        // groups, accumulate totals, then place the detail band; at the end every group closes on
        // the last row before the summary.
        ReportRowSource* rows = m_context.data;
        const int rowCount = rows ? rows->rowCount() : 0;
        startPage();
        for (int row = 0; row < rowCount; ++row) {
            rows->setRow(row);
            // On the first row every group counts as changed, so all headers open; e.g. with
            // groups country and city, going from (NL, Delft) to (NL, Leiden) gives 1 and only the
            // city group closes and reopens.
            const int changed = firstChangedGroup(row == 0);
            if (changed >= 0) {
                if (row > 0) {
                    // Footers are placed with the previous row current, so their fields show the
                    // group that is ending.
                    rows->setRow(row - 1);
                    closeGroups(changed);
                    rows->setRow(row);
                }
                openGroups(changed, row > 0);
            }
            // Totals take the row before the detail band is placed, so aggregates shown in the
            // detail already include the current row.
            for (CompiledElement* element : m_totals)
                element->expression.accumulate(m_context, &element->totals);
            // The row > 0 check keeps the first record from forcing an empty first page.
            if (m_detail.band && m_detail.band->newPagePerRecord && row > 0)
                newPage();
            placeBand(m_detail, false);
        }
        if (rowCount > 0) {
            rows->setRow(rowCount - 1);
            // Level 0 closes every group, innermost first.
            closeGroups(0);
        }
        placeBand(m_summary, true);
        finishPage();
        return m_pages;
    }

    // The outermost group whose key differs from the previous row's, or -1.
    int firstChangedGroup(bool firstRow)
    {
        int changed = -1;
        for (int g = 0; g < m_groups.size(); ++g) {
            const QString key = ReportValueText(m_groups[g].key.evaluate(m_context), {});
            // Every group's currentKey is refreshed even after a change is found, so inner keys
            // are current for the next row; keys are evaluated without aggregate state.
            if (changed < 0 && (firstRow || key != m_groups[g].currentKey))
                changed = g;
            m_groups[g].currentKey = key;
        }
        return changed;
    }

    void closeGroups(int outermost)
    {
        // Footers go innermost first, down to the given level.
        for (int g = int(m_groups.size()) - 1; g >= outermost; --g)
            placeBand(m_groups[g].footer, false);
    }

    // A group header marked new-page-per-record starts each group after the first on a page.
    void openGroups(int outermost, bool afterRows)
    {
        for (int g = outermost; g < m_groups.size(); ++g) {
            if (afterRows && m_groups[g].header.band && m_groups[g].header.band->newPagePerRecord)
                newPage();
            // Header and footer totals both restart, so a footer's SUM covers only the rows of
            // this group.
            for (CompiledBand* band : {&m_groups[g].header, &m_groups[g].footer}) {
                for (CompiledElement& element : band->elements)
                    element.totals.reset();
            }
            placeBand(m_groups[g].header, false);
        }
    }

    void startPage()
    {
        // The page number is the page's one-based position; the title prints only on the first
        // page, below the page header.
        m_pages.append(LaidPage());
        m_context.page = int(m_pages.size());
        m_y = m_top;
        m_columnTop = m_top;
        m_column = 0;
        // While page bands are placed, atColumnTop is true, so they never trigger advance; they
        // span the full width.
        m_placingPageBands = true;
        placeBand(m_pageHeader, true);
        if (m_pages.size() == 1)
            placeBand(m_title, true);
        m_placingPageBands = false;
        // Later columns restart at this height, below the page header and title.
        m_columnTop = m_y;
        placeBand(m_columnHeader, false);
    }

    void finishPage()
    {
        if (m_pageFooter.band) {
            // The footer sits at its fixed position, however far the content reached.
            m_y = m_footerTop;
            m_placingPageBands = true;
            placeBand(m_pageFooter, true);
            m_placingPageBands = false;
        }
    }

    void newPage()
    {
        finishPage();
        startPage();
    }

    // Next column, or the next page after the last one.
    void advance()
    {
        // On a multi-column page each column gets its own column header.
        if (m_column + 1 < m_columns) {
            ++m_column;
            m_y = m_columnTop;
            placeBand(m_columnHeader, false);
        } else {
            newPage();
        }
    }

    // A band at the top of an empty column is placed even when too tall, instead of advancing to
    // yet another empty column.
    bool atColumnTop() const { return m_placingPageBands || m_y <= m_columnTop; }
    // E.g. with m_y at 900 and the footer line at 1000, a band of 100 fits and one of 101 does
    // not.
    bool fits(double height) const { return m_y + height <= m_footerTop; }

    double columnX() const
    {
        return m_left + m_column * (m_columnWidth + m_report.page.columnGap);
    }

    // lines are the wrapped text; next counts the lines already emitted, so a memo split over
    // pages goes on where it stopped.
    struct Memo
    {
        const ReportElement* element;
        QStringList lines;
        double lineHeight;
        int next = 0;
    };

    void placeBand(CompiledBand& compiled, bool fullWidth)
    {
        if (!compiled.band)
            return;
        const ReportBand& band = *compiled.band;
        QList<LaidItem> fixed;
        QList<Memo> memos;
        double height = band.height;
        // Items are built before placement: fixed elements keep their design rectangles, memos in
        // a stretching band grow the band to their last line, and memos in a fixed band are cut to
        // the lines their rectangle holds.
        for (CompiledElement& element : compiled.elements) {
            const ReportElement& e = *element.element;
            if (e.kind == ElementKind::Memo) {
                Memo memo{&e, m_measure->wrap(textOf(element), e.font, e.rect.width()),
                          m_measure->lineHeight(e.font)};
                if (band.stretch) {
                    // E.g. a memo at top 20 with 5 lines of 15 units stretches a 60-unit band to
                    // 20 + 75 = 95.
                    height = std::max(height, e.rect.top() + memo.lines.size() * memo.lineHeight);
                    memos.append(memo);
                    continue;
                }
                // Only whole lines are kept; e.g. a height of 50 with lines of 15 keeps 3.
                const int room = std::max(0, int(e.rect.height() / memo.lineHeight));
                fixed.append({&e, QRectF(e.rect), memo.lines.mid(0, room).join(u'\n')});
                continue;
            }
            QString text = textOf(element);
            if (e.kind == ElementKind::QrCode && text.isEmpty())
                continue; // no payment asked: no code
            fixed.append({&e, QRectF(e.rect), text});
        }

        // The band moves on only when it does not fit, is not already at the column top, and
        // either has no stretching memos or does not fit even at its design height; otherwise the
        // memos start here and split.
        if (!fits(height) && !atColumnTop() && (memos.isEmpty() || !fits(band.height)))
            advance();
        const double x = fullWidth ? m_left : columnX();
        emitItems(fixed, x, m_y);
        // Page bands are never split: their memos are placed whole, even past the footer line.
        if (memos.isEmpty() || fits(height) || m_placingPageBands) {
            for (Memo& memo : memos)
                emitMemo(&memo, x, m_y + memo.element->rect.top(), int(memo.lines.size()));
            m_y += height;
            return;
        }
        // The memos run over the page: each page takes the lines that fit.
        const double bandTop = m_y;
        bool first = true;
        while (true) {
            // The first round uses the band's own top and height; later rounds, on a new column or
            // page, start every unfinished memo at the column top.
            double bottom = first ? bandTop + band.height : m_y;
            bool done = true;
            for (Memo& memo : memos) {
                const double top = first ? bandTop + memo.element->rect.top() : m_y;
                const int room = int(std::floor((m_footerTop - top) / memo.lineHeight));
                const int take = std::min(int(memo.lines.size()) - memo.next,
                                          first ? std::max(0, room) : std::max(1, room));
                emitMemo(&memo, x, top, take);
                bottom = std::max(bottom, top + take * memo.lineHeight);
                done = done && memo.next >= memo.lines.size();
            }
            if (done) {
                // The next band goes below the lowest memo part, or below the band's design height
                // on its first page.
                m_y = bottom;
                return;
            }
            advance();
            first = false;
        }
    }

    void emitItems(const QList<LaidItem>& items, double x, double y)
    {
        QList<LaidItem>& page = m_pages.last().items;
        // Each item is copied, so the caller's band-relative rectangles stay unchanged.
        for (LaidItem item : items) {
            item.rect.translate(x, y);
            page.append(item);
        }
    }

    void emitMemo(Memo* memo, double x, double top, int count)
    {
        // A count of zero emits nothing and leaves next where it was.
        if (count <= 0)
            return;
        const QRect& r = memo->element->rect;
        // The memo's item is as tall as the lines it carries, not its design height.
        m_pages.last().items.append({memo->element,
                                     QRectF(x + r.left(), top, r.width(), count * memo->lineHeight),
                                     memo->lines.mid(memo->next, count).join(u'\n')});
        memo->next += count;
    }

    QString textOf(CompiledElement& compiled)
    {
        const ReportElement& e = *compiled.element;
        switch (e.kind) {
        case ElementKind::Text:
            // Fixed texts go through Translate.
            return Translate(e.text);
        case ElementKind::Field: case ElementKind::Expression: case ElementKind::Memo:
            return ReportValueText(compiled.expression.evaluate(m_context, &compiled.totals), e.mask);
        case ElementKind::PageNumber:
            return ReportValueText(double(m_context.page), e.mask);
        case ElementKind::PageCount:
            return ReportValueText(double(m_context.pageCount), e.mask);
        case ElementKind::Date:
            return ReportValueText(m_context.today, e.mask);
        case ElementKind::Image:
            // The callback's picture wins; only an empty answer falls back to the element's own
            // file, resolved against pictureFolder when relative.
            if (m_options.pictureOf) {
                const QString picture = m_options.pictureOf(e);
                if (!picture.isEmpty())
                    return picture;
            }
            if (QFileInfo(e.text).isRelative() && !m_options.pictureFolder.isEmpty())
                return QDir(m_options.pictureFolder).filePath(e.text);
            return e.text;
        case ElementKind::QrCode:
            // The payload uses the data and profile rows, and the expression's value as the
            // amount, with 0 as the fallback passed to FieldFloatOr.
            return EpcPayload(EpcPaymentOfRow(m_context.data, m_context.profile,
                                               FieldFloatOr(compiled.expression.evaluate(m_context, &compiled.totals),
                                                            0)));
        case ElementKind::Line: case ElementKind::Frame:
            break;
        }
        return {};
    }

    // --- Labels ---

    // The sheet fills column by column, as a count of blank labels assumes.
    QList<LaidPage> runLabels()
    {
        const LabelSheet& sheet = m_report.labels;
        ReportRowSource* rows = m_context.data;
        const int rowCount = rows ? rows->rowCount() : 0;
        const int perSheet = sheet.rows * sheet.columns;
        // Blank labels are clamped so one position stays free; e.g. a sheet of 3 rows by 2 columns
        // with 7 blanks starts at position 5.
        int position = std::clamp(m_options.blankLabels, 0, perSheet - 1);
        const int copies = std::max(1, m_options.copies);
        for (int row = 0; row < rowCount; ++row) {
            rows->setRow(row);
            // Each row is accumulated once, however many copies are printed.
            for (CompiledElement* element : m_totals)
                element->expression.accumulate(m_context, &element->totals);
            for (int copy = 0; copy < copies; ++copy) {
                if (m_pages.isEmpty() || position == perSheet) {
                    m_pages.append(LaidPage());
                    m_context.page = int(m_pages.size());
                    // A new sheet starts at position 0; only the first keeps the blank offset.
                    position = m_pages.size() == 1 ? position : 0;
                }
                const int column = position / sheet.rows;
                const int line = position % sheet.rows;
                placeLabel(m_left + column * (sheet.labelWidth + sheet.horizontalGap),
                           m_top + line * (sheet.labelHeight + sheet.verticalGap));
                ++position;
            }
        }
        return m_pages;
    }

    void placeLabel(double x, double y)
    {
        if (!m_detail.band)
            return;
        const int labelHeight = m_report.labels.labelHeight;
        QList<LaidItem> items;
        for (CompiledElement& element : m_detail.elements) {
            const ReportElement& e = *element.element;
            QString text = textOf(element);
            if (e.kind == ElementKind::QrCode && text.isEmpty())
                continue;
            if (e.kind == ElementKind::Memo) {
                const double lineHeight = m_measure->lineHeight(e.font);
                // A label memo never splits: it keeps the lines that fit both its rectangle and
                // the label below its top.
                const int room = std::max(0, int(std::min<double>(e.rect.height(),
                                                                  labelHeight - e.rect.top())
                                                  / lineHeight));
                text = m_measure->wrap(text, e.font, e.rect.width()).mid(0, room).join(u'\n');
            }
            items.append({&e, QRectF(e.rect), text});
        }
        emitItems(items, x, y);
    }

    const ReportTemplate& m_report;
    ExpressionContext m_context;
    const LayoutOptions& m_options;
    ReportTextMeasure* m_measure;

    CompiledBand m_title, m_pageHeader, m_columnHeader, m_detail, m_pageFooter, m_summary;
    QList<CompiledGroup> m_groups;
    QList<CompiledElement*> m_totals;

    QList<LaidPage> m_pages;
    double m_left = 0;
    double m_top = 0;
    int m_contentWidth = 0;
    int m_columns = 1;
    double m_columnWidth = 0;
    double m_footerTop = 0;
    double m_y = 0;
    double m_columnTop = 0;
    int m_column = 0;
    bool m_placingPageBands = false;
};

bool UsesPageCount(const ReportTemplate& report)
{
    const auto bandUses = [](const ReportBand* band) {
        if (!band)
            return false;
        // Only page count elements, expressions and memos are examined; expressions are parsed
        // here without an error, as the paginator already reports parse problems.
        return std::any_of(band->elements.begin(), band->elements.end(), [](const ReportElement& e) {
            if (e.kind == ElementKind::PageCount)
                return true;
            return (e.kind == ElementKind::Expression || e.kind == ElementKind::Memo)
                && ReportExpression::parse(e.text, nullptr).usesPageCount();
        });
    };
    for (const ReportBand& band : report.bands) {
        if (bandUses(&band))
            return true;
    }
    for (const ReportGroup& group : report.groups) {
        if (bandUses(group.header ? &*group.header : nullptr)
            || bandUses(group.footer ? &*group.footer : nullptr))
            return true;
    }
    return false;
}

} // namespace

ReportDocument LayoutReport(std::shared_ptr<const ReportTemplate> report,
                            const ExpressionContext& context, const LayoutOptions& options)
{
    ReportDocument document;
    document.report = report;
    // One measure serves both passes, so fonts and line heights are measured once.
    ReportTextMeasure measure;
    ExpressionContext pass = context;
    pass.today = options.today;
    // The count is 0 during the first pass; that pass alone reports problems.
    pass.pageCount = 0;
    document.pages = Paginator(*report, pass, options, &measure, &document.problems).run();
    if (UsesPageCount(*report)) {
        // The count changes no band's height, so the second pass breaks the pages alike.
        pass.pageCount = int(document.pages.size());
        document.pages = Paginator(*report, pass, options, &measure, nullptr).run();
    }
    return document;
}
