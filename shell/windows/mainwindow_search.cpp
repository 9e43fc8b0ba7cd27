// The main window's side of searching: the search form over the current module, and storing
// its result in a selection.

#include "shell/windows/mainwindow.h"

#include <QAction>

#include "data/administration.h"
#include "data/dm.h"
#include "data/engine/dataset.h"
#include "data/modules.h"
#include "foundation/homefolder.h"
#include "selections/selectionservice.h"
#include "selections/windows/searchform.h"
#include "selections/windows/searchwizard.h"
#include "shell/windows/explorer.h"

// Module 1 and module 6 are searchable whenever the feature is on. Module 7 also needs the sales
// documents feature, and module 5 is searchable only while the calendar is shown.
bool TfrmMain::CanSearch() const
{
    if (!m_admin || m_admin->Status() != asOpen || !IsFeatureAvailable(TFeature::Search))
        return false;
    // The history searches its own table once it is built.
    return m_module == 1 || m_module == 6 || (m_module == 7 && IsFeatureAvailable(TFeature::SalesDocuments))
           || (m_module == 5 && CalendarShown());
}

// Returns null when no data source is bound outside the calendar; OnSearch then does nothing.
TDataSet* TfrmMain::SearchView() const
{
    // The calendar binds no data source: its table is searched, a row jumps the day grid.
    if (m_module == 5)
        return m_dm->tabCalendar;
    return m_dataSource ? m_dataSource->DataSet() : nullptr;
}

// Opens a closed view and posts a pending edit before counting, so the search form sees stored
// values. Module 7 passes its invoice document kind instead of selection details. Other modules
// with a selection store pass the active selection and the search wizard.
void TfrmMain::OnSearch()
{
    TDataSet* view = SearchView();
    if (!CanSearch() || !view || (!view->Active() && !view->Open()))
        return;
    view->CheckBrowseMode();
    TModule* module = m_admin->Module();

    TSearchSetup setup;
    setup.context = m_module;
    setup.database = m_dm->Database();
    setup.view = view;
    setup.pluralName = module ? module->Plural() : QString();
    setup.viewRecordCount = view->RecordCount();
    setup.adminIni = m_admin->AdminIni();
    setup.ovraIni = OvraIni();
    setup.programFolder = ProgramFolder();
    if (m_module == 7) {
        if (auto* invoices = dynamic_cast<TInvoices_Module*>(module))
            setup.documentKind = invoices->DocumentKind();
    } else if (TSelections* selections = m_selections->Of(m_module)) {
        setup.activeSelection = m_selections->ActiveSelection(m_module);
        // Only a positive number is looked up; 0 means all records, and an unknown number leaves
        // the name empty.
        if (setup.activeSelection > 0) {
            if (const std::optional<TSelectionInfo> active = selections->Find(setup.activeSelection))
                setup.activeSelectionName = SelectionDisplayName(*active);
        }
        setup.openWizard = [this](const TSearchResult& result) { return OpenSearchWizard(result); };
    }
    if (m_module == 5) {
        setup.locate = [this](const QVariant& identifier) { return JumpToAppointment(identifier.toLongLong()); };
    } else {
        // The first field is taken as the identifier. An empty field list or a failed locate
        // returns false and leaves the caption as it was.
        setup.locate = [this, view](const QVariant& identifier) {
            if (view->FieldCount() == 0 || !view->Locate(view->Field(0)->FieldName(), identifier))
                return false;
            UpdateCardCaption();
            return true;
        };
        // After a result is applied, the caption and the explorer heading show the record and
        // count now in view.
        setup.resultFound = [this] {
            UpdateCardCaption();
            m_explorerWidget->UpdateHeading();
        };
    }
    OpenSearch(this, setup);
}

// Returns false when the module has no selection store; otherwise it returns the wizard's result.
// The wizard's callbacks keep the page, the active selection and the view in step with what it
// stores.
bool TfrmMain::OpenSearchWizard(const TSearchResult& result)
{
    TSelections* selections = m_selections->Of(m_module);
    if (!selections)
        return false;
    TSearchWizardSetup setup(*selections);
    setup.where = result.where;
    setup.resultCount = result.count;
    setup.module = m_module;
    setup.plural = m_admin->Module() ? m_admin->Module()->Plural() : QString();
    setup.activeSelection = m_selections->ActiveSelection(m_module);
    setup.ovraIni = OvraIni();
    setup.programFolder = ProgramFolder();
    setup.selectionsPageAvailable = IsFeatureAvailable(TFeature::Selections);
    setup.activate = [this](int number) { ActivateSelection(number); };
    setup.selectionsChanged = [this] { RebuildSelectionsPage(); };
    // Changed members are stored past the bound view, so an open view reads its rows again.
    setup.membersChanged = [this](int) {
        if (TDataSet* view = m_dataSource ? m_dataSource->DataSet() : nullptr; view && view->Active())
            view->Refresh();
        m_explorerWidget->UpdateHeading();
    };
    return RunSearchWizard(this, setup);
}
