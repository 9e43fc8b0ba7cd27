/*
 * Tests reading UBL invoice files into a second administration. The fixture builds a seller and a
 * buyer administration, exports the seller's sales invoices to XML with UblExporter, and reads
 * them into the buyer's open administration through dm with ImportUbl or ImportUblFiles. Lines and
 * Header query the stored lines and totals as text, so the rows of the two databases can be
 * compared directly. SetUp makes both fixtures before it opens the TAdministration, and TearDown
 * releases that administration before it removes the message hook. Each test checks what was
 * written, refused or reported, and then counts rows to show that refused files left nothing
 * behind.
 */
#include "data/administration.h"
#include "data/dm.h"
#include "data/engine/engine_rows.h"
#include "data/engine/table.h"
#include "documents/ublexport.h"
#include "documents/ublimport.h"
#include "documents/ublreader.h"
#include "documents/ublwriter.h"
#include "foundation/messages.h"

#include "einvoicefixture.h"

#include <QFile>

namespace {

// Two administrations: the seller's, whose documents are exported, and the buyer's, opened
// as the program opens it, which reads them as purchase invoices.
class UblImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every message the code raises gets a default MessageAnswer, so no test stops at a
        // question.
        SetMessageHook([](const MessageRequest&) { return MessageAnswer{}; });
        ASSERT_NO_FATAL_FAILURE(seller.Make());
        ASSERT_NO_FATAL_FAILURE(buyer.Make());
        // The buyer's own company is not the supplier it reads invoices of.
        buyer.fx.Exec(QStringLiteral("UPDATE Adressen SET vatNumber = '' WHERE nummer = 1"));
        // Opened only after the buyer's own VAT number is cleared, so the administration reads the
        // changed row; it is opened through dm, which Import, Count and the queries below all use.
        admin = std::make_unique<TAdministration>(buyer.fx.folder(), QStringLiteral("Test"), &dm);
        ASSERT_EQ(admin->Status(), asOpen) << admin->StatusReason().toStdString();
    }
    void TearDown() override
    {
        // Released while the message hook is still set, so anything reported on closing still gets
        // an answer.
        admin.reset();
        SetMessageHook(nullptr);
    }

    // Exports the seller's document id to a file named name in out and returns its path. A failed
    // export is recorded as a test failure, but the path is still returned, so the import that
    // follows fails with its own error.
    QString Export(int id, const QString& name)
    {
        // Each export opens its own connection to the seller's database.
        auto db = seller.fx.OpenDatabase();
        UblExporter exporter(*db, seller.Setup(), EInvoiceFixture::Seller());
        const QString file = out.file(name);
        QString error;
        EXPECT_TRUE(exporter.Export(id, file, &error)) << error.toStdString();
        return file;
    }
    // Reads one file into the buyer's invoices and contacts with the buyer's setup; result
    // receives the document and supplier ids, whether a supplier was made, and any differences
    // found.
    bool Import(const QString& file, UblImport* result, QString* error)
    {
        return ImportUbl(*dm.TabFact, *dm.tabContacts, buyer.Setup(), file, result, error);
    }
    // "quantity|description|price|discount|vat" of each line, as stored.
    static QStringList Lines(TDatabase& db, int id)
    {
        QStringList lines;
        // Rounding the price to 6 decimals keeps floating noise out of the compared text, and
        // ordering by FL_ID keeps the lines in their written order, so the lists from both
        // databases line up one to one.
        ForEachRow(db,
                   QStringLiteral("SELECT FL_AMOUNT, FL_PRODUCT, ROUND(FL_PRICE, 6), FL_Discount, FL_VAT FROM faclijn "
                                  "WHERE FL_FNR = ? ORDER BY FL_ID"),
                   {id}, [&](const QVariantList& row) {
                       QStringList fields;
                       for (const QVariant& v : row)
                           fields.append(v.toString());
                       lines.append(fields.join(QLatin1Char('|')));
                   });
        return lines;
    }
    static QVariantList Header(TDatabase& db, int id)
    {
        QVariantList row;
        // Amounts are rounded to 6 decimals and the VAT coefficient to 9, so values that were
        // stored equal also compare equal as variants.
        ReadFirstRow(db,
                     QStringLiteral("SELECT ROUND(F_TOTVAL, 6), ROUND(F_TOTEURO, 6), ROUND(F_VATCOEF, 9), F_DISCOUNT, "
                                    "F_PREPAYED, F_CURRENCY, F_FACDATE, F_EXPDATE FROM factuur WHERE F_ID = ?"),
                     {id}, &row);
        return row;
    }
    // Counts rows in the buyer's database; table is pasted straight into the SQL, so only literal
    // table names are passed.
    int Count(const char* table) { return dm.Database()->Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInt(); }

    EInvoiceFixture seller;
    EInvoiceFixture buyer;
    // Folder for exported and altered files.
    TestFolder out;
    // Data module of the buyer's administration.
    Tdm dm;
    // Keeps the buyer's administration open for the whole test.
    std::unique_ptr<TAdministration> admin;
};

} // namespace

