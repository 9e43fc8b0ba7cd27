#pragma once

#include "reports/reportdesign.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <optional>

// The designer's page: the bands top to bottom, each under a strip naming it, their elements
// painted by the report engine's painter. The mouse selects (Ctrl or Shift adds), moves,
// resizes by the corner handle (dropped on another band, the selection moves into it), sets a
// band's height by its lower edge and places an armed element; the arrow keys move the selection by a grid step (Ctrl: one unit), with Shift they
// size it. Every change goes through the ReportDesign as one undo step.
class TDesignCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit TDesignCanvas(ReportDesign* design, QWidget* parent = nullptr);

    QList<ElementRef> Selection() const { return m_selection; }
    void SetSelection(const QList<ElementRef>& selection);
    void SelectAll();
    // The band last clicked (or holding the selection), the one the band commands act on;
    // -1 when none.
    int CurrentBand() const { return m_currentBand; }
    void SetCurrentBand(int slot);

    double Zoom() const { return m_zoom; }
    void SetZoom(double zoom);

    // The next click in a band places this element there, at its own size.
    void Arm(const ReportElement& element);
    bool IsArmed() const { return m_armed.has_value(); }

    // Where things are on the widget.
    QRect ElementRectOnWidget(const ElementRef& ref) const;
    QRect BandRectOnWidget(int slot) const;
    QPoint UnitsToWidget(int slot, const QPoint& units) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Drag { None, Move, Resize, BandHeight };
    struct Hit
    {
        Drag drag = Drag::None;
        ElementRef element;
        int slot = -1; // the band under the point
    };
    Hit HitAt(const QPoint& widgetPoint) const;
    // The design's bands changed: band tops recomputed, the selection kept to what exists.
    void DesignChanged();
    int BandTop(int slot) const; // units from the page top to the band's area
    QPoint WidgetToUnits(int slot, const QPoint& widgetPoint) const;
    QPoint DragDelta(const QPoint& widgetPoint) const;
    // A band's elements painted by the engine, kept until the band or the zoom changes: a
    // move repaints only its own band.
    const QImage& BandImage(int slot);

    ReportDesign* m_design;
    QList<int> m_bandTops;
    QList<ElementRef> m_selection;
    double m_zoom = 1.0;
    std::optional<ReportElement> m_armed;
    struct PaintedBand
    {
        ReportBand band;
        double zoom = 0;
        QImage image;
    };
    QList<PaintedBand> m_painted;

    Drag m_drag = Drag::None;
    QPoint m_pressPoint;
    ElementRef m_dragElement;
    int m_dragSlot = -1;
    int m_currentBand = -1;
    QPoint m_dragNow;
};

// What the designer shows in an element's place: the static text, the column or expression
// between brackets, a sample page number or date.
QString DesignText(const ReportElement& element);
