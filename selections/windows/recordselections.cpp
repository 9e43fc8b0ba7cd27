/*
 * Shows a record's selections as a frameless popup list: one line per entry with its icon and
 * caption, and the selection's number stored under Qt::UserRole. Clicking or activating a line
 * closes the list, and selectionChosen is emitted only for a positive number that is not the
 * active selection.
 */
#include "selections/windows/recordselections.h"

#include <QKeyEvent>
#include <QPixmap>

#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "selections/selectionicon.h"

TfrmLijsten::TfrmLijsten(const QList<TSelectionEntry>& entries, int activeSelection, const QString& recordName,
                         QWidget* parent)
    : QListWidget(parent),
      m_active(activeSelection)
{
    setObjectName(QStringLiteral("Lijsten"));
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    // The list deletes itself once closed, so a caller must not use it after a choice or Escape.
    setAttribute(Qt::WA_DeleteOnClose);
    setToolTip(FillPlaceholders(Translate(NL("Selecties voor %s")), {recordName}));
    setIconSize(QSize(16, 16));
    for (const TSelectionEntry& entry : entries) {
        const QImage image = SelectionIconImage(entry.icon);
        // An entry whose icon gives no image still gets a line, just without an icon.
        auto* item = new QListWidgetItem(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)), entry.caption, this);
        item->setData(Qt::UserRole, entry.number);
    }
    setFixedHeight(kHeight);
    connect(this, &QListWidget::itemClicked, this, &TfrmLijsten::Choose);
    connect(this, &QListWidget::itemActivated, this, &TfrmLijsten::Choose);
}

void TfrmLijsten::ShowAt(const QPoint& globalPosition)
{
    move(globalPosition);
    show();
    setFocus();
}

int TfrmLijsten::NumberAt(int row) const
{
    const QListWidgetItem* line = item(row);
    // A row outside the list gives 0.
    return line ? line->data(Qt::UserRole).toInt() : 0;
}

void TfrmLijsten::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TfrmLijsten::Choose(QListWidgetItem* item)
{
    const int number = item ? item->data(Qt::UserRole).toInt() : 0;
    close();
    if (number > 0 && number != m_active)
        emit selectionChosen(number);
}
