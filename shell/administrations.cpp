/*
 * Deletes, copies and renames administration folders under the data folder, each public function
 * answering with an AdministrationResult made by Refused or Done. Every one first resolves the
 * given name through ListedName, so only a folder that is listed, in its own spelling, is touched.
 * Delete and rename hold an exclusive lock on the folder's admin.sqlite while one rename(2) moves
 * the folder, so no other program can open the database between the check and the move. Copy
 * builds under a hidden aside name and renames into place only when complete. The shared
 * database's profile rows follow after the folder has moved, and for a rename so do the settings,
 * the exit marker and the archive folder.
 */
#include "shell/administrations.h"

#include "data/engine/engine_dbfile.h"
#include "data/engine/fileconnection.h"
#include "data/newadministration.h"
#include "data/profiles.h"
#include "data/shareddb.h"
#include "foundation/files.h"
#include "foundation/homefolder.h"
#include "foundation/settingsfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "shell/adminarchive.h"
#include "shell/exitbackup.h"
#include "shell/exitmarker.h"
#include "shell/startupsettings.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The file inside each administration folder that the exclusive lock is taken on.
const QString kDatabaseFile = QStringLiteral("admin.sqlite");

// A refusal carries the translated message the caller shows; ok stays false.
AdministrationResult Refused(const QString& message)
{
    return AdministrationResult{false, message};
}

// Success has an empty message, as AdministrationResult promises.
AdministrationResult Done()
{
    return AdministrationResult{true, {}};
}

// The listed administration of that name (its folder's own spelling), else empty.
QString ListedName(const QString& name)
{
    // Trimmed first, so " Klant " finds a listed "Klant". A name holding a path separator or
    // starting with a dot gets an empty answer before the listing is read, so it cannot step
    // outside the data folder or name one of the hidden aside folders.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char('/')) || trimmed.contains(QLatin1Char('\\'))
        || trimmed.startsWith(QLatin1Char('.')))
        return {};
    // Case-insensitive: asking for "klant" returns "Klant" when the folder is spelled that way.
    // The first match in the listing wins.
    for (const QString& listed : AdministrationNames(DataFolder()))
        if (listed.compare(trimmed, Qt::CaseInsensitive) == 0)
            return listed;
    return {};
}

