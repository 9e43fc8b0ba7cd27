/*
 * Shows one TDayLayout in a QTableView and turns what the user does into signals for the calendar
 * form. The model holds only the subject text of each item, at model index (row - 1, column - 1).
 * The cell delegate and the two header views paint nothing themselves: they call back into the
 * grid's Paint methods with 1-based grid numbers. A drag carries an appointment id as decimal text
 * under a private MIME format. Layout changes, look changes and resizes all go through
 * ApplyColumnWidths, so the day columns always fill the viewport.
 */
#include "calendar/windows/daygrid.h"

#include "calendar/daydetails.h"
#include "foundation/pictures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

namespace {

// A format of its own, so that drags from other sources are never taken for appointments.
const QString kMime = QStringLiteral("application/x-quillon-appointment");
constexpr int kHeaderHeight = 50;
constexpr int kRowHeight = 17;
// The width reserved for the ring pictures; the hour text starts after it when rings are shown.
constexpr int kRingWidth = 44;
const QColor kFocusBackground(128, 128, 128);
const QColor kLine(192, 192, 192);

// A picture that fails to load stays null, and every painter checks isNull before drawing it.
QPixmap Picture(const QString& name)
{
    QPixmap picture(PictureFile(name), "BMP");
    if (!picture.isNull())
        picture.setMask(picture.createMaskFromColor(QColor(255, 0, 255)));
    return picture;
}

// The ring picture of a body row: three pictures make one ring over three rows.
int RingOfRow(int row)
{
    // Rows repeat in a cycle of three pictures. Row 1 gets picture 1, row 2 picture 2, and row 3
    // picture 3. Row 13 gives 13 % 12 = 1, so it starts the cycle again with picture 1. The fourth
    // picture is left for the corner.
    switch (row % 12) {
    case 1: case 4: case 7: case 10: return 1;
    case 2: case 5: case 8: case 11: return 2;
    default: return 3;
    }
}

} // namespace

QMimeData* AppointmentMimeData(qint64 id)
{
    // QDrag takes ownership of the data once it is passed to setMimeData.
    auto* data = new QMimeData;
    data->setData(kMime, QByteArray::number(id));
    return data;
}

qint64 AppointmentOfMimeData(const QMimeData* data)
{
    // Returns 0 for null data, for data in another format, and for text that does not parse as a
    // number. That is why 0 means "no appointment" everywhere in this file.
    return data && data->hasFormat(kMime) ? data->data(kMime).toLongLong() : 0;
}

// Paints the day cells and reports a changed text when its editor closes.
class TDayCellDelegate : public QStyledItemDelegate
{
public:
    // Parented to the grid, so the grid deletes it.
    explicit TDayCellDelegate(TDayGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Converts to 1-based grid numbers. The flag lets the current cell take the focus colours.
        m_grid->PaintCell(*painter, option.rect, index.column() + 1, index.row() + 1,
                          index == m_grid->currentIndex());
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        // Remembered so FinishEditing can commit this editor. The QPointer clears itself if Qt
        // destroys the editor.
        m_grid->m_editor = edit;
        return edit;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setText(index.data().toString());
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        // Goes through CommitText rather than writing to the model, so an unchanged text emits no
        // signal.
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            m_grid->CommitText(index, edit->text());
    }

private:
    TDayGrid* m_grid;
};

// The header row: one heading per day.
class TDayHeaderView : public QHeaderView
{
public:
    explicit TDayHeaderView(TDayGrid* grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        // Header sections are 0-based; grid columns start at 1.
        m_grid->PaintDayHeader(*painter, rect, logicalIndex + 1);
    }

private:
    TDayGrid* m_grid;
};

// The time column: the rings and the hours.
class TTimeHeaderView : public QHeaderView
{
public:
    explicit TTimeHeaderView(TDayGrid* grid) : QHeaderView(Qt::Vertical, grid), m_grid(grid) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        // Row 1 is the first body row, so the ring cycle and HourOfRow see grid numbers.
        m_grid->PaintTimeCell(*painter, rect, logicalIndex + 1);
    }

private:
    TDayGrid* m_grid;
};

