/*
 * Shows a ReportDesign's bands stacked top to bottom on a widget and edits them with mouse and
 * keys. DesignChanged turns the design's slots into band tops in report units, each band preceded
 * by a caption strip. UnitsToWidget and WidgetToUnits use those tops with the zoom and gutter to
 * map between units and pixels, and every hit test and rectangle is built on them. A press records
 * the kind of drag from HitAt, a move only repaints a dashed preview, and the release turns the
 * pixel offset into units and hands it to the design. The design's changed signal then brings
 * control back to DesignChanged and a repaint from cached per-band images.
 */
#include "reports/windows/designcanvas.h"

#include "reports/reportpaint.h"

#include "foundation/translate.h"

#include <QDate>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int Gutter = 12;      // pixels around the page
constexpr int CaptionStrip = 16; // units above each band for its name
constexpr int HandleSize = 7;   // pixels
constexpr int EdgeReach = 3;    // pixels either side of a band's lower edge

// For a band named "Totals" this gives the translated kind followed by ": Totals"; an unnamed band
// shows the kind alone.
QString BandCaption(const ReportBand& band)
{
    const QString kind = Translate(BandKindCaption(band.kind));
    return band.name.isEmpty() ? kind : kind + QStringLiteral(": ") + band.name;
}

} // namespace

QString DesignText(const ReportElement& element)
{
    switch (element.kind) {
    case ElementKind::Text: return element.text;
    case ElementKind::Field:
    case ElementKind::Memo: return QLatin1Char('[') + element.text + QLatin1Char(']');
    case ElementKind::Expression: return QLatin1Char('{') + element.text + QLatin1Char('}');
    case ElementKind::PageNumber: return QStringLiteral("1");
    case ElementKind::PageCount: return QStringLiteral("9");
    case ElementKind::Date: return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    case ElementKind::Image:
    case ElementKind::QrCode:
    case ElementKind::Line:
    case ElementKind::Frame: return element.text;
    }
    // Reached only when the kind matches none of the cases above.
    return element.text;
}

