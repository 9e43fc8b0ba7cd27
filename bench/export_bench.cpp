// Exporting the contacts of a generated administration (100,000 with quillon-generate; made in a
// temporary folder unless a home folder is given) through the export writers, beside the
// sqlite3 command-line tool writing the same columns with ".mode csv" in the same run.
//   export_bench [home] [administration]

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <iterator>
#include <vector>

#include "bench/benchhome.h"
#include "data/administration.h"
#include "data/dm.h"
#include "data/engine/busyretry.h"
#include "data/engine/connection.h"
#include "data/engine/table.h"
#include "export/exportwriter.h"
#include "foundation/homefolder.h"

namespace {

[[noreturn]] void Fail(const QString& what)
{
    std::fprintf(stderr, "export_bench: %s\n", qPrintable(what));
    std::exit(1);
}

void Report(const char* what, double ms, double plain, double target)
{
    std::printf("%-44s %8.1f ms  (target < %.0f ms) %s   sqlite3 -csv %7.1f ms (%.1fx)\n", what, ms, target,
                ms < target ? "ok" : "TOO SLOW", plain, plain > 0 ? ms / plain : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SetDefaultBusyAsker([](const QString&) { return false; });
    QTemporaryDir temporary;
    BenchHome bench;
    if (!PrepareBenchHome(app.arguments(), temporary, "export_bench", &bench))
        return 1;
    SetProgramFolder(bench.home);
    Tdm dm;
    TAdministration admin(DataFolder() + bench.name, bench.name, &dm);
    if (admin.Status() != asOpen)
        Fail(admin.StatusReason());
    if (!dm.tabContacts->Active() && !dm.tabContacts->Open())
        Fail(dm.tabContacts->LastError());
    // Every column a text export offers.
    QList<ExportField> fields;
    QStringList columns;
    for (const ExportChoice& choice : ArrangeFields([&] {
             QList<ExportField> all;
             for (int i = 0; i < dm.tabContacts->FieldCount(); ++i)
                 all.append(ExportFieldOf(*dm.tabContacts->Field(i)));
             return all;
         }(), {}, ExportFormat::Delimited)) {
        fields.append(choice.field);
        columns.append(QStringLiteral("\"") + choice.field.name + QStringLiteral("\""));
    }
    TDatabase& db = *dm.Database();
    const ExportSource source = TableExportQuery(db, QStringLiteral("Adressen"), 0, QString(), false);
    const qint64 rows = db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Adressen")).toLongLong();
    QTemporaryDir out;

    const QString cliFile = out.filePath(QStringLiteral("cli.csv"));
    const auto cli = [&] {
        QProcess sqlite;
        sqlite.setStandardOutputFile(cliFile);
        sqlite.start(QStringLiteral("sqlite3"), {QStringLiteral("-csv"), QStringLiteral("-header"), db.adminFile(),
                                                 QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) +
                                                     QStringLiteral(" FROM Adressen")});
        if (!sqlite.waitForFinished(-1) || sqlite.exitCode() != 0)
            Fail(QStringLiteral("sqlite3 failed"));
    };
    struct Case
    {
        const char* what;
        ExportFormat format;
        const char* file;
        double target;
    };
    const Case cases[] = {
        {"CSV (\",\" and double quotes)", ExportFormat::Delimited, "c.csv", 2000},
        {"fixed width", ExportFormat::FixedWidth, "c.txt", 2000},
        {"dBase", ExportFormat::DBase, "c.dbf", 5000},
        {"Paradox", ExportFormat::Paradox, "c.db", 5000},
        {"Excel (.xlsx)", ExportFormat::Spreadsheet, "c.xlsx", 10000},
    };
    constexpr int kCases = int(std::size(cases));
    std::vector<double> times[kCases], plain;
    for (int run = 0; run < 3; ++run) {
        plain.push_back(TimeMs(cli));
        for (int c = 0; c < kCases; ++c) {
            ExportOptions options;
            options.format = cases[c].format;
            options.separator = 1;
            ExportOutcome outcome;
            QString error;
            times[c].push_back(TimeMs([&] {
                if (!WriteExport(db, source, fields, options, out.filePath(QString::fromLatin1(cases[c].file)), &outcome, &error))
                    Fail(error);
            }));
            if (outcome.rows != rows)
                Fail(QStringLiteral("%1 rows written of %2").arg(outcome.rows).arg(rows));
        }
    }
    std::printf("export of %lld contacts, %d columns, on %s (median of 3 runs); CSV %lld bytes, sqlite3 %lld bytes\n",
                rows, int(fields.size()), qPrintable(bench.name),
                QFileInfo(out.filePath(QStringLiteral("c.csv"))).size(), QFileInfo(cliFile).size());
    for (int c = 0; c < kCases; ++c)
        Report(cases[c].what, Median(times[c]), Median(plain), cases[c].target);
    return 0;
}
