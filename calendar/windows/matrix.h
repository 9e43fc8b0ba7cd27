#pragma once

#include <QList>
#include <QWidget>

// A control of numbered cells the user selects: one cell, a range (Shift), cells toggled
// one by one (Ctrl) when several may be selected, up to a maximum (-1: no limit). The cells
// and their places are the subclass's.
class tMatrix : public QWidget
{
    Q_OBJECT
public:
    explicit tMatrix(QWidget* parent = nullptr);

    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool on) { m_multiSelect = on; }
    int MaxSelected() const { return m_maxSelected; }
    void SetMaxSelected(int count) { m_maxSelected = count; }

    // The selected cells in the order they were selected.
    const QList<int>& Selected() const { return m_selected; }
    bool IsSelected(int cell) const { return m_selected.contains(cell); }
    void ClearSelection();
    // Adds a cell (false when it cannot be selected or the maximum is reached).
    bool AddToSelection(int cell);
    // The cell becomes the only selected one.
    void SelectOnly(int cell);
    // The cells from one to the other (in cell order) become the selection.
    void SelectRange(int from, int to);
    void Toggle(int cell);
    // The cell last clicked or moved to (-1: none).
    int Anchor() const { return m_anchor; }

Q_SIGNALS:
    void changed();          // the selection changed by the user's hand
    void rangeChanged();     // the cells shown changed

protected:
    // The cell under a point, -1 for none; whether a cell can be selected.
    virtual int CellAt(const QPoint& point) const = 0;
    virtual bool Selectable(int cell) const = 0;
    // The cells between two selectable ones that can be selected, in order.
    virtual QList<int> CellsBetween(int from, int to) const;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void SetAnchor(int cell) { m_anchor = cell; }
    // Puts a selection back as it was (cells that are not shown included).
    void SetSelection(const QList<int>& cells)
    {
        m_selected = cells;
        update();
    }

private:
    QList<int> m_selected;
    bool m_multiSelect = false;
    int m_maxSelected = -1;
    int m_anchor = -1;
    int m_pressed = -1;
    bool m_dragging = false;
};