// DesignChanged is connected before its first call, so band tops exist before any paint or hit
// test. Strong focus lets the arrow keys reach the widget, and mouse tracking lets moves without a
// button update the cursor.
TDesignCanvas::TDesignCanvas(ReportDesign* design, QWidget* parent) : QWidget(parent), m_design(design)
{
    setObjectName(QStringLiteral("DesignCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAutoFillBackground(false);
    connect(m_design, &ReportDesign::changed, this, &TDesignCanvas::DesignChanged);
    DesignChanged();
}

void TDesignCanvas::DesignChanged()
{
    const QList<BandSlot> places = m_design->Slots();
    m_bandTops.clear();
    // Each slot adds a caption strip, then the band's height. For band heights 100 and 50 the tops
    // are 16 and 132.
    int top = 0;
    for (const BandSlot& slot : places) {
        top += CaptionStrip;
        m_bandTops.append(top);
        top += BandAt(m_design->Template(), slot).height;
    }
    const int before = int(m_selection.size());
    // Refs the design no longer has are dropped, and the signal is emitted only if this or the
    // current band changed.
    m_selection.removeIf([this](const ElementRef& ref) { return !m_design->IsValid(ref); });
    const bool bandGone = m_currentBand >= places.size();
    if (bandGone)
        m_currentBand = -1;
    updateGeometry();
    resize(sizeHint());
    update();
    if (m_selection.size() != before || bandGone)
        Q_EMIT selectionChanged();
}

int TDesignCanvas::BandTop(int slot) const
{
    return slot >= 0 && slot < m_bandTops.size() ? m_bandTops.at(slot) : 0;
}

QSize TDesignCanvas::sizeHint() const
{
    const ReportPage& page = m_design->Template().page;
    // The page width between the margins, never negative. An empty design is one caption strip
    // high.
    const int width = std::max(0, page.printedWidth() - page.leftMargin - page.rightMargin);
    int height = CaptionStrip;
    const QList<BandSlot> places = m_design->Slots();
    if (!places.isEmpty())
        height = BandTop(int(places.size()) - 1) + BandAt(m_design->Template(), places.last()).height;
    // For example, zoom 1.5 and a width of 700 units give 1050 pixels plus two gutters.
    return QSize(int(std::ceil(width * m_zoom)) + 2 * Gutter, int(std::ceil(height * m_zoom)) + 2 * Gutter);
}

void TDesignCanvas::SetZoom(double zoom)
{
    // DesignChanged resizes the widget to the new scale. Cached band images go stale by their
    // stored zoom in BandImage.
    m_zoom = std::clamp(zoom, 0.25, 4.0);
    DesignChanged();
}

// Invalid refs and duplicates are dropped. The current band follows the first selected element,
// and the signal is emitted even when nothing changed.
void TDesignCanvas::SetSelection(const QList<ElementRef>& selection)
{
    m_selection.clear();
    for (const ElementRef& ref : selection) {
        if (m_design->IsValid(ref) && !m_selection.contains(ref))
            m_selection.append(ref);
    }
    if (!m_selection.isEmpty())
        m_currentBand = m_selection.first().slot;
    update();
    Q_EMIT selectionChanged();
}

void TDesignCanvas::SetCurrentBand(int slot)
{
    // An out-of-range slot means no band, and the signal is emitted only on a real change.
    const int band = slot >= 0 && slot < m_bandTops.size() ? slot : -1;
    if (band == m_currentBand)
        return;
    m_currentBand = band;
    update();
    Q_EMIT selectionChanged();
}

void TDesignCanvas::SelectAll()
{
    QList<ElementRef> all;
    const QList<BandSlot> places = m_design->Slots();
    for (int s = 0; s < places.size(); ++s) {
        for (int e = 0; e < BandAt(m_design->Template(), places.at(s)).elements.size(); ++e)
            all.append(ElementRef{s, e});
    }
    SetSelection(all);
}

// The element is kept as a copy until a click in a band places it or Escape drops it.
void TDesignCanvas::Arm(const ReportElement& element)
{
    m_armed = element;
    setCursor(Qt::CrossCursor);
}

QPoint TDesignCanvas::UnitsToWidget(int slot, const QPoint& units) const
{
    // Units are relative to the band's area, so the band top is added before scaling. At zoom 2
    // with a band top of 16, units (10, 5) give (32, 54).
    return QPoint(Gutter + int(std::lround(units.x() * m_zoom)),
                  Gutter + int(std::lround((BandTop(slot) + units.y()) * m_zoom)));
}

QPoint TDesignCanvas::WidgetToUnits(int slot, const QPoint& widgetPoint) const
{
    // Floor keeps points above or left of a band's origin negative instead of rounding them toward
    // zero.
    return QPoint(int(std::floor((widgetPoint.x() - Gutter) / m_zoom)),
                  int(std::floor((widgetPoint.y() - Gutter) / m_zoom)) - BandTop(slot));
}

QRect TDesignCanvas::ElementRectOnWidget(const ElementRef& ref) const
{
    if (!m_design->IsValid(ref))
        return {};
    const QRect units = m_design->Element(ref).rect;
    // QRect's bottom-right is inclusive, so one unit is added to reach the outer edge before
    // scaling, then the result is made inclusive again.
    return QRect(UnitsToWidget(ref.slot, units.topLeft()), UnitsToWidget(ref.slot, units.bottomRight() + QPoint(1, 1)))
        .adjusted(0, 0, -1, -1);
}

QRect TDesignCanvas::BandRectOnWidget(int slot) const
{
    if (slot < 0 || slot >= m_bandTops.size())
        return {};
    const QSize size = m_design->BandSize(slot);
    return QRect(UnitsToWidget(slot, QPoint(0, 0)), UnitsToWidget(slot, QPoint(size.width(), size.height())))
        .adjusted(0, 0, -1, -1);
}

// Checks in priority order: the handles of selected elements, then band lower edges within
// EdgeReach pixels, then elements inside a band. A point in a caption strip or gutter that is near
// no edge gets slot -1.
TDesignCanvas::Hit TDesignCanvas::HitAt(const QPoint& p) const
{
    Hit hit;
    for (const ElementRef& ref : m_selection) {
        const QRect r = ElementRectOnWidget(ref);
        if (QRect(r.bottomRight() - QPoint(HandleSize / 2, HandleSize / 2), QSize(HandleSize, HandleSize)).contains(p)) {
            hit.drag = Drag::Resize;
            hit.element = ref;
            hit.slot = ref.slot;
            return hit;
        }
    }
    for (int slot = 0; slot < m_bandTops.size(); ++slot) {
        const QRect band = BandRectOnWidget(slot);
        // The edge test comes before the containment test, so a point just below a band, inside
        // the next strip, still grabs the edge.
        if (p.x() >= band.left() && p.x() <= band.right() && std::abs(p.y() - band.bottom()) <= EdgeReach) {
            hit.drag = Drag::BandHeight;
            hit.slot = slot;
            return hit;
        }
        if (!band.contains(p))
            continue;
        hit.slot = slot;
        const int count = int(BandAt(m_design->Template(), m_design->Slots().at(slot)).elements.size());
        // The topmost element is the one painted last.
        for (int e = count - 1; e >= 0; --e) {
            if (ElementRectOnWidget(ElementRef{slot, e}).contains(p)) {
                hit.drag = Drag::Move;
                hit.element = ElementRef{slot, e};
                return hit;
            }
        }
        return hit;
    }
    return hit;
}

QPoint TDesignCanvas::DragDelta(const QPoint& widgetPoint) const
{
    // Pixels are divided by the zoom and rounded. At zoom 2, a 5-pixel move gives 2.5, which
    // rounds to 3 units.
    const QPoint moved = widgetPoint - m_pressPoint;
    return QPoint(int(std::lround(moved.x() / m_zoom)), int(std::lround(moved.y() / m_zoom)));
}

void TDesignCanvas::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    const Hit hit = HitAt(p);
    // A click outside every band is consumed and the element stays armed.
    if (m_armed) {
        if (hit.slot >= 0) {
            ReportElement element = *m_armed;
            element.rect.moveTopLeft(WidgetToUnits(hit.slot, p));
            m_armed.reset();
            unsetCursor();
            const ElementRef added = m_design->AddElement(hit.slot, element);
            SetSelection({added});
        }
        return;
    }
    // With Ctrl or Shift, a click toggles the element. Removing it cancels the drag so the release
    // changes nothing. A plain click on an already selected element keeps the whole selection, so
    // the group can be dragged.
    const bool adding = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (hit.slot >= 0)
        SetCurrentBand(hit.slot);
    m_pressPoint = m_dragNow = p;
    m_drag = hit.drag;
    m_dragElement = hit.element;
    m_dragSlot = hit.slot;
    if (hit.drag == Drag::Move) {
        QList<ElementRef> selection = m_selection;
        if (adding) {
            if (selection.contains(hit.element)) {
                selection.removeAll(hit.element);
                m_drag = Drag::None;
            } else {
                selection.append(hit.element);
            }
        } else if (!selection.contains(hit.element)) {
            selection = {hit.element};
        }
        SetSelection(selection);
    } else if (hit.drag == Drag::None && !adding) {
        SetSelection({});
    }
}

void TDesignCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (m_drag == Drag::None) {
        const Drag under = HitAt(p).drag;
        // While armed, the crosshair stays.
        if (!m_armed)
            setCursor(under == Drag::Resize       ? Qt::SizeFDiagCursor
                      : under == Drag::BandHeight ? Qt::SizeVerCursor
                                                  : Qt::ArrowCursor);
        return;
    }
    m_dragNow = p;
    update();
}

void TDesignCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_drag == Drag::None || event->button() != Qt::LeftButton)
        return;
    // The drag is cleared before the design changes, so the repaint it triggers draws no preview.
    const Drag drag = m_drag;
    m_drag = Drag::None;
    const QPoint delta = DragDelta(event->position().toPoint());
    // A press and release in place, rounded to zero units, changes nothing.
    if (delta.isNull()) {
        update();
        return;
    }
    switch (drag) {
    case Drag::Move: {
        // The grabbed element lands on the grid; the others keep their distance to it.
        const QPoint from = m_design->Element(m_dragElement).rect.topLeft();
        // A release over a caption strip or the gutter gives slot -1 and is treated as a move
        // within the band.
        const int target = HitAt(event->position().toPoint()).slot;
        if (target >= 0 && target != m_dragElement.slot) {
            // Dropped on another band: the grabbed element's corner where it was let go there.
            const QPoint dropped = WidgetToUnits(target, ElementRectOnWidget(m_dragElement).topLeft() + (event->position().toPoint() - m_pressPoint));
            const QPoint to(SnapToGrid(dropped.x(), m_design->Grid()), SnapToGrid(dropped.y(), m_design->Grid()));
            // The design returns the moved elements' new refs, which become the selection.
            SetSelection(m_design->MoveElementsToBand(m_selection, target, to - from));
            break;
        }
        // Only the grabbed element's position is snapped; applying the same offset to the rest
        // keeps their spacing.
        const QPoint to(SnapToGrid(from.x() + delta.x(), m_design->Grid()), SnapToGrid(from.y() + delta.y(), m_design->Grid()));
        m_design->MoveElements(m_selection, to - from);
        break;
    }
    case Drag::Resize: {
        QRect rect = m_design->Element(m_dragElement).rect;
        // The size is not snapped to the grid.
        rect.setSize(rect.size() + QSize(delta.x(), delta.y()));
        m_design->SetElementRect(m_dragElement, rect);
        break;
    }
    case Drag::BandHeight:
        // The current height plus the drag is snapped before it is set.
        m_design->SetBandHeight(m_dragSlot, SnapToGrid(m_design->BandSize(m_dragSlot).height() + delta.y(), m_design->Grid()));
        break;
    case Drag::None: break;
    }
    update();
}

