/*
 * Checks that the templates shipped under resources print as intended. It builds row sources with
 * the real column names of a new administration and fills them with a print shop's invoice lines,
 * two contacts, a product and calendar slots. Print lays each template out with fixed totals and a
 * fixed date, renders it to PDF and reads the PDF back as text. The tests match that text, word
 * positions and scanned QR codes against what the customer should see. The last test checks the
 * template index files, the default document templates in admin.ini and the translations of every
 * static text.
 */
#include "reports/epcpayment.h"
#include "reports/reportpaint.h"
#include "reports/templatexml.h"
#include "reports/windows/mypreview.h"

#include "reportfixtures.h"

#include "common/testfolder.h"
#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "data/profiles.h"
#include "data/tabletemplate.h"
#include "foundation/numbers.h"
#include "foundation/settingsfile.h"
#include "foundation/textfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

// QUILLON_SOURCE_DIR is pasted as a string literal at compile time, and the trailing slash lets
// every relative template or data path below be appended directly.
const QString Resources = QStringLiteral(QUILLON_SOURCE_DIR "/resources/");

// The columns the print queries give: a contact (a.*), a document (f.*), its line (fl.*) and
// the line's product (p.*), as a new administration defines them.
struct PrintColumns
{
    // Field names read from the contact table template, in the template's order.
    QStringList contacts;
    QStringList products;
    // Built in RealColumns as contacts, then the factuur table columns, then the faclijn table
    // columns, then products.
    QStringList document; // contact, header, line, product
};

// Gets the header and line columns from the tables CreateAdministrationTables makes in a throwaway
// SQLite file, so a schema change reaches these tests without a hand-kept list. The folder and
// database exist only for this call; only the names are returned.
PrintColumns RealColumns()
{
    PrintColumns columns;
    // Each pair binds a table template file to the list it fills; out points into columns, which
    // outlives the loop.
    for (const auto& [file, out] : {std::pair{QStringLiteral("Standaard.cb"), &columns.contacts},
                                    std::pair{QStringLiteral("Standaard.pb"), &columns.products}}) {
        TableTemplate table;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void; a failed read leaves that list short, and the later text checks then
        // fail.
        EXPECT_TRUE(ReadTableTemplate(Resources + QStringLiteral("datadefs/") + file, &table));
        for (const FieldDefinition& field : table.fields)
            out->append(field.name);
    }
    TestFolder folder;
    QString reason;
    auto db = TDatabase::Open(folder.file(QStringLiteral("admin.sqlite")), {}, &reason);
    EXPECT_NE(db, nullptr) << qPrintable(reason);
    EXPECT_TRUE(CreateAdministrationTables(db->sql(), &reason)) << qPrintable(reason);
    // The order contact, header, line, product is the one the PrintColumns comment gives for a
    // print query row.
    columns.document = columns.contacts + TableColumnNames(*db, QStringLiteral("factuur"))
                     + TableColumnNames(*db, QStringLiteral("faclijn")) + columns.products;
    return columns;
}

// Rows of the given columns from name -> value records; other columns stay null, as they do
// in an administration where nobody filled them.
std::unique_ptr<ReportTableSource> Rows(const QStringList& columns, const QList<QVariantHash>& records)
{
    // Values go in column order, and the lookup uses the lowercased column name, so records must
    // carry lowercase keys (see Lower). For example, column "Place" reads record["place"]; a
    // missing key yields an invalid QVariant, which acts as the empty field.
    auto source = std::make_unique<ReportTableSource>(columns);
    for (const QVariantHash& record : records) {
        QVariantList values;
        for (const QString& column : columns)
            values.append(record.value(column.toLower()));
        source->appendRow(values);
    }
    return source;
}

// Lets records be written with whatever case the templates' field names use and still be found by
// Rows; if two keys differ only in case, the one iterated last wins.
QVariantHash Lower(const QVariantHash& record)
{
    QVariantHash lower;
    for (auto it = record.begin(); it != record.end(); ++it)
        lower.insert(it.key().toLower(), it.value());
    return lower;
}

