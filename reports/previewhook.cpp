#include "reports/previewhook.h"

namespace {
ReportPreviewHandler& Handler()
{
    static ReportPreviewHandler handler;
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
