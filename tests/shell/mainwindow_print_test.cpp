/*
 * Prints from the running window through its print commands, with the print dialog replaced by a
 * chooser that writes a PDF. pdftotext then extracts that PDF's text. The fixture writes two
 * report templates, an invoice and a contacts list, and registers them in the index. It also seeds
 * invoice F26-0070 for contact 900 and a second contact, 901. The tests press Ctrl+P in the
 * invoices module and print a list of all contacts through the template selector, then check the
 * PDF text, the Log rows written and the invoice's lock.
 */
#include "mainwindow_fixture.h"

#include "data/dm.h"
#include "data/engine/connection.h"
#include "reports/previewhook.h"
#include "reports/printpipeline.h"
#include "reports/templatexml.h"
#include "reports/templatestore.h"
#include "reports/windows/printcommands.h"
#include "reports/windows/templateselector.h"
#include "../foundation/dialogdriver.h"
#include "foundation/textfile.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

QString PdfText(const QString& path)
{
    // Runs pdftotext with -layout and '-' as output, so the text comes on standard output. If the
    // process does not finish within 30 s the test fails, and whatever was read is still returned.
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(30000));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The user prints from the running window; the print dialog's choice is the PDF printer.
class PrintCommandsTest : public ShownMainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        MakeAdministration();
        ASSERT_TRUE(SaveTextLines(DataFolder() + QStringLiteral("EuroConvert.ini"), {QStringLiteral("EUR|1|2|")}));
        WriteSetting(OvraIni(), QStringLiteral("MUNT"), QStringLiteral("EUR"));
        const QString adminIni = DataFolder() + QStringLiteral("Demo/admin.ini");
        // The invoice setting names the "factuur" template; NOCOPIESF is 2, the number of times
        // the Ctrl+P test expects the invoice in the PDF.
        WriteSetting(adminIni, QStringLiteral("STFACSJABF"), QStringLiteral("factuur"));
        WriteSetting(adminIni, QStringLiteral("NOCOPIESF"), QStringLiteral("2"));
        auto db = AdministrationDatabase();
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, ComName, Place) VALUES "
                                            "(900, 'Janssens NV', 'Gent'), (901, 'Peeters BV', 'Brugge')")));
        // One invoice, 70, for contact 900 with totals of 121, which the summary line is expected
        // to print; its single line holds 4 Taart at 25.
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO factuur (F_ID, F_FACNR, F_FACDATE, F_CID, F_CURRENCY, F_PAYED, "
                                            "F_LOCKED, F_DISCOUNT, F_TOTVAL, F_TOTEURO, F_TYPE, F_VATCOEF) "
                                            "VALUES (70, 'F26-0070', '2026-12-01', 900, 'EUR', 0, 0, 0, 121, 121, 1, 1)")));
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO faclijn (FL_ID, FL_FNR, FL_AMOUNT, FL_PRODUCT, FL_PRICE, FL_EURO, "
                                            "FL_VAT, FL_Discount) VALUES (7001, 70, 4, 'Taart', 25, 25, 21, 0)")));
        // Closes this connection before the window opens the same database.
        db.reset();

        // Creates the reports directory under the program folder before the templates are written.
        QDir().mkpath(ProgramFolder() + QStringLiteral("reports"));
        ReportTemplate invoice;
        invoice.bands.append(MakeBand(BandKind::Title, 40,
            {MakeElement(ElementKind::Field, QStringLiteral("F_FACNR"), {0, 0, 200, 20}),
             MakeElement(ElementKind::Field, QStringLiteral("ComName"), {200, 0, 200, 20})}));
        invoice.bands.append(MakeBand(BandKind::Detail, 20,
            {MakeElement(ElementKind::Field, QStringLiteral("FL_PRODUCT"), {0, 0, 300, 18})}));
        invoice.bands.append(MakeBand(BandKind::Summary, 20,
            {MakeElement(ElementKind::Expression, QStringLiteral("'Te betalen ' + VAR(20)"), {0, 0, 300, 18})}));
        QString error;
        ASSERT_TRUE(WriteReportTemplate(TemplateFile(tkReport, QStringLiteral("factuur")), invoice, &error));
        ReportTemplate contacts;
        contacts.bands.append(MakeBand(BandKind::Detail, 20,
            {MakeElement(ElementKind::Field, QStringLiteral("ComName"), {0, 0, 300, 18}),
             MakeElement(ElementKind::Field, QStringLiteral("Place"), {300, 0, 200, 18})}));
        ASSERT_TRUE(WriteReportTemplate(TemplateFile(tkReport, QStringLiteral("klanten")), contacts, &error));

        // Each print dialog is counted and answered with PDF output to pdf. The lambda reads pdf
        // only when it runs, so setting pdf after this call is enough.
        SetPrinterChooser([this](QPrinter* printer, QWidget*) {
            ++dialogs;
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return true;
        });
        // Both are list templates in the index: the contacts' list (1), the invoice (7).
        ASSERT_TRUE(SaveIndexRecord(tkReport, QStringLiteral("klanten"), 1));
        ASSERT_TRUE(SaveIndexRecord(tkReport, QStringLiteral("factuur"), 7));
        SetPrinterPresence([] { return true; });
        pdf = out.file(QStringLiteral("print.pdf"));
    }
    void TearDown() override
    {
        SetPrinterChooser(nullptr);
        SetPrinterPresence(nullptr);
        ShownMainWindowTest::TearDown();
        // The preview handler is reset only after the base TearDown has freed the window.
        SetReportPreviewHandler(nullptr);
    }

    TestFolder out;
    QString pdf;
    int dialogs = 0;
    QStringList offered;

    // The template selector comes up: its templates are noted, the one named is taken with
    // "Ok" or "Afdrukken".
    void ChooseInSelector(const QString& name, bool print = false)
    {
        WhenModal([this, name, print](QWidget* modal) {
            auto* selector = qobject_cast<TTemplateSelector*>(modal);
            ASSERT_TRUE(selector);
            caption = selector->windowTitle();
            // The iterator walks the whole tree, so offered lists every item's text in tree order.
            for (QTreeWidgetItemIterator it(selector->Tree()); *it; ++it)
                offered.append((*it)->text(0));
            ASSERT_TRUE(selector->SelectTemplate(name));
            QTest::mouseClick(print ? selector->PrintButton() : selector->OkButton(), Qt::LeftButton);
        });
    }
    QString caption;
};

