/*
 * Drives the report preview window TMyPreview as a user would, with key presses, tool bar clicks
 * and scripted answers to its modal dialogs, and checks what it shows and writes. Each preview
 * gets a ReportPreviewRequest holding an already laid-out document, a title and optional parts:
 * afterRealPrint counts prints, mail turns on mailing, snapshotFile turns on the snapshot. The
 * tests keep looking apart from printing: saving a PDF and printing count as real prints, while
 * paging, zooming and mailing leave the counter alone. Global hooks such as the message hook, the
 * mail and preview handlers and the program folder are set for one test and cleared again before
 * it ends.
 */
#include "reports/windows/mypreview.h"

#include "reportfixtures.h"

#include "common/testfolder.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/settingsfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace {

// Ten customers, three to a page: four pages, each with its own number at the foot.
ReportPreviewRequest TenCustomers(int* realPrints)
{
    // The page has 240 units inside its margins; less the 30-unit footer that leaves 210, so three
    // 60-unit rows fit in 180 and a fourth would need 240, giving 3 + 3 + 3 + 1 rows over four
    // pages.
    ReportTemplate report = PlainReport(260);
    report.bands.append(MakeBand(BandKind::Detail, 60,
        {MakeElement(ElementKind::Field, QStringLiteral("Name"), {0, 0, 200, 18}),
         MakeElement(ElementKind::Field, QStringLiteral("City"), {210, 0, 150, 18})}));
    report.bands.append(MakeBand(BandKind::PageFooter, 30,
        {MakeElement(ElementKind::Expression, QStringLiteral("'Blad ' + PAGE"), {0, 0, 200, 18})}));
    QList<std::tuple<QString, QString, double>> data;
    for (int i = 1; i <= 10; ++i)
        data.append({QStringLiteral("Klant%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Leuven"), i});
    auto rows = SalesRows(data);
    ExpressionContext context;
    context.data = rows.get();
    ReportPreviewRequest request;
    request.document = std::make_shared<const ReportDocument>(
        LayoutReport(std::make_shared<const ReportTemplate>(report), context, {}));
    request.title = QStringLiteral("Klanten");
    request.pdfBaseName = QStringLiteral("klanten");
    // The counter is captured by pointer and must outlive the preview; the tests compare it to
    // tell real prints from mere viewing.
    request.afterRealPrint = [realPrints] { ++*realPrints; };
    return request;
}

// Clicks a tool bar button as the user does.
void ClickButton(TMyPreview& preview, const QString& action)
{
    QAction* found = preview.Action(action);
    ASSERT_NE(found, nullptr) << qPrintable(action);
    // Clicking the tool bar's own button follows the user's path, so a disabled action cannot be
    // triggered this way.
    QWidget* button = preview.findChild<QToolBar*>()->widgetForAction(found);
    ASSERT_NE(button, nullptr) << qPrintable(action);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Runs the answer on the modal dialog of the given type once it is up.
template <typename Dialog>
void AnswerNextDialog(std::function<void(Dialog*)> answer)
{
    // The poll holds a shared pointer to itself so each timer can schedule the next; every 20 ms
    // it looks for an active modal dialog of type Dialog, answers it once and stops.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [answer, poll] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            answer(dialog);
            return;
        }
        QTimer::singleShot(20, *poll);
    };
    // Queued before the click: the click does not return until the modal dialog closes, and the
    // timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, *poll);
}

QImage ShownPage(const TMyPreview& preview)
{
    // The scroll area's content widget shows the current page at the current zoom, so grabbing it
    // gives what the user sees and its size follows the zoom.
    return preview.findChild<QScrollArea*>()->widget()->grab().toImage();
}

} // namespace

