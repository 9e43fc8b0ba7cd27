/*
 * Maps each search context to the table it searches and to its admin.ini key, and empties the
 * saved search conditions of every context that searches a given table. Table names are compared
 * without their schema prefix and with case ignored, so "calendar" and "shared.Calendar" both find
 * the calendar context.
 */
#include "data/savedsearches.h"

#include "foundation/settingsfile.h"

namespace {

// The contexts SearchContextsOfTable walks; a context left out here is never matched, so its saved
// search is never emptied.
const int kContexts[] = {scContacts, scCalendar, scProducts, scDocuments, scHistory};

QString WithoutSchema(const QString& table)
{
    const qsizetype dot = table.indexOf(QLatin1Char('.'));
    // Only the text after the first dot is kept: "shared.Calendar" gives "Calendar", and a name
    // with no dot comes back whole.
    return dot < 0 ? table : table.mid(dot + 1);
}

} // namespace

QString SavedSearchKey(int context)
{
    return QStringLiteral("FILTERSTRING") + QString::number(context);
}

QString SearchTableOf(int context)
{
    switch (context) {
    case scContacts:
        return QStringLiteral("Adressen");
    case scCalendar:
        return QStringLiteral("shared.Calendar");
    case scProducts:
        return QStringLiteral("Products");
    case scDocuments:
        return QStringLiteral("factuur");
    case scHistory:
        return QStringLiteral("Log");
    default:
        return {};
    }
}

QList<int> SearchContextsOfTable(const QString& tableName)
{
    QList<int> contexts;
    const QString wanted = WithoutSchema(tableName);
    for (int context : kContexts)
        if (WithoutSchema(SearchTableOf(context)).compare(wanted, Qt::CaseInsensitive) == 0)
            contexts.append(context);
    return contexts;
}

void ClearSavedSearchesOfTable(const QString& adminIni, const QString& tableName)
{
    for (int context : SearchContextsOfTable(tableName))
        WriteSetting(adminIni, SavedSearchKey(context), QString());
}
