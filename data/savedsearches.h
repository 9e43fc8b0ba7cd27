#pragma once

#include <QList>
#include <QString>

// Search contexts: the module a search runs for (1 contacts, 5 calendar, 6 products,
// 7 documents, 100 contact history).
enum TSearchContext : int {
    scContacts = 1,
    scCalendar = 5,
    scProducts = 6,
    scDocuments = 7,
    scHistory = 100,
};

// The admin.ini key holding a context's saved search conditions: "FILTERSTRING" + context.
QString SavedSearchKey(int context);
// The table a context searches ("Adressen", "shared.Calendar", "Products", "factuur", "Log");
// empty for no context.
QString SearchTableOf(int context);
// The contexts that search the table (its name as the administration spells it, case ignored).
QList<int> SearchContextsOfTable(const QString& tableName);
// Empties the saved searches of every context that searches the table (a removed column may
// be named there).
void ClearSavedSearchesOfTable(const QString& adminIni, const QString& tableName);
