#pragma once

#include <QString>
#include <QStringList>

// Copying, renaming and deleting administrations under the data folder, window-free. Each
// refuses what would lose data and says why in a translated message; the caller shows it.

struct AdministrationResult
{
    bool ok = false;
    QString message;   // translated; empty when ok
};

// Deletes the administration name, never the open one (openName) nor an empty, unlisted or
// unsafe name, nor one another program has open. The folder is renamed aside in one step
// while its database is held, then removed (symbolic links removed, never followed), then
// its profile row.
AdministrationResult DeleteAdministrationFolder(const QString& name, const QString& openName);

// Copies the administration source to newName (checked as a new name): a consistent snapshot
// of its database, its other files and sub-folders (SQLite's -wal/-shm left out, links not
// followed), built under a hidden name and renamed into place when complete, and a profile
// row of its own copied from source's. The copy is not opened.
AdministrationResult CopyAdministration(const QString& source, const QString& newName);

// Renames the administration (never the open one, nor one another program has open; the new
// name is checked as a new one): the folder in one step, then the name in "profiles" and the
// appointments, DEFADMIN, the exit marker and the archive folder backup/<name>/.
AdministrationResult RenameAdministration(const QString& oldName, const QString& newName, const QString& openName);
