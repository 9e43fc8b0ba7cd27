/*
 * Builds the designer's side panel and carries out its commands: a heading, a tree of columns kept
 * in m_model, add and remove buttons, an element bar, the property panel and a tree menu. Column
 * changes go through the free column functions on m_context. Each success calls ColumnsChanged,
 * which empties the designer's undo stack, and then either refills the tree or patches one node. A
 * press on a column's icon or on an element arms the designer's placement. The event filter turns
 * such a press, once moved far enough, into a drag, with m_dragFrom and m_treeDragRow carrying the
 * press between events.
 */
#include "cards/windows/designtablepanel.h"

#include "cards/imagelist.h"
#include "cards/windows/addnewfield.h"
#include "cards/windows/cardscreen.h"
#include "cards/windows/designer.h"
#include "cards/windows/designproperties.h"
#include "data/engine/dataset.h"
#include "data/engine/field.h"
#include "data/engine/table.h"
#include "data/fieldtree.h"
#include "foundation/translate.h"

#include <QApplication>
#include <QDrag>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

// The three dialog hooks at the end get their default dialogs here; a caller may replace them
// afterwards, and each command that uses one checks first that it is set.
TDesignTablePanel::TDesignTablePanel(const TFieldContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("panDesTable"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);

    m_heading = new QLabel(Translate(NL("VELDEN")).toUpper(), this);
    m_heading->setObjectName(QStringLiteral("PanelVeldenCap"));
    m_heading->setAlignment(Qt::AlignCenter);
    // Watched so that a double-click on the heading writes the layout template (see eventFilter)
    // instead of reaching the label.
    m_heading->installEventFilter(this);
    column->addWidget(m_heading);

    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("TreeFields"));
    m_tree->setModel(&m_model);
    m_tree->header()->hide();
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setStyleSheet(QStringLiteral("QTreeView { background: #c0c0c0; }"));
    // The filter sits on the viewport, which receives the mouse presses, so it sees a press on a
    // column's icon before the tree handles it.
    m_tree->viewport()->installEventFilter(this);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    column->addWidget(m_tree, 1);

    m_add = new QPushButton(Translate(NL("Veld toevoegen")), this);
    m_add->setObjectName(QStringLiteral("btnVeldToevoegen"));
    m_remove = new QPushButton(Translate(NL("Veld verwijderen")), this);
    m_remove->setObjectName(QStringLiteral("btnVeldVerwijderen"));
    column->addWidget(m_add);
    column->addWidget(m_remove);
    connect(m_add, &QPushButton::clicked, this, &TDesignTablePanel::AddField);
    connect(m_remove, &QPushButton::clicked, this, &TDesignTablePanel::RemoveField);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("PanVeldenAdd"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(Translate(NL("Element")), bar));
    // Each entry's tag is also its position in m_elements plus one, which Element(tag) relies on,
    // so the table must stay in tag order 1, 2, 3.
    const struct
    {
        int tag;
        const char* name;
        QString hint;
        QString face;
    } elements[] = {
        {1, "imaShape", NL("Kader toevoegen"), QStringLiteral("\u25AD")},
        {2, "imaLabel", NL("Tekstlabel toevoegen"), QStringLiteral("Abc")},
        {3, "imaBitmap", NL("Afbeelding toevoegen"), QStringLiteral("\u25A3")},
    };
    for (const auto& def : elements) {
        auto* element = new QToolButton(bar);
        element->setObjectName(QString::fromLatin1(def.name));
        element->setToolTip(Translate(def.hint));
        element->setText(def.face);
        const int tag = def.tag;
        connect(element, &QToolButton::clicked, this, [this, tag] { PlaceElement(tag); });
        if (tag != 3)   // the picture asks for its file first, so it is placed by a click
            element->installEventFilter(this);
        row->addWidget(element);
        m_elements.append(element);
    }
    row->addStretch(1);
    column->addWidget(bar);
    m_properties = new TDesignPropertyPanel(this);
    // The property panel asks for a column's node to be marked, and MarkColumn turns that into a
    // bold, current root node.
    m_properties->markColumn = [this](const QString& name) { MarkColumn(name); };
    column->addWidget(m_properties);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("popTreeFields"));
    connect(m_menu->addAction(Translate(NL("Grootte wijzigen"))), &QAction::triggered, this, &TDesignTablePanel::ResizeField);
    connect(m_menu->addAction(Translate(NL("Annmaken Index"))), &QAction::triggered, this, &TDesignTablePanel::AddIndex);
    connect(m_menu->addAction(Translate(NL("Index Verwijderen"))), &QAction::triggered, this, &TDesignTablePanel::RemoveIndex);
    connect(m_tree, &QTreeView::customContextMenuRequested, this,
            [this](const QPoint& at) { m_menu->popup(m_tree->viewport()->mapToGlobal(at)); });

    choosePicture = [this] {
        return QFileDialog::getOpenFileName(this, Translate(NL("Afbeelding toevoegen")), QString(),
                                            QStringLiteral("*.bmp *.png *.jpg *.jpeg *.gif"));
    };
    // Fills the three out-parameters only when the dialog is accepted; the name check captures a
    // copy of the context, not the panel.
    askNewField = [this](QString* name, int* code, int* size) {
        TdlAddNewField dialog(m_context.module, this);
        const TFieldContext context = m_context;
        dialog.nameCheck = [context](const QString& text, int kind) { return CheckNewFieldName(context, text, kind); };
        if (dialog.exec() != QDialog::Accepted)
            return false;
        *name = dialog.FieldName();
        *code = dialog.Code();
        *size = dialog.FieldSize();
        return true;
    };
    // Returns 0 when the dialog is cancelled, which ResizeField treats like an invalid size.
    askSize = [this](const QString& column, int size) {
        TdlAddNewField dialog(m_context.module, this);
        dialog.SetSizeChangeMode(column, size);
        return dialog.exec() == QDialog::Accepted ? dialog.FieldSize() : 0;
    };
}

