/*
 * Folder and file helpers that work on '/'-separated paths: they normalise folder names, copy
 * files and folder trees, delete by mask or whole trees, and find a path regardless of letter
 * case. NormaliseFolder gives folders a form with a trailing slash, and the deleting and copying
 * helpers build their paths on it. When a sub-folder cannot be removed, a replaceable handler is
 * told about it, and SetFolderLockedNotice installs that handler. The copying helpers go through
 * QSaveFile, so a target is replaced only by a complete copy.
 */
#include "foundation/files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <QtDebug>

#include "foundation/messages.h"
#include "foundation/translate.h"

namespace {

void ShowLockedFolder(const QString& folder)
{
    QString text = Translate(NL("Map <%s> is vergrendeld. Kijk of Windows Explorer of DOS prompt niet verwijst naar deze map"));
    ShowNotice(text.replace(QStringLiteral("%s"), folder), false);
}

FolderNoticeHandler& FolderLockedNotice()
{
    // By default this shows the translated notice; SetFolderLockedNotice replaces it, and an empty
    // handler brings this default back.
    static FolderNoticeHandler handler = ShowLockedFolder;
    return handler;
}

QString WithoutTrailingSlash(const QString& path)
{
    QString result = path;
    // A lone "/" is kept so the root does not become an empty path; "a//" becomes "a".
    while (result.size() > 1 && result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
}

// Index of the dot that starts the file name's extension, or -1.
qsizetype ExtensionDot(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot before the last slash belongs to a folder name: in "a.b/c" the dot is at 1 and the
    // slash at 3, so the result is -1.
    return dot > slash ? dot : -1;
}

// This takes every entry except "." and "..", hidden and system ones included, so emptying and
// copying pass over none of them.
constexpr QDir::Filters kEverything = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

bool IsRealFolder(const QFileInfo& info)
{
    // A link to a folder counts as a file: it is removed or skipped, never descended into.
    return info.isDir() && !info.isSymLink();
}

// Empties folder; whether everything in it could be removed.
bool EmptyFolder(const QString& folder, bool notify)
{
    const QDir dir(folder);
    bool all = true;
    for (const QFileInfo& entry : dir.entryInfoList(kEverything)) {
        if (!IsRealFolder(entry)) {
            // The removal comes first so it still runs after an earlier failure has made all
            // false.
            all = QFile::remove(entry.filePath()) && all;
            continue;
        }
        const QString sub = entry.filePath();
        // The result of emptying is not used here; whether the sub-folder itself can be removed
        // decides.
        EmptyFolder(sub, notify);
        if (dir.rmdir(entry.fileName()))
            continue;
        // On the first failed removal the notice is shown once for that folder, then a second,
        // silent pass is tried before the final rmdir decides.
        if (notify)
            FolderLockedNotice()(NormaliseFolder(sub));
        EmptyFolder(sub, false);
        all = dir.rmdir(entry.fileName()) && all;
    }
    return all;
}

} // namespace

void SetFolderLockedNotice(FolderNoticeHandler handler)
{
    FolderLockedNotice() = handler ? std::move(handler) : FolderNoticeHandler(ShowLockedFolder);
}

QString FileBaseName(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Unlike StripExtension, this drops the folder and cuts at the name's last dot: "d/a.b.c"
    // gives "a.b", while StripExtension gives "d/a.b".
    return dot < 0 ? name : name.left(dot);
}

QString StripExtension(const QString& path)
{
    const qsizetype dot = ExtensionDot(path);
    return dot < 0 ? path : path.left(dot);
}

QDateTime FileDate(const QString& path)
{
    const QFileInfo info(path);
    // A missing file gives an invalid QDateTime.
    return info.exists() ? info.lastModified() : QDateTime();
}

bool FolderExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    return QFileInfo(WithoutTrailingSlash(path)).isDir();
}

