/*
 * Shows a data set's records in a table view and turns the view's keys, clicks and drags into
 * signals and quick-search moves for the explorer. SetDataSet wraps the data set in a
 * TDataSetModel. From then on, the data set's current row and the view's current cell follow each
 * other through FollowCurrentRecord and currentChanged, and m_syncing stops each from echoing the
 * other's move back. TExplorerDelegate paints every cell from a cache of laid-out texts. After
 * each paint, LayOutNearbyTexts fills that cache for the pages above and below once the event loop
 * is idle. Dragged records travel as plain lines of text under kRecordsMimeType.
 */
#include "shell/windows/explorergrid.h"

#include "data/engine/dataset.h"
#include "data/engine/datasetmodel.h"
#include "data/quicksearch.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStaticText>
#include <QTimer>
#include <QStyledItemDelegate>

// Builds the drag payload as Latin-1 lines: the module number first, then one id per line. For
// example, module 1 with ids 12 and 40 gives "1\n12\n40". The caller owns the returned object;
// mouseMoveEvent hands it to a QDrag.
QMimeData* RecordsMimeData(int module, const QList<qint64>& ids)
{
    QStringList lines{QString::number(module)};
    for (qint64 id : ids)
        lines << QString::number(id);
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kRecordsMimeType), lines.join(QLatin1Char('\n')).toLatin1());
    return data;
}

// Reads the payload RecordsMimeData writes. It fails on null data, the wrong format, a first line
// that is not a number, or no readable id at all. Unreadable id lines are skipped, so "1\n12\nx"
// yields module 1 and ids {12}. Note that *module is written before the check that fails it.
bool ReadRecordsMimeData(const QMimeData* data, int* module, QList<qint64>* ids)
{
    if (!data || !data->hasFormat(QString::fromLatin1(kRecordsMimeType)))
        return false;
    const QStringList lines = QString::fromLatin1(data->data(QString::fromLatin1(kRecordsMimeType))).split(QLatin1Char('\n'));
    bool ok = false;
    *module = lines.value(0).toInt(&ok);
    if (!ok)
        return false;
    ids->clear();
    for (int i = 1; i < lines.size(); ++i) {
        const qint64 id = lines.at(i).toLongLong(&ok);
        if (ok)
            ids->append(id);
    }
    return !ids->isEmpty();
}

namespace {

// Sort column in black, the others in white; the record picture at the right edge. Cells
// are drawn directly (no style per cell): a page of the open explorer has a thousand.
// Texts are drawn from laid-out copies kept by text, so a page shows without shaping when
// its texts were laid out before (shown already, or laid out ahead by the grid while idle).
class TExplorerDelegate : public QStyledItemDelegate
{
public:
    explicit TExplorerDelegate(TDBGridwListX* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // The cache is keyed by text alone, so it is dropped whenever the font changes, and once it
    // grows past kMaxTexts. Use the returned reference before calling again, because a later
    // insert or clear can move or drop the entry.
    const QStaticText& LaidOut(const QString& text, const QFont& font) const
    {
        if (font != m_font || m_texts.size() > kMaxTexts) {
            m_texts.clear();
            m_font = font;
        }
        auto it = m_texts.constFind(text);
        if (it == m_texts.constEnd()) {
            QStaticText laidOut(text);
            laidOut.setTextFormat(Qt::PlainText);
            // The text is laid out now, with the painter's identity transform, so drawStaticText
            // can draw it without shaping it again.
            laidOut.prepare(QTransform(), font);
            it = m_texts.insert(text, laidOut);
        }
        return *it;
    }

protected:
    // Selected cells get the highlight fill and highlighted text. Otherwise, columns marked dark
    // by SetDarkFields draw black text and all others white.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect cell = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        if (selected)
            painter->fillRect(cell, option.palette.brush(QPalette::Highlight));
        QColor text = m_grid->IsDarkColumn(index.column()) ? QColor(Qt::black) : QColor(Qt::white);
        if (selected)
            text = option.palette.color(QPalette::HighlightedText);
        QPixmap picture;
        if (m_grid->cellPicture)
            picture = m_grid->cellPicture(index);
        // The picture reserves at most 16 pixels plus a 2-pixel gap. A 24-pixel-wide pixmap
        // reserves 18, so the text area is the cell inset by 3 on the left and 21 on the right.
        const int reserved = picture.isNull() ? 0 : qMin(16, picture.width()) + 2;
        const QRect area = cell.adjusted(3, 0, -3 - reserved, 0);
        // Clipped at the cell, not elided: eliding would lay every text out twice.
        const QString shown = index.data(Qt::DisplayRole).toString();
        if (!shown.isEmpty()) {
            const QVariant alignment = index.data(Qt::TextAlignmentRole);
            // Without a model alignment, text sits left and vertically centred.
            const int flags = alignment.isValid() ? alignment.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter);
            // Placed as QPainter::drawText(rect, flags, text) places a single line.
            const QStaticText& laidOut = LaidOut(shown, painter->font());
            const QSizeF size = laidOut.size();
            // For example, with an area 100 wide and a text 40 wide, AlignRight puts x at left +
            // 60 and AlignHCenter at left + 30.
            qreal x = area.left();
            if (flags & Qt::AlignRight)
                x += area.width() - size.width();
            else if (flags & Qt::AlignHCenter)
                x += (area.width() - size.width()) / 2;
            qreal y = area.top();
            if (flags & Qt::AlignBottom)
                y += area.height() - size.height();
            else if (flags & Qt::AlignVCenter)
                y += (area.height() - size.height()) / 2;
            // Saving the painter and clipping happen only for texts that overflow their area,
            // which keeps the common case cheap.
            const bool clip = !QRectF(area).contains(QRectF(QPointF(x, y), size));
            if (clip) {
                painter->save();
                painter->setClipRect(area, Qt::IntersectClip);
            }
            painter->setPen(text);
            painter->drawStaticText(QPointF(x, y), laidOut);
            if (clip)
                painter->restore();
        }
        if (!picture.isNull()) {
            // The picture is scaled into at most 16 pixels wide and the cell height, and it is
            // right-aligned in the full cell, outside the text area's inset.
            const QSize size = picture.size().boundedTo(QSize(16, cell.height()));
            painter->drawPixmap(QRect(cell.right() - size.width(), cell.top() + (cell.height() - size.height()) / 2,
                                      size.width(), size.height()),
                                picture);
        }
    }

private:
    // At this bound the cache is cleared on the next call, not trimmed.
    static constexpr int kMaxTexts = 20000;
    TDBGridwListX* m_grid;
    mutable QFont m_font;
    // These members are mutable because paint and LaidOut are const, yet both fill the cache.
    mutable QHash<QString, QStaticText> m_texts;
};

