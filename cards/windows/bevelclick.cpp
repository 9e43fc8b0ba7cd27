/*
 * Draws a two-tone bevel from the palette's Dark and Light colours: a box, a double frame, one of
 * four edge lines, or nothing for Spacer. Lowered puts the dark colour on the top and left, and
 * Raised swaps the two colours. Designing mode decides mouse handling: outside it the widget is
 * transparent to mouse events, so presses reach the widgets beneath; inside it each press emits
 * clicked.
 */
#include "cards/windows/bevelclick.h"

#include <QMouseEvent>
#include <QPainter>

TBevelClick::TBevelClick(QWidget* parent) : QWidget(parent)
{
    // Calling SetDesigning here, rather than relying on the field's default, also sets the
    // mouse-transparent attribute.
    SetDesigning(false);
}

void TBevelClick::SetDesigning(bool on)
{
    m_designing = on;
    setAttribute(Qt::WA_TransparentForMouseEvents, !on);
}

void TBevelClick::paintEvent(QPaintEvent*)
{
    if (m_shape == Spacer)
        return;
    QPainter painter(this);
    const QColor dark = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    const QColor first = m_style == Lowered ? dark : light;    // top and left
    const QColor second = m_style == Lowered ? light : dark;   // bottom and right
    // For a 100×20 widget, rect() ends at (99,19), so r runs from (0,0) to (98,18).
    const QRect r = rect().adjusted(0, 0, -1, -1);
    auto line = [&painter](const QColor& colour, QPoint a, QPoint b) {
        painter.setPen(colour);
        painter.drawLine(a, b);
    };
    switch (m_shape) {
    case Box:
        line(first, r.topLeft(), r.topRight());
        line(first, r.topLeft(), r.bottomLeft());
        line(second, r.bottomLeft(), r.bottomRight());
        line(second, r.topRight(), r.bottomRight());
        break;
    case Frame:
        painter.setPen(first);
        // Frame draws two rectangles one pixel apart: the first colour at (0,0)–(97,17) and the
        // second at (1,1)–(98,18), giving an etched edge.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        painter.setPen(second);
        painter.drawRect(r.adjusted(1, 1, 0, 0));
        break;
    case TopLine:
        line(first, r.topLeft(), r.topRight());
        line(second, r.topLeft() + QPoint(0, 1), r.topRight() + QPoint(0, 1));
        break;
    case BottomLine:
        line(first, r.bottomLeft() - QPoint(0, 1), r.bottomRight() - QPoint(0, 1));
        line(second, r.bottomLeft(), r.bottomRight());
        break;
    case LeftLine:
        line(first, r.topLeft(), r.bottomLeft());
        line(second, r.topLeft() + QPoint(1, 0), r.bottomLeft() + QPoint(1, 0));
        break;
    case RightLine:
        line(first, r.topRight() - QPoint(1, 0), r.bottomRight() - QPoint(1, 0));
        line(second, r.topRight(), r.bottomRight());
        break;
    case Spacer:
        break;
    }
}

void TBevelClick::mousePressEvent(QMouseEvent* event)
{
    // Outside designing mode, presses pass through to the widgets beneath and never arrive here.
    if (m_designing)
        Q_EMIT clicked();
    QWidget::mousePressEvent(event);
}
