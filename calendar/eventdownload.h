#pragma once

#include <QString>
#include <QStringList>

// Fetches event lists from a folder on the web (the "ovra.ini" key EVENTSURL): the list of
// names "Events<suffix>.txt" and every ".imp" file not yet in the events folder. A name with
// "/", "\", ".." or a leading dot is refused, a file above kMaxEventFileBytes or without a
// number on its first line is left out, a list is read up to kMaxEventNames names; a file is
// written (atomically) only when it came whole. New names are added to the local list.

inline constexpr qint64 kMaxEventFileBytes = 1024 * 1024;
inline constexpr int kMaxEventNames = 500;

struct TEventDownload
{
    QString url;             // the folder, ending in "/" or not
    QString proxy;           // "host:port", empty for none
    int languageIndex = 1;   // 1 Dutch, 2 French, 3 English, 4 German
    int timeoutMs = 15000;   // per request
};

// The language suffix of the event list names: "", "f", "e", "d".
QString EventLanguageSuffix(int languageIndex);

// A name a downloaded list may use as a file name.
bool IsSafeEventName(const QString& name);

// -1 when the list of names could not be fetched (or the user pressed Esc), otherwise the
// number of new ".imp" files placed in the events folder.
int LoadEvents(const QString& eventsFolder, const TEventDownload& download);