// The sender's record: the print shop whose name, address, VAT number and account the document
// templates print and whose account the payment code test uses.
QVariantHash Drukkerij()
{
    return Lower({{QStringLiteral("Name"), QStringLiteral("Van Damme")},
                  {QStringLiteral("company"), QStringLiteral("Drukkerij Van Damme")},
                  {QStringLiteral("Address"), QStringLiteral("Kerkstraat 12")},
                  {QStringLiteral("Zip"), QStringLiteral("9000")},
                  {QStringLiteral("Place"), QStringLiteral("Gent")},
                  {QStringLiteral("Telephone office"), QStringLiteral("09 123 45 67")},
                  {QStringLiteral("Email"), QStringLiteral("info@drukkerijvandamme.be")},
                  {QStringLiteral("vatnr"), QStringLiteral("BE 0123.456.749")},
                  {QStringLiteral("Accountnr"), QStringLiteral("BE68 5390 0754 7034")}});
}

// A one-row profile source whose columns are "admin" followed by ProfileColumns(); only the
// columns whose lowercase names appear in Drukkerij get values.
std::unique_ptr<ReportTableSource> Profile()
{
    return Rows(QStringList{QStringLiteral("admin")} + ProfileColumns(), {Drukkerij()});
}

// Contact 17 is a company with a Belgian VAT number, and contact 18 is a person in the Netherlands
// with a title and only a mobile number. Together they give the list, organiser and label
// templates one row of each kind.
QList<QVariantHash> Contacts()
{
    return {Lower({{QStringLiteral("nummer"), 17}, {QStringLiteral("COMPANY"), QStringLiteral("Bakkerij Peeters")},
                   {QStringLiteral("GivenName"), QStringLiteral("Jan")}, {QStringLiteral("Name"), QStringLiteral("Peeters")},
                   {QStringLiteral("ComName"), QStringLiteral("Bakkerij Peeters Jan")},
                   {QStringLiteral("Address"), QStringLiteral("Markt 5")}, {QStringLiteral("Zip"), QStringLiteral("3000")},
                   {QStringLiteral("Place"), QStringLiteral("Leuven")}, {QStringLiteral("Country"), QStringLiteral("België")},
                   {QStringLiteral("Telephone Office"), QStringLiteral("016 22 33 44")},
                   {QStringLiteral("Emailaddress"), QStringLiteral("jan@bakkerijpeeters.be")},
                   {QStringLiteral("vatNumber"), QStringLiteral("BE 0987.654.321")}}),
            Lower({{QStringLiteral("nummer"), 18}, {QStringLiteral("Title"), QStringLiteral("Mevr.")},
                   {QStringLiteral("GivenName"), QStringLiteral("Sanne")}, {QStringLiteral("Name"), QStringLiteral("de Vries")},
                   {QStringLiteral("ComName"), QStringLiteral("de Vries Sanne")},
                   {QStringLiteral("Address"), QStringLiteral("Oudegracht 101")}, {QStringLiteral("Zip"), QStringLiteral("3511 AD")},
                   {QStringLiteral("Place"), QStringLiteral("Utrecht")}, {QStringLiteral("Country"), QStringLiteral("Nederland")},
                   {QStringLiteral("Gsm"), QStringLiteral("+31 6 1234 5678")}})};
}

