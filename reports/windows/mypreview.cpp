/*
 * Shows a laid-out report document one page at a time in its own window and sends it on to a
 * printer, a PDF file, a template snapshot or mail. InstallReportPreview registers a handler that
 * builds a TMyPreview for each request; a file-level QPointer holds the single open preview, and a
 * new request deletes the old one first. The listener hears true when a preview opens with none
 * before it, and false only from the destructor of the preview still registered, so replacing
 * never reports closed. Inside a window, ShowPage clamps the page, resizes and repaints the
 * TPreviewPage, then UpdateState relabels and enables the toolbar actions, looked up by object
 * name.
 */
#include "reports/windows/mypreview.h"

#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/settingsfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "reports/mailpages.h"
#include "reports/templatesnapshot.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// Zoom steps in percent; m_zoomIndex indexes this array and SetZoomIndex keeps it within bounds.
constexpr std::array ZoomLevels = {25, 50, 75, 100, 125, 150, 200, 300, 400};
constexpr int DefaultZoomIndex = 3; // 100 %
// "ovra.ini": whether a mailed invoice takes its e-invoice along (on unless switched off).
constexpr char kMailEInvoiceKey[] = "MAILEINVOICE";

// The QPointer turns null by itself once its preview is destroyed, so a closed preview is never
// handed out.
QPointer<TMyPreview>& CurrentPreview()
{
    static QPointer<TMyPreview> preview;
    return preview;
}

// Empty until InstallReportPreview sets it.
std::function<void(bool)>& PreviewOpenListener()
{
    static std::function<void(bool)> listener;
    return listener;
}

// Does nothing when no listener is installed.
void TellPreviewOpen(bool open)
{
    if (PreviewOpenListener())
        PreviewOpenListener()(open);
}

} // namespace

// One page on white paper with a shadow, painted from the laid-out page when it is shown.
class TPreviewPage : public QWidget
{
public:
    // Holds references to the document and painter owned by the preview, so the page widget must
    // not outlive it. WA_OpaquePaintEvent is set because paintEvent fills its whole rectangle, so
    // Qt need not clear it first.
    TPreviewPage(const ReportDocument& document, ReportPainter& painter, QWidget* parent)
        : QWidget(parent), m_document(document), m_painter(painter)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // scale turns report units into screen pixels at the given zoom. The widget is the scaled
    // paper plus a 12-pixel border on each side and 3 more for the shadow, so 27 pixels wider and
    // higher than the paper; the scroll area shows it at that fixed size.
    void Show(int page, double zoom)
    {
        m_page = page;
        m_zoom = zoom;
        const ReportPage& paper = m_document.report->page;
        const double scale = zoom * logicalDpiX() / ReportUnitsPerInch;
        m_paper = QSize(qRound(paper.printedWidth() * scale), qRound(paper.printedHeight() * scale));
        setFixedSize(m_paper + QSize(2 * Border + Shadow, 2 * Border + Shadow));
        update();
    }

protected:
    // Paints the dark surround, the black shadow offset by 3 pixels, then the white paper, and
    // clips to the paper so nothing drawn beyond it shows. The painter is scaled only by the zoom
    // factor before paintPage draws.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Dark));
        const QRect paper(QPoint(Border, Border), m_paper);
        painter.fillRect(paper.translated(Shadow, Shadow), Qt::black);
        painter.fillRect(paper, Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setClipRect(paper);
        painter.translate(paper.topLeft());
        painter.scale(m_zoom, m_zoom);
        m_painter.paintPage(&painter, m_page);
    }

private:
    static constexpr int Border = 12;
    static constexpr int Shadow = 3;
    const ReportDocument& m_document;
    ReportPainter& m_painter;
    int m_page = 0;
    double m_zoom = 1;
    QSize m_paper;
};

// The painter is built from the request's document before BuildWindow, since the page view needs
// it; ShowPage(0) comes last because it uses the page view and the toolbar actions.
TMyPreview::TMyPreview(const ReportPreviewRequest& request, QWidget* parent)
    : QWidget(parent, Qt::Window), m_request(request),
      m_painter(std::make_unique<ReportPainter>(*request.document)),
      m_printer(QPrinter::HighResolution), m_zoomIndex(DefaultZoomIndex)
{
    setObjectName(QStringLiteral("MyPreview"));
    setWindowTitle(request.title.isEmpty() ? Translate(NL("Afdrukvoorbeeld"))
                                           : Translate(NL("Afdrukvoorbeeld")) + QStringLiteral(" - ") + request.title);
    setFocusPolicy(Qt::StrongFocus);
    m_printer.setDocName(request.title);
    BuildWindow();
    resize(900, 1000);
    ShowPage(0);
}

