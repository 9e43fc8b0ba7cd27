// The main window's side of printing: "Afdrukken" and "Afdrukvoorbeeld" of the sales
// documents, and "Lijsten en Enveloppen", "Etiketten" and "Agendas" of contacts and products,
// all through the one print pipeline.

#include "shell/windows/mainwindow.h"

#include <QAction>
#include <QMenu>

#include "data/administration.h"
#include "data/dm.h"
#include "data/engine/field.h"
#include "data/engine/table.h"
#include "data/modules.h"
#include "documents/factuur.h"
#include "foundation/messages.h"
#include "foundation/textutil.h"
#include "reports/previewhook.h"
#include "reports/printpipeline.h"
#include "reports/windows/printcommands.h"
#include "reports/windows/templateselector.h"
#include "shell/windows/explorer.h"
#include "shell/windows/explorergrid.h"
#include "shell/windows/mainwindow_documents.h"

namespace {

// The identifiers (first column) of the rows of a table, in the order given.
QList<qint64> IdsOfRows(TTable* table, const QList<int>& rows)
{
    // Wires the File menu's print items to the main window and turns the explorer's selection into
    // the records to print. In module 7, PrintCurrentDocuments saves edited lines, collects ids
    // through CoveredDocumentIds and hands them to PrintSalesDocuments inside a
    // DialogPrintSession. For lists, labels and agendas of modules 1 and 6, PrintModuleList counts
    // the covered records and opens the template selector, whose own action prints. Both refuse to
    // start while m_previewOpen is set.
    QList<qint64> ids;
    for (int row : rows) {
        const QVariant id = table->StoredValueAt(row, 0);
        // Invalid or null ids are skipped, so the result can be shorter than rows.
        if (id.isValid() && !id.isNull())
            ids.append(id.toLongLong());
    }
    return ids;
}

QList<int> AllRows(TTable* table)
{
    // Row indexes 0 to RecordCount minus one; three records give 0, 1, 2.
    QList<int> rows;
    const int count = table->RecordCount();
    for (int row = 0; row < count; ++row)
        rows.append(row);
    return rows;
}

} // namespace

void TfrmMain::ConnectPrintCommands()
{
    // A caption not found in the menu leaves that command unconnected.
    if (QAction* print = FindMenuActionOf(m_popFile, QStringLiteral("Afdrukken"), 7))
        connect(print, &QAction::triggered, this, [this] { PrintCurrentDocuments(false); });
    // The shared command prints only in module 7 and does nothing elsewhere.
    connect(Command("actAfdrukken"), &QAction::triggered, this, [this] {
        if (m_module == 7)
            PrintCurrentDocuments(false);
    });
    if (QAction* preview = FindMenuActionOf(m_popFile, QStringLiteral("Afdrukvoorbeeld"), 7)) {
        connect(preview, &QAction::triggered, this, [this] { PrintCurrentDocuments(true); });
        // Offered only once a preview window exists.
        connect(m_popFile, &QMenu::aboutToShow, preview, [preview] {
            // The handler only hides the item; nothing here shows it again.
            if (!HasReportPreview())
                preview->setVisible(false);
        });
    }
    const struct
    {
        const char* caption;
        int modules;
        int kind;
    } lists[] = {
        {"Lijsten en Enveloppen", 169, tkReport},
        {"Etiketten", 16, tkLabels},
        {"Agendas", 1, tkAgenda},
    };
    for (const auto& list : lists) {
        if (QAction* action = FindMenuActionOf(m_popFile, QString::fromUtf8(list.caption), list.modules)) {
            // The kind is copied into each lambda, so every action keeps its own template kind
            // after the loop ends.
            const int kind = list.kind;
            connect(action, &QAction::triggered, this, [this, kind] { PrintModuleList(kind); });
        }
    }
    ConnectTemplateSelector();
}

