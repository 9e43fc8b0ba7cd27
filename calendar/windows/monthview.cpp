/*
 * Draws and drives a run of consecutive months, each with a title strip, weekday captions and
 * kCellsPerMonth day cells, laid out by a TMonthGeometry that is rebuilt on every resize. Cell
 * numbers count from m_first through the blocks, so when the months shown change, ShowMonths first
 * reads the selection and anchor as dates and then maps them back to cells against the new first
 * month. Keys and clicks on the title strips turn the months, and other clicks go to the tMatrix
 * selection logic. Rings and the drop highlight are keyed by date, not by cell.
 */
#include "calendar/windows/monthview.h"

#include "foundation/translate.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace {

// Within this distance of either end of a month's title strip a click turns the month.
constexpr int kArrowZone = 20;

QString WeekdayCaption(int column)
{
    return ShortDayName(column + 1);
}

} // namespace

tCalenderMatrix::tCalenderMatrix(QWidget* parent) : tMatrix(parent)
{
    SetMultiSelect(true);
    QFont small(QStringLiteral("Verdana"));
    small.setPointSize(7);
    setFont(small);
    m_first = QDate::currentDate();
    m_first = QDate(m_first.year(), m_first.month(), 1);
    // The minimum size is 14 font heights across for the seven columns and 9 font heights down.
    setMinimumSize(7 * 2 * FontHeight(), 6 * FontHeight() + 3 * FontHeight());
}

int tCalenderMatrix::FontHeight() const
{
    return fontMetrics().height();
}

// Unlike DateOfCell, this converts without the range check, so a date outside the months shown is
// still returned.
QDate tCalenderMatrix::SelectedDate(int i) const
{
    // A selected date may lie in a month no longer shown.
    return i >= 0 && i < Selected().size() ? ::DateOfCell(m_first, Selected().at(i)) : QDate();
}

QList<QDate> tCalenderMatrix::SelectedDates() const
{
    QList<QDate> dates;
    for (int i = 0; i < Selected().size(); ++i)
        dates << SelectedDate(i);
    return dates;
}

bool tCalenderMatrix::SelectDate(const QDate& date)
{
    // An invalid date is refused before any cell is computed. A date outside the months shown
    // still maps to a cell, which AddToSelection then checks with Selectable.
    return date.isValid() && AddToSelection(CellOfDate(date));
}

void tCalenderMatrix::SetRingColour(const QColor& colour, bool redraw, const QDate& date)
{
    // An invalid colour removes the ring, so passing QColor() clears the ring of that date.
    if (colour.isValid())
        m_rings.insert(date, colour);
    else
        m_rings.remove(date);
    if (redraw)
        update();
}

QDate tCalenderMatrix::LastShownDate() const
{
    // With three months shown from March: March 1 plus 3 months is June 1, and one day less gives
    // May 31.
    return m_first.addMonths(m_geometry.Months()).addDays(-1);
}

int tCalenderMatrix::CellOfDate(const QDate& date) const
{
    return ::CellOfDate(m_first, date);
}

QDate tCalenderMatrix::DateOfCell(int cell) const
{
    // Cells outside the blocks shown have no date here, which also makes them unselectable.
    if (cell < 0 || cell >= m_geometry.Months() * kCellsPerMonth)
        return {};
    return ::DateOfCell(m_first, cell);
}

int tCalenderMatrix::CellAt(const QPoint& point) const
{
    return m_geometry.CellAt(point);
}

void tCalenderMatrix::SetDropHighlight(const QDate& date)
{
    if (m_dropHighlight != date) {
        m_dropHighlight = date;
        update();
    }
}

void tCalenderMatrix::Reanchor(const QList<QDate>& dates, const QDate& anchor)
{
    // Cell numbers follow the first month shown; dates outside the months shown stay
    // selected too (their cells lie outside the blocks).
    QList<int> cells;
    for (const QDate& date : dates)
        cells << CellOfDate(date);
    SetSelection(cells);
    // Like the selection, the anchor cell may fall outside the blocks; an invalid anchor date
    // becomes -1.
    SetAnchor(anchor.isValid() ? CellOfDate(anchor) : -1);
}

