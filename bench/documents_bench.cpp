// Times the document engine on a document of 1,000 lines: recomputing the totals (target
// under 2 ms), building the line records from rows and preparing the rows of a save; then
// loading (under 20 ms) and saving (under 50 ms) it in an administration's SQLite file,
// each beside plain sqlite3 doing the same selects and inserts on the same connection.
#include "data/engine/connection.h"
#include "data/dm.h"
#include "data/documentbinder.h"
#include "data/documentstore_sql.h"
#include "data/tabletemplate.h"
#include "documents/factuur.h"
#include "documents/stockposting.h"
#include "foundation/homefolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kLines = 1000;

// Builds 1,000 line rows, all on document 1. The amount is empty on every seventh row (0, 7, 14
// …); otherwise it is 1 + i%5 + 0.25·(i%3), so row 4 gets 5.25. The price is 0.07 + (i%97)·1.13,
// so row 2 gets 2.33, and FL_EURO copies it. VAT cycles through 21, 6, 12 and 0, discount is i%11,
// and FL_PID is i.
QList<LineRow> Rows()
{
    const double rates[] = {21.0, 6.0, 12.0, 0.0};
    QList<LineRow> rows;
    for (int i = 0; i < kLines; ++i) {
        LineRow row;
        row.FL_FNR = 1;
        row.FL_ID = i + 1;
        row.FL_AMOUNT = (i % 7 == 0) ? std::optional<double>() : std::optional<double>(1 + i % 5 + 0.25 * (i % 3));
        row.FL_PRODUCT = QStringLiteral("Product %1").arg(i);
        row.FL_PRICE = 0.07 + (i % 97) * 1.13;
        row.FL_EURO = *row.FL_PRICE;
        row.FL_VAT = rates[i % 4];
        row.FL_Discount = double(i % 11);
        row.FL_PID = i;
        rows.append(row);
    }
    return rows;
}

// Holds the median and the fastest of a series of runs, in milliseconds.
struct Timing
{
    double median = 0.0;
    double best = 0.0;
};

// Times each call in nanoseconds and sorts the results. The median is the element at size/2, which
// is the upper middle for an even count: with 30 runs, the 16th fastest. runs must be at least 1,
// or there is no element to read.
template <typename F>
Timing Measure(int runs, F&& work)
{
    std::vector<double> ms;
    ms.reserve(size_t(runs));
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        work();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front()};
}

// The verdict compares the median with the target; the best run is printed only.
void Print(const char* what, const Timing& t, double target)
{
    std::printf("%-44s %10.3f %10.3f %10.1f  %s\n", what, t.median, t.best, target,
                t.median < target ? "ok" : "TOO SLOW");
}

void PrintBeside(const char* what, const Timing& t, const Timing& plain, double target)
{
    // The ratio is the engine median over the plain median. When the plain median is zero, 0 is
    // printed instead of dividing.
    std::printf("%-44s %10.3f %10.3f %10.1f  %s   plain sqlite3 %8.3f (%.1fx)\n", what, t.median, t.best, target,
                t.median < target ? "ok" : "TOO SLOW", plain.median, plain.median > 0 ? t.median / plain.median : 0.0);
}

bool Run(sqlite3* db, const char* sql)
{
    // Only SQLITE_OK counts as success; sqlite's error text is not collected here.
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// What loading does, in plain sqlite3: the header row and the document's lines.
void PlainLoad(sqlite3* db, int documentId)
{
    sqlite3_stmt* header = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM factuur WHERE F_ID = ?", -1, &header, nullptr);
    sqlite3_bind_int(header, 1, documentId);
    while (sqlite3_step(header) == SQLITE_ROW) {
        // Every header column is read as a double, so each value is fetched and converted like a
        // reader taking the whole row.
        for (int c = 0; c < sqlite3_column_count(header); ++c)
            (void)sqlite3_column_double(header, c);
    }
    sqlite3_finalize(header);
    sqlite3_stmt* lines = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT FL_ID, FL_FNR, FL_AMOUNT, FL_PRODUCT, FL_PRICE, FL_EURO, FL_VAT, FL_Discount, FL_PID, "
                       "FL_Afkoef, FL_Afsoort FROM faclijn WHERE FL_FNR = ? ORDER BY FL_ID",
                       -1, &lines, nullptr);
    sqlite3_bind_int(lines, 1, documentId);
    while (sqlite3_step(lines) == SQLITE_ROW) {
        for (int c = 0; c < 11; ++c) {
            // Column 3 is FL_PRODUCT. It is decoded into a QString as the engine must; the other
            // ten columns are read as doubles.
            if (c == 3)
                (void)QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(lines, c)));
            else
                (void)sqlite3_column_double(lines, c);
        }
    }
    sqlite3_finalize(lines);
}