// Trimmed and case-insensitive, so "Klant " and "klant" are the same administration.
bool SameName(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// rename(2): one step, so the folder is found under one of the two names at every moment.
bool RenameInOneStep(const QString& from, const QString& to)
{
    // encodeName gives the path in the file system's encoding. A zero result is success; on
    // failure errno holds the reason that the callers put into their message.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A hidden name beside the data folder's administrations: never listed as one.
QString AsideName(const QString& purpose)
{
    // DataFolder(), a dot, the purpose, a dash and the first 12 hex digits of a fresh UUID, e.g.
    // ".deleting-" plus 12 digits, so two operations at the same time get different folders.
    return DataFolder() + QLatin1Char('.') + purpose + QLatin1Char('-')
        + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// The message for a Busy lock, with the listed name filled in.
QString InUseMessage(const QString& name)
{
    return FillPlaceholders(Translate(NL("Administratie <%s> is geopend in een ander programma. Sluit ze daar eerst.")),
                            {name});
}

// The name change carried into "ovra.ini" and the exit marker.
void CarryNameIntoSettings(const QString& oldName, const QString& newName)
{
    // DEFADMIN is rewritten only when it named the old administration, compared trimmed and
    // case-insensitively; any other default stays as it is.
    if (SameName(ReadSetting(OvraIni(), QStringLiteral("DEFADMIN")), oldName))
        WriteSetting(OvraIni(), QStringLiteral("DEFADMIN"), newName);
    QStringList marker = LoadExitMarker();
    bool changed = false;
    // Every marker line naming the old administration is replaced, and the marker is saved only
    // when at least one line changed.
    for (QString& line : marker) {
        if (SameName(line, oldName)) {
            line = newName;
            changed = true;
        }
    }
    if (changed)
        SaveExitMarker(marker);
}

} // namespace

AdministrationResult DeleteAdministrationFolder(const QString& name, const QString& openName)
{
    // Checked before ListedName, so an empty selection gets its own message rather than "does not
    // exist".
    if (name.trimmed().isEmpty())
        return Refused(Translate(NL("Er is niets geselecteerd!")));
    const QString listed = ListedName(name);
    if (listed.isEmpty())
        return Refused(FillPlaceholders(Translate(NL("Administratie <%s> bestaat niet.")), {name.trimmed()}));
    // The listed spelling is compared with openName, so a difference in case or spaces cannot get
    // the open administration deleted.
    if (SameName(listed, openName))
        return Refused(Translate(NL("De geopende administratie kan niet verwijderd worden.")));
    // Relies on DataFolder() ending in a separator, as every path built here does.
    const QString folder = DataFolder() + listed;
    QString aside;
    {
        // Held while the folder moves aside, so no other program opens it in between.
        TExclusiveDatabaseLock lock(folder + QLatin1Char('/') + kDatabaseFile);
        // Busy means another program holds the database; the folder is left untouched.
        if (lock.state() == TExclusiveDatabaseLock::State::Busy)
            return Refused(InUseMessage(listed));
        aside = AsideName(QStringLiteral("deleting"));
        // After this rename the administration is no longer listed under its name. When it fails,
        // the folder stays where it was and the message gives errno's reason.
        if (!RenameInOneStep(folder, aside))
            return Refused(FillPlaceholders(Translate(NL("Administratie <%s> kan niet verwijderd worden: %s")),
                                            {listed, QString::fromLocal8Bit(std::strerror(errno))}));
    }
    // Qt removes a link inside the tree, never what it points to.
    QDir(aside).removeRecursively();
    // The profile row goes only after the folder has been removed. When the shared database cannot
    // be opened, or DeleteProfile reports an error, the result is still Done.
    TFileConnection shared(SharedDatabaseFile(DataFolder()));
    QString error;
    if (shared.IsOpen())
        DeleteProfile(shared.Sql(), listed, &error);
    return Done();
}

AdministrationResult CopyAdministration(const QString& source, const QString& newName)
{
    const QString listed = ListedName(source);
    if (listed.isEmpty())
        return Refused(source.trimmed().isEmpty()
                           ? Translate(NL("Er is niets geselecteerd!"))
                           : FillPlaceholders(Translate(NL("Administratie <%s> bestaat niet.")), {source.trimmed()}));
    QString message;
    // The new name must pass the same check as a brand-new administration; its message is passed
    // on as the refusal.
    if (!CheckNewAdministrationName(newName, &message))
        return Refused(message);
    const QString target = newName.trimmed();
    const QString building = AsideName(QStringLiteral("copying"));
    QString reason;
    // Three steps, each taken only when the one before succeeded: create the hidden folder, fill
    // it with a snapshot copy of source, rename it to the new name. Any failure removes the
    // partial folder, so the new name never appears half-filled.
    if (!QDir().mkpath(building) || !CopyAdministrationContent(DataFolder() + listed + QLatin1Char('/'),
                                                               building + QLatin1Char('/'), false, &reason)
        || !RenameInOneStep(building, DataFolder() + target)) {
        QDir(building).removeRecursively();
        return Refused(FillPlaceholders(Translate(NL("Kopiëren is mislukt: %s")), {reason}));
    }
    // The copy gets a profile row of its own holding the values of source's row.
    TFileConnection shared(SharedDatabaseFile(DataFolder()));
    if (shared.IsOpen())
        StoreProfile(shared.Sql(), target, ProfileValues(ProfileOf(shared.Sql(), listed)), &reason);
    return Done();
}

AdministrationResult RenameAdministration(const QString& oldName, const QString& newName, const QString& openName)
{
    const QString listed = ListedName(oldName);
    if (listed.isEmpty())
        return Refused(oldName.trimmed().isEmpty()
                           ? Translate(NL("Er is niets geselecteerd!"))
                           : FillPlaceholders(Translate(NL("Administratie <%s> bestaat niet.")), {oldName.trimmed()}));
    // The open administration is compared in its listed spelling, as in
    // DeleteAdministrationFolder.
    if (SameName(listed, openName))
        return Refused(Translate(NL("De geopende administratie kan niet hernoemd worden.")));
    QString message;
    if (!CheckNewAdministrationName(newName, &message))
        return Refused(message);
    const QString target = newName.trimmed();
    {
        // The lock is held only for the rename; its scope ends before the shared tables and
        // settings are updated.
        TExclusiveDatabaseLock lock(DataFolder() + listed + QLatin1Char('/') + kDatabaseFile);
        if (lock.state() == TExclusiveDatabaseLock::State::Busy)
            return Refused(InUseMessage(listed));
        // One step: the folder is found under the old name or the new one, never under neither.
        if (!RenameInOneStep(DataFolder() + listed, DataFolder() + target))
            return Refused(Translate(NL("Hernoemen is mislukt")) + QStringLiteral(": ")
                           + QString::fromLocal8Bit(std::strerror(errno)));
    }
    // After the move, "profiles" and the appointments are brought to the new name when the shared
    // database opens; an error there does not change the Done result.
    TFileConnection shared(SharedDatabaseFile(DataFolder()));
    QString error;
    if (shared.IsOpen())
        RenameAdministrationInSharedTables(shared.Sql(), listed, target, &error);
    CarryNameIntoSettings(listed, target);
    // The archives go along, unless the new name has archives of its own already.
    const QString archives = BackupFolder() + listed;
    // Skipped when anything named backup/<target> already exists, so two sets of archives are
    // never merged. When this rename fails, the archives stay under the old name and the result is
    // still Done.
    if (FolderExists(archives) && !QFileInfo::exists(BackupFolder() + target))
        RenameInOneStep(archives, BackupFolder() + target);
    return Done();
}
