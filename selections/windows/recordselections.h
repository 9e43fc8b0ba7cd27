#pragma once

#include <QListWidget>

#include "selections/selectionrules.h"

// The record's selections "Lijsten" (F2 in the explorer): a borderless list, 238 pixels high,
// one line per selection the record belongs to, with its icon and name. A click on a line
// whose selection is not the active one chooses it; Escape or a click outside closes it.
class TfrmLijsten : public QListWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 238;

    // hint: the record's name for "Selecties voor %s".
    TfrmLijsten(const QList<TSelectionEntry>& entries, int activeSelection, const QString& recordName,
                QWidget* parent = nullptr);

    // Shows the list with its top left corner at the point (global coordinates).
    void ShowAt(const QPoint& globalPosition);
    // The selection of a line.
    int NumberAt(int row) const;

Q_SIGNALS:
    void selectionChosen(int number);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Choose(QListWidgetItem* item);

    int m_active = 0;
};