// Escape counts as navigation, so it reaches the view and also emits normalUse.
bool IsNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}

} // namespace

// Whole rows are selected, with Ctrl and Shift extension, and cells are never edited in place.
TDBGridwListX::TDBGridwListX(QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("mainExplorer"));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_delegate = new TExplorerDelegate(this);
    setItemDelegate(m_delegate);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    // Fixed row heights: the view never measures 100,000 rows.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is the font height plus 4 pixels, fixed so that the view can place any row by
    // arithmetic.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    ApplyColour();
}

TDBGridwListX::~TDBGridwListX() = default;

// Passing the data set already shown keeps the model and its columns. The new model is installed
// before the old one is deleted, so the view never holds a deleted model. Passing nullptr leaves
// the view empty.
void TDBGridwListX::SetDataSet(TDataSet* dataSet)
{
    if (m_model && m_model->DataSet() == dataSet)
        return;
    TDataSetModel* old = m_model;
    m_model = dataSet ? new TDataSetModel(dataSet, this) : nullptr;
    setModel(m_model);
    delete old;
    if (m_model)
        connect(m_model, &TDataSetModel::currentRowChanged, this, [this](int) { FollowCurrentRecord(); });
}

TDataSet* TDBGridwListX::DataSet() const
{
    return m_model ? m_model->DataSet() : nullptr;
}

void TDBGridwListX::SetColumns(const QStringList& fields)
{
    if (!m_model)
        return;
    // Section moves belong to the old columns.
    for (int visual = 0; visual < horizontalHeader()->count(); ++visual) {
        const int logical = horizontalHeader()->logicalIndex(visual);
        if (logical != visual)
            horizontalHeader()->moveSection(visual, logical);
    }
    // While the model's columns are reset, m_syncing stops the resulting current-cell changes from
    // moving the data set. Dark flags are per column index, so they are recomputed. Every column
    // is unhidden, and then the current record is marked again.
    m_syncing = true;
    m_model->SetColumns(fields);
    MarkDarkColumns();
    for (int i = 0; i < m_model->columnCount(); ++i)
        setColumnHidden(i, false);
    m_syncing = false;
    FollowCurrentRecord();
}

QStringList TDBGridwListX::Columns() const
{
    return m_model ? m_model->Columns() : QStringList();
}

QString TDBGridwListX::FieldOfColumn(int column) const
{
    TField* field = m_model ? m_model->FieldOfColumn(column) : nullptr;
    return field ? field->FieldName() : QString();
}