TDesignTablePanel::~TDesignTablePanel()
{
    // The hooks set in SetDesigner capture this panel; replacing them with empty ones keeps the
    // column operations from calling into it after it is destroyed.
    SetFieldDesignHooks({});
}

QToolButton* TDesignTablePanel::Element(int tag) const
{
    // Tags count from 1: Element(1) is the first button, while 0 or 4 (with three elements) give
    // nullptr instead of indexing out of range.
    return tag >= 1 && tag <= m_elements.size() ? m_elements[tag - 1] : nullptr;
}

void TDesignTablePanel::SetDesigner(TDesigner* designer)
{
    m_designer = designer;
    m_properties->SetDesigner(designer);
    // Both hooks check m_designer, a QPointer, so they do nothing once the designer has been
    // deleted.
    TFieldDesignHooks hooks;
    hooks.deselectAll = [this] {
        if (m_designer)
            m_designer->DeselectAll();
    };
    hooks.freeCardControls = [this](const QString& columnName) {
        if (!m_designer)
            return;
        // Field names are compared without case, so a control bound to "Name" is freed when column
        // "NAME" goes; the changed design is stored at once.
        QStringList names;
        for (QWidget* control : m_designer->CardControls()) {
            if (CardControlOf(control).field.compare(columnName, Qt::CaseInsensitive) == 0)
                names.append(control->objectName());
        }
        m_designer->FreeControls(names);
        // A "nil" screen has no file: its controls change in memory only.
        m_designer->StoreDesign(m_designer->ScreenName());
    };
    SetFieldDesignHooks(hooks);
}

void TDesignTablePanel::FillTree()
{
    // Rebuilds every node from the context; SmallImage supplies each node's icon by image index.
    FillFieldTree(m_context, m_model, [](int index) { return SmallImage(index); });
}

QStandardItem* TDesignTablePanel::SelectedColumnNode() const
{
    // ColumnNodeOf gives the column node for the current item, or nullptr, which every caller
    // treats as nothing selected.
    return ColumnNodeOf(m_model.itemFromIndex(m_tree->currentIndex()));
}

// Called after each successful column change, before the tree is refilled or patched.
void TDesignTablePanel::ColumnsChanged()
{
    // The card's steps name columns that may be gone or changed.
    if (m_designer)
        m_designer->UndoStack()->clear();
}

void TDesignTablePanel::PlaceColumn(int row)
{
    // Does nothing without a designer or for a row that has no node.
    if (const std::optional<DropSource> source = ColumnSource(row); source && m_designer)
        m_designer->ArmPlacement(*source);
}

