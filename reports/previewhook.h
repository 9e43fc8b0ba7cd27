#pragma once

#include <QString>

#include <functional>
#include <memory>

struct ReportDocument;

// A sales document the preview can mail: whose it is and where its pages are saved for the
// message (the folder is made when missing).
struct ReportMailOffer
{
    int documentId = 0;        // 0: the preview offers no e-mail
    qint64 contactId = 0;
    QString folder;
    QString baseName;          // without extension; later pages get "_1", "_2", ...
};

// What a print preview needs besides the pages: its caption, the name "PDF" suggests, and what
// follows a real print (pages that reached a printer or a PDF file, never a mere look).
struct ReportPreviewRequest
{
    std::shared_ptr<const ReportDocument> document;
    QString title;
    QString pdfBaseName;
    std::function<void()> afterRealPrint;
    ReportMailOffer mail;
    // A saved template previewed from the designer: where "Snapshot" saves its picture. Empty
    // hides the button.
    QString snapshotFile;
};

// The preview window registers itself here, so the window-free print pipeline can offer a
// preview without linking windows.
using ReportPreviewHandler = std::function<void(const ReportPreviewRequest&)>;
void SetReportPreviewHandler(ReportPreviewHandler handler);
bool HasReportPreview();
// False when no preview window is registered.
bool OpenReportPreview(const ReportPreviewRequest& request);

// What the preview hands over once a document's pages are saved: the first page's file (its
// later pages lie beside it), and whether its e-invoice goes with it.
struct ReportMailRequest
{
    int documentId = 0;
    qint64 contactId = 0;
    QString firstPage;
    bool withEInvoice = false;
};
// Whoever sends mail registers here, so the preview links no mailing code.
using ReportMailHandler = std::function<void(const ReportMailRequest&)>;
void SetReportMailHandler(ReportMailHandler handler);
bool HasReportMailHandler();
void MailReport(const ReportMailRequest& request);
