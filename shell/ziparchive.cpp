/*
 * Zips and unzips files with libzip, reporting errors through options.messages and progress
 * through ProgressReporter. ZipFiles splits a path-and-mask spec, collects the matching files,
 * lets options.entrySource redirect or drop each one, queues them in the archive and writes
 * everything at zip_close. The reporter is shared with the libzip callbacks, so a stop asked for
 * during a report cancels the close. UnzipAll first checks every entry name and sums the sizes. It
 * then creates folders and extracts each entry through ExtractEntry, refusing paths that leave the
 * target folder. ReadArchiveContents only lists the names and the known total size.
 */
#include "shell/ziparchive.h"

#include "foundation/files.h"
#include "foundation/progress.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "foundation/zipentryname.h"

#include <QDirIterator>
#include <QSaveFile>

#include <zip.h>

#include <limits>

namespace {

// Drives the caller's callback and, when asked, the shared progress window.
class ProgressReporter
{
public:
    // The progress window exists only when showProgress is set; the callback, if any, is used
    // either way.
    ProgressReporter(bool showProgress, const QString& caption, const ZipProgress& callback)
        : m_callback(callback)
    {
        if (showProgress)
            m_progress = std::make_unique<ProgressRun>(caption, ZipProgressMaximum, false);
    }
    // Copying is forbidden because libzip's callbacks hold a raw pointer to this object.
    ProgressReporter(const ProgressReporter&) = delete;
    ProgressReporter& operator=(const ProgressReporter&) = delete;

    // fraction 0..1 of the work done; false once a stop was asked for.
    bool Report(double fraction)
    {
        // Maps the fraction onto 1..10001, capped at ZipProgressMaximum: 0.5 gives 1 + 5000 =
        // 5001, and 0.0 gives 1, so position 0 is never reported. Once stopped the reporter stays
        // stopped, but later reports still reach the callback and the window.
        const double scaled = 1.0 + std::clamp(fraction, 0.0, 1.0) * 10000.0;
        const int position = scaled >= double(ZipProgressMaximum) ? ZipProgressMaximum : int(scaled);
        if (m_callback && !m_callback(position))
            m_stopped = true;
        if (m_progress && !m_progress->SetPosition(position))
            m_stopped = true;
        return !m_stopped;
    }
    bool Stopped() const { return m_stopped; }

private:
    ZipProgress m_callback;
    std::unique_ptr<ProgressRun> m_progress;
    bool m_stopped = false;
};

void ReportZipError(const ZipOptions& options, const QString& archive, const QString& reason)
{
    SendMessage(options.messages,
                FillPlaceholders(Translate(NL("Fout in zip-archief %s: %s")), {archive, reason}));
}

QString ErrorText(zip_error_t* error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

// libzip ignores this result, so a stop reported here takes effect through OnZipCancel.
void OnZipProgress(zip_t*, double fraction, void* state)
{
    static_cast<ProgressReporter*>(state)->Report(fraction);
}

// A nonzero result makes libzip abandon the zip_close in progress.
int OnZipCancel(zip_t*, void* state)
{
    return static_cast<ProgressReporter*>(state)->Stopped() ? 1 : 0;
}

struct FileSpec
{
    QString folder;  // with "/"
    QString mask;
};

// "C:\data\*.txt" becomes folder "C:/data" normalised, with mask "*.txt". "report.doc" has no
// slash and gets folder "./" with mask "report.doc". A trailing slash or an existing folder
// selects all of its files.
FileSpec SplitFileSpec(const QString& fileSpec)
{
    QString spec = fileSpec.trimmed();
    spec.replace(QLatin1Char('\\'), QLatin1Char('/'));
    FileSpec result;
    if (spec.endsWith(QLatin1Char('/')) || QFileInfo(spec).isDir()) {
        result.folder = NormaliseFolder(spec);
        result.mask = QStringLiteral("*");
        return result;
    }
    const qsizetype slash = spec.lastIndexOf(QLatin1Char('/'));
    result.folder = slash < 0 ? QStringLiteral("./") : NormaliseFolder(spec.left(slash + 1));
    result.mask = spec.mid(slash + 1);
    // The old "every file" mask also matches names without an extension.
    if (result.mask.isEmpty() || result.mask == QLatin1String("*.*"))
        result.mask = QStringLiteral("*");
    return result;
}

struct SourceFile
{
    QString path;
    QString entryName;
};

// Symbolic links are skipped twice, by the iterator flag and by the explicit check, and the
// archive itself is never added to itself.
QList<SourceFile> MatchingFiles(const FileSpec& spec, bool withFolders, const QString& archive)
{
    QList<SourceFile> files;
    const QString base = QDir(spec.folder).absolutePath() + QLatin1Char('/');
    const QString archivePath = QFileInfo(archive).absoluteFilePath();
    QDirIterator it(base, {spec.mask}, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                    withFolders ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        if (info.isSymLink() || info.absoluteFilePath() == archivePath)
            continue;
        // libzip's own temporary files beside an archive being written.
        if (info.absolutePath() == QFileInfo(archivePath).absolutePath()
            && info.fileName().startsWith(QFileInfo(archivePath).fileName() + QLatin1Char('.')))
            continue;
        // With subfolders the entry name is relative to the base: base "/a/b/" and path
        // "/a/b/sub/x.txt" give "sub/x.txt".
        const QString entry = withFolders ? path.mid(base.size()) : info.fileName();
        files.append({path, entry});
    }
    // Sorting by entry name makes the order of the entries independent of the directory iteration
    // order.
    std::sort(files.begin(), files.end(),
              [](const SourceFile& a, const SourceFile& b) { return a.entryName < b.entryName; });
    return files;
}

QString EntryName(zip_t* zip, zip_uint64_t index)
{
    // ZIP_FL_ENC_GUESS lets libzip choose between UTF-8 and the archive's legacy encoding;
    // backslashes become slashes so names written on Windows split into folders.
    const char* raw = zip_get_name(zip, index, ZIP_FL_ENC_GUESS);
    if (!raw)
        return {};
    QString name = QString::fromUtf8(raw);
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name;
}

bool IsInside(const QString& path, const QString& root)
{
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // Canonical paths resolve links and "..", and a path that does not exist yields an empty
    // string, so the result is false. The appended "/" keeps "/data2" from counting as inside
    // "/data".
    return !canonicalRoot.isEmpty() && !canonical.isEmpty()
        && (canonical == canonicalRoot || canonical.startsWith(canonicalRoot + QLatin1Char('/')));
}

// Copies one entry into file; false with a reason on any error or stop.
bool ExtractEntry(zip_t* zip, zip_uint64_t index, const QString& file, ProgressReporter& progress,
                  quint64& done, quint64 total, QString* reason)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // stopped extraction leaves any earlier file there untouched.
    zip_file_t* source = zip_fopen_index(zip, index, 0);
    if (!source) {
        *reason = ErrorText(zip_get_error(zip));
        return false;
    }
    QSaveFile target(file);
    if (!target.open(QIODevice::WriteOnly)) {
        zip_fclose(source);
        *reason = target.errorString();
        return false;
    }
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    bool ok = true;
    for (;;) {
        const zip_int64_t got = zip_fread(source, buffer.data(), zip_uint64_t(buffer.size()));
        if (got < 0) {
            *reason = ErrorText(zip_file_get_error(source));
            ok = false;
            break;
        }
        if (got == 0)
            break;
        if (target.write(buffer.constData(), got) != got) {
            *reason = target.errorString();
            ok = false;
            break;
        }
        done += quint64(got);
        // With total 0, because all sizes are unknown or empty, every chunk reports 1.0.
        if (!progress.Report(total ? double(done) / double(total) : 1.0)) {
            *reason = Translate(NL("Gestopt door de gebruiker"));
            ok = false;
            break;
        }
    }
    // The entry is closed on every path before the target is committed or discarded.
    zip_fclose(source);
    if (!ok) {
        target.cancelWriting();
        return false;
    }
    if (!target.commit()) {
        *reason = target.errorString();
        return false;
    }
    return true;
}

} // namespace