// What saving does, in plain sqlite3: one transaction deleting the lines, inserting them
// again and updating the header's totals.
void PlainSave(sqlite3* db, int documentId, const QList<LineRow>& rows)
{
    // IMMEDIATE takes the write lock when the transaction begins, not at its first write.
    Run(db, "BEGIN IMMEDIATE");
    sqlite3_stmt* del = nullptr;
    sqlite3_prepare_v2(db, "DELETE FROM faclijn WHERE FL_FNR = ?", -1, &del, nullptr);
    sqlite3_bind_int(del, 1, documentId);
    sqlite3_step(del);
    sqlite3_finalize(del);
    sqlite3_stmt* max = nullptr;
    // After this document's lines are deleted, new ids continue past the highest FL_ID left in the
    // whole table.
    sqlite3_prepare_v2(db, "SELECT COALESCE(MAX(FL_ID), 0) FROM faclijn", -1, &max, nullptr);
    sqlite3_step(max);
    qint64 id = sqlite3_column_int64(max, 0) + 1;
    sqlite3_finalize(max);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO faclijn (FL_ID, FL_FNR, FL_AMOUNT, FL_PRODUCT, FL_PRICE, FL_EURO, FL_VAT, "
                       "FL_Discount, FL_PID, FL_Afkoef, FL_Afsoort) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &insert, nullptr);
    // Binds an empty optional as NULL, so empty amounts stay NULL as in the engine's rows.
    const auto real = [insert](int index, const std::optional<double>& value) {
        if (value)
            sqlite3_bind_double(insert, index, *value);
        else
            sqlite3_bind_null(insert, index);
    };
    for (const LineRow& row : rows) {
        sqlite3_reset(insert);
        sqlite3_bind_int64(insert, 1, id++);
        sqlite3_bind_int(insert, 2, documentId);
        real(3, row.FL_AMOUNT);
        // A missing product name is bound as an empty string. SQLITE_TRANSIENT makes sqlite copy
        // the bytes, which is needed because the buffer ends with this iteration.
        const QByteArray product = row.FL_PRODUCT.value_or(QString()).toUtf8();
        sqlite3_bind_text(insert, 4, product.constData(), int(product.size()), SQLITE_TRANSIENT);
        real(5, row.FL_PRICE);
        real(6, row.FL_EURO);
        real(7, row.FL_VAT);
        real(8, row.FL_Discount);
        // A missing product id is written as 0. The last two columns are bound NULL on every row.
        sqlite3_bind_int(insert, 9, row.FL_PID.value_or(0));
        sqlite3_bind_null(insert, 10);
        sqlite3_bind_null(insert, 11);
        sqlite3_step(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "UPDATE factuur SET F_TOTVAL = ?, F_TOTEURO = ?, F_VATCOEF = ? WHERE F_ID = ?", -1, &update,
                       nullptr);
    // The totals written are fixed numbers, not computed ones, so the plain side pays only for the
    // write.
    sqlite3_bind_double(update, 1, 1.0);
    sqlite3_bind_double(update, 2, 1.0);
    sqlite3_bind_double(update, 3, 1.21);
    sqlite3_bind_int(update, 4, documentId);
    sqlite3_step(update);
    sqlite3_finalize(update);
    Run(db, "COMMIT");
}

// An administration with 200 other documents of 20 lines around the measured one.
bool MakeAdministration(const QString& folder)
{
    QString error;
    // The file is created as admin.sqlite in the given folder with the administration's tables. An
    // open or create error is printed and the function returns false.
    auto db = TDatabase::Open(folder + QStringLiteral("admin.sqlite"), QString(), &error);
    if (!db || !CreateAdministrationTables(db->sql(), &error)) {
        std::printf("cannot make the administration: %s\n", qPrintable(error));
        return false;
    }
    sqlite3* h = db->handle();
    Run(h, "BEGIN");
    // Writes 201 headers with discount 5 and type 1. Document 1 gets no lines here, because Store
    // writes the measured lines into it. The other 200 get 20 lines each, 4,000 in all.
    for (int doc = 1; doc <= 201; ++doc) {
        const QByteArray sql = "INSERT INTO factuur (F_ID, F_FACNR, F_FACDATE, F_CID, F_CURRENCY, F_PAYED, F_LOCKED, "
                               "F_DISCOUNT, F_TOTVAL, F_TOTEURO, F_TYPE, F_VATCOEF, F_PREPAYED) VALUES ("
                               + QByteArray::number(doc) + ", 'F" + QByteArray::number(doc)
                               + "', '2026-12-01', 1, 'EUR', 0, 0, 5, 0, 0, 1, 1, 0)";
        Run(h, sql.constData());
        if (doc == 1)
            continue;
        for (int line = 0; line < 20; ++line) {
            const QByteArray fl = "INSERT INTO faclijn (FL_FNR, FL_AMOUNT, FL_PRODUCT, FL_PRICE, FL_EURO, FL_VAT) VALUES ("
                                  + QByteArray::number(doc) + ", 1, 'Other', 9.5, 9.5, 21)";
            Run(h, fl.constData());
        }
    }
    Run(h, "COMMIT");
    return true;
}

void Notice(const QString& text)
{
    // Engine notices go to stdout, so any that fire during timing show up beside the results.
    std::printf("notice: %s\n", qPrintable(text));
}

// Builds the same setup main builds by hand: main currency EUR, IVK off, and the VAT mode chosen
// by the caller.
FactuurSetup EuroSetup(const QString& currencyFolder, bool vatInclusive)
{
    FactuurSetup setup;
    setup.options.USEIVK = false;
    setup.currencyFolder = currencyFolder;
    setup.mainCurrency = QStringLiteral("EUR");
    setup.vatInclusive = vatInclusive;
    return setup;
}

// The engine over document 1 of the bound tables, as the main window makes it.
struct BoundDocument
{
    // The members are built in declaration order: doc, then store, then binder. That order lets
    // the binder receive a document and a store that already exist. FindKey(1) puts the header
    // table on document 1 for ReadHeader and ShowCurrent.
    BoundDocument(Tdm& dm, const QString& currencyFolder, bool vatInclusive)
        : doc(nullptr, EuroSetup(currencyFolder, vatInclusive), Notice), store(dm), binder(dm, doc, store, Notice)
    {
        binder.SetDocumentsShown(true);
        dm.TabFact->FindKey(1);
    }
    // Document 1 with these lines, stored.
    bool Store(const QList<LineRow>& rows)
    {
        // The header is read from the store's current record. The lines are loaded and the edit
        // state is set before saving. The result is SaveLines' result.
        DocumentHeader header;
        store.ReadHeader(&header);
        doc.LoadLines(header, rows);
        doc.SetEditState(TFactuur::Edit);
        return doc.SaveLines();
    }

    TFactuur doc;
    SqlDocumentStore store;
    DocumentBinder binder;
};

double StockOf(sqlite3* db, int productId)
{
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(db, "SELECT P_Quantity FROM Products WHERE P_ID = ?", -1, &read, nullptr);
    sqlite3_bind_int(read, 1, productId);
    // A missing product reads as 1e9, so the caller's check below 1000 treats it as a lock that
    // moved no stock.
    const double stock = sqlite3_step(read) == SQLITE_ROW ? sqlite3_column_double(read, 0) : 1e9;
    sqlite3_finalize(read);
    return stock;
}

// The same stock moves by hand: one transaction, the products' quantities and the lock flag.
void PlainLock(sqlite3* db, int documentId, const QList<LineRow>& rows, bool locked)
{
    Run(db, "BEGIN");
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "UPDATE Products SET P_Quantity = P_Quantity + ? WHERE P_ID = ?", -1, &update, nullptr);
    for (const LineRow& row : rows) {
        // Locking subtracts each line's amount and unlocking adds it back, with an empty amount
        // counting as 1. Row 1's amount of 2.25 takes its product from 1000 to 997.75.
        sqlite3_bind_double(update, 1, (locked ? -1 : 1) * row.FL_AMOUNT.value_or(1.0));
        sqlite3_bind_int(update, 2, int(row.FL_PID.value_or(0)));
        sqlite3_step(update);
        sqlite3_reset(update);
    }
    sqlite3_finalize(update);
    sqlite3_stmt* flag = nullptr;
    sqlite3_prepare_v2(db, "UPDATE factuur SET F_LOCKED = ? WHERE F_ID = ?", -1, &flag, nullptr);
    sqlite3_bind_int(flag, 1, locked ? 1 : 0);
    sqlite3_bind_int(flag, 2, documentId);
    sqlite3_step(flag);
    sqlite3_finalize(flag);
    Run(db, "COMMIT");
}

// Locking and unlocking a 100-line invoice whose every line is a product in stock.
void LockSection(Tdm& dm, const QString& currencyFolder, const QString& admin, const QList<LineRow>& rows)
{
    sqlite3* h = dm.Database()->handle();
    // The products table of a real administration comes from its template; the stock move
    // reads only these columns.
    Run(h, "CREATE TABLE IF NOT EXISTS Products (P_ID INTEGER PRIMARY KEY, P_CODE VARCHAR(20), "
           "P_NAME VARCHAR(50), P_Quantity FLOAT)");
    Run(h, "BEGIN");
    for (const LineRow& row : rows) {
        // INSERT OR REPLACE sets every product used by the rows back to a stock of 1000 with code
        // B<id>. For the first 100 rows these are ids 0 to 99.
        const QByteArray sql = "INSERT OR REPLACE INTO Products (P_ID, P_CODE, P_NAME, P_Quantity) VALUES ("
                               + QByteArray::number(int(row.FL_PID.value_or(0))) + ", 'B"
                               + QByteArray::number(int(row.FL_PID.value_or(0))) + "', 'Bench', 1000)";
        if (!Run(h, sql.constData())) {
            std::printf("cannot add the products: %s\n", sqlite3_errmsg(h));
            return;
        }
    }
    Run(h, "COMMIT");
    BoundDocument bound(dm, currencyFolder, false);
    TFactuur& doc = bound.doc;
    // The database and the administration folder are supplied through lambdas; the folder string
    // is captured by value.
    doc.SetStockUpdate(StockUpdateOn([&dm] { return dm.Database(); }, [admin] { return admin; }));
    if (!bound.Store(rows))
        return;
    std::vector<double> locks, unlocks;
    for (int round = 0; round < 30; ++round) {
        QElapsedTimer timer;
        timer.start();
        const bool locked = doc.SetLocked(true);
        locks.push_back(timer.nsecsElapsed() / 1e6);
        // After the first lock only, product 1's stock is checked. A stock still at 1000 or above
        // means the lock moved nothing, and the section stops.
        if (round == 0 && StockOf(h, int(rows.at(1).FL_PID.value_or(0))) >= 1000) {
            std::printf("the lock moved no stock\n");
            return;
        }
        timer.restart();
        const bool unlocked = doc.SetLocked(false);
        unlocks.push_back(timer.nsecsElapsed() / 1e6);
        // Both calls must succeed in every round, or the section prints the failure and stops.
        if (!locked || !unlocked) {
            std::printf("the lock failed\n");
            return;
        }
    }
    // Each plain run locks and then unlocks. Its timing is therefore halved for each of the two
    // rows printed below.
    const Timing plain = Measure(30, [&] {
        PlainLock(h, 1, rows, true);
        PlainLock(h, 1, rows, false);
    });
    // Picks the median and best of the 30 rounds the same way Measure does.
    const auto timing = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return Timing{v[v.size() / 2], v.front()};
    };
    std::printf("Lock of a %d-line invoice, every line a product in stock\n", int(rows.size()));
    PrintBeside("  lock: stock and points, one transaction", timing(locks), Timing{plain.median / 2, plain.best / 2}, 50.0);
    PrintBeside("  unlock", timing(unlocks), Timing{plain.median / 2, plain.best / 2}, 50.0);
}

