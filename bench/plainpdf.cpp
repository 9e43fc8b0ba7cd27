/*
 * Draws a laid-out report document into a PDF with QPdfWriter at 300 dpi, one PDF page per
 * laid-out page, scaling report units to device units.
 */
#include "bench/plainpdf.h"

#include "reports/reportfont.h"
#include "reports/reportlayout.h"

#include <QHash>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

bool PlainPdf(const ReportDocument& document, const QString& path)
{
    const ReportPage& page = document.report->page;
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QSizeF(page.width, page.height) / ReportUnitsPerInch, QPageSize::Inch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(300);
    QPainter painter(&writer);
    // With 300 device units per inch, an item one inch from the edge lands at 300.
    const double scale = 300.0 / ReportUnitsPerInch;
    // Each element's QFont is built once and reused on every page where the element appears.
    QHash<const ReportElement*, QFont> fonts;
    for (int p = 0; p < document.pages.size(); ++p) {
        if (p > 0)
            writer.newPage();
        for (const LaidItem& item : document.pages[p].items) {
            const QRectF r(item.rect.topLeft() * scale, item.rect.size() * scale);
            if (item.element->kind == ElementKind::Line) {
                // A line element becomes a horizontal stroke along its rectangle's top edge, one
                // report unit wide.
                painter.setPen(QPen(Qt::black, scale));
                painter.drawLine(r.topLeft(), r.topRight());
                continue;
            }
            auto font = fonts.find(item.element);
            if (font == fonts.end())
                font = fonts.insert(item.element, ReportQFont(item.element->font, ReportUnitsPerInch));
            painter.setFont(*font);
            painter.setPen(Qt::black);
            const Qt::Alignment align = item.element->align == TextAlign::Right ? Qt::AlignRight : Qt::AlignLeft;
            painter.drawText(r, int(align | Qt::AlignTop), item.text);
        }
    }
    return painter.end();
}
