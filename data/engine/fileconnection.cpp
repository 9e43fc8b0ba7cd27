/*
 * Opens a Qt SQLite connection to one file under a connection name made unique by a random UUID,
 * so several such objects can coexist in Qt's global connection list. It also holds a raw SQLite
 * write transaction on a handle of its own. On destruction, the connection is closed and removed,
 * and the lock is committed and closed.
 */
#include "data/engine/fileconnection.h"

#include <QSqlError>
#include <QUuid>

#include <sqlite3.h>

TFileConnection::TFileConnection(const QString& file)
    : m_name(QStringLiteral("file-") + QUuid::createUuid().toString(QUuid::Id128))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(file);
    m_open = db.open();
    if (!m_open)
        m_error = db.lastError().text();
}

TFileConnection::~TFileConnection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase TFileConnection::Sql() const
{
    return QSqlDatabase::database(m_name, false);
}

TFileWriteLock::TFileWriteLock(const QString& databaseFile)
{
    if (databaseFile.isEmpty())
        return;
    const QByteArray path = databaseFile.toUtf8();
    if (sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        // BEGIN IMMEDIATE takes the write lock at once; the busy timeout makes it wait up to 3000
        // ms for another writer before failing.
        sqlite3_busy_timeout(m_db, 3000);
        m_locked = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
}

TFileWriteLock::~TFileWriteLock()
{
    if (m_locked)
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    // sqlite3_close on a null handle is a no-op, so this also covers an empty file name; after a
    // failed open it releases the handle SQLite may still have made.
    sqlite3_close(m_db);
}
