#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include "shell/ziparchive.h"

// Archives of one administration folder: its own files (sub-folders stay out), admin.sqlite
// as one consistent snapshot of the database, never SQLite's -wal, -shm or -journal files.

// The files that never go into an archive or a copy: SQLite's companions of a live database.
bool IsDatabaseCompanionFile(const QString& fileName);

// A consistent copy of an administration's admin.sqlite, made in a temporary folder inside
// besideFolder and removed with the object. file() is empty when the administration has no
// database.
class TDatabaseSnapshot
{
public:
    TDatabaseSnapshot(const QString& administrationFolder, const QString& besideFolder);
    bool Ok() const { return m_ok; }
    QString File() const { return m_file; }
    QString Error() const { return m_error; }

private:
    QTemporaryDir m_dir;
    QString m_file;
    QString m_error;
    bool m_ok = false;
};

// Writes archive (atomically, see ZipFiles) from administrationFolder, the database taken from
// snapshot (made beside the archive when none is given). Administration archives use the
// fastest compression level unless options name another.
bool ArchiveAdministration(const QString& administrationFolder, const QString& archive, bool showProgress,
                           const QString& caption, ZipOptions options = {},
                           const TDatabaseSnapshot* snapshot = nullptr);

// What identifies the state of an administration: the names and contents of its own files,
// the database's as its snapshot holds it (the live file and SQLite's companions are never
// read outside SQLite). Equal fingerprints: nothing changed between.
QByteArray AdministrationFingerprint(const QString& administrationFolder, const TDatabaseSnapshot& snapshot);

// Copies what administrationFolder holds into target (which exists): its files, admin.sqlite
// as a consistent snapshot, and its sub-folders; symbolic links and SQLite's companion files
// are left out. With subFoldersOnly only the sub-folders that target lacks are copied.
bool CopyAdministrationContent(const QString& administrationFolder, const QString& target, bool subFoldersOnly,
                               QString* reason);
