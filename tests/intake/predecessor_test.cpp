/*
 * Tests the import from the predecessor program's dBASE files. The first two tests pin the pure
 * rules: how an old invoice number becomes a new one and moves the invoice counter, and how old
 * dates and the year in an invoice file's name are read. PredecessorTest writes a small set of old
 * files and an admin.ini counter in SetUp, then runs TPredecessorImport. It checks the contacts,
 * products, invoices, lines, counter, error file and import log the run leaves. A damaged invoice
 * file must leave all of them untouched.
 */
#include "intake/predecessor.h"

#include "dbf_writer.h"
#include "intake_fixture.h"

#include "data/columnops.h"
#include "data/engine/schema.h"
#include "documents/factuur.h"
#include "foundation/homefolder.h"
#include "foundation/settingsfile.h"
#include "foundation/textfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>


TEST(PredecessorRules, InvoiceNumbers)
{
    // Each case gives the format text, the old digits, whether they begin with the two year
    // digits, the counter before, the new number, the counter after and whether the serial was
    // missing; the file year is 2001.
    const struct
    {
        const char* fnrcode;
        const char* digits;
        bool startsWithYear;
        qint64 counterBefore;
        const char* number;
        qint64 counterAfter;
        bool serialMissing;
    } cases[] = {
        {"|TRUE|TRUE|", "0100123", true, 0, "F200100123", 123, false},
        {"|TRUE|TRUE|", "01123", true, 200, "F200100123", 200, false},
        {"|TRUE|TRUE|", "0112345678", true, 0, "F20012345678", 2345678, false},
        {"|TRUE|TRUE|", "123", false, 0, "F200100123", 123, false},
        {"|TRUE|TRUE|", "12345678", false, 0, "F20012345678", 2345678, false},
        {"|FALSE|FALSE|", "0100123", true, 0, "0100123", 123, false},
        {"VK|TRUE|FALSE|", "45", false, 0, "VKF00045", 45, false},
        {"", "7", false, 0, "F200100007", 7, false},
        // No serial digits: stored under the next counter value.
        {"|TRUE|TRUE|", "01", true, 41, "F20010000042", 42, true},
    };
    for (const auto& c : cases) {
        // The counter only rises: "01123" yields serial 123, which leaves a counter of 200 as it
        // is, while "0100123" raises 0 to 123.
        qint64 counter = c.counterBefore;
        bool missing = false;
        // Without year digits the file year is put in front and the serial padded, so "123" gives
        // F200100123 just as "0100123" does; the FALSE format passes the digits through unchanged.
        EXPECT_EQ(ConvertInvoiceNumber(QString::fromLatin1(c.digits), c.startsWithYear,
                                       ReadInvoiceNumberFormat(QString::fromLatin1(c.fnrcode)), 2001, &counter, &missing),
                  QString::fromLatin1(c.number))
            << c.fnrcode << " " << c.digits;
        EXPECT_EQ(counter, c.counterAfter) << c.digits;
        EXPECT_EQ(missing, c.serialMissing) << c.digits;
    }
}

TEST(PredecessorRules, DatesAndFileYears)
{
    const struct
    {
        const char* text;
        QDate date;
    } dates[] = {
        {"15/03/2001", QDate(2001, 3, 15)}, {"1-2-99", QDate(1999, 2, 1)}, {" 5.11.04 ", QDate(2004, 11, 5)},
        {"31/02/2001", QDate()},            {"15032001", QDate()},         {"", QDate()},
    };
    // Day comes first, separators may be /, - or ., and surrounding blanks are ignored. Two-digit
    // years 99 and 04 land in 1999 and 2004. An impossible day, no separators or empty text give a
    // null date.
    for (const auto& c : dates)
        EXPECT_EQ(ReadPredecessorDate(QString::fromLatin1(c.text)), c.date) << c.text;
    const struct
    {
        const char* file;
        int year;
    } files[] = {{"/x/inv2001.dbf", 2001}, {"INV1999.DBF", 1999}, {"invoice.dbf", 0}, {"inv20.dbf", 0}};
    // The year is four digits after "inv" in the file name, in any case; no digits or only two
    // give 0.
    for (const auto& c : files)
        EXPECT_EQ(InvoiceFileYear(QString::fromLatin1(c.file)), c.year) << c.file;
}

