// The lists over documents from the Extra menu: "Documenten" (contacts and documents), "Te
// bestellen..." (products), and in the documents module the period summary "Overzicht" and
// "Facturatiejaren", and "Omzetgrafiek" while sales invoices are listed. A double-click in a
// list opens the row's document or product in its module; "Afdrukken" prints the open list.
// On a sales invoice, the line menu's "Leveringsbons toevoegen..." lists the contact's open
// delivery notes, whose "toevoegen" and "alles toevoegen" put them on the invoice.

#include "shell/windows/mainwindow.h"

#include <QAction>
#include <QMenu>

#include "data/administration.h"
#include "data/dm.h"
#include "data/recordrules.h"
#include "data/engine/connection.h"
#include "data/engine/field.h"
#include "data/engine/table.h"
#include "data/documentbinder.h"
#include "documents/documentheader.h"
#include "documents/factuur.h"
#include "documents/windows/documentpage.h"
#include "documents/windows/invdocs.h"
#include "documents/windows/invoicesummary.h"
#include "documents/windows/invoiceyearsdialog.h"
#include "documents/windows/turnoverdialog.h"
#include "reports/previewhook.h"
#include "reports/printpipeline.h"
#include "reports/windows/printcommands.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/translate.h"
#include "shell/features.h"
#include "shell/windows/mainwindow_documents.h"
#include "shell/windows/mainwindow_export.h"
#include "shell/ziparchive.h"

#include <QDir>

namespace {

// The open list of the list window with the chosen template, previewed when a preview exists.
void PrintOpenList(Tdm& dm, QWidget* parent, const QString& templateName, int listNumber)
{
    PrintRequest request;
    request.templateName = templateName;
    request.listNumber = listNumber;
    request.kind = tkReport;
    request.preview = HasReportPreview();
    DialogPrintSession session(parent);
    PrintEnvironment environment;
    environment.printPages = session.Pages();
    environment.previewTitle = ListTitle(listNumber);
    PrintWithTemplate(dm, request, environment);
    QString error;
    if (!session.Finish(&error))
        ShowNotice(error, false);
}

// The open delivery notes of the current sales invoice's contact, "toevoegen" and "alles
// toevoegen" putting them on that invoice, which is then shown again with its new lines.
void GatherDeliveryNotes(Tdm& dm, TDocumentParts& parts, QWidget* parent)
{
    TTable* documents = dm.TabFact;
    if (!documents->Active() || documents->IsEmpty()
        || documents->FieldByName(QStringLiteral("F_TYPE"))->AsInteger() != DT_SALESINVOICE)
        return;
    // The typed lines are saved first: the notes' lines come after them.
    if (auto& save = dm.Rules().Hooks().saveEditedDocument)
        save();
    if (parts.factuur->State() == TFactuur::Edit)
        return; // the save was refused; the user was told
    TdlInvDocs::Options options;
    options.listNumber = 178;
    options.invoiceId = documents->FieldByName(QStringLiteral("F_ID"))->AsInteger();
    options.contact = documents->FieldByName(QStringLiteral("F_CID"))->AsLargeInt();
    options.contactName =
        dm.Database()->Scalar(QStringLiteral("SELECT ComName FROM Adressen WHERE nummer = ?"), {options.contact}).toString();
    TdlInvDocs list(dm, options, parent);
    list.printList = [&dm, &list](const QString& templateName, int number) {
        PrintOpenList(dm, &list, templateName, number);
    };
    list.deliveryNotesAdded = [&dm, &parts] {
        // The invoice's new lines and totals were written: read and show them.
        dm.TabFact->Refresh();
        parts.binder->ShowCurrent();
    };
    list.exec();
}

} // namespace

