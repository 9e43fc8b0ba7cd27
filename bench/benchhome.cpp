/*
 * Shared helpers of the benchmarks. PrepareBenchHome settles the home folder and administration a
 * benchmark works on, and runs quillon-generate into the temporary folder when no home is given.
 * TimeMs, MedianMs and Median measure work with QElapsedTimer and reduce several runs to one
 * value.
 */
#include "bench/benchhome.h"

#include <QElapsedTimer>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <algorithm>
#include <cstdio>

bool PrepareBenchHome(const QStringList& args, QTemporaryDir& temporary, const char* bench, BenchHome* out)
{
    // args.at(0) is the program, so the home is the first argument and the administration name the
    // second.
    QString home = args.size() > 1 ? args.at(1) : QString();
    out->name = args.size() > 2 ? args.at(2) : QStringLiteral("Groot");
    if (home.isEmpty()) {
        home = temporary.path();
        const QString generator = QCoreApplication::applicationDirPath() + QStringLiteral("/quillon-generate");
        std::printf("generating a test administration in %s ...\n", qPrintable(home));
        std::fflush(stdout);
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(generator, {home, out->name});
        // 100,000 contacts take seconds; a loaded machine gets ten minutes.
        if (!process.waitForFinished(600000) || process.exitCode() != 0) {
            std::fprintf(stderr, "%s: %s failed; give a generated home folder\n", bench, qPrintable(generator));
            return false;
        }
    }
    out->home = QDir(home).absolutePath() + QLatin1Char('/');
    return true;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // With an even count this takes the upper middle value: {1, 2, 3, 4} gives 3. An empty vector
    // gives 0.
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double TimeMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1.0e6;
}

double MedianMs(const std::function<void()>& work, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(TimeMs(work));
    return Median(times);
}
