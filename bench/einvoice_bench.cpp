// E-invoices on a generated administration (quillon-generate; made in a temporary folder unless a
// home folder is given): exporting 1,000 sales invoices of 10 lines as Peppol UBL files (target
// under 3 s), with and without the printed PDF attached (the shipped invoice template; printed by
// one batch, and for comparison each on its own), beside reading the same headers, lines and
// contacts with plain SQL; importing a 1,000-line UBL invoice as a purchase invoice (target
// under 300 ms) beside plain SQL inserting the same header and lines in one transaction.
//   einvoice_bench [home] [administration]

#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

#include "bench/benchhome.h"
#include "bench/plainsqlite.h"
#include "data/administration.h"
#include "data/dm.h"
#include "data/engine/busyretry.h"
#include "data/engine/connection.h"
#include "data/engine/table.h"
#include "documents/factuur.h"
#include "documents/ublexport.h"
#include "documents/ublimport.h"
#include "foundation/homefolder.h"
#include "foundation/settingsfile.h"
#include "reports/printpipeline.h"

namespace {

// Times the e-invoice export and import paths against plain sqlite3 doing comparable reads and
// writes on the same administration file. main first inserts 1,000 ten-line sales invoices and one
// 1,000-line invoice in a single transaction. It then installs the shipped invoice template so the
// exporter can attach PDFs. Each of three runs times three export variants (no PDF, PDFs from one
// shared print batch, PDFs printed one by one) beside PlainReadDocuments. The large invoice is
// exported once to a file and imported eleven times beside PlainInsertDocument, and each import is
// deleted so the next run starts without it. Report prints the medians against their targets.
constexpr int kInvoices = 1000;
constexpr int kLinesPerInvoice = 10;
// Line count of the single large invoice, which is exported once and then imported;
// PlainInsertDocument writes the same number of lines.
constexpr int kImportLines = 1000;
// Contact number used as the customer of every generated invoice and as the row main fills with
// address data; PlainReadDocuments reads this contact once per invoice.
constexpr int kBuyer = 1;

// Any failure in setup, export or import ends the process with status 1, so a broken run never
// prints a timing.
[[noreturn]] void Fail(const QString& what)
{
    std::fprintf(stderr, "einvoice_bench: %s\n", qPrintable(what));
    std::exit(1);
}

// Runs one statement through the engine's connection and stops through Fail with the engine's
// error text, so seeding and clean-up never go on after a failed write.
void Exec(TDatabase& db, const QString& sql, const QVariantList& binds = {})
{
    QString error;
    if (!db.Exec(sql, binds, &error))
        Fail(error);
}

// A sales invoice of the buyer with `lines` lines at four VAT rates; its identifier.
int MakeInvoice(TDatabase& db, int lines)
{
    // The next identifier is the highest existing one plus one, or 1 on an empty table; the
    // invoice number is derived from it, e.g. id 7 gives EB7.
    const int id = db.Scalar(QStringLiteral("SELECT COALESCE(MAX(F_ID), 0) + 1 FROM factuur")).toInt();
    Exec(db, QStringLiteral("INSERT INTO factuur (F_ID, F_FACNR, F_FACDATE, F_EXPDATE, F_CID, F_CURRENCY, F_PAYED, F_LOCKED, "
                            "F_DISCOUNT, F_TOTVAL, F_TOTEURO, F_TYPE, F_VATCOEF, F_PREPAYED) "
                            "VALUES (?, ?, '2026-06-01', '2026-07-01', ?, 'EUR', 0, 0, 2, 0, 0, 1, 1, 0)"),
         {id, QStringLiteral("EB%1").arg(id), kBuyer});
    // Line identifiers continue from the current maximum, so the loop hands out first, first+1, …
    // without another query per line.
    const qint64 first = db.Scalar(QStringLiteral("SELECT COALESCE(MAX(FL_ID), 0) + 1 FROM faclijn")).toLongLong();
    static const double rates[] = {21, 6, 12, 0};
    for (int i = 0; i < lines; ++i)
        Exec(db, QStringLiteral("INSERT INTO faclijn (FL_ID, FL_FNR, FL_AMOUNT, FL_PRODUCT, FL_PRICE, FL_EURO, FL_VAT, "
                                "FL_Discount) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {first + i, id, 1 + i % 3, QStringLiteral("Product %1 & <co>").arg(i % 20), 5.05 + i % 7, 5.05 + i % 7,
              rates[i % 4], i % 5 == 0 ? 10.0 : 0.0});
    return id;
}

// Plain-SQL counterpart of the export's reading. For each of the kInvoices identifiers from
// firstId, it steps the header, the lines joined to their products in identifier order, and the
// buyer contact. It decodes one text column per row so every row is actually fetched. The three
// prepared statements are reused through bind and reset.
void PlainReadDocuments(sqlite3* plain, int firstId)
{
    sqlite3_stmt* header = nullptr;
    sqlite3_stmt* lines = nullptr;
    sqlite3_stmt* contact = nullptr;
    sqlite3_prepare_v2(plain, "SELECT F_ID, F_FACNR, F_FACDATE, F_EXPDATE, F_CID, F_CURRENCY, F_NOTES, F_DISCOUNT, F_TOTVAL, "
                              "F_TOTEURO, F_TYPE, F_FREE, F_PREPAYED, F_OGM FROM factuur WHERE F_ID = ?", -1, &header, nullptr);
    sqlite3_prepare_v2(plain, "SELECT l.FL_AMOUNT, l.FL_PRODUCT, l.FL_PRICE, l.FL_EURO, l.FL_VAT, l.FL_Discount, p.P_CODE, "
                              "p.P_UNIT FROM faclijn l LEFT JOIN Products p ON p.P_ID = l.FL_PID WHERE l.FL_FNR = ? "
                              "ORDER BY l.FL_ID", -1, &lines, nullptr);
    sqlite3_prepare_v2(plain, "SELECT COMPANY, ComName, Address, Place, Zip, Country, vatNumber, Emailaddress FROM Adressen "
                              "WHERE nummer = ?", -1, &contact, nullptr);
    int rows = 0;
    for (int id = firstId; id < firstId + kInvoices; ++id) {
        sqlite3_bind_int(header, 1, id);
        while (sqlite3_step(header) == SQLITE_ROW)
            (void)QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(header, 1)));
        sqlite3_reset(header);
        sqlite3_bind_int(lines, 1, id);
        while (sqlite3_step(lines) == SQLITE_ROW) {
            (void)QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(lines, 1)));
            ++rows;
        }
        sqlite3_reset(lines);
        sqlite3_bind_int(contact, 1, kBuyer);
        while (sqlite3_step(contact) == SQLITE_ROW)
            (void)QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(contact, 0)));
        sqlite3_reset(contact);
    }
    sqlite3_finalize(header);
    sqlite3_finalize(lines);
    sqlite3_finalize(contact);
    // The line count also checks that firstId points at the seeded range: 1,000 invoices of 10
    // lines must give exactly 10,000 rows.
    if (rows != kInvoices * kLinesPerInvoice)
        Fail(QStringLiteral("plain read %1 lines").arg(rows));
}

