/*
 * Does the card designer's frame geometry as plain rect arithmetic. It covers sizer handles and
 * hit tests, group moves, resizes, alignment, nudges and the rubber band. A frame sits a margin
 * around its control, and labels get none. Group functions take start rects and return new ones in
 * the same order. Moves and some alignments snap left edges down to an 8-pixel grid through
 * SnappedLeft.
 */
#include "cards/designframe.h"

#include <algorithm>

int SizerMargin(bool isLabel)
{
    return isLabel ? 0 : kSizerMargin;
}

QRect FrameRect(const QRect& control, int margin)
{
    return control.adjusted(-margin, -margin, margin, margin);
}

QRect ControlRectOfFrame(const QRect& frame, int margin)
{
    // This is the inverse of FrameRect for the same margin.
    return frame.adjusted(margin, margin, -margin, -margin);
}

std::array<SizerHandle, 8> SizerHandles(const QSize& frameSize)
{
    const int w = frameSize.width();
    const int h = frameSize.height();
    // For a width of 41, halfW is 20, so the Top handle covers x 17 to 21.
    const int halfW = w / 2;
    const int halfH = h / 2;
    // Left, top, right, bottom with the right and bottom edges outside the square.
    const auto square = [](int left, int top, int right, int bottom) {
        return QRect(QPoint(left, top), QSize(right - left, bottom - top));
    };
    return {{
        {square(0, 0, 5, 5), SizerHit::TopLeft},
        {square(halfW - 3, 0, halfW + 2, 5), SizerHit::Top},
        {square(w - 5, 0, w, 5), SizerHit::TopRight},
        {square(w - 5, halfH - 3, w, halfH + 2), SizerHit::Right},
        {square(w - 5, h - 5, w, h), SizerHit::BottomRight},
        {square(halfW - 3, h - 5, halfW + 2, h), SizerHit::Bottom},
        {square(0, h - 5, 5, h), SizerHit::BottomLeft},
        {square(0, halfH - 3, 5, halfH + 2), SizerHit::Left},
    }};
}

SizerHit SizerHitAt(const QSize& frameSize, const QPoint& point)
{
    // In a frame too small for the handles to stay apart, they overlap, and the first in array
    // order wins.
    for (const SizerHandle& handle : SizerHandles(frameSize)) {
        if (handle.rect.contains(point))
            return handle.hit;
    }
    return SizerHit::Client;
}

int SnappedLeft(int left, int margin)
{
    // Snapping only happens once left is past twice the margin. For example, left 13 with margin 3
    // becomes 8, while left 5 with margin 3 stays 5.
    if (left - 2 * margin > 0 && left % 8 != 0)
        return left - left % 8;
    return left;
}

QList<QRect> MovedGroup(const QList<MovedControl>& controls, QPoint distance)
{
    // The distance is limited so that no control of the group moves past 0. With lefts 10 and 30
    // and a dx of -25, the whole group moves by -10.
    for (const MovedControl& control : controls) {
        distance.setX(std::max(distance.x(), -control.start.left()));
        distance.setY(std::max(distance.y(), -control.start.top()));
    }
    QList<QRect> moved;
    moved.reserve(controls.size());
    for (const MovedControl& control : controls) {
        QRect rect = control.start.translated(distance);
        // Snapping happens after the shift and uses each control's own margin.
        rect.moveLeft(SnappedLeft(rect.left(), control.margin));
        moved.append(rect);
    }
    return moved;
}

QRect ResizedControl(const QRect& start, SizerHit handle, QPoint distance)
{
    const bool left = handle == SizerHit::Left || handle == SizerHit::TopLeft || handle == SizerHit::BottomLeft;
    const bool right = handle == SizerHit::Right || handle == SizerHit::TopRight || handle == SizerHit::BottomRight;
    const bool top = handle == SizerHit::Top || handle == SizerHit::TopLeft || handle == SizerHit::TopRight;
    const bool bottom = handle == SizerHit::Bottom || handle == SizerHit::BottomLeft || handle == SizerHit::BottomRight;

    // Edges as the far side of the last pixel, so a width is right - left.
    int l = start.left();
    int t = start.top();
    int r = start.left() + start.width();
    int b = start.top() + start.height();
    // Left and top edges are clamped at 0 and stay at least kMinControlExtent before the far edge;
    // right and bottom edges only have a floor. For example, a start of (10, 10, 50, 20) dragged
    // by dx -20 on Left gives left 0 and width 60.
    if (left)
        l = std::clamp(l + distance.x(), 0, r - kMinControlExtent);
    if (right)
        r = std::max(r + distance.x(), l + kMinControlExtent);
    if (top)
        t = std::clamp(t + distance.y(), 0, b - kMinControlExtent);
    if (bottom)
        b = std::max(b + distance.y(), t + kMinControlExtent);
    return QRect(QPoint(l, t), QSize(r - l, b - t));
}