QString NormaliseFolder(const QString& path)
{
    QString result = path.trimmed();
    if (result.isEmpty())
        return result;
    // Example: " C:\a\.\b " becomes "C:/a/./b/" and then "C:/a/b/".
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The trailing "/" first, so a final "/." goes as well.
    if (!result.endsWith(QLatin1Char('/')))
        result.append(QLatin1Char('/'));
    // A leading "//" is kept apart so the collapsing below does not halve it: "//srv//x" gives
    // "//srv/x/".
    const bool doubleStart = result.startsWith(QLatin1String("//"));
    QString rest = doubleStart ? result.mid(2) : result;
    // Repeated until nothing changes, because one pass can leave a match behind: "/././" takes two
    // passes to become "/".
    for (;;) {
        const qsizetype before = rest.size();
        rest.replace(QLatin1String("/./"), QLatin1String("/"));
        rest.replace(QLatin1String("//"), QLatin1String("/"));
        if (rest.size() == before)
            break;
    }
    // Extra slashes after the kept "//" are removed, so "///a" gives "//a/".
    while (doubleStart && rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    return doubleStart ? QStringLiteral("//") + rest : rest;
}

bool DeleteFileIfExists(const QString& path)
{
    const QFileInfo info(path);
    // A folder or a missing path gives false; a symlink is removed itself, even when its target is
    // gone.
    if (path.isEmpty() || !(info.isFile() || info.isSymLink()))
        return false;
    return QFile::remove(path);
}

bool CopyFileIfExists(const QString& source, const QString& target)
{
    if (source.isEmpty() || target.isEmpty() || !QFileInfo(source).isFile())
        return false;
    // The same file under two names counts as copied, without reading or writing.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return true;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // Through a temporary file, so a target is either the old one or a whole copy.
    QSaveFile out(target);
    // Unbuffered: a short write must be seen here, QSaveFile would commit the truncated copy.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        // A read error or a short write cancels, so the target keeps its old contents.
        if (n < 0) {
            out.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
        if (out.write(buffer, n) != n) {
            out.cancelWriting();
            return false;
        }
    }
    // The target is replaced only at commit.
    return out.commit();
}

bool CopyFolderTree(const QString& source, const QString& target)
{
    const QFileInfo from(WithoutTrailingSlash(source));
    const QFileInfo to(WithoutTrailingSlash(target));
    // Both folders must already exist; nothing is created at the top level.
    if (source.isEmpty() || target.isEmpty() || !from.isDir() || !to.isDir())
        return false;
    // The trailing slash stops a sibling such as "/data2" from counting as inside "/data".
    const QString fromPath = from.canonicalFilePath() + QLatin1Char('/');
    const QString toPath = to.canonicalFilePath() + QLatin1Char('/');
    // A target inside the source would copy itself forever.
    if (toPath.startsWith(fromPath))
        return false;
    bool ok = true;
    for (const QFileInfo& entry : QDir(fromPath).entryInfoList(kEverything)) {
        const QString destination = toPath + entry.fileName();
        if (IsRealFolder(entry)) {
            // A missing sub-folder is created. A failure in one entry does not stop the others,
            // and ok stays last so each copy still runs.
            ok = (QFileInfo(destination).isDir() || QDir().mkdir(destination))
                && CopyFolderTree(entry.filePath(), destination) && ok;
        } else if (entry.isFile()) {
            ok = CopyFileIfExists(entry.filePath(), destination) && ok;
        }
    }
    return ok;
}

void DeleteFiles(const QString& folder, const QString& mask, bool webMode, const QDateTime& before)
{
    QString full = NormaliseFolder(folder) + mask;
    const qsizetype slash = full.lastIndexOf(QLatin1Char('/'));
    const QString dirPath = full.left(slash + 1);
    QString pattern = full.mid(slash + 1);
    if (pattern == QLatin1String("*.*"))
        pattern = QStringLiteral("*"); // the old mask for every file, with or without extension
    const QDir dir(dirPath);
    if (dirPath.isEmpty() || !dir.exists())
        return;
    // The web pages keep their own pictures; only generated buttons go.
    const bool keepPictures = webMode
        && QFileInfo(WithoutTrailingSlash(NormaliseFolder(folder))).fileName().compare(
               QLatin1String("documents"), Qt::CaseInsensitive) == 0;
    const QDir::Filters filters = QDir::Files | QDir::Hidden | QDir::System; // name filters ignore case, as the old masks did
    for (const QFileInfo& entry : dir.entryInfoList({pattern}, filters)) {
        // Files newer than before are kept; an invalid before sets no age limit.
        if (before.isValid() && entry.lastModified() > before)
            continue;
        if (keepPictures) {
            const QString extension = entry.suffix().toLower();
            const bool picture = extension == QLatin1String("gif") || extension == QLatin1String("jpg")
                || extension == QLatin1String("jpeg");
            if (picture && !entry.fileName().startsWith(QLatin1String("btn_")))
                continue;
        }
        QFile::remove(entry.filePath());
    }
}

void DeleteFolderTree(const QString& folder)
{
    if (folder.isEmpty() || !FolderExists(folder))
        return;
    // The folder itself stays; only its contents go, with a notice for each locked sub-folder.
    EmptyFolder(NormaliseFolder(folder), true);
}

bool ShellDeleteFolder(const QString& folder)
{
    if (folder.trimmed().isEmpty())
        return false;
    const QString path = WithoutTrailingSlash(folder);
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    const QString canonical = info.canonicalFilePath();
    // The file-system root and the home folder are refused, also through links that resolve to
    // them.
    if (canonical == QLatin1String("/") || canonical == QDir(QDir::homePath()).canonicalPath())
        return false;
    // A link is removed itself, not the folder it points to.
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
    // Success means the path is gone, whatever the removal calls reported.
    return !QFileInfo::exists(path);
}

QString FirstCdDrive()
{
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QByteArray type = volume.fileSystemType();
        // The first ready ISO 9660 or UDF volume, as a normalised folder; with none, the result is
        // empty.
        if (volume.isValid() && volume.isReady() && (type == "iso9660" || type == "udf"))
            return NormaliseFolder(volume.rootPath());
    }
    return {};
}

QString FindFileCaseInsensitive(const QString& path)
{
    // A path that exists is returned as it is; for any other, each component is looked up below.
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const bool absolute = path.startsWith(QLatin1Char('/'));
    const bool trailing = path.endsWith(QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString found = absolute ? QStringLiteral("/") : QString();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        QString next = found + part;
        // A missing component is replaced by the first entry in its parent, listed by name, that
        // matches while ignoring case. If none matches, the whole original path comes back:
        // "/Data/FILE.txt" gives "/data/file.txt" when that file exists.
        if (!QFileInfo::exists(next)) {
            const QDir dir(found.isEmpty() ? QStringLiteral(".") : found);
            const QStringList entries = dir.entryList(kEverything, QDir::Name);
            const auto match = std::find_if(entries.begin(), entries.end(), [&](const QString& entry) {
                return entry.compare(part, Qt::CaseInsensitive) == 0;
            });
            if (match == entries.end())
                return path;
            next = found + *match;
        }
        found = next;
        // Slashes go between components, and after the last only when the input ended with one.
        if (i + 1 < parts.size() || trailing)
            found.append(QLatin1Char('/'));
    }
    return found;
}