// A sales document of the first contact: two lines at 21 %, one at 6 % and a text line.
QList<QVariantHash> Document(int type, bool paid)
{
    // Header fields copied into every row. F_CID 17 matches the first contact, and only type 1
    // gets a structured reference string, the same one the invoice test expects in the payment
    // code.
    const QVariantHash header = Lower({{QStringLiteral("F_ID"), 42}, {QStringLiteral("F_FACNR"), QStringLiteral("2026/0042")},
                                       {QStringLiteral("F_FACDATE"), QDate(2026, 12, 1)},
                                       {QStringLiteral("F_EXPDATE"), QDate(2026, 12, 31)},
                                       {QStringLiteral("F_CID"), 17}, {QStringLiteral("F_CURRENCY"), QStringLiteral("EUR")},
                                       {QStringLiteral("F_PAYED"), paid}, {QStringLiteral("F_TYPE"), type},
                                       {QStringLiteral("F_OGM"), type == 1 ? QStringLiteral("+++090/9337/55493+++") : QString()}});
    // One entry per invoice line: quantity, product text, unit price, VAT rate and discount
    // percent.
    const struct
    {
        double amount;
        const char* product;
        double price;
        double vat;
        double discount;
    } lines[] = {{2, "Visitekaartjes, 500 stuks", 45.00, 21, 0},
                 {1, "Ontwerp logo", 350.00, 21, 10},
                 {3, "Boek 'Drukwerk in Vlaanderen'", 24.50, 6, 0},
                 {0, "Levering in week 51", 0, 0, 0}};
    QList<QVariantHash> rows;
    // Pre-incremented, so the four lines get FL_ID 101 to 104.
    int id = 100;
    for (const auto& line : lines) {
        // Each row starts as a copy of contact 17, and insert then adds or overwrites the header
        // and line keys, giving the flat contact+header+line row a print query yields. The line
        // amounts are 2 × 45.00 = 90.00, 350.00 less 10 % = 315.00 and 3 × 24.50 = 73.50; the text
        // line is all zeros.
        QVariantHash row = Contacts().first();
        row.insert(header);
        row.insert(Lower({{QStringLiteral("FL_ID"), ++id}, {QStringLiteral("FL_FNR"), 42},
                          {QStringLiteral("FL_AMOUNT"), line.amount},
                          {QStringLiteral("FL_PRODUCT"), QString::fromUtf8(line.product)},
                          {QStringLiteral("FL_PRICE"), line.price}, {QStringLiteral("FL_VAT"), line.vat},
                          {QStringLiteral("FL_Discount"), line.discount}}));
        rows.append(row);
    }
    return rows;
}

// The document totals the program computes, as the templates' VAR(n) reads them.
class DocumentTotals : public ReportVarProvider
{
public:
    // The fixed values agree with Document's lines. The 21 % base is 90 + 315 = 405 and the 6 %
    // base is 73.5. VAT is 405 × 0.21 = 85.05 and 73.5 × 0.06 = 4.41, together 89.46. The totals
    // are 405 + 73.5 = 478.5 excluding VAT and 478.5 + 89.46 = 567.96 including it. Any other n
    // gives an empty string.
    QVariant var(int n) const override
    {
        static const QHash<int, double> values = {{1, 21}, {2, 6}, {5, 405}, {6, 73.5}, {13, 567.96}, {14, 89.46},
                                                  {15, 85.05}, {16, 4.41}, {20, 567.96}, {21, 478.5}};
        return values.contains(n) ? FormatFloat(values.value(n), 2) : QString();
    }
};

// What one template print leaves behind: the laid-out pages for item checks and previews, the PDF
// path for word boxes and QR scans, and the PDF's text.
struct Printed
{
    ReportDocument document;
    QString pdf;
    QString text;
};

// Reads the template, lays it out against data with the Drukkerij profile and DocumentTotals,
// renders it to PDF in folder and reads the text back. The context holds raw pointers to profile
// and totals, which live until this function returns.
Printed Print(const QString& file, ReportRowSource* data, const TestFolder& folder)
{
    Printed printed;
    const TemplateReadResult read = ReadReportTemplate(Resources + file);
    EXPECT_TRUE(read.ok) << qPrintable(read.error);
    auto profile = Profile();
    DocumentTotals totals;
    ExpressionContext context;
    context.data = data;
    context.profile = profile.get();
    context.vars = &totals;
    LayoutOptions options;
    // A fixed date, so fields that print today's date show 13/12/2026, which the contact list test
    // expects.
    options.today = QDate(2026, 12, 13);
    printed.document = LayoutReport(std::make_shared<const ReportTemplate>(read.report), context, options);
    // Layout problems are reported with the template's file name, one per line.
    EXPECT_TRUE(printed.document.problems.isEmpty()) << qPrintable(file) << ": "
                                                     << qPrintable(printed.document.problems.join(u'\n'));
    // The PDF is named after the template's base name, so printing the same template twice
    // overwrites the first PDF. The unpaid invoice's QR code is therefore scanned before the paid
    // invoice is printed.
    printed.pdf = folder.file(QFileInfo(file).completeBaseName() + QStringLiteral(".pdf"));
    QString error;
    EXPECT_TRUE(RenderToPdf(printed.document, printed.pdf, &error)) << qPrintable(error);
    printed.text = PdfText(printed.pdf);
    return printed;
}

