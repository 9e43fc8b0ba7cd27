/*
 * Shows the duplicate rows in a four-column grid (field, type, OUD, NIEUW), where NIEUW values can
 * be typed or dragged over from OUD before one of six buttons is pressed. Each button stores its
 * action and accepts. Rows copies the constructor's rows with NIEUW read back from the grid.
 * Resolve writes those rows back to the caller only on acceptance; a closed window gives Ignore
 * and leaves the caller's rows as they were.
 */
#include "intake/windows/duplicatedialog.h"

#include "data/engine/schema.h"
#include "foundation/translate.h"

#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Column indices of OUD and NIEUW. The drag rules, the item flags and Rows all depend on them
// matching the header order set in the constructor.
constexpr int kOld = 2;
constexpr int kNew = 3;

// The grid: values are dragged from OUD and dropped on a NIEUW cell, which takes the text.
class DuplicateGrid : public QTableWidget
{
public:
    using QTableWidget::QTableWidget;

protected:
    // Only drags that start inside this same grid and carry text are entered, so text from other
    // widgets or programs cannot be dropped.
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (event->source() == this && event->mimeData()->hasText())
            event->acceptProposedAction();
    }
    // Acceptance depends on the pointer position, so the drop cursor appears only over NIEUW
    // cells.
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        const QModelIndex target = indexAt(event->position().toPoint());
        if (event->source() == this && target.isValid() && target.column() == kNew)
            event->acceptProposedAction();
        else
            event->ignore();
    }
    // The target is checked again at drop time, because acceptance during the move was given per
    // position. For example, dragging "Sint-Amandsberg" from OUD onto the Place row's NIEUW cell
    // replaces "Gent" there.
    void dropEvent(QDropEvent* event) override
    {
        const QModelIndex target = indexAt(event->position().toPoint());
        if (!target.isValid() || target.column() != kNew || !event->mimeData()->hasText()) {
            event->ignore();
            return;
        }
        item(target.row(), kNew)->setText(event->mimeData()->text());
        event->acceptProposedAction();
    }
    // The payload is the text of the first selected item, and only when that item is in OUD.
    // Returning null for other columns means no drag starts from them.
    QMimeData* mimeData(const QList<QTableWidgetItem*>& items) const override
    {
        if (items.isEmpty() || items.first()->column() != kOld)
            return nullptr;
        auto* data = new QMimeData;
        data->setText(items.first()->text());
        return data;
    }
};

} // namespace

TDBL::TDBL(const QList<DuplicateRow>& rows, QWidget* parent) : QDialog(parent), m_rows(rows)
{
    setObjectName(QStringLiteral("DBL"));
    setWindowTitle(Translate(NL("Dubbele gegevens gevonden:")));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Translate(NL("Dubbele gegevens gevonden:")), this));
    m_grid = new DuplicateGrid(int(rows.size()), 4, this);
    m_grid->setObjectName(QStringLiteral("sgDouble"));
    m_grid->setHorizontalHeaderLabels(
        {Translate(NL("VELD")), Translate(NL("TYPE")), Translate(NL("OUD")), Translate(NL("NIEUW"))});
    m_grid->verticalHeader()->hide();
    m_grid->setDragEnabled(true);
    m_grid->setAcceptDrops(true);
    m_grid->setDragDropMode(QAbstractItemView::DragDrop);
    // The edit triggers apply to the whole grid, but only NIEUW items carry ItemIsEditable, so
    // only those cells can be typed into.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed
                            | QAbstractItemView::EditKeyPressed);
    for (int r = 0; r < rows.size(); ++r) {
        const DuplicateRow& row = rows.at(r);
        // The field name is translated for display while m_rows keeps it untranslated. The type is
        // shown as its bare number.
        const QStringList texts = {Translate(row.field), QString::number(row.type), row.oldValue.toString(),
                                   row.newValue};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(texts.at(c));
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (c == kOld)
                flags |= Qt::ItemIsDragEnabled;
            if (c == kNew)
                flags |= Qt::ItemIsEditable | Qt::ItemIsDropEnabled;
            item->setFlags(flags);
            m_grid->setItem(r, c, item);
        }
        // Notes get room for four lines.
        if (row.type == dtMemo)
            m_grid->setRowHeight(r, m_grid->verticalHeader()->defaultSectionSize() * 4);
    }
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->resizeColumnsToContents();
    // Focus starts on the first NIEUW cell so typing works at once. The check avoids setting a
    // cell that does not exist when there are no rows.
    if (!rows.isEmpty())
        m_grid->setCurrentCell(0, kNew);
    layout->addWidget(m_grid);

    auto* buttons = new QHBoxLayout;
    const struct
    {
        QString caption;
        const char* name;
        DuplicateAction action;
    } actions[] = {
        {NL("Vervangen"), "btnReplace", DuplicateAction::Replace},
        {NL("Alles Vervangen"), "btnReplaceAll", DuplicateAction::ReplaceAll},
        {NL("Toevoegen"), "btnAdd", DuplicateAction::Add},
        {NL("Negeren"), "btnIgnore", DuplicateAction::Ignore},
        {NL("Alles negeren"), "btnIgnoreAll", DuplicateAction::IgnoreAll},
        {NL("Stop"), "btnStop", DuplicateAction::Stop},
    };
    for (const auto& a : actions) {
        auto* button = new QPushButton(Translate(a.caption), this);
        button->setObjectName(QString::fromLatin1(a.name));
        // With autoDefault off, Enter pressed while editing a cell does not fire one of the six
        // actions.
        button->setAutoDefault(false);
        // Captured by value so each button's lambda keeps its own action once the loop moves on.
        const DuplicateAction action = a.action;
        connect(button, &QPushButton::clicked, this, [this, action] {
            m_action = action;
            accept();
        });
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    resize(640, 420);
}

// Grid row r matches m_rows[r] because the constructor fills both in the same order. Only newValue
// is replaced; field, type and old value come from the constructor's copy.
QList<DuplicateRow> TDBL::Rows() const
{
    QList<DuplicateRow> rows = m_rows;
    for (int r = 0; r < rows.size(); ++r)
        rows[r].newValue = m_grid->item(r, kNew)->text();
    return rows;
}

// Any close other than through a button returns Ignore before Rows is read, so edits made in the
// grid are dropped in that case.
DuplicateAction TDBL::Resolve(QList<DuplicateRow>* rows, QWidget* parent)
{
    TDBL dialog(*rows, parent);
    if (dialog.exec() != QDialog::Accepted)
        return DuplicateAction::Ignore;
    *rows = dialog.Rows();
    return dialog.Action();
}
