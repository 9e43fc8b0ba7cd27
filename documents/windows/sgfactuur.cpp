/*
 * Implements the document line grid as model, view and delegate. TLineGridModel stores per row one
 * text per line field, addressed by field numbers 1 to LineFieldCount, and maps view columns to
 * fields through its GridColumn list. TStringGridSk is the view: it hands keys to the page first,
 * turns Ctrl+drag and double-clicks into signals, sizes rows and the description column, and
 * tracks the open editor. TLineGridDelegate paints the cells and creates a QLineEdit editor. A
 * committed edit is not stored by setData but emitted as cellEdited, and the text returns only
 * when the owner calls SetCell; while an editor is open its cell is quiet, so SetCell stores new
 * text without redrawing under the typing.
 */
#include "documents/windows/sgfactuur.h"

#include "foundation/translate.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

namespace {

// Default height for rows; FitRowHeights sets its own minimum of 18.
constexpr int kDefaultRowHeight = 17;
// Background for the selected cell, drawn with white text.
constexpr QRgb kSelectedBack = 0x808080;   // 8421504

bool RightAligned(int field)
{
    // Fields 7 and 8 count as numeric in IsNumericLineField but are left-aligned here.
    return field == 1 || (field >= 3 && field <= 6) || field == 9 || field == 10;
}

} // namespace

bool IsNumericLineField(int field)
{
    return field == 1 || (field >= 3 && field <= 10);
}

// --- model ---

TLineGridModel::TLineGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void TLineGridModel::SetColumns(const QList<GridColumn>& columns)
{
    // A reset is used because the column count and every column-to-field mapping may change.
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void TLineGridModel::SetRowCount(int rows)
{
    // Negative counts become 0; the begin/end calls keep views in step, and new rows hold empty
    // texts.
    rows = std::max(rows, 0);
    const int count = int(m_rows.size());
    if (rows > count) {
        beginInsertRows(QModelIndex(), count, rows - 1);
        m_rows.resize(rows);
        endInsertRows();
    } else if (rows < count) {
        beginRemoveRows(QModelIndex(), rows, count - 1);
        m_rows.resize(rows);
        endRemoveRows();
    }
}

void TLineGridModel::SetCell(int row, int field, const QString& text)
{
    // Fields are 1-based; a field outside 1..LineFieldCount or a negative row is ignored.
    if (row < 0 || field < 1 || field > LineFieldCount)
        return;
    // Writing past the end grows the grid: SetCell(5, …) on 3 rows adds rows 3, 4 and 5.
    if (row >= m_rows.size())
        SetRowCount(row + 1);
    QString& cell = m_rows[row][field - 1];
    if (cell == text)
        return;
    cell = text;
    if (row == m_quietRow && field == m_quietField)
        return;
    // A field may appear in several columns, so each one showing it is signalled; a field without
    // a column only changes stored text.
    for (int column = 0; column < m_columns.size(); ++column) {
        if (m_columns.at(column).field == field)
            Q_EMIT dataChanged(index(row, column), index(row, column), {Qt::DisplayRole, Qt::EditRole});
    }
}

QString TLineGridModel::Cell(int row, int field) const
{
    if (row < 0 || row >= m_rows.size() || field < 1 || field > LineFieldCount)
        return QString();
    return m_rows.at(row)[field - 1];
}

void TLineGridModel::SetFieldCaption(int field, const QString& caption)
{
    // "3|EUR": the part after the separator is the caption.
    const QString text = caption.section(QLatin1Char('|'), 1);
    for (int column = 0; column < m_columns.size(); ++column) {
        if (m_columns.at(column).field == field && m_columns.at(column).caption != text) {
            m_columns[column].caption = text;
            Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
        }
    }
}

int TLineGridModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TLineGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TLineGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns.size())
        return {};
    const int field = m_columns.at(index.column()).field;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Shown and edited text is trimmed; Cell still returns any padding.
        return Cell(index.row(), field).trimmed();
    case Qt::TextAlignmentRole:
        return RightAligned(field) ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TLineGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn& column = m_columns.at(section);
    if (role == Qt::DisplayRole)
        return column.field == 3 || column.field == 9 ? column.caption : Translate(column.caption);
    if (role == Qt::TextAlignmentRole)
        return RightAligned(column.field) ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags TLineGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Editability applies to every cell at once; SetLocked switches it.
    if (m_editable)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TLineGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() >= m_columns.size())
        return false;
    // Returns true without storing anything; the cell changes only when the owner answers
    // cellEdited with SetCell.
    Q_EMIT cellEdited(index.row(), m_columns.at(index.column()).field, value.toString());
    return true;
}

// --- grid ---

