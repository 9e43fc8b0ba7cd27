// The print pipeline on a generated home folder: one invoice to PDF (its data, template and
// totals), a 1,000-page contact list to PDF beside plain QPdfWriter drawing the same texts in
// the same run, and the history entries of a 100,000-contact list.
//   print_bench [home] [administration]

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include "bench/benchhome.h"
#include "bench/plainpdf.h"
#include "data/administration.h"
#include "data/dm.h"
#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/settingsfile.h"
#include "reports/printpipeline.h"
#include "reports/reportfont.h"
#include "reports/templatexml.h"

namespace {

// Times three print jobs on a benchmark administration opened through the data module. The first
// prints one invoice to PDF with a written invoice template. The second prints a contact list long
// enough for kPages pages to PDF, against PlainPdf drawing the same laid-out document. The third
// has AfterRealPrint record the history of 100,000 printed contacts. Both templates are written to
// the program's reports folder first, and the list's print hook keeps a copy of each laid-out
// document for the plain side. The exit code is 0 only when all four targets are met.
constexpr int kPages = 1000;
// Height of the detail band, also used to work out how many rows fill a page.
constexpr int kRowHeight = 22;

// A page header with a bold title and a rule, one detail row of four contact fields, and a page
// footer expression with the page number and page count.
ReportTemplate ContactList()
{
    ReportTemplate report; // A4
    ReportElement title = MakeElement(ElementKind::Text, QStringLiteral("Klantenlijst"), {0, 0, 300, 24});
    title.font.bold = true;
    report.bands.append(MakeBand(BandKind::PageHeader, 40, {title, MakeElement(ElementKind::Line, {}, {0, 34, 718, 0})}));
    report.bands.append(MakeBand(BandKind::Detail, kRowHeight,
        {MakeElement(ElementKind::Field, QStringLiteral("nummer"), {0, 0, 60, 18}),
         MakeElement(ElementKind::Field, QStringLiteral("ComName"), {80, 0, 330, 18}),
         MakeElement(ElementKind::Field, QStringLiteral("Zip"), {420, 0, 60, 18}),
         MakeElement(ElementKind::Field, QStringLiteral("Place"), {490, 0, 228, 18})}));
    report.bands.append(MakeBand(BandKind::PageFooter, 30,
        {MakeElement(ElementKind::Expression, QStringLiteral("'Pagina ' + PAGE + ' van ' + PAGECOUNT"), {0, 6, 300, 18})}));
    return report;
}

// A title band with the profile's company, the contact and the invoice number, one detail row per
// invoice line, and a summary of three VAR expressions.
ReportTemplate Invoice()
{
    ReportTemplate report;
    report.bands.append(MakeBand(BandKind::Title, 120,
        {MakeElement(ElementKind::Field, QStringLiteral("Profielen.company"), {0, 0, 300, 20}),
         MakeElement(ElementKind::Field, QStringLiteral("ComName"), {400, 40, 300, 20}),
         MakeElement(ElementKind::Field, QStringLiteral("F_FACNR"), {0, 80, 200, 20})}));
    report.bands.append(MakeBand(BandKind::Detail, 20,
        {MakeElement(ElementKind::Field, QStringLiteral("FL_PRODUCT"), {0, 0, 400, 18}),
         MakeElement(ElementKind::Field, QStringLiteral("FL_AMOUNT"), {400, 0, 80, 18}),
         MakeElement(ElementKind::Field, QStringLiteral("FL_PRICE"), {480, 0, 100, 18})}));
    report.bands.append(MakeBand(BandKind::Summary, 80,
        {MakeElement(ElementKind::Expression, QStringLiteral("'Netto ' + VAR(21)"), {400, 0, 300, 18}),
         MakeElement(ElementKind::Expression, QStringLiteral("'BTW ' + VAR(14)"), {400, 20, 300, 18}),
         MakeElement(ElementKind::Expression, QStringLiteral("'Te betalen ' + VAR(20)"), {400, 40, 300, 18})}));
    return report;
}

// Prints the reason and returns 1, so main can return its result directly.
int Fail(const QString& text)
{
    std::fprintf(stderr, "print_bench: %s\n", qPrintable(text));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // QPdfWriter and fonts need a GUI application, even though no window is shown.
    QGuiApplication app(argc, argv);
    SetMessageHook([](const MessageRequest& request) {
        std::fprintf(stderr, "print_bench: %s\n", qPrintable(request.text));
        return MessageAnswer{};
    });
    QTemporaryDir temporary;
    BenchHome bench;
    if (!PrepareBenchHome(app.arguments(), temporary, "print_bench", &bench))
        return 1;
    SetProgramFolder(bench.home);
    const QString folder = DataFolder() + bench.name + QLatin1Char('/');
    const QString adminIni = folder + QStringLiteral("admin.ini");
    Tdm dm;
    TAdministration administration(folder, bench.name, &dm);
    if (administration.Status() != asOpen)
        return Fail(administration.StatusReason());
    QDir().mkpath(ProgramFolder() + QStringLiteral("reports"));
    QString error;
    if (!WriteReportTemplate(TemplateFile(tkReport, QStringLiteral("bench_factuur")), Invoice(), &error)
        || !WriteReportTemplate(TemplateFile(tkReport, QStringLiteral("bench_lijst")), ContactList(), &error))
        return Fail(error);
    // LBRAP stays FALSE for the invoice and the list; it is set to TRUE only before the history
    // step.
    WriteSetting(OvraIni(), QStringLiteral("LOCKAFTERPRINT"), QStringLiteral("FALSE"));
    WriteSetting(adminIni, QStringLiteral("LBRAP"), QStringLiteral("FALSE"));
    TDatabase& db = *dm.Database();

    // One invoice with the most lines.
    const int invoice = db.Scalar(QStringLiteral("SELECT FL_FNR FROM faclijn GROUP BY FL_FNR ORDER BY COUNT(*) DESC LIMIT 1")).toInt();
    PrintRequest one;
    one.templateName = QStringLiteral("bench_factuur");
    one.listNumber = 7;
    one.documentId = invoice;
    PrintEnvironment toPdf;
    toPdf.printPages = PdfPrintPages(temporary.filePath(QStringLiteral("factuur.pdf")));
    // A print that does not report Printed is noted on stderr but still timed.
    const double invoiceMs = MedianMs([&] {
        if (PrintWithTemplate(dm, one, toPdf) != PrintOutcome::Printed)
            std::fprintf(stderr, "print_bench: the invoice did not print\n");
    }, 9);

    // A list of as many contacts as fill 1,000 pages, chosen one by one.
    const int rowsPerPage = (1123 - 76 - 40 - 30) / kRowHeight;
    PrintRequest list;
    list.templateName = QStringLiteral("bench_lijst");
    ForEachRow(db, QStringLiteral("SELECT nummer FROM Adressen ORDER BY nummer LIMIT ?"), {kPages * rowsPerPage},
               [&list](const QVariantList& row) { list.scope.selected.append(row.at(0).toLongLong()); });
    std::shared_ptr<ReportDocument> document;
    // The replacement hook keeps a copy of the laid-out pages for the plain side, then writes
    // through PdfPrintPages to a file in the system temporary folder.
    toPdf.printPages = [&document](const ReportDocument& pages, int copies, QString* error) {
        document = std::make_shared<ReportDocument>(pages);
        return PdfPrintPages(QDir::temp().filePath(QStringLiteral("print_bench_list.pdf")))(pages, copies, error);
    };
    std::vector<double> ours, plain;
    // Each of the three rounds prints with our pipeline, then draws that round's captured document
    // with PlainPdf.
    for (int round = 0; round < 3; ++round) {
        ours.push_back(TimeMs([&] { PrintWithTemplate(dm, list, toPdf); }));
        plain.push_back(TimeMs([&] { PlainPdf(*document, temporary.filePath(QStringLiteral("plain.pdf"))); }));
    }
    QFile::remove(QDir::temp().filePath(QStringLiteral("print_bench_list.pdf")));
    // The page count is 0 when no document was captured, which fails the ratio target.
    const int pages = document ? int(document->pages.size()) : 0;

    // The history of a 100,000-contact list that reached the printer.
    WriteSetting(adminIni, QStringLiteral("LBRAP"), QStringLiteral("TRUE"));
    PreparedPrint printed;
    ForEachRow(db, QStringLiteral("SELECT nummer, ComName FROM Adressen ORDER BY nummer LIMIT 100000"), {},
               [&printed](const QVariantList& row) {
                   printed.contacts.append(row.at(0).toLongLong());
                   printed.contactNames.append(row.at(1).toString());
               });
    // The list request is reused, while the 100,000 contacts and their names go in printed.
    PrintRequest historyRequest = list;
    const double historyMs = TimeMs([&] { AfterRealPrint(dm, historyRequest, printed, {}); });

    const double o = Median(ours);
    const double p = Median(plain);
    const bool invoiceMet = invoiceMs < 150;
    // ratioMet also needs at least kPages pages. rateMet turns milliseconds into pages per second:
    // 1,000 pages in 5,000 ms gives 200 pages/s.
    const bool ratioMet = o <= 2 * p && pages >= kPages;
    const bool rateMet = pages / (o / 1000.0) >= 100;
    // An administration with fewer than 100,000 contacts fails this target whatever the time.
    const bool historyMet = historyMs < 2000 && printed.contacts.size() == 100000;
    std::printf("%-50s %10s %10s %7s  %s\n", "", "ours", "plain", "ratio", "target");
    std::printf("%-50s %10.1f %10s %7s  < 150 ms %s\n", "one invoice to PDF (ms, median of 9)", invoiceMs, "", "",
                invoiceMet ? "ok" : "MISSED");
    std::printf("%-50s %10.0f %10.0f %7.2f  <= 2x plain %s\n",
                qPrintable(QStringLiteral("%1-page selected contacts list to PDF (ms)").arg(pages)), o, p, o / p,
                ratioMet ? "ok" : "MISSED");
    std::printf("%-50s %10.0f %10.0f %7s  >= 100 pages/s %s\n", "pages per second", pages / (o / 1000.0),
                pages / (p / 1000.0), "", rateMet ? "ok" : "MISSED");
    std::printf("%-50s %10.0f %10s %7s  < 2 s %s\n",
                qPrintable(QStringLiteral("history of a %1-contact list (ms)").arg(printed.contacts.size())), historyMs,
                "", "", historyMet ? "ok" : "MISSED");
    return invoiceMet && ratioMet && rateMet && historyMet ? 0 : 1;
}
