// The template selector's side of the main window: the print actions of the list, label and
// agenda templates, and what the selector asks of the window (the record posted, the
// administration's admin.ini, the sort fields of the module's data set).

#include "shell/windows/mainwindow.h"

#include <QPointer>

#include "data/administration.h"
#include "data/dm.h"
#include "data/engine/field.h"
#include "data/engine/table.h"
#include "foundation/messages.h"
#include "foundation/translate.h"
#include "reports/previewhook.h"
#include "reports/printpipeline.h"
#include "reports/windows/printcommands.h"
#include "reports/windows/templateselector.h"
#include "shell/windows/columnpicklist.h"
#include "shell/windows/explorer.h"
#include "shell/windows/explorergrid.h"

namespace {

// The table that the print actions work on: contacts for module 1 and products for module 6. It is
// nullptr for any other module, or when there is no dm.
TTable* ModuleTable(Tdm* dm, int module)
{
    if (!dm)
        return nullptr;
    return module == 1 ? dm->tabContacts : module == 6 ? dm->tabProducts : nullptr;
}

} // namespace

void TfrmMain::ConnectTemplateSelector()
{
    // The newest main window answers; one that is gone answers nothing.
    const QPointer<TfrmMain> self(this);
    // Each of the three template kinds gets the same action. The QPointer makes a call that
    // arrives after the window is destroyed do nothing.
    for (int kind : {tkReport, tkLabels, tkAgenda}) {
        SetTemplateAction(kind, [self](const TemplateChoice& choice) {
            if (self)
                self->PrintChosenTemplate(choice);
        });
    }
    // The selector asks for its context on each use, and the first argument is ignored.
    // CheckBrowseMode runs first, so a pending edit is posted before any template reads the
    // record.
    SetTemplateSelectorContext([self](int, int listNumber) {
        TemplateSelectorContext context;
        if (!self || !self->m_dm)
            return context;
        if (self->m_dataSource && self->m_dataSource->DataSet())
            self->m_dataSource->DataSet()->CheckBrowseMode();
        context.adminIni = self->m_dm->AdministrationFolder() + QStringLiteral("admin.ini");
        // List 7 gets the listed document kind as its suffix; for example, kind 2 gives "2".
        if (listNumber == 7)
            context.documentTypeSuffix = QString::number(self->ListedDocumentKind());
        context.designerActive = self->m_module == 3;
        TTable* table = ModuleTable(self->m_dm, self->m_module);
        if (table && table->Active()) {
            for (const TPickEntry& entry : SortColumnEntries(*table))
                context.sortFields.append({entry.text, entry.data.toString()});
            // The stored sort column is a field position. It is -1 without an administration, and
            // any position outside 0 to FieldCount-1 leaves sortColumn unset.
            const int position = self->m_admin ? self->m_admin->SortColumn(self->m_module) : -1;
            if (position >= 0 && position < table->FieldCount())
                context.sortColumn = table->Field(position)->FieldName();
        }
        return context;
    });
}

// Builds which records a print covers: every record when the explorer selects all, otherwise the
// ids of the marked rows. It gives an empty scope when the module has no table.
PrintScope TfrmMain::CurrentPrintScope()
{
    PrintScope scope;
    TTable* table = ModuleTable(m_dm, m_module);
    if (!table)
        return scope;
    scope.allRecords = m_explorerWidget->AllSelected();
    // Any module other than 1 takes the product list; only modules 1 and 6 get this far, because
    // only they have a table.
    scope.activeList = m_module == 1 ? m_dm->activeContactList : m_dm->activeProductList;
    if (!scope.allRecords) {
        QList<int> rows = m_explorerWidget->Grid()->MarkedRows();
        // One marked row or none falls back to the current record. RecNo counts from 1, so record
        // 5 becomes row 4.
        if (rows.size() <= 1)
            rows = {table->RecNo() - 1};
        for (int row : rows) {
            // Column 0 of each row is read as the id. Rows with an invalid or null id are skipped,
            // so selected can be shorter than rows.
            const QVariant id = table->StoredValueAt(row, 0);
            if (id.isValid() && !id.isNull())
                scope.selected.append(id.toLongLong());
        }
    }
    return scope;
}

void TfrmMain::PrintChosenTemplate(const TemplateChoice& choice)
{
    TTable* table = ModuleTable(m_dm, m_module);
    // Nothing is printed for a module without a table, or for a table that is closed or empty.
    if (!table || !table->Active() || table->IsEmpty())
        return;
    PrintRequest request;
    request.templateName = choice.name;
    request.kind = choice.kind;
    // Only modules 1 and 6 pass the check above, so every module other than 1 maps to list 6.
    request.listNumber = m_module == 1 ? 1 : 6;
    request.copies = choice.copies;
    request.blankLabels = choice.blankLabels;
    request.sortColumn = choice.sortColumn;
    // A preview is asked for only when the choice wants one and a report preview is available.
    request.preview = choice.preview && HasReportPreview();
    request.scope = CurrentPrintScope();
    DialogPrintSession session(this);
    PrintEnvironment environment;
    environment.printPages = session.Pages();
    environment.previewTitle = Translate(choice.kind == tkLabels ? NL("Etiketten")
                                         : choice.kind == tkAgenda ? NL("Agendas")
                                                                   : NL("Lijsten en Enveloppen"));
    PrintWithTemplate(*m_dm, request, environment);
    QString error;
    // The session is finished after printing, and its error text is shown only when finishing
    // fails.
    if (!session.Finish(&error))
        ShowNotice(error, false);
}
