// The e-invoices of the documents module: "E-factuur opslaan" and "E-factuur inlezen".

#include "shell/windows/mainwindow.h"
#include "shell/windows/mainwindow_documents.h"

#include <QFileDialog>

#include "data/administration.h"
#include "data/columnops.h"
#include "data/fielddefs.h"
#include "data/fieldkinds.h"
#include "data/tabletemplate.h"
#include "data/dm.h"
#include "data/engine/connection.h"
#include "data/engine/schema.h"
#include "data/recordrules.h"
#include "data/engine/engine_rows.h"
#include "data/engine/table.h"
#include "data/profiles.h"
#include "documents/factuur.h"
#include "documents/ublexport.h"
#include "documents/ublimport.h"
#include "documents/ublseller.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/textfile.h"
#include "foundation/textutil.h"
#include "reports/printpipeline.h"
#include "shell/windows/explorer.h"
#include "shell/windows/explorergrid.h"

namespace {

// Both texts are the captions the two commands are found by in the file menu.
const QString kSaveItem = QStringLiteral("E-factuur opslaan");
const QString kReadItem = QStringLiteral("E-factuur inlezen");

// Buyers without a Belgian enterprise number are reached through a Peppol identifier kept on
// the contact card: its column is made the first time e-invoices are saved.
void EnsurePeppolColumn(Tdm* dm)
{
    TDatabase* db = dm->Database();
    if (!db)
        return;
    // A case-insensitive match means an existing column in any case counts, so the column is never
    // added twice.
    for (const QString& column : TableColumnNames(*db, QStringLiteral("Adressen")))
        if (column.compare(kPeppolIdColumn, Qt::CaseInsensitive) == 0)
            return;
    // Added as the designer adds a text field, but the user's contact list layout stays.
    const QString table = QStringLiteral("Adressen");
    const QString folder = dm->AdministrationFolder();
    // If AddColumn fails, the function stops before the definition file is touched, so the file
    // never gains a line for a column that is not in the table.
    if (!AddColumn(table, kPeppolIdColumn, true, folder, dtText, 60, fkPlainText))
        return;
    const QString datFile = FieldDefinitionFile(folder, table);
    QStringList lines;
    // The definition line is appended with the same name, type, size and kind as the column. If
    // the file does not load, the column stays without a line.
    if (LoadDefinitionLines(datFile, &lines, false)) {
        FieldDefinition def;
        def.name = kPeppolIdColumn;
        def.dataType = dtText;
        def.size = 60;
        def.kind = fkPlainText;
        lines.append(def.Line());
        SaveTextLines(datFile, lines);
    }
}

} // namespace

void TfrmMain::ConnectEInvoiceCommands()
{
    // Each dialog callback is set only when empty, so callbacks assigned earlier are kept.
    if (!chooseEInvoiceFolder)
        chooseEInvoiceFolder = [this] {
            return QFileDialog::getExistingDirectory(this, Translate(NL("Map voor de e-facturen")), QDir::homePath());
        };
    if (!chooseEInvoiceFiles)
        chooseEInvoiceFiles = [this] {
            return QFileDialog::getOpenFileNames(this, Translate(NL("E-facturen inlezen")), QDir::homePath(),
                                                 Translate(NL("E-facturen")) + QStringLiteral(" (*.xml)"));
        };
    if (QAction* item = FindMenuAction(m_popFile, kSaveItem))
        connect(item, &QAction::triggered, this, &TfrmMain::SaveEInvoices);
    if (QAction* item = FindMenuAction(m_popFile, kReadItem))
        connect(item, &QAction::triggered, this, &TfrmMain::ReadEInvoices);
}

// None or one marked row gives just the current document. All-selected walks the whole table.
// Several marked rows are visited by record number. The bookmark and DisableControls keep the
// visible position and grid still while the cursor moves.
QList<int> TfrmMain::EInvoiceDocuments()
{
    TTable* headers = m_dm->TabFact;
    QList<int> ids;
    if (!headers || !headers->Active() || headers->IsEmpty())
        return ids;
    const auto current = [headers] { return headers->FieldByName(QStringLiteral("F_ID"))->AsInteger(); };
    TDBGridwListX* grid = m_explorerWidget ? m_explorerWidget->Grid() : nullptr;
    const bool all = grid && grid->AllSelected();
    const QList<int> marked = grid ? grid->MarkedRows() : QList<int>();
    if (!all && marked.size() <= 1)
        return {current()};
    const TBookmark back = headers->GetBookmark();
    headers->DisableControls();
    if (all) {
        // Stops when First or Next reports no record, or at Eof, so an empty move never appends.
        for (bool more = headers->First(); more && !headers->Eof(); more = headers->Next())
            ids.append(current());
    } else {
        for (int row : marked)
            if (headers->SetRecNo(row + 1))
                ids.append(current());
    }
    headers->GotoBookmark(back);
    headers->EnableControls();
    return ids;
}

int TfrmMain::SaveEInvoices()
{
    // Returns the number of files written; 0 for every early stop, including a cancelled folder
    // choice.
    if (m_module != 7 || !m_documents || !m_dm->Database())
        return 0;
    if (auto& save = m_dm->Rules().Hooks().saveEditedDocument)
        save();
    const QList<int> ids = EInvoiceDocuments();
    if (ids.isEmpty()) {
        ShowNotice(NL("Geen document geselecteerd."));
        return 0;
    }
    const QString folder = chooseEInvoiceFolder();
    if (folder.isEmpty())
        return 0;
    // Made before the export, so the exporter can read the Peppol column on every contact.
    EnsurePeppolColumn(m_dm);
    FactuurSetup setup = ReadFactuurSetup(OvraIni(), DataFolder());
    // The engine's VAT-inclusive state overrides the one read from the ini.
    setup.vatInclusive = m_documents->factuur->VatInclusive();
    TDatabase& db = *m_dm->Database();
    UblExporter exporter(db, setup, SellerOfProfile(db, m_admin ? m_admin->Name() : QString()));
    DocumentPrintBatch printing(*m_dm);
    // printing is captured by reference, which holds because both it and exporter live until this
    // function returns.
    exporter.AttachPdf([&printing](int documentId, QByteArray* pdf, QString* error) {
        return printing.Pdf(documentId, pdf, error);
    });
    QStringList errors;
    const QStringList written = ExportUblFiles(exporter, ids, folder, &errors);
    // For example, 3 files written to a folder give a first line with "3" and the folder's native
    // path, followed by one line per error.
    QStringList lines{FillPlaceholders(Translate(NL("%s e-facturen opgeslagen in %s.")),
                                       {QString::number(written.size()), QDir::toNativeSeparators(folder)})};
    lines.append(errors);
    ShowNotice(lines.join(QLatin1Char('\n')), false);
    return int(written.size());
}

// Returns the number of documents imported. It stops without the engine, without the document or
// contacts table, or when no file is chosen.
int TfrmMain::ReadEInvoices()
{
    if (m_module != 7 || !m_documents || !m_dm->TabFact || !m_dm->tabContacts)
        return 0;
    if (auto& save = m_dm->Rules().Hooks().saveEditedDocument)
        save();
    const QStringList files = chooseEInvoiceFiles();
    if (files.isEmpty())
        return 0;
    FactuurSetup setup = ReadFactuurSetup(OvraIni(), DataFolder());
    setup.vatInclusive = m_documents->factuur->VatInclusive();
    QStringList errors;
    const QList<UblImport> imported = ImportUblFiles(*m_dm->TabFact, *m_dm->tabContacts, setup, files, &errors);
    ShowNotice(ImportSummary(imported, errors), false);
    return int(imported.size());
}