TEST_F(PrintCommandsTest, CtrlPPrintsTheInvoiceWithItsCopies)
{
    ShowStartedWindow();
    window->findChild<QToolButton*>(QStringLiteral("btnMenuFacs"))->click();
    ASSERT_EQ(window->CurrentModule(), 7);
    // "Afdrukvoorbeeld" is offered only once a preview window is there.
    QMenu* file = window->FileMenu();
    QAction* preview = FindMenuActionOf(file, QStringLiteral("Afdrukvoorbeeld"), 7);
    ASSERT_TRUE(preview);
    // Each emitted aboutToShow re-evaluates visibility: once with the preview handler installed
    // and once after it is cleared.
    Q_EMIT file->aboutToShow();
    EXPECT_TRUE(FindMenuActionOf(file, QStringLiteral("Afdrukken"), 7)->isVisible());
    EXPECT_TRUE(preview->isVisible());
    SetReportPreviewHandler(nullptr);
    Q_EMIT file->aboutToShow();
    EXPECT_FALSE(preview->isVisible());

    // With no preview handler, Ctrl+P goes through the chooser once and prints both copies into
    // the same PDF.
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(dialogs, 1);
    const QString text = PdfText(pdf);
    EXPECT_EQ(text.count(QStringLiteral("F26-0070")), 2) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("Te betalen 121")), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("Janssens NV")));
    TDatabase& db = *window->DataModule()->Database();
    // Printing writes one ltype 9 Log row for the contact and locks the invoice.
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Log WHERE ltype = 9 AND pnr = 900")).toInt(), 1);
    EXPECT_TRUE(db.Scalar(QStringLiteral("SELECT F_LOCKED FROM factuur WHERE F_ID = 70")).toBool());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(PrintCommandsTest, AListOfAllContactsToPdf)
{
    ShowStartedWindow();
    ASSERT_EQ(window->CurrentModule(), 1);
    QMenu* file = window->FileMenu();
    Q_EMIT file->aboutToShow();
    QAction* lists = FindMenuActionOf(file, QStringLiteral("Lijsten en Enveloppen"), 169);
    ASSERT_TRUE(lists);
    EXPECT_TRUE(lists->isVisible());
    // Without a preview window the list goes straight through the print dialog.
    SetReportPreviewHandler(nullptr);
    // One row selected: the question offers all contacts, and the user takes them; the
    // selector shows the lists (group 1), never the invoice layout; its caption counts the
    // administration's own contact too.
    ChooseInSelector(QStringLiteral("klanten"), true);
    // Triggered only after the selector callback is set up, since the question and the selector
    // come up modally.
    lists->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(Said(QStringLiteral("Er is maar een record geselecteerd")));
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Lijsten"), QStringLiteral("Contactenlijst"), QStringLiteral("klanten")}));
    EXPECT_EQ(caption, QStringLiteral("Lijsten sjablonen. Aantal geselecteerde Contacten: <3>"));
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Janssens NV"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Peeters BV")));
    EXPECT_TRUE(text.contains(QStringLiteral("Brugge")));
    TDatabase& db = *window->DataModule()->Database();
    // At least two ltype 6 rows; the exact count is not pinned.
    EXPECT_GE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Log WHERE ltype = 6")).toInt(), 2);
}

} // namespace
