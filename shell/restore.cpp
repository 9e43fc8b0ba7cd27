/*
 * Restores an administration or a template folder from a backup archive, so that the live folder
 * is replaced in one exchange and is never left half-written. The chosen archive is first held
 * under a second name in a hidden staging folder, extracted into "content/", checked, then
 * exchanged with the live folder. The exchange uses renameat2 where the file system supports it,
 * and otherwise a rename sequence through an "aside" folder that FinishInterruptedRestores
 * completes or removes on the next restore. Restoring an administration also needs a safety backup
 * from BackupOneAdministration and an exclusive database lock during the exchange.
 */
#include "shell/restore.h"

#include "data/engine/engine_dbfile.h"
#include "data/newadministration.h"
#include "foundation/files.h"
#include "foundation/homefolder.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "shell/adminarchive.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QScopeGuard>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The database file the locks are taken on and that VerifyExtracted checks.
const QString kDatabaseFile = QStringLiteral("admin.sqlite");
// The leading dot keeps these folders out of listings made without QDir::Hidden. Administration
// names starting with '.' are refused, so they cannot collide with these folders.
const QString kStagingPrefix = QStringLiteral(".restore-");
// An aside folder is named kAsidePrefix, then the tag, then "-", then the administration name, and
// FinishInterruptedRestores parses it back on that layout.
const QString kAsidePrefix = QStringLiteral(".restoreold-");
// Every tag is exactly this long, and FinishInterruptedRestores relies on that to find where the
// name starts.
constexpr int kUuidLength = 12;
// Room kept free beyond the extracted files: the database's journal and the program's own writes.
constexpr qint64 kSpareBytes = 16 * 1024 * 1024;

struct TemplateArchive
{
    const char* archive;
    const char* folder;
};
// Maps each template archive name that the exit backup writes to its folder under ProgramFolder().
constexpr TemplateArchive kTemplateArchives[] = {
    {"email_templates.zip", "emails"},
    {"reports_templates.zip", "reports"},
    {"labels_templates.zip", "labels"},
};

QString NewTag()
{
    // Id128 gives 32 hex digits without braces or dashes; the first 12 become the tag.
    return QUuid::createUuid().toString(QUuid::Id128).left(kUuidLength);
}