TStringGridSk::TStringGridSk(QWidget* parent) : QTableView(parent), m_model(new TLineGridModel(this))
{
    setObjectName(QStringLiteral("SGFactuur"));
    setModel(m_model);
    setItemDelegate(new TLineGridDelegate(this));
    // Even rows default to the tooltip base colour, odd rows to white.
    m_even = QApplication::palette().color(QPalette::ToolTipBase);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(kDefaultRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Editing starts by key only; double-clicks become lineDoubleClicked instead.
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    setTabKeyNavigation(false);
    setWordWrap(true);
    // Resizes done by FitDescriptionColumn are excluded through m_fitting; any other resize marks
    // the widths as changed.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!m_fitting)
            m_widthsChanged = true;
    });
    // A mouse-down on the header row selects the last row.
    connect(horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int) {
        if (m_model->rowCount() > 0)
            MoveTo(m_model->rowCount() - 1, std::max(currentIndex().column(), 0));
    });
    horizontalHeader()->viewport()->installEventFilter(this);
}

bool TStringGridSk::eventFilter(QObject* watched, QEvent* event)
{
    // Widths changed by dragging count once the mouse is released.
    if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonRelease && m_widthsChanged) {
        m_widthsChanged = false;
        // The signal is sent from a zero-delay timer, so listeners run after the header has
        // finished handling the release.
        QTimer::singleShot(0, this, [this] { Q_EMIT columnWidthsChanged(); });
    }
    return QTableView::eventFilter(watched, event);
}

int TStringGridSk::FieldOfColumn(int column) const
{
    const QList<GridColumn>& columns = m_model->Columns();
    // Any column out of range, including -1 from an invalid current index, yields -1.
    return column >= 0 && column < columns.size() ? columns.at(column).field : -1;
}

int TStringGridSk::ColumnOfField(int field) const
{
    const QList<GridColumn>& columns = m_model->Columns();
    for (int column = 0; column < columns.size(); ++column) {
        if (columns.at(column).field == field)
            return column;
    }
    return -1;
}

QString TStringGridSk::HeaderCell(int column) const
{
    const QList<GridColumn>& columns = m_model->Columns();
    if (column < 0 || column >= columns.size())
        return QString();
    // The reverse of SetFieldCaption: field 3 captioned "EUR" gives "3|EUR".
    return QString::number(columns.at(column).field) + QLatin1Char('|') + columns.at(column).caption;
}

void TStringGridSk::SetEvenColor(const QColor& color)
{
    m_even = color;
    viewport()->update();
}

void TStringGridSk::SetOnevenColor(const QColor& color)
{
    m_oneven = color;
    viewport()->update();
}

void TStringGridSk::SetLocked(bool locked)
{
    m_locked = locked;
    // The delegate draws italics while locked, hence the repaint.
    m_model->SetEditable(!locked);
    viewport()->update();
}

QLineEdit* TStringGridSk::Editor() const
{
    // m_editor is a QPointer, so it reads null once the editor widget is deleted; outside the
    // editing state null is returned even if it is still set.
    return state() == QAbstractItemView::EditingState ? m_editor.data() : nullptr;
}

void TStringGridSk::CommitEditor()
{
    if (QLineEdit* editor = Editor()) {
        // The quiet cell is cleared before commitData, so the engine's reply to cellEdited through
        // SetCell is shown at once.
        m_model->SetQuietCell(-1, 0);
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TStringGridSk::CloseEditorWithoutCommit()
{
    if (QLineEdit* editor = Editor())
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void TStringGridSk::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Each way of closing an editor ends the quiet cell; the tracked pointer forgets only its own
    // editor.
    m_model->SetQuietCell(-1, 0);
    if (editor == m_editor)
        m_editor = nullptr;
    QTableView::closeEditor(editor, hint);
}

void TStringGridSk::MoveTo(int row, int column)
{
    if (m_model->rowCount() == 0 || m_model->columnCount() == 0)
        return;
    // MoveTo(10, 2) on 4 rows selects row 3; an empty grid is left alone.
    row = std::clamp(row, 0, m_model->rowCount() - 1);
    column = std::clamp(column, 0, m_model->columnCount() - 1);
    setCurrentIndex(m_model->index(row, column));
}

void TStringGridSk::FitRowHeights()
{
    const int descriptionColumn = ColumnOfField(LF_DESCRIPTION);
    // 4 pixels less than the column, matching the delegate's 2-pixel inset on each side.
    const int width = descriptionColumn >= 0 ? columnWidth(descriptionColumn) - 4 : 0;
    const QFontMetrics metrics(font());
    for (int row = 0; row < m_model->rowCount(); ++row) {
        int height = 18;
        const QString text = m_model->Cell(row, LF_DESCRIPTION);
        if (width > 0 && !text.isEmpty()) {
            // A tall bounding rectangle with wrapping yields the wrapped height: text measuring 26
            // pixels needs 31, so the row becomes 31; a 12-pixel line needs 17 and the row stays
            // 18.
            const int needed = metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text).height() + 5;
            if (needed > 16 && needed > height)
                height = needed;
        }
        if (rowHeight(row) != height)
            setRowHeight(row, height);
    }
}

void TStringGridSk::FitDescriptionColumn()
{
    const int descriptionColumn = ColumnOfField(LF_DESCRIPTION);
    if (descriptionColumn < 0)
        return;
    int others = 0;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (column != descriptionColumn)
            others += columnWidth(column) + 1;
    }
    // Adding back a visible scroll bar's width gives the room as if there were none; 16 is taken
    // off when the rows are taller than the grid. Viewport 600, others 400, all rows fit: 200.
    int width = viewport()->width() + (verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0) - others;
    // A scroll bar shows when not all rows fit.
    int rowsHeight = horizontalHeader()->height();
    for (int row = 0; row < m_model->rowCount(); ++row)
        rowsHeight += rowHeight(row);
    if (rowsHeight > height())
        width -= 16;
    m_fitting = true;
    // The column never gets narrower than 40.
    setColumnWidth(descriptionColumn, std::max(width, 40));
    m_fitting = false;
}