// The box (in points from the top left) pdftotext gives the first word equal to the text.
QRectF WordBox(const QString& pdf, const QString& word)
{
    // Runs pdftotext with -bbox, which writes HTML with one <word> element per word, and matches
    // the first element whose whole text equals the escaped word. Coordinates are
    // xMin/yMin/xMax/yMax in points from the top left. A missing word gives a null rectangle,
    // which callers assert against.
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // Waits at most 30 seconds; an unfinished run leaves partial or no output and hence no match.
    process.waitForFinished(30000);
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    const QRegularExpression pattern(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">%1</word>")
                                         .arg(QRegularExpression::escape(word)));
    const QRegularExpressionMatch match = pattern.match(html);
    if (!match.hasMatch())
        return {};
    return QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                  QPointF(match.captured(3).toDouble(), match.captured(4).toDouble()));
}

double Millimetres(double points)
{
    // 72 points per inch and 25.4 mm per inch; for example, 127.56 points / 72 × 25.4 = 45 mm.
    return points / 72 * 25.4;
}

// Each text, its words apart as the layout puts them.
void ExpectTexts(const QString& text, const QStringList& expected, const QString& file)
{
    for (const QString& part : expected) {
        const QString pattern = QRegularExpression::escape(part).replace(QStringLiteral("\\ "), QStringLiteral("\\s+"));
        EXPECT_TRUE(text.contains(QRegularExpression(pattern))) << qPrintable(file) << " lacks " << qPrintable(part);
    }
}

QString Money(double value)
{
    // Two decimals, a space and EUR, the way the templates print totals.
    return FormatFloat(value, 2) + QStringLiteral(" EUR");
}

// When QUILLON_SCREENSHOTS names a folder, the previews are kept there as pictures.
void KeepPreviewPicture(const ReportDocument& document, const QString& name)
{
    // The preview is opened, rendered and checked on every run; the picture is written to disk
    // only when the variable is set.
    const QString folder = qEnvironmentVariable("QUILLON_SCREENSHOTS");
    ReportPreviewRequest request;
    request.document = std::make_shared<const ReportDocument>(document);
    TMyPreview preview(request);
    preview.resize(980, 1180);
    preview.show();
    // ASSERT in this void function returns early when the window is never exposed, skipping the
    // grab.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    const QImage picture = preview.grab().toImage();
    EXPECT_FALSE(picture.isNull());
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(QDir(folder).filePath(name)));
    }
}

} // namespace