QString SystemError()
{
    // Reads errno as it stands, so it must be called right after the failing call, before anything
    // else can change errno.
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool RenameInOneStep(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Puts staged in live's place and live in staged's, in one step where the file system can;
// else live goes aside under a name FinishInterruptedRestores recognises, then staged moves in.
bool ExchangeFolders(const QString& staged, const QString& live, const QString& asideName, QString* reason)
{
    const QByteArray from = QFile::encodeName(staged);
    const QByteArray to = QFile::encodeName(live);
    // RENAME_EXCHANGE swaps both existing paths atomically: the old content ends up at staged's
    // path.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
        return true;
    // These error codes mean the kernel or file system cannot exchange. Any other error gives up
    // with nothing moved.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        *reason = SystemError();
        return false;
    }
    if (!RenameInOneStep(live, asideName)) {
        *reason = SystemError();
        return false;
    }
    if (!RenameInOneStep(staged, live)) {
        *reason = SystemError();
        // Puts the live folder back after staged could not be moved in.
        RenameInOneStep(asideName, live);
        return false;
    }
    // The old content lands at staged's path, inside the staging folder, so the caller's cleanup
    // removes it. If this last rename fails, the aside folder stays behind and
    // FinishInterruptedRestores removes it, because live exists by then.
    return RenameInOneStep(asideName, staged);
}

// Keeps the chosen archive as it is now: a second name for the same file (a copy where the
// file system has no links), so renaming or replacing the original changes nothing here.
bool HoldArchive(const QString& archive, const QString& held)
{
    // A hard link fails across file systems or where links are unsupported, and the copy covers
    // those cases. held is in a fresh staging folder, so QFile::copy never finds an existing
    // target.
    if (::link(QFile::encodeName(archive).constData(), QFile::encodeName(held).constData()) == 0)
        return true;
    return QFile::copy(archive, held);
}

// The administration's folder-independent checks of an extracted archive.
bool VerifyExtracted(const QString& folder, QString* problem)
{
    // *problem names the missing file; CheckDatabaseFile gets the tables the database must contain
    // and fills *problem itself.
    if (!QFileInfo(folder + QStringLiteral("admin.ini")).isFile()) {
        *problem = QStringLiteral("admin.ini");
        return false;
    }
    return CheckDatabaseFile(folder + kDatabaseFile,
                             {QStringLiteral("Adressen"), QStringLiteral("Products"), QStringLiteral("factuur"),
                              QStringLiteral("faclijn"), QStringLiteral("categorieA"), QStringLiteral("categorieP"),
                              QStringLiteral("Log")},
                             problem);
}

// Extracts archive into staging + "content/" after checking the free space; the messages of
// the extraction are collected into *reason.
bool Extract(const QString& archive, const QString& staging, bool showProgress, ZipOptions options, QString* reason)
{
    QStringList entries;
    quint64 total = 0;
    // total is the size ReadArchiveContents reports for the entries, used below as the space the
    // extraction needs.
    if (!ReadArchiveContents(archive, &entries, &total, reason))
        return false;
    if (entries.isEmpty()) {
        *reason = Translate(NL("Het archief is leeg."));
        return false;
    }
    const QStorageInfo volume(staging);
    // Skipped when the volume is invalid or reports a negative size. Otherwise, for example,
    // entries of 100 MiB need at least 116 MiB free.
    if (volume.isValid() && volume.bytesAvailable() >= 0
        && quint64(volume.bytesAvailable()) < total + quint64(kSpareBytes)) {
        *reason = Translate(NL("Onvoldoende vrije schijfruimte."));
        return false;
    }
    QStringList messages;
    // options is a copy, so replacing its sink leaves the caller's untouched; the collected texts
    // become *reason.
    options.messages = [&messages](const QString& text) { messages.append(text); };
    const QString caption = Translate(NL("Herstellen van ")) + archive;
    if (!UnzipAll(showProgress, archive, staging + QStringLiteral("content/"), caption, options)) {
        *reason = messages.join(QLatin1Char('\n'));
        return false;
    }
    return true;
}

// The reason follows the translated headline on a new line; an empty reason leaves the headline
// alone.
AdministrationResult Failed(const QString& reason)
{
    QString text = Translate(NL("Herstellen is mislukt"));
    if (!reason.isEmpty())
        text += QStringLiteral("\n") + reason;
    return AdministrationResult{false, text};
}

} // namespace

QString ArchiveListFolder(const QString& shownFolder, const QString& administration)
{
    // A blank shown folder means the configured backup folder.
    const QString folder = shownFolder.trimmed().isEmpty() ? BackupFolder() : NormaliseFolder(shownFolder);
    return folder + administration + QLatin1Char('/');
}

ArchiveList ListArchives(const QString& shownFolder, const QString& administration)
{
    ArchiveList list;
    list.folder = ArchiveListFolder(shownFolder, administration);
    list.templateFolder = shownFolder.trimmed().isEmpty() ? BackupFolder() : NormaliseFolder(shownFolder);
    if (!administration.trimmed().isEmpty() && FolderExists(list.folder))
        list.archives = QDir(list.folder).entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name);
    for (const TemplateArchive& set : kTemplateArchives) {
        const QString name = QString::fromLatin1(set.archive);
        // Template archives are looked for in the backup folder itself, not in the
        // administration's subfolder.
        if (QFileInfo(list.templateFolder + name).isFile())
            list.templateArchives.append(name);
    }
    return list;
}

QString TemplateArchiveTarget(const QString& archiveName)
{
    for (const TemplateArchive& set : kTemplateArchives)
        if (archiveName == QLatin1String(set.archive))
            return ProgramFolder() + QString::fromLatin1(set.folder) + QLatin1Char('/');
    return {};
}

