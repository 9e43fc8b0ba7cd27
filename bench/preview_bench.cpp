// The print preview on a generated home folder: the shipped contact list laid out over 1,000
// pages of contacts, then the time from opening the preview until its first page is painted,
// and from the End key until the last page is painted; beside it, painting the same page
// straight onto a picture of the same size in the same run.
//   preview_bench [home] [administration]

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QTest>

#include <cstdio>
#include <vector>

#include "bench/benchhome.h"
#include "data/engine/connection.h"
#include "data/engine/query.h"
#include "data/shareddb.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "reports/datasetrowsource.h"
#include "reports/templatexml.h"
#include "reports/windows/mypreview.h"

namespace {

constexpr int kRows = 55000; // over 1,000 pages of the shipped list
constexpr int kRounds = 5;

// Paints the preview's page now, as the screen would.
QImage PaintedPage(TMyPreview& preview)
{
    return preview.findChild<QScrollArea*>()->widget()->grab().toImage();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SetMessageHook([](const MessageRequest& request) {
        std::fprintf(stderr, "preview_bench: %s\n", qPrintable(request.text));
        return MessageAnswer{};
    });
    QTemporaryDir temporary;
    BenchHome bench;
    if (!PrepareBenchHome(app.arguments(), temporary, "preview_bench", &bench))
        return 1;
    SetProgramFolder(bench.home);
    const QString folder = DataFolder() + bench.name + QLatin1Char('/');
    QString error;
    auto db = TDatabase::Open(folder + QStringLiteral("admin.sqlite"), SharedDatabaseFile(DataFolder()), &error);
    if (!db) {
        std::fprintf(stderr, "preview_bench: %s\n", qPrintable(error));
        return 1;
    }
    const TemplateReadResult read = ReadReportTemplate(ResourceFolder() + QStringLiteral("reports/Contactenlijst.rep"));
    if (!read.ok) {
        std::fprintf(stderr, "preview_bench: %s\n", qPrintable(read.error));
        return 1;
    }
    TQuery query;
    query.SetDatabase(db.get());
    query.SetSql(QStringLiteral("SELECT a.* FROM Adressen a ORDER BY nummer LIMIT %1").arg(kRows));
    if (!query.Open()) {
        std::fprintf(stderr, "preview_bench: %s\n", qPrintable(query.LastError()));
        return 1;
    }
    DataSetRowSource rows(&query);
    ExpressionContext context;
    context.data = &rows;
    ReportPreviewRequest request;
    request.document = std::make_shared<const ReportDocument>(
        LayoutReport(std::make_shared<const ReportTemplate>(read.report), context, {}));
    const int pages = int(request.document->pages.size());

    std::vector<double> first, last, plain;
    for (int round = 0; round < kRounds; ++round) {
        std::unique_ptr<TMyPreview> preview;
        QImage page;
        first.push_back(TimeMs([&] {
            preview = std::make_unique<TMyPreview>(request);
            preview->show();
            page = PaintedPage(*preview);
        }));
        last.push_back(TimeMs([&] {
            QTest::keyClick(preview.get(), Qt::Key_End);
            page = PaintedPage(*preview);
        }));
        if (preview->CurrentPage() != pages - 1) {
            std::fprintf(stderr, "preview_bench: End did not reach the last page\n");
            return 1;
        }
        plain.push_back(TimeMs([&] {
            QImage picture(page.size(), QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::white);
            QPainter painter(&picture);
            ReportPainter(*request.document).paintPage(&painter, pages - 1);
        }));
    }

    const double f = Median(first);
    const double l = Median(last);
    const bool firstMet = f < 300;
    const bool lastMet = l < 500;
    std::printf("%-46s %10s %10s  %s\n", "", "ours", "plain", "target");
    std::printf("%-46s %10.1f %10.1f  < 300 ms %s\n",
                qPrintable(QStringLiteral("preview of a %1-page list: page 1 (ms)").arg(pages)), f, Median(plain),
                firstMet ? "ok" : "MISSED");
    std::printf("%-46s %10.1f %10.1f  < 500 ms %s\n", "  End key to the last page painted (ms)", l, Median(plain),
                lastMet ? "ok" : "MISSED");
    return pages >= 1000 && firstMet && lastMet ? 0 : 1;
}