QSize WidenedPanel(const QSize& panel, const QRect& control)
{
    // The panel only grows, never shrinks.
    return QSize(std::max(panel.width(), control.left() + control.width()),
                 std::max(panel.height(), control.top() + control.height()));
}

QRect BandRect(const QPoint& start, const QPoint& end)
{
    return QRect(QPoint(std::min(start.x(), end.x()), std::min(start.y(), end.y())),
                 QSize(std::abs(end.x() - start.x()), std::abs(end.y() - start.y())));
}

bool BandSelects(const QPoint& start, const QPoint& end)
{
    // The band selects only after a drag of more than 5 pixels along either axis.
    return std::abs(end.x() - start.x()) > 5 || std::abs(end.y() - start.y()) > 5;
}

bool BandTouches(const QPoint& start, const QPoint& end, const QRect& control)
{
    const QRect band = BandRect(start, end);
    // Touching counts: the band's far edges may lie on the control's near ones and back.
    return band.left() <= control.left() + control.width() && band.left() + band.width() >= control.left()
           && band.top() <= control.top() + control.height() && band.top() + band.height() >= control.top();
}

QList<QRect> AlignedControls(const QList<MovedControl>& controls, AlignCommand command)
{
    QList<QRect> rects;
    rects.reserve(controls.size());
    if (controls.isEmpty())
        return rects;
    int minLeft = controls.first().start.left();
    // The minima start from the first control, and the maxima start at 0.
    int maxRight = 0;
    int minTop = controls.first().start.top();
    int maxBottom = 0;
    int maxWidth = 0;
    int minWidth = controls.first().start.width();
    for (const MovedControl& control : controls) {
        const QRect& r = control.start;
        minLeft = std::min(minLeft, r.left());
        maxRight = std::max(maxRight, r.left() + r.width());
        minTop = std::min(minTop, r.top());
        maxBottom = std::max(maxBottom, r.top() + r.height());
        maxWidth = std::max(maxWidth, r.width());
        minWidth = std::min(minWidth, r.width());
    }
    for (const MovedControl& control : controls) {
        QRect r = control.start;
        switch (command) {
        // Each control snaps the shared minLeft with its own margin, so controls with different
        // margins can end up at different lefts. Right and the size commands do not snap.
        case AlignCommand::Left: r.moveLeft(SnappedLeft(minLeft, control.margin)); break;
        case AlignCommand::Right: r.moveLeft(maxRight - r.width()); break;
        case AlignCommand::Top:
            r.moveTop(minTop);
            r.moveLeft(SnappedLeft(r.left(), control.margin));
            break;
        case AlignCommand::Bottom:
            r.moveTop(maxBottom - r.height());
            r.moveLeft(SnappedLeft(r.left(), control.margin));
            break;
        case AlignCommand::ToWidest: r.setWidth(maxWidth); break;
        case AlignCommand::ToNarrowest: r.setWidth(minWidth); break;
        }
        rects.append(r);
    }
    return rects;
}

QList<QRect> NudgedGroup(const QList<QRect>& controls, QPoint distance)
{
    for (const QRect& control : controls) {
        // Nudges use the same limit at 0 as MovedGroup but skip snapping, so the exact distance is
        // kept.
        distance.setX(std::max(distance.x(), -control.left()));
        distance.setY(std::max(distance.y(), -control.top()));
    }
    QList<QRect> moved;
    moved.reserve(controls.size());
    for (const QRect& control : controls)
        moved.append(control.translated(distance));
    return moved;
}