// Only the registered preview reports closing; one being replaced was already unregistered by the
// handler, so the listener does not hear false while the new one opens.
TMyPreview::~TMyPreview()
{
    if (CurrentPreview() == this) {
        CurrentPreview() = nullptr;
        TellPreviewOpen(false);
    }
}

// Label and tool tip are the translated Dutch text. An empty onTrigger leaves the action
// unconnected, which the e-invoice toggle uses so it can connect toggled instead.
QAction* TMyPreview::AddAction(const QString& name, const QString& dutch, QStyle::StandardPixmap icon,
                               std::function<void()> onTrigger)
{
    QAction* action = m_toolBar->addAction(style()->standardIcon(icon), Translate(dutch));
    action->setObjectName(name);
    action->setToolTip(Translate(dutch));
    if (onTrigger)
        connect(action, &QAction::triggered, this, std::move(onTrigger));
    return action;
}

void TMyPreview::BuildWindow()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolBar->setFocusPolicy(Qt::NoFocus);
    AddAction(QStringLiteral("actZoomIn"), NL("Vergroten"), QStyle::SP_ArrowUp, [this] { ZoomIn(); });
    AddAction(QStringLiteral("actZoomOut"), NL("Verkleinen"), QStyle::SP_ArrowDown, [this] { ZoomOut(); });
    m_zoomLabel = new QLabel(m_toolBar);
    m_zoomLabel->setMinimumWidth(48);
    m_zoomLabel->setAlignment(Qt::AlignCenter);
    m_toolBar->addWidget(m_zoomLabel);
    m_toolBar->addSeparator();
    AddAction(QStringLiteral("actFirst"), NL("Eerste pagina"), QStyle::SP_MediaSkipBackward, [this] { FirstPage(); });
    AddAction(QStringLiteral("actPrevious"), NL("Vorige pagina"), QStyle::SP_MediaSeekBackward,
              [this] { PreviousPage(); });
    m_pageLabel = new QLabel(m_toolBar);
    m_pageLabel->setObjectName(QStringLiteral("labPage"));
    m_pageLabel->setAlignment(Qt::AlignCenter);
    m_pageLabel->setMinimumWidth(110);
    m_toolBar->addWidget(m_pageLabel);
    AddAction(QStringLiteral("actNext"), NL("Volgende pagina"), QStyle::SP_MediaSeekForward, [this] { NextPage(); });
    AddAction(QStringLiteral("actLast"), NL("Laatste pagina"), QStyle::SP_MediaSkipForward, [this] { LastPage(); });
    m_toolBar->addSeparator();
    AddAction(QStringLiteral("actPrinterSettings"), NL("Printer instellingen"), QStyle::SP_FileDialogDetailedView,
              [this] { PrinterSettings(); });
    AddAction(QStringLiteral("actPrint"), NL("Afdrukken"), QStyle::SP_DialogApplyButton, [this] { PrintWithDialog(); });
    AddAction(QStringLiteral("actPdf"), NL("PDF"), QStyle::SP_DialogSaveButton, [this] { ChoosePdfFile(); });
    // The template selector's picture of a saved template, offered only from the designer.
    AddAction(QStringLiteral("actSnapshot"), NL("Snapshot"), QStyle::SP_DesktopIcon, [this] { SaveSnapshot(); })
        ->setVisible(!m_request.snapshotFile.isEmpty());
    // A sales document is mailed once something sends mail.
    const bool mailable = m_request.mail.documentId > 0 && HasReportMailHandler();
    // Shown only for a request with a positive document id and when a mail handler is present.
    AddAction(QStringLiteral("actEmail"), NL("Factuur via e-mail versturen"), QStyle::SP_DirIcon,
              [this] { MailDocument(); })
        ->setVisible(mailable);
    QAction* eInvoice = AddAction(QStringLiteral("actEInvoice"), NL("E-factuur meesturen"),
                                  QStyle::SP_FileDialogContentsView, {});
    eInvoice->setCheckable(true);
    // The toggle's state is saved to the ini file as TRUE or FALSE on each change, so the next
    // preview starts with the last choice.
    eInvoice->setChecked(ReadSettingBool(OvraIni(), QString::fromLatin1(kMailEInvoiceKey)));
    eInvoice->setVisible(mailable);
    connect(eInvoice, &QAction::toggled, this, [](bool on) {
        WriteSetting(OvraIni(), QString::fromLatin1(kMailEInvoiceKey), on ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    });
    m_toolBar->addSeparator();
    AddAction(QStringLiteral("actClose"), NL("Sluiten"), QStyle::SP_DialogCloseButton, [this] { close(); });
    // Zoom and page buttons show their icons only (their texts are tool tips), so the row fits.
    const QStringList iconOnly = {QStringLiteral("actZoomIn"), QStringLiteral("actZoomOut"),
                                  QStringLiteral("actFirst"), QStringLiteral("actPrevious"),
                                  QStringLiteral("actNext"), QStringLiteral("actLast")};
    // widgetForAction gives a QToolButton for plain actions; the two labels added with addWidget
    // are not tool buttons and are skipped. Buttons take no focus, so keys keep reaching the
    // window's keyPressEvent.
    for (QAction* action : m_toolBar->actions()) {
        auto* button = qobject_cast<QToolButton*>(m_toolBar->widgetForAction(action));
        if (!button)
            continue;
        button->setFocusPolicy(Qt::NoFocus);
        if (iconOnly.contains(action->objectName()))
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }

    m_pageView = new TPreviewPage(*m_request.document, *m_painter, this);
    m_scroll = new QScrollArea(this);
    // No focus here either, so the scroll area does not take Page Up and Page Down for scrolling.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setWidget(m_pageView);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_scroll, 1);
}

