// The lists over documents on a generated administration (quillon-generate: 10,000 documents,
// 100,000 lines over three years; made in a temporary folder unless a home folder is given),
// each beside its SQL run alone in the same run: the detailed list of all documents with its
// totals (target under 200 ms), the day book and the VAT listing of a year (under 500 ms each),
// turnover per day over a year with its zero rows (under 150 ms), a type-ahead key in the list
// window (under 10 ms), and hiding and restoring a year (under 5 s each).
//   doclists_bench [home] [administration]

#include <QAbstractItemModel>
#include <QApplication>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <vector>

#include "bench/benchhome.h"
#include "data/administration.h"
#include "data/dm.h"
#include "data/engine/busyretry.h"
#include "data/engine/connection.h"
#include "data/engine/engine_statement.h"
#include "data/engine/query.h"
#include "documents/doclists.h"
#include "documents/invoiceyears.h"
#include "documents/listscratch.h"
#include "documents/listtotals.h"
#include "documents/turnover.h"
#include "documents/windows/invdocs.h"
#include "foundation/homefolder.h"
#include "reports/listdata.h"

namespace {

constexpr int kRuns = 7;

[[noreturn]] void Fail(const QString& what)
{
    std::fprintf(stderr, "doclists_bench: %s\n", qPrintable(what));
    std::exit(1);
}

void Report(const char* what, double ms, double plain, double target)
{
    std::printf("%-52s %8.2f ms  (target < %.0f ms) %s   plain SQL %7.2f ms (%.1fx)\n", what, ms, target,
                ms < target ? "ok" : "TOO SLOW", plain, plain > 0 ? ms / plain : 0.0);
}

// Every row and column of the statement read, as a plain program would.
int ReadAll(TDatabase& db, const QString& sql, const QVariantList& binds = {})
{
    TStatementCache::Lease statement = db.statements().Borrow(sql);
    if (!statement.ok())
        Fail(statement.error());
    statement->bindAll(binds);
    int rows = 0;
    while (statement->nextRow()) {
        for (int c = 0; c < statement->columnCount(); ++c)
            statement->column(c);
        ++rows;
    }
    return rows;
}

// The text of a query with its named parameters bound in order.
QString Joined(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n'));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    SetDefaultBusyAsker([](const QString&) { return false; });
    QTemporaryDir temporary;
    BenchHome bench;
    if (!PrepareBenchHome(app.arguments(), temporary, "doclists_bench", &bench))
        return 1;
    SetProgramFolder(bench.home);
    Tdm dm;
    TAdministration admin(DataFolder() + bench.name, bench.name, &dm);
    if (admin.Status() != asOpen)
        Fail(admin.StatusReason());
    TDatabase& db = *dm.Database();
    const int year = db.Scalar(QStringLiteral("SELECT SUBSTR(MAX(F_FACDATE), 1, 4) FROM factuur")).toInt() - 1;
    const QDate from(year, 1, 1);
    const QDate to(year, 12, 31);

    // The detailed list of all documents with its totals.
    ListTotalsContext context;
    std::vector<double> list, listPlain;
    int rows = 0;
    for (int run = 0; run < kRuns; ++run) {
        list.push_back(TimeMs([&] {
            DocumentListRequest request;
            request.number = 90;
            if (!OpenDocumentList(dm, request))
                Fail(dm.queKlaFac->LastError());
            const ListTotals totals = ComputeListTotals(*dm.queKlaFac, 90, context);
            ListTotalsLabel(totals, 90, context);
            rows = dm.queKlaFac->RecordCount();
        }));
        listPlain.push_back(TimeMs([&] { ReadAll(db, Joined(ListQuery(db, 90, false).lines)); }));
    }
    if (rows < 1000)
        Fail(QStringLiteral("the list has %1 rows").arg(rows));
    Report("list of all documents (90) with totals", Median(list), Median(listPlain), 200);

    // The day book and the VAT listing of a whole year.
    const ScratchListSettings settings;
    for (const int number : {101, 89}) {
        std::vector<double> built, plain;
        for (int run = 0; run < kRuns; ++run) {
            built.push_back(TimeMs([&] {
                const ScratchListResult result = PrepareScratchList(db, number, from, to, settings);
                if (!result.ok)
                    Fail(result.error);
                TQuery query;
                query.SetDatabase(&db);
                query.SetSql(result.query.lines);
                query.Open();
                ListTotalsLabel(ComputeListTotals(query, number, context), number, context);
            }));
            plain.push_back(TimeMs([&] {
                if (number == 101) {
                    ReadAll(db,
                            QStringLiteral("SELECT f.F_ID, f.F_FACNR, f.F_FACDATE, f.F_CID, fl.FL_VAT, "
                                           "SUM(fl.FL_EURO * COALESCE(fl.FL_AMOUNT, 1)) FROM factuur f JOIN faclijn fl "
                                           "ON fl.FL_FNR = f.F_ID WHERE f.F_TYPE IN (1, 3) AND f.F_FACDATE >= ? "
                                           "AND f.F_FACDATE <= ? GROUP BY f.F_ID, fl.FL_VAT"),
                            {from, to});
                } else {
                    ReadAll(db,
                            QStringLiteral("SELECT a.vatNumber, SUM(f.F_TOTEURO) FROM factuur f JOIN Adressen a "
                                           "ON a.nummer = f.F_CID WHERE f.F_TYPE IN (1, 3) AND f.F_FACDATE >= ? "
                                           "AND f.F_FACDATE <= ? GROUP BY a.vatNumber"),
                            {from, to});
                }
            }));
        }
        Report(number == 101 ? "day book of a year (101)" : "VAT listing of a year (89)", Median(built), Median(plain), 500);
    }

    // Turnover per day over a year, zero rows included.
    std::vector<double> turnover, turnoverPlain;
    for (int run = 0; run < kRuns; ++run) {
        turnover.push_back(TimeMs([&] {
            QString error;
            if (!FillTurnover(db, from, to, TurnoverGrouping::Day, false, &error))
                Fail(error);
            ReadAll(db, Joined(TurnoverQuery(false)));
        }));
        turnoverPlain.push_back(TimeMs([&] {
            ReadAll(db,
                    QStringLiteral("SELECT F_FACDATE, SUM(F_TOTEURO) FROM factuur WHERE F_TYPE IN (1, 3) "
                                   "AND F_FACDATE >= ? AND F_FACDATE <= ? GROUP BY F_FACDATE"),
                    {from, to});
        }));
    }
    Report("turnover per day over a year", Median(turnover), Median(turnoverPlain), 150);

    // A type-ahead key in the list window of all documents, on the contact's name.
    TdlInvDocs::Options options;
    options.listNumber = 90;
    TdlInvDocs window(dm, options);
    window.show();
    int nameColumn = -1;
    for (int c = 0; c < window.grid()->model()->columnCount(); ++c) {
        if (window.grid()->model()->headerData(c, Qt::Horizontal).toString().compare(QStringLiteral("ComName"),
                                                                                    Qt::CaseInsensitive) == 0)
            nameColumn = c;
    }
    if (nameColumn < 0)
        Fail(QStringLiteral("no ComName column"));
    // A name near the end of the list: the search walks most rows. Its first letter is typed
    // (not measured), then its second.
    QAbstractItemModel* model = window.grid()->model();
    const QString target = model->index(model->rowCount() - 1, nameColumn).data().toString();
    if (target.size() < 2)
        Fail(QStringLiteral("no name to search"));
    std::vector<double> key, keyPlain;
    for (int run = 0; run < kRuns * 3; ++run) {
        window.grid()->setCurrentIndex(model->index(0, nameColumn));
        QTest::keyClicks(window.grid(), target.left(1));
        key.push_back(TimeMs([&] { QTest::keyClicks(window.grid(), target.mid(1, 1)); }));
        if (!window.grid()->currentIndex().data().toString().startsWith(target.left(2), Qt::CaseInsensitive))
            Fail(QStringLiteral("the type-ahead did not find ") + target);
        QTest::keyClick(window.grid(), Qt::Key_Escape);
        keyPlain.push_back(TimeMs([&] {
            ReadAll(db, QStringLiteral("SELECT f.F_ID FROM factuur f JOIN Adressen a ON a.nummer = f.F_CID "
                                       "WHERE a.ComName LIKE ? ORDER BY f.F_FACNR LIMIT 1"),
                    QVariantList{QString(target.left(2) + QLatin1Char('%'))});
        }));
    }
    Report("type-ahead key in the list of all documents", Median(key), Median(keyPlain), 10);
    window.close();

    // Hiding the oldest full year and restoring it.
    const int oldest = year - 1;
    const int documents = db.Scalar(QStringLiteral("SELECT COUNT(*) FROM factuur WHERE F_FACDATE >= ? AND F_FACDATE <= ?"),
                                    {QDate(oldest, 1, 1), QDate(oldest, 12, 31)})
                              .toInt();
    YearMove move;
    move.administrationFolder = dm.AdministrationFolder();
    move.backupFolder = bench.home + QStringLiteral("backup/") + bench.name + QStringLiteral("/");
    move.currentYear = QDate::currentDate().year();
    move.zip = [](const QString& archive, const QString& folder, QString*) {
        return QFile::copy(folder + QStringLiteral("/Factuur.sqlite"), archive);
    };
    QString error;
    const double hide = TimeMs([&] {
        if (!HideInvoiceYear(db, oldest, move, &error))
            Fail(error);
    });
    QFile::remove(move.backupFolder + QString::number(oldest) + QStringLiteral(".zip"));
    const double restore = TimeMs([&] {
        if (!RestoreInvoiceYear(db, oldest, move, &error))
            Fail(error);
    });
    const double movePlain = TimeMs([&] {
        db.Transaction();
        db.Exec(QStringLiteral("CREATE TEMP TABLE plainmove AS SELECT * FROM factuur WHERE F_FACDATE >= ? AND F_FACDATE <= ?"),
                {QDate(oldest, 1, 1), QDate(oldest, 12, 31)});
        db.Exec(QStringLiteral("CREATE TEMP TABLE plainlines AS SELECT * FROM faclijn WHERE FL_FNR IN (SELECT F_ID FROM temp.plainmove)"));
        db.Rollback();
    });
    char label[80];
    std::snprintf(label, sizeof label, "hide a year of %d documents", documents);
    Report(label, hide, movePlain, 5000);
    std::snprintf(label, sizeof label, "restore a year of %d documents", documents);
    Report(label, restore, movePlain, 5000);
    return 0;
}
