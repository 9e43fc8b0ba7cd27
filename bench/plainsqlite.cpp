/*
 * Opens an existing file read-write, then adds the program's collation, a 3-second busy timeout
 * and the given settings, whose errors are ignored.
 */
#include "bench/plainsqlite.h"

#include <sqlite3.h>

#include "data/engine/collation.h"

sqlite3* OpenPlainSqlite(const QString& file, const char* settings)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    RegisterQuillonCollation(db);
    sqlite3_busy_timeout(db, 3000);
    sqlite3_exec(db, settings, nullptr, nullptr, nullptr);
    return db;
}