void TablesSection(const QString& root, const QString& currencyFolder, const QList<LineRow>& rows)
{
    // The layout is root/data/Bench/, with the program folder at root, so DataFolder and the
    // administration path agree.
    const QString data = root + QStringLiteral("/data/");
    const QString admin = data + QStringLiteral("Bench/");
    QDir().mkpath(admin);
    SetProgramFolder(root + QLatin1Char('/'));
    if (!MakeAdministration(admin))
        return;
    Tdm dm;
    QString error;
    const bool bound = dm.Bind(admin, data, &error);
    // The index is chosen on the lines table before the tables are opened.
    dm.TabFL->SetIndexName(QStringLiteral("indFNR"));
    if (!bound || !dm.TabFact->Open() || !dm.TabFL->Open()) {
        // The message joins the bind error and the documents table's last error, since either step
        // can fail.
        std::printf("cannot open the administration: %s\n", qPrintable(error + dm.TabFact->LastError()));
        return;
    }
    // Each VAT mode stores the rows into document 1 again, with a fresh document, store and
    // binder.
    for (const bool inclusive : {false, true}) {
        BoundDocument bound(dm, currencyFolder, inclusive);
        TFactuur& doc = bound.doc;
        DocumentBinder& binder = bound.binder;
        if (!bound.Store(rows))
            return;

        sqlite3* h = dm.Database()->handle();
        const Timing load = Measure(30, [&] { binder.ShowCurrent(); });
        const Timing plainLoad = Measure(30, [&] { PlainLoad(h, 1); });
        // Each run puts the document back in edit state before saving, as Store does.
        const Timing save = Measure(30, [&] {
            doc.SetEditState(TFactuur::Edit);
            doc.SaveLines();
        });
        // The plain save writes the very rows the engine's save prepares, so both sides insert the
        // same data.
        const QList<LineRow> saved = doc.PrepareSave().rows;
        const Timing plainSave = Measure(30, [&] { PlainSave(h, 1, saved); });
        std::printf("%s, in admin.sqlite (%d lines stored)\n", inclusive ? "VAT-inclusive" : "VAT-exclusive",
                    int(saved.size()));
        PrintBeside("  load: header, lines, records, totals", load, plainLoad, 20.0);
        PrintBeside("  save: one transaction, header posted", save, plainSave, 50.0);
    }
    // The lock section runs on the same bound administration with the first 100 rows.
    LockSection(dm, currencyFolder, admin, rows.mid(0, 100));
}

} // namespace

