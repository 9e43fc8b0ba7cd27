/*
 * Builds the tab order dialog: a reorderable list of captions, each item carrying its entry value
 * under Qt::UserRole, with up and down buttons beside it and OK/Cancel below. Items are reordered
 * either by internal drag and drop or by MoveSelected. Entries reads the values back in the list's
 * current order, so the caller can map them to its own controls.
 */
#include "cards/windows/taborderdialog.h"

#include "foundation/translate.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TdlTaborder::TdlTaborder(const QStringList& captions, const QList<int>& entries, QWidget* parent)
    : TfrmDefaultDialog(parent)
{
    setObjectName(QStringLiteral("dlTaborder"));
    setWindowTitle(Translate(NL("Tabvolgorde")));
    auto* column = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lbAlleTabs"));
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    // Captions and entries are paired by index and the loop stops at the shorter list, so surplus
    // items in either list are dropped.
    for (int i = 0; i < entries.size() && i < captions.size(); ++i) {
        auto* item = new QListWidgetItem(captions[i], m_list);
        item->setData(Qt::UserRole, entries[i]);
    }
    row->addWidget(m_list, 1);
    auto* buttons = new QVBoxLayout;
    m_up = new QPushButton(QStringLiteral("\u25B2"), this);
    m_up->setObjectName(QStringLiteral("btnUp"));
    m_down = new QPushButton(QStringLiteral("\u25BC"), this);
    m_down->setObjectName(QStringLiteral("btnDown"));
    buttons->addWidget(m_up);
    buttons->addWidget(m_down);
    buttons->addStretch(1);
    row->addLayout(buttons);
    column->addLayout(row);
    column->addWidget(OkCancelButtons(this));
    connect(m_up, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { MoveSelected(1); });
}

void TdlTaborder::MoveSelected(int step)
{
    const int row = m_list->currentRow();
    const int target = row + step;
    // Nothing moves without a current row or past either end; with 3 items, row 2 and step 1 give
    // target 3, so the call returns.
    if (row < 0 || target < 0 || target >= m_list->count())
        return;
    QListWidgetItem* item = m_list->takeItem(row);
    m_list->insertItem(target, item);
    // Keeps the moved item current, so repeated clicks keep moving the same item.
    m_list->setCurrentRow(target);
}

QList<int> TdlTaborder::Entries() const
{
    QList<int> entries;
    for (int i = 0; i < m_list->count(); ++i)
        entries.append(m_list->item(i)->data(Qt::UserRole).toInt());
    return entries;
}
