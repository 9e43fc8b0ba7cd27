/*
 * Checks that the main window refuses to close while a report preview it installed is open, and
 * that it closes once Escape has closed the preview.
 */
#include "mainwindow_fixture.h"

#include <QPointer>
#include <QTest>

#include "data/dm.h"
#include "reports/windows/mypreview.h"

TEST_F(MainWindowTest, AnOpenReportPreviewKeepsTheMainWindowOpenUntilItCloses)
{
    MakeAdministration();
    auto w = Started();
    ASSERT_TRUE(started);
    w->show();
    ReportTemplate report;
    report.bands.append(MakeBand(BandKind::Title, 40,
        {MakeElement(ElementKind::Text, QStringLiteral("Klantenlijst"), {0, 0, 300, 20})}));
    ReportPreviewRequest request;
    // A one-band layout is enough to give the preview a document.
    request.document = std::make_shared<const ReportDocument>(
        LayoutReport(std::make_shared<const ReportTemplate>(report), ExpressionContext(), {}));

    // The print pipeline reaches the preview the main window installed.
    ASSERT_TRUE(OpenReportPreview(request));
    QPointer<TMyPreview> preview = OpenPreview();
    ASSERT_FALSE(preview.isNull());
    EXPECT_TRUE(w->PrintPreviewOpen());
    EXPECT_FALSE(w->close());

    QTest::keyClick(preview.data(), Qt::Key_Escape);
    // Waits about 1 s at most for the preview to be destroyed, which the QPointer shows by
    // becoming null.
    for (int i = 0; i < 100 && !preview.isNull(); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(preview.isNull());
    EXPECT_FALSE(w->PrintPreviewOpen());
    EXPECT_TRUE(w->close());
}