// Recursive lookup by object name; UpdateState and MailDocument dereference the result, so the
// names they use must match those given in BuildWindow.
QAction* TMyPreview::Action(const QString& objectName) const
{
    return findChild<QAction*>(objectName);
}

int TMyPreview::PageCount() const
{
    return int(m_request.document->pages.size());
}

int TMyPreview::ZoomPercent() const
{
    return ZoomLevels[m_zoomIndex];
}

void TMyPreview::ShowPage(int page)
{
    // Clamped into the page range: with 5 pages, 7 becomes 4 and -1 becomes 0; with no pages,
    // max(0, -1) keeps it at 0.
    m_page = std::clamp(page, 0, std::max(0, PageCount() - 1));
    m_pageView->Show(m_page, ZoomPercent() / 100.0);
    UpdateState();
}

void TMyPreview::SetZoomIndex(int index)
{
    // Steps beyond either end stop at 25 or 400 percent, then the current page is redrawn at the
    // new size.
    m_zoomIndex = std::clamp(index, 0, int(ZoomLevels.size()) - 1);
    ShowPage(m_page);
}

void TMyPreview::ZoomIn()
{
    SetZoomIndex(m_zoomIndex + 1);
}

void TMyPreview::ZoomOut()
{
    SetZoomIndex(m_zoomIndex - 1);
}

void TMyPreview::UpdateState()
{
    const int count = PageCount();
    // With no pages the label reads page 0 of 0, and printing, PDF and snapshot are disabled
    // below.
    m_pageLabel->setText(FillPlaceholders(Translate(NL("Pagina %d van %d")),
                                          {QString::number(count ? m_page + 1 : 0), QString::number(count)}));
    m_zoomLabel->setText(QString::number(ZoomPercent()) + QLatin1Char('%'));
    Action(QStringLiteral("actFirst"))->setEnabled(m_page > 0);
    Action(QStringLiteral("actPrevious"))->setEnabled(m_page > 0);
    Action(QStringLiteral("actNext"))->setEnabled(m_page + 1 < count);
    Action(QStringLiteral("actLast"))->setEnabled(m_page + 1 < count);
    Action(QStringLiteral("actZoomIn"))->setEnabled(m_zoomIndex + 1 < int(ZoomLevels.size()));
    Action(QStringLiteral("actZoomOut"))->setEnabled(m_zoomIndex > 0);
    Action(QStringLiteral("actPrint"))->setEnabled(count > 0);
    Action(QStringLiteral("actPdf"))->setEnabled(count > 0);
    Action(QStringLiteral("actSnapshot"))->setEnabled(count > 0);
}

void TMyPreview::keyPressEvent(QKeyEvent* event)
{
    // Ctrl with Page Up or Page Down jumps to the first or last page.
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageUp:
        control ? FirstPage() : PreviousPage();
        break;
    case Qt::Key_PageDown:
        control ? LastPage() : NextPage();
        break;
    case Qt::Key_Home:
        FirstPage();
        break;
    case Qt::Key_End:
        LastPage();
        break;
    case Qt::Key_Escape:
        close();
        break;
    // Unhandled keys go to QWidget and return early so they are not marked accepted here.
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

QString TMyPreview::SuggestedPdfPath() const
{
    QString base = m_request.pdfBaseName.isEmpty() ? m_request.title : m_request.pdfBaseName;
    // A base name never leaves the folder it is offered in.
    base.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]")), QStringLiteral("_"));
    // A name left blank, or starting with a dot, after that replacement gives way to a fixed
    // fallback name.
    if (base.trimmed().isEmpty() || base.startsWith(QLatin1Char('.')))
        base = QStringLiteral("quillon");
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Uses the documents folder when the platform gives one, else the home folder.
    return QDir(folder.isEmpty() ? QDir::homePath() : folder).filePath(base + QStringLiteral(".pdf"));
}