int main(int argc, char** argv)
{
    // QCoreApplication is enough here because nothing in this program is drawn.
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    {
        // Writes EuroConvert.ini into the temporary folder, which every setup names as its
        // currency folder.
        QFile file(folder.filePath(QStringLiteral("EuroConvert.ini")));
        if (file.open(QIODevice::WriteOnly))
            file.write("EUR|1|2|\r\nUSD|1,2|2|\r\n");
    }
    const QList<LineRow> rows = Rows();

    std::printf("Document of %d lines (times in ms)\n", kLines);
    std::printf("%-44s %10s %10s %10s\n", "", "median", "best", "target");
    for (const bool inclusive : {false, true}) {
        FactuurSetup setup;
        setup.options.USEIVK = false;
        setup.currencyFolder = folder.path() + QLatin1Char('/');
        setup.mainCurrency = QStringLiteral("EUR");
        setup.vatInclusive = inclusive;
        TFactuur doc(nullptr, setup, [](const QString&) {});
        // The header is a sales invoice in USD while the main currency is EUR; the 5% discount
        // applies to every total.
        DocumentHeader header = NewDocumentHeader(1, DT_SALESINVOICE, 1, QStringLiteral("USD"),
                                                  QDate(2026, 12, 11), setup.options);
        header.F_DISCOUNT = 5.0;

        const Timing load = Measure(50, [&] { doc.LoadLines(header, rows); });
        // Every line read afresh from its texts, as right after loading.
        Timing cold;
        {
            std::vector<double> ms;
            QElapsedTimer timer;
            // LoadLines runs before the timer starts, so each run times only the totals over
            // freshly loaded lines.
            for (int i = 0; i < 30; ++i) {
                doc.LoadLines(header, rows);
                timer.start();
                doc.ComputeTotals(-1.0, false);
                ms.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
            std::sort(ms.begin(), ms.end());
            cold = {ms[ms.size() / 2], ms.front()};
        }
        // After an edit: one line changed, the others already read.
        int line = 0;
        const Timing totals = Measure(200, [&] {
            doc.ApplyCellEdit(LF_QUANTITY, QString::number(1 + line % 9), 1 + line % kLines);
            ++line;
        });
        const Timing texts = Measure(200, [&] { doc.ComputeTotals(-1.0, false); (void)doc.TotalsText(); (void)doc.SummaryText(); });
        const Timing save = Measure(50, [&] { (void)doc.PrepareSave(); });

        const char* mode = inclusive ? "VAT-inclusive" : "VAT-exclusive";
        // The printed totals are the document's state after the last measured run.
        std::printf("%s (net %.2f, gross %.2f)\n", mode, doc.Totals().net, doc.Totals().gross);
        Print("  recompute totals, every line parsed", cold, 2.0);
        Print("  edit a quantity and recompute", totals, 2.0);
        Print("  recompute totals and label texts", texts, 2.0);
        Print("  line records from rows (load, no SQL)", load, 20.0);
        Print("  rows of a save (no SQL)", save, 50.0);
    }
    // The temporary folder serves both as the program root and, with a trailing slash, as the
    // currency folder.
    TablesSection(folder.path(), folder.path() + QLatin1Char('/'), rows);
    return 0;
}
