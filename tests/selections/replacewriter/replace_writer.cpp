// replace_writer <admin.sqlite>: replaces Place in every record of Adressen with "Nieuw".
// Halfway through the writes it prints "half" and waits two seconds, so the test can kill it
// there; at the end it prints "done".

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

#include "data/engine/connection.h"
#include "selections/replace.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    std::unique_ptr<TDatabase> db = TDatabase::Open(QString::fromLocal8Bit(argv[1]), QString());
    if (!db)
        return 1;
    TReplaceRequest request;
    request.table = QStringLiteral("Adressen");
    request.keyColumn = QStringLiteral("nummer");
    request.column = QStringLiteral("Place");
    request.where = TReplaceWhere::AllRecords;
    request.value = QStringLiteral("Nieuw");
    const TReplacePlan plan = PlanReplace(*db, request);
    int written = 0;
    TReplaceProgress progress;
    progress.step = [&] {
        if (++written == plan.writes.size() / 2) {
            std::puts("half");
            std::fflush(stdout);
            QThread::msleep(2000);
        }
        return true;
    };
    const int count = RunReplace(*db, request, plan, progress);
    std::printf("done %d\n", count);
    std::fflush(stdout);
    return count == plan.writes.size() ? 0 : 1;
}
