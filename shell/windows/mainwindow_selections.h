#pragma once

#include <QPointer>

#include <memory>

class TSelectionsMenu;
class TSelectionsPage;

// What the main window keeps of the selections: the page's buttons and the menu's items.
struct TSelectionParts
{
    QPointer<TSelectionsPage> page;
    std::unique_ptr<TSelectionsMenu> menu;

    TSelectionParts();
    ~TSelectionParts();
};
