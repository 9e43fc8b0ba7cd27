/*
 * Wires the File menu's "&Exporteren" item to the export dialog, and builds that dialog's
 * ExportContext from the current module's table or from a document list's query.
 * InstallExportCommand connects the found action to ShowExportDialog. ShowExportDialog accepts
 * only modules 1 and 6 and opens their table first when it is inactive. ShowListExportDialog sets
 * the query's SQL and values in place of a table name and an active selection. Both take the
 * administration name from the last folder name of the administration path, and run the dialog
 * modally.
 */
#include "shell/windows/mainwindow_export.h"

#include "shell/windows/mainwindow.h"

#include "data/dm.h"
#include "data/engine/query.h"
#include "data/engine/table.h"
#include "export/windows/exportdialog.h"
#include "selections/selectionservice.h"

#include <QAction>
#include <QDir>
#include <QMenu>

void InstallExportCommand(TfrmMain& window)
{
    if (QAction* item = FindMenuAction(window.FileMenu(), QStringLiteral("&Exporteren")))
        QObject::connect(item, &QAction::triggered, &window, [&window] { ShowExportDialog(window); });
}

bool ShowExportDialog(TfrmMain& window, const std::function<void(TdlExport&)>& shown)
{
    Tdm* dm = window.DataModule();
    const int module = window.CurrentModule();
    if (!dm || !dm->Database() || (module != 1 && module != 6))
        return false;
    TTable* table = module == 1 ? dm->tabContacts : dm->tabProducts;
    if (!table || (!table->Active() && !table->Open()))
        return false;
    ExportContext context;
    context.dataSet = table;
    context.database = dm->Database();
    // The resolved table name wins when it is set; an empty one falls back to the table's own
    // name.
    context.table = table->ResolvedTableName().isEmpty() ? table->TableName() : table->ResolvedTableName();
    context.administrationFolder = dm->AdministrationFolder();
    context.administrationName = QDir(dm->AdministrationFolder()).dirName();
    context.activeList = window.Selections() ? window.Selections()->ActiveSelection(module) : 0;
    context.contactsModule = module == 1;
    TdlExport dialog(context, &window);
    if (shown)
        shown(dialog);
    dialog.exec();
    return true;
}

void ShowListExportDialog(TfrmMain& window, TQuery& list, QWidget* parent)
{
    Tdm* dm = window.DataModule();
    if (!dm || !dm->Database())
        return;
    const ExportSource source = QueryExportSource(list);
    ExportContext context;
    context.dataSet = &list;
    context.database = dm->Database();
    context.administrationFolder = dm->AdministrationFolder();
    context.administrationName = QDir(dm->AdministrationFolder()).dirName();
    context.querySql = source.sql;
    context.queryValues = source.values;
    TdlExport dialog(context, parent);
    dialog.exec();
}