// Plain-SQL counterpart of the import: one immediate transaction that holds a header insert and
// `lines` line inserts.
void PlainInsertDocument(sqlite3* plain, int lines)
{
    sqlite3_exec(plain, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // The header takes the next identifier inside the INSERT … SELECT itself, so no separate query
    // runs inside the transaction.
    sqlite3_exec(plain, "INSERT INTO factuur (F_ID, F_FACNR, F_FACDATE, F_EXPDATE, F_CID, F_CURRENCY, F_TYPE, F_TOTVAL, "
                        "F_TOTEURO, F_VATCOEF) SELECT MAX(F_ID) + 1, 'PLAIN', '2026-06-01', '2026-07-01', 1, 'EUR', 4, 100, "
                        "100, 1.21 FROM factuur", nullptr, nullptr, nullptr);
    // The new header's rowid is bound as FL_FNR on every line below.
    const sqlite3_int64 document = sqlite3_last_insert_rowid(plain);
    sqlite3_stmt* insert = nullptr;
    // Each line's identifier is the table's maximum plus one, computed inside the statement on
    // every step.
    sqlite3_prepare_v2(plain, "INSERT INTO faclijn (FL_ID, FL_FNR, FL_AMOUNT, FL_PRODUCT, FL_PRICE, FL_EURO, FL_VAT, "
                              "FL_Discount) VALUES ((SELECT MAX(FL_ID) + 1 FROM faclijn), ?, ?, ?, ?, ?, 21, 0)", -1, &insert,
                       nullptr);
    for (int i = 0; i < lines; ++i) {
        const QByteArray name = QStringLiteral("Product %1").arg(i).toUtf8();
        sqlite3_bind_int64(insert, 1, document);
        sqlite3_bind_double(insert, 2, 1 + i % 3);
        // SQLITE_TRANSIENT makes sqlite copy the text, because name is destroyed at the end of
        // each iteration.
        sqlite3_bind_text(insert, 3, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 4, 5.05);
        sqlite3_bind_double(insert, 5, 5.05);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(plain, "COMMIT", nullptr, nullptr, nullptr);
}

// Prints one result line. The ratio is ms divided by the plain figure, or 0 when the plain time is
// 0. For example, 2400 ms against 800 ms prints 3.0x, with ok under a 3000 ms target.
void Report(const char* what, double ms, double plain, double target)
{
    std::printf("%-52s %8.1f ms  (target < %.0f ms) %s   plain SQL %7.1f ms (%.1fx)\n", what, ms, target,
                ms < target ? "ok" : "TOO SLOW", plain, plain > 0 ? ms / plain : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);  // the PDF needs fonts
    SetDefaultBusyAsker([](const QString&) { return false; });
    QTemporaryDir temporary;
    BenchHome bench;
    // PrepareBenchHome fills bench with the home folder and administration name from the
    // arguments, falling back to the temporary folder; temporary must stay alive for the whole
    // run.
    if (!PrepareBenchHome(app.arguments(), temporary, "einvoice_bench", &bench))
        return 1;
    SetProgramFolder(bench.home);
    Tdm dm;
    TAdministration admin(DataFolder() + bench.name, bench.name, &dm);
    if (admin.Status() != asOpen)
        Fail(admin.StatusReason());
    TDatabase& db = *dm.Database();
    // The invoice table is opened here unless it is already active; ImportUbl later writes through
    // it.
    if (!dm.TabFact->Active() && !dm.TabFact->Open())
        Fail(dm.TabFact->LastError());
    // The buyer gets a company name, address, country and VAT number, so every exported invoice
    // carries full buyer data.
    Exec(db, QStringLiteral("UPDATE Adressen SET COMPANY = 'Janssens NV', Address = 'Kerkstraat 1', Zip = '9000', "
                            "Place = 'Gent', Country = 'België', vatNumber = 'BE 0417.497.106' WHERE nummer = ?"),
         {kBuyer});
    // All 1,001 headers and 11,000 lines go in one transaction instead of committing each insert
    // separately.
    db.Transaction();
    // Identifiers are consecutive, so the first one plus kInvoices covers the whole exported
    // range.
    const int first = MakeInvoice(db, kLinesPerInvoice);
    for (int i = 1; i < kInvoices; ++i)
        MakeInvoice(db, kLinesPerInvoice);
    // The large invoice comes right after that range and is not among the ids exported in the
    // timed loop.
    const int big = MakeInvoice(db, kImportLines);
    db.Commit();
    QList<int> ids;
    for (int i = 0; i < kInvoices; ++i)
        ids.append(first + i);

    FactuurSetup setup = ReadFactuurSetup(DataFolder() + QStringLiteral("ovra.ini"), DataFolder());
    setup.mainCurrency = QStringLiteral("EUR");
    const UblSeller seller{QStringLiteral("ACME"), QStringLiteral("Kouter 1"), QStringLiteral("Gent"), QStringLiteral("9000"),
                           QStringLiteral("BE 0123.456.749"), QStringLiteral("BE68 5390 0754 7034"), QString(), QString()};
    // A second, plain connection to the same file in WAL mode, so its reads can run beside the
    // engine's connection.
    sqlite3* plain = OpenPlainSqlite(db.adminFile(), "PRAGMA journal_mode=WAL");
    if (!plain)
        Fail(QStringLiteral("plain sqlite3 cannot open the file"));

    // The shipped invoice template as the administration's standard one, for the attached PDF.
    QDir().mkpath(ProgramFolder() + QStringLiteral("reports"));
    // Any old copy is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(TemplateFile(tkReport, QStringLiteral("Factuur")));
    if (!QFile::copy(ResourceFolder() + QStringLiteral("reports/Factuur.rep"), TemplateFile(tkReport, QStringLiteral("Factuur"))))
        Fail(QStringLiteral("the shipped invoice template is missing"));
    // The setting goes into the administration's own admin.ini, not the data folder's ovra.ini
    // read above.
    WriteSetting(DataFolder() + bench.name + QStringLiteral("/admin.ini"), QStringLiteral("STFACSJABF"), QStringLiteral("Factuur"));

    QTemporaryDir out;
    // The PDFs printed by one batch, as the program saves them, and each printed on its own.
    enum Pdf { NoPdf, BatchPdf, SinglePdf };
    // One vector per Pdf value, indexed by the enum, and one for the plain read; each gets three
    // samples.
    std::vector<double> exported[3], exportedPlain;
    for (int run = 0; run < 3; ++run) {
        for (const Pdf pdf : {NoPdf, BatchPdf, SinglePdf}) {
            QStringList errors;
            QStringList written;
            // The exporter and the print batch are built inside the timed lambda, so their setup
            // counts toward each variant.
            exported[pdf].push_back(TimeMs([&] {
                UblExporter exporter(db, setup, seller);
                DocumentPrintBatch batch(dm);
                if (pdf == BatchPdf)
                    exporter.AttachPdf([&batch](int id, QByteArray* data, QString* error) { return batch.Pdf(id, data, error); });
                if (pdf == SinglePdf)
                    exporter.AttachPdf([&dm](int id, QByteArray* data, QString* error) { return PrintDocumentPdf(dm, id, data, error); });
                written = ExportUblFiles(exporter, ids, out.path(), &errors);
            }));
            // A short export stops the benchmark with the count and the first error, since a
            // partial export would time less work.
            if (written.size() != kInvoices)
                Fail(QStringLiteral("%1 files written: %2").arg(written.size()).arg(errors.value(0)));
        }
        // The plain read runs once per run, after all three variants, and serves as the baseline
        // for all of them.
        exportedPlain.push_back(TimeMs([&] { PlainReadDocuments(plain, first); }));
    }

    UblExporter exporter(db, setup, seller);
    const QString file = QDir(out.path()).filePath(QStringLiteral("big.xml"));
    QString error;
    // The large invoice is exported without a PDF, and this one file is the input of every import
    // run.
    if (!exporter.Export(big, file, &error))
        Fail(error);
    std::vector<double> imported, importedPlain;
    for (int run = 0; run < 11; ++run) {
        UblImport result;
        bool ok = false;
        imported.push_back(TimeMs([&] { ok = ImportUbl(*dm.TabFact, *dm.tabContacts, setup, file, &result, &error); }));
        if (!ok)
            Fail(error);
        // The same invoice is read only once: each run starts without it.
        Exec(db, QStringLiteral("DELETE FROM faclijn WHERE FL_FNR = ?"), {result.documentId});
        Exec(db, QStringLiteral("DELETE FROM factuur WHERE F_ID = ?"), {result.documentId});
        // The plain insert runs after the delete and adds its own header and 1,000 lines, which
        // stay in the file.
        importedPlain.push_back(TimeMs([&] { PlainInsertDocument(plain, kImportLines); }));
    }
    sqlite3_close(plain);
    std::printf("e-invoices on %s (median of 3 and 11 runs)\n", qPrintable(bench.name));
    // All three export lines share the plain read's median as baseline and the 3000 ms target.
    Report("export 1,000 invoices of 10 lines as UBL files", Median(exported[NoPdf]), Median(exportedPlain), 3000);
    Report("the same with the printed PDF attached", Median(exported[BatchPdf]), Median(exportedPlain), 3000);
    Report("  each PDF printed on its own, no batch", Median(exported[SinglePdf]), Median(exportedPlain), 3000);
    Report("import a 1,000-line UBL invoice", Median(imported), Median(importedPlain), 300);
    return 0;
}
