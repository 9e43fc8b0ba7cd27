/*
 * Shows a borderless popup list and blocks in a local event loop until an entry is picked or the
 * popup hides; also builds the sort-column entries from a table's fields and indexes. SetEntries
 * fills the two-column tree and makes the first row current. Pick sizes and shows the popup, runs
 * the loop and returns the index that Choose stored, or -1. Every way out ends in a hide, and
 * hideEvent quits the loop, so a click, Enter, Esc or the popup closing itself all end Pick.
 */
#include "shell/windows/columnpicklist.h"

#include "data/engine/table.h"

#include <QEventLoop>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmList::TfrmList(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lvList"));
    m_list->setColumnCount(2);
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->header()->setStretchLastSection(true);
    layout->addWidget(m_list);
    // Both a click and an activation pick. If both fire for one row, Choose records the same index
    // twice and hides.
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { Choose(item); });
    connect(m_list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { Choose(item); });
}

TfrmList::~TfrmList() = default;

void TfrmList::SetEntries(const QList<TPickEntry>& entries)
{
    m_entries = entries;
    m_list->clear();
    for (const TPickEntry& entry : entries) {
        auto* item = new QTreeWidgetItem(m_list, {entry.text, entry.detail});
        if (entry.underlined) {
            QFont font = item->font(0);
            font.setUnderline(true);
            item->setFont(0, font);
        }
    }
    // A current item lets Enter pick at once, without first moving.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
}

int TfrmList::Pick(const QPoint& topLeft, int width, int maxHeight)
{
    // Reset so a popup hidden without a choice returns -1.
    m_picked = -1;
    const int itemHeight = m_list->topLevelItemCount() > 0
                               ? m_list->visualItemRect(m_list->topLevelItem(0)).height()
                               : fontMetrics().height();
    // Example: 10 entries with 16-pixel rows give 10 × 19 = 190. qBound keeps the height between
    // 24 and maxHeight (at least 24), so 20 entries of 19 with maxHeight 300 give 300.
    const int wanted = int(m_entries.size()) * (qMax(itemHeight, fontMetrics().height()) + 3);
    // The first column takes two thirds of the width, at least 40; the stretched last section
    // shows the detail in the rest.
    m_list->setColumnWidth(0, qMax(40, width * 2 / 3));
    setGeometry(topLeft.x(), topLeft.y(), qMax(40, width), qBound(24, wanted, qMax(24, maxHeight)));
    show();
    raise();
    activateWindow();
    m_list->setFocus();
    QEventLoop loop;
    m_loop = &loop;
    // The loop is entered only when the popup really shows, because only its hideEvent would ever
    // quit it.
    if (isVisible())
        loop.exec();
    // Cleared before hide, so the hideEvent that follows does not touch a loop that has ended and
    // is about to be destroyed.
    m_loop = nullptr;
    hide();
    return m_picked;
}

void TfrmList::Choose(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // The top-level index equals the index in m_entries, because SetEntries adds the items in the
    // same order.
    m_picked = m_list->indexOfTopLevelItem(item);
    hide();
}

void TfrmList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        m_picked = -1;
        hide();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Choose(m_list->currentItem());
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmList::hideEvent(QHideEvent* event)
{
    // Quits Pick's loop whatever hid the widget: Choose, Esc, or the popup closing on an outside
    // click.
    QWidget::hideEvent(event);
    if (m_loop)
        m_loop->quit();
}

QList<TPickEntry> SortColumnEntries(TTable& table)
{
    static const QStringList kLeftOut = {QStringLiteral("LISTS"), QStringLiteral("INLIST"), QStringLiteral("F_VATCOEF"),
                                         QStringLiteral("F_TYPE")};
    QList<TPickEntry> entries;
    const QList<TIndexDef> indexes = table.IndexDefs();
    for (int i = 0; i < table.FieldCount(); ++i) {
        TField* field = table.Field(i);
        // Memo, picture and blob columns are left out, and so are the four names below, compared
        // without case.
        if (field->DataType() == ftMemo || field->DataType() == ftGraphic || field->DataType() == ftBlob)
            continue;
        if (kLeftOut.contains(field->FieldName(), Qt::CaseInsensitive))
            continue;
        TPickEntry entry;
        entry.text = field->DisplayLabel();
        entry.detail = field->FieldName();
        entry.data = field->FieldName();
        // Underlined only for a case-insensitive index on this single column; compound indexes do
        // not count.
        for (const TIndexDef& def : indexes) {
            if (def.caseInsensitive && def.fields.size() == 1
                && def.fields.first().compare(field->FieldName(), Qt::CaseInsensitive) == 0)
                entry.underlined = true;
        }
        entries.append(entry);
    }
    return entries;
}
