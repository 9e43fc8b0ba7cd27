#pragma once

#include "cards/cardcontrol.h"

#include <QList>
#include <QPoint>
#include <QSize>

// The card's size in its area and its two scroll bars, without a window: the window side only
// applies it.
struct CardFit
{
    QSize card;                    // the card panel's size
    bool horizontalBar = false;    // a hidden bar is at position 0
    int horizontalMaximum = 0;
    bool verticalBar = false;
    int verticalMaximum = 0;

    bool operator==(const CardFit&) const = default;
};

// The right and bottom edge of the card's contents: the largest left + width and top + height.
QPoint CardContentsExtent(const QList<CardControl>& controls);

// area: the room the card has (the main window's client size less the navigation bar and the
// explorer across, less the toolbar panel down). Contents wider than the area less 2 (or
// taller than it less 24) give the card that size and a bar; else the card fills the area (less
// 8 across, 31 down, never below 0). A bar has 15 more room when the other one shows.
CardFit FitCard(const QSize& area, const QPoint& contentsExtent);