TDayGrid::TDayGrid(QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("DrawGrid"));
    m_model = new QStandardItemModel(this);
    setModel(m_model);
    setItemDelegate(new TDayCellDelegate(this));
    setHorizontalHeader(new TDayHeaderView(this));
    setVerticalHeader(new TTimeHeaderView(this));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setShowGrid(false);
    setWordWrap(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing starts an edit, but a double click does not. A double click is handled in
    // mouseDoubleClickEvent and reported as openRequested.
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Per-item scrolling makes the scroll bar value count rows, which ShowLayout relies on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    horizontalHeader()->setFixedHeight(kHeaderHeight);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(false);
    // A minimum of 1 lets very narrow day columns be set; those are painted as a plain marker.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setSectionsClickable(false);
    for (int n = 0; n < 4; ++n)
        m_rings[n] = Picture(QStringLiteral("%1.bmp").arg(n + 1));
    m_bell = Picture(QStringLiteral("zvon.bmp"));
    // The corner over the time column shows the header's ring.
    m_corner = findChild<QAbstractButton*>();
    if (m_corner)
        m_corner->installEventFilter(this);
    // A starting look, so widths and colours are valid before the form applies its own.
    SetLook(TCalendarLook{true, Qt::white, Qt::white, QColor(0, 81, 98), QColor(0, 81, 98), Qt::white, false});
}

void TDayGrid::SetLook(const TCalendarLook& look)
{
    m_look = look;
    // The time column is wider when rings are shown, which changes the space left for the days.
    verticalHeader()->setFixedWidth(TimeColumnWidth(look.rings));
    ApplyColumnWidths();
    viewport()->update();
}

int TDayGrid::ClientWidth() const
{
    // The layout counts the full width, with the time column included. The viewport alone would
    // leave it out.
    return TimeColumnWidth(m_look.rings) + viewport()->width();
}

int TDayGrid::VisibleRows() const
{
    // Whole rows only, and at least 1. For example, 400 px / 17 gives 23.
    return qMax(1, viewport()->height() / kRowHeight);
}

void TDayGrid::ShowLayout(const TDayLayout& layout)
{
    // Read before clear(), because clearing the model drops the current index.
    const int column = CurrentColumn();
    const int row = CurrentRow();
    m_layout = layout;
    m_model->clear();
    // The layout counts the header as row 0. A rowCount of 49 therefore gives 48 model rows.
    m_model->setRowCount(layout.rowCount - 1);
    m_model->setColumnCount(int(layout.days.size()));
    for (int i = 0; i < layout.days.size(); ++i)
        m_model->setHorizontalHeaderItem(i, new QStandardItem(DayHeaderText(layout.days.at(i))));
    for (const TGridItem& item : layout.items)
        m_model->setItem(item.row - 1, item.column - 1, new QStandardItem(item.appointment.subject));
    ApplyColumnWidths();
    // The old cell is clamped to the new size. With column 5 current and only 3 days shown, column
    // 3 becomes current. When no cell was current, none is set.
    if (column >= 1 && row >= 1)
        SetCurrentCell(qMin(column, int(layout.days.size())), qMin(row, layout.rowCount - 1));
    // Model rows are 0-based, so the layout's first visible row 1 is scroll value 0.
    verticalScrollBar()->setValue(layout.firstVisibleRow - 1);
}

void TDayGrid::PutItem(const TGridItem& item)
{
    // One item per cell: an item already there is overwritten, otherwise the new one is added.
    // Only the layout changes; the model's text is left as it is.
    if (TGridItem* there = m_layout.ItemAt(item.column, item.row))
        *there = item;
    else
        m_layout.items.append(item);
    viewport()->update();
}

void TDayGrid::ApplyColumnWidths()
{
    const QVector<int> widths = DayColumnWidths(int(m_layout.days.size()), ClientWidth(), m_look.rings);
    // Index 0 of the widths is the time column, which the vertical header sizes. So column i of
    // the grid is model column i - 1.
    for (int i = 1; i < widths.size(); ++i)
        setColumnWidth(i - 1, widths.at(i));
    m_layout.columnWidths = widths;
}

int TDayGrid::CurrentColumn() const
{
    // 0 means no current cell. Callers such as ShowLayout test for it.
    return currentIndex().isValid() ? currentIndex().column() + 1 : 0;
}

int TDayGrid::CurrentRow() const
{
    return currentIndex().isValid() ? currentIndex().row() + 1 : 0;
}

void TDayGrid::SetCurrentCell(int column, int row)
{
    const QModelIndex index = m_model->index(row - 1, column - 1);
    // An index outside the model is invalid and silently ignored.
    if (index.isValid())
        setCurrentIndex(index);
}

const TGridItem* TDayGrid::CurrentItem() const
{
    return m_layout.ItemAt(CurrentColumn(), CurrentRow());
}

QString TDayGrid::CellText(int column, int row) const
{
    // An empty string for a cell outside the model.
    return m_model->index(row - 1, column - 1).data().toString();
}

QRect TDayGrid::CellRect(int column, int row) const
{
    return visualRect(m_model->index(row - 1, column - 1));
}

