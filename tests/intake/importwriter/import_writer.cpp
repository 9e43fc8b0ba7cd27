// import_writer <home> <administration> <csv>: imports the CSV's "naam" and "plaats" into the
// administration's contacts in one run and prints "done <count>" at the end. The killed-import
// test kills it at random moments.

#include <QCoreApplication>

#include <cstdio>

#include "data/engine/connection.h"
#include "data/shareddb.h"
#include "foundation/homefolder.h"
#include "intake/csvsource.h"
#include "intake/importrun.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    SetProgramFolder(QString::fromLocal8Bit(argv[1]));
    const QString folder = DataFolder() + QString::fromLocal8Bit(argv[2]) + QStringLiteral("/");
    std::unique_ptr<TDatabase> db =
        TDatabase::Open(folder + QStringLiteral("admin.sqlite"), SharedDatabaseFile(DataFolder()));
    if (!db)
        return 1;
    CsvOptions options;
    options.headerRow = true;
    TCsvSource source(QString::fromLocal8Bit(argv[3]), options);
    if (!source.Open(nullptr))
        return 1;
    std::puts("started");
    std::fflush(stdout);
    ImportPlan plan;
    plan.table = QStringLiteral("Adressen");
    plan.links = {{QStringLiteral("Name"), 0, -1}, {QStringLiteral("Place"), 1, -1}};
    TImportRun run(*db, folder);
    const ImportOutcome outcome = run.Run(source, plan);
    std::printf("done %d\n", outcome.imported);
    std::fflush(stdout);
    return outcome.ok ? 0 : 1;
}
