/*
 * Picks the reader by extension alone: a name ending in ".db" (any case) opens a Paradox table,
 * and every other name a dBase table. When the reader's own Open fails, it leaves its message in
 * *error and the result is null.
 */
#include "intake/tablesource.h"

#include "intake/dbfsource.h"
#include "intake/paradoxsource.h"

std::unique_ptr<TImportSource> OpenTableSource(const QString& file, QString* error)
{
    if (file.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive)) {
        auto table = std::make_unique<TParadoxSource>(file);
        if (table->Open(error))
            return table;
        return nullptr;
    }
    auto table = std::make_unique<TDbfSource>(file);
    if (table->Open(error))
        return table;
    return nullptr;
}
