/*
 * Derives the card panel's size and its scroll bars from the outer edges of the controls.
 * CardContentsExtent's result is the input FitCard expects. An empty list gives an extent of (0,
 * 0), which always fits.
 */
#include "cards/cardfit.h"

QPoint CardContentsExtent(const QList<CardControl>& controls)
{
    QPoint extent(0, 0);
    for (const CardControl& control : controls) {
        extent.setX(qMax(extent.x(), control.bounds.left() + control.bounds.width()));
        extent.setY(qMax(extent.y(), control.bounds.top() + control.bounds.height()));
    }
    return extent;
}

CardFit FitCard(const QSize& area, const QPoint& contentsExtent)
{
    const int w = area.width();
    const int h = area.height();
    const int right = contentsExtent.x();
    const int bottom = contentsExtent.y();
    CardFit fit;
    // Take an area of 600 by 400 with contents reaching 700 by 300. Since 700 > 598, the card is
    // 700 wide with a bar and a maximum of 109. Since 300 ≤ 376, the height is 369.
    if (right > w - 2) {
        fit.card.setWidth(right);
        fit.horizontalBar = true;
        fit.horizontalMaximum = right - w + 9;
    } else {
        fit.card.setWidth(qMax(0, w - 8));
    }
    if (bottom > h - 24) {
        fit.card.setHeight(bottom);
        fit.verticalBar = true;
        fit.verticalMaximum = bottom - h + 530;
    } else {
        fit.card.setHeight(qMax(0, h - 31));
    }
    // Each bar covers 15 pixels of the other's direction.
    if (fit.horizontalBar)
        fit.verticalMaximum += 15;
    if (fit.verticalBar)
        fit.horizontalMaximum += 15;
    return fit;
}