void TDayGrid::FinishEditing()
{
    if (!Editing() || !m_editor)
        return;
    QLineEdit* editor = m_editor;
    // Cleared first, so a second call does nothing until the delegate opens a new editor.
    m_editor = nullptr;
    // Goes through the delegate's setModelData, and from there to CommitText.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TDayGrid::CommitText(const QModelIndex& index, const QString& text)
{
    // An unchanged text neither touches the model nor emits textCommitted.
    if (text == index.data().toString())
        return;
    m_model->setData(index, text);
    Q_EMIT textCommitted(index.column() + 1, index.row() + 1, text);
}

void TDayGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // An invalid current index, as after the model is cleared, reports nothing.
    if (current.isValid())
        Q_EMIT currentCellChanged(current.column() + 1, current.row() + 1);
}

void TDayGrid::keyPressEvent(QKeyEvent* event)
{
    // While a cell is being edited, these keys go on to the base class and so to the editor.
    if (!Editing()) {
        if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
            Q_EMIT insertRequested();
            return;
        }
        if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
            Q_EMIT deleteRequested();
            return;
        }
        // Only Ctrl+H with no other modifier.
        if (event->key() == Qt::Key_H && event->modifiers() == Qt::ControlModifier) {
            Q_EMIT reminderOffRequested();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void TDayGrid::mousePressEvent(QMouseEvent* event)
{
    // The base handler runs first so the pressed cell becomes current. A press on an appointment
    // is then remembered as a possible drag start.
    QTableView::mousePressEvent(event);
    m_pressedId = 0;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid()) {
        if (const TGridItem* item = m_layout.ItemAt(index.column() + 1, index.row() + 1)) {
            m_pressedId = item->appointment.id;
            m_pressedAt = event->position().toPoint();
        }
    }
}

void TDayGrid::mouseMoveEvent(QMouseEvent* event)
{
    // Without a remembered press, the move behaves as it does in an ordinary table view.
    if (m_pressedId == 0 || !(event->buttons() & Qt::LeftButton)) {
        QTableView::mouseMoveEvent(event);
        return;
    }
    // Nothing happens until the pointer has moved far enough. With a start distance of 10, a move
    // of (4, 5) gives 9 and is ignored.
    if ((event->position().toPoint() - m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return;
    const qint64 id = m_pressedId;
    // Cleared before exec, which runs its own event loop, so each press starts at most one drag.
    m_pressedId = 0;
    auto* drag = new QDrag(this);
    drag->setMimeData(AppointmentMimeData(id));
    // The grid only reports the drop; the form decides how the appointment moves.
    drag->exec(Qt::MoveAction);
}

void TDayGrid::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressedId = 0;
    QTableView::mouseReleaseEvent(event);
}

void TDayGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base handler is not called. The cell becomes current and the form is asked to open it.
    m_pressedId = 0;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid()) {
        setCurrentIndex(index);
        Q_EMIT openRequested(index.column() + 1, index.row() + 1);
    }
}

// Refuses id 0, a point outside every cell, and the cell that already holds this appointment.
// Dragging id 7 back onto its own cell is refused; an empty cell or another appointment's cell is
// allowed.
bool TDayGrid::CanDropAt(const QPoint& point, qint64 id) const
{
    const QModelIndex index = indexAt(point);
    if (id == 0 || !index.isValid())
        return false;
    const TGridItem* there = m_layout.ItemAt(index.column() + 1, index.row() + 1);
    return !there || there->appointment.id != id;
}