namespace {

class PredecessorTest : public IntakeFixture
{
protected:
    void SetUp() override
    {
        IntakeFixture::SetUp();
        // The import stores the old client number in this extra text column, 20 wide, which the
        // log test overflows.
        ASSERT_TRUE(AddColumn(QStringLiteral("Adressen"), QStringLiteral("oldnumber"), false,
                              Folder(QStringLiteral("Test")), dtText, 20, 0));
        old = tmp.path() + QStringLiteral("default.adm/");
        ASSERT_TRUE(QDir().mkpath(old));
        // The invoice file and its numbers follow the current year; yy is its last two digits,
        // zero-padded, so 2024 gives "24".
        year = QDate::currentDate().year();
        yy = QStringLiteral("%1").arg(year % 100, 2, 10, QLatin1Char('0'));
        WriteDbf(old + QStringLiteral("clients.dbf"),
                 {{"NUMBER", FTString, 10, 0}, {"FIRMNAME", FTString, 40, 0}, {"CONADRESS", FTString, 40, 0},
                  {"CONNAME", FTString, 40, 0}, {"FIRMADRESS", FTString, 40, 0}, {"FIRMCITY", FTString, 30, 0}},
                 {{"C1", "Bakkerij Peeters", "Bus 3", "Jan Peeters", "Main street 1", "Gent"},
                  {"C2", "", "", "Els Claes", "Kerkstraat 5", "Brugge"}});
        WriteDbf(old + QStringLiteral("products.dbf"),
                 {{"PROCODE", FTString, 10, 0}, {"PRODESCRIP", FTString, 40, 0}, {"PROPRICE", FTDouble, 10, 2}},
                 {{"P1", "Brood", "2.50"}});
        // Named inv<year>.dbf so the file name carries the current year, as the rules test reads
        // it.
        invoiceFile = old + QStringLiteral("inv%1.dbf").arg(year);
        const QList<DbfField> invoiceFields = {{"INVID", FTString, 10, 0},
                                               {"INVDESCRIP", FTString, 200, 0},
                                               {"INVAMOUNT", FTDouble, 10, 2},
                                               {"INVPRICE", FTDouble, 10, 2},
                                               {"INVVAT", FTDouble, 6, 1}};
        // Rows with the same INVID form one invoice: the first holds the header as pipe-separated
        // parts, with number, date, client and currency among them, and the rest are its lines.
        // Invoice 2 is damaged on purpose: only year digits, 31 February, unknown client C9 and
        // discount "x".
        WriteDbf(invoiceFile, invoiceFields,
                 {{"1", yy + "00041|15/03/" + QString::number(year) + "||C1||EUR|Levering 2.5 kg|5", "", "", ""},
                  {"1", "Brood|vers", "2", "10", "6"},
                  {"1", "Taart", "abc", "3", "21"},
                  {"2", yy + "|31/02/" + QString::number(year) + "||C9|B|BF||x", "", "", ""},
                  {"2", "Iets", "1", "-20", "150"},
                  {"2", "Half", "0.5", "10", "0"}});
        // The old invoice counter starts at 40, below the first invoice's serial 41.
        WriteSetting(AdminIni(), QStringLiteral("LASTNRF"), QStringLiteral("40"));
    }

    QString AdminIni() const { return Folder(QStringLiteral("Test")) + QStringLiteral("admin.ini"); }

