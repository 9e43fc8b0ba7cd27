#pragma once

#include <QSqlDatabase>
#include <QString>

struct sqlite3;

// A plain connection of its own to one database file (created when missing), for building a
// file before any administration opens it (shared.sqlite). No collation, no attached files.
class TFileConnection
{
public:
    explicit TFileConnection(const QString& file);
    ~TFileConnection();
    TFileConnection(const TFileConnection&) = delete;
    TFileConnection& operator=(const TFileConnection&) = delete;

    bool IsOpen() const { return m_open; }
    QString Error() const { return m_error; }
    // Valid while this object lives; copies must be gone before it goes.
    QSqlDatabase Sql() const;

private:
    QString m_name;
    QString m_error;
    bool m_open = false;
};

// Holds the write lock of a database file, as a write transaction does, on a connection of
// its own from construction to destruction; waits up to 3 s for another writer. Work outside
// the database that must not cross another program's writes (a settings file rewritten
// whole) is done while it lives. Nothing when the file is empty or cannot be locked.
class TFileWriteLock
{
public:
    explicit TFileWriteLock(const QString& databaseFile);
    ~TFileWriteLock();
    TFileWriteLock(const TFileWriteLock&) = delete;
    TFileWriteLock& operator=(const TFileWriteLock&) = delete;

    bool Held() const { return m_locked; }

private:
    sqlite3* m_db = nullptr;
    bool m_locked = false;
};
