// The main window's side of selections: the page LOPSelecties with a button per selection, the
// menu popSEL, the explorer's Delete and F2, drops on a button and the record icon's chooser.
// What they decide lives in selections/ (selectionrules); this file ties it to the window.

#include "shell/windows/mainwindow.h"
#include "shell/windows/mainwindow_selections.h"

#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/administration.h"
#include "data/dm.h"
#include "data/engine/dataset.h"
#include "data/engine/table.h"
#include "data/modules.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/pictures.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "selections/selectionrules.h"
#include "selections/selectionservice.h"
#include "selections/windows/iconchooser.h"
#include "selections/windows/newselection.h"
#include "selections/windows/recordselections.h"
#include "selections/windows/selectionsmenu.h"
#include "selections/windows/selectionspage.h"
#include "shell/windows/explorer.h"
#include "shell/windows/explorergrid.h"

TSelectionParts::TSelectionParts() = default;
TSelectionParts::~TSelectionParts() = default;

namespace {

// Calls back on a left click of the watched widget.
class ClickWatcher : public QObject
{
public:
    // Parented to the watched widget, so it is deleted along with it and needs no other owner.
    ClickWatcher(QWidget* watched, std::function<void()> clicked)
        : QObject(watched),
          m_clicked(std::move(clicked))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Every mouse button's release triggers the callback and is consumed, so the widget itself
        // never receives it.
        if (event->type() == QEvent::MouseButtonRelease) {
            m_clicked();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_clicked;
};

} // namespace

// Creates m_selectionParts, which the other members here dereference unchecked (SelectionsPage
// excepted), so this must run before any of them.
void TfrmMain::BuildSelections()
{
    m_selectionParts = std::make_unique<TSelectionParts>();
    auto* page = new TSelectionsPage(m_pageSelections);
    m_selectionParts->page = page;
    // Above the stretch of the navigation page.
    static_cast<QVBoxLayout*>(m_pageSelections->layout())->insertWidget(0, page);
    page->acceptsRecords = [this](const QMimeData* data) { return AcceptsDroppedRecords(data); };
    // Number 0 shows all records. Pressing the already active selection's button again does
    // nothing, so its members are not read again.
    connect(page, &TSelectionsPage::selectionClicked, this, [this](int number) {
        if (number == 0)
            DeactivateSelection();
        else if (number != m_selections->ActiveSelection(m_module))
            ActivateSelection(number);
    });
    connect(page, &TSelectionsPage::changeRequested, this, [this](int number) { ChangeSelection(number); });
    connect(page, &TSelectionsPage::recordsDropped, this, &TfrmMain::DropRecords);

    TSelectionsMenuCommands commands;
    commands.showAll = [this] { DeactivateSelection(); };
    commands.activate = [this](int number) { ActivateSelection(number); };
    commands.newSelection = [this](bool dynamic) { NewSelection(dynamic); };
    commands.remove = [this](int number) { DeleteSelection(number); };
    commands.add = [this](int number) { AddRecordsToSelection(number); };
    commands.removeFromActive = [this] { RemoveFromActiveSelection(); };
    // The menu takes the command callbacks by move; its items call back into this window.
    m_selectionParts->menu = std::make_unique<TSelectionsMenu>(m_popSel, std::move(commands));
    // Opening the menu posts a pending edit first (OnMenuAboutToShow), then the items follow
    // the active selection.
    connect(m_popSel, &QMenu::aboutToShow, this, [this] {
        const int active = m_selections->ActiveSelection(m_module);
        m_selectionParts->menu->UpdateState(active, StaticSelectionActive());
    });

    // The explorer's Delete acts only while a static selection is shown; with all records or a
    // dynamic selection it is ignored.
    m_explorerWidget->removeFromSelection = [this] {
        if (StaticSelectionActive())
            RemoveFromActiveSelection();
    };
    m_explorerWidget->showMembership = [this] { ShowRecordSelections(); };
    // The watcher is a child of m_imaPersIco, so it lives exactly as long as the icon.
    new ClickWatcher(m_imaPersIco, [this] { ChooseRecordIcon(); });
}

TSelectionsPage* TfrmMain::SelectionsPage() const
{
    // Null until BuildSelections has run.
    return m_selectionParts ? m_selectionParts->page.data() : nullptr;
}

// Without a selection store for the module, the page and the menu are both emptied. The active
// button is pressed after rebuilding so the new buttons show it.
void TfrmMain::RebuildSelectionsPage()
{
    TSelections* selections = m_selections->Of(m_module);
    const QList<TSelectionEntry> entries = selections ? SelectionEntries(selections->List()) : QList<TSelectionEntry>();
    m_selectionParts->page->Rebuild(entries);
    m_selectionParts->menu->Rebuild(entries);
    m_selectionParts->page->Press(m_selections->ActiveSelection(m_module));
}

// True only for a positive active number whose selection exists and is not dynamic. With 0, an
// unknown number or a dynamic selection it is false.
bool TfrmMain::StaticSelectionActive() const
{
    const int active = m_selections->ActiveSelection(m_module);
    TSelections* selections = active > 0 ? m_selections->Of(m_module) : nullptr;
    const std::optional<TSelectionInfo> info = selections ? selections->Find(active) : std::nullopt;
    return info && !info->dynamic;
}

void TfrmMain::RefreshSelectionView()
{
    // Membership is written past the data set: it reads its rows again.
    if (TDataSet* view = m_explorerWidget->DataSet(); view && view->Active())
        view->Refresh();
}

// The common tail after any change to what is shown: explorer, heading, pressed button, commands
// and caption.
void TfrmMain::SelectionShown()
{
    m_explorerWidget->RefreshExplorer();
    m_explorerWidget->UpdateHeading();
    m_selectionParts->page->Press(m_selections->ActiveSelection(m_module));
    UpdateExplorerCommands();
    UpdateCardCaption();
}

// Marks are cleared before the switch. The window is refreshed even when activation fails, so it
// shows whatever the store now has active.
bool TfrmMain::ActivateSelection(int number)
{
    m_explorerWidget->ClearSelection();
    if (!m_selections->Activate(m_module, number)) {
        SelectionShown();
        return false;
    }
    SelectionShown();
    return true;
}

// The current record's first field is read after posting any edit. Once all records show, that
// record is located again: with id 42 current in a selection, deactivating leaves record 42
// current.
void TfrmMain::DeactivateSelection()
{
    TDataSet* view = m_dataSource ? m_dataSource->DataSet() : nullptr;
    QVariant current;
    if (view && view->Active() && !view->IsEmpty() && view->FieldCount() > 0) {
        view->CheckBrowseMode();
        current = view->Field(0)->AsVariant();
    }
    m_explorerWidget->ClearSelection();
    m_selections->Deactivate(m_module);
    SelectionShown();
    if (current.isValid())
        LocateRecord(current.toLongLong());
}

// The page is rebuilt first so that a selection deleted meanwhile loses its button before
// activation is retried.
void TfrmMain::ReapplySelection()
{
    RebuildSelectionsPage();
    const int remembered = m_selections->ActiveSelection(m_module);
    // A selection deleted meanwhile (by the search wizard, another program) shows all records.
    if (remembered > 0 && !m_selections->Activate(m_module, remembered))
        m_selections->Deactivate(m_module);
    // The explorer counted the view it was bound to, which may have been the selection's.
    if (TSelections* selections = m_selections->Of(m_module); selections && remembered > 0)
        m_explorerWidget->Counts().Of(m_module) = selections->RecordCount();
    SelectionShown();
}

// The limit is checked against the current number of selections before the dialog opens. A
// non-empty refusal is shown and nothing is created.
bool TfrmMain::NewSelection(bool dynamic)
{
    TSelections* selections = m_selections->Of(m_module);
    if (!selections)
        return false;
    const QString refusal = NewSelectionLimitRefusal(int(selections->List().size()));
    if (!refusal.isEmpty()) {
        ShowNotice(refusal, false);
        return false;
    }
    TNewSelectionSetup setup(*selections);
    setup.dynamic = dynamic;
    setup.programFolder = ProgramFolder();
    TdlNewSelection dialog(setup, this);
    // runNewSelection, when set, runs the dialog in place of exec.
    const int result = runNewSelection ? runNewSelection(dialog) : dialog.exec();
    // Number 0 after acceptance means no selection was created.
    if (result != QDialog::Accepted || dialog.Number() == 0)
        return false;
    // Deactivating before the rebuild and activation leaves the new selection the only active one.
    m_selections->Deactivate(m_module);
    RebuildSelectionsPage();
    ActivateSelection(dialog.Number());
    return true;
}

bool TfrmMain::ChangeSelection(int number)
{
    TSelections* selections = m_selections->Of(m_module);
    if (!selections || !selections->Find(number))
        return false;
    TNewSelectionSetup setup(*selections);
    setup.number = number;
    setup.programFolder = ProgramFolder();
    TdlNewSelection dialog(setup, this);
    const int result = runNewSelection ? runNewSelection(dialog) : dialog.exec();
    if (result != QDialog::Accepted || dialog.Number() == 0)
        return false;
    // The members may have changed: the active one is shown again.
    const int active = m_selections->ActiveSelection(m_module);
    RebuildSelectionsPage();
    // With all records shown there is nothing to read again.
    if (active > 0)
        m_selections->Activate(m_module, active);
    SelectionShown();
    return true;
}

// Refuses an unknown number and number 1. The record view is left showing all records whether or
// not the store deletes the selection; a failure shows the store's last error.
bool TfrmMain::DeleteSelection(int number)
{
    TSelections* selections = m_selections->Of(m_module);
    const std::optional<TSelectionInfo> info = selections ? selections->Find(number) : std::nullopt;
    if (!info || number == 1)
        return false;
    // Only an answer of 1 goes on; any other answer leaves the selection untouched.
    if (Ask(FillPlaceholders(Translate(NL("Bent u zeker dat u de selectie <%s> wil verwijderen")), {SelectionDisplayName(*info)}),
            false)
        != 1)
        return false;
    m_selections->Deactivate(m_module);
    const bool deleted = selections->Delete(number);
    if (!deleted)
        ShowNotice(selections->LastError(), false);
    RebuildSelectionsPage();
    SelectionShown();
    return deleted;
}

// With all records chosen, no ids are collected. Otherwise marked rows give their first stored
// column, and with no marks the current row alone is chosen. For example, marks on rows 2 and 5
// give two ids, while no marks with row 3 current give one.
TRecordsChoice TfrmMain::ChosenRecords() const
{
    TRecordsChoice choice;
    choice.all = m_explorerWidget->AllSelected();
    TDataSet* view = m_explorerWidget->DataSet();
    if (choice.all || !view || view->FieldCount() == 0)
        return choice;
    QList<int> rows = m_explorerWidget->Grid()->MarkedRows();
    if (rows.isEmpty() && view->CurrentRow() >= 0)
        rows << view->CurrentRow();
    for (int row : std::as_const(rows))
        choice.ids << view->StoredValueAt(row, 0);
    return choice;
}

// A dynamic or unknown selection takes no records and returns 0. Otherwise the number added is
// reported to the user and returned.
int TfrmMain::AddRecordsToSelection(int number)
{
    TSelections* selections = m_selections->Of(m_module);
    const std::optional<TSelectionInfo> info = selections ? selections->Find(number) : std::nullopt;
    if (!info || info->dynamic)
        return 0;
    if (TDataSet* view = m_explorerWidget->DataSet())
        view->CheckBrowseMode();
    const TRecordsChoice choice = ChosenRecords();
    const int added = AddChosenRecords(*selections, number, m_selections->ActiveSelection(m_module), choice);
    TModule* module = m_admin ? m_admin->Module() : nullptr;
    ShowNotice(AddedReport(added, module ? module->Singular() : QString(), module ? module->Plural() : QString(),
                           SelectionDisplayName(*info)),
               false);
    // All-records mode is ended once the whole view has been added.
    if (choice.all)
        m_explorerWidget->ClearSelection();
    RefreshSelectionView();
    m_explorerWidget->UpdateHeading();
    return added;
}

int TfrmMain::RemoveFromActiveSelection()
{
    if (!StaticSelectionActive())
        return 0;
    const int active = m_selections->ActiveSelection(m_module);
    TSelections* selections = m_selections->Of(m_module);
    // StaticSelectionActive has just found this selection, so info is set.
    const std::optional<TSelectionInfo> info = selections->Find(active);
    if (TDataSet* view = m_explorerWidget->DataSet())
        view->CheckBrowseMode();
    const TRecordsChoice choice = ChosenRecords();
    TModule* module = m_admin ? m_admin->Module() : nullptr;
    // Only an answer of 1 removes anything; otherwise 0 is returned.
    if (Ask(RemoveQuestion(choice.all, module ? module->Plural() : QString(), SelectionDisplayName(*info)), false) != 1)
        return 0;
    const int removed = RemoveChosenRecords(*selections, active, choice);
    m_explorerWidget->ClearSelection();
    // The records left the view: it is read again, from its first record.
    RefreshSelectionView();
    SelectionShown();
    // An open view moves to its first record after the refresh.
    if (TDataSet* view = m_explorerWidget->DataSet(); view && view->Active())
        view->First();
    return removed;
}

// Records must decode from the drag data, come from this module, and the module must have a
// selection store.
bool TfrmMain::AcceptsDroppedRecords(const QMimeData* data) const
{
    int module = 0;
    QList<qint64> ids;
    // Rows of another module's explorer never join this module's selection.
    return ReadRecordsMimeData(data, &module, &ids) && module == m_module && m_selections->Of(m_module);
}

void TfrmMain::DropRecords(int number, const QMimeData* data)
{
    int module = 0;
    QList<qint64> ids;
    // Data that does not decode, or that comes from another module, is ignored.
    if (!ReadRecordsMimeData(data, &module, &ids) || module != m_module)
        return;
    // In all-records mode the drag carries only marked rows; the whole view is meant.
    if (m_explorerWidget->AllSelected()) {
        AddRecordsToSelection(number);
        return;
    }
    TSelections* selections = m_selections->Of(m_module);
    const std::optional<TSelectionInfo> info = selections ? selections->Find(number) : std::nullopt;
    if (!info || info->dynamic)
        return;
    TRecordsChoice choice;
    // The dropped ids are used as they are, without reading the view.
    for (qint64 id : std::as_const(ids))
        choice.ids << id;
    const int added = AddChosenRecords(*selections, number, m_selections->ActiveSelection(m_module), choice);
    TModule* current = m_admin ? m_admin->Module() : nullptr;
    ShowNotice(AddedReport(added, current ? current->Singular() : QString(), current ? current->Plural() : QString(),
                           SelectionDisplayName(*info)),
               false);
    RefreshSelectionView();
    m_explorerWidget->UpdateHeading();
}

// Returns null when there is no store or no open view. Otherwise the popup is owned by this window
// and returned.
TfrmLijsten* TfrmMain::ShowRecordSelections()
{
    TSelections* selections = m_selections->Of(m_module);
    TDataSet* view = m_explorerWidget->DataSet();
    if (!selections || !view || !view->Active())
        return nullptr;
    view->CheckBrowseMode();
    // Field(1) serves as the record's name, so a record needs at least two fields; an empty view
    // lists the selections without membership.
    const bool record = !view->IsEmpty() && view->FieldCount() > 1;
    const QString name = record ? view->Field(1)->AsString() : QString();
    // The stored membership: it is written past the data set's buffer.
    const QList<TSelectionEntry> entries = RecordSelectionEntries(
        selections->List(), record ? selections->MembershipOf(view->Field(0)->AsVariant()) : QString());
    auto* list = new TfrmLijsten(entries, m_selections->ActiveSelection(m_module), name, this);
    connect(list, &TfrmLijsten::selectionChosen, this, [this](int number) {
        // The current record stays current: it is a member of the chosen selection.
        TDataSet* shown = m_explorerWidget->DataSet();
        const QVariant current = shown && shown->FieldCount() > 0 && !shown->IsEmpty() ? shown->Field(0)->AsVariant() : QVariant();
        // The record is located again only when activation succeeded and a record was current.
        if (ActivateSelection(number) && current.isValid())
            LocateRecord(current.toLongLong());
    });
    // Opens just below the record icon.
    list->ShowAt(m_imaPersIco->mapToGlobal(QPoint(0, m_imaPersIco->height())));
    return list;
}

// Acts only in modules 1 and 6, on an open, non-empty record that has an ICON field.
void TfrmMain::ChooseRecordIcon()
{
    if (m_module != 1 && m_module != 6)
        return;
    TDataSet* record = m_dataSource ? m_dataSource->DataSet() : nullptr;
    TField* icon = record && record->Active() && !record->IsEmpty() ? record->FindField(QStringLiteral("ICON")) : nullptr;
    if (!icon)
        return;
    // The chooser shows the company name in module 1 and the product code in module 6.
    TField* name = record->FindField(m_module == 1 ? QStringLiteral("ComName") : QStringLiteral("P_CODE"));
    const TIconChoice choice = RecordIconChoice(PictureFile(QStringLiteral("conIcons.gmp")),
                                                m_imaPersIco->mapToGlobal(QPoint(0, 0)), name ? name->AsString() : QString(),
                                                icon->AsInteger());
    const std::optional<int> chosen = ChooseIcon(this, choice);
    if (!chosen)
        return;
    // A record that cannot enter editing is left unchanged.
    if (!record->Edit())
        return;
    // The icon is drawn only when both the value and the post succeed. Otherwise the edit is
    // cancelled so no half-changed record stays in editing.
    if (icon->SetValue(*chosen) && record->Post())
        DrawRecordIcon(*chosen);
    else
        record->Cancel();
}
