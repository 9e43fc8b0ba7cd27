#pragma once

#include <QString>
#include <QStringList>

#include "shell/administrations.h"
#include "shell/exitbackup.h"

// The archives of an administration on the back-up page, and restoring one, window-free.

// The administration's archive folder as the back-up page lists it: shownFolder, else
// BACKUPDIR, else ProgramFolder() + "backup/", followed by the administration name and "/".
QString ArchiveListFolder(const QString& shownFolder, const QString& administration);

struct ArchiveList
{
    QString folder;                 // the administration's archive folder
    QStringList archives;           // its "*.zip", by name
    QString templateFolder;         // the archive folder holding the template archives
    QStringList templateArchives;   // email_templates.zip, reports_templates.zip, labels_templates.zip when present
};
ArchiveList ListArchives(const QString& shownFolder, const QString& administration);

// The folder under the program folder a template archive restores into ("emails/",
// "reports/", "labels/"); empty for any other name.
QString TemplateArchiveTarget(const QString& archiveName);

// Deletes the named archives (file names only) of folder, from the last to the first; false
// with the names that could not be deleted in *message.
bool DeleteArchives(const QString& folder, const QStringList& names, QString* message = nullptr);

struct RestoreRequest
{
    QString administration;          // the administration restored (closed by the caller)
    QString archive;                 // the chosen archive, full path
    ExitBackupOptions safety;        // the safety archive's options (prefix "restoreCopy")
};

// Restores an administration from an archive without ever leaving half of one: refused while
// another program has it open or when no safety archive could be written; the chosen archive
// is held first (so the safety archive's rotation cannot replace it), extracted into a hidden
// staging folder (refused when it would not fit the free space; entries escaping it refused,
// each entry's checksum checked), verified (admin.ini, admin.sqlite sound with its tables),
// given the current administration's sub-folders, and put in place by exchanging the two
// folders in one step. The caller closes its own tables before and opens them after.
AdministrationResult RestoreAdministrationFromArchive(const RestoreRequest& request);

// Restores a template archive into its folder under the program folder, the same way:
// staging, checksums, one-step exchange.
AdministrationResult RestoreTemplateArchive(const QString& archive, const ZipOptions& options = {});

// After a kill in the middle of a restore: an administration whose folder is missing gets
// back the folder the restore had put aside; a completed restore's leftovers are removed.
void FinishInterruptedRestores(const QString& dataFolder);

// The archive folder check before the settings are saved: the value for BACKUPDIR. The
// program's own backup/ and a folder that does not exist (told in *message) give the default
// (empty); an existing folder gets its "/" and its sub-folder "old".
QString CheckedBackupFolderSetting(const QString& chosen, QString* message);
