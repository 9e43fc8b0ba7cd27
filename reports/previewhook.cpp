/*
 * Keeps one preview handler and one mail handler for the whole program in function-local statics,
 * made on first use. The setters replace them, and the calls forward only when something is
 * registered.
 */
#include "reports/previewhook.h"

namespace {
ReportPreviewHandler& Handler()
{
    static ReportPreviewHandler handler;
    return handler;
}

ReportMailHandler& MailHandler()
{
    static ReportMailHandler handler;
    return handler;
}
} // namespace

void SetReportPreviewHandler(ReportPreviewHandler handler)
{
    Handler() = std::move(handler);
}

bool HasReportPreview()
{
    return bool(Handler());
}

bool OpenReportPreview(const ReportPreviewRequest& request)
{
    if (!Handler())
        return false;
    Handler()(request);
    return true;
}

void SetReportMailHandler(ReportMailHandler handler)
{
    MailHandler() = std::move(handler);
}

bool HasReportMailHandler()
{
    return bool(MailHandler());
}

// Does nothing when no mail handler is registered.
void MailReport(const ReportMailRequest& request)
{
    if (MailHandler())
        MailHandler()(request);
}