    // invoicesOnly leaves clients out, as the second test shows with no contacts imported.
    PredecessorOutcome Run(bool invoicesOnly = false)
    {
        PredecessorRequest request;
        request.clientFile = old + QStringLiteral("clients.dbf");
        request.invoiceFiles = {invoiceFile};
        request.invoicesOnly = invoicesOnly;
        TPredecessorImport run(*db, Folder(QStringLiteral("Test")));
        return run.Run(request);
    }

    QString old;
    QString invoiceFile;
    int year = 0;
    QString yy;
};

} // namespace

TEST_F(PredecessorTest, ClientsProductsAndInvoicesComeInTogether)
{
    const int contactsBefore = Scalar(QStringLiteral("SELECT count(*) FROM Adressen")).toInt();
    const PredecessorOutcome outcome = Run();
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    EXPECT_EQ(outcome.contacts, 2);
    EXPECT_EQ(outcome.products, 1);
    EXPECT_EQ(outcome.invoices, 2);
    EXPECT_TRUE(PredecessorOutcomeMessage(outcome).startsWith(
        QStringLiteral("TESSARO import\nEr werden 2 contacten 1 producten en 2 facturen geïmporteerd")));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM Adressen")).toInt(), contactsBefore + 2);

    // The client mapping: link B of the address goes into the notes.
    EXPECT_EQ(Column(QStringLiteral("SELECT oldnumber || '|' || coalesce(Company, '') || '|' || Address || '|' || "
                                    "coalesce(Notes, '') FROM Adressen WHERE oldnumber <> '' ORDER BY nummer")),
              QStringList({"C1|Bakkerij Peeters|Main street 1|CONADRESS: Bus 3\n", "C2||Kerkstraat 5|"}));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT P_NAME || '/' || P_SPRICE FROM Products WHERE P_CODE = 'P1'")).toString(),
              QStringLiteral("Brood/2.5"));

    // The first invoice must point to the new contact number of old client C1.
    const QString peeters = Scalar(QStringLiteral("SELECT nummer FROM Adressen WHERE oldnumber = 'C1'")).toString();
    const QString y = QString::number(year);
    // Invoice 41 keeps its serial, and the counter rises from 40 to 41, so the number-less second
    // invoice gets 42. Its impossible date falls back to today, with the due date one month on,
    // just as 15 March gets 15 April. C9 is not found, so F_CID is 0.
    EXPECT_EQ(Column(QStringLiteral("SELECT F_FACNR || '|' || F_FACDATE || '|' || F_EXPDATE || '|' || F_CID || '|' || "
                                    "F_CURRENCY || '|' || F_PAYED || '|' || F_DISCOUNT || '|' || F_TYPE || '|' || "
                                    "F_NOTES FROM factuur ORDER BY F_ID")),
              QStringList({"F" + y + "00041|" + y + "-03-15|" + y + "-04-15|" + peeters +
                               "|EUR|0|5.0|1|Levering 2,5 kg\nTessaro factuurnummer: " + yy + "00041",
                           "F" + y + "0000042|" + QDate::currentDate().toString(Qt::ISODate) + "|" +
                               QDate::currentDate().addMonths(1).toString(Qt::ISODate) +
                               "|0|BEF|1|0.0|1|\nTessaro factuurnummer: " + yy}));
    // Lines by column name; a damaged quantity counts 1, a negative price its absolute value,
    // a VAT above 100 is 0, and a quantity below 1 counts as it is.
    EXPECT_EQ(Column(QStringLiteral("SELECT FL_AMOUNT || '|' || FL_PRODUCT || '|' || FL_PRICE || '|' || FL_VAT || '|' "
                                    "|| FL_Discount || '|' || FL_PID FROM faclijn ORDER BY FL_ID")),
              QStringList({"2.0|Brood\nvers|10.0|6.0|0.0|0", "1.0|Taart|3.0|21.0|0.0|0", "1.0|Iets|20.0|0.0|0.0|0",
                           "0.5|Half|10.0|0.0|0.0|0"}));
    // Invoice 42's lines carry 0% VAT: 1 × 20 plus 0.5 × 10 makes 25.
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("SELECT F_TOTVAL FROM factuur WHERE F_FACNR LIKE '%42'")).toDouble(), 25.0);

    // The stored totals are those the document engine computes when the invoice is opened.
    const int first = Scalar(QStringLiteral("SELECT min(F_ID) FROM factuur")).toInt();
    // The header and lines are rebuilt from the stored rows so TFactuur computes the totals
    // itself; invoice 41 has 2 × 10 at 6% and 1 × 3 at 21% with a discount of 5.
    DocumentHeader header;
    header.F_ID = first;
    header.F_CURRENCY = QStringLiteral("EUR");
    header.F_DISCOUNT = 5;
    QList<LineRow> rows;
    for (const QString& line : Column(QStringLiteral("SELECT FL_AMOUNT || '|' || FL_PRICE || '|' || FL_VAT FROM "
                                                     "faclijn WHERE FL_FNR = %1 ORDER BY FL_ID").arg(first))) {
        LineRow row;
        row.FL_FNR = first;
        row.FL_AMOUNT = line.section(u'|', 0, 0).toDouble();
        row.FL_PRICE = line.section(u'|', 1, 1).toDouble();
        row.FL_VAT = line.section(u'|', 2, 2).toDouble();
        rows.append(row);
    }
    // The message callback passed here does nothing.
    TFactuur engine(nullptr, ReadFactuurSetup(OvraIni(), DataFolder()), [](const QString&) {});
    engine.LoadLines(header, rows);
    const DocumentSave expected = engine.PrepareSave();
    EXPECT_NEAR(Scalar(QStringLiteral("SELECT F_TOTVAL FROM factuur WHERE F_ID = %1").arg(first)).toDouble(),
                expected.F_TOTVAL, 1e-9);
    EXPECT_NEAR(Scalar(QStringLiteral("SELECT F_VATCOEF FROM factuur WHERE F_ID = %1").arg(first)).toDouble(),
                expected.F_VATCOEF, 1e-9);

    // The invoice counter and the error lines beside the file.
    EXPECT_EQ(ReadSetting(AdminIni(), QStringLiteral("LASTNRF")), QStringLiteral("42"));
    // Each error line names the record by its 1-based place in the file: recno 3 is the "abc"
    // quantity, recno 4 the damaged header of invoice 2.
    EXPECT_EQ(LoadTextLines(invoiceFile + QStringLiteral(".dat")),
              QStringList({QStringLiteral("<factuurlijn conversie van aantal> recno<3> FactuurNr<1> Aantal<abc>"),
                           "<Facnr conversie error> recno<4> FacNr<" + yy + "> Factuur opgeslaan als<42>",
                           "<datum conversie error> recno<4> FactuurNr<" + yy + "> FactuurDatum<31/02/" + y + ">",
                           QStringLiteral("<klant niet gevonden> recno<4> KlantNr<C9>"),
                           "<fackorting conversie error> recno<4> FactuurNr<" + yy + "> Factuurkorting<x>"}));
}

