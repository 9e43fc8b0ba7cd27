#include "mainwindow_fixture.h"

#include "data/dm.h"
#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "data/engine/table.h"
#include "documents/documentheader.h"
#include "documents/ublexport.h"
#include "documents/ublreader.h"
#include "foundation/settingsfile.h"
#include "foundation/textfile.h"
#include "reports/printpipeline.h"
#include "shell/windows/explorer.h"
#include "shell/windows/explorergrid.h"

#include "einvoicerules.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QXmlStreamReader>

namespace {

// A user saves the documents marked in the list as e-invoices and reads them back.
class EInvoiceWindowTest : public ShownMainWindowTest
{
protected:
    // Builds the administration, the seller profile, the standard template setting, contact 900
    // and three invoices that the saving test lists and marks.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        MakeAdministration();
        ASSERT_TRUE(SaveTextLines(DataFolder() + QStringLiteral("EuroConvert.ini"), {QStringLiteral("EUR|1|2|")}));
        for (const auto& [key, value] : {std::pair{"MUNT", "EUR"}, {"USEIVK", "FALSE"}, {"STBTW", "21"}})
            WriteSetting(OvraIni(), QString::fromLatin1(key), QString::fromLatin1(value));
        auto db = AdministrationDatabase();
        ASSERT_TRUE(db);
        // The seller's address, VAT number and account come from shared.profiles; the seller
        // endpoint is derived from this VAT number.
        ASSERT_TRUE(db->Exec(QStringLiteral("UPDATE shared.profiles SET Address = 'Kouter 1', Zip = '9000', Place = 'Gent', "
                                            "Country = 'België', vatnr = 'BE 0123.456.749', "
                                            "Accountnr = 'BE68 5390 0754 7034'")));
        // The shipped invoice template, which a new home has, is the standard one.
        ASSERT_TRUE(QFileInfo::exists(TemplateFile(tkReport, QStringLiteral("Factuur"))));
        // STFACSJABF names the standard template Factuur, which prints the PDF embedded in each
        // e-invoice. The second test clears this setting.
        WriteSetting(DataFolder() + QStringLiteral("Demo/admin.ini"), QStringLiteral("STFACSJABF"), QStringLiteral("Factuur"));
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, ComName, COMPANY, Address, Zip, Place, vatNumber) "
                                            "VALUES (900, 'Janssens NV', 'Janssens NV', 'Kerkstraat 1', '9000', 'Gent', "
                                            "'BE0417497106')")));
        // Invoices 1 to 3 are numbered F2026/001 to F2026/003 and are unlocked. Invoice i has i
        // lamps at 10, so its stored total is 10 × i.
        for (int i = 1; i <= 3; ++i) {
            ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO factuur (F_ID, F_FACNR, F_FACDATE, F_EXPDATE, F_CID, F_CURRENCY, "
                                                "F_PAYED, F_LOCKED, F_DISCOUNT, F_TOTVAL, F_TOTEURO, F_TYPE, F_VATCOEF, F_PREPAYED) "
                                                "VALUES (?, ?, '2026-01-15', '2026-02-15', 900, 'EUR', 0, 0, 0, ?, ?, 1, 1.21, 0)"),
                                 {i, QStringLiteral("F2026/00%1").arg(i), 10.0 * i, 10.0 * i}));
            ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO faclijn (FL_ID, FL_FNR, FL_AMOUNT, FL_PRODUCT, FL_PRICE, FL_EURO, "
                                                "FL_VAT, FL_Discount) VALUES (?, ?, ?, 'Lamp', 10, 10, 21, 0)"),
                                 {i, i, i}));
        }
    }

    // Opens the file menu with its tool button and clicks the item.
    void ClickFileItem(const QString& item)
    {
        // The menu is opened with its tool button and the item is clicked at its place on screen,
        // so only an item the user can see and use is tested.
        QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("btnMMBestand")), Qt::LeftButton);
        QApplication::processEvents();
        QMenu* menu = window->FileMenu();
        ASSERT_TRUE(menu->isVisible());
        QAction* action = FindMenuAction(menu, item);
        ASSERT_TRUE(action && action->isVisible() && action->isEnabled()) << item.toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        QApplication::processEvents();
    }

    // The attached document of an e-invoice: its file name and decoded content.
    static std::pair<QString, QByteArray> Attachment(const QByteArray& xml)
    {
        QXmlStreamReader reader(xml);
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"EmbeddedDocumentBinaryObject") {
                if (reader.attributes().value(QStringLiteral("mimeCode")) != u"application/pdf")
                    return {};
                const QString name = reader.attributes().value(QStringLiteral("filename")).toString();
                return {name, QByteArray::fromBase64(reader.readElementText().toLatin1())};
            }
        }
        return {};
    }

    // The text pdftotext reads in the PDF.
    static QString PdfText(const QString& pdf)
    {
        QProcess process;
        process.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        process.waitForFinished(-1);
        return QString::fromUtf8(process.readAllStandardOutput());
    }
};

} // namespace

