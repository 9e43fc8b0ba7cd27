/*
 * Makes backup archives of administrations and template folders, at program exit and for one
 * administration on demand. MakeExitBackups checks the backup folder, gathers administration names
 * from the exit marker plus DEFADMIN, and hands each one to BackupAdministration.
 * BackupAdministration snapshots the data folder, may skip an administration whose fingerprint
 * matches the one recorded in lastbackup.txt, zips into a ".part" file and then rotates that file
 * into place. The template folders are zipped next, and the marker is rewritten to hold only the
 * default administration. BackupOneAdministration runs the same routine, but never skips and
 * leaves the marker alone.
 */
#include "shell/exitbackup.h"

#include "foundation/files.h"
#include "foundation/homefolder.h"
#include "foundation/settingsfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "foundation/textfile.h"
#include "shell/adminarchive.h"
#include "shell/exitmarker.h"
#include "shell/startupsettings.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

// Names from the marker become folder names: none may reach outside the data folder.
bool IsAdministrationName(const QString& name)
{
    // Rejects blank names, the "OK" that MarkCleanExit writes into the marker, the
    // no-administration name in any letter case, and anything holding a separator or equal to "."
    // or "..". For example, "../x" fails on its '/'.
    return !name.trimmed().isEmpty() && name != QLatin1String("OK")
        && name.compare(NoAdministrationName(), Qt::CaseInsensitive) != 0
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && name != QLatin1String(".") && name != QLatin1String("..");
}

// rename(2) replaces the target in one step, so a good "old" archive is never lost halfway.
bool ReplaceFile(const QString& from, const QString& to)
{
    // encodeName gives the local 8-bit file-name bytes that rename expects; when the rename fails,
    // both names keep what they had.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// What the last ordinary exit backup of an administration saw: the fingerprint of its files
// and the archive it wrote, kept beside its archives.
const QString kLastBackupFile = QStringLiteral("lastbackup.txt");

// Missing or short lastbackup.txt gives an empty or one-line list and so false, and a backup is
// made. If the recorded archive has since been deleted, the result is also false, so an unchanged
// administration is zipped again.
bool UnchangedSinceLastBackup(const QString& target, const QByteArray& fingerprint)
{
    const QStringList lines = LoadTextLines(target + kLastBackupFile);
    return lines.size() >= 2 && lines.at(0).toLatin1() == fingerprint && !lines.at(1).isEmpty()
        && QFileInfo::exists(target + lines.at(1));
}

// Zips the administration into a fresh temporary archive first; only when that succeeded is
// the archive of today rotated to "old" and the new one put in its place. An ordinary exit
// backup of an administration nobody changed since its last one writes nothing, so the
// rotation keeps the older archives, which differ.
bool BackupAdministration(const QString& folder, const QString& name,
                          const ExitBackupOptions& options, bool maySkip, QString* written)
{
    // An administration without a data folder counts as success but leaves *written empty, so the
    // caller neither fails nor lists it.
    const QString source = DataFolder() + name + QLatin1Char('/');
    if (!FolderExists(source))
        return true;
    const QString target = folder + name + QLatin1Char('/');
    // mkpath also creates the backup folder's missing parents and returns true when the folder
    // already exists.
    if (!QDir().mkpath(target)) {
        SendMessage(options.messages, Translate(NL("Map kan niet aangemaakt worden"))
                                          + QStringLiteral(": ") + target);
        return false;
    }
    // Only the ordinary exit backup is skipped and remembered.
    const bool ordinary = maySkip && options.prefix.isEmpty();
    // The one snapshot feeds both the fingerprint and ArchiveAdministration, and it lives until
    // the function returns.
    const TDatabaseSnapshot snapshot(source, target);
    if (!snapshot.Ok()) {
        SendMessage(options.messages, FillPlaceholders(Translate(NL("Fout in zip-archief %s: %s")),
                                                       {target, snapshot.Error()}));
        return false;
    }
    const QByteArray fingerprint = ordinary ? AdministrationFingerprint(source, snapshot) : QByteArray();
    if (ordinary && UnchangedSinceLastBackup(target, fingerprint))
        return true;
    // %.2d pads day and month to two digits, so day 5 becomes "05". The year follows as %d, then
    // "ES.zip", all behind the prefix.
    const QString archiveName = BackupArchiveName(options.today, options.prefix);
    const QString archive = target + archiveName;
    // Not a ".zip" name, so an interrupted run never shows up among the archives.
    const QString fresh = target + archiveName + QStringLiteral(".part");
    // A ".part" left by an interrupted run would otherwise be in the way of the new zip.
    DeleteFileIfExists(fresh);
    ZipOptions zipOptions{options.progress, options.messages};
    const QString caption = Translate(NL("Reservekopie aanmaken voor ")) + name;
    // On failure the archive of today stays untouched and only the partial file goes.
    if (!ArchiveAdministration(source, fresh, options.showProgress, caption, zipOptions, &snapshot)) {
        DeleteFileIfExists(fresh);
        return false;
    }
    // The zip succeeded but wrote no file, so true is returned with *written left empty.
    if (!QFileInfo::exists(fresh))
        return true;  // an empty administration folder
    // Today's archive becomes "old" + its name, overwriting an earlier "old" archive of that name.
    // If this rename fails, the fresh zip is dropped and today's archive stays as it was.
    if (QFileInfo::exists(archive) && !ReplaceFile(archive, target + QStringLiteral("old") + archiveName)) {
        DeleteFileIfExists(fresh);
        SendMessage(options.messages,
                    FillPlaceholders(Translate(NL("Fout in zip-archief %s: %s")),
                                     {archive, Translate(NL("Hernoemen is mislukt"))}));
        return false;
    }
    // By this point the earlier archive exists only under its "old" name.
    if (!ReplaceFile(fresh, archive)) {
        DeleteFileIfExists(fresh);
        return false;
    }
    // The record is written only once the archive sits under its final name, so a failed run never
    // marks the state as backed up.
    if (ordinary)
        SaveTextLines(target + kLastBackupFile, {QString::fromLatin1(fingerprint), archiveName});
    *written = archive;
    return true;
}

// folder and mask are joined under ProgramFolder() into a file spec, archive is a file name in the
// backup folder, and word goes into the progress caption.
struct TemplateSet
{
    const char* folder;
    const char* mask;
    const char* archive;
    QString word;
};

} // namespace

