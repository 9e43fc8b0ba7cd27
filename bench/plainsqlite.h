#pragma once

#include <QString>

struct sqlite3;

// The plain side of a benchmark: the administration's file opened by sqlite3 itself, with the
// program's collation (so the same indexes serve) and a busy timeout, then the given settings
// (PRAGMAs matching what the measured side uses). nullptr when it cannot be opened.
sqlite3* OpenPlainSqlite(const QString& file, const char* settings);
