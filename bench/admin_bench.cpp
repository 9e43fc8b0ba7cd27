// admin_bench [home folder] [name]
// The administrations on a generated administration (quillon-generate: 100,000 contacts):
// - switching the main window between it and a copy, beside opening it directly;
// - its archive (a consistent database snapshot, fastest compression) beside `zip -q`;
// - the exit backup at closing: after a change, and with nothing changed since the last one;
// - a restore (safety archive, extract, verify, swap) beside `unzip -q` of the same archive.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include "bench/benchhome.h"
#include "bench/benchwindow.h"
#include "data/administration.h"
#include "data/dm.h"
#include "data/engine/busyretry.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/settingsfile.h"
#include "foundation/widgets/install.h"
#include "shell/adminarchive.h"
#include "shell/administrations.h"
#include "shell/exitbackup.h"
#include "shell/exitmarker.h"
#include "shell/restore.h"
#include "shell/windows/mainwindow.h"

namespace {

// Prints one table line: the label padded to 52 columns, the first run, the median and an optional
// note. An empty vector prints 0 for both numbers.
void Row(const char* what, const std::vector<double>& ms, const char* note = "")
{
    std::printf("%-52s %10.1f %10.1f  %s\n", what, ms.empty() ? 0 : ms.front(), Median(ms), note);
}

// Measures an external tool from start to exit, in milliseconds. Only the elapsed time is
// returned; the exit status and output are not read.
double RunTool(const QString& program, const QStringList& arguments, const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    // A timeout of -1 waits without limit, so a tool that never ends blocks the benchmark.
    process.waitForFinished(-1);
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    // Uses the offscreen platform unless the caller chose one, so the main window can run without
    // a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallFoundationWindows();
    // Prints every message to stderr and answers it at once, so no run stops for a dialog.
    SetMessageHook([](const MessageRequest& request) {
        std::fprintf(stderr, "message: %s\n", qPrintable(request.text));
        return MessageAnswer{AskFirst, {}, false};
    });
    // Answers every busy prompt with false, so no prompt waits for input.
    SetDefaultBusyAsker([](const QString&) { return false; });
    QTemporaryDir temporary;
    BenchHome bench;
    if (!PrepareBenchHome(app.arguments(), temporary, "admin_bench", &bench))
        return 1;
    UseBenchAdministration(bench);
    const QString name = bench.name;
    // The administration's own folder, with a trailing slash. The archive, the direct opens and
    // the admin.ini writes below all use it.
    const QString folder = DataFolder() + name + QLatin1Char('/');
    const QString copy = name + QStringLiteral("Kopie");
    // Every measurement is repeated three times. With three values, Median returns the sorted
    // middle one.
    const int runs = 3;

    // Switching.
    QElapsedTimer timer;
    timer.start();
    // The copy is timed once. The switching below needs it as the second administration.
    const AdministrationResult copied = CopyAdministration(name, copy);
    const double copyMs = timer.nsecsElapsed() / 1e6;
    if (!copied.ok) {
        std::fprintf(stderr, "admin_bench: %s\n", qPrintable(copied.message));
        return 1;
    }
    std::vector<double> direct;
    std::vector<double> switched;
    {
        auto window = StartBenchWindow("admin_bench");
        if (!window)
            return 1;
        // Each run switches to the copy and back, so switched holds 2 * runs = 6 times. Its first
        // entry is the first switch to the copy.
        for (int i = 0; i < runs; ++i) {
            switched.push_back(TimeMs([&] { window->SwitchAdministration(copy); }));
            switched.push_back(TimeMs([&] { window->SwitchAdministration(name); }));
        }
        window->close();
    }
    WriteSetting(OvraIni(), QStringLiteral("DEFADMIN"), name);
    {
        // One Tdm serves all the direct opens. Each TAdministration is built and destroyed inside
        // the timed lambda, so its teardown is included in the time.
        Tdm dm;
        for (int i = 0; i < runs; ++i)
            direct.push_back(TimeMs([&] { TAdministration admin(folder, name, &dm); }));
    }

    // Archives.
    const QString scratch = temporary.path() + QStringLiteral("/archives/");
    QDir().mkpath(scratch);
    std::vector<double> archive;
    std::vector<double> zipTool;
    for (int i = 0; i < runs; ++i) {
        // Both archives are removed before each run so every run writes a new file. Otherwise zip
        // would update the z.zip left by the run before.
        QFile::remove(scratch + QStringLiteral("a.zip"));
        archive.push_back(TimeMs([&] { ArchiveAdministration(folder, scratch + QStringLiteral("a.zip"), false, {}); }));
        QFile::remove(scratch + QStringLiteral("z.zip"));
        // zip runs inside the administration folder with ".", so the entries get relative paths.
        // The archive itself is written in scratch, outside the folder being packed.
        zipTool.push_back(RunTool(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"),
                                                          scratch + QStringLiteral("z.zip"), QStringLiteral(".")},
                                  folder));
    }
    // These sizes come from the archives of the last run.
    const qint64 archiveSize = QFileInfo(scratch + QStringLiteral("a.zip")).size();
    const qint64 zipSize = QFileInfo(scratch + QStringLiteral("z.zip")).size();