void TMyPreview::ChoosePdfFile()
{
    // A non-native save dialog preset to the suggested path; the default suffix adds .pdf when the
    // typed name has none. Cancelling or choosing no file writes nothing.
    QFileDialog dialog(this, Translate(NL("PDF bewaren als")), SuggestedPdfPath(),
                       Translate(NL("PDF-bestanden")) + QStringLiteral(" (*.pdf)"));
    dialog.setObjectName(QStringLiteral("dlgSavePdf"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.selectFile(SuggestedPdfPath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    SaveAsPdf(dialog.selectedFiles().constFirst());
}

// Only a written file runs the request's follow-up; on failure the error text is shown and false
// returned.
bool TMyPreview::SaveAsPdf(const QString& path)
{
    QString error;
    if (!RenderToPdf(*m_request.document, path, &error)) {
        ShowNotice(error, false);
        return false;
    }
    AfterRealPrint();
    return true;
}

// Unlike printing or PDF this runs no follow-up; without a snapshot file it returns false with no
// notice.
bool TMyPreview::SaveSnapshot()
{
    if (m_request.snapshotFile.isEmpty())
        return false;
    QString error;
    if (!SaveTemplateSnapshot(*m_request.document, m_request.snapshotFile, &error)) {
        ShowNotice(error, false);
        return false;
    }
    return true;
}

// Changes stay in m_printer, so the print dialog and printing that follow use them for as long as
// this window lives.
void TMyPreview::PrinterSettings()
{
    QPageSetupDialog dialog(&m_printer, this);
    dialog.exec();
}

void TMyPreview::PrintWithDialog()
{
    QPrintDialog dialog(&m_printer, this);
    dialog.setObjectName(QStringLiteral("dlgPrint"));
    dialog.setWindowTitle(Translate(NL("Afdrukken")));
    // Every page is printed: the dialog offers no range it would then ignore.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintOn(&m_printer);
}

// As with PDF, the follow-up runs only after the pages are painted without error.
bool TMyPreview::PrintOn(QPrinter* printer)
{
    QString error;
    if (!PaintReportPages(*m_request.document, printer, &error)) {
        ShowNotice(error, false);
        return false;
    }
    AfterRealPrint();
    return true;
}

void TMyPreview::MailDocument()
{
    QString error;
    // An empty result means failure with the reason in error; otherwise it is the first saved
    // page's path. The file extension comes from an ini setting.
    const QString firstPage = SaveMailPages(*m_request.document, m_request.mail,
                                            ReadSetting(OvraIni(), QStringLiteral("MAILREPPORTSEXT")), &error);
    if (firstPage.isEmpty()) {
        ShowNotice(error, false);
        return;
    }
    ReportMailRequest request;
    request.documentId = m_request.mail.documentId;
    request.contactId = m_request.mail.contactId;
    request.firstPage = firstPage;
    // Reads the toggle at send time, so a change made just before mailing counts.
    request.withEInvoice = Action(QStringLiteral("actEInvoice"))->isChecked();
    MailReport(request);
}

// The follow-up is optional and skipped when the request has none.
void TMyPreview::AfterRealPrint()
{
    if (m_request.afterRealPrint)
        m_request.afterRealPrint();
}

// Null when no preview is open, since the QPointer clears on destruction.
TMyPreview* OpenPreview()
{
    return CurrentPreview();
}

void InstallReportPreview(std::function<void(bool open)> previewOpen)
{
    PreviewOpenListener() = std::move(previewOpen);
    // Requests without a document, or whose document has no report, are dropped without opening a
    // window.
    SetReportPreviewHandler([](const ReportPreviewRequest& request) {
        if (!request.document || !request.document->report)
            return;
        // One preview at a time: a new one replaces the open one, so a preview stays open.
        const bool replacing = CurrentPreview();
        if (replacing) {
            // The pointer is cleared before the delete so the old preview's destructor skips
            // telling false.
            TMyPreview* old = CurrentPreview();
            CurrentPreview() = nullptr;
            delete old;
        }
        auto* preview = new TMyPreview(request);
        // Closing deletes the window, whose destructor then unregisters it and tells the listener
        // false.
        preview->setAttribute(Qt::WA_DeleteOnClose);
        CurrentPreview() = preview;
        if (!replacing)
            TellPreviewOpen(true);
        preview->show();
        preview->activateWindow();
        preview->setFocus();
    });
}
