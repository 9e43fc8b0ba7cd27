#pragma once

#include "reports/previewhook.h"
#include "reports/reportpaint.h"

#include <QPrinter>
#include <QStyle>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QScrollArea;
class QToolBar;
class TPreviewPage;

// The print preview ("Afdrukvoorbeeld"): one page at a time, painted when shown. Pages go to
// a printer through the print dialog or to a PDF file; either counts as a real print.
class TMyPreview : public QWidget
{
    Q_OBJECT

public:
    explicit TMyPreview(const ReportPreviewRequest& request, QWidget* parent = nullptr);
    ~TMyPreview() override;

    int CurrentPage() const { return m_page; } // from 0
    int PageCount() const;
    int ZoomPercent() const;

    void ShowPage(int page);
    void FirstPage() { ShowPage(0); }
    void PreviousPage() { ShowPage(m_page - 1); }
    void NextPage() { ShowPage(m_page + 1); }
    void LastPage() { ShowPage(PageCount() - 1); }
    void ZoomIn();
    void ZoomOut();

    // Every page on the printer, then the request's follow-up. False (told) when refused.
    bool PrintOn(QPrinter* printer);
    // Every page into the file, then the request's follow-up. False (told) when not written.
    bool SaveAsPdf(const QString& path);

    // "Snapshot": the first page's picture where the request says. False (told) when not written.
    bool SaveSnapshot();

    // The name "PDF" offers: the request's base name (else the caption) in the documents folder.
    QString SuggestedPdfPath() const;

    QAction* Action(const QString& objectName) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildWindow();
    QAction* AddAction(const QString& name, const QString& dutch, QStyle::StandardPixmap icon,
                       std::function<void()> onTrigger);
    void SetZoomIndex(int index);
    void UpdateState();
    void ChoosePdfFile();
    void PrintWithDialog();
    void PrinterSettings();
    void AfterRealPrint();
    void MailDocument();

    ReportPreviewRequest m_request;
    std::unique_ptr<ReportPainter> m_painter;
    QPrinter m_printer;
    QToolBar* m_toolBar = nullptr;
    QScrollArea* m_scroll = nullptr;
    TPreviewPage* m_pageView = nullptr;
    QLabel* m_pageLabel = nullptr;
    QLabel* m_zoomLabel = nullptr;
    int m_page = 0;
    int m_zoomIndex = 0;
};

// Registers the preview with the print pipeline. previewOpen hears true when a preview opens
// and false when the last one closed (the main window refuses to close in between).
void InstallReportPreview(std::function<void(bool open)> previewOpen);

// The preview that is open, or nullptr.
TMyPreview* OpenPreview();
