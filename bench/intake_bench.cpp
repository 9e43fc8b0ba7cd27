// The import library's engine on the generated administration: 100,000 generated contacts as
// CSV imported into the contacts (one transaction, identifiers through the counter), beside the
// sqlite3 command line's CSV ".import" of the same file into a table declared as the contacts
// table is, with its case-insensitive indexes as NOCASE ones, in the same run; the duplicate check on a column
// without an index; the preview of a 100 MB file (target under 50 ms). Beside the wall time the
// processor time of each side is shown: on a machine shared with other work the wall times of
// the two sides swing with the load, their processor times hardly.
//   intake_bench [home] [administration]

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

#include <sys/resource.h>
#include <unistd.h>

#include "bench/benchhome.h"
#include "data/engine/connection.h"
#include "data/engine/engine_statement.h"
#include "data/shareddb.h"
#include "foundation/homefolder.h"
#include "intake/csvsource.h"
#include "intake/importrun.h"

namespace {

constexpr int kRows = 100000;
constexpr int kRuns = 3;

struct Timing
{
    double wallMs = 0;
    double cpuMs = 0;
};

double Ms(const timeval& t)
{
    return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0;
}

double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1.0e6;
}

// The processor time of the finished child processes so far.
double ChildrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return Ms(usage.ru_utime) + Ms(usage.ru_stime);
}

// The work timed on the wall and on the processor by cpuMs (this process or its children).
Timing Time(const std::function<void()>& work, double (*cpuMs)())
{
    const double cpuBefore = cpuMs();
    const double wall = TimeMs(work);
    return {wall, cpuMs() - cpuBefore};
}

[[noreturn]] void Fail(const QString& what)
{
    std::fprintf(stderr, "intake_bench: %s\n", qPrintable(what));
    std::exit(1);
}

const QStringList kColumns = {QStringLiteral("Name"),    QStringLiteral("GivenName"), QStringLiteral("COMPANY"),
                              QStringLiteral("Address"), QStringLiteral("Zip"),       QStringLiteral("Place"),
                              QStringLiteral("Emailaddress")};

void WriteContacts(const QString& file)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        Fail(file);
    out.write(kColumns.join(u';').toUtf8() + "\r\n");
    for (int i = 1; i <= kRows; ++i) {
        const QByteArray n = QByteArray::number(i);
        out.write("Naam" + n + ";Voornaam" + n + ";\"Firma " + n + ", BV\";Kerkstraat " + n + ";"
                  + QByteArray::number(1000 + i % 8999) + ";Gemeente" + QByteArray::number(i % 500) + ";contact" + n
                  + "@example.be\r\n");
    }
}

// The administration as it was before the benchmark.
void Restore(const QString& folder, const QString& pristine)
{
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(folder + QStringLiteral("admin.sqlite") + QLatin1String(suffix));
    QFile::copy(pristine, folder + QStringLiteral("admin.sqlite"));
    // The copy on disk before the clock starts: else the import's first sync writes it out
    // (tens of MB) and the CLI's fresh file has nothing like it.
    QFile copy(folder + QStringLiteral("admin.sqlite"));
    if (!copy.open(QIODevice::ReadOnly) || ::fsync(copy.handle()) != 0)
        Fail(copy.fileName());
}

// The import of the file into the administration's contacts, restored from pristine first.
Timing Import(const QString& folder, const QString& pristine, const QString& csv, const QString& check)
{
    Restore(folder, pristine);
    QString error;
    std::unique_ptr<TDatabase> db =
        TDatabase::Open(folder + QStringLiteral("admin.sqlite"), SharedDatabaseFile(DataFolder()), &error);
    if (!db)
        Fail(error);
    ImportOutcome outcome;
    const Timing timing = Time([&] {
        CsvOptions options;
        options.headerRow = true;
        TCsvSource source(csv, options);
        if (!source.Open(&error))
            Fail(error);
        ImportPlan plan;
        plan.table = QStringLiteral("Adressen");
        for (int i = 0; i < kColumns.size(); ++i)
            plan.links.append({kColumns.at(i), i, -1});
        plan.duplicateField = check;
        TImportRun run(*db, folder);
        outcome = run.Run(source, plan);
    }, ProcessCpuMs);
    if (!outcome.ok || outcome.imported != kRows)
        Fail(QStringLiteral("import: %1 (%2 rows)").arg(outcome.error).arg(outcome.imported));
    return timing;
}

// The contacts table and its indexes as the administration declares them, with SQLite's NOCASE
// in place of the program's case-insensitive collation: the command line's table then has
// every column ours has (empty ones cost too) and the same indexes.
QString ContactsSchema(TDatabase& db)
{
    TStatementCache::Lease schema = db.statements().Borrow(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = 'Adressen' AND sql IS NOT NULL "
                       "ORDER BY type = 'index', name"));
    QStringList statements;
    while (schema.ok() && schema->nextRow())
        statements.append(schema->column(0).toString().replace(QStringLiteral("COLLATE QCI"),
                                                               QStringLiteral("COLLATE NOCASE")) + u';');
    if (statements.isEmpty())
        Fail(QStringLiteral("no contacts table"));
    return statements.join(u'\n');
}

