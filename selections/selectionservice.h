#pragma once

#include <memory>

#include "data/recorddeletion.h"
#include "selections/selections.h"

class Tdm;
class TTable;

// The selections of the administration bound to the data module, as the program uses them:
// the active selection per module (kept in the data module), activation as a filter on the
// module's table (nothing is written to the records), and the hooks the record rules, the
// module switch and the explorer call. Window-free; the windows ask it.
class TSelectionService
{
public:
    explicit TSelectionService(Tdm& dm);
    ~TSelectionService();
    TSelectionService(const TSelectionService&) = delete;
    TSelectionService& operator=(const TSelectionService&) = delete;

    // The selections of contacts (1) or products (6) of the bound administration; nullptr for
    // other modules or without a binding.
    TSelections* Of(int module);
    // The table whose view a selection of the module filters (tabContacts, tabProducts).
    TTable* TableOf(int module) const;

    int ActiveSelection(int module) const;
    // Shows only the members of the selection (the table's filter on its position), corrects a
    // stored count that differs from the members, and makes it the module's active one. False
    // for a selection that does not exist.
    bool Activate(int module, int number);
    // Shows every record again.
    void Deactivate(int module);
    // The active selection's stored member count (0 when none is active).
    int ActiveCount(int module);

    // Fills the record rules' membership hook, the module switch's reloadLists (which gives a
    // category table without row 1 its search result selection) and returns the explorer's
    // list hooks.
    void Install();
    TListHooks ListHooks();

private:
    Tdm& m_dm;
    quint64 m_binding = 0;
    bool m_installed = false;
    std::unique_ptr<TSelections> m_contacts;
    std::unique_ptr<TSelections> m_products;
};