    // Closing: the exit backup after a change and with nothing changed.
    ExitBackupOptions exit;
    exit.showProgress = false;
    exit.templates = false;
    std::vector<double> changedExit;
    std::vector<double> unchangedExit;
    for (int i = 0; i < runs; ++i) {
        // Writing a new BENCHRUN value (0, 1, 2) into admin.ini changes the administration each
        // run. The following exit backup is therefore the "after a change" case.
        WriteSetting(folder + QStringLiteral("admin.ini"), QStringLiteral("BENCHRUN"), QString::number(i));
        MarkRunStarted(name);
        changedExit.push_back(TimeMs([&] { MakeExitBackups(exit); }));
        // A run that only looked: the window opened the administration and closed.
        {
            // Between the two backups the window only opens and closes, so the second
            // MakeExitBackups measures the case where nothing changed. That case is judged against
            // 1000 ms below.
            auto window = StartBenchWindow("admin_bench");
            if (!window)
                return 1;
            window->close();
        }
        MarkRunStarted(name);
        unchangedExit.push_back(TimeMs([&] { MakeExitBackups(exit); }));
    }

    // Restoring.
    std::vector<double> restore;
    std::vector<double> unzipTool;
    // The restore source is today's exit-backup archive, named by BackupArchiveName for the
    // current date. It is copied to scratch so every restore reads the same fixed file.
    const QString chosen = BackupFolder() + name + QLatin1Char('/') + BackupArchiveName(QDate::currentDate());
    QFile::copy(chosen, scratch + QStringLiteral("chosen.zip"));
    for (int i = 0; i < runs; ++i) {
        RestoreRequest request;
        request.administration = name;
        request.archive = scratch + QStringLiteral("chosen.zip");
        // The safety archive is written with this prefix and without progress, and it is part of
        // the timed restore.
        request.safety.prefix = QStringLiteral("restoreCopy");
        request.safety.showProgress = false;
        restore.push_back(TimeMs([&] {
            const AdministrationResult result = RestoreAdministrationFromArchive(request);
            // A failed restore is only printed, and its time is still recorded.
            if (!result.ok)
                std::fprintf(stderr, "restore: %s\n", qPrintable(result.message));
        }));
        // Each unzip extracts into its own folder (out0/, out1/, out2/), so no run meets files
        // from an earlier one.
        const QString out = scratch + QStringLiteral("out%1/").arg(i);
        QDir().mkpath(out);
        unzipTool.push_back(RunTool(QStringLiteral("unzip"), {QStringLiteral("-q"), scratch + QStringLiteral("chosen.zip"),
                                                              QStringLiteral("-d"), out},
                                    scratch));
    }

    std::printf("\n%-52s %10s %10s\n", "ms", "first", "median");
    // The note judges the median of the six switch times against 300 ms.
    Row("switch between two administrations", switched, Median(switched) < 300 ? "< 300 ok" : "< 300 SLOW");
    Row("  opening one directly (data module)", direct);
    std::printf("%-52s %10.1f\n", "copy of the administration (snapshot + files)", copyMs);
    Row("archive (snapshot, fastest compression)", archive);
    Row("  zip -q of the folder", zipTool);
    // The sizes are qint64 values, printed with %lld.
    std::printf("%-52s %10lld %10lld\n", "archive / zip -q sizes (bytes)", archiveSize, zipSize);
    Row("exit backup after a change", changedExit);
    Row("exit backup after a run that only looked", unchangedExit,
        Median(unchangedExit) < 1000 ? "< 1000 ok" : "< 1000 SLOW");
    Row("restore (safety archive, extract, verify, swap)", restore);
    Row("  unzip -q of the same archive", unzipTool);
    return 0;
}
