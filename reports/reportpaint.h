#pragma once

#include "reports/reportlayout.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QString>

class QPagedPaintDevice;
class QPainter;

// Paints laid-out pages on any painter (PDF writer, printer, preview). Pictures are read once
// per painter; a missing picture paints nothing.
class ReportPainter
{
public:
    explicit ReportPainter(const ReportDocument& document);
    // Paints the page (from 0) with its top left at the painter's origin, one unit being
    // 1/96 inch on the painter's device.
    void paintPage(QPainter* painter, int page);

private:
    void paintItem(QPainter* painter, const LaidItem& item, double deviceDpi);
    const QImage& picture(const QString& path);
    const QFont& fontOf(const ReportElement* element, double deviceDpi);

    const ReportDocument& m_document;
    QHash<QString, QImage> m_pictures;
    QHash<const ReportElement*, QFont> m_fonts;
    double m_fontDpi = 0;
};

// A QR code is printed square, at least 25 mm, so phones read it from paper.
constexpr double MinimumQrCodeSide = 25.0 / 25.4 * ReportUnitsPerInch;
QRectF QrCodeRect(const QRectF& element);

// Sets the device to the template's paper size without margins and paints every page on it
// (a PDF writer or a printer). False with a translated message when there is nothing to print
// or the device refuses.
bool PaintReportPages(const ReportDocument& document, QPagedPaintDevice* device, QString* error);

// Writes every page to a PDF file of the template's paper size. False with a translated
// message when there is nothing to print or the file cannot be written.
bool RenderToPdf(const ReportDocument& document, const QString& path, QString* error);
// The same PDF as bytes in memory.
bool RenderToPdfData(const ReportDocument& document, QByteArray* pdf, QString* error);