// Exported, then read by another administration: the same lines and totals, the supplier
// made once and found again by its VAT or enterprise number however it was typed.
TEST_F(UblImportTest, RoundTripKeepsLinesAndTotals)
{
    // Lines holding characters XML must escape, an escaped line break and three VAT rates, with a
    // note holding an ampersand, so escaping and each rate must survive the trip through the file.
    ASSERT_NO_FATAL_FAILURE(seller.AddDocument(
        1, DT_SALESINVOICE, QStringLiteral("F20260002"), EInvoiceFixture::BelgianCompany,
        {"3|Kast <eik> & beuk|99.99|21|10|0", "7|Lamp\\nmet kap|3.33|21|5|0", "1.25|Boek|19.95|6|0|0", "1|Krant|1.2|0|0|0"}, 5,
        50, QStringLiteral("EUR"), 1.0, QStringLiteral("Levering & plaatsing")));
    // A second invoice of the same company, in another currency and with a single line.
    ASSERT_NO_FATAL_FAILURE(seller.AddDocument(2, DT_SALESINVOICE, QStringLiteral("F20260003"),
                                               EInvoiceFixture::BelgianCompany, {"4|Licentie|110.00|21|0|0"}, 0, 0,
                                               QStringLiteral("USD"), 1.1));
    const QString first = Export(1, QStringLiteral("F20260002.xml"));
    const QString second = Export(2, QStringLiteral("F20260003.xml"));

    UblImport imported;
    QString error;
    // The first reading must make the supplier, and a file that agrees with itself reports no
    // differences.
    ASSERT_TRUE(Import(first, &imported, &error)) << error.toStdString();
    EXPECT_TRUE(imported.supplierCreated);
    EXPECT_TRUE(imported.differences.isEmpty()) << imported.differences.join(QLatin1Char('\n')).toStdString();
    auto sellerDb = seller.fx.OpenDatabase();
    TDatabase& buyerDb = *dm.Database();
    // Compared with the seller's own stored rows, so any rounding on the way out or back in shows
    // up as a mismatch.
    EXPECT_EQ(Lines(buyerDb, imported.documentId), Lines(*sellerDb, 1));
    EXPECT_EQ(Header(buyerDb, imported.documentId), Header(*sellerDb, 1));
    QVariantList row;
    ASSERT_EQ(ReadFirstRow(buyerDb, QStringLiteral("SELECT F_TYPE, F_FACNR, F_CID, F_NOTES FROM factuur WHERE F_ID = ?"),
                           {imported.documentId}, &row),
              RowRead::Found);
    // The seller's sales invoice becomes a purchase invoice of the buyer that keeps the seller's
    // number and note and points to the new supplier.
    EXPECT_EQ(row.at(0).toInt(), int(DT_PURCHASEINVOICE));
    EXPECT_EQ(row.at(1).toString(), QStringLiteral("F20260002"));
    EXPECT_EQ(row.at(2).toInt(), imported.supplierId);
    EXPECT_EQ(row.at(3).toString(), QStringLiteral("Levering & plaatsing"));
    ASSERT_EQ(ReadFirstRow(buyerDb, QStringLiteral("SELECT COMPANY, vatNumber, Place FROM Adressen WHERE nummer = ?"),
                           {imported.supplierId}, &row),
              RowRead::Found);
    // The supplier is stored with its VAT number carrying the country prefix and no separators.
    EXPECT_EQ(row, (QVariantList{QStringLiteral("ACME"), QStringLiteral("BE0123456749"), QStringLiteral("Gent")}));

    // The supplier typed by hand without prefix, with dots and blanks, is still the one.
    buyerDb.Exec(QStringLiteral("UPDATE Adressen SET vatNumber = '0123.456 749' WHERE nummer = ?"), {imported.supplierId});
    UblImport again;
    // The second file must still match the hand-typed number once dots, blanks and the missing
    // prefix are ignored, so no second supplier is made.
    ASSERT_TRUE(Import(second, &again, &error)) << error.toStdString();
    EXPECT_FALSE(again.supplierCreated);
    EXPECT_EQ(again.supplierId, imported.supplierId);
    EXPECT_EQ(Lines(buyerDb, again.documentId), Lines(*sellerDb, 2));
    EXPECT_EQ(Header(buyerDb, again.documentId), Header(*sellerDb, 2));

    // A file whose totals disagree with its lines is read, with the difference told and the
    // program's totals kept.
    QFile file(first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray xml = file.readAll();
    file.close();
    UblDocument ubl;
    ASSERT_TRUE(ReadUbl(xml, first, &ubl, &error));
    // The payable amount is searched in the exporter's own number format, so the replacement hits
    // the exact text that was written.
    const QByteArray payable = "PayableAmount currencyID=\"EUR\">" + UblAmountText(ubl.payable).toLatin1();
    ASSERT_TRUE(xml.contains(payable));
    // Raised by 5, so the file's total no longer agrees with its lines.
    xml.replace(payable, QByteArray("PayableAmount currencyID=\"EUR\">" + UblAmountText(ubl.payable + 5).toLatin1()));
    // Under another number: the same number and total again would be a second reading.
    const QByteArray number = "<cbc:ID>F20260002</cbc:ID>";
    ASSERT_TRUE(xml.contains(number));
    // Only the first occurrence of the number is replaced.
    xml.replace(xml.indexOf(number), number.size(), QByteArray("<cbc:ID>F20260009</cbc:ID>"));
    out.write(QStringLiteral("changed.xml"), xml);
    UblImport changed;
    ASSERT_TRUE(Import(out.file(QStringLiteral("changed.xml")), &changed, &error)) << error.toStdString();
    // Exactly one difference, on the payable amount; the stored header still equals the seller's,
    // so the totals computed from the lines win over the file's.
    ASSERT_EQ(changed.differences.size(), 1);
    EXPECT_TRUE(changed.differences.first().startsWith(QStringLiteral("Te betalen: ")));
    EXPECT_EQ(Header(buyerDb, changed.documentId), Header(*sellerDb, 1));
    // The summary shown after a batch carries the difference text.
    EXPECT_TRUE(ImportSummary({changed}, {}).contains(changed.differences.first()));
}

// Files that could harm or that cannot be read are refused whole, naming the file; the files
// of the batch before them stay imported.
TEST_F(UblImportTest, HostileFilesAreRefusedAndNothingIsWritten)
{
    // One good document; every refused file below is made from its exported XML.
    ASSERT_NO_FATAL_FAILURE(seller.AddDocument(1, DT_SALESINVOICE, QStringLiteral("F1"), EInvoiceFixture::BelgianCompany,
                                               {"1|Kast|10|21|0|0"}));
    const QString good = Export(1, QStringLiteral("good.xml"));
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    // Position of the root element, where each DOCTYPE is inserted.
    const qsizetype root = xml.indexOf("<Invoice");
    const QByteArray prolog = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // Inserts a DOCTYPE before the root and puts an entity reference in the first line's name, so
    // the entity would be expanded only if the reader accepted DTDs.
    const auto withDtd = [&](const QByteArray& dtd, const QByteArray& name) {
        QByteArray text = xml;
        text.insert(root, dtd);
        return text.replace("<cbc:Name>Kast</cbc:Name>", QByteArray("<cbc:Name>" + name + "</cbc:Name>"));
    };
    // Twelve levels of ten references each: a1 holds 10 copies of a0, so a12 would expand to 10^12
    // copies.
    QByteArray laughs = "<!DOCTYPE Invoice [<!ENTITY a0 \"ha\">";
    for (int i = 1; i <= 12; ++i)
        laughs += QStringLiteral("<!ENTITY a%1 \"&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;\">").arg(i).arg(i - 1).toLatin1();
    laughs += "]>\n";
    QByteArray big = xml;
    // A comment of kMaxUblFileSize characters pushes the file past the size limit while the XML
    // stays well formed.
    big.insert(root - 1, QByteArray("<!--") + QByteArray(kMaxUblFileSize, 'x') + "-->");
    QByteArray noAmount = xml;
    const qsizetype line = noAmount.indexOf("<cac:InvoiceLine");
    const qsizetype amountStart = noAmount.indexOf("<cbc:LineExtensionAmount", line);
    const qsizetype amountEnd = noAmount.indexOf("</cbc:LineExtensionAmount>", line) + qsizetype(strlen("</cbc:LineExtensionAmount>"));
    noAmount.remove(amountStart, amountEnd - amountStart);
    QByteArray yen = xml;
    // Every EUR in the file becomes JPY, a currency the reader refuses.
    yen.replace("EUR", "JPY");

    const struct
    {
        const char* name;
        QByteArray content;
        const char* reason;
    } hostile[] = {
        {"broken.xml", xml.left(xml.size() / 2), "geen geldige XML"},
        {"laughs.xml", withDtd(laughs, "&a12;"), "DTD"},
        {"external.xml", withDtd("<!DOCTYPE Invoice [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n", "&x;"), "DTD"},
        {"declared.xml", withDtd("<!DOCTYPE Invoice SYSTEM \"http://127.0.0.1:9/ubl.dtd\">\n", "Kast"), "DTD"},
        {"big.xml", big, "20 MB"},
        {"order.xml", prolog + "<Order xmlns=\"" + kUblSchemaRoot.toUtf8() + "Order-2\"/>", "<Order>"},
        {"yen.xml", yen, "JPY"},
        {"noamount.xml", noAmount, "lijn 1 heeft geen bedrag"},
        {"text.txt", "Dit is geen factuur", "geen geldige XML"},
    };
    // The good file leads the batch, so it is imported before any refusal and must stay imported.
    QStringList files{good};
    for (const auto& h : hostile) {
        out.write(QString::fromLatin1(h.name), h.content);
        files.append(out.file(QString::fromLatin1(h.name)));
    }
    const int contacts = Count("Adressen");
    QStringList errors;
    // One batch: each refusal is added to errors in file order while the remaining files are still
    // tried.
    const QList<UblImport> imported = ImportUblFiles(*dm.TabFact, *dm.tabContacts, buyer.Setup(), files, &errors);
    ASSERT_EQ(imported.size(), 1);
    EXPECT_EQ(imported.first().file, good);
    // One error per refused file, in the order of the table, each starting with the file name and
    // naming its reason.
    ASSERT_EQ(errors.size(), int(std::size(hostile)));
    for (int i = 0; i < errors.size(); ++i) {
        EXPECT_TRUE(errors.at(i).startsWith(QString::fromLatin1(hostile[i].name) + QStringLiteral(" kan niet")))
            << errors.at(i).toStdString();
        EXPECT_TRUE(errors.at(i).contains(QString::fromLatin1(hostile[i].reason))) << errors.at(i).toStdString();
    }
    // Only the good file's invoice, its single line and its new supplier were written.
    EXPECT_EQ(Count("factuur"), 1);
    EXPECT_EQ(Count("faclijn"), 1);
    EXPECT_EQ(Count("Adressen"), contacts + 1);
}

// A supplier's invoice read a second time (same supplier, number and total) is refused by
// name, in the same batch or a later one; the rest of the batch still imports. The same
// number with another total is another invoice.
TEST_F(UblImportTest, TheSameSupplierInvoiceIsNotReadTwice)
{
    // Two invoices with the same number F20260001 but different quantities, so their totals
    // differ.
    ASSERT_NO_FATAL_FAILURE(seller.AddDocument(1, DT_SALESINVOICE, QStringLiteral("F20260001"), EInvoiceFixture::BelgianCompany,
                                               {"2|Kast|99.99|21|0|0"}));
    ASSERT_NO_FATAL_FAILURE(seller.AddDocument(2, DT_SALESINVOICE, QStringLiteral("F20260001"), EInvoiceFixture::BelgianCompany,
                                               {"3|Kast|99.99|21|0|0"}));
    ASSERT_NO_FATAL_FAILURE(seller.AddDocument(3, DT_SALESINVOICE, QStringLiteral("F20260003"), EInvoiceFixture::BelgianCompany,
                                               {"1|Lamp|5|21|0|0"}));
    const QString first = Export(1, QStringLiteral("first.xml"));
    const QString copy = out.file(QStringLiteral("copy.xml"));
    // A byte-for-byte copy: same supplier, number and total as first.
    ASSERT_TRUE(QFile::copy(first, copy));
    const QString otherTotal = Export(2, QStringLiteral("other-total.xml"));
    const QString other = Export(3, QStringLiteral("other.xml"));

    QStringList errors;
    // first and otherTotal import; copy is refused as already read.
    QList<UblImport> imported = ImportUblFiles(*dm.TabFact, *dm.tabContacts, buyer.Setup(), {first, copy, otherTotal}, &errors);
    EXPECT_EQ(imported.size(), 2);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("copy.xml kan niet ingelezen worden"))) << errors.first().toStdString();
    EXPECT_TRUE(errors.first().contains(QStringLiteral("F20260001"))) << errors.first().toStdString();
    EXPECT_TRUE(errors.first().contains(QStringLiteral("al ingelezen"))) << errors.first().toStdString();

    errors.clear();
    // A later batch: first is refused against the invoice stored before, while other still
    // imports.
    imported = ImportUblFiles(*dm.TabFact, *dm.tabContacts, buyer.Setup(), {first, other}, &errors);
    ASSERT_EQ(imported.size(), 1);
    EXPECT_EQ(imported.first().file, other);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("first.xml kan niet"))) << errors.first().toStdString();
    // Three invoices in all, first, otherTotal and other, each with one line.
    EXPECT_EQ(Count("factuur"), 3);
    EXPECT_EQ(Count("faclijn"), 3);
}
