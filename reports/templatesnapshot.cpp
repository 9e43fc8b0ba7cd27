#include "reports/templatesnapshot.h"

#include "foundation/textfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "reports/reportlayout.h"
#include "reports/reportpaint.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>

#include <algorithm>

namespace {

// Painted at twice the size and reduced smoothly, so small text stays readable as grey.
constexpr int kOversampling = 2;

// The page painted on white so that its longer side is `longer` pixels.
QImage PaintFirstPage(const ReportDocument& document, int longer)
{
    const ReportPage& paper = document.report->page;
    const int width = std::max(1, paper.printedWidth());
    const int height = std::max(1, paper.printedHeight());
    const double scale = double(longer) / std::max(width, height);
    QImage image(std::max(1, qRound(width * scale)), std::max(1, qRound(height * scale)), QImage::Format_RGB32);
    // One unit a pixel on the device, as on screen; the painter's scale makes the page small.
    const int dotsPerMeter = qRound(ReportUnitsPerInch / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
    ReportPainter(document).paintPage(&painter, 0);
    return image;
}

} // namespace

QImage TemplateSnapshot(const ReportDocument& document)
{
    if (!document.report || document.pages.isEmpty())
        return {};
    const QImage large = PaintFirstPage(document, TemplateSnapshotSide * kOversampling);
    const QSize target = large.size().scaled(TemplateSnapshotSide, TemplateSnapshotSide, Qt::KeepAspectRatio);
    return large.scaled(target.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool SaveTemplateSnapshot(const ReportDocument& document, const QString& file, QString* error)
{
    const auto fail = [&](const QString& dutch) {
        if (error)
            *error = FillPlaceholders(Translate(dutch), {QDir::toNativeSeparators(file)});
        return false;
    };
    const QImage snapshot = TemplateSnapshot(document);
    if (snapshot.isNull())
        return fail(NL("Er is niets om af te drukken."));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!snapshot.save(&buffer, "BMP") || !SaveBytesAtomically(file, bytes))
        return fail(NL("Bestand <%s> kan niet geschreven worden"));
    return true;
}
