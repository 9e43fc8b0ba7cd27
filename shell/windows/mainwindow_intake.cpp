// File > Importeren: the import wizard of libintake.so on the current module's table.

#include "shell/windows/mainwindow.h"

#include "data/administration.h"
#include "data/dm.h"
#include "data/engine/datasource.h"
#include "data/engine/table.h"
#include "intake/intakeclient.h"
#include "shell/features.h"
#include "shell/windows/explorer.h"

#include <QMenu>

namespace {

const QString kImportItem = QStringLiteral("&Importeren");

} // namespace

void TfrmMain::ConnectImportCommands()
{
    if (QAction* item = FindMenuAction(m_popFile, kImportItem))
        connect(item, &QAction::triggered, this, &TfrmMain::mi_File_ImportClick);
}

// Returns -1 when nothing can be imported: the administration is not open, the Import feature is
// missing, or the data source does not hold an open TTable. Otherwise it returns what
// ImportIntoTable reports, telling it through m_module == 1 whether contacts are current. Only a
// positive count refreshes the table and the explorer.
int TfrmMain::mi_File_ImportClick()
{
    if (!m_admin || m_admin->Status() != asOpen || !IsFeatureAvailable(TFeature::Import))
        return -1;
    auto* table = qobject_cast<TTable*>(m_dataSource ? m_dataSource->DataSet() : nullptr);
    if (!table || !table->Active())
        return -1;
    // The library writes through its own connection: a pending edit goes first.
    if (table->State() == TDataSetState::Edit || table->State() == TDataSetState::Insert) {
        // A post that fails ends the import with -1 before the library runs.
        if (!table->Post())
            return -1;
    }
    const int imported = ImportIntoTable(table->TableName(), QStringLiteral("Products"), m_admin->Name(),
                                         m_module == 1, m_dm->AdministrationFolder());
    if (imported > 0) {
        table->Refresh();
        if (m_explorerWidget)
            m_explorerWidget->RefreshExplorer();
    }
    return imported;
}
