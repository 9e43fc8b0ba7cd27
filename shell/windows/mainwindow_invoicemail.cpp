// The print preview's "Factuur via e-mail versturen": the template selector for e-mail, whose
// choice mails the sales document to its own contact with the saved pages and, when "E-factuur
// meesturen" is on and the customer can receive one, the e-invoice beside them.

#include "shell/windows/mainwindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include "data/administration.h"
#include "data/dm.h"
#include "documents/factuur.h"
#include "documents/ublexport.h"
#include "documents/ublseller.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "reports/previewhook.h"
#include "reports/printpipeline.h"
#include "reports/windows/templateselector.h"

namespace {

constexpr int kEmailKind = 4;

// The document's e-invoice written beside its pages, or empty. A document that is no sales
// invoice or credit note has none, silently; an invoice its customer can't receive as an
// e-invoice is told, naming what is missing, and goes without one.
QString EInvoiceBeside(Tdm& dm, const TAdministration& admin, const ReportMailRequest& request)
{
    TDatabase& db = *dm.Database();
    FactuurSetup setup = ReadFactuurSetup(OvraIni(), DataFolder());
    setup.vatInclusive = admin.VatInclusive();
    UblExporter exporter(db, setup, SellerOfProfile(db, admin.Name()));
    // The e-invoice carries the very PDF the message does, else the document printed anew.
    DocumentPrintBatch printing(dm);
    const QString pagesFile = request.firstPage;
    exporter.AttachPdf([&printing, pagesFile](int documentId, QByteArray* pdf, QString* error) {
        QFile file(pagesFile);
        if (pagesFile.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) && file.open(QIODevice::ReadOnly)) {
            *pdf = file.readAll();
            return true;
        }
        return printing.Pdf(documentId, pdf, error);
    });
    UblDocument ubl;
    QStringList missing;
    QString error;
    if (!exporter.Read(request.documentId, &ubl, &missing, &error))
        return {};
    if (!missing.isEmpty()) {
        ShowNotice(Translate(NL("De e-factuur gaat niet mee:")) + QLatin1Char('\n') + missing.join(QLatin1Char('\n')),
                   false);
        return {};
    }
    QString written;
    if (!exporter.ExportInto(request.documentId, QFileInfo(request.firstPage).absolutePath(), &written, &error)) {
        ShowNotice(error, false);
        return {};
    }
    return written;
}

} // namespace

void TfrmMain::MailDocument(const ReportMailRequest& request)
{
    if (!m_admin || m_admin->Status() != asOpen || !m_dm->Database())
        return;
    if (request.contactId <= 0) {
        ShowNotice(NL("Het contact van dit document werd niet gevonden."));
        return;
    }
    m_mailedDocumentContact = request.contactId;
    m_mailedDocumentExtras.clear();
    const auto reset = qScopeGuard([this] {
        m_mailedDocumentContact = 0;
        m_mailedDocumentExtras.clear();
    });
    if (request.withEInvoice) {
        const QString eInvoice = EInvoiceBeside(*m_dm, *m_admin, request);
        if (!eInvoice.isEmpty())
            m_mailedDocumentExtras << eInvoice;
    }
    ChooseTemplate(kEmailKind, 1, true, nullptr, Translate(NL("E-mail sjablonen.")), request.firstPage);
}