// Without a current cell, this uses the column shown first on screen. If there are no sections,
// logicalIndex gives -1, and that falls back to column 0.
QString TDBGridwListX::SelectedField() const
{
    const int column = currentIndex().isValid() ? currentIndex().column() : horizontalHeader()->logicalIndex(0);
    return FieldOfColumn(column < 0 ? 0 : column);
}

// This returns the first case-insensitive match, or -1 when the field is not a column.
int TDBGridwListX::ColumnOfField(const QString& field) const
{
    const QStringList columns = Columns();
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Field names are listed in on-screen order, after any section moves the user made.
QStringList TDBGridwListX::VisualColumns() const
{
    QStringList result;
    for (int visual = 0; visual < horizontalHeader()->count(); ++visual)
        result << FieldOfColumn(horizontalHeader()->logicalIndex(visual));
    return result;
}

void TDBGridwListX::SetDarkFields(const QStringList& fields)
{
    m_darkFields = fields;
    MarkDarkColumns();
    viewport()->update();
}

// There is one flag per model column, taken from m_darkFields without regard to case.
void TDBGridwListX::MarkDarkColumns()
{
    m_darkColumns.clear();
    const QStringList columns = Columns();
    for (const QString& column : columns)
        m_darkColumns.push_back(m_darkFields.contains(column, Qt::CaseInsensitive));
}

// Columns outside the flags count as light, so they draw white text.
bool TDBGridwListX::IsDarkColumn(int column) const
{
    return column >= 0 && column < int(m_darkColumns.size()) && m_darkColumns[size_t(column)];
}

// Turning this on clears the row marks and paints the whole grid background in the highlight
// colour. Turning it off restores the colour and marks the current record again, which
// FollowCurrentRecord skips while all records are selected.
void TDBGridwListX::SetAllSelected(bool on)
{
    if (on)
        clearSelection();
    m_allSelected = on;
    ApplyColour();
    if (!on)
        FollowCurrentRecord();
}

void TDBGridwListX::ApplyColour()
{
    QPalette p = palette();
    p.setColor(QPalette::Base, m_allSelected ? QApplication::palette().color(QPalette::Highlight) : NormalColour());
    setPalette(p);
}

// Returns model rows that are wholly selected, in the selection model's order. The list is empty
// without a selection model.
QList<int> TDBGridwListX::MarkedRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows << index.row();
    return rows;
}

// Moves the view to the data set's current row while keeping the current column. It does nothing
// while syncing, so a move started by currentChanged does not bounce back. Rows outside the model
// are ignored.
void TDBGridwListX::FollowCurrentRecord()
{
    if (!m_model || m_syncing || m_allSelected)
        return;
    TDataSet* dataSet = m_model->DataSet();
    const int row = dataSet ? dataSet->CurrentRow() : -1;
    if (row < 0 || row >= m_model->rowCount())
        return;
    const int column = currentIndex().isValid() ? currentIndex().column() : horizontalHeader()->logicalIndex(0);
    const QModelIndex target = m_model->index(row, qMax(0, column));
    m_syncing = true;
    if (currentIndex() != target) {
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else if (!selectionModel()->isRowSelected(row, QModelIndex())) {
        selectionModel()->select(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    m_syncing = false;
    scrollTo(target);
}

void TDBGridwListX::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (!current.isValid())
        return;
    // columnEntered fires on a column change, or on the first valid cell, even while syncing.
    if (current.column() != previous.column() || !previous.isValid())
        emit columnEntered(FieldOfColumn(current.column()));
    if (m_syncing || !m_model)
        return;
    TDataSet* dataSet = m_model->DataSet();
    // Clicks and keys move the data set to the row, which emits currentRowChanged. m_syncing makes
    // FollowCurrentRecord ignore that echo.
    if (dataSet && dataSet->CurrentRow() != current.row()) {
        m_syncing = true;
        m_model->MoveTo(current.row());
        m_syncing = false;
    }
}

// Each character, including Backspace as char 8, is folded into typedText. The search runs only
// for text-kind fields of an active data set. The text is cut to the field's size, and an empty
// result searches nothing. typedTextChanged fires even when no search ran.
void TDBGridwListX::TypeAhead(const QString& text)
{
    for (const QChar c : text)
        typedText = TypeAheadText(typedText, c);
    TDataSet* dataSet = DataSet();
    const QString field = SelectedField();
    if (dataSet && dataSet->Active() && QuickSearchKindOf(*dataSet, field) == TQuickSearchKind::Text) {
        typedText = TypeAheadCut(typedText, dataSet->FindField(field)->Size());
        if (!typedText.isEmpty())
            QuickSearchLocate(*dataSet, field, typedText);
    }
    emit typedTextChanged(typedText);
}

void TDBGridwListX::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // The order of these checks matters. Ctrl+Delete skips the Delete branch and reaches the
    // Ctrl/Alt branch, which passes it to the window.
    if (IsNavigationKey(key)) {
        emit normalUse();
        QTableView::keyPressEvent(event);
        // Ctrl with a navigation key moves without selecting: the current row stays marked.
        const QModelIndex current = currentIndex();
        // With Shift, the extended selection the base class made is left as it is.
        if (current.isValid() && !(event->modifiers() & Qt::ShiftModifier)
            && !selectionModel()->isRowSelected(current.row(), QModelIndex()))
            selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        emit enterPressed();
        return;
    }
    if (key == Qt::Key_Delete && !(event->modifiers() & Qt::ControlModifier)) {
        emit deleteWithoutCtrl();
        return;
    }
    if (key == Qt::Key_F2) {
        emit f2Pressed();
        return;
    }
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        // Shortcuts belong to the window.
        event->ignore();
        return;
    }
    if (key == Qt::Key_Backspace) {
        TypeAhead(QString(QChar(8)));
        return;
    }
    // Tab is ignored so that focus can move on.
    if (!event->text().isEmpty() && key != Qt::Key_Tab) {
        TypeAhead(event->text());
        return;
    }
    event->ignore();
}