std::optional<DropSource> TDesignTablePanel::ColumnSource(int row) const
{
    QStandardItem* node = m_model.item(row);
    if (!node)
        return std::nullopt;
    DropSource source;
    source.type = DropSource::Column;
    source.column = node->data(ftrColumnName).toString();
    source.caption = node->text();
    source.kind = node->data(ftrOverlay).toInt();
    TTable* table = m_context.CurrentTable();
    // The column counts as the identifier when it is the table's first field, compared without
    // case: first field "ID" and column "id" give true, and a table with no fields gives false.
    source.identifier = table && table->FieldCount() > 0
                        && table->Field(0)->FieldName().compare(source.column, Qt::CaseInsensitive) == 0;
    return source;
}

void TDesignTablePanel::StartDrag(const DropSource& source, QWidget* from)
{
    // Clearing the press first means the mouse moves that follow this drag cannot start a second
    // one.
    m_dragFrom.reset();
    auto* drag = new QDrag(from);
    drag->setMimeData(CardDropMimeData(source));
    // A drag let go elsewhere leaves the placing click armed.
    drag->exec(Qt::CopyAction);
    // Only the element buttons are tool buttons, so only their pressed look is reset; the tree's
    // viewport needs nothing.
    if (auto* button = qobject_cast<QToolButton*>(from))
        button->setDown(false);
}

// Example with a start distance of 10: pressed at (5, 5) and moved to (9, 8) gives 4 + 3 = 7, so
// no drag; moved to (12, 9) gives 11, so a drag. A press is never consumed, and only a drag that
// ran returns true.
bool TDesignTablePanel::FollowDrag(QWidget* from, QEvent* event, const std::function<std::optional<DropSource>()>& source)
{
    const auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton)
            m_dragFrom = mouse->position().toPoint();
        return false;
    case QEvent::MouseMove:
        if (m_dragFrom && (mouse->buttons() & Qt::LeftButton)
            && (mouse->position().toPoint() - *m_dragFrom).manhattanLength() >= QApplication::startDragDistance()) {
            // A source that yields nothing leaves m_dragFrom set, so later moves try again.
            if (const std::optional<DropSource> dragged = source()) {
                StartDrag(*dragged, from);
                return true;
            }
        }
        return false;
    case QEvent::MouseButtonRelease:
        m_dragFrom.reset();
        return false;
    default:
        return false;
    }
}

// Tag 1 places a shape, 2 a label and any other tag a picture; the picture needs a file first, and
// an empty name (dialog given up, or no chooser) places nothing.
void TDesignTablePanel::PlaceElement(int tag)
{
    if (!m_designer)
        return;
    DropSource source;
    if (tag == 1) {
        source.type = DropSource::Shape;
    } else if (tag == 2) {
        source.type = DropSource::Label;
    } else {
        source.type = DropSource::Picture;
        source.pictureFile = choosePicture ? choosePicture() : QString();
        if (source.pictureFile.isEmpty())
            return;
    }
    m_designer->ArmPlacement(source);
}

void TDesignTablePanel::AddField()
{
    if (!m_designer || !askNewField)
        return;
    QString name;
    int code = 0;
    int size = 0;
    if (!askNewField(&name, &code, &size))
        return;
    m_designer->DeselectAll();
    // An empty list means the column was not added. Otherwise the new nodes are appended instead
    // of refilling the tree, and the first one's column is made current and armed for the next
    // click on the card.
    const QList<TFieldNode> nodes = AddNewField(m_context, name, code, size);
    if (nodes.isEmpty())
        return;
    ColumnsChanged();
    for (const TFieldNode& node : nodes)
        AppendFieldNode(m_model, node, [](int index) { return SmallImage(index); });
    // In place of a drag, the next click on the card places the new column.
    if (QStandardItem* added = FindFieldNode(m_model, nodes.first().columnName)) {
        m_tree->setCurrentIndex(added->index());
        PlaceColumn(added->row());
    }
}

void TDesignTablePanel::RemoveField()
{
    QStandardItem* node = SelectedColumnNode();
    const QString column = node ? node->data(ftrColumnName).toString() : QString();
    // With nothing selected an empty column name is passed on; the leading :: calls the free
    // RemoveField, not this member, and a false result leaves the tree and the undo stack
    // untouched.
    if (!::RemoveField(m_context, column))
        return;
    ColumnsChanged();
    FillTree();
}

