#pragma once
/*
 * libintake.so: the import wizard, which reads delimited text into a table of an
 * administration, or turns it into a '|'-delimited "import.txt".
 *
 * The program loads the library for one command and unloads it afterwards (see
 * intake/intakeclient.h); a missing library or export makes the command do nothing.
 *
 * Conventions of every export:
 *  - strings are zero-terminated UTF-8; a null pointer counts as an empty string;
 *  - the library opens its own connection to the administration's database and writes a run
 *    in one transaction, so the caller must have posted its pending edits first;
 *  - the result is the number of records imported (lines written), or -1 when the user
 *    cancelled or the arguments were refused; nothing is ever thrown;
 *  - it must be called on the thread of a running QApplication; otherwise it returns -1;
 *  - folders name the home folder's layout ($QUILLON_HOME); they end with "/".
 */

#ifdef __cplusplus
extern "C" {
#endif

#if defined(INTAKE_BUILD)
#define INTAKE_EXPORT __attribute__((visibility("default")))
#else
#define INTAKE_EXPORT
#endif

/*
 * The import wizard for the table targetTable of the administration in administrationFolder
 * (its admin.sqlite). productsTable is the products table, for imports that fill both;
 * offerPredecessor asks to offer the predecessor program's administrations as a source.
 * administrationName names the administration.
 */
INTAKE_EXPORT int ImportIt(const char* targetTable, const char* productsTable, const char* administrationName,
                           int offerPredecessor, const char* administrationFolder);

/*
 * The delimited mode: the chosen fields of a delimited text file written as "import.txt" in
 * the folder of the administration named name (refused when the name could lead outside the
 * data folder: empty, "/", "\", "..", a leading dot). folder is the folder for table sources.
 */
INTAKE_EXPORT int ImportToDelimited(const char* name, const char* folder);

typedef int (*ImportItFunction)(const char*, const char*, const char*, int, const char*);
typedef int (*ImportToDelimitedFunction)(const char*, const char*);

#ifdef __cplusplus
}
#endif
