/*
 * Checks and repairs a database file through raw SQLite handles, outside Qt's connection list.
 * TRepairConnection opens the file, checks integrity, reindexes or takes an exclusive lock, and
 * can rebuild the content into a new file. RebuildFile drives the rebuild. ReadSchema lists the
 * schema rows, the table statements run first, and CopyRows then fills each table with every row
 * it can still read. The remaining statements (indexes, views, triggers) run last, after all rows
 * are in place. ReplaceDatabaseFile then swaps the rebuilt file in, keeping the old one and its
 * side files under another name.
 */
#include "data/engine/filerepair.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <unistd.h>

#include <limits>
#include <vector>

#include "data/engine/collation.h"
#include "data/engine/engine_statement.h"

namespace {

// Owns the target handle so every early return in RebuildFile closes it; closing with an open
// transaction rolls it back.
struct Connection
{
    sqlite3* db = nullptr;
    ~Connection()
    {
        if (db)
            sqlite3_close_v2(db);
    }
};

// Runs statements that return no rows. On failure it prefers the message sqlite3_exec allocated
// over the handle's last error, and frees it either way, since sqlite3_free(nullptr) does nothing.
bool Exec(sqlite3* db, const char* sql, QString* error = nullptr)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    if (error)
        *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return false;
}

// "ok", or the problems PRAGMA integrity_check names (at most a few, for the report).
bool IntegrityOk(sqlite3* db, QString* problems)
{
    sqlite3_stmt* s = nullptr;
    problems->clear();
    // The argument stops SQLite after twenty problems; of those, only the first three are joined
    // into the report below.
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(20)", -1, &s, nullptr) != SQLITE_OK) {
        *problems = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    QStringList lines;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        lines.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))));
    // A step error, such as a page too damaged to check, becomes one more problem line, so the
    // check fails.
    if (rc != SQLITE_DONE)
        lines.append(QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_finalize(s);
    // Only a single "ok" row counts as sound; any other result, an empty one included, is a
    // failure.
    if (lines == QStringList{QStringLiteral("ok")})
        return true;
    *problems = lines.mid(0, 3).join(QStringLiteral("; "));
    return false;
}

struct SchemaEntry
{
    QString type;
    QString name;
    QString table;
    QByteArray sql;
};

bool ReadSchema(sqlite3* db, std::vector<SchemaEntry>* entries, QString* error)
{
    sqlite3_stmt* s = nullptr;
    // sqlite_master lists tables, indexes, views and triggers alike; callers tell them apart by
    // type.
    if (sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM sqlite_master", -1, &s, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        SchemaEntry e;
        e.type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        e.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
        e.table = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)));
        // Indexes SQLite makes itself for UNIQUE and PRIMARY KEY constraints have NULL sql; they
        // stay empty here, so callers skip them and the table definitions make them again.
        if (const unsigned char* sql = sqlite3_column_text(s, 3))
            e.sql = QByteArray(reinterpret_cast<const char*>(sql));
        entries->push_back(e);
    }
    // On a read error the entries read so far stay in the vector, but the result is false.
    if (rc != SQLITE_DONE)
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(s);
    return rc == SQLITE_DONE;
}

// Copies the rows of one table that can still be read. A damaged page ends a scan; the scan
// then looks further on (by rowid, in growing steps, then back to the first readable rowid
// after the gap), so only the rows of the damaged pages are lost.
struct TableCopy
{
    qint64 copied = 0;
    bool complete = true;
};