void TDesignCanvas::keyPressEvent(QKeyEvent* event)
{
    // Arrows move or size the selection, Escape only disarms, and other keys go to the base class.
    QPoint step;
    switch (event->key()) {
    case Qt::Key_Left: step = QPoint(-1, 0); break;
    case Qt::Key_Right: step = QPoint(1, 0); break;
    case Qt::Key_Up: step = QPoint(0, -1); break;
    case Qt::Key_Down: step = QPoint(0, 1); break;
    case Qt::Key_Escape:
        if (m_armed) {
            m_armed.reset();
            unsetCursor();
        }
        return;
    default: QWidget::keyPressEvent(event); return;
    }
    if (m_selection.isEmpty())
        return;
    // A grid of zero or less still steps by one unit.
    const int size = event->modifiers() & Qt::ControlModifier ? 1 : std::max(1, m_design->Grid());
    step *= size;
    // With Shift, Right and Down enlarge the size while Left and Up shrink it.
    if (event->modifiers() & Qt::ShiftModifier)
        m_design->ResizeElements(m_selection, QSize(step.x(), step.y()));
    else
        m_design->MoveElements(m_selection, step);
}

const QImage& TDesignCanvas::BandImage(int slot)
{
    // The slot must be valid for the design's slots. The cache list grows to hold the slot.
    const ReportBand& band = BandAt(m_design->Template(), m_design->Slots().at(slot));
    const QSize size = BandRectOnWidget(slot).size();
    if (slot >= m_painted.size())
        m_painted.resize(slot + 1);
    PaintedBand& painted = m_painted[slot];
    // The cache is reused only when zoom, pixel size and the band's contents all equal what was
    // painted.
    if (painted.zoom == m_zoom && painted.image.size() == size && painted.band == band)
        return painted.image;
    // The band's elements laid on one page as the engine lays them, so they look as printed.
    ReportDocument document;
    document.report = std::make_shared<const ReportTemplate>(m_design->Template());
    LaidPage page;
    for (const ReportElement& element : band.elements)
        page.items.append(LaidItem{&element, QRectF(element.rect), DesignText(element)});
    document.pages.append(page);
    painted.band = band;
    painted.zoom = m_zoom;
    painted.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    painted.image.fill(Qt::white);
    QPainter painter(&painted.image);
    // Report units are scaled by the zoom and converted through the image's logical DPI, so one
    // unit covers zoom pixels, as in UnitsToWidget.
    painter.scale(m_zoom * ReportUnitsPerInch / painted.image.logicalDpiX(),
                  m_zoom * ReportUnitsPerInch / painted.image.logicalDpiY());
    ReportPainter(document).paintPage(&painter, 0);
    return painted.image;
}

void TDesignCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The paint order is background, strips, band images, dotted outlines, selection, then drag
    // previews, so later layers sit on top.
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    const ReportTemplate& report = m_design->Template();
    const QList<BandSlot> places = m_design->Slots();
    QFont captionFont = font();
    // The caption text is 70% of the strip's pixel height, at least 8 pixels.
    captionFont.setPixelSize(std::max(8, int(CaptionStrip * m_zoom * 0.7)));
    painter.setFont(captionFont);
    for (int s = 0; s < places.size(); ++s) {
        const QRect band = BandRectOnWidget(s);
        // The strip fills the CaptionStrip units that DesignChanged left above the band top.
        const QRect strip(band.left(), band.top() - int(std::lround(CaptionStrip * m_zoom)), band.width(),
                          int(std::lround(CaptionStrip * m_zoom)));
        painter.fillRect(strip, s == m_currentBand ? QColor(0xb8, 0xcc, 0xe8) : QColor(0xdd, 0xe4, 0xee));
        painter.setPen(QColor(0x40, 0x40, 0x60));
        painter.drawText(strip.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, BandCaption(BandAt(report, places.at(s))));
        painter.drawImage(band.topLeft(), BandImage(s));
    }
    // Every element's outline, so empty ones can be found.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 1, Qt::DotLine));
    for (int s = 0; s < places.size(); ++s) {
        for (int e = 0; e < BandAt(report, places.at(s)).elements.size(); ++e)
            painter.drawRect(ElementRectOnWidget(ElementRef{s, e}));
    }
    const QColor selected(0x1e, 0x64, 0xc8);
    for (const ElementRef& ref : m_selection) {
        QRect r = ElementRectOnWidget(ref);
        painter.setPen(QPen(selected, 1));
        painter.drawRect(r);
        painter.fillRect(QRect(r.bottomRight() - QPoint(HandleSize / 2, HandleSize / 2), QSize(HandleSize, HandleSize)), selected);
        // A move previews every selected element shifted by the raw pixel offset, before any
        // snapping. A resize previews only the grabbed element.
        if (m_drag == Drag::Move || (m_drag == Drag::Resize && ref == m_dragElement)) {
            const QPoint delta = m_dragNow - m_pressPoint;
            if (m_drag == Drag::Move)
                r.translate(delta);
            else
                r.setSize(r.size() + QSize(delta.x(), delta.y()));
            painter.setPen(QPen(selected, 1, Qt::DashLine));
            painter.drawRect(r);
        }
    }
    if (m_drag == Drag::BandHeight) {
        const QRect band = BandRectOnWidget(m_dragSlot);
        // The dashed line shows where the dragged lower edge would be, before snapping.
        const int y = band.bottom() + (m_dragNow - m_pressPoint).y();
        painter.setPen(QPen(selected, 1, Qt::DashLine));
        painter.drawLine(band.left(), y, band.right(), y);
    }
}
