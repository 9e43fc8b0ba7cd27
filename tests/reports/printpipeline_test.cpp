/*
 * Runs the report print pipeline end to end against a real administration: templates are written
 * to the program's reports and labels folders, PreparePrint lays out pages, and PrintWithTemplate
 * hands them to a PrintEnvironment whose printPages callback either counts pages or writes a PDF
 * that is read back with pdftotext. The fixture fills the database with 5,000 contacts, three
 * products and two documents, opens an administration through dm and records message texts instead
 * of showing them. Tests then check row order and selection, template name limits, history rows,
 * document locks, the document print query variants, document batches and the document list
 * window.
 */
#include "reports/printpipeline.h"

#include "reports/documentprinttables.h"
#include "reports/listdata.h"
#include "reports/previewhook.h"
#include "reports/templatexml.h"

#include "store_fixture.h"

#include "data/administration.h"
#include "data/dm.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/settingsfile.h"
#include "foundation/translate.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QProcess>

#include <optional>

namespace {

QString PdfText(const QString& path)
{
    QProcess process;
    // Needs pdftotext on the PATH; -layout keeps a row's columns on one line so the regular
    // expressions below can match across it, and "-" sends the text to standard output.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // A timeout is reported but the test carries on with whatever output arrived.
    EXPECT_TRUE(process.waitForFinished(30000));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The texts the pages print for elements showing a column or expression, in order.
QStringList PrintedTexts(const ReportDocument& document, const QString& elementText)
{
    QStringList texts;
    for (const LaidPage& page : document.pages) {
        for (const LaidItem& item : page.items) {
            // Items are matched on the element's text, its column or expression, not its name; an
            // element whose column the data lacks yields no item at all.
            if (item.element->text == elementText)
                texts.append(item.text);
        }
    }
    return texts;
}

class PrintPipelineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Answers each message with a default MessageAnswer and records its text, so tests can
        // count messages and nothing waits for a user.
        SetMessageHook([this](const MessageRequest& request) {
            messages << request.text;
            return MessageAnswer{};
        });
        fixture.MakeAdministration();
        // Written before the administration opens so its currency file exists; the line's content
        // is passed as it stands.
        QFile rates(fixture.dataFolder() + QStringLiteral("EuroConvert.ini"));
        ASSERT_TRUE(rates.open(QIODevice::WriteOnly));
        rates.write("EUR|1|2|\r\n");
        rates.close();
        // Starts from a settings file holding only a line break; tests that need options rewrite
        // it.
        WriteOvra({});
        auto db = fixture.OpenDatabase();
        // One transaction around the 5,000 inserts; Commit follows before the handle is released.
        ASSERT_TRUE(db->Transaction());
        // Numbers run from 1001 to 6000 and names are zero-padded to four digits, so text order
        // equals number order; i = 10 gives 1010, Klant 0010, with LISTS 01.
        for (int i = 1; i <= 5000; ++i) {
            // Members of selection 2: every tenth contact.
            ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, ComName, LISTS) VALUES (?, ?, ?)"),
                                 {1000 + i, QStringLiteral("Klant %1").arg(i, 4, 10, QLatin1Char('0')),
                                  i % 10 == 0 ? QStringLiteral("01") : QStringLiteral("00")}));
        }
        // All products are in EUR at 21 VAT with supplier 1001, the first contact; A1 and A2 share
        // the group Verlichting, B1 has none.
        const QString product = QStringLiteral(
            "INSERT INTO Products (P_ID, P_CODE, P_NAME, P_CURRENCY, P_SPRICE, P_SPRICEE, P_VAT, P_GROUPBY, P_SUPNR) "
            "VALUES (?, ?, ?, 'EUR', ?, ?, 21, ?, 1001)");
        ASSERT_TRUE(db->Exec(product, {501, QStringLiteral("A1"), QStringLiteral("Lamp"), 10.0, 10.0, QStringLiteral("Verlichting")}));
        ASSERT_TRUE(db->Exec(product, {502, QStringLiteral("A2"), QStringLiteral("Spot"), 5.0, 5.0, QStringLiteral("Verlichting")}));
        ASSERT_TRUE(db->Exec(product, {503, QStringLiteral("B1"), QStringLiteral("Kabel"), 2.0, 2.0, QString()}));
        // Document 1 for contact 1001 has type 1 and three lines, one of quantity 0; document 2
        // for contact 1002 has type 2 and a single line of 1 x 100.00.
        AddDocument(*db, 1, QStringLiteral("F26-001"), 1001, 1, {{501, 2, 10.0}, {502, 0, 5.0}, {503, 3, 2.0}});
        AddDocument(*db, 2, QStringLiteral("O26-001"), 1002, 2, {{503, 1, 100.0}});
        ASSERT_TRUE(db->Commit());
        // The handle is released before the administration opens the same database.
        db.reset();
        administration = std::make_unique<TAdministration>(fixture.folder(), QStringLiteral("Test"), &dm);
        // A status other than asOpen stops the test with the administration's reason.
        ASSERT_EQ(administration->Status(), asOpen) << administration->StatusReason().toStdString();
        // Templates are looked up in the reports and labels subfolders of the program folder.
        QDir().mkpath(ProgramFolder() + QStringLiteral("reports"));
        QDir().mkpath(ProgramFolder() + QStringLiteral("labels"));
    }

    // Undoes SetUp in reverse; the preview handler goes first because a test captures one of its
    // locals by reference in it.
    void TearDown() override
    {
        SetReportPreviewHandler(nullptr);
        administration.reset();
        SetMessageHook(nullptr);
    }

    // One document line: product id, quantity and unit price.
    struct LineSpec
    {
        int product;
        double quantity;
        double price;
    };

    // Inserts an unpaid, unlocked EUR header dated 2026-12-01 with zero totals, then its lines.
    // Each line id is id * 100 + product, so document 1 with product 503 gives 603 and document 2
    // gives 703; the description is "Product <id>" and the price fills both FL_PRICE and FL_EURO.
    void AddDocument(TDatabase& db, int id, const QString& number, int contact, int type, const QList<LineSpec>& lines)
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO factuur (F_ID, F_FACNR, F_FACDATE, F_CID, F_CURRENCY, F_PAYED, "
                                           "F_LOCKED, F_DISCOUNT, F_TOTVAL, F_TOTEURO, F_TYPE, F_VATCOEF) "
                                           "VALUES (?, ?, '2026-12-01', ?, 'EUR', 0, 0, 0, 0, 0, ?, 1)"),
                            {id, number, contact, type}));
        for (const LineSpec& line : lines) {
            ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO faclijn (FL_ID, FL_FNR, FL_AMOUNT, FL_PRODUCT, FL_PRICE, FL_EURO, "
                                               "FL_VAT, FL_Discount, FL_PID) VALUES (?, ?, ?, ?, ?, ?, 21, 0, ?)"),
                                {id * 100 + line.product, id, line.quantity, QStringLiteral("Product %1").arg(line.product),
                                 line.price, line.price, line.product}));
        }
    }

    void WriteOvra(const QStringList& lines)
    {
        QFile file(OvraIni());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Lines are joined by CRLF with a final CRLF and written as Latin-1; an empty list leaves
        // only the line break.
        file.write(lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    }

    // A list of the contacts' names under the profile's company.
    void WriteContactList(const QString& name, bool labels = false)
    {
        // The title prints the profile's company from another table; the detail prints ComName
        // next to a column the contacts lack. With labels set, a LabelSheet is attached and the
        // file goes to the labels folder.
        ReportTemplate report;
        report.bands.append(MakeBand(BandKind::Title, 30,
            {MakeElement(ElementKind::Field, QStringLiteral("Profielen.company"), {0, 0, 300, 20})}));
        report.bands.append(MakeBand(BandKind::Detail, 20,
            {MakeElement(ElementKind::Field, QStringLiteral("ComName"), {0, 0, 300, 18}),
             MakeElement(ElementKind::Field, QStringLiteral("NoSuchColumn"), {300, 0, 100, 18})}));
        if (labels)
            report.labels = LabelSheet{8, 3, 264, 140, 0, 0};
        QString error;
        // A write failure fails the test with the writer's error text.
        ASSERT_TRUE(WriteReportTemplate(TemplateFile(labels ? tkLabels : tkReport, name), report, &error))
            << error.toStdString();
    }

    // A sales document: headings, its lines and its totals.
    void WriteDocumentTemplate(const QString& name)
    {
        ReportTemplate report;
        // The two text elements carry fixed names; the tests expect the pipeline to replace their
        // texts per document type, so "Nummer" prints as Fact.Nr or Offerte.Nr.
        ReportElement heading = MakeElement(ElementKind::Text, QStringLiteral("Factuur"), {0, 0, 200, 20});
        heading.name = QStringLiteral("LabFactHeader");
        ReportElement numberHeading = MakeElement(ElementKind::Text, QStringLiteral("Nummer"), {200, 0, 200, 20});
        numberHeading.name = QStringLiteral("LabFactNrHeader");
        report.bands.append(MakeBand(BandKind::Title, 60,
            {heading, numberHeading, MakeElement(ElementKind::Field, QStringLiteral("F_FACNR"), {400, 0, 200, 20}),
             MakeElement(ElementKind::Field, QStringLiteral("ComName"), {0, 30, 300, 20})}));
        report.bands.append(MakeBand(BandKind::Detail, 20,
            {MakeElement(ElementKind::Field, QStringLiteral("FL_PRODUCT"), {0, 0, 300, 18}),
             MakeElement(ElementKind::Field, QStringLiteral("FL_PRICE"), {300, 0, 100, 18})}));
        // The tests expect VAR(13) to give the document's total with VAT, so document 1 prints
        // "Totaal 31".
        report.bands.append(MakeBand(BandKind::Summary, 30,
            {MakeElement(ElementKind::Expression, QStringLiteral("'Totaal ' + VAR(13)"), {0, 0, 300, 18})}));
        QString error;
        ASSERT_TRUE(WriteReportTemplate(TemplateFile(tkReport, name), report, &error)) << error.toStdString();
    }

    int HistoryCount(int type)
    {
        // Counts Log rows of the given ltype through the administration's database.
        return dm.Database()->Scalar(QStringLiteral("SELECT COUNT(*) FROM Log WHERE ltype = ?"), {type}).toInt();
    }

    bool Locked(int documentId)
    {
        // Reads the lock flag straight from the table rather than through dm's datasets.
        return dm.Database()->Scalar(QStringLiteral("SELECT F_LOCKED FROM factuur WHERE F_ID = ?"), {documentId}).toBool();
    }

    // A print target that records what reached it.
    PrintEnvironment Recording()
    {
        PrintEnvironment environment;
        // Only printPages is set; it adds pages times copies to printedPages and reports success,
        // so a test sees whether anything printed and how much.
        environment.printPages = [this](const ReportDocument& document, int copies, QString*) {
            printedPages += int(document.pages.size()) * copies;
            return true;
        };
        return environment;
    }

    // Built in this order: the store fixture first, then dm, while the administration that uses
    // both is created in SetUp.
    StoreFixture fixture;
    Tdm dm;
    std::unique_ptr<TAdministration> administration;
    QStringList messages;
    int printedPages = 0;
};