// Reads the column count from the source with LIMIT 0, which prepares and describes the table
// without reading any of its pages. A table that cannot even be prepared is reported incomplete
// with no rows copied.
TableCopy CopyRows(sqlite3* from, sqlite3* to, const QString& table)
{
    TableCopy result;
    const QString quoted = QuoteIdentifier(table);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(from, QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(quoted).toUtf8().constData(), -1, &count,
                       nullptr);
    const int columns = count ? sqlite3_column_count(count) : 0;
    sqlite3_finalize(count);
    if (columns == 0) {
        result.complete = false;
        return result;
    }
    QStringList marks;
    // There is one placeholder more than there are columns, because the rowid is bound first.
    for (int i = 0; i < columns + 1; ++i)
        marks.append(QStringLiteral("?"));
    sqlite3_stmt* insert = nullptr;
    // Column names of the new table, in order, for an insert that names them.
    sqlite3_stmt* names = nullptr;
    QStringList columnNames;
    if (sqlite3_prepare_v2(to, QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(quoted).toUtf8().constData(), -1, &names,
                           nullptr)
        == SQLITE_OK) {
        for (int i = 0; i < sqlite3_column_count(names); ++i)
            columnNames.append(QuoteIdentifier(QString::fromUtf8(sqlite3_column_name(names, i))));
    }
    sqlite3_finalize(names);
    // Values are bound by position, so the target table must have exactly as many columns as the
    // source; otherwise nothing is copied.
    if (columnNames.size() != columns) {
        result.complete = false;
        return result;
    }
    // The rowid goes along, so identifiers of tables without a key column stay as they were.
    sqlite3_prepare_v2(to,
                       QStringLiteral("INSERT OR IGNORE INTO %1 (rowid, %2) VALUES (%3)")
                           .arg(quoted, columnNames.join(u','), marks.join(u','))
                           .toUtf8()
                           .constData(),
                       -1, &insert, nullptr);
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(from,
                       QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid >= ? ORDER BY rowid").arg(quoted).toUtf8().constData(),
                       -1, &read, nullptr);
    sqlite3_stmt* probe = nullptr;
    sqlite3_prepare_v2(from,
                       QStringLiteral("SELECT rowid FROM %1 WHERE rowid >= ? ORDER BY rowid LIMIT 1").arg(quoted).toUtf8().constData(),
                       -1, &probe, nullptr);
    // A table without a rowid fails to prepare the read and probe statements, because they name
    // rowid, so this path copies it in one scan instead.
    if (!insert || !read || !probe) {
        // WITHOUT ROWID tables and the like: one plain scan, up to the first damaged page.
        sqlite3_finalize(read);
        sqlite3_finalize(probe);
        sqlite3_finalize(insert);
        insert = read = nullptr;
        sqlite3_prepare_v2(from, QStringLiteral("SELECT * FROM %1").arg(quoted).toUtf8().constData(), -1, &read, nullptr);
        // marks.mid(1) drops the rowid placeholder. With no column list, this insert relies on the
        // target's columns being in the source's order.
        sqlite3_prepare_v2(to, QStringLiteral("INSERT OR IGNORE INTO %1 VALUES (%2)").arg(quoted, marks.mid(1).join(u',')).toUtf8().constData(),
                           -1, &insert, nullptr);
        if (!read || !insert) {
            sqlite3_finalize(read);
            sqlite3_finalize(insert);
            result.complete = false;
            return result;
        }
        int rc;
        // Source columns 0..columns-1 go to parameters 1..columns.
        while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i)
                sqlite3_bind_value(insert, i + 1, sqlite3_column_value(read, i));
            if (sqlite3_step(insert) == SQLITE_DONE)
                ++result.copied;
            sqlite3_reset(insert);
        }
        // The table counts as complete only if the scan reached its end without an error.
        result.complete = rc == SQLITE_DONE;
        sqlite3_finalize(read);
        sqlite3_finalize(insert);
        return result;
    }

    // The first readable rowid at or after start; false when none can be found up to the end.
    auto readableFrom = [probe](qint64 start, qint64* found) {
        // The probe is reset before and after each step, so it never keeps a read position between
        // calls.
        sqlite3_reset(probe);
        sqlite3_bind_int64(probe, 1, start);
        const int rc = sqlite3_step(probe);
        if (rc == SQLITE_ROW) {
            *found = sqlite3_column_int64(probe, 0);
            sqlite3_reset(probe);
            return 1;   // a row
        }
        sqlite3_reset(probe);
        return rc == SQLITE_DONE ? 0 : -1;   // 0: nothing after start, -1: damaged there
    };

    // Starting at the smallest 64-bit value makes the first scan read from the lowest rowid,
    // negative rowids included.
    qint64 next = std::numeric_limits<qint64>::min();
    while (true) {
        sqlite3_reset(read);
        sqlite3_bind_int64(read, 1, next);
        int rc;
        // last starts at next, so it keeps the scan's start when no row was read.
        qint64 last = next;
        bool any = false;
        while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
            last = sqlite3_column_int64(read, 0);
            any = true;
            // Index 0 is the rowid, so this binds columns + 1 values into parameters 1..columns+1,
            // matching the insert's (rowid, columns...) list.
            for (int i = 0; i <= columns; ++i)
                sqlite3_bind_value(insert, i + 1, sqlite3_column_value(read, i));
            if (sqlite3_step(insert) == SQLITE_DONE)
                ++result.copied;
            sqlite3_reset(insert);
        }
        sqlite3_reset(read);
        // SQLITE_DONE means the scan reached the end of the table. Any other code is a read error,
        // taken as a damaged page.
        if (rc == SQLITE_DONE)
            break;
        result.complete = false;
        // Look past the damage: steps of 1, 2, 4 ... rowids until a readable row appears.
        const qint64 from = any ? last + 1 : next;
        qint64 step = 1;
        qint64 found = 0;
        int state = -1;
        qint64 good = 0;
        // The loop ends when the step doubles into overflow or from + step would wrap past the
        // largest rowid. For example, with from = 100 it probes starts 101, 102, 104, 108 and so
        // on until a probe returns 0 or 1.
        while (step > 0 && from + step > from) {
            state = readableFrom(from + step, &found);
            if (state >= 0)
                break;
            step *= 2;
        }
        // state 0 means nothing exists past the damage. State -1 means every probe failed, up to
        // the overflow limit.
        if (state <= 0)
            break;   // nothing readable after the damage
        // Back towards the gap: the lowest start that still reads, between from and from + step.
        qint64 low = from + step / 2;
        qint64 high = from + step;
        good = found;
        while (low + 1 < high) {
            const qint64 mid = low + (high - low) / 2;
            qint64 at = 0;
            if (readableFrom(mid, &at) == 1) {
                high = mid;
                good = std::min(good, at);
            } else {
                low = mid;
            }
        }
        // A restart at or before the last copied row would read the same rows again.
        if (good <= last && any)
            break;   // no progress: give up on this table
        // The next round reruns the same read statement from good onward; rows already copied are
        // not read again.
        next = good;
    }
    sqlite3_finalize(read);
    sqlite3_finalize(probe);
    sqlite3_finalize(insert);
    return result;
}

