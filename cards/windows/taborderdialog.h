#pragma once

#include "foundation/widgets/defaultdialog.h"

#include <QList>
#include <QStringList>

class QListWidget;
class QPushButton;

// The tab order dialog ("Tabvolgorde"): the entries in the card's tab order, moved with
// btnUp, btnDown or by dragging. Each entry keeps the index of its own control, so two controls
// showing the same name are never mixed up.
class TdlTaborder : public TfrmDefaultDialog
{
    Q_OBJECT
public:
    // captions[i] is shown for entries[i] (an index the caller gives meaning to).
    TdlTaborder(const QStringList& captions, const QList<int>& entries, QWidget* parent = nullptr);

    // The entries in the order the list shows them now.
    QList<int> Entries() const;

    QListWidget* List() const { return m_list; }
    QPushButton* UpButton() const { return m_up; }
    QPushButton* DownButton() const { return m_down; }

private:
    void MoveSelected(int step);

    QListWidget* m_list = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
};