TEST_F(PrintPipelineTest, SelectedRowsPrintInSelectionOrderAndAnyNumber)
{
    WriteContactList(QStringLiteral("lijst"));
    PrintRequest request;
    request.templateName = QStringLiteral("lijst");
    // 5,000 rows, newest first, and one that no longer exists.
    for (int i = 5000; i >= 1; --i)
        request.scope.selected.append(1000 + i);
    // An id with no contact is put at position 10; it must be skipped, leaving exactly 5,000
    // names.
    request.scope.selected.insert(10, 999999);
    // An empty result means failure, with the reason among the recorded messages.
    const auto prepared = PreparePrint(dm, request);
    ASSERT_TRUE(prepared) << messages.join(u'\n').toStdString();
    const QStringList names = PrintedTexts(*prepared->document, QStringLiteral("ComName"));
    ASSERT_EQ(names.size(), 5000);
    // Order follows the selection, not the database: 6000 (Klant 5000) comes first and 1001 last.
    EXPECT_EQ(names.first(), QStringLiteral("Klant 5000"));
    EXPECT_EQ(names.last(), QStringLiteral("Klant 0001"));
    EXPECT_EQ(prepared->contacts.size(), 5000);
    EXPECT_EQ(PrintedTexts(*prepared->document, QStringLiteral("Profielen.company")).value(0), QStringLiteral("ACME"));
    // A column the administration lacks is left out, not printed empty or refused.
    EXPECT_TRUE(PrintedTexts(*prepared->document, QStringLiteral("NoSuchColumn")).isEmpty());
    // Neither the missing id nor the missing column counts as a layout problem.
    EXPECT_TRUE(prepared->document->problems.isEmpty()) << prepared->document->problems.join(u'\n').toStdString();
}

