/*
 * Works on whole SQLite files through the C API: copying one with the online backup API, holding
 * one under an exclusive lock, and checking one with an integrity check and a table list. Each
 * function opens its own connection, and the Handle guard closes it on every return path. The lock
 * class keeps its connection open until Release or destruction, because closing it is what lets
 * other programs back in.
 */
#include "data/engine/engine_dbfile.h"

#include "data/engine/collation.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sqlite3.h>

namespace {

// Closes a handle when it goes out of scope.
struct Handle
{
    sqlite3* db = nullptr;
    // sqlite3_open_v2 can leave a connection even when it fails, so the guard closes that one too;
    // a null handle is ignored.
    ~Handle() { sqlite3_close_v2(db); }
};

QString ErrorOf(sqlite3* db, int code)
{
    // Without a connection there is no per-connection message, so SQLite's text for the code is
    // used.
    return QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

bool Exec(sqlite3* db, const char* sql, QString* error)
{
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return true;
    if (error)
        *error = ErrorOf(db, rc);
    return false;
}

} // namespace

bool SnapshotDatabase(const QString& source, const QString& target, QString* error)
{
    // Leftover -wal, -shm or journal files beside the target could be taken in by SQLite along
    // with the new file, so they are removed with it.
    QFile::remove(target);
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(target + QLatin1String(suffix));
    Handle from;
    Handle to;
    int rc = sqlite3_open_v2(QFile::encodeName(source).constData(), &from.db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = ErrorOf(from.db, rc);
        return false;
    }
    sqlite3_busy_timeout(from.db, 3000);
    rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &to.db,
                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = ErrorOf(to.db, rc);
        return false;
    }
    sqlite3_backup* backup = sqlite3_backup_init(to.db, "main", from.db, "main");
    if (!backup) {
        if (error)
            *error = ErrorOf(to.db, sqlite3_errcode(to.db));
        return false;
    }
    // All pages in one step: the read transaction on the source covers the whole copy.
    for (int attempt = 0;; ++attempt) {
        // While the source is busy or locked, the step is retried up to 30 more times, 100 ms
        // apart, which is about 3 s in all; success or any other error ends the loop at once.
        rc = sqlite3_backup_step(backup, -1);
        if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || attempt >= 30)
            break;
        QThread::msleep(100);
    }
    // Finishing frees the backup and releases the source's read lock whatever the step gave; rc
    // still holds the step's result.
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errstr(rc));
        return false;
    }
    // A copy of a WAL database is in WAL mode too; a file in an archive must stand alone.
    if (!Exec(to.db, "PRAGMA journal_mode=DELETE", error))
        return false;
    return true;
}

TExclusiveDatabaseLock::TExclusiveDatabaseLock(const QString& file, int timeoutMs)
{
    if (!QFileInfo(file).isFile()) {
        m_state = State::Missing;
        return;
    }
    // There is no create flag, so a missing or vanished file is never made here.
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        m_error = ErrorOf(m_db, rc);
        // Release closes whatever connection the failed open left; the state keeps its Failed
        // default.
        Release();
        return;
    }
    sqlite3_busy_timeout(m_db, timeoutMs);
    // In exclusive locking mode the lock taken by the first write stays until the
    // connection closes; a program with the file open (WAL readers included) keeps it out.
    if (Exec(m_db, "PRAGMA locking_mode=EXCLUSIVE", &m_error) && Exec(m_db, "BEGIN EXCLUSIVE", &m_error)) {
        m_state = State::Held;
        return;
    }
    // The low byte of an extended result code is its primary code, so every busy or locked variant
    // counts as Busy.
    const int code = sqlite3_errcode(m_db) & 0xff;
    m_state = code == SQLITE_BUSY || code == SQLITE_LOCKED ? State::Busy : State::Failed;
    Release();
}

TExclusiveDatabaseLock::~TExclusiveDatabaseLock()
{
    Release();
}

void TExclusiveDatabaseLock::Release()
{
    if (!m_db)
        return;
    // Ends the exclusive transaction before closing; when none is open, the ROLLBACK error is
    // ignored. Clearing m_db makes a later Release, such as the destructor's, do nothing.
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

bool CheckDatabaseFile(const QString& file, const QStringList& requiredTables, QString* problem)
{
    const auto fail = [problem](const QString& text) {
        if (problem)
            *problem = text;
        return false;
    };
    if (!QFileInfo(file).isFile())
        return fail(QStringLiteral("%1 is missing").arg(QFileInfo(file).fileName()));
    Handle db;
    // Read-write, so a write-ahead log beside the file is taken in as SQLite would at opening.
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db.db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK)
        return fail(ErrorOf(db.db, rc));
    sqlite3_busy_timeout(db.db, 3000);
    RegisterQuillonCollation(db.db);
    sqlite3_stmt* stmt = nullptr;
    // At most five problems are listed; a sound file gives the single row ok.
    rc = sqlite3_prepare_v2(db.db, "PRAGMA integrity_check(5)", -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        return fail(ErrorOf(db.db, rc));
    QStringList faults;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const QString line = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        if (line != QLatin1String("ok"))
            faults.append(line);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        return fail(ErrorOf(db.db, rc));
    if (!faults.isEmpty())
        return fail(faults.join(QStringLiteral("; ")));
    QStringList present;
    rc = sqlite3_prepare_v2(db.db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        return fail(ErrorOf(db.db, rc));
    while (sqlite3_step(stmt) == SQLITE_ROW)
        present.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))));
    sqlite3_finalize(stmt);
    // Tables are checked in the order of requiredTables, and the first one matching no present
    // name, ignoring case, is the one reported.
    for (const QString& table : requiredTables)
        if (!present.contains(table, Qt::CaseInsensitive))
            return fail(QStringLiteral("table %1 is missing").arg(table));
    return true;
}