TEST(ShippedTemplates, SalesDocumentsPrintAsABelgianSmallBusinessSendsThem)
{
    // Used for every document below; each Rows call copies only the column list.
    const PrintColumns columns = RealColumns();
    TestFolder folder;
    // Texts all three sales documents must show: sender and account, document number and date, the
    // customer's company, name, address and VAT number, a product line, the text-only line, both
    // totals with their amounts, and the page footer.
    const QStringList everyDocument = {
        QStringLiteral("Drukkerij Van Damme"), QStringLiteral("Kerkstraat 12"), QStringLiteral("9000 Gent"),
        QStringLiteral("BE 0123.456.749"), QStringLiteral("BE68 5390 0754 7034"), QStringLiteral("2026/0042"),
        QStringLiteral("01/12/2026"), QStringLiteral("Bakkerij Peeters"), QStringLiteral("Jan Peeters"),
        QStringLiteral("Markt 5"), QStringLiteral("3000 Leuven"), QStringLiteral("BE 0987.654.321"),
        QStringLiteral("Visitekaartjes, 500 stuks"), QStringLiteral("Levering in week 51"),
        QStringLiteral("Totaal excl. BTW"), QStringLiteral("Totaal incl. BTW"), Money(478.5), Money(567.96),
        QStringLiteral("Pagina 1 van 1")};

    // Type 1 unpaid is the invoice case with a structured reference; Document(1, true) below is
    // the paid one.
    auto invoiceRows = Rows(columns.document, Document(1, false));
    const Printed invoice = Print(QStringLiteral("reports/Factuur.rep"), invoiceRows.get(), folder);
    ExpectTexts(invoice.text, everyDocument + QStringList{QStringLiteral("Factuur"), QStringLiteral("Te betalen"),
                                                           QStringLiteral("+++090/9337/55493+++"),
                                                           QStringLiteral("31/12/2026"), QStringLiteral("Betalingsvoorwaarden")},
                QStringLiteral("Factuur"));
    // Line amounts: 2 x 45.00, 350.00 less 10 %, and the VAT per rate.
    EXPECT_TRUE(invoice.text.contains(QRegularExpression(QStringLiteral("Ontwerp logo\\s+1\\s+350.00\\s+10\\s+21\\s+315.00"))))
        << qPrintable(invoice.text);
    // VAT summary rows: rate, base and VAT, matching DocumentTotals for 21 % and for 6 %.
    EXPECT_TRUE(invoice.text.contains(QRegularExpression(QStringLiteral("21.00 %\\s+405.00\\s+85.05"))));
    EXPECT_TRUE(invoice.text.contains(QRegularExpression(QStringLiteral("6.00 %\\s+73.50\\s+4.41"))));
    EXPECT_EQ(invoice.document.pages.size(), 1);

    // The address shows in a right-hand window envelope's window (from 115 mm across, 45 to
    // 50 mm down), the sender's above it, outside the window.
    const QRectF addressee = WordBox(invoice.pdf, QStringLiteral("Bakkerij"));
    // ASSERT, because a null box would turn the millimetre checks below into checks on zero.
    ASSERT_FALSE(addressee.isNull());
    // 110 mm leaves 5 mm for kerning and pdftotext's box against the 115 mm window edge, and 52 mm
    // allows the same slack under the 50 mm top.
    EXPECT_GE(Millimetres(addressee.left()), 110);
    EXPECT_GE(Millimetres(addressee.top()), 45);
    EXPECT_LE(Millimetres(addressee.top()), 52);
    const QRectF sender = WordBox(invoice.pdf, QStringLiteral("Kerkstraat"));
    ASSERT_FALSE(sender.isNull());
    EXPECT_LT(Millimetres(sender.bottom()), 45);

    // The payment code scans to the invoice's transfer.
    EpcPayment payment;
    payment.documentType = 1;
    payment.currency = QStringLiteral("EUR");
    payment.amountDue = 567.96;
    payment.beneficiary = QStringLiteral("Drukkerij Van Damme");
    payment.account = QStringLiteral("BE68539007547034");
    payment.reference = QStringLiteral("+++090/9337/55493+++");
    // Page 1 rendered at 150 dpi for zbarimg.
    EXPECT_EQ(ScannedQrCode(PdfPagePng(invoice.pdf, 1, 150)), EpcPayload(payment));

    auto paidRows = Rows(columns.document, Document(1, true));
    const Printed paid = Print(QStringLiteral("reports/Factuur.rep"), paidRows.get(), folder);
    // A paid invoice prints no payment code; this print overwrites Factuur.pdf, which is why the
    // unpaid scan came first.
    EXPECT_TRUE(ScannedQrCode(PdfPagePng(paid.pdf, 1, 150)).isEmpty());

    auto quotationRows = Rows(columns.document, Document(2, false));
    const Printed quotation = Print(QStringLiteral("reports/Offerte.rep"), quotationRows.get(), folder);
    ExpectTexts(quotation.text, everyDocument + QStringList{QStringLiteral("Offerte"), QStringLiteral("Geldig tot"),
                                                             QStringLiteral("Voor akkoord")},
                QStringLiteral("Offerte"));
    // A quotation asks for nothing to be paid, so it has no payment wording and no code.
    EXPECT_FALSE(quotation.text.contains(QStringLiteral("Te betalen")));
    EXPECT_TRUE(ScannedQrCode(PdfPagePng(quotation.pdf, 1, 150)).isEmpty());

    auto creditRows = Rows(columns.document, Document(3, false));
    const Printed credit = Print(QStringLiteral("reports/Creditnota.rep"), creditRows.get(), folder);
    ExpectTexts(credit.text, everyDocument + QStringList{QStringLiteral("Creditnota"), QStringLiteral("Totaal creditnota")},
                QStringLiteral("Creditnota"));
    EXPECT_TRUE(ScannedQrCode(PdfPagePng(credit.pdf, 1, 150)).isEmpty());

    // Kept after the PDF checks, so a failing preview does not hide the print results above.
    KeepPreviewPicture(invoice.document, QStringLiteral("preview-invoice.png"));
}

