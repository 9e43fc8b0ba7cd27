#pragma once

#include <QString>

// The program's calls into libintake.so. Each call loads the library, calls the export and
// unloads it again; when the library or the export is missing the call does nothing.

// True when libintake.so can be found.
bool IntakeAvailable();

// The import wizard for the table of the administration in administrationFolder: the records
// imported, or -1 when cancelled or the library is missing.
int ImportIntoTable(const QString& table, const QString& productsTable, const QString& administrationName,
                    bool offerPredecessor, const QString& administrationFolder);

// The delimited mode: the lines written, or -1.
int ImportToDelimitedText(const QString& administrationName, const QString& folder);