void TDesignTablePanel::ResizeField()
{
    QStandardItem* node = SelectedColumnNode();
    if (!node || !askSize)
        return;
    const QString column = node->data(ftrColumnName).toString();
    // The dialog starts from size 0 with the node's caption; a size of 0 or less, or a failed
    // resize, changes nothing, and a success updates only the node's size child.
    const int size = askSize(node->text(), 0);
    if (size <= 0 || !ResizeColumn(m_context, column, size))
        return;
    ColumnsChanged();
    SetSizeChild(node, size);
}

void TDesignTablePanel::AddIndex()
{
    QStandardItem* node = SelectedColumnNode();
    if (!node)
        return;
    // An empty name means no index was made; otherwise the index's name is added under the
    // column's node.
    const QString index = AddColumnIndex(m_context, node->data(ftrColumnName).toString());
    if (index.isEmpty())
        return;
    ColumnsChanged();
    SetIndexChild(node, index, [](int i) { return SmallImage(i); });
}

void TDesignTablePanel::RemoveIndex()
{
    QStandardItem* node = SelectedColumnNode();
    if (!node || !RemoveColumnIndex(m_context, node->data(ftrColumnName).toString()))
        return;
    ColumnsChanged();
    // A removed index refills the whole tree rather than patching the node.
    FillTree();
}

// Checks in order: the heading's double-click, which is always consumed, then the shape and label
// buttons' drags, a pending drag from a tree icon, and finally a fresh press on a tree icon;
// anything else falls through to the base filter.
bool TDesignTablePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_heading && event->type() == QEvent::MouseButtonDblClick) {
        if (m_designer)
            m_designer->WriteLayoutTemplateOnly();
        return true;
    }
    for (QToolButton* element : m_elements) {
        if (watched == element && FollowDrag(element, event, [this, element]() -> std::optional<DropSource> {
                DropSource source;
                // Only the shape and label buttons carry this filter, so any element that is not
                // the first one is a label.
                source.type = element == Element(1) ? DropSource::Shape : DropSource::Label;
                return source;
            }))
            return true;
    }
    // FollowDrag runs before the release check below, so on release it clears m_dragFrom first and
    // m_treeDragRow is reset right after.
    if (watched == m_tree->viewport() && m_treeDragRow >= 0
        && FollowDrag(m_tree->viewport(), event, [this] { return ColumnSource(m_treeDragRow); }))
        return true;
    if (watched == m_tree->viewport() && event->type() == QEvent::MouseButtonRelease)
        m_treeDragRow = -1;
    if (watched == m_tree->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_tree->indexAt(press->position().toPoint());
        // A press on a column's icon picks the column up for the card.
        if (index.isValid() && !index.parent().isValid() && press->button() == Qt::LeftButton) {
            const QRect row = m_tree->visualRect(index);
            // The icon zone runs from the row's left edge over the icon's width plus 4, but at
            // least 20 pixels: a 16-pixel icon gives 20, a 24-pixel icon gives 28.
            const int iconRight = row.left() + m_tree->iconSize().width() + 4;
            if (press->position().x() <= std::max(iconRight, row.left() + 20)) {
                m_tree->setCurrentIndex(index);
                PlaceColumn(index.row());
                // Moved far enough, the press becomes a drag of the column.
                m_treeDragRow = index.row();
                m_dragFrom = press->position().toPoint();
                // Consuming the press keeps the tree from handling it, which is why the current
                // index was set by hand above.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Compares the translated column name with each root node's text without case; the bold of every
// root node is set anew, so an empty name clears them all, and when several nodes match the last
// one stays current.
void TDesignTablePanel::MarkColumn(const QString& column)
{
    const QString shown = column.isEmpty() ? QString() : Translate(column);
    for (int row = 0; row < m_model.rowCount(); ++row) {
        QStandardItem* node = m_model.item(row);
        const bool marked = !shown.isEmpty() && node->text().compare(shown, Qt::CaseInsensitive) == 0;
        QFont font = node->font();
        font.setBold(marked);
        node->setFont(font);
        if (marked)
            m_tree->setCurrentIndex(node->index());
    }
}
