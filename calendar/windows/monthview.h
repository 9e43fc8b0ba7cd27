#pragma once

#include <QColor>
#include <QDate>
#include <QHash>

#include "calendar/monthmatrix.h"
#include "calendar/windows/matrix.h"

// The month view: one or more months side by side and one under the other, as many as fit,
// in which the user picks the days the day grid shows. Several days may be selected; a day
// may carry a ring in a colour.
class tCalenderMatrix : public tMatrix
{
    Q_OBJECT
public:
    explicit tCalenderMatrix(QWidget* parent = nullptr);

    int SelectedCount() const { return int(Selected().size()); }
    // The date of the i-th selected cell.
    QDate SelectedDate(int i) const;
    QList<QDate> SelectedDates() const;
    // Adds the date to the selection (the months shown do not move).
    bool SelectDate(const QDate& date);
    void SetRingColour(const QColor& colour, bool redraw, const QDate& date);   // invalid colour: none
    QColor RingColour(const QDate& date) const { return m_rings.value(date); }
    void ClearRings() { m_rings.clear(); update(); }
    QDate FirstShownDate() const { return m_first; }
    QDate LastShownDate() const;
    // Shows the months from the date's month on; selected dates stay selected.
    void ShowFrom(const QDate& date);
    int CellOfDate(const QDate& date) const;
    QDate DateOfCell(int cell) const;
    const TMonthGeometry& Geometry() const { return m_geometry; }
    // The day cell under a point (invalid date for none).
    QDate DateAt(const QPoint& point) const { return DateOfCell(CellAt(point)); }
    // While an appointment is dragged over the view: the day that shows the focus frame.
    void SetDropHighlight(const QDate& date);

protected:
    int CellAt(const QPoint& point) const override;
    bool Selectable(int cell) const override { return DateOfCell(cell).isValid(); }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Relayout();
    void ShowMonths(const QDate& first);
    // Cells keep meaning their dates when the months shown change.
    void Reanchor(const QList<QDate>& dates, const QDate& anchor);
    void MoveTo(const QDate& date);
    int FontHeight() const;

    QDate m_first;                 // the first day of the first month shown
    QHash<QDate, QColor> m_rings;
    QDate m_dropHighlight;
    TMonthGeometry m_geometry;
    bool m_sized = false;
};