void TfrmMain::ConnectDocumentListCommands()
{
    if (QAction* item = FindMenuActionOf(m_popExtra, QStringLiteral("Documenten"), 17))
        connect(item, &QAction::triggered, this, [this] { ShowDocumentList(70); });
    if (QAction* item = FindMenuActionOf(m_popExtra, QStringLiteral("Te bestellen..."), 6))
        connect(item, &QAction::triggered, this, [this] { ShowDocumentList(16); });
    if (QAction* item = FindMenuActionOf(m_popExtra, QStringLiteral("Overzicht"), 7)) {
        connect(item, &QAction::triggered, this, [this] {
            if (!m_admin || m_admin->Status() != asOpen || !IsFeatureAvailable(TFeature::DocumentLists))
                return;
            TdlInvoiceSummary summary(*m_dm->Database(), m_dm->AdministrationFolder(), m_dm->DataFolder(), this);
            summary.exec();
        });
    }
    if (QAction* item = FindMenuActionOf(m_popExtra, QStringLiteral("Facturatiejaren"), 7)) {
        connect(item, &QAction::triggered, this, [this] {
            if (!m_admin || m_admin->Status() != asOpen || !IsFeatureAvailable(TFeature::InvoiceYears))
                return;
            YearMove move;
            move.administrationFolder = m_dm->AdministrationFolder();
            move.backupFolder = ProgramFolder() + QStringLiteral("backup/") + m_admin->Name() + QLatin1Char('/');
            move.currentYear = QDate::currentDate().year();
            move.zip = [](const QString& archive, const QString& folder, QString*) {
                return ZipFiles(false, archive, QDir(folder).filePath(QStringLiteral("*.*")), false, QString());
            };
            TdlInvoiceYears dialog(*m_dm->Database(), move, this);
            dialog.exec();
            // The documents of a hidden or restored year came or went on the connection.
            m_dm->TabFact->Refresh();
        });
    }
    if (QAction* turnover = FindMenuActionOf(m_popExtra, QStringLiteral("Omzetgrafiek"), 7)) {
        connect(turnover, &QAction::triggered, this, [this] {
            if (!m_admin || m_admin->Status() != asOpen || !IsFeatureAvailable(TFeature::TurnoverGraph))
                return;
            TdlOmzet dialog(*m_dm->Database(), m_dm->AdministrationFolder(), m_dm->DataFolder(), this);
            dialog.exec();
        });
        // Turnover is that of the sales invoices: only while they are listed.
        connect(m_popExtra, &QMenu::aboutToShow, this, [this, turnover] {
            turnover->setEnabled(IsFeatureAvailable(TFeature::TurnoverGraph) && m_module == 7 && m_documents
                                 && m_documents->listedKind == DT_SALESINVOICE);
        });
    }
    if (m_documentPage) {
        QMenu* lines = m_documentPage->PopupMenu();
        auto* gather = new QAction(Translate(NL("Leveringsbons toevoegen...")), lines);
        gather->setObjectName(QStringLiteral("mnuLeveringsbonsToevoegen"));
        lines->addAction(gather);
        connect(gather, &QAction::triggered, this, [this] {
            if (m_admin && m_admin->Status() == asOpen && IsFeatureAvailable(TFeature::DocumentLists) && m_module == 7
                && m_documents)
                GatherDeliveryNotes(*m_dm, *m_documents, this);
        });
        // Delivery notes go on sales invoices only.
        connect(lines, &QMenu::aboutToShow, this, [this, gather] {
            gather->setVisible(IsFeatureAvailable(TFeature::DocumentLists) && m_module == 7 && m_documents
                               && m_documents->listedKind == DT_SALESINVOICE);
        });
    }
}

void TfrmMain::ShowDocumentList(int listNumber)
{
    if (!m_admin || m_admin->Status() != asOpen || !IsFeatureAvailable(TFeature::DocumentLists))
        return;
    TdlInvDocs::Options options;
    options.listNumber = listNumber;
    // The contact of the list: the current contact, or the current document's.
    if (m_module == 1 && m_dm->tabContacts->Active() && !m_dm->tabContacts->IsEmpty()) {
        options.contact = m_dm->tabContacts->Field(0)->AsLargeInt();
        options.contactName = m_dm->tabContacts->FieldByName(QStringLiteral("ComName"))->AsString();
    } else if (m_module == 7 && m_dm->TabFact->Active() && !m_dm->TabFact->IsEmpty()) {
        options.contact = m_dm->TabFact->FieldByName(QStringLiteral("F_CID"))->AsLargeInt();
        options.contactName = m_dm->Database()
                                  ->Scalar(QStringLiteral("SELECT ComName FROM Adressen WHERE nummer = ?"), {options.contact})
                                  .toString();
    }
    if (options.contact <= 0 && listNumber != 16)
        options.listNumber = 90; // all contacts in detail
    TdlInvDocs list(*m_dm, options, this);
    list.openDocument = [this, &list](qint64 documentId) {
        list.accept();
        OpenListedDocument(documentId);
    };
    list.printList = [this, &list](const QString& templateName, int number) {
        PrintOpenList(*m_dm, &list, templateName, number);
    };
    list.openProduct = [this, &list](qint64 productId) {
        list.accept();
        SwitchModule(6, 1, productId);
    };
    if (IsFeatureAvailable(TFeature::Export))
        list.SetListExport([this, &list](TQuery& query) { ShowListExportDialog(*this, query, &list); });
    list.exec();
}

void TfrmMain::OpenListedDocument(qint64 documentId)
{
    const QVariant type = m_dm->Database()->Scalar(QStringLiteral("SELECT F_TYPE FROM factuur WHERE F_ID = ?"), {documentId});
    if (!type.isValid() || type.isNull())
        return;
    SwitchModule(7, type.toInt(), documentId);
}