TEST_F(PredecessorTest, MissingCounterAndUnwritableErrorFile)
{
    // A counter that is no number counts as 0 and is reported as the first error line.
    WriteSetting(AdminIni(), QStringLiteral("LASTNRF"), QStringLiteral("veertig"));
    // Where the error file would go stands a folder.
    ASSERT_TRUE(QDir().mkpath(invoiceFile + QStringLiteral(".dat")));
    const PredecessorOutcome outcome = Run(true);
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    EXPECT_EQ(outcome.contacts, 0);
    EXPECT_EQ(outcome.invoices, 2);
    // With a folder blocking the usual place, the error file goes to the Test folder under the
    // same file name, and the outcome message names that path.
    const QString instead = Folder(QStringLiteral("Test")) + QFileInfo(invoiceFile).fileName() + QStringLiteral(".dat");
    const QStringList errors = LoadTextLines(instead);
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors.first(), QStringLiteral("<LASTNRF niet gevonden - facnrmax op 0>"));
    EXPECT_TRUE(PredecessorOutcomeMessage(outcome).contains(instead));
    // Counting starts at 0: 41 from the first invoice, the second gets 42.
    EXPECT_EQ(ReadSetting(AdminIni(), QStringLiteral("LASTNRF")), QStringLiteral("42"));
}