TEST(Preview, KeysAndButtonsMoveThroughThePagesAndLookingIsNoPrint)
{
    int realPrints = 0;
    TMyPreview preview(TenCustomers(&realPrints));
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    ASSERT_EQ(preview.PageCount(), 4);
    EXPECT_EQ(preview.CurrentPage(), 0);
    const QImage first = ShownPage(preview);

    // PageUp on the first page and PageDown on the last stay put; Home and End jump to the ends,
    // as do PageUp and PageDown with Ctrl.
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int page;
    } steps[] = {
        {Qt::Key_PageUp, Qt::NoModifier, 0},       {Qt::Key_PageDown, Qt::NoModifier, 1},
        {Qt::Key_PageDown, Qt::NoModifier, 2},     {Qt::Key_End, Qt::NoModifier, 3},
        {Qt::Key_PageDown, Qt::NoModifier, 3},     {Qt::Key_PageUp, Qt::NoModifier, 2},
        {Qt::Key_Home, Qt::NoModifier, 0},         {Qt::Key_PageDown, Qt::ControlModifier, 3},
        {Qt::Key_PageUp, Qt::ControlModifier, 0},
    };
    for (const auto& step : steps) {
        QTest::keyClick(&preview, step.key, step.modifiers);
        EXPECT_EQ(preview.CurrentPage(), step.page) << step.key << " " << int(step.modifiers);
    }

    ClickButton(preview, QStringLiteral("actLast"));
    EXPECT_EQ(preview.CurrentPage(), 3);
    // On the last page the next action is disabled.
    EXPECT_FALSE(preview.Action(QStringLiteral("actNext"))->isEnabled());
    EXPECT_NE(ShownPage(preview), first); // the last page is painted, not the first again
    ClickButton(preview, QStringLiteral("actPrevious"));
    EXPECT_EQ(preview.CurrentPage(), 2);
    ClickButton(preview, QStringLiteral("actFirst"));
    EXPECT_EQ(preview.CurrentPage(), 0);
    EXPECT_EQ(ShownPage(preview), first);
    ClickButton(preview, QStringLiteral("actNext"));
    EXPECT_EQ(preview.CurrentPage(), 1);

    // One step in, then two steps out, ends below 100 percent, and the shown page grows and then
    // shrinks with it.
    const QSize atHundred = ShownPage(preview).size();
    ClickButton(preview, QStringLiteral("actZoomIn"));
    EXPECT_GT(preview.ZoomPercent(), 100);
    EXPECT_GT(ShownPage(preview).width(), atHundred.width());
    ClickButton(preview, QStringLiteral("actZoomOut"));
    ClickButton(preview, QStringLiteral("actZoomOut"));
    EXPECT_LT(preview.ZoomPercent(), 100);
    EXPECT_LT(ShownPage(preview).height(), atHundred.height());

    // Neither a mail request nor a mail handler is set here, and the e-mail button stays hidden;
    // paging and zooming never counted as a print.
    EXPECT_FALSE(preview.Action(QStringLiteral("actEmail"))->isVisible());
    EXPECT_EQ(realPrints, 0);
}