QString BackupFolder()
{
    // An empty BACKUPDIR falls back to ProgramFolder() + "backup/".
    const QString configured = ReadSetting(OvraIni(), QStringLiteral("BACKUPDIR"));
    if (configured.isEmpty())
        return ProgramFolder() + QStringLiteral("backup/");
    return NormaliseFolder(configured);
}

QString BackupArchiveName(const QDate& day, const QString& prefix)
{
    return prefix + QString::asprintf("%.2d%.2d%dES.zip", day.day(), day.month(), day.year());
}

ExitBackupOptions ExitBackupOptionsFromSettings(const QString& prefix)
{
    // Only the prefix and the two flags come from settings; today, showProgress, messages and
    // progress keep their defaults.
    ExitBackupOptions options;
    options.prefix = prefix;
    options.administrations = ReadSettingBool(OvraIni(), QStringLiteral("DOBACKUP"));
    options.templates = ReadSettingBool(OvraIni(), QStringLiteral("BACKUPTEMPLATES"));
    return options;
}

ExitBackupResult MakeExitBackups(const ExitBackupOptions& options)
{
    ExitBackupResult result;
    const QString folder = BackupFolder();
    // Returns before SaveExitMarker, so the marker keeps every name for the next exit.
    if (!FolderExists(folder)) {
        SendMessage(options.messages,
                    Translate(NL("Backup directory bestaat niet meer of is niet beschikbaar")));
        result.folderMissing = true;
        result.ok = false;
        return result;
    }

    QStringList list = LoadExitMarker();
    const QString defaultAdministration = ReadSetting(OvraIni(), QStringLiteral("DEFADMIN"));
    const bool hasDefault = IsAdministrationName(defaultAdministration);
    // Appended last, so the backwards loop handles the default administration first.
    if (hasDefault && !list.contains(defaultAdministration, Qt::CaseInsensitive))
        list.append(defaultAdministration);

    if (options.administrations) {
        QStringList done;
        // Runs from the last entry to the first. Names are trimmed and compared
        // case-insensitively, so "Shop" and " shop" give one backup.
        for (qsizetype i = list.size() - 1; i >= 0; --i) {
            const QString name = list.at(i).trimmed();
            if (!IsAdministrationName(name) || done.contains(name, Qt::CaseInsensitive))
                continue;
            done.append(name);
            QString archive;
            // One failure clears ok but does not stop the remaining administrations.
            if (!BackupAdministration(folder, name, options, true, &archive))
                result.ok = false;
            if (!archive.isEmpty()) {
                result.archives.append(archive);
                result.administrations.append(name);
            }
        }
    }
    // Only the default administration stays listed.
    QStringList kept;
    // The marker is cut back to DEFADMIN even when administrations are not backed up.
    if (hasDefault)
        kept.append(defaultAdministration);

    if (options.templates) {
        const TemplateSet sets[] = {
            {"emails/", "*.ema", "email_templates.zip", Translate(NL("emails"))},
            {"reports/", "*.rep", "reports_templates.zip", Translate(NL("reports"))},
            {"labels/", "*.lab", "labels_templates.zip", Translate(NL("labels"))},
        };
        for (const TemplateSet& set : sets) {
            const QString archive = folder + QString::fromLatin1(set.archive);
            const QString caption = Translate(NL("Reservekopie aanmaken van sjablonen <"))
                + set.word + QLatin1Char('>');
            const QString spec = ProgramFolder() + QString::fromLatin1(set.folder)
                + QString::fromLatin1(set.mask);
            // An archive is listed only when ZipFiles succeeded and the file exists afterwards.
            if (!ZipFiles(options.showProgress, archive, spec, true, caption,
                          ZipOptions{options.progress, options.messages}))
                result.ok = false;
            else if (QFileInfo::exists(archive))
                result.archives.append(archive);
        }
    }

    // A failed marker save clears ok but keeps the archives already listed.
    if (!SaveExitMarker(kept))
        result.ok = false;
    return result;
}

QString BackupOneAdministration(const QString& name, const ExitBackupOptions& options)
{
    const QString folder = BackupFolder();
    if (!FolderExists(folder)) {
        SendMessage(options.messages,
                    Translate(NL("Backup directory bestaat niet meer of is niet beschikbaar")));
        return {};
    }
    // Checked after the folder test, so a bad name returns empty without a message.
    if (!IsAdministrationName(name))
        return {};
    QString written;
    // The bool result is not needed: an empty written already means no archive.
    BackupAdministration(folder, name, options, false, &written);
    return written;
}