TEST_F(PrintPipelineTest, AllRecordsActiveListAndSortColumn)
{
    WriteContactList(QStringLiteral("lijst"));
    PrintRequest request;
    request.templateName = QStringLiteral("lijst");
    request.scope.allRecords = true;
    // allRecords with activeList 2 keeps only that list's members, every tenth contact, so 500
    // rows starting at 1010, Klant 0010.
    request.scope.activeList = 2;
    // The column is given in lower case and still sorts, so the match does not depend on case.
    request.sortColumn = QStringLiteral("comname");
    auto prepared = PreparePrint(dm, request);
    ASSERT_TRUE(prepared);
    QStringList names = PrintedTexts(*prepared->document, QStringLiteral("ComName"));
    ASSERT_EQ(names.size(), 500);
    EXPECT_EQ(names.first(), QStringLiteral("Klant 0010"));
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(names, sorted);

    // A sort "column" that is none of the table's is never pasted into the query.
    request.sortColumn = QStringLiteral("ComName\"; DROP TABLE Adressen; --");
    // The unknown column is dropped and the table is left intact, so the same 500 rows print.
    prepared = PreparePrint(dm, request);
    ASSERT_TRUE(prepared);
    EXPECT_EQ(PrintedTexts(*prepared->document, QStringLiteral("ComName")).size(), 500);

    // Without an active list every contact qualifies; EXPECT_GE allows for rows beyond the 5,000
    // inserted.
    request.scope.activeList = 0;
    request.sortColumn.clear();
    prepared = PreparePrint(dm, request);
    ASSERT_TRUE(prepared);
    EXPECT_GE(PrintedTexts(*prepared->document, QStringLiteral("ComName")).size(), 5000);
}

