/*
 * Archives, fingerprints and copies an administration folder, handling its SQLite database
 * admin.sqlite apart from the other files. TDatabaseSnapshot copies the database through
 * SnapshotDatabase into a temporary folder beside a given place. ArchiveAdministration zips the
 * folder with that copy in the database's place and without companion files.
 * AdministrationFingerprint hashes the other top-level files plus the copy.
 * CopyAdministrationContent walks the whole tree, snapshotting the database and skipping companion
 * files and links.
 */
#include "shell/adminarchive.h"

#include "data/engine/engine_dbfile.h"
#include "foundation/files.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

const QString kDatabaseFile = QStringLiteral("admin.sqlite");

} // namespace

// Matches by suffix alone: admin.sqlite-wal matches, and so does any other name ending in one of
// these three suffixes.
bool IsDatabaseCompanionFile(const QString& fileName)
{
    return fileName.endsWith(QLatin1String("-wal")) || fileName.endsWith(QLatin1String("-shm"))
        || fileName.endsWith(QLatin1String("-journal"));
}

// A missing database counts as success with an empty File(); a failed copy leaves Ok false and the
// cause in Error(). The folder takes besideFolder plus ".snapshot-" and a random suffix, and
// QTemporaryDir removes it with the object by default.
TDatabaseSnapshot::TDatabaseSnapshot(const QString& administrationFolder, const QString& besideFolder)
    : m_dir(NormaliseFolder(besideFolder) + QStringLiteral(".snapshot-XXXXXX"))
{
    const QString database = NormaliseFolder(administrationFolder) + kDatabaseFile;
    if (!QFileInfo::exists(database)) {
        m_ok = true;
        return;
    }
    if (!m_dir.isValid()) {
        m_error = m_dir.errorString();
        return;
    }
    m_file = m_dir.path() + QLatin1Char('/') + kDatabaseFile;
    m_ok = SnapshotDatabase(database, m_file, &m_error);
    if (!m_ok)
        m_file.clear();
}

bool ArchiveAdministration(const QString& administrationFolder, const QString& archive, bool showProgress,
                           const QString& caption, ZipOptions options, const TDatabaseSnapshot* snapshot)
{
    const QString folder = NormaliseFolder(administrationFolder);
    // The archive's folder is made first, because a snapshot made here is placed in it.
    QDir().mkpath(QFileInfo(archive).absolutePath());
    // A snapshot made here lives until the function returns, so its copy exists while ZipFiles
    // reads it.
    std::unique_ptr<TDatabaseSnapshot> own;
    if (!snapshot) {
        own = std::make_unique<TDatabaseSnapshot>(folder, QFileInfo(archive).absolutePath());
        snapshot = own.get();
    }
    if (!snapshot->Ok()) {
        SendMessage(options.messages,
                    FillPlaceholders(Translate(NL("Fout in zip-archief %s: %s")), {archive, snapshot->Error()}));
        return false;
    }
    // A zero or negative level becomes 1.
    if (options.compressionLevel <= 0)
        options.compressionLevel = 1;
    const QString database = snapshot->File();
    // For each entry, companion files return an empty source, the database entry returns the
    // snapshot copy, and every other entry returns its own path.
    options.entrySource = [database](const QString& entryName, const QString& path) {
        if (IsDatabaseCompanionFile(entryName))
            return QString();
        return entryName == kDatabaseFile ? database : path;
    };
    return ZipFiles(showProgress, archive, folder + QStringLiteral("*.*"), false, caption, options);
}

QByteArray AdministrationFingerprint(const QString& administrationFolder, const TDatabaseSnapshot& snapshot)
{
    // The content, not the file times: a run that only looked rewrites some files (the column
    // sets, the settings) with what they held.
    QCryptographicHash hash(QCryptographicHash::Md5);
    // One buffer of 1 MiB is reused for every file read.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    const auto add = [&](const QString& name, const QString& path) {
        hash.addData(name.toUtf8());
        QFile content(path);
        if (!content.open(QIODevice::ReadOnly))
            return;
        // The name, the size and then the content go into the hash, so a renamed or truncated file
        // changes it. A file that cannot be opened adds its name only.
        hash.addData(QByteArray::number(content.size()));
        for (qint64 got; (got = content.read(buffer.data(), buffer.size())) > 0;)
            hash.addData(QByteArrayView(buffer.constData(), got));
    };
    // The files are sorted by name, so the same content always hashes in the same order;
    // sub-folders are not included.
    const QFileInfoList files = QDir(administrationFolder).entryInfoList(
        QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& file : files) {
        // The live database is read by SQLite only: closing a file of it here would end the
        // locks this program's own connection holds on it.
        if (file.fileName() == kDatabaseFile || IsDatabaseCompanionFile(file.fileName()))
            continue;
        add(file.fileName(), file.absoluteFilePath());
    }
    // The database is counted through its snapshot copy, under its own name, and only when a copy
    // exists.
    if (!snapshot.File().isEmpty())
        add(kDatabaseFile, snapshot.File());
    // Returns the MD5 as 32 hex characters.
    return hash.result().toHex();
}

bool CopyAdministrationContent(const QString& administrationFolder, const QString& target, bool subFoldersOnly,
                               QString* reason)
{
    const QString source = NormaliseFolder(administrationFolder);
    const QString into = NormaliseFolder(target);
    QDirIterator it(source, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList skipped;   // sub-folders target has already (with "/")
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // The path below the source folder, such as "sub/a.txt".
        const QString relative = path.mid(source.size());
        // A link is left out; QDirIterator never enters a linked folder either.
        if (info.isSymLink())
            continue;
        // When only sub-folders are copied, top-level files are left out, and a top-level folder
        // the target already has is left out together with everything under it.
        const bool topLevel = !relative.contains(QLatin1Char('/'));
        if (subFoldersOnly) {
            if (topLevel && !info.isDir())
                continue;
            if (topLevel && QFileInfo::exists(into + relative)) {
                skipped.append(relative + QLatin1Char('/'));
                continue;
            }
            // The trailing "/" keeps a skipped "Docs" from also skipping "Docs2".
            if (std::any_of(skipped.cbegin(), skipped.cend(), [&](const QString& s) { return relative.startsWith(s); }))
                continue;
        }
        const QString destination = into + relative;
        if (info.isDir()) {
            // A folder that cannot be made ends the copy, with its path as the reason.
            if (!QDir().mkpath(destination)) {
                *reason = destination;
                return false;
            }
            continue;
        }
        if (!info.isFile() || IsDatabaseCompanionFile(info.fileName()))
            continue;
        // The database goes through SnapshotDatabase. Every other file goes through QFile::copy,
        // which fails when the destination already exists.
        const bool ok = relative == kDatabaseFile ? SnapshotDatabase(path, destination, reason)
                                                  : QFile::copy(path, destination);
        if (!ok) {
            // SnapshotDatabase may already have given a reason; otherwise the destination path
            // names the failure.
            if (reason->isEmpty())
                *reason = destination;
            return false;
        }
    }
    return true;
}
