#pragma once

#include <QString>
#include <QStringList>

#include <memory>

struct sqlite3;

// Checking and repairing one database file, on a connection of its own, before any data set
// opens it. Which files, the names the damaged ones are kept under and the report are the
// caller's.

struct TRebuildResult
{
    qint64 rows = 0;               // rows copied
    QStringList incompleteTables;  // tables some rows of which could not be read
    QStringList lostIndexes;       // indexes that could not be made again
};

class TRepairConnection
{
public:
    TRepairConnection();
    ~TRepairConnection();
    TRepairConnection(const TRepairConnection&) = delete;
    TRepairConnection& operator=(const TRepairConnection&) = delete;

    // Opens an existing file (never creates one; a hot WAL is recovered by SQLite itself),
    // waiting up to 3 s for another program's write to end. The collation is registered, so
    // case-insensitive indexes can be checked.
    bool Open(const QString& file, QString* error);
    // True when the file is sound; otherwise problems names the first few faults found.
    bool IntegrityOk(QString* problems);
    // Builds every index again (damaged indexes are the common case; nothing is lost).
    bool Reindex();

    enum class Lock { Taken, Busy, Failed };
    // Takes the exclusive lock, held until Close: no other program reads or writes the file
    // meanwhile. Busy when another program has it open.
    Lock LockExclusive(QString* error);
    // Builds target, a new file, from every row that can still be read: the tables, their
    // rows (with their rowids), then the indexes, views and triggers, and the user version.
    // A damaged page ends a scan, which then goes on after it. The new file is checked.
    bool RebuildInto(const QString& target, TRebuildResult* out, QString* error);
    // Ends the lock, moves what the WAL holds into the file and closes.
    void Close();

private:
    sqlite3* m_db = nullptr;
};

// Puts rebuilt in file's place, keeping the old file under kept (hard-linked first, so a file
// stands under the old name at every moment); its -wal, -shm and -journal files go along
// under the kept name, so none of them can meet the new file.
bool ReplaceDatabaseFile(const QString& file, const QString& rebuilt, const QString& kept, QString* error);
