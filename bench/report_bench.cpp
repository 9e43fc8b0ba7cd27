// The report engine on a generated home folder: a 1,000-page contact list (laid out from an
// engine query, then painted to PDF), beside plain QPdfWriter drawing the same texts with the
// same fonts in the same run; and the process's peak memory.
//   report_bench [home] [administration]

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include "bench/benchhome.h"
#include "bench/plainpdf.h"
#include "data/engine/connection.h"
#include "data/engine/query.h"
#include "data/shareddb.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "reports/datasetrowsource.h"
#include "reports/reportfont.h"
#include "reports/reportlayout.h"
#include "reports/reportpaint.h"

namespace {

// The query asks for exactly kPages times RowsPerPage rows, and the rate target counts as met only
// when the laid-out document reaches this many pages.
constexpr int kPages = 1000;
constexpr int kRounds = 3;
// These three heights must match the bands built in ContactList, because RowsPerPage works out how
// many detail rows fit from them rather than from the template.
constexpr int kRowHeight = 22;
constexpr int kHeaderHeight = 40;
constexpr int kFooterHeight = 30;

// Reads the process's peak resident size in kB from the Linux proc status file; returns 0 when the
// file cannot be read or has no VmHWM line.
long PeakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// Builds the A4 contact list: a page header with a bold title and a rule under it, a detail band
// of four query fields, and a page footer with the page number expression.
ReportTemplate ContactList()
{
    ReportTemplate report; // A4
    ReportElement title = MakeElement(ElementKind::Text, QStringLiteral("Klantenlijst"), {0, 0, 300, 24});
    title.font.pointSize = 14;
    title.font.bold = true;
    report.bands.append(MakeBand(BandKind::PageHeader, kHeaderHeight,
        {title, MakeElement(ElementKind::Line, {}, {0, 34, 718, 0})}));
    ReportElement number = MakeElement(ElementKind::Field, QStringLiteral("nummer"), {0, 0, 60, 18});
    number.align = TextAlign::Right;
    report.bands.append(MakeBand(BandKind::Detail, kRowHeight,
        {number, MakeElement(ElementKind::Field, QStringLiteral("ComName"), {80, 0, 330, 18}),
         MakeElement(ElementKind::Field, QStringLiteral("Zip"), {420, 0, 60, 18}),
         MakeElement(ElementKind::Field, QStringLiteral("Place"), {490, 0, 228, 18})}));
    report.bands.append(MakeBand(BandKind::PageFooter, kFooterHeight,
        {MakeElement(ElementKind::Expression, QStringLiteral("'Pagina ' + PAGE + ' van ' + PAGECOUNT"),
                 {0, 6, 300, 18})}));
    return report;
}

// Integer division drops the partial row: a page height of 1000 with margins of 50 and 50 leaves
// 1000 - 100 - 40 - 30 = 830, and 830 / 22 gives 37 rows.
int RowsPerPage(const ReportTemplate& report)
{
    const ReportPage& page = report.page;
    return (page.height - page.topMargin - page.bottomMargin - kHeaderHeight - kFooterHeight) / kRowHeight;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // Messages go to stderr with an empty answer, so a message raised during the run does not wait
    // for a person.
    SetMessageHook([](const MessageRequest& request) {
        std::fprintf(stderr, "report_bench: %s\n", qPrintable(request.text));
        return MessageAnswer{};
    });
    QTemporaryDir temporary;
    BenchHome bench;
    if (!PrepareBenchHome(app.arguments(), temporary, "report_bench", &bench))
        return 1;
    // Set before DataFolder() is called below, which builds the administration's path.
    SetProgramFolder(bench.home);
    const QString folder = DataFolder() + bench.name + QLatin1Char('/');
    QString error;
    auto db = TDatabase::Open(folder + QStringLiteral("admin.sqlite"), SharedDatabaseFile(DataFolder()), &error);
    if (!db) {
        std::fprintf(stderr, "report_bench: %s\n", qPrintable(error));
        return 1;
    }

    const auto report = std::make_shared<const ReportTemplate>(ContactList());
    TQuery query;
    query.SetDatabase(db.get());
    // The LIMIT asks for just enough rows to fill kPages pages of the layout.
    query.SetSql(QStringLiteral("SELECT nummer, ComName, Zip, Place FROM Adressen ORDER BY nummer LIMIT %1")
                     .arg(kPages * RowsPerPage(*report)));
    if (!query.Open()) {
        std::fprintf(stderr, "report_bench: %s\n", qPrintable(query.LastError()));
        return 1;
    }
    // The layout reads its rows through the expression context, which reaches the open query
    // through this row source.
    DataSetRowSource rows(&query);
    ExpressionContext context;
    context.data = &rows;

    std::vector<double> ours, plain, layoutOnly;
    int pages = 0;
    for (int round = 0; round < kRounds; ++round) {
        const QString ourFile = temporary.filePath(QStringLiteral("ours.pdf"));
        const QString plainFile = temporary.filePath(QStringLiteral("plain.pdf"));
        ReportDocument document;
        QElapsedTimer timer;
        timer.start();
        // The timer is not restarted after layout, so the "ours" time covers layout and PDF
        // rendering together, while layoutOnly is the part up to here.
        document = LayoutReport(report, context, {});
        layoutOnly.push_back(timer.nsecsElapsed() / 1e6);
        if (!RenderToPdf(document, ourFile, &error)) {
            std::fprintf(stderr, "report_bench: %s\n", qPrintable(error));
            return 1;
        }
        ours.push_back(timer.nsecsElapsed() / 1e6);
        // Taken from the last round; every round lays out the same rows.
        pages = int(document.pages.size());
        // Restarted so the plain time covers only PlainPdf drawing from the document already laid
        // out.
        timer.restart();
        if (!PlainPdf(document, plainFile)) {
            std::fprintf(stderr, "report_bench: plain PDF failed\n");
            return 1;
        }
        plain.push_back(timer.nsecsElapsed() / 1e6);
    }

    const double o = Median(ours);
    const double p = Median(plain);
    // Pages per second from the median time: 1,000 pages in 4,000 ms gives 250.
    const double rate = pages / (o / 1000.0);
    const double peakMb = PeakRssKb() / 1024.0;
    const bool rateMet = pages >= kPages && rate >= 100;
    const bool ratioMet = o <= 2 * p;
    const bool memoryMet = peakMb < 200;
    std::printf("%-46s %10s %10s %7s  %s\n", "", "ours", "plain", "ratio", "target");
    std::printf("%-46s %10.0f %10.0f %7.2f  <= 2x plain %s\n",
                qPrintable(QStringLiteral("%1-page list to PDF (ms)").arg(pages)), o, p, o / p,
                ratioMet ? "ok" : "MISSED");
    std::printf("%-46s %10.0f %10s %7s  (of the above)\n", "  of which layout (ms)", Median(layoutOnly), "", "");
    std::printf("%-46s %10.0f %10.0f %7s  >= 100 pages/s %s\n", "pages per second", rate,
                pages / (p / 1000.0), "", rateMet ? "ok" : "MISSED");
    std::printf("%-46s %10.1f %10s %7s  < 200 MB %s\n", "peak memory (VmHWM, MB)", peakMb, "", "",
                memoryMet ? "ok" : "MISSED");
    // Exit status 1 when any of the three targets is missed, so a script can check the run.
    return rateMet && ratioMet && memoryMet ? 0 : 1;
}
