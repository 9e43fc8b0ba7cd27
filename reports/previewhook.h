#pragma once

#include <QString>

#include <functional>
#include <memory>

struct ReportDocument;

// What a print preview needs besides the pages: its caption, the name "PDF" suggests, and what
// follows a real print (pages that reached a printer or a PDF file, never a mere look).
struct ReportPreviewRequest
{
    std::shared_ptr<const ReportDocument> document;
    QString title;
    QString pdfBaseName;
    std::function<void()> afterRealPrint;
};

// The preview window registers itself here, so the window-free print pipeline can offer a
// preview without linking windows.
using ReportPreviewHandler = std::function<void(const ReportPreviewRequest&)>;
void SetReportPreviewHandler(ReportPreviewHandler handler);
bool HasReportPreview();
// False when no preview window is registered.
bool OpenReportPreview(const ReportPreviewRequest& request);