QList<int> TfrmMain::CoveredDocumentIds() const
{
    TTable* table = m_dm ? m_dm->TabFact : nullptr;
    if (!table || !table->Active() || table->IsEmpty())
        return {};
    QList<int> rows;
    // Select-all covers every row and two or more marked rows cover those; otherwise only the
    // current record's F_ID is printed.
    if (m_explorerWidget->AllSelected())
        rows = AllRows(table);
    else if (m_explorerWidget->Grid()->MarkedRows().size() > 1)
        rows = m_explorerWidget->Grid()->MarkedRows();
    QList<int> ids;
    if (rows.isEmpty()) {
        ids.append(table->FieldByName(QStringLiteral("F_ID"))->AsInteger());
        return ids;
    }
    for (qint64 id : IdsOfRows(table, rows))
        ids.append(int(id));
    return ids;
}

void TfrmMain::PrintCurrentDocuments(bool preview)
{
    if (m_module != 7 || !m_dm || !m_documents || (preview && !HasReportPreview()))
        return;
    if (m_previewOpen) {
        ShowNotice(NL("Er is printvoorbeeld open. Sluit dit eerst om verder te gaan."));
        return;
    }
    // Lines being edited are saved first, so what prints is what is stored.
    if (m_documents->factuur->State() == TFactuur::Edit && !m_documents->factuur->SaveLines())
        return;
    QList<int> ids = CoveredDocumentIds();
    if (ids.isEmpty()) {
        ShowNotice(NL("Er is niets geselecteerd!"));
        return;
    }
    // One preview at a time: the current document.
    if (preview)
        ids = {ids.first()};
    const int kind = ListedDocumentKind();
    DialogPrintSession session(this);
    PrintEnvironment environment;
    environment.printPages = session.Pages();
    // The module's plural wins; the document kind's translated plural is used only when there is
    // no module.
    const QString plural = m_admin && m_admin->Module() ? m_admin->Module()->Plural() : Translate(DocumentKindPlural(kind));
    // The preview says "Afdrukvoorbeeld" itself; its caption names what is shown.
    environment.previewTitle = plural;
    PrintSalesDocuments(*m_dm, ids, kind, preview, environment, plural);
    QString error;
    // The session reports its error only after printing, as a notice.
    if (!session.Finish(&error))
        ShowNotice(error, false);
}

void TfrmMain::PrintModuleList(int kind)
{
    if ((m_module != 1 && m_module != 6) || !m_dm)
        return;
    if (m_dataSource && m_dataSource->DataSet())
        m_dataSource->DataSet()->CheckBrowseMode();
    if (m_previewOpen) {
        ShowNotice(NL("Er is printvoorbeeld open. Sluit dit eerst om verder te gaan."));
        return;
    }
    TTable* table = m_module == 1 ? m_dm->tabContacts : m_dm->tabProducts;
    if (!table || !table->Active() || table->IsEmpty()) {
        ShowNotice(NL("Er is niets geselecteerd!"));
        return;
    }
    const QString plural = m_admin && m_admin->Module() ? m_admin->Module()->Plural() : QString();
    int covered = table->RecordCount();
    // Select-all counts every record. Otherwise the marked rows count, and with one or none the
    // user chooses: the first answer selects all, the other keeps one record, closing cancels.
    // With 40 records and 1 marked, the first answer gives 40.
    if (!m_explorerWidget->AllSelected()) {
        covered = int(m_explorerWidget->Grid()->MarkedRows().size());
        if (covered <= 1) {
            const int answer = Ask(FillPlaceholders(
                Translate(NL("Er is maar een record geselecteerd, wilt u lijst afdrukken van alle %s?")), {plural}), false);
            if (answer == AskClosed)
                return;
            covered = 1;
            if (answer == AskFirst) {
                m_explorerWidget->SelectAll();
                covered = table->RecordCount();
            }
        }
    }
    // The %s and %d placeholders receive the plural and the covered count.
    const QString caption = kind == tkLabels ? NL("Etiketten sjablonen. Aantal geselecteerde %s is: <%d>")
                            : kind == tkAgenda ? NL("Agendas lijsten. Aantal geselecteerde %s: <%d>")
                                               : NL("Lijsten sjablonen. Aantal geselecteerde %s: <%d>");
    // The selector's action prints (PrintChosenTemplate).
    ChooseTemplate(kind, m_module == 1 ? 1 : 6, true, nullptr,
                   FillPlaceholders(Translate(caption), {plural, QString::number(covered)}));
}