// The sqlite3 command line's import of the same file into a fresh table of the same columns.
Timing CliImport(const QString& folder, const QString& csv, const QString& schema)
{
    const QString file = folder + QStringLiteral("cli.sqlite");
    QFile::remove(file);
    const QString script = QStringLiteral("PRAGMA journal_mode=WAL;\n"
                                          "%1\n"
                                          ".mode csv\n"
                                          ".separator ;\n"
                                          ".import %3 imported\n"
                                          "INSERT INTO \"Adressen\" (%2) SELECT * FROM imported;\n")
                               .arg(schema, QStringLiteral("\"") + kColumns.join(QStringLiteral("\",\"")) + u'"', csv);
    return Time([&] {
        QProcess cli;
        cli.start(QStringLiteral("sqlite3"), {file});
        cli.waitForStarted();
        cli.write(script.toUtf8());
        cli.closeWriteChannel();
        if (!cli.waitForFinished(600000) || cli.exitCode() != 0)
            Fail(QStringLiteral("sqlite3: ") + QString::fromUtf8(cli.readAllStandardError()));
    }, ChildrenCpuMs);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    BenchHome bench;
    if (!PrepareBenchHome(app.arguments(), temporary, "intake_bench", &bench))
        return 1;
    SetProgramFolder(bench.home);
    const QString folder = DataFolder() + bench.name + QLatin1Char('/');
    QTemporaryDir work;
    const QString csv = work.filePath(QStringLiteral("contacts.csv"));
    WriteContacts(csv);
    const QString pristine = work.filePath(QStringLiteral("pristine.sqlite"));
    QString cliSchema;
    {
        // A checkpointed copy of the administration to start every run from.
        QString error;
        std::unique_ptr<TDatabase> db =
            TDatabase::Open(folder + QStringLiteral("admin.sqlite"), SharedDatabaseFile(DataFolder()), &error);
        if (!db)
            Fail(error);
        db->Exec(QStringLiteral("VACUUM INTO ?"), {pristine});
        cliSchema = ContactsSchema(*db);
    }
    const QString cliFolder = work.path() + QLatin1Char('/');

    std::vector<Timing> ours, cli, checked;
    for (int run = 0; run < kRuns; ++run) {
        ours.push_back(Import(folder, pristine, csv, QString()));
        cli.push_back(CliImport(cliFolder, csv, cliSchema));
        checked.push_back(Import(folder, pristine, csv, QStringLiteral("Emailaddress")));
    }
    // A second run on the same home finds no imported contacts to take for duplicates.
    Restore(folder, pristine);
    const auto rate = [](double ms) { return kRows / (ms / 1000.0); };
    const auto wall = [](const std::vector<Timing>& runs) {
        std::vector<double> ms;
        for (const Timing& t : runs)
            ms.push_back(t.wallMs);
        return Median(ms);
    };
    const auto cpu = [](const std::vector<Timing>& runs) {
        std::vector<double> ms;
        for (const Timing& t : runs)
            ms.push_back(t.cpuMs);
        return Median(ms);
    };
    const auto row = [&](const char* label, const std::vector<Timing>& runs) {
        std::printf("%-58s %10.0f %12.0f %10.0f %12.0f\n", label, wall(runs), rate(wall(runs)), cpu(runs),
                    rate(cpu(runs)));
    };
    std::printf("%-58s %10s %12s %10s %12s\n", "100,000 contacts from CSV (median of 3)", "ms", "rows/s", "cpu ms",
                "rows/cpu s");
    row("import, one transaction, counters", ours);
    row("  same with duplicate check on Emailaddress (no index)", checked);
    row("  sqlite3 CLI .mode csv .import, same columns, NOCASE idx", cli);
    std::printf("%-58s %9.0f%% %12s %9.0f%%\n", "  our rate as a share of the CLI's", 100.0 * wall(cli) / wall(ours), "",
                100.0 * cpu(cli) / cpu(ours));

    // The preview reads the start of a file only, whatever its size.
    const QString big = work.filePath(QStringLiteral("big.csv"));
    {
        QFile in(csv);
        QFile out(big);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            Fail(big);
        const QByteArray block = in.readAll();
        while (out.size() < 100LL * 1024 * 1024)
            out.write(block);
    }
    const double preview = MedianMs([&] { PreviewCsvLines(big); }, 5);
    const double open = TimeMs([&] {
        CsvOptions options;
        options.headerRow = true;
        TCsvSource source(big, options);
        source.Open(nullptr);
    });
    std::printf("%-58s %10.2f\n", "preview of a 100 MB file (target < 50 ms)", preview);
    std::printf("%-58s %10.0f\n", "  its counting pass when the wizard moves on (plain read)", open);
    return 0;
}
