/*
 * Tests the payment QR code printed on invoices. EpcPayload turns an EpcPayment into the text the
 * code carries, or an empty string when no code may be printed. EpcPaymentOfRow fills an
 * EpcPayment from the current data row, the profile row and an amount. A laid-out report with a
 * QrCode element is rendered to PDF and scanned back, and a painted page is measured to check the
 * code's printed width.
 */
#include "reports/epcpayment.h"
#include "reports/reportpaint.h"

#include "reportfixtures.h"

#include "common/testfolder.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

// An unpaid type-1 document in euro with a valid IBAN and a structured reference; each payload
// case starts from it and changes one thing.
EpcPayment OpenInvoice()
{
    EpcPayment payment;
    payment.documentType = 1;
    payment.paid = false;
    payment.currency = QStringLiteral("EUR");
    payment.amountDue = 1234.5;
    payment.beneficiary = QStringLiteral("Bakkerij Peeters");
    payment.account = QStringLiteral("BE68 5390 0754 7034");
    payment.reference = QStringLiteral("+++090/9337/55493+++");
    payment.documentNumber = QStringLiteral("2026/0017");
    return payment;
}

// Expected payload: the name, the IBAN without spaces, 'EUR' with the amount, an empty line, then
// the tail. The default tail is the twelve digits of the structured reference. Cases without a
// usable reference pass an empty line followed by the document number instead.
QString Payload(const QString& amount, const QString& name = QStringLiteral("Bakkerij Peeters"),
                const QString& tail = QStringLiteral("090933755493"))
{
    return QStringLiteral("BCD\n002\n1\nSCT\n\n%1\nBE68539007547034\nEUR%2\n\n%3").arg(name, amount, tail);
}

} // namespace

TEST(EpcPayment, PayloadOnlyForUnpaidEuroSalesInvoicesWithAnIban)
{
    // An empty expected string means no code is made. The amount must lie from 0.01 to
    // 999999999.99 after rounding to cents: 10.005 gives 10.01, while 0.004 gives nothing. Only
    // document type 1 qualifies, and the currency is matched after trimming and ignoring case. The
    // account must pass the IBAN check digits but may use dashes and lower case. A blank name is
    // refused and a long one is cut to 70 characters.
    const struct
    {
        const char* what;
        std::function<void(EpcPayment&)> change;
        QString expected;
    } cases[] = {
        {"open invoice", [](EpcPayment&) {}, Payload(QStringLiteral("1234.50"))},
        {"smallest amount", [](EpcPayment& p) { p.amountDue = 0.01; }, Payload(QStringLiteral("0.01"))},
        {"largest amount", [](EpcPayment& p) { p.amountDue = 999999999.99; }, Payload(QStringLiteral("999999999.99"))},
        {"rounds to cents", [](EpcPayment& p) { p.amountDue = 10.005; }, Payload(QStringLiteral("10.01"))},
        {"below a cent", [](EpcPayment& p) { p.amountDue = 0.004; }, {}},
        {"nothing due", [](EpcPayment& p) { p.amountDue = 0; }, {}},
        {"refund", [](EpcPayment& p) { p.amountDue = -20; }, {}},
        {"above the bound", [](EpcPayment& p) { p.amountDue = 1000000000.00; }, {}},
        {"not a number", [](EpcPayment& p) { p.amountDue = std::nan(""); }, {}},
        {"paid", [](EpcPayment& p) { p.paid = true; }, {}},
        {"foreign currency", [](EpcPayment& p) { p.currency = QStringLiteral("USD"); }, {}},
        {"euro written small", [](EpcPayment& p) { p.currency = QStringLiteral(" eur"); }, Payload(QStringLiteral("1234.50"))},
        {"credit note", [](EpcPayment& p) { p.documentType = 3; }, {}},
        {"quotation", [](EpcPayment& p) { p.documentType = 2; }, {}},
        {"purchase invoice", [](EpcPayment& p) { p.documentType = 4; }, {}},
        {"no account", [](EpcPayment& p) { p.account.clear(); }, {}},
        {"bad check digits", [](EpcPayment& p) { p.account = QStringLiteral("BE68 5390 0754 7035"); }, {}},
        {"domestic account, no IBAN", [](EpcPayment& p) { p.account = QStringLiteral("539-0075470-34"); }, {}},
        {"IBAN written loosely", [](EpcPayment& p) { p.account = QStringLiteral("be68-5390-0754-7034"); },
         Payload(QStringLiteral("1234.50"))},
        {"no name", [](EpcPayment& p) { p.beneficiary = QStringLiteral("  "); }, {}},
        {"long name cut to 70", [](EpcPayment& p) { p.beneficiary = QString(80, u'x'); },
         Payload(QStringLiteral("1234.50"), QString(70, u'x'))},
        {"no structured reference", [](EpcPayment& p) { p.reference.clear(); },
         Payload(QStringLiteral("1234.50"), QStringLiteral("Bakkerij Peeters"), QStringLiteral("\n2026/0017"))},
        {"reference without its 12 digits", [](EpcPayment& p) { p.reference = QStringLiteral("+++090/9337/5549+++"); },
         Payload(QStringLiteral("1234.50"), QStringLiteral("Bakkerij Peeters"), QStringLiteral("\n2026/0017"))},
    };
    // A fresh invoice per case keeps one case's change from leaking into the next.
    for (const auto& c : cases) {
        EpcPayment payment = OpenInvoice();
        c.change(payment);
        EXPECT_EQ(EpcPayload(payment), c.expected) << c.what;
    }
}