bool DeleteArchives(const QString& folder, const QStringList& names, QString* message)
{
    QStringList failed;
    // Names with '/', empty names and names starting with '.' are refused, so "..", hidden staging
    // folders and paths are never deleted. Returns true only when every name was removed, and
    // message may be null.
    for (qsizetype i = names.size() - 1; i >= 0; --i) {
        const QString& name = names.at(i);
        // Names from the list only: never a path.
        if (name.contains(QLatin1Char('/')) || name.isEmpty() || name.startsWith(QLatin1Char('.'))
            || !QFile::remove(NormaliseFolder(folder) + name))
            failed.append(name);
    }
    if (!failed.isEmpty() && message)
        *message = FillPlaceholders(Translate(NL("Niet verwijderd: %s")), {failed.join(QStringLiteral(", "))});
    return failed.isEmpty();
}

AdministrationResult RestoreAdministrationFromArchive(const RestoreRequest& request)
{
    const QString name = request.administration.trimmed();
    const QString live = DataFolder() + name;
    // live has no trailing slash; the checks stop a name from leaving the data folder or matching
    // a staging or aside folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')) || !FolderExists(live))
        return Failed(FillPlaceholders(Translate(NL("Administratie <%s> bestaat niet.")), {name}));
    if (!QFileInfo(request.archive).isFile())
        return Failed(FillPlaceholders(Translate(NL("Bestand %s bestaat niet.")), {request.archive}));
    // Leftovers from an earlier interrupted restore are settled before a new staging folder
    // appears.
    FinishInterruptedRestores(DataFolder());

    const QString tag = NewTag();
    const QString staging = DataFolder() + kStagingPrefix + tag + QLatin1Char('/');
    if (!QDir().mkpath(staging))
        return Failed(staging);
    // Runs on every return, success included, and also removes the old content that the exchange
    // leaves inside staging.
    const auto cleanUp = qScopeGuard([&] { QDir(staging).removeRecursively(); });
    const QString held = staging + QStringLiteral("chosen.zip");
    // Held before the safety backup, because that backup's rotation may rename the chosen archive
    // to its "old" name.
    if (!HoldArchive(request.archive, held))
        return Failed(request.archive);
    {
        // Only a probe: the lock is released at the end of this block, before the backup starts.
        TExclusiveDatabaseLock probe(live + QLatin1Char('/') + kDatabaseFile);
        if (probe.state() == TExclusiveDatabaseLock::State::Busy)
            return Failed(FillPlaceholders(
                Translate(NL("Administratie <%s> is geopend in een ander programma. Sluit ze daar eerst.")), {name}));
    }
    // A restore is refused unless a safety backup was actually written, including when
    // administrations is off in the options.
    if (!request.safety.administrations || BackupOneAdministration(name, request.safety).isEmpty())
        return Failed(Translate(NL("Er kon geen reservekopie van de huidige administratie gemaakt worden: herstellen is niet gestart.")));

    QString reason;
    // Extract replaces the empty sink with its own collector, so extraction messages reach the
    // reason, not a dialog.
    if (!Extract(held, staging, request.safety.showProgress, ZipOptions{request.safety.progress, {}}, &reason))
        return Failed(reason);
    const QString content = staging + QStringLiteral("content/");
    if (!VerifyExtracted(content, &reason))
        return Failed(FillPlaceholders(Translate(NL("Deze back-up bevat geen bruikbare administratie: %s")), {reason}));
    // Saved documents and other sub-folders stay with the administration.
    if (!CopyAdministrationContent(live, content, true, &reason))
        return Failed(reason);
    {
        // Nobody may open the administration between the check and the exchange.
        TExclusiveDatabaseLock lock(live + QLatin1Char('/') + kDatabaseFile);
        // The lock is held from here until the block ends, across the exchange.
        if (lock.state() == TExclusiveDatabaseLock::State::Busy)
            return Failed(FillPlaceholders(
                Translate(NL("Administratie <%s> is geopend in een ander programma. Sluit ze daar eerst.")), {name}));
        // chopped(1) drops the trailing '/'. The aside name has the layout
        // FinishInterruptedRestores parses.
        if (!ExchangeFolders(content.chopped(1), live, DataFolder() + kAsidePrefix + tag + QLatin1Char('-') + name,
                             &reason))
            return Failed(reason);
    }
    return AdministrationResult{true, {}};
}