bool ZipFiles(bool showProgress, const QString& archive, const QString& fileSpec,
              bool withFolders, const QString& caption, const ZipOptions& options)
{
    ProgressReporter progress(showProgress, caption, options.progress);
    QList<SourceFile> files = MatchingFiles(SplitFileSpec(fileSpec), withFolders, archive);
    if (options.entrySource) {
        QList<SourceFile> chosen;
        for (const SourceFile& file : files) {
            // The callback may name another file on disk for the same entry, or drop the entry by
            // returning an empty path.
            const QString path = options.entrySource(file.entryName, file.path);
            if (!path.isEmpty())
                chosen.append({path, file.entryName});
        }
        files = chosen;
    }
    // Nothing to add is not an error, and the archive is neither created nor touched.
    if (files.isEmpty())
        return true;
    if (!QDir().mkpath(QFileInfo(archive).absolutePath())) {
        ReportZipError(options, archive, Translate(NL("Map kan niet aangemaakt worden")));
        return false;
    }

    int errorCode = 0;
    // zip_close() writes to a temporary file beside the archive and renames it over the old
    // one only when complete.
    zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE, &errorCode);
    if (!zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, errorCode);
        ReportZipError(options, archive, ErrorText(&error));
        zip_error_fini(&error);
        return false;
    }
    for (const SourceFile& file : files) {
        // The source file is only read when zip_close writes the archive, which is why the
        // progress covers the close.
        zip_source_t* source = zip_source_file(zip, QFile::encodeName(file.path).constData(), 0, -1);
        const zip_int64_t index = source ? zip_file_add(zip, file.entryName.toUtf8().constData(), source,
                                                        ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8)
                                         : -1;
        // A level of zero or less leaves libzip's default compression for the entry.
        if (index >= 0 && options.compressionLevel > 0)
            zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(options.compressionLevel));
        if (index < 0) {
            // The source is freed only when adding failed; once added, the archive owns it.
            if (source)
                zip_source_free(source);
            ReportZipError(options, archive, file.path + QStringLiteral(": ")
                                                 + ErrorText(zip_get_error(zip)));
            // Discarding drops every queued change, so an existing archive stays as it was.
            zip_discard(zip);
            return false;
        }
    }
    // Progress is reported in steps of at least 0.001 of the work.
    zip_register_progress_callback_with_state(zip, 0.001, OnZipProgress, nullptr, &progress);
    zip_register_cancel_callback_with_state(zip, OnZipCancel, nullptr, &progress);
    progress.Report(0.0);
    if (zip_close(zip) < 0) {
        // A stop asked for by the user fails silently, without a message.
        if (!progress.Stopped())
            ReportZipError(options, archive, ErrorText(zip_get_error(zip)));
        zip_discard(zip);
        return false;
    }
    progress.Report(1.0);
    return true;
}

