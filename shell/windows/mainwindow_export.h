#pragma once

#include <functional>

class QWidget;
class TQuery;
class TfrmMain;
class TdlExport;

// File > "&Exporteren" in the contacts and products modules: the export dialog over the
// module's table, its active selection and its current record.
void InstallExportCommand(TfrmMain& window);
// Shows the dialog for the window's current module; false when the module has nothing to
// export. Before the dialog runs, shown (when set) gets it, so tests can drive it.
bool ShowExportDialog(TfrmMain& window, const std::function<void(TdlExport&)>& shown = {});
// The document list's "Exporteren": the dialog in query mode over the list's own query, its
// fields and current row; no sorting and no "export +".
void ShowListExportDialog(TfrmMain& window, TQuery& list, QWidget* parent);