TEST(ShippedTemplates, ListsLabelsAndOrganiserPrintTheirRows)
{
    const PrintColumns columns = RealColumns();
    TestFolder folder;

    // One contact source serves the list, the organiser and the first label print.
    auto contacts = Rows(columns.contacts, Contacts());
    const Printed list = Print(QStringLiteral("reports/Contactenlijst.rep"), contacts.get(), folder);
    ExpectTexts(list.text, {QStringLiteral("Contactenlijst"), QStringLiteral("13/12/2026"), QStringLiteral("Naam"),
                            QStringLiteral("Bakkerij Peeters Jan"), QStringLiteral("Oudegracht 101"),
                            QStringLiteral("3511 AD"), QStringLiteral("016 22 33 44"), QStringLiteral("Aantal contacten"),
                            QStringLiteral("Pagina 1 van 1")},
                QStringLiteral("Contactenlijst"));
    // The count in the list's footer follows the two rows.
    EXPECT_TRUE(list.text.contains(QRegularExpression(QStringLiteral("Aantal contacten\\s+2"))));

    const Printed organiser = Print(QStringLiteral("organizers/Adresboek A5.org"), contacts.get(), folder);
    ExpectTexts(organiser.text, {QStringLiteral("Adresboek"), QStringLiteral("de Vries Sanne"),
                                 QStringLiteral("+31 6 1234 5678"), QStringLiteral("jan@bakkerijpeeters.be")},
                QStringLiteral("Adresboek"));

    // Labels: a company's label starts with the company, a person's with the name; no gaps.
    const Printed labels = Print(QStringLiteral("labels/Adresetiketten 3x8.lab"), contacts.get(), folder);
    ExpectTexts(labels.text, {QStringLiteral("Bakkerij Peeters"), QStringLiteral("Jan Peeters"),
                              QStringLiteral("Mevr. Sanne de Vries"), QStringLiteral("3511 AD Utrecht")},
                QStringLiteral("Adresetiketten"));
    // Only whitespace between the name and the street shows that no empty company line is left on
    // a person's label.
    EXPECT_TRUE(labels.text.contains(QRegularExpression(QStringLiteral("Mevr. Sanne de Vries\\s+Oudegracht 101"))));
    // A full sheet: 24 labels of 70 x 36 mm inside the A4 page.
    QList<QVariantHash> many;
    // 24 fills one 3 × 8 sheet, and i % 2 alternates the two contacts.
    for (int i = 0; i < 24; ++i)
        many.append(Contacts().at(i % 2));
    auto sheetRows = Rows(columns.contacts, many);
    const Printed sheet = Print(QStringLiteral("labels/Adresetiketten 3x8.lab"), sheetRows.get(), folder);
    ASSERT_EQ(sheet.document.pages.size(), 1);
    // Starts as a null rectangle; QRectF's |= with a null rectangle yields the other one, so used
    // becomes the union of every laid item.
    QRectF used;
    for (const LaidItem& item : sheet.document.pages.first().items)
        used |= item.rect;
    // The A4 page's right and bottom edges in the layout's units; any label outside them would be
    // cut off.
    EXPECT_LE(used.right(), 794);
    EXPECT_LE(used.bottom(), 1123);
    EXPECT_GE(used.left(), 0);

    auto products = Rows(columns.products,
                         {Lower({{QStringLiteral("P_CODE"), QStringLiteral("VK500")},
                                 {QStringLiteral("P_NAME"), QStringLiteral("Visitekaartjes, 500 stuks")},
                                 {QStringLiteral("P_UNIT"), QStringLiteral("doos")}, {QStringLiteral("P_SPRICE"), 45.0},
                                 {QStringLiteral("P_VAT"), 21.0}, {QStringLiteral("P_AMOUNT"), 1250.0}})});
    const Printed productList = Print(QStringLiteral("reports/Productenlijst.rep"), products.get(), folder);
    ExpectTexts(productList.text, {QStringLiteral("Productenlijst"), QStringLiteral("VK500"),
                                   QStringLiteral("Visitekaartjes, 500 stuks"), QStringLiteral("Aantal producten")},
                QStringLiteral("Productenlijst"));
    // Unit, sale price, VAT and stock must sit in that order on the product's line.
    EXPECT_TRUE(productList.text.contains(QRegularExpression(QStringLiteral("doos\\s+45.00\\s+21\\s+1250"))))
        << qPrintable(productList.text);

    KeepPreviewPicture(list.document, QStringLiteral("preview-contact-list.png"));
}

