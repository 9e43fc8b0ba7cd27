#pragma once

#include "reports/printpipeline.h"

#include <QString>

#include <functional>
#include <memory>

class QPainter;
class QPrinter;
class QWidget;

// The printer side of the print pipeline: the print dialog (a printer, or a PDF file through
// the dialog's PDF printer, which needs no real printer). Templates are chosen in the template
// selector (templateselector.h).

// Sets up the printer for one print; false when the user cancelled. Replaceable for tests
// and tools; empty: the print dialog.
using PrinterChooser = std::function<bool(QPrinter* printer, QWidget* parent)>;
void SetPrinterChooser(PrinterChooser chooser);
// The chooser, or the print dialog when none is set.
bool ChoosePrinter(QPrinter* printer, QWidget* parent);

// One print dialog for a run of prints (a batch of documents): the first print asks for the
// printer, every print after it adds its pages, copies times; the pages are finished when
// the session ends. A cancelled dialog prints nothing in the whole run.
class DialogPrintSession
{
public:
    explicit DialogPrintSession(QWidget* parent);
    ~DialogPrintSession();
    DialogPrintSession(const DialogPrintSession&) = delete;
    DialogPrintSession& operator=(const DialogPrintSession&) = delete;

    PrintPages Pages();
    // Ends the last page; false with a translated message when the device refused.
    bool Finish(QString* error = nullptr);
    bool Cancelled() const { return m_cancelled; }

private:
    bool Print(const ReportDocument& document, int copies, QString* error);

    QWidget* m_parent;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    bool m_cancelled = false;
};