// EpcPaymentOfRow reads the document columns from the data source's current row and the
// beneficiary and account from the profile; the third argument is the amount due.
TEST(EpcPayment, ReadsTheDocumentRowAndTheProfile)
{
    ReportTableSource data({QStringLiteral("F_TYPE"), QStringLiteral("F_PAYED"), QStringLiteral("F_CURRENCY"),
                            QStringLiteral("F_OGM"), QStringLiteral("F_FACNR")});
    data.appendRow({1, false, QStringLiteral("EUR"), QStringLiteral("+++090/9337/55493+++"), QStringLiteral("F17")});
    data.appendRow({1, true, QStringLiteral("EUR"), QString(), QStringLiteral("F18")});
    ReportTableSource profile({QStringLiteral("Name"), QStringLiteral("company"), QStringLiteral("Accountnr")});
    profile.appendRow({QStringLiteral("An Peeters"), QString(), QStringLiteral("BE68539007547034")});

    // setRow selects the row EpcPaymentOfRow reads; row 1 is paid, so its payload is empty.
    data.setRow(0);
    const EpcPayment first = EpcPaymentOfRow(&data, &profile, 12.5);
    EXPECT_EQ(first.beneficiary, QStringLiteral("An Peeters")); // no company: the name
    EXPECT_EQ(EpcPayload(first), Payload(QStringLiteral("12.50"), QStringLiteral("An Peeters")));
    data.setRow(1);
    EXPECT_TRUE(EpcPayload(EpcPaymentOfRow(&data, &profile, 12.5)).isEmpty());

    // With a company in the profile, the company name is used instead of Name.
    ReportTableSource company({QStringLiteral("Name"), QStringLiteral("company"), QStringLiteral("Accountnr")});
    company.appendRow({QStringLiteral("An Peeters"), QStringLiteral("Bakkerij Peeters"), QStringLiteral("BE68539007547034")});
    data.setRow(0);
    EXPECT_EQ(EpcPaymentOfRow(&data, &company, 1).beneficiary, QStringLiteral("Bakkerij Peeters"));
}

TEST(EpcPayment, PrintedCodeScansBackAndIsAtLeast25mm)
{
    // One invoice per page: an open one with an accented name, then a paid one.
    ReportTemplate report; // A4
    // The code reads its amount from the Due column and sits at x 500, right of the F_FACNR field
    // at x 0.
    ReportElement code = MakeElement(ElementKind::QrCode, QStringLiteral("Due"), {500, 0, 40, 40});
    ReportBand detail = MakeBand(BandKind::Detail, 200,
        {MakeElement(ElementKind::Field, QStringLiteral("F_FACNR"), {0, 0, 200, 18}), code});
    // One page per record gives the two pages asserted below, one per invoice.
    detail.newPagePerRecord = true;
    report.bands.append(detail);
    ReportTableSource data({QStringLiteral("F_TYPE"), QStringLiteral("F_PAYED"), QStringLiteral("F_CURRENCY"),
                            QStringLiteral("F_OGM"), QStringLiteral("F_FACNR"), QStringLiteral("Due")});
    // Due is text with a decimal comma here and a number in the paid row; the scan expects
    // 1234.50, so the comma text is read as an amount.
    data.appendRow({1, false, QStringLiteral("EUR"), QStringLiteral("+++090/9337/55493+++"), QStringLiteral("F17"),
                    QStringLiteral("1234,50")});
    data.appendRow({1, true, QStringLiteral("EUR"), QString(), QStringLiteral("F18"), 99.0});
    ReportTableSource profile({QStringLiteral("company"), QStringLiteral("Accountnr")});
    profile.appendRow({QStringLiteral("Café De Zwaan"), QStringLiteral("BE68 5390 0754 7034")});
    ExpressionContext context;
    context.data = &data;
    context.profile = &profile;
    const ReportDocument document = LayoutReport(std::make_shared<const ReportTemplate>(report), context, {});
    ASSERT_EQ(document.pages.size(), 2);
    ASSERT_TRUE(document.problems.isEmpty()) << qPrintable(document.problems.join(u'\n'));

    TestFolder folder;
    const QString pdf = folder.file(QStringLiteral("facturen.pdf"));
    QString error;
    // Each PDF page is rasterised at 150 dpi and its QR code decoded; the accented company name
    // must come back unchanged.
    ASSERT_TRUE(RenderToPdf(document, pdf, &error)) << qPrintable(error);
    EXPECT_EQ(ScannedQrCode(PdfPagePng(pdf, 1, 150)),
              Payload(QStringLiteral("1234.50"), QStringLiteral("Café De Zwaan")));
    EXPECT_TRUE(ScannedQrCode(PdfPagePng(pdf, 2, 150)).isEmpty()); // paid: no code

    // A 40-unit element still prints 25 mm wide: at 254 dpi, 250 pixels.
    QImage image(2100, 800, QImage::Format_RGB32);
    // 10000 dots per metre is 254 dots per inch; the width check accepts 248 to 252 pixels around
    // the expected 250.
    image.setDotsPerMeterX(10000);
    image.setDotsPerMeterY(10000);
    image.fill(Qt::white);
    QPainter painter(&image);
    ReportPainter(document).paintPage(&painter, 0);
    painter.end();
    // Takes the leftmost and rightmost pixel with gray below 128 from column 1300 rightwards,
    // leaving out the field text at the band's left. That span is the code's printed width.
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 1300; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    EXPECT_GE(right - left + 1, 248);
    EXPECT_LE(right - left + 1, 252);
}