TEST(ShippedTemplates, TheAgendaPrintsEachDayOnItsOwnPageUnderItsHours)
{
    TestFolder folder;
    // The calendar's print rows: three per printed hour and day, an appointment in the first.
    const QStringList columns = QStringList{QStringLiteral("cal_date"), QStringLiteral("cal_time"),
                                            QStringLiteral("cal_Subject"), QStringLiteral("Cal_contact"),
                                            QStringLiteral("cal_cnr"), QStringLiteral("CAL_FULL")}
                                + RealColumns().contacts;
    QList<QVariantHash> records;
    // 2 days × 13 hours (0 and 8 to 19) × 3 slots gives 78 rows.
    for (const QDate& day : {QDate(2026, 12, 14), QDate(2026, 12, 15)}) {
        for (int hour : {0, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}) {
            for (int slot = 0; slot < 3; ++slot) {
                // Written with lowercase keys directly, so Rows finds them for "cal_date" and
                // "CAL_FULL" alike.
                QVariantHash record{{QStringLiteral("cal_date"), day},
                                    {QStringLiteral("cal_time"), QTime(hour, 0)},
                                    {QStringLiteral("cal_full"), false}};
                // Only the first 9:00 slot on the 14th gets an appointment. The insert overwrites
                // cal_full with true and adds the contact's number and name.
                if (day.day() == 14 && hour == 9 && slot == 0)
                    record.insert(Lower({{QStringLiteral("cal_Subject"), QStringLiteral("Offerte bespreken")},
                                         {QStringLiteral("Cal_contact"), QStringLiteral("Janssens NV")},
                                         {QStringLiteral("cal_cnr"), 900}, {QStringLiteral("CAL_FULL"), true},
                                         {QStringLiteral("nummer"), 900}, {QStringLiteral("ComName"), QStringLiteral("Janssens NV")}}));
                records.append(record);
            }
        }
    }
    auto rows = Rows(columns, records);
    const Printed agenda = Print(QStringLiteral("reports/Agenda.rep"), rows.get(), folder);
    // A page per day, with no page left over for the second day's empty slots.
    ASSERT_EQ(agenda.document.pages.size(), 2) << "a page per day";
    ExpectTexts(agenda.text, {QStringLiteral("Agenda"), QStringLiteral("Drukkerij"), QStringLiteral("Onderwerp"),
                              QStringLiteral("00:00"), QStringLiteral("19:00"), QStringLiteral("Pagina 2 van 2")},
                QStringLiteral("Agenda"));
    // The appointment's time, subject, contact and contact number must sit on one printed line.
    EXPECT_TRUE(agenda.text.contains(QRegularExpression(QStringLiteral("09:00\\s+Offerte bespreken\\s+Janssens NV\\s+900"))))
        << qPrintable(agenda.text);
    // Each day's page names its date and holds only that day's appointments.
    const QStringList pages = agenda.text.split(QLatin1Char('\f'));
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("14 December 2026"))) << qPrintable(pages.at(0));
    EXPECT_FALSE(pages.at(0).contains(QStringLiteral("15 December 2026"))) << "the next day starts its own page";
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("15 December 2026"))) << qPrintable(pages.at(1));
    // The appointment only belongs to the 14th, so the second page must not repeat it.
    EXPECT_FALSE(pages.at(1).contains(QStringLiteral("Offerte bespreken")));
    KeepPreviewPicture(agenda.document, QStringLiteral("preview-agenda.png"));
}

