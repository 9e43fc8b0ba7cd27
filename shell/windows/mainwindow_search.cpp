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
#include "shell/windows/explorer.h"

bool TfrmMain::CanSearch() const
{
    if (!m_admin || m_admin->Status() != asOpen || !IsFeatureAvailable(TFeature::Search))
        return false;
    // The calendar and the history search their own tables once they are built.
    return m_module == 1 || m_module == 6 || (m_module == 7 && IsFeatureAvailable(TFeature::SalesDocuments));
}

void TfrmMain::OnSearch()
{
    if (!CanSearch() || !m_dataSource || !m_dataSource->DataSet())
        return;
    TDataSet* view = m_dataSource->DataSet();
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
        if (setup.activeSelection > 0) {
            if (const std::optional<TSelectionInfo> active = selections->Find(setup.activeSelection))
                setup.activeSelectionName = SelectionDisplayName(*active);
        }
    }
    setup.locate = [this, view](const QVariant& identifier) {
        if (view->FieldCount() == 0 || !view->Locate(view->Field(0)->FieldName(), identifier))
            return false;
        UpdateCardCaption();
        return true;
    };
    setup.resultFound = [this] {
        UpdateCardCaption();
        m_explorerWidget->UpdateHeading();
    };
    OpenSearch(this, setup);
}
