/*
 * Holds the selection logic shared by the cell controls. The mouse handlers turn plain clicks,
 * Shift-clicks, Ctrl-clicks and drags into calls of SelectOnly, SelectRange and Toggle, and these
 * respect Selectable and the multi-select and maximum settings. SelectOnly and Toggle set the
 * anchor that a later Shift-click range starts from, while a drag ranges from the pressed cell.
 * Releasing the button emits changed only when it is released over a selectable cell.
 */
#include "calendar/windows/matrix.h"

#include <QMouseEvent>

tMatrix::tMatrix(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void tMatrix::ClearSelection()
{
    m_selected.clear();
    update();
}

bool tMatrix::AddToSelection(int cell)
{
    if (!Selectable(cell))
        return false;
    if (m_selected.contains(cell))
        return true;
    if (!m_multiSelect)
        m_selected.clear();
    // The limit is checked after the single-select clear, so with a maximum of 1 a new cell still
    // replaces the old one.
    if (m_maxSelected >= 0 && m_selected.size() >= m_maxSelected)
        return false;
    m_selected.append(cell);
    update();
    return true;
}

void tMatrix::SelectOnly(int cell)
{
    if (!Selectable(cell))
        return;
    m_selected = {cell};
    m_anchor = cell;
    update();
}

QList<int> tMatrix::CellsBetween(int from, int to) const
{
    QList<int> cells;
    for (int cell = qMin(from, to); cell <= qMax(from, to); ++cell)
        if (Selectable(cell))
            cells.append(cell);
    return cells;
}

void tMatrix::SelectRange(int from, int to)
{
    if (!m_multiSelect) {
        SelectOnly(to);
        return;
    }
    // The range replaces the selection and is cut off at the maximum from its lower end: from 3 to
    // 9 with a maximum of 4 keeps 3, 4, 5 and 6.
    m_selected.clear();
    for (int cell : CellsBetween(from, to)) {
        if (m_maxSelected >= 0 && m_selected.size() >= m_maxSelected)
            break;
        m_selected.append(cell);
    }
    update();
}

void tMatrix::Toggle(int cell)
{
    if (!Selectable(cell))
        return;
    if (m_selected.removeOne(cell))
        update();
    else
        AddToSelection(cell);
    m_anchor = cell;
}

void tMatrix::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const int cell = CellAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !Selectable(cell))
        return;
    if (m_multiSelect && (event->modifiers() & Qt::ShiftModifier) && m_anchor >= 0) {
        SelectRange(m_anchor, cell);
    } else if (m_multiSelect && (event->modifiers() & Qt::ControlModifier)) {
        Toggle(cell);
    } else {
        SelectOnly(cell);
        m_pressed = cell;
        m_dragging = true;
    }
}

void tMatrix::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return;
    const int cell = CellAt(event->position().toPoint());
    if (Selectable(cell))
        SelectRange(m_pressed, cell);
}

void tMatrix::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    if (Selectable(CellAt(event->position().toPoint())))
        Q_EMIT changed();
}