void TDBGridwListX::mousePressEvent(QMouseEvent* event)
{
    emit normalUse();
    // The press point and button are stored before the base class handles the press. cellClicked
    // is emitted after it, so the current cell has already moved.
    m_pressAt = event->position().toPoint();
    m_pressed = event->button() == Qt::LeftButton;
    QTableView::mousePressEvent(event);
    emit cellClicked();
}

void TDBGridwListX::mouseMoveEvent(QMouseEvent* event)
{
    // A drag starts once the left button has moved at least startDragDistance from the press,
    // measured as Manhattan distance. For example, with a distance of 10, a move of 6 right and 5
    // down (11) starts it. Only one drag starts per press, and none if dragData returns nothing.
    if (m_pressed && dragData && (event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
        m_pressed = false;
        if (QMimeData* data = dragData()) {
            auto* drag = new QDrag(this);
            drag->setMimeData(data);
            drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        }
        // The base class does not see this move, so the row selection does not stretch while
        // dragging.
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void TDBGridwListX::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click acts like Enter.
    QTableView::mouseDoubleClickEvent(event);
    emit enterPressed();
}

void TDBGridwListX::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    // Only one layout pass is queued per batch of paints. It runs once the event loop is idle.
    if (!m_layOutQueued) {
        m_layOutQueued = true;
        QTimer::singleShot(0, this, &TDBGridwListX::LayOutNearbyTexts);
    }
}

void TDBGridwListX::LayOutNearbyTexts()
{
    // The page above and the page below the one shown, so that paging shows at once.
    m_layOutQueued = false;
    if (!m_model || !isVisible())
        return;
    const int rows = m_model->rowCount();
    const int top = rowAt(0);
    if (top < 0)
        return;
    // When the viewport reaches past the last row, rowAt gives -1 and the last row is used. When
    // the visible columns are unknown, the whole range is used.
    int bottom = rowAt(viewport()->height() - 1);
    if (bottom < 0)
        bottom = rows - 1;
    // For example, with rows 100 to 129 shown, page is 30. Rows 130 to 159 are laid out first,
    // then rows 70 to 99.
    const int page = bottom - top + 1;
    int left = columnAt(0);
    int right = columnAt(viewport()->width() - 1);
    if (left < 0)
        left = 0;
    if (right < 0)
        right = m_model->columnCount() - 1;
    // This is the viewport's font, which the painter on the viewport starts with, so the delegate
    // keeps this cache instead of clearing it.
    const QFont font = viewport()->font();
    auto* delegate = static_cast<TExplorerDelegate*>(m_delegate);
    auto layOut = [&](int from, int to) {
        for (int row = qMax(0, from); row <= to && row < rows; ++row) {
            // Visible visual positions are mapped back to model columns, so moved sections are
            // covered in screen order and hidden ones are skipped.
            for (int visual = horizontalHeader()->visualIndex(left); visual <= horizontalHeader()->visualIndex(right); ++visual) {
                const int column = horizontalHeader()->logicalIndex(visual);
                if (column < 0 || isColumnHidden(column))
                    continue;
                const QString text = m_model->index(row, column).data(Qt::DisplayRole).toString();
                if (!text.isEmpty())
                    delegate->LaidOut(text, font);
            }
        }
    };
    layOut(bottom + 1, bottom + page);
    layOut(top - page, top - 1);
}