TEST(ShippedTemplates, AreIndexedTranslatedAndTheDocumentDefaults)
{
    // Reads an index file line by line and unshifts each line back into its plain record text.
    const auto records = [](const QString& index) {
        QStringList names;
        for (const QString& line : LoadTextLines(Resources + index))
            names.append(UnshiftText(line));
        return names;
    };
    // Each shipped index must list exactly these records in this order, with fields as the index
    // stores them.
    EXPECT_EQ(records(QStringLiteral("reports/reports.dat")),
              (QStringList{QStringLiteral("Contactenlijst||1||||"), QStringLiteral("Productenlijst||6||||"),
                           QStringLiteral("Factuur||7||||"), QStringLiteral("Offerte||7||||"),
                           QStringLiteral("Creditnota||7||||"), QStringLiteral("Agenda||100||||"),
                           QStringLiteral("Documentenlijst||70||||")}));
    // The label record also carries the sheet's grid; see the 3x8 file name.
    EXPECT_EQ(records(QStringLiteral("labels/labels.dat")), QStringList{QStringLiteral("Adresetiketten 3x8||1||8|3|")});
    EXPECT_EQ(records(QStringLiteral("organizers/organizers.dat")), QStringList{QStringLiteral("Adresboek A5||1||||")});

    // The invoice, quotation and credit note are a new administration's standard templates.
    const QString adminIni = Resources + QStringLiteral("install/admin.ini");
    // For each letter the admin.ini setting must name the template, and that .rep file must exist.
    for (const auto& [letter, name] : {std::pair{"F", "Factuur"}, std::pair{"O", "Offerte"}, std::pair{"C", "Creditnota"}}) {
        const QString key = QStringLiteral("STFACSJAB") + QLatin1String(letter);
        EXPECT_EQ(ReadSetting(adminIni, key), QLatin1String(name)) << qPrintable(key);
        EXPECT_TRUE(QFileInfo::exists(Resources + QStringLiteral("reports/") + QLatin1String(name) + QStringLiteral(".rep")));
    }

    // Every static text has its translations.
    LoadTranslations(Resources + QStringLiteral("dll/Strings.DAT"));
    const int language = LanguageIndex();
    const bool marker = UntranslatedMarker();
    // With the marker on, Translate returns a text starting with '(' for a string it has no
    // translation for, which the check below counts.
    SetUntranslatedMarker(true);
    QStringList untranslated;
    for (const QString& file : {QStringLiteral("reports/Factuur.rep"), QStringLiteral("reports/Offerte.rep"),
                                QStringLiteral("reports/Creditnota.rep"), QStringLiteral("reports/Contactenlijst.rep"),
                                QStringLiteral("reports/Productenlijst.rep"), QStringLiteral("organizers/Adresboek A5.org"),
                                QStringLiteral("labels/Adresetiketten 3x8.lab"), QStringLiteral("reports/Agenda.rep"),
                                QStringLiteral("reports/Documentenlijst.rep")}) {
        const TemplateReadResult read = ReadReportTemplate(Resources + file);
        // ASSERT, because a template that fails to read has no elements to check.
        ASSERT_TRUE(read.ok) << qPrintable(read.error);
        // Group header and footer bands are held outside report.bands, so they are appended here
        // so their texts are checked too.
        QList<ReportBand> bands = read.report.bands;
        for (const ReportGroup& group : read.report.groups) {
            if (group.header)
                bands.append(*group.header);
            if (group.footer)
                bands.append(*group.footer);
        }
        for (const ReportBand& band : bands) {
            for (const ReportElement& element : band.elements) {
                // Checks languages 2 to 4; the loop condition also skips non-text elements
                // entirely.
                for (int l = 2; l <= 4 && element.kind == ElementKind::Text; ++l) {
                    SetLanguageIndex(l);
                    if (Translate(element.text).startsWith(u'('))
                        untranslated.append(file + QStringLiteral(": ") + element.text);
                }
            }
        }
    }
    SetUntranslatedMarker(marker);
    SetLanguageIndex(language);
    // A text missing in several languages is appended once per language, so duplicates are dropped
    // before the report.
    untranslated.removeDuplicates();
    EXPECT_TRUE(untranslated.isEmpty()) << qPrintable(untranslated.join(u'\n'));
}