TEST_F(PrintPipelineTest, TemplateNamesStayInTheirFolder)
{
    // Rejected names climb out of the folder, are absolute, use a backslash or drive prefix, or
    // hold a pipe, line break or tab, plus the empty name; for each, TemplateFile gives an empty
    // path.
    for (const QString& name : {QStringLiteral(".."), QStringLiteral("../lijst"), QStringLiteral("sub/../../x"),
                                QStringLiteral("/etc/passwd"), QStringLiteral("\\lijst"), QStringLiteral("C:lijst"),
                                QStringLiteral("a|b"), QStringLiteral("a\nb"), QStringLiteral("a\tb"), QString()}) {
        EXPECT_FALSE(IsSafeTemplateName(name)) << name.toStdString();
        EXPECT_TRUE(TemplateFile(tkReport, name).isEmpty()) << name.toStdString();
    }
    // A subfolder and a space are allowed.
    EXPECT_TRUE(IsSafeTemplateName(QStringLiteral("Klanten/lijst 2")));
    // Label templates resolve under labels with the .lab extension.
    EXPECT_EQ(TemplateFile(tkLabels, QStringLiteral("etiket")), ProgramFolder() + QStringLiteral("labels/etiket.lab"));

    PrintRequest request;
    request.templateName = QStringLiteral("../lijst");
    request.scope.selected = {1001};
    // A rejected name ends in NothingDone with a single message naming it, and printPages is never
    // called.
    EXPECT_EQ(PrintWithTemplate(dm, request, Recording()), PrintOutcome::NothingDone);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("../lijst")));
    EXPECT_EQ(printedPages, 0);
}

TEST_F(PrintPipelineTest, TemplateThatDoesNotLoadPrintsWritesAndLocksNothing)
{
    QFile broken(TemplateFile(tkReport, QStringLiteral("kapot")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The page width is a word where a number belongs, so loading fails and the message names both
    // the file and the page element.
    broken.write("<?xml version=\"1.0\"?><quillon-report version=\"1\"><page width=\"breed\"/></quillon-report>");
    broken.close();
    PrintRequest request;
    request.templateName = QStringLiteral("kapot");
    request.listNumber = 7;
    // Document 1 on list 7: had the template loaded this would print, log and lock.
    request.documentId = 1;
    EXPECT_EQ(PrintWithTemplate(dm, request, Recording()), PrintOutcome::NothingDone);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("kapot.rep"))) << messages.first().toStdString();
    EXPECT_TRUE(messages.first().contains(QStringLiteral("page"))) << messages.first().toStdString();
    EXPECT_EQ(printedPages, 0);
    EXPECT_EQ(HistoryCount(9), 0);
    EXPECT_FALSE(Locked(1));
}

TEST_F(PrintPipelineTest, LabelsHistoryNamesEachPrintedContactOnce)
{
    WriteContactList(QStringLiteral("etiket"), true);
    PrintRequest request;
    request.templateName = QStringLiteral("etiket");
    request.kind = tkLabels;
    // Three blank positions and two copies; the expected texts show the copies repeat each row in
    // place, not the whole sheet.
    request.blankLabels = 3;
    request.copies = 2;
    request.scope.selected = {1003, 1001, 1002};
    const auto prepared = PreparePrint(dm, request);
    ASSERT_TRUE(prepared);
    // Each row repeated in place after the blank positions.
    EXPECT_EQ(PrintedTexts(*prepared->document, QStringLiteral("ComName")),
              QStringList({QStringLiteral("Klant 0003"), QStringLiteral("Klant 0003"), QStringLiteral("Klant 0001"),
                           QStringLiteral("Klant 0001"), QStringLiteral("Klant 0002"), QStringLiteral("Klant 0002")}));
    EXPECT_EQ(PrintWithTemplate(dm, request, Recording()), PrintOutcome::Printed);
    // Six printed labels still give one history row per contact, three in all, each naming its
    // contact.
    EXPECT_EQ(HistoryCount(6), 3);
    EXPECT_EQ(dm.Database()->Scalar(QStringLiteral("SELECT COUNT(DISTINCT pnr) FROM Log WHERE ltype = 6")).toInt(), 3);
    EXPECT_EQ(dm.Database()->Scalar(QStringLiteral("SELECT BeNaam FROM Log WHERE pnr = 1003")).toString(),
              QStringLiteral("Klant 0003"));
}

TEST_F(PrintPipelineTest, PreviewWritesHistoryAndLocksOnlyAfterARealPrint)
{
    WriteDocumentTemplate(QStringLiteral("factuur"));
    std::optional<ReportPreviewRequest> shown;
    // The handler receives the request instead of showing a window; the test calls its
    // afterRealPrint itself to act as a real print from the preview.
    SetReportPreviewHandler([&shown](const ReportPreviewRequest& request) { shown = request; });
    PrintRequest request;
    request.templateName = QStringLiteral("factuur");
    request.listNumber = 7;
    request.documentId = 1;
    request.preview = true;
    ASSERT_EQ(PrintWithTemplate(dm, request, Recording()), PrintOutcome::Previewed);
    ASSERT_TRUE(shown);
    // The PDF name offered by the preview is the document number.
    EXPECT_EQ(shown->pdfBaseName, QStringLiteral("F26-001"));
    // Showing a preview alone writes no history and sets no lock.
    EXPECT_EQ(HistoryCount(9), 0);
    EXPECT_FALSE(Locked(1));
    // The user looked at another document meanwhile; the previewed one is locked by its F_ID.
    ASSERT_TRUE(dm.TabFact->FindKey(2));
    // afterRealPrint logs and locks document 1 although TabFact sits on document 2, and leaves
    // TabFact where it was moved.
    shown->afterRealPrint();
    EXPECT_EQ(HistoryCount(9), 1);
    EXPECT_TRUE(Locked(1));
    EXPECT_FALSE(Locked(2));
    EXPECT_EQ(dm.TabFact->FieldByName(QStringLiteral("F_ID"))->AsInteger(), 2);
}

