// The report designer on a generated home folder: opening the shipped invoice template in a
// new designer until its page is painted, an arrow-key move of an element until the page is
// painted again, and undoing 100 such moves; beside each, the report engine alone in the same
// run (reading the template and painting its elements on a picture of the same size, painting
// again, and 100 plain copies of the template).
//   reportdesigner_bench [home] [administration]

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <cstdio>
#include <vector>

#include "bench/benchhome.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "reports/reportpaint.h"
#include "reports/templatexml.h"
#include "reports/windows/designcanvas.h"
#include "reports/windows/reportdesigner.h"

namespace {

// Each round builds a fresh designer; the median of these seven rounds is reported.
constexpr int kRounds = 7;
// Both the number of arrow-key moves made and the number undone; the undo stack's index is checked
// against it.
constexpr int kUndoSteps = 100;

// The template's elements on one page, as the designer lays them, painted on a picture.
void PaintPlain(const ReportTemplate& report, QImage* picture)
{
    ReportDocument document;
    // The template is copied into the document first, because each LaidItem keeps a pointer to an
    // element inside document.report.
    document.report = std::make_shared<const ReportTemplate>(report);
    LaidPage page;
    int top = 0;
    // Bands are stacked down the page with a gap of 16 between them: bands of height 40 and 22
    // start at 0 and 56.
    for (const BandSlot& slot : BandSlots(*document.report)) {
        const ReportBand& band = BandAt(*document.report, slot);
        for (const ReportElement& element : band.elements)
            page.items.append(LaidItem{&element, QRectF(element.rect.translated(0, top)), DesignText(element)});
        top += band.height + 16;
    }
    document.pages.append(page);
    // Cleared to white each call, so every timed paint starts from a blank picture.
    picture->fill(Qt::white);
    QPainter painter(picture);
    ReportPainter(document).paintPage(&painter, 0);
}

} // namespace

int main(int argc, char** argv)
{
    // A widget application is needed, because the designer is a shown window.
    QApplication app(argc, argv);
    SetMessageHook([](const MessageRequest& request) {
        std::fprintf(stderr, "reportdesigner_bench: %s\n", qPrintable(request.text));
        return MessageAnswer{};
    });
    QTemporaryDir temporary;
    BenchHome bench;
    if (!PrepareBenchHome(app.arguments(), temporary, "reportdesigner_bench", &bench))
        return 1;
    SetProgramFolder(bench.home);
    EnsureHomeFolder();
    const QString invoice = QStringLiteral("Factuur");

    std::vector<double> open, openPlain, move, movePlain, undo, undoPlain;
    for (int round = 0; round < kRounds; ++round) {
        // A new designer each round: nothing painted before.
        TReportDesignerForm designer(TReportDesignerSetup{});
        // A fixed window size keeps the canvas, and so the engine's picture, the same size in
        // every round.
        designer.resize(1200, 900);
        designer.show();
        if (!QTest::qWaitForWindowExposed(&designer))
            return 1;
        designer.ShowDesigner();
        TDesignCanvas* canvas = designer.Canvas();
        QImage shown;
        // The canvas grab forces a paint, so the time runs until the page is on screen; shown
        // stays null when the template does not open, which is checked just after.
        open.push_back(TimeMs([&] {
            if (designer.OpenTemplate(1, invoice))
                shown = canvas->grab().toImage();
        }));
        if (shown.isNull()) {
            std::fprintf(stderr, "reportdesigner_bench: the invoice template did not open\n");
            return 1;
        }
        // The same size as the grabbed canvas, so the engine paints an equal area.
        QImage picture(shown.size(), QImage::Format_ARGB32_Premultiplied);
        openPlain.push_back(TimeMs([&] {
            const TemplateReadResult read = ReadReportTemplate(ProgramFolder() + QStringLiteral("reports/Factuur.rep"));
            PaintPlain(read.report, &picture);
        }));

        // The key clicks below go to the focused canvas and move the selection, here the first
        // element of the first band.
        canvas->setFocus();
        canvas->SetSelection({ElementRef{0, 0}});
        const QRect before = designer.Design()->Element(ElementRef{0, 0}).rect;
        move.push_back(TimeMs([&] {
            QTest::keyClick(canvas, Qt::Key_Right, Qt::ControlModifier);
            shown = canvas->grab().toImage();
        }));
        if (designer.Design()->Element(ElementRef{0, 0}).rect == before) {
            std::fprintf(stderr, "reportdesigner_bench: the arrow key did not move the element\n");
            return 1;
        }
        // The engine repaints the template as the designer holds it after the move.
        movePlain.push_back(TimeMs([&] { PaintPlain(designer.Design()->Template(), &picture); }));

        // Starts at 1 because one move is already made; alternating down and up brings the total
        // to kUndoSteps while keeping the element near its place.
        for (int i = 1; i < kUndoSteps; ++i)
            QTest::keyClick(canvas, i % 2 ? Qt::Key_Down : Qt::Key_Up, Qt::ControlModifier);
        if (designer.Design()->UndoStack()->index() != kUndoSteps) {
            std::fprintf(stderr, "reportdesigner_bench: %d steps instead of %d\n", designer.Design()->UndoStack()->index(),
                         kUndoSteps);
            return 1;
        }
        // All 100 undos run before a single grab, so the repaint is counted once.
        undo.push_back(TimeMs([&] {
            for (int i = 0; i < kUndoSteps; ++i)
                designer.Design()->UndoStack()->undo();
            shown = canvas->grab().toImage();
        }));
        // Not modified after undoing every move means the design is back at the template as
        // opened.
        if (designer.Design()->IsModified()) {
            std::fprintf(stderr, "reportdesigner_bench: undo did not reach the opened template\n");
            return 1;
        }
        // Stands beside the undo: 100 full copies of the template, each with the first element
        // shifted by one.
        undoPlain.push_back(TimeMs([&] {
            ReportTemplate copy;
            for (int i = 0; i < kUndoSteps; ++i) {
                copy = designer.Design()->Template();
                copy.bands[0].elements[0].rect.translate(1, 0);
            }
        }));
    }

    const double o = Median(open);
    const double m = Median(move);
    const double u = Median(undo);
    std::printf("%-48s %10s %10s  %s\n", "", "designer", "engine", "target");
    std::printf("%-48s %10.1f %10.1f  < 200 ms %s\n", "open the shipped invoice template, painted (ms)", o,
                Median(openPlain), o < 200 ? "ok" : "MISSED");
    std::printf("%-48s %10.1f %10.1f  < 16 ms %s\n", "  arrow-key move repainted (ms)", m, Median(movePlain),
                m < 16 ? "ok" : "MISSED");
    std::printf("%-48s %10.1f %10.1f  < 100 ms %s\n", "  undo of 100 moves, repainted (ms)", u, Median(undoPlain),
                u < 100 ? "ok" : "MISSED");
    // Exit status 1 when any of the three targets is missed.
    return o < 200 && m < 16 && u < 100 ? 0 : 1;
}
