/*
 * Prints report documents through a replaceable printer chooser that falls back to Qt's print
 * dialog. The chooser lives in a function-local static, which SetPrinterChooser replaces and
 * AskPrinter reads on every ask. A DialogPrintSession creates its printer and painter on the first
 * document of a run and asks for the printer only then. Each later document adds its pages to the
 * same printer. Finish, also run by the destructor, ends the painter. A cancelled dialog or a
 * painter that cannot begin sets m_cancelled, and from then on every document of the run is
 * refused.
 */
#include "reports/windows/printcommands.h"

#include "reports/reportpaint.h"

#include "foundation/messages.h"
#include "foundation/translate.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace {

// A function-local static exists on first use, whatever order the statics of other files are
// initialised in.
PrinterChooser& Chooser()
{
    static PrinterChooser chooser;
    return chooser;
}

bool AskPrinter(QPrinter* printer, QWidget* parent)
{
    // An empty std::function tests false, so the print dialog is the fallback.
    if (Chooser())
        return Chooser()(printer, parent);
    QPrintDialog dialog(printer, parent);
    dialog.setWindowTitle(Translate(NL("Afdrukken")));
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

void SetPrinterChooser(PrinterChooser chooser)
{
    Chooser() = std::move(chooser);
}

bool ChoosePrinter(QPrinter* printer, QWidget* parent)
{
    return AskPrinter(printer, parent);
}

DialogPrintSession::DialogPrintSession(QWidget* parent) : m_parent(parent) {}

DialogPrintSession::~DialogPrintSession()
{
    Finish();
}

PrintPages DialogPrintSession::Pages()
{
    // The callable captures this, so it must not be called after the session is destroyed.
    return [this](const ReportDocument& document, int copies, QString* error) { return Print(document, copies, error); };
}

bool DialogPrintSession::Print(const ReportDocument& document, int copies, QString* error)
{
    // Once cancelled, every later document returns false without asking again.
    if (m_cancelled || document.pages.isEmpty() || !document.report)
        return false;
    const ReportPage& page = document.report->page;
    // Template sizes are in report units; dividing by ReportUnitsPerInch gives inches for
    // QPageSize.
    const QPageSize size(QSizeF(page.printedWidth(), page.printedHeight()) / ReportUnitsPerInch, QPageSize::Inch);
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // Set before asking, so the dialog opens on the template's paper.
        m_printer->setPageSize(size);
        if (!AskPrinter(m_printer.get(), m_parent)) {
            m_cancelled = true;
            return false;
        }
        // The template says the paper; a PDF file chosen in the dialog starts from defaults.
        m_printer->setFullPage(true);
        m_printer->setPageSize(size);
        m_printer->setPageMargins(QMarginsF(0, 0, 0, 0));
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_printer.get())) {
            m_cancelled = true;
            if (error)
                *error = Translate(NL("De pagina's kunnen niet afgedrukt worden."));
            return false;
        }
    } else {
        // Each document may have its own paper; the size is set before newPage so the new page
        // takes it.
        m_printer->setPageSize(size);
        m_printer->newPage();
    }
    // Copies are painted, so every printer and the PDF file get all of them.
    ReportPainter painter(document);
    // A copies value of zero or less still prints one copy.
    for (int copy = 0; copy < std::max(1, copies); ++copy) {
        for (int i = 0; i < document.pages.size(); ++i) {
            // Only the first page of the first copy skips newPage: it lands on the page the
            // printer starts with, or on the one newPage opened for this document.
            if (copy > 0 || i > 0)
                m_printer->newPage();
            painter.paintPage(m_painter.get(), i);
        }
    }
    return true;
}

bool DialogPrintSession::Finish(QString* error)
{
    // With no painter (nothing began, or cancelled before begin) there is nothing to end, which
    // counts as success.
    if (!m_painter)
        return true;
    const bool ended = m_painter->end();
    // Resetting makes a second Finish, such as the destructor's after an explicit call, return
    // true without ending again.
    m_painter.reset();
    if (!ended && error)
        *error = Translate(NL("De pagina's kunnen niet afgedrukt worden."));
    return ended;
}