TEST_F(PrintPipelineTest, EachDocumentPrintsItsOwnDataWithItsCopies)
{
    WriteDocumentTemplate(QStringLiteral("factuur"));
    TestFolder out;
    PrintEnvironment environment;
    // PdfPrintPages writes the laid-out pages to the given file instead of a printer.
    environment.printPages = PdfPrintPages(out.file(QStringLiteral("f1.pdf")));
    PrintRequest request;
    request.templateName = QStringLiteral("factuur");
    request.listNumber = 7;
    request.documentId = 1;
    request.copies = 2;
    ASSERT_EQ(PrintWithTemplate(dm, request, environment), PrintOutcome::Printed) << messages.join(u'\n').toStdString();
    const QString first = PdfText(out.file(QStringLiteral("f1.pdf")));
    // Two copies print the number twice, and the number heading becomes Fact.Nr for this invoice.
    EXPECT_EQ(first.count(QStringLiteral("F26-001")), 2) << first.toStdString();
    EXPECT_EQ(first.count(QStringLiteral("Fact.Nr")), 2);
    EXPECT_TRUE(first.contains(QStringLiteral("Klant 0001")));
    // 2 x 10.00 + 0 x 5.00 + 3 x 2.00 = 26.00 net, 31.46 with VAT.
    EXPECT_TRUE(first.contains(QStringLiteral("Totaal 31"))) << first.toStdString();
    // A real print locks the document.
    EXPECT_TRUE(Locked(1));

    // The quotation of another contact, printed while invoices are listed: its own heading,
    // contact and totals.
    environment.printPages = PdfPrintPages(out.file(QStringLiteral("o1.pdf")));
    request.documentId = 2;
    // Only documentId, listedType and copies change; heading, contact and totals must still come
    // from document 2.
    request.listedType = 2;
    request.copies = 1;
    ASSERT_EQ(PrintWithTemplate(dm, request, environment), PrintOutcome::Printed);
    const QString second = PdfText(out.file(QStringLiteral("o1.pdf")));
    EXPECT_TRUE(second.contains(QStringLiteral("OFFERTE"))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("Offerte.Nr")));
    EXPECT_TRUE(second.contains(QStringLiteral("Klant 0002")));
    // One line of 1 x 100.00 with 21% VAT gives 121.00.
    EXPECT_TRUE(second.contains(QStringLiteral("Totaal 121")));
    // Each real print adds one history row of type 9, two after both documents.
    EXPECT_EQ(HistoryCount(9), 2);
}

// One settings combination for the document print query, with the rows document 1 should give and
// whether product columns appear.
struct QueryVariant
{
    const char* name;
    QStringList ovra;
    int rows;
    bool productColumns;
};

