// Documents made from documents on a generated administration (quillon-generate; made in a
// temporary folder unless a home folder is given): converting a quotation of 1,000 lines into
// an invoice (target under 100 ms) beside plain SQL INSERT ... SELECT of the header and the
// lines; appending those 1,000 lines to the last invoice (under 100 ms) beside plain SQL doing
// the insert and the totals' update; rebuilding "factemplates.dat" and the submenu from 300
// templates (under 50 ms) beside the plain select of their rows.
//   docconvert_bench [home] [administration]

#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include "bench/benchhome.h"
#include "data/administration.h"
#include "data/documentnumbers.h"
#include "data/engine/busyretry.h"
#include "data/engine/connection.h"
#include "data/engine/table.h"
#include "data/dm.h"
#include "data/recordrules.h"
#include "documents/documentcopy.h"
#include "documents/factuur.h"
#include "documents/invoiceappend.h"
#include "documents/templateindex.h"
#include "documents/windows/templatemenu.h"
#include "foundation/homefolder.h"

namespace {

constexpr int kLines = 1000;
constexpr int kTemplates = 300;
constexpr int kRuns = 11;

// Prints the reason and ends the process with code 1; it never returns, so callers need no error
// path after it.
[[noreturn]] void Fail(const QString& what)
{
    std::fprintf(stderr, "docconvert_bench: %s\n", qPrintable(what));
    std::exit(1);
}

// Runs one statement and ends the run through Fail on any error, so setup and plain timings never
// go on after a failed statement.
void Exec(TDatabase& db, const QString& sql, const QVariantList& binds = {})
{
    QString error;
    if (!db.Exec(sql, binds, &error))
        Fail(error);
}

// One above the largest F_ID, or 1 on an empty table.
int NextDocumentId(TDatabase& db)
{
    return db.Scalar(QStringLiteral("SELECT COALESCE(MAX(F_ID), 0) + 1 FROM factuur")).toInt();
}

// A stored document of the type with kLines lines of 20 products at a few prices.
int MakeDocument(TDatabase& db, int type, const QString& number)
{
    // The id is taken before the transaction, so the header and all its lines are written in one
    // commit.
    const int id = NextDocumentId(db);
    db.Transaction();
    Exec(db, QStringLiteral("INSERT INTO factuur (F_ID, F_FACNR, F_FACDATE, F_CID, F_CURRENCY, F_PAYED, F_LOCKED, "
                            "F_DISCOUNT, F_TOTVAL, F_TOTEURO, F_TYPE, F_VATCOEF, F_PREPAYED) "
                            "VALUES (?, ?, '2026-12-01', 1, 'EUR', 0, 0, 0, 0, 0, ?, 1, 0)"),
         {id, number, type});
    // Line ids continue after the largest FL_ID, giving 1,000 consecutive ids for this document.
    const qint64 first = db.Scalar(QStringLiteral("SELECT COALESCE(MAX(FL_ID), 0) + 1 FROM faclijn")).toLongLong();
    for (int i = 0; i < kLines; ++i)
        Exec(db, QStringLiteral("INSERT INTO faclijn (FL_ID, FL_FNR, FL_AMOUNT, FL_PRODUCT, FL_PRICE, FL_EURO, FL_VAT, "
                                "FL_Discount, FL_PID) VALUES (?, ?, ?, ?, ?, ?, 21, 0, ?)"),
             {first + i, id, 1 + i % 3, QStringLiteral("Product %1").arg(i % 20), 5.0 + i % 4, 5.0 + i % 4, 1 + i % 20});
    db.Commit();
    return id;
}

// The ratio is our time over the plain time, printed as 0 when the plain time is 0; TOO SLOW only
// marks the line.
void Report(const char* what, double ms, double plain, double target)
{
    std::printf("%-52s %8.2f ms  (target < %.0f ms) %s   plain SQL %7.2f ms (%.1fx)\n", what, ms, target,
                ms < target ? "ok" : "TOO SLOW", plain, plain > 0 ? ms / plain : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    // Keeps a platform already chosen in the environment and otherwise runs offscreen.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    SetDefaultBusyAsker([](const QString&) { return false; });
    QTemporaryDir temporary;
    BenchHome bench;
    if (!PrepareBenchHome(app.arguments(), temporary, "docconvert_bench", &bench))
        return 1;
    SetProgramFolder(bench.home);
    Tdm dm;
    // Opens the administration through the data module, whose database and documents table are
    // used below; any status other than asOpen ends the run with its reason.
    TAdministration admin(DataFolder() + bench.name, bench.name, &dm);
    if (admin.Status() != asOpen)
        Fail(admin.StatusReason());
    TDatabase& db = *dm.Database();
    TTable& documents = *dm.TabFact;
    // The documents table is opened only when it is not already active, since CopyDocument works
    // through it.
    if (!documents.Active() && !documents.Open())
        Fail(documents.LastError());
    const QString adminIni = dm.Rules().AdminIni();
    const QString folder = dm.AdministrationFolder();

    // Converting a quotation of 1,000 lines into an invoice, through the record rules.
    const int quotation = MakeDocument(db, DT_QUOTATION, QStringLiteral("OBENCH"));
    // Refreshed so the table sees the quotation written behind it through the database.
    documents.Refresh();
    std::vector<double> convert, convertPlain;
    for (int run = 0; run < kRuns; ++run) {
        DocumentCopy copy;
        copy.sourceId = quotation;
        copy.targetType = DT_SALESINVOICE;
        copy.conversionText = QStringLiteral("Volgens offerte");
        int made = 0;
        QString error;
        // CopyDocument returns the new document's id, and 0 on failure, with the reason in error.
        convert.push_back(TimeMs([&] { made = CopyDocument(documents, copy, &error); }));
        // Each run leaves its converted invoice in the table; only the lines appended later are
        // removed.
        if (made == 0)
            Fail(error);
        convertPlain.push_back(TimeMs([&] {
            db.Transaction();
            // The plain peer numbers its header the same way and copies it with a fixed number and
            // type.
            const int id = NextDocumentId(db);
            Exec(db, QStringLiteral("INSERT INTO factuur (F_ID, F_FACNR, F_FACDATE, F_EXPDATE, F_CID, F_CURRENCY, F_NOTES, "
                                    "F_PAYED, F_LOCKED, F_DISCOUNT, F_TOTVAL, F_TOTEURO, F_TYPE, F_HERCOUNT, F_VNR, F_FREE, "
                                    "F_VATCOEF, F_PREPAYED) SELECT ?, 'PLAIN', F_FACDATE, F_EXPDATE, F_CID, F_CURRENCY, "
                                    "F_NOTES, 0, 0, F_DISCOUNT, F_TOTVAL, F_TOTEURO, 1, F_HERCOUNT, NULL, F_FREE, F_VATCOEF, "
                                    "0 FROM factuur WHERE F_ID = ?"),
                 {id, quotation});
            // New line ids follow the current largest: with a largest FL_ID of 5000 the copied
            // lines get 5001 to 6000, in the quotation's line order.
            Exec(db, QStringLiteral("INSERT INTO faclijn (FL_ID, FL_FNR, FL_AMOUNT, FL_PRODUCT, FL_PRICE, FL_EURO, FL_VAT, "
                                    "FL_Discount, FL_PID, FL_Afkoef, FL_Afsoort) SELECT (SELECT MAX(FL_ID) FROM faclijn) "
                                    "+ ROW_NUMBER() OVER (ORDER BY FL_ID), ?, FL_AMOUNT, FL_PRODUCT, FL_PRICE, FL_EURO, "
                                    "FL_VAT, FL_Discount, FL_PID, FL_Afkoef, FL_Afsoort FROM faclijn WHERE FL_FNR = ? "
                                    "ORDER BY FL_ID"),
                 {id, quotation});
            db.Commit();
        }));
    }
    Report("convert a 1,000-line quotation into an invoice", Median(convert), Median(convertPlain), 100);

    // Appending the quotation's 1,000 lines to the last invoice (grouping on, so every line
    // is looked up), the invoice set back between runs.
    const QString last = NextDocumentNumber(&db, adminIni, DT_SALESINVOICE, true);
    const int invoice = FindSalesInvoice(db, last);
    if (invoice <= 0)
        Fail(QStringLiteral("no last invoice ") + last);
    // Every line added from here has a larger FL_ID, so deleting above keep puts the invoice's
    // lines back as they were.
    const qint64 keep = db.Scalar(QStringLiteral("SELECT MAX(FL_ID) FROM faclijn")).toLongLong();
    // The main currency is set to EUR, the currency of the documents made here.
    FactuurSetup setup = ReadFactuurSetup(DataFolder() + QStringLiteral("ovra.ini"), DataFolder());
    setup.mainCurrency = QStringLiteral("EUR");
    std::vector<double> append, appendPlain, grouped;
    for (int run = 0; run < kRuns; ++run) {
        QString error;
        bool ok = false;
        // The timing includes finding the invoice again through its number, and fails the run when
        // that finds a different invoice.
        append.push_back(TimeMs([&] {
            ok = FindSalesInvoice(db, NextDocumentNumber(&db, adminIni, DT_SALESINVOICE, true)) == invoice
                 && AppendDocumentToInvoice(db, setup, invoice, quotation, false, &error);
        }));
        if (!ok)
            Fail(error);
        // The appended lines are removed before the grouped run, so that run starts from the
        // invoice's own lines.
        Exec(db, QStringLiteral("DELETE FROM faclijn WHERE FL_ID > ?"), {keep});
        // Grouping: every line's product is on the invoice at its price, so each raises a quantity.
        grouped.push_back(TimeMs([&] { ok = AppendDocumentToInvoice(db, setup, invoice, quotation, true, &error); }));
        if (!ok)
            Fail(error);
        // The plain peer copies the quotation's lines onto the invoice and recomputes F_TOTVAL
        // from all its lines, in one transaction.
        appendPlain.push_back(TimeMs([&] {
            db.Transaction();
            Exec(db, QStringLiteral("INSERT INTO faclijn (FL_ID, FL_FNR, FL_AMOUNT, FL_PRODUCT, FL_PRICE, FL_EURO, FL_VAT, "
                                    "FL_Discount, FL_PID, FL_Afkoef, FL_Afsoort) SELECT (SELECT MAX(FL_ID) FROM faclijn) "
                                    "+ ROW_NUMBER() OVER (ORDER BY FL_ID), ?, FL_AMOUNT, FL_PRODUCT, FL_PRICE, FL_EURO, "
                                    "FL_VAT, FL_Discount, FL_PID, FL_Afkoef, FL_Afsoort FROM faclijn WHERE FL_FNR = ? "
                                    "ORDER BY FL_ID"),
                 {invoice, quotation});
            Exec(db, QStringLiteral("UPDATE factuur SET F_TOTVAL = (SELECT SUM(FL_AMOUNT * FL_PRICE) FROM faclijn "
                                    "WHERE FL_FNR = ?) WHERE F_ID = ?"),
                 {invoice, invoice});
            db.Commit();
        }));
        // The plain lines are removed too, so each run starts with the same invoice.
        Exec(db, QStringLiteral("DELETE FROM faclijn WHERE FL_ID > ?"), {keep});
    }
    Report("append 1,000 lines to the last invoice", Median(append), Median(appendPlain), 100);
    Report("  the same, every line grouped into the invoice's", Median(grouped), Median(appendPlain), 100);

    // The template index and its submenu from 300 templates.
    db.Transaction();
    // Each header takes the next id, so the 300 rows get consecutive ids; the numbers are
    // zero-padded to three digits, so 7 becomes "Sjabloon 007".
    for (int i = 0; i < kTemplates; ++i)
        Exec(db, QStringLiteral("INSERT INTO factuur (F_ID, F_FACNR, F_TYPE, F_CURRENCY, F_NOTES, F_DISCOUNT, F_TOTVAL, "
                                "F_TOTEURO, F_VATCOEF) VALUES (?, ?, 10, 'EUR', ?, 0, 100, 100, 1.21)"),
             {NextDocumentId(db), QStringLiteral("Sjabloon %1").arg(i, 3, 10, QLatin1Char('0')),
              QStringLiteral("Regel een|twee\nregel drie \u00ee")});
    db.Commit();
    QMenu menu;
    std::vector<double> index, indexPlain;
    for (int run = 0; run < kRuns; ++run) {
        // The menu is reused across runs, and the check below needs at least 300 actions in it
        // after each rebuild.
        int items = 0;
        index.push_back(TimeMs([&] {
            RebuildTemplateIndex(db, folder);
            const QList<TemplateMenuItem> read = ReadTemplateMenu(folder);
            FillTemplateMenu(&menu, read);
            items = int(menu.actions().size());
        }));
        if (items < kTemplates)
            Fail(QStringLiteral("the submenu holds %1 items").arg(items));
        // The plain peer selects the same columns of the template rows in number order and only
        // counts them.
        indexPlain.push_back(TimeMs([&] {
            db.Scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT F_FACNR, F_ID, F_CURRENCY, F_NOTES, F_DISCOUNT, "
                                     "F_TOTVAL, F_TOTEURO, F_HERCOUNT, F_VNR, F_FREE, F_VATCOEF FROM factuur "
                                     "WHERE F_TYPE = 10 ORDER BY F_FACNR)"));
        }));
    }
    Report("rebuild factemplates.dat and the submenu (300)", Median(index), Median(indexPlain), 50);
    // Only Fail ends with a nonzero code; a missed target shows only as TOO SLOW in the report.
    return 0;
}
