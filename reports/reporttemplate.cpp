#include "reports/reporttemplate.h"

int ReportPage::printedWidth() const
{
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
