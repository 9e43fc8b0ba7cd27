#pragma once

#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QTableView>

#include "calendar/calsettings.h"
#include "calendar/daylayout.h"

class QMimeData;
class QStandardItemModel;

// What an appointment dragged out of the day grid carries.
QMimeData* AppointmentMimeData(qint64 id);
// The dragged appointment, 0 for data that is none.
qint64 AppointmentOfMimeData(const QMimeData* data);

// The day grid (`DrawGrid`): the time column and the header row are the view's headers, so
// in grid terms column 0 holds the times, row 0 the day headers, and cell (c, r) is the
// model's (r - 1, c - 1). It shows a TDayLayout and reports what the user does; the calendar
// form decides what follows.
class TDayGrid : public QTableView
{
    Q_OBJECT
public:
    explicit TDayGrid(QWidget* parent = nullptr);

    void SetLook(const TCalendarLook& look);
    const TCalendarLook& Look() const { return m_look; }
    // Shows a layout; the current cell stays where it was while it exists.
    void ShowLayout(const TDayLayout& layout);
    const TDayLayout& Layout() const { return m_layout; }
    // A typed or retyped appointment takes its cell in the shown layout until the next rebuild.
    void PutItem(const TGridItem& item);
    // The grid's width as the layout counts it: the time column and the day columns.
    int ClientWidth() const;
    int VisibleRows() const;

    int CurrentColumn() const;
    int CurrentRow() const;
    void SetCurrentCell(int column, int row);
    // The appointment in the current cell, or nullptr.
    const TGridItem* CurrentItem() const;
    QString CellText(int column, int row) const;
    // The cell's rectangle in the viewport (tests aim with it).
    QRect CellRect(int column, int row) const;
    bool Editing() const { return state() == EditingState; }
    // Ends an edit in progress as leaving the cell would: a changed text is committed.
    void FinishEditing();

Q_SIGNALS:
    void currentCellChanged(int column, int row);
    // Focus left a cell whose text the user changed.
    void textCommitted(int column, int row, const QString& text);
    void insertRequested();
    void deleteRequested();
    void reminderOffRequested();
    void openRequested(int column, int row);
    void appointmentDropped(qint64 id, int column, int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TDayCellDelegate;
    friend class TDayHeaderView;
    friend class TTimeHeaderView;

    void ApplyColumnWidths();
    void PaintCell(QPainter& painter, const QRect& rect, int column, int row, bool current) const;
    void PaintDayHeader(QPainter& painter, const QRect& rect, int column) const;
    void PaintTimeCell(QPainter& painter, const QRect& rect, int row) const;
    void PaintCorner(QPainter& painter, const QRect& rect) const;
    void PaintLines(QPainter& painter, const QRect& rect, int row) const;
    void CommitText(const QModelIndex& index, const QString& text);
    // The dragged appointment may land on a day cell other than its own.
    bool CanDropAt(const QPoint& point, qint64 id) const;

    QStandardItemModel* m_model = nullptr;
    TCalendarLook m_look;
    TDayLayout m_layout;
    QPixmap m_rings[4];
    QPixmap m_bell;
    QWidget* m_corner = nullptr;
    QPointer<QLineEdit> m_editor;   // the cell editor last opened
    qint64 m_pressedId = 0;
    QPoint m_pressedAt;
};