// Builds target from every row of source that can be read: the tables, then their rows,
// then indexes, views and triggers.
bool RebuildFile(sqlite3* source, const QString& target, TRebuildResult* out, QString* error)
{
    std::vector<SchemaEntry> schema;
    if (!ReadSchema(source, &schema, error))
        return false;
    Connection to;
    // Opens or creates the target; the Connection closes it on every return.
    const int rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &to.db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        *error = QString::fromUtf8(to.db ? sqlite3_errmsg(to.db) : sqlite3_errstr(rc));
        return false;
    }
    // Registered before any schema statement runs, so definitions and indexes that use this
    // collation can be created and checked.
    RegisterQuillonCollation(to.db);
    // The user version is copied from the source and written at the end; it stays 0 when the
    // source cannot report it.
    int userVersion = 0;
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(source, "PRAGMA user_version", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            userVersion = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
    }
    // DELETE journal mode keeps the new file free of WAL side files. A single transaction holds
    // all the writes, so a failure before COMMIT leaves none of them in the file.
    if (!Exec(to.db, "PRAGMA journal_mode=DELETE", error) || !Exec(to.db, "BEGIN", error))
        return false;
    for (const SchemaEntry& e : schema) {
        // Internal sqlite_ tables are skipped; SQLite creates sqlite_sequence by itself when an
        // AUTOINCREMENT table is made.
        if (e.type != QLatin1String("table") || e.name.startsWith(QLatin1String("sqlite_")) || e.sql.isEmpty())
            continue;
        if (!Exec(to.db, e.sql.constData(), error))
            return false;
    }
    // Rows are copied in a second pass, only once every table exists.
    for (const SchemaEntry& e : schema) {
        if (e.type != QLatin1String("table") || e.name.startsWith(QLatin1String("sqlite_")) || e.sql.isEmpty())
            continue;
        const TableCopy copy = CopyRows(source, to.db, e.name);
        out->rows += copy.copied;
        if (!copy.complete)
            out->incompleteTables.append(e.name);
    }
    // Everything else with sql, that is indexes, views and triggers, is created after the rows, so
    // no trigger fires during the copy.
    for (const SchemaEntry& e : schema) {
        if (e.type == QLatin1String("table") || e.sql.isEmpty())
            continue;
        // A unique index over rows that no longer agree is left out rather than losing rows.
        if (!Exec(to.db, e.sql.constData()))
            out->lostIndexes.append(e.name);
    }
    // The user version is set inside the same transaction, so it is committed together with the
    // content.
    if (!Exec(to.db, QStringLiteral("PRAGMA user_version=%1").arg(userVersion).toUtf8().constData(), error)
        || !Exec(to.db, "COMMIT", error))
        return false;
    QString problems;
    // The new file is checked after COMMIT; its problem list becomes the error.
    if (!IntegrityOk(to.db, &problems)) {
        *error = problems;
        return false;
    }
    return true;
}