void TStringGridSk::keyPressEvent(QKeyEvent* event)
{
    // The page sees each key first; a printable key without Ctrl or Alt on a non-editable grid
    // goes to refusedEdit and is swallowed, everything else goes to the base class, where any key
    // can open the editor.
    if (keyHandler && keyHandler(event))
        return;
    const bool printable = !event->text().isEmpty() && event->text().at(0).isPrint()
                           && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (printable && !m_model->Editable()) {
        if (refusedEdit)
            refusedEdit();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool TStringGridSk::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const bool opened = QTableView::edit(index, trigger, event);
    // The cell is made quiet only when an editor really opened.
    if (opened)
        m_model->SetQuietCell(index.row(), FieldOfColumn(index.column()));
    return opened;
}

bool TStringGridSk::EditorKey(QLineEdit* editor, QKeyEvent* event)
{
    Q_UNUSED(editor)
    return keyHandler && keyHandler(event);
}

void TStringGridSk::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // Runs after the base resize so the viewport width is current.
    FitDescriptionColumn();
}

void TStringGridSk::mousePressEvent(QMouseEvent* event)
{
    m_dragRow = -1;
    if (event->modifiers() & Qt::ControlModifier) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid()) {
            // Ctrl+press starts a row drag from the current row, or the pressed row when none is
            // current, and skips the default handling so the selection does not move.
            m_dragRow = currentIndex().isValid() ? currentIndex().row() : index.row();
            return;
        }
    }
    QTableView::mousePressEvent(event);
}

void TStringGridSk::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragRow >= 0) {
        const QModelIndex index = indexAt(event->position().toPoint());
        const int from = m_dragRow;
        m_dragRow = -1;
        // Releasing on the same row or outside the cells emits nothing; the drag ends either way.
        if (index.isValid() && index.row() != from)
            Q_EMIT lineDropped(from, index.row());
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void TStringGridSk::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // The base handler is not called, so a double-click never opens the editor.
    if (index.isValid())
        Q_EMIT lineDoubleClicked(index.row(), event->modifiers());
}

// --- delegate ---

TLineGridDelegate::TLineGridDelegate(TStringGridSk* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

void TLineGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int field = m_grid->FieldOfColumn(index.column());
    // A cell is highlighted only while it is current and the grid has focus.
    const bool selected = index == m_grid->currentIndex() && m_grid->hasFocus();
    const QColor back = selected ? QColor(kSelectedBack) : m_grid->RowColor(index.row());
    painter->fillRect(option.rect, back);
    QFont font = option.font;
    font.setItalic(m_grid->Locked());
    painter->setFont(font);
    painter->setPen(selected ? Qt::white : Qt::black);
    const QRect text = option.rect.adjusted(2, 0, -2, 0);
    const QString value = index.data(Qt::DisplayRole).toString();
    // Numbers stay on one line; other text wraps.
    if (RightAligned(field))
        painter->drawText(text, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, value);
    else
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, value);
}

QWidget* TLineGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("SGFactuurEditor"));
    editor->setFrame(false);
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base, m_grid->RowColor(index.row()));
    editor->setPalette(palette);
    const int field = m_grid->FieldOfColumn(index.column());
    if (RightAligned(field))
        editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const int row = index.row();
    // Set through the friend access so Editor() can find the editor.
    m_grid->m_editor = editor;
    // Row and field are captured when the editor is made; textEdited fires on user typing only,
    // not on setText.
    connect(editor, &QLineEdit::textEdited, m_grid, [grid = m_grid, row, field](const QString& text) {
        Q_EMIT grid->editorTextEdited(row, field, text);
    });
    return editor;
}

void TLineGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // A key that opened the editor has already typed into it.
        if (!line->isModified())
            line->setText(index.data(Qt::EditRole).toString());
    }
}

bool TLineGridDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QLineEdit*>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        // A consumed key never reaches the base filter, which handles Tab, Enter and Escape for
        // the editor.
        if (m_grid->EditorKey(editor, static_cast<QKeyEvent*>(event)))
            return true;
    }
    // Key releases go to keyReleaseHandler and then continue to the base filter.
    if (editor && event->type() == QEvent::KeyRelease && m_grid->keyReleaseHandler)
        m_grid->keyReleaseHandler(static_cast<QKeyEvent*>(event));
    return QStyledItemDelegate::eventFilter(object, event);
}
