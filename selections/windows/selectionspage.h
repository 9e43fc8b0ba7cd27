#pragma once

#include <QList>
#include <QToolButton>

#include <functional>

#include "selections/selectionrules.h"

class QButtonGroup;
class QMenu;
class QMimeData;
class QVBoxLayout;

// One selection's button on the selections page: its number is the button's tag. Records
// dragged from the explorer may be dropped on it when the page accepts them.
class TSelectionButton : public QToolButton
{
    Q_OBJECT
public:
    TSelectionButton(const TSelectionEntry& entry, QWidget* parent);
    int Number() const { return m_entry.number; }
    bool IsDynamic() const { return m_entry.dynamic; }
    const TSelectionEntry& Entry() const { return m_entry; }

Q_SIGNALS:
    void recordsDropped(int number, const QMimeData* data);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool Accepts(const QMimeData* data) const;

    TSelectionEntry m_entry;
};

// The navigation bar's page "Selecties" (LOPSelecties): the button "Alles" (xbtnSelectAll),
// then one large-icon button per selection, all in one radio group; the pressed one is the
// active selection ("Alles" when none is). Every selection button has the pop-up menu
// popLijstBtns. The navigation bar scrolls the page when its buttons do not fit.
class TSelectionsPage : public QWidget
{
    Q_OBJECT
public:
    explicit TSelectionsPage(QWidget* parent = nullptr);

    // Removes every selection button (keeping "Alles") and makes them again.
    void Rebuild(const QList<TSelectionEntry>& entries);
    // Presses the selection's button ("Alles" for 0); every other one is released.
    void Press(int number);
    int Pressed() const;

    QToolButton* AllButton() const { return m_all; }
    QList<TSelectionButton*> Buttons() const { return m_buttons; }
    TSelectionButton* ButtonOf(int number) const;
    QMenu* ButtonMenu() const { return m_buttonMenu; }
    // The button whose pop-up menu is open (or was opened last).
    TSelectionButton* MenuButton() const { return m_menuButton; }
    // Opens popLijstBtns for a button (as a right click does).
    void ShowButtonMenu(TSelectionButton* button, const QPoint& globalPosition);

    // Whether dropped data may go to a static selection (the records of this module).
    std::function<bool(const QMimeData* data)> acceptsRecords;

Q_SIGNALS:
    // A button was clicked: the selection's number, 0 for "Alles".
    void selectionClicked(int number);
    // "Selectie wijzigen" on a button's pop-up menu.
    void changeRequested(int number);
    // Records were dropped on a static selection's button.
    void recordsDropped(int number, const QMimeData* data);

private:
    QVBoxLayout* m_layout = nullptr;
    QButtonGroup* m_group = nullptr;
    QToolButton* m_all = nullptr;
    QList<TSelectionButton*> m_buttons;
    QMenu* m_buttonMenu = nullptr;
    QAction* m_kindLine = nullptr;
    TSelectionButton* m_menuButton = nullptr;
};
