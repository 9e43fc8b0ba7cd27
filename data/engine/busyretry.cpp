/*
 * Keeps one process-wide busy asker, which falls back to the Ja/Nee dialog. It also maps a table's
 * write lock onto its connection's transaction levels: locking opens a level, unlocking commits it
 * and abandoning rolls it back.
 */
#include "data/engine/busyretry.h"

#include "data/engine/connection.h"
#include "data/engine/table.h"
#include "foundation/messages.h"
#include "foundation/translate.h"

namespace {

bool AskWithDialog(const QString& question)
{
    // The question is translated already.
    return Ask(question, false) == AskFirst;
}

TBusyAsker& DefaultAsker()
{
    // One function-local static, so an installed asker is what every later DefaultBusyAsker call
    // returns.
    static TBusyAsker asker = AskWithDialog;
    return asker;
}

} // namespace

QString BusyQuestion()
{
    return Translate(NL("Tabel in gebruik door andere sessie. Opnieuw proberen?"));
}

void SetDefaultBusyAsker(TBusyAsker asker)
{
    // An empty asker restores the dialog instead of leaving no asker.
    DefaultAsker() = asker ? std::move(asker) : TBusyAsker(AskWithDialog);
}

TBusyAsker DefaultBusyAsker()
{
    return DefaultAsker();
}

bool LockTableWithRetry(TTable& table)
{
    TDatabase* db = table.Database();
    // The busy question comes from Exec's retry loop around BEGIN IMMEDIATE. Inside an open
    // transaction, Transaction opens a savepoint instead.
    return db && db->Transaction();
}

bool UnlockTable(TTable& table)
{
    TDatabase* db = table.Database();
    if (!db || db->TransactionDepth() == 0)
        return false;
    const bool ok = db->Commit();
    // Commit has already rolled this level back, so the table rereads its cached rows.
    if (!ok)
        table.Refresh();
    return ok;
}

void AbandonTableLock(TTable& table)
{
    TDatabase* db = table.Database();
    if (!db || db->TransactionDepth() == 0)
        return;
    db->Rollback();
    // Rows posted under the lock are gone again.
    table.Refresh();
}