TEST_F(PrintPipelineTest, ThreePrintQueryVariants)
{
    // Document 1 has three lines; grouping merges the two Verlichting products into one, leaving
    // two rows, and P_CODE appears only when FASTINVOICE is FALSE.
    const QList<QueryVariant> variants = {
        {"fast", {QStringLiteral("FASTINVOICE TRUE")}, 3, false},
        {"with products", {QStringLiteral("FASTINVOICE FALSE"), QStringLiteral("INVOICEGROUPBY FALSE")}, 3, true},
        {"grouped", {QStringLiteral("FASTINVOICE FALSE"), QStringLiteral("INVOICEGROUPBY TRUE")}, 2, true},
    };
    // Installs the tables the document query needs before the query is rebuilt for each variant.
    InstallDocumentPrintTables(dm, OvraIni());
    for (const QueryVariant& variant : variants) {
        WriteOvra(variant.ovra);
        // Rebuilds the query from the settings file just written, so the variant's options take
        // effect.
        dm.BuildPrintQuery(OvraIni());
        dm.QueFacturen->ParamByName(QStringLiteral("f_ID"))->SetValue(1);
        ASSERT_TRUE(dm.QueFacturen->Open()) << variant.name << dm.QueFacturen->LastError().toStdString();
        EXPECT_EQ(dm.QueFacturen->RecordCount(), variant.rows) << variant.name;
        EXPECT_EQ(dm.QueFacturen->FindField(QStringLiteral("P_CODE")) != nullptr, variant.productColumns) << variant.name;
        // Every variant carries the contact, 1001, Klant 0001.
        EXPECT_EQ(dm.QueFacturen->FieldByName(QStringLiteral("ComName"))->AsString(), QStringLiteral("Klant 0001"));
        dm.QueFacturen->Close();
    }
    // The group's line is worth what the totals count: 2 x 10.00 and 0 x 5.00 make 20.00.
    QMap<QString, QList<double>> lines; // product: price, quantity, line discount
    // Reopens with the last variant, grouped, still in place.
    ASSERT_TRUE(dm.QueFacturen->Open());
    for (dm.QueFacturen->First(); !dm.QueFacturen->Eof(); dm.QueFacturen->Next()) {
        const auto number = [this](const char* column) {
            return dm.QueFacturen->FieldByName(QString::fromLatin1(column))->AsVariant().toDouble();
        };
        lines.insert(dm.QueFacturen->FieldByName(QStringLiteral("FL_PRODUCT"))->AsString(),
                     {number("FL_PRICE"), number("FL_AMOUNT"), number("FL_Discount")});
    }
    // The grouped line takes the group name as its product text, with price 2 x 10.00 + 0 x 5.00 =
    // 20.00, and quantity and discount 0.
    EXPECT_EQ(lines.value(QStringLiteral("Verlichting")), QList<double>({20.0, 0.0, 0.0}));
    // B1 has no group, so it stays its own line: 2.00 each, 3 of them.
    EXPECT_EQ(lines.value(QStringLiteral("Product 503")), QList<double>({2.0, 3.0, 0.0}));
    dm.QueFacturen->Close();

    // A document that does not exist stops the opening.
    dm.QueFacturen->ParamByName(QStringLiteral("f_ID"))->SetValue(77);
    // Document 77 does not exist, so Open returns false.
    EXPECT_FALSE(dm.QueFacturen->Open());
}

TEST_F(PrintPipelineTest, ProductListsOfSuppliers)
{
    ReportTemplate report;
    // ComName here comes from the supplier's contact, 1001, as the expected Klant 0001 shows.
    report.bands.append(MakeBand(BandKind::Detail, 20,
        {MakeElement(ElementKind::Field, QStringLiteral("P_CODE"), {0, 0, 100, 18}),
         MakeElement(ElementKind::Field, QStringLiteral("ComName"), {100, 0, 200, 18})}));
    QString error;
    ASSERT_TRUE(WriteReportTemplate(TemplateFile(tkReport, QStringLiteral("producten")), report, &error));
    PrintRequest request;
    request.templateName = QStringLiteral("producten");
    // List 6 prints the selected products in selection order, B1 before A1.
    request.listNumber = 6;
    request.scope.selected = {503, 501};
    const auto prepared = PreparePrint(dm, request);
    ASSERT_TRUE(prepared) << messages.join(u'\n').toStdString();
    EXPECT_EQ(PrintedTexts(*prepared->document, QStringLiteral("P_CODE")), QStringList({QStringLiteral("B1"), QStringLiteral("A1")}));
    EXPECT_EQ(PrintedTexts(*prepared->document, QStringLiteral("ComName")).value(0), QStringLiteral("Klant 0001"));
    EXPECT_GT(dm.queProducts->Tag(), 0);

    // Products to order: the whole list of those at or below their minimum, by code.
    ASSERT_TRUE(dm.Database()->Exec(QStringLiteral("UPDATE Products SET P_Quantity = 5, P_Minimum = 2 WHERE P_ID = 501")));
    ASSERT_TRUE(dm.Database()->Exec(QStringLiteral("UPDATE Products SET P_Quantity = 1, P_Minimum = 3 WHERE P_ID = 502")));
    // The selection of 503 and 501 is still set, yet the result shows it is not applied.
    request.listNumber = 16;
    const auto toOrder = PreparePrint(dm, request);
    ASSERT_TRUE(toOrder);
    QStringList codes = PrintedTexts(*toOrder->document, QStringLiteral("P_CODE"));
    codes.removeAll(QString()); // the administration's first, empty product
    EXPECT_EQ(codes, QStringList({QStringLiteral("A2"), QStringLiteral("B1")}));
    EXPECT_TRUE(IsPrintableListNumber(70)); // the document lists print too
    EXPECT_TRUE(PrepareListData(dm, 70));
    EXPECT_FALSE(PrepareListData(dm, 79)); // a number without a query
}

} // namespace

