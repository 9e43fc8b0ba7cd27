// Exporting the contacts of a generated administration (100,000 with quillon-generate; made in a
// temporary folder unless a home folder is given) through the export writers, beside the
// sqlite3 command-line tool writing the same columns with ".mode csv" and, for each format,
// plain SQL reading the same columns with QFile writing the same bytes, in the same run.
//   export_bench [home] [administration]

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <iterator>
#include <vector>

#include "bench/benchhome.h"
#include "bench/plainsqlite.h"
#include "data/administration.h"
#include "data/dm.h"
#include "data/engine/busyretry.h"
#include "data/engine/connection.h"
#include "data/engine/table.h"
#include "export/exportwriter.h"
#include "foundation/homefolder.h"

namespace {

// Every failure ends the benchmark at once, with the reason on stderr and exit code 1. Because the
// function is noreturn, callers continue only on success.
[[noreturn]] void Fail(const QString& what)
{
    std::fprintf(stderr, "export_bench: %s\n", qPrintable(what));
    std::exit(1);
}

// ok needs the time below the absolute target and, when peerTarget is positive, at most peerTarget
// times the peer. For example, 1500 ms against a 600 ms peer with peerTarget 2 fails, because 1500
// > 1200. Ratios print as 0 when a peer time is 0, so nothing is divided by zero.
void Report(const char* what, double ms, double target, double peer, double peerTarget, double cli)
{
    const bool ok = ms < target && (peerTarget <= 0 || ms <= peerTarget * peer);
    std::printf("%-30s %8.1f ms (< %.0f ms) | plain SQL + QFile %7.1f ms: %.1fx", what, ms, target, peer,
                peer > 0 ? ms / peer : 0.0);
    if (peerTarget > 0)
        std::printf(" (<= %.0fx)", peerTarget);
    std::printf(" | sqlite3 -csv %.1fx  %s\n", cli > 0 ? ms / cli : 0.0, ok ? "ok" : "TOO SLOW");
}

// The peer: the same columns read by plain SQL (each value fetched as its text) and the
// exported file's bytes written with QFile in blocks of 64 KB.
void PlainSqlAndQFile(sqlite3* plain, const QByteArray& select, const QByteArray& bytes, const QString& file)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(plain, select.constData(), int(select.size()), &statement, nullptr) != SQLITE_OK)
        Fail(QString::fromUtf8(sqlite3_errmsg(plain)));
    const int columns = sqlite3_column_count(statement);
    qint64 length = 0;
    // Every row is stepped and every column fetched as text, so the peer pays the same conversion
    // to text that an export pays. The bytes are summed so that each fetch is used.
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            sqlite3_column_text(statement, c);
            length += sqlite3_column_bytes(statement, c);
        }
    }
    sqlite3_finalize(statement);
    QFile out(file);
    if (length < 0 || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        Fail(out.errorString());
    // The file is written in 65,536-byte blocks, with a shorter last block. For example, 150,000
    // bytes go out as 65,536, 65,536 and 18,928.
    for (qsizetype at = 0; at < bytes.size(); at += 1 << 16) {
        if (out.write(bytes.constData() + at, std::min<qsizetype>(1 << 16, bytes.size() - at)) < 0)
            Fail(out.errorString());
    }
    out.close();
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
    // The contacts table is opened only when it is not already active. Failing to open it ends the
    // run with the table's last error.
    if (!dm.tabContacts->Active() && !dm.tabContacts->Open())
        Fail(dm.tabContacts->LastError());
    // Every column a text export offers.
    QList<ExportField> fields;
    QStringList columns;
    // All of the table's fields go through ArrangeFields for the delimited format. Each chosen
    // field is kept for the writers, and its name is double-quoted for the SQL, so names with
    // spaces or reserved words still work.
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
    // One export source over Adressen serves every format in every run.
    const ExportSource source = TableExportQuery(db, QStringLiteral("Adressen"), 0, QString(), false);
    // The row count is read once, and each export below is checked against it.
    const qint64 rows = db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Adressen")).toLongLong();
    QTemporaryDir out;

    const QString cliFile = out.filePath(QStringLiteral("cli.csv"));
    // The command-line peer writes the same columns as CSV with a header row straight to cliFile.
    // Waiting with -1 has no timeout, and a nonzero exit code fails the run. Starting the process
    // falls inside the timing.
    const auto cli = [&] {
        QProcess sqlite;
        sqlite.setStandardOutputFile(cliFile);
        sqlite.start(QStringLiteral("sqlite3"), {QStringLiteral("-csv"), QStringLiteral("-header"), db.adminFile(),
                                                 QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) +
                                                     QStringLiteral(" FROM Adressen")});
        if (!sqlite.waitForFinished(-1) || sqlite.exitCode() != 0)
            Fail(QStringLiteral("sqlite3 failed"));
    };
    // The plain peer uses its own connection, separate from the data layer, opened in WAL journal
    // mode.
    sqlite3* plain = OpenPlainSqlite(db.adminFile(), "PRAGMA journal_mode=WAL");
    if (!plain)
        Fail(QStringLiteral("sqlite3 can't open the administration"));
    const QByteArray select = (QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) + QStringLiteral(" FROM Adressen")).toUtf8();
    struct Case
    {
        const char* what;
        ExportFormat format;
        const char* file;
        double target;
        // With peerTarget 2, for example, an export of 1300 ms passes only against a peer of 650
        // ms or more.
        double peerTarget;   // at most this many times the peer; 0: no such target
    };
    const Case cases[] = {
        {"CSV (\",\" and double quotes)", ExportFormat::Delimited, "c.csv", 2000, 2},
        {"fixed width", ExportFormat::FixedWidth, "c.txt", 2000, 2},
        {"dBase", ExportFormat::DBase, "c.dbf", 5000, 0},
        {"Paradox", ExportFormat::Paradox, "c.db", 5000, 0},
        {"Excel (.xlsx)", ExportFormat::Spreadsheet, "c.xlsx", 10000, 0},
    };
    constexpr int kCases = int(std::size(cases));
    // The time and peer vectors are indexed like cases. plainCli gets one sample per run.
    std::vector<double> times[kCases], peers[kCases], plainCli;
    // Each of the three runs times the command-line tool once and then every format followed by
    // its peer, so every printed figure is a median of three.
    for (int run = 0; run < 3; ++run) {
        plainCli.push_back(TimeMs(cli));
        for (int c = 0; c < kCases; ++c) {
            ExportOptions options;
            options.format = cases[c].format;
            options.separator = 1;
            ExportOutcome outcome;
            QString error;
            const QString path = out.filePath(QString::fromLatin1(cases[c].file));
            times[c].push_back(TimeMs([&] {
                if (!WriteExport(db, source, fields, options, path, &outcome, &error))
                    Fail(error);
            }));
            // An export that reports success but writes a different number of rows fails the run,
            // so a fast partial export cannot pass.
            if (outcome.rows != rows)
                Fail(QStringLiteral("%1 rows written of %2").arg(outcome.rows).arg(rows));
            QFile written(path);
            if (!written.open(QIODevice::ReadOnly))
                Fail(written.errorString());
            // The peer writes exactly the bytes the writer just produced, so both sides write the
            // same amount. Reading the file back happens outside the timing.
            const QByteArray bytes = written.readAll();
            peers[c].push_back(TimeMs([&] { PlainSqlAndQFile(plain, select, bytes, out.filePath(QStringLiteral("peer.out"))); }));
        }
    }
    sqlite3_close(plain);
    // The CSV size is printed beside the size of the command-line tool's output, for comparing the
    // two.
    std::printf("export of %lld contacts, %d columns, on %s (median of 3 runs); CSV %lld bytes, sqlite3 %lld bytes\n",
                rows, int(fields.size()), qPrintable(bench.name),
                QFileInfo(out.filePath(QStringLiteral("c.csv"))).size(), QFileInfo(cliFile).size());
    for (int c = 0; c < kCases; ++c)
        Report(cases[c].what, Median(times[c]), cases[c].target, Median(peers[c]), cases[c].peerTarget, Median(plainCli));
    return 0;
}
