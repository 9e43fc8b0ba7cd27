#pragma once

#include <QString>

// Whether an archive entry's name stays inside the folder it is read into: relative, no drive
// letter, no ".." part, no NUL. Backslashes count as folder separators. The one check every
// reader of ZIP archives (backups, document packages) applies before using an entry.
bool IsSafeZipEntryName(const QString& name);
