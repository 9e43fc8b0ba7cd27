// The layout files on a generated home folder: both "Default" screens built from the shipped
// templates (read, lines to control records, screen files written), beside plain reading of the
// same template and definition files and writing files of the same size atomically; reading the Default contacts screen file into control
// records, beside plain reading of its bytes.
//   layoutfiles_bench [home] [administration]

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include "bench/benchhome.h"
#include "cards/screenbuild.h"
#include "cards/screenfile.h"
#include "data/newadministration.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/textfile.h"

namespace {

constexpr int kRounds = 30;

// Each of the kRounds runs is timed on its own, so Row can take the median.
std::vector<double> Times(const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i)
        times.push_back(TimeMs(work));
    return times;
}

// Prints both medians, their ratio and the target, and reports only whether ours is under the
// target. For example, 40 and 20 ms against 100 print 2.00 and ok; a plain median of 0 prints a
// ratio of 0.
bool Row(const char* what, const std::vector<double>& ours, const std::vector<double>& plain, double target)
{
    const double o = Median(ours);
    const double p = Median(plain);
    const bool met = o < target;
    std::printf("%-46s %10.3f %10.3f %7.2f  < %g ms %s\n", what, o, p, p > 0 ? o / p : 0.0, target, met ? "ok" : "MISSED");
    return met;
}

// A file that cannot be opened gives an empty array, so ReadWhole reports 0 bytes for it.
QByteArray ReadBytes(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

qint64 ReadWhole(const QString& file)
{
    return ReadBytes(file).size();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Each message goes to stderr and gets a default-constructed answer, so no run waits on a
    // reply.
    SetMessageHook([](const MessageRequest& request) {
        std::fprintf(stderr, "layoutfiles_bench: %s\n", qPrintable(request.text));
        return MessageAnswer{};
    });
    QTemporaryDir temporary;
    BenchHome bench;
    if (!PrepareBenchHome(app.arguments(), temporary, "layoutfiles_bench", &bench))
        return 1;
    SetProgramFolder(bench.home);
    const QString folder = DataFolder() + bench.name + QLatin1Char('/');
    const QString datadefs = ProgramFolder() + QStringLiteral("datadefs/");

    ScreenBuildRequest products;
    products.templateFile = TemplateFileFor(datadefs, QStringLiteral("standaard"), QStringLiteral(".pb"));
    products.tableName = QStringLiteral("Products");
    products.screenName = QStringLiteral("Bench");
    // Both requests use the screen name Bench. The module numbers, 6 here and 1 for contacts, keep
    // their screen files apart, and both files are removed at the end.
    products.module = 6;
    products.administrationFolder = folder;
    products.administrationName = bench.name;
    // The copy keeps the folder, the administration name and the screen name; only the template,
    // table and module change.
    ScreenBuildRequest contacts = products;
    contacts.templateFile = TemplateFileFor(datadefs, QStringLiteral("standaard"), QStringLiteral(".cb"));
    contacts.tableName = QStringLiteral("Adressen");
    contacts.module = 1;

    bool built = true;
    const std::vector<double> build = Times([&] {
        QString error;
        // built carries over all rounds, so one failing round fails the bench. && skips the
        // contacts build in any round where the products build fails.
        built = BuildScreenFromTemplate(products, &error) && BuildScreenFromTemplate(contacts, &error) && built;
        if (!error.isEmpty())
            std::fprintf(stderr, "layoutfiles_bench: %s\n", qPrintable(error));
    });
    if (!built)
        return 1;
    const auto readSources = [&] {
        ReadWhole(products.templateFile);
        ReadWhole(contacts.templateFile);
        ReadWhole(folder + QStringLiteral("Products.dat"));
        ReadWhole(folder + QStringLiteral("Adressen.dat"));
    };
    // The nearest plain work: the same files read, files of the same size written atomically.
    const QByteArray productsBytes = ReadBytes(ScreenFilePath(folder, products.screenName, products.module));
    const QByteArray contactsBytes = ReadBytes(ScreenFilePath(folder, contacts.screenName, contacts.module));
    const QString plainFile = folder + QStringLiteral("plain.bin");
    const std::vector<double> plainBuild = Times([&] {
        readSources();
        // Both writes go to one scratch file, which is removed after timing.
        SaveBytesAtomically(plainFile, productsBytes);
        SaveBytesAtomically(plainFile, contactsBytes);
    });
    QFile::remove(plainFile);
    // Only the step from template lines to control records, with no file written; it is compared
    // against reading the same sources alone.
    const std::vector<double> records = Times([&] {
        QList<CardControl> controls;
        ControlsFromTemplate(products, &controls);
        ControlsFromTemplate(contacts, &controls);
    });
    const std::vector<double> plainTemplates = Times(readSources);

    // An administration generated before screens were built with it gets its Default now.
    QString error;
    // Only Failed stops the bench; any other result goes on to read the Default contacts screen.
    if (EnsureScreenFile(folder, bench.name, 1, QStringLiteral("Default"), &error) == ScreenRepair::Failed) {
        std::fprintf(stderr, "layoutfiles_bench: %s\n", qPrintable(error));
        return 1;
    }
    const QString screen = ScreenFilePath(folder, QStringLiteral("Default"), 1);
    int controls = 0;
    // controls keeps the count from the last round, which the heading prints.
    const std::vector<double> read = Times([&] { controls = int(ReadScreenFile(screen).controls.size()); });
    const std::vector<double> plainRead = Times([&] { ReadWhole(screen); });

    std::printf("layout files on %s (%d controls, %lld bytes in Default.cmp); median of %d, ms\n",
                qPrintable(bench.name), controls, ReadWhole(screen), kRounds);
    std::printf("%-46s %10s %10s %7s\n", "", "ours", "plain", "ratio");
    bool met = Row("both Default screens built from the templates", build, plainBuild, 100);
    // Row is called before && met, so every row prints even after one misses; the exit status is 1
    // if any row missed.
    met = Row("  their control records (no file written)", records, plainTemplates, 100) && met;
    met = Row("Default contacts screen file read", read, plainRead, 30) && met;
    QFile::remove(ScreenFilePath(folder, QStringLiteral("Bench"), 1));
    QFile::remove(ScreenFilePath(folder, QStringLiteral("Bench"), 6));
    return met ? 0 : 1;
}