namespace {

// The text printed by the element of that name on the first page.
QString NamedText(const PreparedPrint& prepared, const QString& name)
{
    // Only the first page is searched; with no pages value(0) gives an empty page and the result
    // is empty.
    for (const LaidItem& item : prepared.document->pages.value(0).items) {
        if (item.element->name == name)
            return item.text;
    }
    return QString();
}

TEST_F(PrintPipelineTest, ABatchKeepsTheTemplateAsReadAndGivesEachDocumentItsOwnHeadings)
{
    WriteDocumentTemplate(QStringLiteral("factuur"));
    PrintRequest request;
    request.templateName = QStringLiteral("factuur");
    request.listNumber = 7;
    // One batch serves all three documents and keeps the template it first read.
    DocumentPrintBatch batch(dm);
    // Invoice, quotation, invoice again: the quotation's headings must not stay behind.
    const QList<std::tuple<int, QString, QString>> documents = {
        {1, QStringLiteral("Fact.Nr"), QStringLiteral("Klant 0001")},
        {2, QStringLiteral("Offerte.Nr"), QStringLiteral("Klant 0002")},
        {1, QStringLiteral("Fact.Nr"), QStringLiteral("Klant 0001")},
    };
    for (const auto& [id, heading, contact] : documents) {
        request.documentId = id;
        QString reason;
        const auto prepared = batch.Prepare(request, &reason);
        ASSERT_TRUE(prepared) << reason.toStdString();
        // Compared through Translate because the printed heading follows the current language.
        EXPECT_EQ(NamedText(*prepared, QStringLiteral("LabFactNrHeader")), Translate(heading)) << id;
        EXPECT_EQ(PrintedTexts(*prepared->document, QStringLiteral("ComName")), QStringList{contact}) << id;
    }
    // A template changed on disk counts from the next batch; the running one keeps what it read.
    ReportTemplate changed;
    changed.bands.append(MakeBand(BandKind::Title, 30,
        {MakeElement(ElementKind::Text, QStringLiteral("Nieuw sjabloon"), {0, 0, 300, 20})}));
    QString error;
    ASSERT_TRUE(WriteReportTemplate(TemplateFile(tkReport, request.templateName), changed, &error));
    // The running batch still prints its first read, which lacks the new text, while a fresh batch
    // reads the changed file.
    EXPECT_TRUE(PrintedTexts(*batch.Prepare(request)->document, QStringLiteral("Nieuw sjabloon")).isEmpty());
    EXPECT_EQ(PrintedTexts(*DocumentPrintBatch(dm).Prepare(request)->document, QStringLiteral("Nieuw sjabloon")),
              QStringList{QStringLiteral("Nieuw sjabloon")});
    // None of these steps raised a message.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(PrintPipelineTest, BatchPdfsNameTheirOwnDocument)
{
    WriteDocumentTemplate(QStringLiteral("factuur"));
    // Both keys name factuur; clearing the second below makes document 2 fail, so each key serves
    // one of the two document types.
    ASSERT_TRUE(WriteSetting(dm.AdministrationFolder() + QStringLiteral("admin.ini"), QStringLiteral("STFACSJABF"),
                             QStringLiteral("factuur")));
    ASSERT_TRUE(WriteSetting(dm.AdministrationFolder() + QStringLiteral("admin.ini"), QStringLiteral("STFACSJABO"),
                             QStringLiteral("factuur")));
    TestFolder out;
    DocumentPrintBatch batch(dm);
    for (const auto& [id, number] : {std::pair{1, QStringLiteral("F26-001")}, std::pair{2, QStringLiteral("O26-001")}}) {
        QByteArray pdf;
        QString error;
        // Pdf fills a byte array rather than a file; the test writes it out for pdftotext.
        ASSERT_TRUE(batch.Pdf(id, &pdf, &error)) << error.toStdString();
        const QString file = out.file(number + QStringLiteral(".pdf"));
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
        written.write(pdf);
        written.close();
        const QString text = PdfText(file);
        EXPECT_TRUE(text.contains(number)) << text.toStdString();
        // Only the quotation prints Offerte.Nr.
        EXPECT_EQ(text.contains(QStringLiteral("Offerte.Nr")), id == 2) << text.toStdString();
    }
    // A document without a standard template for its type is refused with the reason.
    ASSERT_TRUE(WriteSetting(dm.AdministrationFolder() + QStringLiteral("admin.ini"), QStringLiteral("STFACSJABO"), QString()));
    QByteArray pdf;
    QString error;
    // With the key cleared, a new batch refuses document 2 and fills the error.
    EXPECT_FALSE(DocumentPrintBatch(dm).Pdf(2, &pdf, &error));
    EXPECT_FALSE(error.isEmpty());
    // Saving a PDF is no print: no history, no lock.
    EXPECT_FALSE(Locked(1));
    EXPECT_EQ(HistoryCount(9), 0);
}

} // namespace

// A list over documents prints the rows its window shows, with the list's title and period,
// and the window's query stays open for it.
TEST_F(PrintPipelineTest, DocumentListPrintsTheOpenListWithItsTitleAndPeriod)
{
    ReportTemplate report;
    // The test expects VAR(62) to print the list's title and VAR(60) and VAR(61) the from and to
    // dates in the locale's short format.
    report.bands.append(MakeBand(BandKind::Title, 30,
        {MakeElement(ElementKind::Expression, QStringLiteral("VAR(62) + ' / ' + VAR(60) + ' - ' + VAR(61)"),
                     {0, 0, 500, 20})}));
    report.bands.append(MakeBand(BandKind::Detail, 20,
        {MakeElement(ElementKind::Field, QStringLiteral("F_FACNR"), {0, 0, 150, 18}),
         MakeElement(ElementKind::Field, QStringLiteral("ComName"), {150, 0, 300, 18})}));
    QString error;
    ASSERT_TRUE(WriteReportTemplate(TemplateFile(tkReport, QStringLiteral("documenten")), report, &error))
        << error.toStdString();

    const QDate from(2026, 11, 1), to(2026, 12, 31);
    DocumentListRequest list;
    list.number = 90; // every document of every contact
    list.period = ListPeriod::Period;
    list.from = from;
    list.to = to;
    // Opens the window's query, queKlaFac, for November to December; both documents, dated
    // 2026-12-01, fall inside.
    ASSERT_TRUE(OpenDocumentList(dm, list)) << messages.join(u'\n').toStdString();
    // The printed period comes from this window setting, not from the request.
    SetListWindowPeriod(from, to);

    TestFolder out;
    PrintEnvironment environment;
    environment.printPages = PdfPrintPages(out.file(QStringLiteral("list.pdf")));
    PrintRequest request;
    request.templateName = QStringLiteral("documenten");
    request.listNumber = 90;
    ASSERT_TRUE(IsPrintableListNumber(request.listNumber));
    // The print reuses the open list query, which stays active with its two rows afterwards.
    ASSERT_EQ(PrintWithTemplate(dm, request, environment), PrintOutcome::Printed) << messages.join(u'\n').toStdString();
    const QString text = PdfText(out.file(QStringLiteral("list.pdf")));
    const QString period = QLocale().toString(from, QLocale::ShortFormat) + QStringLiteral(" - ")
                           + QLocale().toString(to, QLocale::ShortFormat);
    EXPECT_TRUE(text.contains(QStringLiteral("Alle Documenten / ") + period)) << text.toStdString();
    for (const char* row : {"F26-001", "Klant 0001", "O26-001", "Klant 0002"})
        EXPECT_TRUE(text.contains(QLatin1String(row))) << row << "\n" << text.toStdString();
    EXPECT_TRUE(dm.queKlaFac->Active());
    EXPECT_EQ(dm.queKlaFac->RecordCount(), 2);

    // Outside the list window no period is printed; a list that is not open prints nothing.
    SetListWindowPeriod(QDate(), QDate());
    // Closing the query leaves nothing to print, so the pipeline reports that nothing is selected.
    dm.queKlaFac->Close();
    EXPECT_EQ(PrintWithTemplate(dm, request, environment), PrintOutcome::NothingDone);
    EXPECT_TRUE(messages.contains(Translate(NL("Er is niets geselecteerd!"))));
    // A list number without a list is still refused.
    request.listNumber = 60;
    // 60 has no list, so it is not printable.
    EXPECT_FALSE(IsPrintableListNumber(request.listNumber));
}

// The shipped list of documents prints the open list: its title, period, rows and euro total.
TEST_F(PrintPipelineTest, ShippedDocumentListPrintsTheOpenList)
{
    const QString shipped = QStringLiteral(QUILLON_SOURCE_DIR "/resources/reports/Documentenlijst.rep");
    // The shipped template is copied from the source tree into the reports folder under its own
    // name.
    ASSERT_TRUE(QFile::copy(shipped, TemplateFile(tkReport, QStringLiteral("Documentenlijst"))));
    // Totals are set directly because the setup inserted zeros; the list's euro total should be 26
    // + 100 = 126.00.
    ASSERT_TRUE(dm.Database()->Exec(QStringLiteral("UPDATE factuur SET F_TOTVAL = 26, F_TOTEURO = 26 WHERE F_ID = 1")));
    ASSERT_TRUE(dm.Database()->Exec(QStringLiteral("UPDATE factuur SET F_TOTVAL = 100, F_TOTEURO = 100 WHERE F_ID = 2")));
    DocumentListRequest list;
    list.number = 90;
    ASSERT_TRUE(OpenDocumentList(dm, list)) << messages.join(u'\n').toStdString();
    SetListWindowPeriod(QDate(), QDate());

    TestFolder out;
    PrintEnvironment environment;
    environment.printPages = PdfPrintPages(out.file(QStringLiteral("shipped.pdf")));
    PrintRequest request;
    request.templateName = QStringLiteral("Documentenlijst");
    request.listNumber = 90;
    ASSERT_EQ(PrintWithTemplate(dm, request, environment), PrintOutcome::Printed) << messages.join(u'\n').toStdString();
    const QString text = PdfText(out.file(QStringLiteral("shipped.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("Alle Documenten"))) << text.toStdString();
    // Matches one row across its columns with any spacing: number, date, contact, currency, then
    // total value and euro total, both 26.00.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("F26-001\\s+01/12/2026\\s+Klant 0001\\s+EUR\\s+26.00\\s+26.00"))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("O26-001")));
    // The summary counts both documents.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Aantal documenten\\s+2"))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Totaal:\\s+126.00"))));
}
