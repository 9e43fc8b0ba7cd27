/*
 * Small helpers of the template structs: the paper size as printed, looking up a band by its kind,
 * and builders that set a kind, text or height and leave every other field at its default.
 */
#include "reports/reporttemplate.h"

#include <utility>

int ReportPage::printedWidth() const
{
    // Example: an A4 page of 794 x 1123 in landscape prints 1123 wide and 794 high.
    return orientation == PageOrientation::Landscape ? height : width;
}

int ReportPage::printedHeight() const
{
    return orientation == PageOrientation::Landscape ? width : height;
}

const ReportBand* ReportTemplate::band(BandKind kind) const
{
    for (const ReportBand& b : bands) {
        if (b.kind == kind)
            return &b;
    }
    return nullptr;
}

ReportElement MakeElement(ElementKind kind, const QString& text, QRect rect)
{
    ReportElement element;
    element.kind = kind;
    element.text = text;
    element.rect = rect;
    return element;
}

ReportBand MakeBand(BandKind kind, int height, QList<ReportElement> elements)
{
    ReportBand band;
    band.kind = kind;
    band.height = height;
    band.elements = std::move(elements);
    return band;
}
