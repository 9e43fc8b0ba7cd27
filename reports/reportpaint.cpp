/*
 * Paints a laid-out report document on any paged QPainter device, and writes it as PDF either into
 * memory or to a file. Each page is drawn with the painter scaled from report units to device
 * pixels. Text uses fonts sized so the glyphs keep the widths measured during layout.
 * ReportPainter caches fonts per element for the current device resolution and pictures per path,
 * and looks in the document's in-memory images before the file system. PaintReportPages sets the
 * device page to the template's printed size with no margins and draws the pages in order.
 */
#include "reports/reportpaint.h"

#include "reports/epcpayment.h"
#include "reports/reportfont.h"

#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <algorithm>

#include <QBuffer>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>

#include <QPdfWriter>

namespace {

// Dark modules as one vector path, a rectangle per run of a row.
void PaintQrCode(QPainter* painter, const QRectF& rect, const QString& text)
{
    const QrSymbol symbol = EncodeQrSymbol(text);
    // A side of 0 returns before the module width would divide by zero.
    if (symbol.side == 0)
        return;
    // The module size comes from the width alone; QrCodeRect makes the area square.
    const double module = rect.width() / symbol.side;
    QPainterPath path;
    for (int y = 0; y < symbol.side; ++y) {
        // Adjacent dark modules of a row merge into one rectangle; e.g. a row dark from 2 to 5
        // adds one rectangle 4 modules wide.
        for (int x = 0; x < symbol.side;) {
            if (!symbol.dark(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < symbol.side && symbol.dark(x, y))
                ++x;
            path.addRect(QRectF(rect.left() + start * module, rect.top() + y * module,
                                (x - start) * module, module));
        }
    }
    // Winding fill keeps touching or overlapping rectangles solid instead of cancelling where they
    // overlap.
    path.setFillRule(Qt::WindingFill);
    painter->fillPath(path, Qt::black);
}

} // namespace

QRectF QrCodeRect(const QRectF& element)
{
    // The code is a square on the smaller side, but never below MinimumQrCodeSide, so it can
    // extend past the element's rectangle.
    const double side = std::max(std::min(element.width(), element.height()), MinimumQrCodeSide);
    return QRectF(element.topLeft(), QSizeF(side, side));
}

ReportPainter::ReportPainter(const ReportDocument& document) : m_document(document) {}

void ReportPainter::paintPage(QPainter* painter, int page)
{
    if (page < 0 || page >= m_document.pages.size())
        return;
    const double dpiX = painter->device()->logicalDpiX();
    const double dpiY = painter->device()->logicalDpiY();
    painter->save();
    // After this scale, rectangles in report units land in place on the device, and dpiY is later
    // passed on to size the fonts.
    painter->scale(dpiX / ReportUnitsPerInch, dpiY / ReportUnitsPerInch);
    painter->setPen(Qt::black);
    painter->setBrush(Qt::NoBrush);
    for (const LaidItem& item : m_document.pages[page].items)
        paintItem(painter, item, dpiY);
    painter->restore();
}

const QFont& ReportPainter::fontOf(const ReportElement* element, double deviceDpi)
{
    // Fonts depend on the device resolution, so a new resolution clears the cache; the key is the
    // element's address in the document's template.
    if (deviceDpi != m_fontDpi) {
        m_fonts.clear();
        m_fontDpi = deviceDpi;
    }
    auto it = m_fonts.find(element);
    if (it == m_fonts.end())
        it = m_fonts.insert(element, ReportQFont(element->font, deviceDpi));
    return *it;
}

const QImage& ReportPainter::picture(const QString& path)
{
    auto it = m_pictures.find(path);
    if (it == m_pictures.end()) {
        const auto made = m_document.images.constFind(path);
        // A missing or unreadable file is cached as a null image, so it is not read again and
        // paints nothing.
        it = m_pictures.insert(path, made != m_document.images.cend() ? *made
                                     : QFileInfo(path).isFile()        ? QImage(path)
                                                                       : QImage());
    }
    return *it;
}

void ReportPainter::paintItem(QPainter* painter, const LaidItem& item, double deviceDpi)
{
    const ReportElement& e = *item.element;
    const QRectF& r = item.rect;
    switch (e.kind) {
    case ElementKind::Line: {
        QPen pen(Qt::black, std::max(1, e.frameWidth));
        painter->setPen(pen);
        // A line is drawn along its rectangle's longer side, through the centre.
        if (r.width() >= r.height())
            painter->drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
        else
            painter->drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
        return;
    }
    case ElementKind::Frame:
        painter->setPen(QPen(Qt::black, std::max(1, e.frameWidth)));
        painter->drawRect(r);
        return;
    case ElementKind::Image: {
        const QImage& image = picture(item.text);
        if (!image.isNull())
            painter->drawImage(r, image);
        // Images and texts fall through to frame drawing; lines, frames and QR codes return before
        // it.
        break;
    }
    case ElementKind::QrCode:
        PaintQrCode(painter, QrCodeRect(r), item.text);
        return;
    default:
        if (!item.text.isEmpty()) {
            painter->setFont(fontOf(&e, deviceDpi));
            painter->setPen(Qt::black);
            const Qt::Alignment align = e.align == TextAlign::Center ? Qt::AlignHCenter
                                      : e.align == TextAlign::Right ? Qt::AlignRight : Qt::AlignLeft;
            // Newlines in memo text become separate lines in drawText.
            painter->drawText(r, int(align | Qt::AlignTop), item.text);
        }
        break;
    }
    // Each side bit is tested alone, so any combination of sides is drawn.
    if (e.frame != FrameNone) {
        painter->setPen(QPen(Qt::black, std::max(1, e.frameWidth)));
        if (e.frame & FrameLeft)
            painter->drawLine(r.topLeft(), r.bottomLeft());
        if (e.frame & FrameTop)
            painter->drawLine(r.topLeft(), r.topRight());
        if (e.frame & FrameRight)
            painter->drawLine(r.topRight(), r.bottomRight());
        if (e.frame & FrameBottom)
            painter->drawLine(r.bottomLeft(), r.bottomRight());
    }
}

bool PaintReportPages(const ReportDocument& document, QPagedPaintDevice* device, QString* error)
{
    if (document.pages.isEmpty() || !document.report) {
        if (error)
            *error = Translate(NL("Er is niets om af te drukken."));
        return false;
    }
    const ReportPage& page = document.report->page;
    // The page is the template's printed size in inches; zero margins put the painter's origin at
    // the paper's corner, as the layout coordinates assume.
    device->setPageSize(QPageSize(QSizeF(page.printedWidth(), page.printedHeight()) / ReportUnitsPerInch,
                                  QPageSize::Inch));
    device->setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(device)) {
        if (error)
            *error = Translate(NL("De pagina's kunnen niet afgedrukt worden."));
        return false;
    }
    ReportPainter pages(document);
    for (int i = 0; i < document.pages.size(); ++i) {
        // The device starts with a page, so newPage is called only between pages.
        if (i > 0)
            device->newPage();
        pages.paintPage(&painter, i);
    }
    if (!painter.end()) {
        if (error)
            *error = Translate(NL("De pagina's kunnen niet afgedrukt worden."));
        return false;
    }
    return true;
}

bool RenderToPdfData(const ReportDocument& document, QByteArray* pdf, QString* error)
{
    QBuffer buffer(pdf);
    buffer.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QPdfWriter writer(&buffer);
    // The resolution sets the writer's logical DPI, which paintPage uses for its scale and font
    // sizes.
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("Quillon"));
    return PaintReportPages(document, &writer, error);
}

bool RenderToPdf(const ReportDocument& document, const QString& path, QString* error)
{
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("Quillon"));
    if (PaintReportPages(document, &writer, error))
        return true;
    // The file message replaces the general one only when there were pages; with none, the
    // empty-document message stays.
    if (error && !document.pages.isEmpty())
        *error = FillPlaceholders(Translate(NL("Het PDF-bestand %s kan niet geschreven worden.")), {path});
    return false;
}
