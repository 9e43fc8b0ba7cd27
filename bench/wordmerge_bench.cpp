// wordmerge_bench [home folder] [name]
// The word-processor merge on a generated administration (quillon-generate; made in a
// temporary home folder when none is given) with the shipped letter Brief.ott, beside plain
// libzip copying the template as often in the same run: one contact's letter, and 1,000
// contacts with the combined document (each letter in its contact's folder, logged in the
// history). Peak memory is printed after each, so a combined document held in memory shows.

#include "bench/benchhome.h"
#include "data/engine/busyretry.h"
#include "data/engine/connection.h"
#include "data/engine/table.h"
#include "data/shareddb.h"
#include "mailing/wordmerge.h"
#include "selections/history.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sys/resource.h>
#include <zip.h>

#include <cstdio>

namespace {

// The ratio is merge time over plain time, and 0 when plain is 0, so there is no division by zero.
void Print(const char* what, double merge, double plain, const char* target)
{
    std::printf("%-44s %10.1f %10.1f %6.2f  %s\n", what, merge, plain, plain > 0 ? merge / plain : 0.0, target);
}

// ru_maxrss is the process peak, so it never falls and the second print includes the first run.
// Dividing by 1024 gives megabytes where the value is in kilobytes, as on Linux.
long PeakMemoryMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// The template copied entry by entry into a new package, as plainly as libzip allows.
bool PlainCopy(const QString& from, const QString& to)
{
    int code = 0;
    zip_t* source = zip_open(QFile::encodeName(from).constData(), ZIP_RDONLY, &code);
    zip_t* target = zip_open(QFile::encodeName(to).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!source || !target)
        return false;
    for (zip_int64_t i = 0; i < zip_get_num_entries(source, 0); ++i) {
        // Each entry is read whole (start 0, length -1) from the source and added under its own
        // name; any failure returns false.
        zip_source_t* entry = zip_source_zip(target, source, zip_uint64_t(i), 0, 0, -1);
        if (!entry || zip_file_add(target, zip_get_name(source, zip_uint64_t(i), 0), entry, ZIP_FL_ENC_UTF_8) < 0)
            return false;
    }
    // The source stays open until the target is closed, because libzip reads the added entries
    // from it while closing; the read-only source is then discarded.
    const bool ok = zip_close(target) == 0;
    zip_discard(source);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SetDefaultBusyAsker([](const QString&) { return false; });
    QTemporaryDir temporary;
    BenchHome bench;
    if (!PrepareBenchHome(app.arguments(), temporary, "wordmerge_bench", &bench))
        return 1;
    // The absolute data/<name>/ path ends in a slash, so file names can be appended directly.
    const QString folder = QDir(bench.home).absoluteFilePath(QStringLiteral("data/") + bench.name) + QLatin1Char('/');
    QString error;
    std::unique_ptr<TDatabase> db = TDatabase::Open(folder + QStringLiteral("admin.sqlite"),
                                                    bench.home + QStringLiteral("data/shared.sqlite"), &error);
    if (!db) {
        std::fprintf(stderr, "wordmerge_bench: %s\n", qPrintable(error));
        return 1;
    }
    const QString docsource = WordTemplateFolder(bench.home);
    QDir().mkpath(docsource);
    const QString shipped = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quillon/docsource/Brief.ott");
    const QString templatePath = docsource + QStringLiteral("Brief.ott");
    // Any earlier copy is removed first, because QFile::copy does not overwrite an existing file.
    QFile::remove(templatePath);
    if (!QFile::copy(shipped, templatePath)) {
        std::fprintf(stderr, "wordmerge_bench: %s is missing (build quillon_word_templates)\n", qPrintable(shipped));
        return 1;
    }
    TTable contacts;
    contacts.SetDatabase(db.get());
    contacts.SetTableName(QStringLiteral("Adressen"));
    // At least 1,000 contacts are required because the second run merges 1,000 rows.
    if (!contacts.Open() || contacts.RecordCount() < 1000) {
        std::fprintf(stderr, "wordmerge_bench: the administration needs 1,000 contacts\n");
        return 1;
    }
    TWordMergeJob job;
    job.templatePath = templatePath;
    job.contacts = &contacts;
    job.profile = ProfileFieldValues(ProfileOf(db->sql(), bench.name, QStringLiteral("shared.profiles")));
    job.administrationFolder = folder;
    job.programFolder = bench.home;
    job.history = HistoryPlaceAt(db.get(), folder);
    // The address block is the contact's name followed by the block's text.
    job.mergeAddressBlock = [](const QString& text, const TMergeContact& contact) { return contact.name + text; };

    const QString plainFolder = bench.home + QStringLiteral("plaincopy/");
    QDir().mkpath(plainFolder);
    int plainCount = 0;
    // plainCount keeps growing across both measurements, so every copy gets a new file name
    // (1.odt, 2.odt, ...).
    const auto plainCopies = [&](int count) {
        for (int i = 0; i < count; ++i)
            PlainCopy(templatePath, plainFolder + QString::number(++plainCount) + QStringLiteral(".odt"));
    };

    std::printf("%-44s %10s %10s %6s  %s\n", "milliseconds", "merge", "libzip", "ratio", "target");
    int row = 0;
    // row++ makes each of the 31 runs merge a different contact, starting at row 0.
    const double one = MedianMs([&] {
        job.rows = {row++};
        job.combined = false;
        RunWordMerge(job);
    }, 31);
    const double oneCopy = MedianMs([&] { plainCopies(1); }, 31);
    Print("one contact's letter", one, oneCopy, "< 30 ms");
    std::printf("%-44s %10ld MB\n", "peak memory", PeakMemoryMb());

    // The combined run uses rows 100 to 1,099.
    job.rows.clear();
    for (int i = 0; i < 1000; ++i)
        job.rows.append(100 + i);
    job.combined = true;
    job.saveInContactFolder = true;
    job.writeHistory = true;
    TWordMergeResult result;
    const double thousand = TimeMs([&] { result = RunWordMerge(job); });
    const double thousandCopies = TimeMs([&] { plainCopies(1000); });
    Print("1,000 contacts with the combined document", thousand, thousandCopies, "< 30 s, < 3x libzip");
    std::printf("%-44s %10ld MB (combined %lld KB, %lld letters)\n", "peak memory", PeakMemoryMb(),
                static_cast<long long>(QFileInfo(result.combined).size() / 1024),
                static_cast<long long>(result.documents.size()));
    // The exit code is 0 only when 1,000 letters were made and a combined document path was
    // returned.
    return result.documents.size() == 1000 && !result.combined.isEmpty() ? 0 : 1;
}