TEST_F(EInvoiceWindowTest, SavesTheMarkedDocumentsAndReadsThemBack)
{
    ShowStartedWindow();
    TestFolder out;
    // The folder chooser is replaced so saving writes into this test's own temporary folder.
    window->chooseEInvoiceFolder = [&out] { return out.path(); };
    window->findChild<QToolButton*>(QStringLiteral("btnMenuFacs"))->click();
    ASSERT_EQ(window->CurrentModule(), 7);

    // The first two invoices of the list marked with the keyboard: Ctrl+Home, Shift+Down.
    TTable* headers = window->DataModule()->TabFact;
    QStringList marked;
    // Collects the expected file names of the first two documents in list order, the same two that
    // Ctrl+Home and Shift+Down mark.
    for (bool more = headers->First(); more && marked.size() < 2; more = headers->Next())
        marked.append(UblFileName(headers->FieldByName(QStringLiteral("F_FACNR"))->AsString()));
    // The table is put back on its first record so the keyboard marking starts from the top.
    headers->First();
    TDBGridwListX* grid = window->Explorer()->Grid();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(grid->MarkedRows().size(), 2);

    messages.clear();
    ASSERT_NO_FATAL_FAILURE(ClickFileItem(QStringLiteral("E-factuur opslaan")));
    EXPECT_TRUE(Said(QStringLiteral("2 e-facturen opgeslagen in"))) << messages.join(QLatin1Char('\n')).toStdString();
    QStringList written = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    marked.sort();
    // Both lists are sorted by name, so the comparison does not depend on the order the files were
    // written in.
    EXPECT_EQ(written, marked);
    QStringList paths;
    for (const QString& file : written) {
        UblDocument ubl;
        QString error;
        ASSERT_TRUE(ReadUblFile(out.file(file), &ubl, &error)) << error.toStdString();
        // The seller endpoint is the VAT number's digits without the BE prefix: 'BE 0123.456.749'
        // becomes 0123456749. The buyer's BE0417497106 becomes 0417497106 the same way.
        EXPECT_EQ(ubl.seller.endpointId, QStringLiteral("0123456749"));
        EXPECT_EQ(ubl.seller.countryCode, QStringLiteral("BE"));
        EXPECT_EQ(ubl.buyer.endpointId, QStringLiteral("0417497106"));
        // The printed invoice goes along as PDF, made with the standard template.
        const auto [pdfName, pdf] = Attachment(out.read(file));
        EXPECT_EQ(pdfName, QString(file).replace(QStringLiteral(".xml"), QStringLiteral(".pdf")));
        ASSERT_TRUE(pdf.startsWith("%PDF")) << file.toStdString();
        // The PDF is written to disk because pdftotext reads a file; its text must contain the
        // invoice number.
        out.write(pdfName, pdf);
        EXPECT_TRUE(PdfText(out.file(pdfName)).contains(ubl.number)) << ubl.number.toStdString();
        paths.append(out.file(file));
    }
    // Saving an e-invoice is no print: the documents stay open.
    EXPECT_EQ(window->DataModule()->Database()->Scalar(QStringLiteral("SELECT COUNT(*) FROM factuur WHERE F_LOCKED <> 0")).toInt(),
              0);
    QString output;
    // The official rule check runs only when a rules folder is configured; otherwise it is
    // skipped.
    if (!EInvoiceRulesFolder().isEmpty()) {
        EXPECT_TRUE(RunOfficialRules(paths, &output)) << output.toStdString();
    }
    // The Peppol column was made for buyers elsewhere.
    EXPECT_TRUE(TableColumnNames(*window->DataModule()->Database(), QStringLiteral("Adressen")).contains(kPeppolIdColumn));
    EXPECT_TRUE(LoadTextLines(DataFolder() + QStringLiteral("Demo/Adressen.dat")).join(QLatin1Char('\n')).contains(
        QStringLiteral("C_PEPPOL|")));

    // Read back as purchase invoices: the seller becomes a supplier.
    window->chooseEInvoiceFiles = [&] {
        QStringList files;
        for (const QString& file : written)
            files.append(out.file(file));
        return files;
    };
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(ClickFileItem(QStringLiteral("E-factuur inlezen")));
    EXPECT_TRUE(Said(QStringLiteral("2 e-facturen ingelezen als aankoopfactuur."))) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(window->DataModule()->Database()->Scalar(QStringLiteral("SELECT COUNT(*) FROM factuur WHERE F_TYPE = ?"),
                                                       {int(DT_PURCHASEINVOICE)}).toInt(),
              2);

    // Read again: each file is refused by name, nothing is added.
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(ClickFileItem(QStringLiteral("E-factuur inlezen")));
    EXPECT_TRUE(Said(QStringLiteral("0 e-facturen ingelezen als aankoopfactuur."))) << messages.join(QLatin1Char('\n')).toStdString();
    for (const QString& file : written)
        EXPECT_TRUE(Said(file + QStringLiteral(" kan niet ingelezen worden"))) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(window->DataModule()->Database()->Scalar(QStringLiteral("SELECT COUNT(*) FROM factuur WHERE F_TYPE = ?"),
                                                       {int(DT_PURCHASEINVOICE)}).toInt(),
              2);
}

// Without a standard template the user would miss the printed invoice: the e-invoice is
// refused with the reason and no file is written.
TEST_F(EInvoiceWindowTest, WithoutAStandardTemplateNothingIsSaved)
{
    // An empty STFACSJABF means there is no standard template.
    WriteSetting(DataFolder() + QStringLiteral("Demo/admin.ini"), QStringLiteral("STFACSJABF"), QString());
    ShowStartedWindow();
    TestFolder out;
    window->chooseEInvoiceFolder = [&out] { return out.path(); };
    window->findChild<QToolButton*>(QStringLiteral("btnMenuFacs"))->click();
    ASSERT_EQ(window->CurrentModule(), 7);
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(ClickFileItem(QStringLiteral("E-factuur opslaan")));
    EXPECT_TRUE(Said(QStringLiteral("0 e-facturen opgeslagen in"))) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Said(QStringLiteral("Er is geen standaardsjabloon voor"))) << messages.join(QLatin1Char('\n')).toStdString();
    // A refused save writes no file at all, not even the XML without its PDF.
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
}