void tCalenderMatrix::ShowMonths(const QDate& first)
{
    // Selection and anchor are read as dates against the old first month, before m_first changes.
    // Rings are dropped because they belong to the old range.
    const QList<QDate> dates = SelectedDates();
    const QDate anchor = Anchor() == -1 ? QDate() : ::DateOfCell(m_first, Anchor());
    m_first = QDate(first.year(), first.month(), 1);
    Reanchor(dates, anchor);
    m_rings.clear();
    update();
    Q_EMIT rangeChanged();
}

void tCalenderMatrix::ShowFrom(const QDate& date)
{
    if (date.isValid())
        ShowMonths(date);
}

void tCalenderMatrix::Relayout()
{
    // The old month count is kept so that rangeChanged fires only when the new layout holds a
    // different number of months.
    const int months = m_geometry.Months();
    m_geometry = MonthGeometry(width(), height(), FontHeight());
    // The very first sizing emits no rangeChanged. If more than one month fits, the view starts at
    // last month with today as the only selection, and this is reported through changed.
    if (!m_sized) {
        m_sized = true;
        if (m_geometry.Months() > 1) {
            // First sizing with room for more: from last month, today selected.
            const QDate today = QDate::currentDate();
            m_first = QDate(today.year(), today.month(), 1).addMonths(-1);
            SelectOnly(CellOfDate(today));
            Q_EMIT changed();
        }
        return;
    }
    if (months != m_geometry.Months())
        Q_EMIT rangeChanged();
}

void tCalenderMatrix::resizeEvent(QResizeEvent* event)
{
    tMatrix::resizeEvent(event);
    Relayout();
}

void tCalenderMatrix::MoveTo(const QDate& date)
{
    if (!date.isValid())
        return;
    // An earlier date puts its month first and a later date puts its month last: with 3 months
    // shown, a date in June shows April to June.
    if (date < m_first)
        ShowMonths(date);
    else if (date > LastShownDate())
        ShowMonths(QDate(date.year(), date.month(), 1).addMonths(1 - m_geometry.Months()));
    SelectOnly(CellOfDate(date));
    Q_EMIT changed();
}

void tCalenderMatrix::keyPressEvent(QKeyEvent* event)
{
    // The arrow keys move from the anchor, or from the first selected date when there is no
    // anchor.
    const QDate anchor = Anchor() == -1 ? QDate() : ::DateOfCell(m_first, Anchor());
    const QDate current = anchor.isValid() ? anchor : SelectedDate(0);
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageUp: ShowMonths(m_first.addMonths(-1)); return;
    case Qt::Key_PageDown: ShowMonths(m_first.addMonths(1)); return;
    case Qt::Key_Left: if (current.isValid()) MoveTo(current.addDays(-1)); return;
    case Qt::Key_Right: if (current.isValid()) MoveTo(current.addDays(1)); return;
    case Qt::Key_Up: if (current.isValid()) MoveTo(current.addDays(-7)); return;
    case Qt::Key_Down: if (current.isValid()) MoveTo(current.addDays(7)); return;
    case Qt::Key_Home:
        // Ctrl+Home goes to the first day of the current date's month and plain Home to the first
        // day shown; End works the same way towards the last day.
        MoveTo(control && current.isValid() ? QDate(current.year(), current.month(), 1) : m_first);
        return;
    case Qt::Key_End:
        MoveTo(control && current.isValid() ? QDate(current.year(), current.month(), current.daysInMonth())
                                            : LastShownDate());
        return;
    default: tMatrix::keyPressEvent(event);
    }
}

void tCalenderMatrix::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // The title strips: a click near either end turns the months.
    for (int block = 0; block < m_geometry.Months(); ++block) {
        const QPoint origin = m_geometry.BlockOrigin(block);
        // A single block across gets a strip as wide as the widget; otherwise the strip is as wide
        // as the block's kMonthColumns columns.
        const int stripWidth = m_geometry.across == 1 ? width() : kMonthColumns * m_geometry.cellWidth;
        const QRect strip(origin.x(), origin.y(), stripWidth, m_geometry.titleHeight);
        // A left click anywhere in a strip is consumed, but only within kArrowZone pixels of
        // either end does it turn the months, by one month either way.
        if (event->button() == Qt::LeftButton && strip.contains(p)) {
            if (p.x() < strip.left() + kArrowZone)
                ShowMonths(m_first.addMonths(-1));
            else if (p.x() > strip.right() - kArrowZone)
                ShowMonths(m_first.addMonths(1));
            return;
        }
    }
    tMatrix::mousePressEvent(event);
}

