#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

// Whole database files: consistent copies while other programs may be writing in them, the
// lock that keeps every other program out, and the check of a file before it is used.

// Writes into target (a new file; an existing one is replaced) the database source holds at
// one moment, committed transactions only, whatever sits in its write-ahead log; the copy
// is one self-contained file (no -wal, no -shm beside it). Waits up to 3 s for a writer
// when the source is locked. The source is never changed.
bool SnapshotDatabase(const QString& source, const QString& target, QString* error = nullptr);

// Holds a database file so that no other program reads or writes it, from construction to
// destruction (or Release). State Busy: another program has the file open (waited up to
// timeoutMs for it to let go); Missing: no such file; Failed: the file cannot be opened.
class TExclusiveDatabaseLock
{
public:
    enum class State { Held, Busy, Missing, Failed };
    explicit TExclusiveDatabaseLock(const QString& file, int timeoutMs = 500);
    ~TExclusiveDatabaseLock();
    TExclusiveDatabaseLock(const TExclusiveDatabaseLock&) = delete;
    TExclusiveDatabaseLock& operator=(const TExclusiveDatabaseLock&) = delete;

    State state() const { return m_state; }
    QString error() const { return m_error; }
    void Release();

private:
    sqlite3* m_db = nullptr;
    State m_state = State::Failed;
    QString m_error;
};

// Whether file is a sound database (integrity check with the engine's collation, so its
// case-insensitive indexes are checked too) holding every table of requiredTables (case
// ignored). Never creates the file; a write-ahead log beside it is taken in. Says why not in
// *problem.
bool CheckDatabaseFile(const QString& file, const QStringList& requiredTables, QString* problem = nullptr);
