#pragma once

#include <QList>

#include <functional>

#include "selections/selectionrules.h"

class QAction;
class QMenu;

// What the selections menu's commands do; the main window fills them.
struct TSelectionsMenuCommands
{
    std::function<void()> showAll;
    std::function<void(int number)> activate;
    std::function<void(bool dynamic)> newSelection;
    std::function<void(int number)> remove;
    std::function<void(int number)> add;
    std::function<void()> removeFromActive;
};

// The selections menu popSEL: "Alle gegevens tonen", "Selectie activeren" (one item per
// selection, the active one checked), "Nieuw" ("Statisch", "Dynamisch"), "Verwijderen" (every
// selection but 1), "Aan selectie toevoegen" (the static selections) and "Uit de selectie
// verwijderen".
class TSelectionsMenu
{
public:
    TSelectionsMenu(QMenu* menu, TSelectionsMenuCommands commands);

    // Makes the per-selection items again.
    void Rebuild(const QList<TSelectionEntry>& entries);
    // The items' state for the active selection (0: none) and whether it is static.
    void UpdateState(int activeSelection, bool activeIsStatic);

    QMenu* Menu() const { return m_menu; }
    QMenu* ActivateMenu() const { return m_activate; }
    QMenu* NewMenu() const { return m_new; }
    QMenu* DeleteMenu() const { return m_delete; }
    QMenu* AddMenu() const { return m_add; }
    QAction* ShowAllItem() const { return m_showAll; }
    QAction* RemoveFromActiveItem() const { return m_removeFromActive; }

private:
    QMenu* m_menu;
    TSelectionsMenuCommands m_commands;
    QAction* m_showAll = nullptr;
    QMenu* m_activate = nullptr;
    QMenu* m_new = nullptr;
    QMenu* m_delete = nullptr;
    QMenu* m_add = nullptr;
    QAction* m_removeFromActive = nullptr;
};