TEST_F(PredecessorTest, ADamagedInvoiceFileLeavesEverythingAsItWas)
{
    const int contactsBefore = Scalar(QStringLiteral("SELECT count(*) FROM Adressen")).toInt();
    QFile file(invoiceFile);
    // Cutting the last 150 bytes damages the invoice file; the run must fail as a whole.
    ASSERT_TRUE(file.resize(file.size() - 150));
    const PredecessorOutcome outcome = Run();
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.error.isEmpty());
    // Contacts, invoices, product and counter all stay as before, so the run commits nothing when
    // any file fails.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM Adressen")).toInt(), contactsBefore);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM factuur")).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM Products WHERE P_CODE = 'P1'")).toInt(), 0);
    EXPECT_EQ(ReadSetting(AdminIni(), QStringLiteral("LASTNRF")), QStringLiteral("40"));
}

TEST_F(PredecessorTest, OneImportLogForTheWholeRunAndNoneWhenItFails)
{
    // A client number too long for oldnumber and a product price that is no number.
    WriteDbf(old + QStringLiteral("clients.dbf"),
             {{"NUMBER", FTString, 30, 0}, {"FIRMNAME", FTString, 40, 0}, {"CONADRESS", FTString, 40, 0}},
             {{"C-0123456789-0123456789", "Bakkerij Peeters", ""}});
    WriteDbf(old + QStringLiteral("products.dbf"), {{"PROCODE", FTString, 10, 0}, {"PROPRICE", FTString, 10, 0}},
             {{"P1", "abc"}});
    const QString log = Folder(QStringLiteral("Test")) + QStringLiteral("import.log");
    const struct
    {
        bool damagedInvoices;
        QStringList expected;   // the log's lines, each as far as given
    } cases[] = {
        {true, {QStringLiteral("from an earlier run")}},
        {false,
         {QStringLiteral("clients.dbf"), QStringLiteral("rij 1, veld oldnumber, waarde <C-0123456789-0123456789>"),
          QStringLiteral("products.dbf"), QStringLiteral("rij 1, veld P_SPRICE, waarde <abc>")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damagedInvoices);
        // Each round first writes a one-line log, so a failed run must leave it untouched and a
        // successful one must replace it.
        ASSERT_TRUE(SaveTextLines(log, {QStringLiteral("from an earlier run")}));
        // The invoice file's bytes are kept so the damaged round can restore them and the next
        // round runs on a whole file.
        const QByteArray invoices = [&] {
            QFile file(invoiceFile);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        if (c.damagedInvoices) {
            ASSERT_TRUE(QFile(invoiceFile).resize(invoices.size() - 150));
        }
        const PredecessorOutcome outcome = Run();
        if (c.damagedInvoices) {
            EXPECT_FALSE(outcome.ok);
            QFile restore(invoiceFile);
            ASSERT_TRUE(restore.open(QIODevice::WriteOnly));
            restore.write(invoices);
        } else {
            ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
            // The notes mention the log's path twice.
            EXPECT_EQ(outcome.notes.filter(log).size(), 2) << outcome.notes.join(u'\n').toStdString();
        }
        const QStringList lines = LoadTextLines(log);
        ASSERT_EQ(lines.size(), c.expected.size()) << lines.join(u'\n').toStdString();
        for (int i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines.at(i).startsWith(c.expected.at(i), Qt::CaseInsensitive)) << lines.at(i).toStdString();
    }
}