void TDayGrid::dragEnterEvent(QDragEnterEvent* event)
{
    // Only the format is checked here; the position is judged as the drag moves.
    if (AppointmentOfMimeData(event->mimeData()) != 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDayGrid::dragMoveEvent(QDragMoveEvent* event)
{
    if (CanDropAt(event->position().toPoint(), AppointmentOfMimeData(event->mimeData())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDayGrid::dropEvent(QDropEvent* event)
{
    const qint64 id = AppointmentOfMimeData(event->mimeData());
    const QPoint point = event->position().toPoint();
    // Checked again, because the drop point may differ from the last move event.
    if (!CanDropAt(point, id)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    const QModelIndex index = indexAt(point);
    Q_EMIT appointmentDropped(id, index.column() + 1, index.row() + 1);
}

void TDayGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // The viewport width has changed, so the day columns are spread again.
    ApplyColumnWidths();
}

bool TDayGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true stops the button's own painting, so only PaintCorner shows.
    if (watched == m_corner && event->type() == QEvent::Paint) {
        QPainter painter(m_corner);
        PaintCorner(painter, m_corner->rect());
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void TDayGrid::PaintLines(QPainter& painter, const QRect& rect, int row) const
{
    painter.setPen(kLine);
    // Every cell gets a right edge.
    painter.drawLine(rect.topRight(), rect.bottomRight());
    // Lines only between hours.
    if (row < 1 || row + 1 >= m_layout.rowCount || m_layout.HourOfRow(row + 1) != m_layout.HourOfRow(row))
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

void TDayGrid::PaintCell(QPainter& painter, const QRect& rect, int column, int row, bool current) const
{
    painter.fillRect(rect, current ? kFocusBackground : m_look.background);
    PaintLines(painter, rect, row);
    const QString text = CellText(column, row);
    const TGridItem* item = m_layout.ItemAt(column, row);
    // In a column of 16 px or less, a cell that holds something is filled with the text colour.
    if (rect.width() <= 16) {
        // Too narrow for words: a marker over the whole cell shows that something is planned.
        if (item || !text.isEmpty())
            painter.fillRect(rect, m_look.text);
    } else {
        int textRight = rect.right() - 2;
        // Pending appointments get the bell, right-aligned and centred vertically. The text then
        // ends just left of it.
        if (item && item->appointment.Pending() && !m_bell.isNull()) {
            const QPoint at(rect.right() - m_bell.width() - 1, rect.top() + (rect.height() - m_bell.height()) / 2);
            painter.drawPixmap(at, m_bell);
            textRight = at.x() - 1;
        }
        // Text is drawn only in cells wider than 40 px. A 30 px cell shows at most the bell.
        if (rect.width() > 40 && !text.isEmpty()) {
            // White, to read on the grey focus background.
            painter.setPen(current ? QColor(Qt::white) : m_look.text);
            painter.setFont(font());
            const QRect box(rect.left() + 3, rect.top(), textRight - rect.left() - 3, rect.height());
            painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                             painter.fontMetrics().elidedText(text, Qt::ElideRight, box.width()));
        }
    }
}

void TDayGrid::PaintDayHeader(QPainter& painter, const QRect& rect, int column) const
{
    painter.fillRect(rect, m_look.headerBackground);
    painter.setPen(kLine);
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    if (column < 1 || column > m_layout.days.size())
        return;
    const TDayHeading heading = DayHeadingOf(m_layout.days.at(column - 1), rect.width());
    // The day number as large as "21" fits: from 20 points down to 4 in steps of 2.
    QFont large = font();
    large.setBold(true);
    int points = 20;
    // Stops at the first size at which "21" fits in the width less 2. If even 6 points does not
    // fit, the loop ends at 4 points.
    for (; points > 4; points -= 2) {
        large.setPointSize(points);
        if (QFontMetrics(large).horizontalAdvance(QStringLiteral("21")) <= rect.width() - 2)
            break;
    }
    large.setPointSize(points);
    painter.setPen(m_look.headerText);
    painter.setFont(large);
    // The number's box is sized from the chosen font, so the text lines start right after it.
    const int numberWidth = QFontMetrics(large).horizontalAdvance(QStringLiteral("21")) + 4;
    painter.drawText(QRect(rect.left() + 2, rect.top(), numberWidth, rect.height()), Qt::AlignCenter, heading.day);
    painter.setFont(font());
    const QRect lines(rect.left() + numberWidth + 4, rect.top() + 3, rect.width() - numberWidth - 6, rect.height() - 6);
    // The lines are drawn only when more than 8 px remain.
    if (lines.width() > 8) {
        const QStringList texts{heading.weekday, heading.monthYear, heading.week};
        const int lineHeight = painter.fontMetrics().height();
        int y = lines.top();
        for (const QString& text : texts) {
            if (!text.isEmpty())
                painter.drawText(QRect(lines.left(), y, lines.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                                 painter.fontMetrics().elidedText(text, Qt::ElideRight, lines.width()));
            // The position advances even for an empty text, so weekday, month/year and week always
            // keep their own lines.
            y += lineHeight;
        }
    }
}

void TDayGrid::PaintTimeCell(QPainter& painter, const QRect& rect, int row) const
{
    painter.fillRect(rect, m_look.background);
    int textLeft = rect.left() + 3;
    if (m_look.rings) {
        const QPixmap& ring = m_rings[RingOfRow(row) - 1];
        if (!ring.isNull())
            painter.drawPixmap(rect.left(), rect.top(), ring);
        // With rings, the hour text starts after the ring area.
        textLeft = rect.left() + kRingWidth;
    }
    const int hour = m_layout.HourOfRow(row);
    // The hour is written only on its first row. A negative hour means the row belongs to no hour.
    if (hour >= 0 && m_layout.firstRowOfHour.value(hour) == row) {
        painter.setPen(m_look.text);
        painter.setFont(font());
        painter.drawText(QRect(textLeft, rect.top(), rect.right() - textLeft, rect.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')));
    }
    PaintLines(painter, rect, row);
}

void TDayGrid::PaintCorner(QPainter& painter, const QRect& rect) const
{
    painter.fillRect(rect, m_look.headerBackground);
    // The fourth picture is used only here.
    if (m_look.rings && !m_rings[3].isNull())
        painter.drawPixmap(rect.left(), rect.top(), m_rings[3]);
    painter.setPen(kLine);
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}