bool UnzipAll(bool showProgress, const QString& archive, const QString& targetFolder,
              const QString& caption, const ZipOptions& options)
{
    ProgressReporter progress(showProgress, caption, options.progress);
    int errorCode = 0;
    zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &errorCode);
    if (!zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, errorCode);
        ReportZipError(options, archive, ErrorText(&error));
        zip_error_fini(&error);
        return false;
    }
    // Every failure after the open goes through here, so the archive is always discarded and the
    // error always reported.
    const auto fail = [&](const QString& reason) {
        ReportZipError(options, archive, reason);
        zip_discard(zip);
        return false;
    };

    const zip_int64_t count = zip_get_num_entries(zip, 0);
    QStringList names;
    quint64 total = 0;
    // All names are checked before anything is written, so one bad name rejects the whole archive
    // with no file extracted; the sizes summed here drive the progress.
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = EntryName(zip, zip_uint64_t(i));
        if (!IsSafeZipEntryName(name))
            return fail(FillPlaceholders(Translate(NL("Ongeldige naam in het archief: %s")), {name}));
        zip_stat_t stat;
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE))
            total += stat.size;
        names.append(name);
    }

    const QString root = NormaliseFolder(targetFolder);
    if (!QDir().mkpath(root))
        return fail(Translate(NL("Map kan niet aangemaakt worden")) + QStringLiteral(": ") + root);
    progress.Report(0.0);
    quint64 done = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString& name = names.at(int(i));
        const QString path = QDir::cleanPath(root + name);
        // Entries ending in "/" are folders; they are created but hold no data.
        const bool isFolder = name.endsWith(QLatin1Char('/'));
        const QString folder = isFolder ? path : QFileInfo(path).absolutePath();
        // The folder must exist before the check, because IsInside needs a canonical path and a
        // missing folder yields an empty one.
        if (!QDir().mkpath(folder))
            return fail(Translate(NL("Map kan niet aangemaakt worden")) + QStringLiteral(": ") + folder);
        // A link already in the target must not carry an entry elsewhere.
        if (!IsInside(folder, root))
            return fail(FillPlaceholders(Translate(NL("Ongeldige naam in het archief: %s")), {name}));
        if (isFolder)
            continue;
        QString reason;
        if (!ExtractEntry(zip, zip_uint64_t(i), path, progress, done, total, &reason))
            return fail(name + QStringLiteral(": ") + reason);
        zip_stat_t stat;
        // The entry's modification time is restored on the written file; failing to open or set it
        // is ignored.
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &stat) == 0 && (stat.valid & ZIP_STAT_MTIME)) {
            QFile written(path);
            if (written.open(QIODevice::ReadWrite))
                written.setFileTime(QDateTime::fromSecsSinceEpoch(stat.mtime),
                                    QFileDevice::FileModificationTime);
        }
    }
    // The archive was opened read-only, so discarding just closes it.
    zip_discard(zip);
    progress.Report(1.0);
    return true;
}

bool ReadArchiveContents(const QString& archive, QStringList* entries, quint64* totalSize, QString* reason)
{
    int errorCode = 0;
    // ZIP_CHECKCONS adds libzip's consistency checks; names are listed without the checks UnzipAll
    // makes.
    zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &errorCode);
    if (!zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, errorCode);
        *reason = ErrorText(&error);
        zip_error_fini(&error);
        return false;
    }
    *totalSize = 0;
    entries->clear();
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        entries->append(EntryName(zip, zip_uint64_t(i)));
        zip_stat_t stat;
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE))
            *totalSize += stat.size;
    }
    zip_discard(zip);
    return true;
}
