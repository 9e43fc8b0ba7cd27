// The main window's side of find and replace: "Vervangen" (Ctrl+H and the search button's
// menu) over the current view of contacts or products.

#include "shell/windows/mainwindow.h"

#include <QAction>
#include <QMenu>

#include "data/administration.h"
#include "data/dm.h"
#include "data/engine/engine_statement.h"
#include "data/engine/table.h"
#include "data/modules.h"
#include "data/recordrules.h"
#include "selections/selectionservice.h"
#include "selections/windows/replacedialog.h"
#include "shell/features.h"
#include "shell/windows/explorer.h"

bool TfrmMain::CanReplace() const
{
    if (!m_admin || m_admin->Status() != asOpen || !IsFeatureAvailable(TFeature::Replace))
        return false;
    if (m_module != 1 && m_module != 6)
        return false;
    // A dynamic selection's members follow their conditions: no replace while one is shown.
    const int active = m_selections->ActiveSelection(m_module);
    if (active == 0)
        return true;
    TSelections* selections = m_selections->Of(m_module);
    const std::optional<TSelectionInfo> selection = selections ? selections->Find(active) : std::nullopt;
    return selection && !selection->dynamic;
}

void TfrmMain::UpdateReplaceCommand()
{
    // Enabled only where it works, so Ctrl+H stays the calendar grid's own key elsewhere.
    const bool enabled = CanReplace();
    Command("actVervangen")->setEnabled(enabled);
    if (QAction* item = FindMenuAction(m_popSearch, QStringLiteral("Vervangen")))
        item->setEnabled(enabled);
}

void TfrmMain::ConnectReplaceCommands()
{
    if (QAction* item = FindMenuAction(m_popSearch, QStringLiteral("Vervangen")))
        connect(item, &QAction::triggered, Command("actVervangen"), &QAction::trigger);
    connect(Command("actVervangen"), &QAction::triggered, this, &TfrmMain::OnReplace);
}

void TfrmMain::OnReplace()
{
    auto* view = m_dataSource ? dynamic_cast<TTable*>(m_dataSource->DataSet()) : nullptr;
    if (!CanReplace() || !view || (!view->Active() && !view->Open()))
        return;
    view->CheckBrowseMode();
    TReplaceSetup setup;
    setup.database = m_dm->Database();
    setup.view = view;
    setup.table = view->TableName();
    setup.pluralName = m_admin->Module() ? m_admin->Module()->Plural() : QString();
    const int active = m_selections->ActiveSelection(m_module);
    setup.selectionActive = active != 0;
    if (active != 0)
        setup.members = MembersOfSelectionSql(QuoteIdentifier(QStringLiteral("LISTS")), active);
    setup.rules.values = m_dm->Rules().BulkValueRules(m_module);
    setup.rules.selections = m_selections->Of(m_module);
    setup.replaced = [this, view] {
        view->Refresh();
        UpdateCardCaption();
        m_explorerWidget->UpdateHeading();
    };
    OpenReplace(this, setup);
}