// The POSIX rename replaces an existing target in one step when both names are on the same file
// system, which QFile::rename does not do.
bool SameFileRename(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

// A hard link gives the old file a second name while the first stays in place; where linking
// fails, a copy is made instead. If a later step fails, the file under its own name is still the
// old one, because the final rename is the only step that changes it.
bool ReplaceDatabaseFile(const QString& file, const QString& rebuilt, const QString& kept, QString* error)
{
    const QByteArray fileName = QFile::encodeName(file);
    const QByteArray keptName = QFile::encodeName(kept);
    if (::link(fileName.constData(), keptName.constData()) != 0 && !QFile::copy(file, kept)) {
        *error = QStringLiteral("cannot keep %1 as %2").arg(file, kept);
        return false;
    }
    // Left next to the new file, an old -wal or hot -journal would be applied to it by SQLite on
    // the next open.
    for (const char* side : {"-wal", "-shm", "-journal"}) {
        const QString sideFile = file + QLatin1String(side);
        if (QFileInfo::exists(sideFile) && !SameFileRename(sideFile, kept + QLatin1String(side))) {
            *error = QStringLiteral("cannot move %1 aside").arg(sideFile);
            return false;
        }
    }
    if (!SameFileRename(rebuilt, file)) {
        *error = QStringLiteral("cannot put %1 in place").arg(rebuilt);
        return false;
    }
    return true;
}


TRepairConnection::TRepairConnection() = default;

TRepairConnection::~TRepairConnection()
{
    if (m_db)
        sqlite3_close_v2(m_db);
}

// Without SQLITE_OPEN_CREATE a missing file fails to open. On failure m_db may still hold a
// handle, which the destructor closes.
bool TRepairConnection::Open(const QString& file, QString* error)
{
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        *error = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
        return false;
    }
    sqlite3_busy_timeout(m_db, 3000);
    // Extended result codes are on, which is why LockExclusive masks the code down to its primary
    // value.
    sqlite3_extended_result_codes(m_db, 1);
    RegisterQuillonCollation(m_db);
    return true;
}

bool TRepairConnection::IntegrityOk(QString* problems)
{
    return ::IntegrityOk(m_db, problems);
}

bool TRepairConnection::Reindex()
{
    return Exec(m_db, "REINDEX");
}

// Exclusive locking mode keeps the locks after a transaction ends, and BEGIN EXCLUSIVE takes them
// at once. Together they shut out every other connection until Close.
TRepairConnection::Lock TRepairConnection::LockExclusive(QString* error)
{
    if (Exec(m_db, "PRAGMA locking_mode=EXCLUSIVE", error) && Exec(m_db, "BEGIN EXCLUSIVE", error))
        return Lock::Taken;
    // Masking with 0xff turns an extended code such as SQLITE_BUSY_SNAPSHOT into plain
    // SQLITE_BUSY.
    const int code = sqlite3_errcode(m_db) & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED ? Lock::Busy : Lock::Failed;
}

bool TRepairConnection::RebuildInto(const QString& target, TRebuildResult* out, QString* error)
{
    return RebuildFile(m_db, target, out, error);
}

void TRepairConnection::Close()
{
    if (!m_db)
        return;
    // Ends the transaction LockExclusive began; when none is open the error is ignored.
    Exec(m_db, "COMMIT");
    // What a crashed run committed into the WAL belongs in the file kept aside.
    Exec(m_db, "PRAGMA wal_checkpoint(TRUNCATE)");
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}
