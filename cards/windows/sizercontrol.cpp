/*
 * Draws and drives the selection frame of one card control: a sibling widget of the control,
 * placed on the control's bounds grown by a margin and masked to its handle rectangles.
 * FollowControl recomputes the geometry and mask from the control, and paintEvent fills the same
 * handle rectangles in the primary or the other colour. The mouse and key handlers pass presses,
 * drags and keys on to the designer. A left press asks PressFrame whether a drag starts; while
 * m_dragging is set, moves go to DragTo and the left release ends the drag with EndDrag, and
 * otherwise moves only set the cursor for the zone under the mouse.
 */
#include "cards/windows/sizercontrol.h"

#include "cards/windows/cardscreen.h"
#include "cards/windows/designer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Maps a hit zone to the resize cursor of its axis: opposite edges share one, and the diagonals
// pair TopLeft with BottomRight and TopRight with BottomLeft; Client falls through to the arrow.
Qt::CursorShape CursorOf(SizerHit hit)
{
    switch (hit) {
    case SizerHit::Left:
    case SizerHit::Right: return Qt::SizeHorCursor;
    case SizerHit::Top:
    case SizerHit::Bottom: return Qt::SizeVerCursor;
    case SizerHit::TopLeft:
    case SizerHit::BottomRight: return Qt::SizeFDiagCursor;
    case SizerHit::TopRight:
    case SizerHit::BottomLeft: return Qt::SizeBDiagCursor;
    case SizerHit::Client: break;
    }
    return Qt::ArrowCursor;
}

} // namespace

// The frame is a child of the control's parent, so its geometry uses the same coordinates as
// control->geometry(); the margin depends on whether the card control's class name is TLabel.
TDdhSizerControl::TDdhSizerControl(QWidget* control, TDesigner* designer)
    : QWidget(control->parentWidget()),
      m_control(control),
      m_designer(designer),
      m_margin(SizerMargin(CardControlOf(control).className == QLatin1String("TLabel")))
{
    // Only the handles belong to the frame (its mask): showing or moving it repaints them alone,
    // and a press inside reaches the glass under it, which passes it back (PressFrame).
    setAttribute(Qt::WA_NoSystemBackground);
    // Tells Qt that paintEvent covers the widget's pixels itself, so no background is filled
    // before the handles are painted.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Moves arrive without a button held, which mouseMoveEvent needs to keep the cursor right over
    // the handles.
    setMouseTracking(true);
    setObjectName(QStringLiteral("Sizer_") + control->objectName());
    // Sets geometry and mask at once, so the frame is in place before it is first shown.
    FollowControl();
}

QColor TDdhSizerControl::PrimaryColor()
{
    return QColor(255, 0, 0);
}

QColor TDdhSizerControl::OtherColor()
{
    return QColor(0, 128, 0);
}

void TDdhSizerControl::SetPrimary(bool primary)
{
    if (m_primary == primary)
        return;
    m_primary = primary;
    update();
}

void TDdhSizerControl::FollowControl()
{
    if (!m_control)
        return;
    const QRect frame = FrameRect(m_control->geometry(), m_margin);
    // The mask depends only on the frame size, so it is rebuilt when the size changes or no mask
    // exists yet; a plain move keeps it.
    if (frame.size() != size() || mask().isEmpty()) {
        QRegion handles;
        for (const SizerHandle& handle : SizerHandles(frame.size()))
            handles += handle.rect;
        setMask(handles);
    }
    setGeometry(frame);
}

void TDdhSizerControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor color = m_primary ? PrimaryColor() : OtherColor();
    // The handles come from the current size, matching the mask FollowControl built for that same
    // size.
    for (const SizerHandle& handle : SizerHandles(size()))
        painter.fillRect(handle.rect, color);
}

void TDdhSizerControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_control) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    // The designer gets the press in parent coordinates, those of the control geometry, plus the
    // global point; its answer decides whether later moves are forwarded as a drag.
    m_dragging = m_designer->PressFrame(this, mapToParent(at), event->globalPosition().toPoint(), event->modifiers());
    event->accept();
}

void TDdhSizerControl::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        m_designer->DragTo(event->globalPosition().toPoint());
    } else if (!m_dragging) {
        setCursor(CursorOf(SizerHitAt(size(), event->position().toPoint())));
    }
    event->accept();
}

void TDdhSizerControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging && event->button() == Qt::LeftButton) {
        // Cleared before EndDrag, because after that call this object may no longer exist, so
        // nothing is touched after it.
        m_dragging = false;
        m_designer->EndDrag();   // may free this frame
        return;
    }
    event->accept();
}

void TDdhSizerControl::keyPressEvent(QKeyEvent* event)
{
    // Keys the designer leaves unhandled go to QWidget's default handling.
    if (!m_designer->HandleKey(event))
        QWidget::keyPressEvent(event);
}
