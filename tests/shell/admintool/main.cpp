// admintool hold <database file>
//   Opens the database as the program does, reads from it, prints "ready" and keeps it open
//   until its standard input closes.
// admintool restore <program folder> <administration> <archive>
//   Restores the administration from the archive as the back-up page does; prints "restored"
//   or the reason on standard error.
// The shell tests run it as the other program that has an administration open, and kill it
// in the middle of a restore.

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

#include "data/engine/connection.h"
#include "foundation/homefolder.h"
#include "shell/restore.h"

namespace {

void Say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

int Hold(const QString& file)
{
    QString error;
    auto db = TDatabase::Open(file, QString(), &error);
    if (!db) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    db->Scalar(QStringLiteral("SELECT COUNT(*) FROM Adressen"));
    Say("ready");
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

int Restore(const QString& programFolder, const QString& name, const QString& archive)
{
    SetProgramFolder(programFolder);
    RestoreRequest request;
    request.administration = name;
    request.archive = archive;
    request.safety.prefix = QStringLiteral("restoreCopy");
    request.safety.showProgress = false;
    request.safety.messages = [](const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); };
    const AdministrationResult result = RestoreAdministrationFromArchive(request);
    if (!result.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(result.message));
        return 3;
    }
    Say("restored");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == QLatin1String("hold"))
        return Hold(args.at(2));
    if (args.size() >= 5 && args.at(1) == QLatin1String("restore"))
        return Restore(args.at(2), args.at(3), args.at(4));
    std::fprintf(stderr, "usage: admintool hold <database file> | restore <program folder> <administration> <archive>\n");
    return 1;
}