TEST(Preview, PdfSavesEveryPageAndCountsAsARealPrint)
{
    int realPrints = 0;
    TMyPreview preview(TenCustomers(&realPrints));
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    // The suggested path ends in pdfBaseName with the .pdf suffix.
    EXPECT_TRUE(preview.SuggestedPdfPath().endsWith(QStringLiteral("/klanten.pdf")));

    TestFolder folder;
    const QString path = folder.file(QStringLiteral("lijst"));
    QString offered;
    // The file dialog opens on the suggested name; the answer records it, then picks a name
    // without suffix and accepts.
    AnswerNextDialog<QFileDialog>([&](QFileDialog* dialog) {
        offered = dialog->selectedFiles().value(0);
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    ClickButton(preview, QStringLiteral("actPdf"));
    EXPECT_TRUE(offered.endsWith(QStringLiteral("klanten.pdf"))) << qPrintable(offered);
    const QString written = path + QStringLiteral(".pdf"); // the suffix is added
    ASSERT_TRUE(QFileInfo::exists(written));
    EXPECT_EQ(PdfPages(written), 4);
    const QStringList pages = PdfText(written).split(u'\f');
    EXPECT_TRUE(pages.value(0).contains(QStringLiteral("Klant01")));
    EXPECT_TRUE(pages.value(3).contains(QStringLiteral("Klant10")));
    EXPECT_TRUE(pages.value(3).contains(QStringLiteral("Blad 4")));
    // Saving the PDF counts as exactly one real print.
    EXPECT_EQ(realPrints, 1);

    // Cancelling the file dialog prints nothing.
    AnswerNextDialog<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    ClickButton(preview, QStringLiteral("actPdf"));
    EXPECT_EQ(realPrints, 1);

    // A file that cannot be written is told, and is no print.
    QStringList said;
    SetMessageHook([&said](const MessageRequest& request) {
        said.append(request.text);
        return MessageAnswer{};
    });
    // Called directly, SaveAsPdf into a missing folder returns false and tells the user exactly
    // once, through the message hook, with the file's name; the counter stays at one.
    EXPECT_FALSE(preview.SaveAsPdf(folder.file(QStringLiteral("geen/map/lijst.pdf"))));
    SetMessageHook({});
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.first().contains(QStringLiteral("lijst.pdf")));
    EXPECT_EQ(realPrints, 1);
}

TEST(Preview, PrintsThroughThePrintDialogOnAPdfPrinter)
{
    int realPrints = 0;
    TMyPreview preview(TenCustomers(&realPrints));
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    TestFolder folder;

    // PrintOn prints onto a printer handed to it, here one writing PDF, without any dialog; all
    // four pages come out and it counts as a print.
    QPrinter direct(QPrinter::HighResolution);
    direct.setOutputFormat(QPrinter::PdfFormat);
    direct.setOutputFileName(folder.file(QStringLiteral("direct.pdf")));
    ASSERT_TRUE(preview.PrintOn(&direct));
    EXPECT_EQ(PdfPages(folder.file(QStringLiteral("direct.pdf"))), 4);
    EXPECT_EQ(realPrints, 1);

    // The dialog's printer writes to a file here; a cancelled dialog prints nothing.
    AnswerNextDialog<QPrintDialog>([](QPrintDialog* dialog) { dialog->reject(); });
    ClickButton(preview, QStringLiteral("actPrint"));
    EXPECT_EQ(realPrints, 1);
    const QString viaDialog = folder.file(QStringLiteral("dialoog.pdf"));
    AnswerNextDialog<QPrintDialog>([&](QPrintDialog* dialog) {
        // Without printers the dialog offers only its file printer, named in its own box.
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename")))
            name->setText(viaDialog);
        // The output name is set on the printer too, so the file lands at viaDialog whichever of
        // the two the dialog takes on accept.
        dialog->printer()->setOutputFileName(viaDialog);
        static_cast<QDialog*>(dialog)->accept();
    });
    ClickButton(preview, QStringLiteral("actPrint"));
    ASSERT_TRUE(QFileInfo::exists(viaDialog));
    EXPECT_TRUE(PdfText(viaDialog).contains(QStringLiteral("Klant07")));
    // Printing through the accepted dialog is the second real print.
    EXPECT_EQ(realPrints, 2);
}

TEST(Preview, OneAtATimeAndTheMainWindowHearsWhileOneIsOpen)
{
    QList<bool> heard;
    // The installed callback hears true when a preview opens and false when the open one closes.
    InstallReportPreview([&heard](bool open) { heard.append(open); });
    int realPrints = 0;
    ASSERT_TRUE(OpenReportPreview(TenCustomers(&realPrints)));
    // OpenPreview gives the open preview or null; QPointer turns null once a preview is deleted,
    // which is how the replacement shows.
    QPointer<TMyPreview> first = OpenPreview();
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(heard, QList<bool>{true});

    ASSERT_TRUE(OpenReportPreview(TenCustomers(&realPrints)));
    QPointer<TMyPreview> second = OpenPreview();
    EXPECT_TRUE(first.isNull()); // replaced
    ASSERT_FALSE(second.isNull());
    // Replacing the open preview is not heard as a close followed by an open.
    EXPECT_EQ(heard, QList<bool>{true}); // still open all along

    // Escape closes the preview; the test polls up to 100 times 10 ms for the pointer to clear
    // before checking that the close was heard.
    QTest::keyClick(second.data(), Qt::Key_Escape);
    for (int i = 0; i < 100 && !second.isNull(); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(heard, (QList<bool>{true, false}));
    EXPECT_EQ(OpenPreview(), nullptr);
    EXPECT_EQ(realPrints, 0);
    // Clears the handler so later tests start without one.
    SetReportPreviewHandler({});
}

TEST(Preview, MailingADocumentSavesItsPagesAsTheSettingSaysAndHandsTheFirstOver)
{
    TestFolder home;
    // Points the program folder at a temporary home and creates the data folder under it before
    // any setting is written.
    SetProgramFolder(home.path());
    ASSERT_TRUE(QDir().mkpath(DataFolder()));
    std::optional<ReportMailRequest> handed;
    SetReportMailHandler([&handed](const ReportMailRequest& request) { handed = request; });
    int realPrints = 0;
    ReportPreviewRequest request = TenCustomers(&realPrints);
    // By the assertions below, the mail fields are the document id, the contact id, the folder
    // pages are written to and the base file name.
    request.mail = {41, 900, home.file(QStringLiteral("Demo/900")), QStringLiteral("F2026001")};

    // MAILREPPORTSEXT, the files expected (the first handed over), the files' first bytes.
    const struct
    {
        const char* setting;
        QStringList files;
        QByteArray magic;
    } cases[] = {
        {"", {QStringLiteral("F2026001.pdf")}, "%PDF"},  // the default ".GIF" cannot be written: one PDF
        {".GIF", {QStringLiteral("F2026001.pdf")}, "%PDF"},
        {".PDF", {QStringLiteral("F2026001.pdf")}, "%PDF"},
        {".JPG",
         {QStringLiteral("F2026001.jpg"), QStringLiteral("F2026001_1.jpg"), QStringLiteral("F2026001_2.jpg"),
          QStringLiteral("F2026001_3.jpg")},
         "\xff\xd8\xff"},
        {".png",
         {QStringLiteral("F2026001.png"), QStringLiteral("F2026001_1.png"), QStringLiteral("F2026001_2.png"),
          QStringLiteral("F2026001_3.png")},
         "\x89PNG"},
    };
    // An empty setting and .GIF both give one PDF of all pages; JPG and PNG give one image per
    // page, the first named after the base and the others with _1 to _3. The leading bytes check
    // the real file format, not just the suffix.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        ASSERT_TRUE(WriteSetting(OvraIni(), QStringLiteral("MAILREPPORTSEXT"), QString::fromLatin1(c.setting)));
        // A longer document mailed earlier left a page after the last: it must not go along.
        const QString ext = c.files.first().mid(c.files.first().lastIndexOf(u'.'));
        ASSERT_TRUE(QDir().mkpath(request.mail.folder));
        QFile stale(request.mail.folder + QStringLiteral("/F2026001_%1").arg(c.files.size()) + ext);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("another customer's page");
        stale.close();

        TMyPreview preview(request);
        preview.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
        ASSERT_TRUE(preview.Action(QStringLiteral("actEmail"))->isVisible());
        ASSERT_TRUE(preview.Action(QStringLiteral("actEInvoice"))->isVisible());
        // Cleared so the check below proves this very click handed a request over.
        handed.reset();
        ClickButton(preview, QStringLiteral("actEmail"));
        ASSERT_TRUE(handed);
        EXPECT_EQ(handed->documentId, 41);
        EXPECT_EQ(handed->contactId, 900);
        EXPECT_TRUE(handed->withEInvoice) << "on unless switched off";
        EXPECT_EQ(handed->firstPage.toStdString(), QString(request.mail.folder + u'/' + c.files.first()).toStdString());
        for (const QString& name : c.files) {
            QFile file(QString(request.mail.folder + u'/' + name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(name);
            EXPECT_TRUE(file.readAll().startsWith(c.magic)) << qPrintable(name);
        }
        // Mailing removes the stale page, so it is not handed over with this document.
        EXPECT_FALSE(QFileInfo::exists(stale.fileName()));
        if (ext == QLatin1String(".pdf")) {
            // A PDF holds all four pages in the single file.
            EXPECT_EQ(PdfPages(handed->firstPage), 4);
        }
        // Each case starts from an empty mail folder.
        QDir(request.mail.folder).removeRecursively();
    }
    EXPECT_EQ(realPrints, 0) << "mailing is no print";

    // "E-factuur meesturen" switched off is remembered and handed over.
    {
        // This preview switches the e-invoice option off and is destroyed at the end of the block;
        // the fresh preview below still shows it off, so the choice outlives one window.
        TMyPreview preview(request);
        preview.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
        ClickButton(preview, QStringLiteral("actEInvoice"));
    }
    TMyPreview preview(request);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    EXPECT_FALSE(preview.Action(QStringLiteral("actEInvoice"))->isChecked());
    ClickButton(preview, QStringLiteral("actEmail"));
    ASSERT_TRUE(handed);
    EXPECT_FALSE(handed->withEInvoice);

    // Without anything that sends mail, no button.
    SetReportMailHandler({});
    TMyPreview unmailable(request);
    EXPECT_FALSE(unmailable.Action(QStringLiteral("actEmail"))->isVisible());
    // Clears the program folder so later tests do not use this test's home.
    SetProgramFolder(QString());
}

namespace {

// A one-page design with a title in large bold letters across the top.
ReportPreviewRequest TitledPage(int width, int height, PageOrientation orientation, const QString& snapshotFile)
{
    // Only the height goes to PlainReport; width and orientation are set afterwards on the page.
    ReportTemplate report = PlainReport(height);
    report.page.width = width;
    report.page.orientation = orientation;
    ReportElement title = MakeElement(ElementKind::Text, QStringLiteral("KLANTENLIJST"), {0, 0, 360, 60});
    title.font.pointSize = 36;
    title.font.bold = true;
    report.bands.append(MakeBand(BandKind::Title, 80, {title}));
    ReportPreviewRequest request;
    request.document = std::make_shared<const ReportDocument>(
        LayoutReport(std::make_shared<const ReportTemplate>(report), ExpressionContext{}, {}));
    request.title = QStringLiteral("Klantenlijst");
    request.snapshotFile = snapshotFile;
    return request;
}

// Counts pixels whose gray level is below 160, the measure of ink used by the snapshot checks.
int DarkPixels(const QImage& image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 160;
    }
    return dark;
}

} // namespace

TEST(Preview, SnapshotSavesTheFirstPageWithItsLongerSideAt220Pixels)
{
    TestFolder folder;
    const struct
    {
        int width;
        int height;
        PageOrientation orientation;
        QSize expected; // within a pixel on the shorter side
    } pages[] = {
        {794, 1123, PageOrientation::Portrait, {156, 220}},
        {794, 1123, PageOrientation::Landscape, {220, 156}},
        {400, 1200, PageOrientation::Portrait, {73, 220}},
    };
    // The longer printed side becomes 220 pixels and the other keeps the ratio: 794 by 1123 gives
    // 220 * 794 / 1123 = 155.5, about 156; landscape swaps the sides; 400 by 1200 gives 73.3,
    // about 73.
    for (const auto& page : pages) {
        const QString file = folder.file(QStringLiteral("Klanten.bmp"));
        TMyPreview preview(TitledPage(page.width, page.height, page.orientation, file));
        preview.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
        ASSERT_TRUE(preview.Action(QStringLiteral("actSnapshot"))->isVisible());
        ClickButton(preview, QStringLiteral("actSnapshot"));
        QImageReader reader(file);
        // The reader detects the format from the content, so the file must really be a BMP.
        EXPECT_EQ(reader.format(), QByteArray("bmp"));
        const QImage saved = reader.read();
        ASSERT_FALSE(saved.isNull()) << page.width << "x" << page.height;
        EXPECT_EQ(std::max(saved.width(), saved.height()), 220);
        EXPECT_LE(std::abs(saved.width() - page.expected.width()), 1) << saved.width();
        EXPECT_LE(std::abs(saved.height() - page.expected.height()), 1) << saved.height();
        // The title is there, and the whole page is shrunk: below the title band all is white.
        EXPECT_GT(DarkPixels(saved), 20);
        const int printedHeight = page.orientation == PageOrientation::Landscape ? page.width : page.height;
        // For 794 by 1123 portrait: margin and title band end at 90 units, 90 * 220 / 1123 = 17.6
        // rounds up to 18, plus one row of slack gives 19; every row from there down must be
        // white.
        const int belowTitle = int(std::ceil((10 + 80) * saved.height() / double(printedHeight))) + 1;
        EXPECT_EQ(DarkPixels(saved.copy(0, belowTitle, saved.width(), saved.height() - belowTitle)), 0);
        // Removed so the final check can see whether any other file was left behind.
        QFile::remove(file);
    }
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty()); // no temporary file left
}

TEST(Preview, SnapshotIsOfferedOnlyWithAFileAndAFailedWriteNamesIt)
{
    int realPrints = 0;
    TMyPreview ordinary(TenCustomers(&realPrints));
    // Without snapshotFile the action is hidden and SaveSnapshot returns false.
    EXPECT_FALSE(ordinary.Action(QStringLiteral("actSnapshot"))->isVisible());
    EXPECT_FALSE(ordinary.SaveSnapshot());

    TestFolder folder;
    const QString file = folder.file(QStringLiteral("geen/map/Klanten.bmp"));
    TMyPreview preview(TitledPage(794, 1123, PageOrientation::Portrait, file));
    QStringList said;
    SetMessageHook([&said](const MessageRequest& request) {
        said.append(request.text);
        return MessageAnswer{};
    });
    // A missing folder makes the save fail with exactly one message naming the file in native
    // separators; no file is written and nothing counts as a print.
    EXPECT_FALSE(preview.SaveSnapshot());
    SetMessageHook({});
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.first().contains(QDir::toNativeSeparators(file))) << said.first().toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(realPrints, 0);
}