void tCalenderMatrix::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Base));
    const QDate today = QDate::currentDate();
    for (int block = 0; block < m_geometry.Months(); ++block) {
        const QDate month = m_first.addMonths(block);
        const QPoint origin = m_geometry.BlockOrigin(block);
        const int blockWidth = kMonthColumns * m_geometry.cellWidth;
        const int stripWidth = m_geometry.across == 1 ? width() : blockWidth;
        // Title strip: month and year between two arrows.
        const QRect strip(origin.x(), origin.y(), stripWidth, m_geometry.titleHeight);
        QStyleOptionFrame frame;
        frame.rect = strip;
        frame.palette = pal;
        painter.fillRect(strip, pal.color(QPalette::Button));
        style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
        painter.setPen(pal.color(QPalette::ButtonText));
        painter.drawText(strip, Qt::AlignCenter,
                         MonthName(month.month()) + QLatin1Char(' ')
                             + QString::number(month.year()));
        const int mid = strip.center().y();
        painter.setBrush(pal.color(QPalette::ButtonText));
        // Both arrows reach 4 pixels above and below the strip's middle and lie within kArrowZone
        // of their ends, so they sit where clicks turn the months.
        painter.drawPolygon(QPolygon({QPoint(strip.left() + 7, mid), QPoint(strip.left() + 11, mid - 4),
                                      QPoint(strip.left() + 11, mid + 4)}));
        painter.drawPolygon(QPolygon({QPoint(strip.right() - 8, mid), QPoint(strip.right() - 12, mid - 4),
                                      QPoint(strip.right() - 12, mid + 4)}));
        painter.setBrush(Qt::NoBrush);
        // Weekday captions over two lines.
        const int captionTop = origin.y() + m_geometry.titleHeight;
        painter.setPen(Qt::blue);
        for (int column = 0; column < kMonthColumns; ++column)
            painter.drawText(QRect(origin.x() + column * m_geometry.cellWidth, captionTop, m_geometry.cellWidth,
                                   m_geometry.headerHeight - m_geometry.titleHeight - 2),
                             Qt::AlignCenter, WeekdayCaption(column));
        painter.setPen(pal.color(QPalette::Shadow));
        const int lineY = origin.y() + m_geometry.headerHeight - 2;
        painter.drawLine(origin.x(), lineY, origin.x() + blockWidth - 1, lineY);
        painter.drawLine(origin.x(), lineY + 1, origin.x() + blockWidth - 1, lineY + 1);
        // Day cells.
        for (int position = 0; position < kCellsPerMonth; ++position) {
            const int cell = block * kCellsPerMonth + position;
            const QDate date = DateOfCell(cell);
            // Cells whose date is invalid are left blank and are never selectable.
            if (!date.isValid())
                continue;
            const QRect box(m_geometry.CellOrigin(cell), QSize(m_geometry.cellWidth, m_geometry.cellHeight));
            const bool selected = IsSelected(cell);
            if (selected)
                painter.fillRect(box, pal.color(QPalette::Highlight));
            const int column = position % kMonthColumns;
            QColor text = pal.color(selected ? QPalette::HighlightedText : QPalette::WindowText);
            // The first and last columns are drawn red unless the day is selected.
            if (!selected && (column == 0 || column == 6))
                text = Qt::red;
            QFont f = font();
            // Today's date is drawn bold; the plain font is restored after each block.
            f.setBold(date == today);
            painter.setFont(f);
            painter.setPen(text);
            painter.drawText(box, Qt::AlignCenter, QString::number(date.day()));
            const QColor ring = m_rings.value(date);
            if (ring.isValid()) {
                painter.setPen(QPen(ring, 2));
                const QRect r = box.adjusted(2, 1, -2, -1);
                // The two arcs, in Qt's sixteenths of a degree, run from 30° to 230° and from 250°
                // to 420°, so the ring has a gap between 230° and 250° and its ends overlap from
                // 30° to 60°.
                painter.drawArc(r, 30 * 16, 200 * 16);
                painter.drawArc(r, 250 * 16, 170 * 16);
            }
            if (date == m_dropHighlight) {
                QStyleOptionFocusRect focus;
                focus.rect = box.adjusted(1, 1, -1, -1);
                focus.palette = pal;
                style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
            }
        }
        painter.setFont(font());
    }
}