AdministrationResult RestoreTemplateArchive(const QString& archive, const ZipOptions& options)
{
    // Only the file name decides the target, so any of the three known names works from any
    // folder, and an unknown name fails.
    const QString target = TemplateArchiveTarget(QFileInfo(archive).fileName());
    if (target.isEmpty() || !QFileInfo(archive).isFile())
        return Failed(archive);
    // Staging sits in the program folder, on the same file system as the target, because a rename
    // cannot cross file systems.
    const QString staging = ProgramFolder() + kStagingPrefix + NewTag() + QLatin1Char('/');
    if (!QDir().mkpath(staging))
        return Failed(staging);
    const auto cleanUp = qScopeGuard([&] { QDir(staging).removeRecursively(); });
    const QString held = staging + QStringLiteral("chosen.zip");
    QString reason;
    // A failed HoldArchive leaves reason empty, so only the headline is shown.
    if (!HoldArchive(archive, held) || !Extract(held, staging, false, options, &reason))
        return Failed(reason);
    const QString content = staging + QStringLiteral("content");
    // With no folder in place, a plain rename is enough.
    if (!FolderExists(target)) {
        if (!RenameInOneStep(content, target.chopped(1)))
            return Failed(SystemError());
        return AdministrationResult{true, {}};
    }
    // Here the aside name lies inside staging, so fallback leftovers go with the cleanup.
    if (!ExchangeFolders(content, target.chopped(1), staging + QStringLiteral("old"), &reason))
        return Failed(reason);
    return AdministrationResult{true, {}};
}

void FinishInterruptedRestores(const QString& dataFolder)
{
    const QString data = NormaliseFolder(dataFolder);
    const QDir dir(data);
    // Staging folders younger than a day are kept, because a restore may still be using them.
    const QDateTime stale = QDateTime::currentDateTime().addDays(-1);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString folder = entry.fileName();
        // ".restoreold-" has 12 characters, the tag 12 more and the dash one, so the name starts
        // at index 25; the size test ensures it is not empty.
        if (folder.startsWith(kAsidePrefix) && folder.size() > kAsidePrefix.size() + kUuidLength + 1) {
            const QString name = folder.mid(kAsidePrefix.size() + kUuidLength + 1);
            // No live folder means the run stopped between the two renames, and the aside folder
            // is the only copy, so it goes back. Otherwise the aside folder is old content and is
            // removed.
            if (!QFileInfo::exists(data + name))
                RenameInOneStep(entry.absoluteFilePath(), data + name);
            else
                QDir(entry.absoluteFilePath()).removeRecursively();
        } else if (folder.startsWith(kStagingPrefix) && entry.lastModified() < stale) {
            QDir(entry.absoluteFilePath()).removeRecursively();
        }
    }
}

QString CheckedBackupFolderSetting(const QString& chosen, QString* message)
{
    const QString folder = NormaliseFolder(chosen);
    // An empty folder or the default backup folder returns empty, which BackupFolder reads as its
    // default.
    if (folder.isEmpty() || QDir(folder).absolutePath() == QDir(ProgramFolder() + QStringLiteral("backup/")).absolutePath())
        return {};
    if (!FolderExists(folder)) {
        if (message)
            *message = FillPlaceholders(Translate(NL("Directory <%s> bestaat niet, <\\backup> wordt gebruikt")), {chosen});
        return {};
    }
    // Creates an "old" subfolder in the chosen folder, ignoring the result; the folder itself is
    // returned either way.
    QDir().mkpath(folder + QStringLiteral("old"));
    return folder;
}
