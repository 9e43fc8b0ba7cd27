/*
 * Gives the program one selection object per module (contacts 1, products 6) for the data module's
 * current binding, and keeps the active selection's number in the data module. Activate sets the
 * module table's filter to the selection's membership test, and Deactivate turns that filter off.
 * Install puts lambdas that capture this service into the record-rule and module-switch hooks, and
 * the destructor empties them again. ListHooks hands the explorer further lambdas that also
 * capture this service.
 */
#include "selections/selectionservice.h"

#include "data/dm.h"
#include "data/modules.h"
#include "data/recordrules.h"

TSelectionService::TSelectionService(Tdm& dm) : m_dm(dm) {}

TSelectionService::~TSelectionService()
{
    // The hooks point at this service: none may outlive it.
    if (m_installed) {
        m_dm.Rules().Hooks().normaliseListMembership = nullptr;
        ModuleHooks().reloadLists = nullptr;
    }
}

TSelections* TSelectionService::Of(int module)
{
    if (!m_dm.Database() || (module != 1 && module != 6))
        return nullptr;
    // Whenever the data module's binding differs from the stored one, both objects are rebuilt
    // together, so a pointer returned before a rebinding does not survive it.
    if (m_binding != m_dm.Binding()) {
        m_contacts = std::make_unique<TSelections>(*m_dm.Database(), 1);
        m_products = std::make_unique<TSelections>(*m_dm.Database(), 6);
        m_binding = m_dm.Binding();
    }
    return module == 1 ? m_contacts.get() : m_products.get();
}

TTable* TSelectionService::TableOf(int module) const
{
    return module == 1 ? m_dm.tabContacts : module == 6 ? m_dm.tabProducts : nullptr;
}

int TSelectionService::ActiveSelection(int module) const
{
    return module == 1 ? m_dm.activeContactList : module == 6 ? m_dm.activeProductList : 0;
}

bool TSelectionService::Activate(int module, int number)
{
    TSelections* selections = Of(module);
    TTable* table = TableOf(module);
    if (!selections || !table || !selections->Find(number))
        return false;
    table->CheckBrowseMode();
    if (!table->SetFilter(MembersOfSelectionFilter(number)) || !table->SetFiltered(true))
        return false;
    (module == 1 ? m_dm.activeContactList : m_dm.activeProductList) = number;
    // The result is ignored; activation succeeds even if the count could not be written.
    selections->CorrectStoredCount(number);
    return true;
}

// For a module other than 1 or 6 there is no table and no active value, so nothing happens.
void TSelectionService::Deactivate(int module)
{
    if (TTable* table = TableOf(module)) {
        table->CheckBrowseMode();
        table->SetFiltered(false);
    }
    if (module == 1)
        m_dm.activeContactList = 0;
    else if (module == 6)
        m_dm.activeProductList = 0;
}

// Reports the stored count (aantal), not one counted from membership strings; an active number
// whose row is gone gives 0.
int TSelectionService::ActiveCount(int module)
{
    TSelections* selections = Of(module);
    const int number = ActiveSelection(module);
    if (!selections || number == 0)
        return 0;
    const std::optional<TSelectionInfo> selection = selections->Find(number);
    return selection ? selection->count : 0;
}

void TSelectionService::Install()
{
    m_installed = true;
    // A failed membership update aborts the post with the selections' last error; modules without
    // selections (Of returns nullptr) post untouched.
    m_dm.Rules().Hooks().normaliseListMembership = [this](TDataSet& record, int module) {
        if (TSelections* selections = Of(module); selections && !selections->UpdateMembershipBeforePost(record))
            record.Abort(selections->LastError());
    };
    ModuleHooks().reloadLists = [this](int module) {
        if (TSelections* selections = Of(module)) {
            selections->EnsureSearchResultSelection();
            // Called for its re-read of the dynamic selections; the returned list is not used
            // here.
            selections->DynamicSelections();
        }
    };
}

TListHooks TSelectionService::ListHooks()
{
    TListHooks hooks;
    hooks.activeList = [this](int module) { return ActiveSelection(module); };
    hooks.activeListCount = [this](int module) { return ActiveCount(module); };
    hooks.adjustMemberCount = [this](int module, int list, int delta) {
        if (TSelections* selections = Of(module))
            selections->AdjustMemberCount(list, delta);
    };
    return hooks;
}
