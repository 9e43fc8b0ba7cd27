#pragma once

#include <QMap>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

// ProfileOf(db, administration, table): the profile row of an administration (its "admin"
// column equal to the name, case ignored; else the first row). The unqualified default table
// "profiles" resolves to shared.profiles on an administration's connection, because
// admin.sqlite has no table of that name.
#include "data/shareddb.h"
#include "data/tabletemplate.h"

// The company data columns of a profile row, in table order: every column after the
// identifier and "admin" (positions 3 to 19 counted from 1, as reports and e-mails name them).
QStringList ProfileColumns();

// The "profiles" table as the program makes it: identifier, "admin", then ProfileColumns().
TableDefinition ProfileTableDefinition();

// Brings an older "profiles" table of db's main schema to ProfileTableDefinition(): missing
// columns added, the columns in their positions, every row and value kept (columns the
// program does not know stay behind the known ones). One transaction; nothing to do when the
// table is already in shape or missing.
bool UpgradeProfilesTable(QSqlDatabase db, QString* error = nullptr);

// Adds or updates the profile row of the administration in the "profiles" table of db (the
// shared schema when it is attached, else the main one). Keys of values are profile columns,
// matched without regard to case; a key that is no profile column is refused. Texts are cut
// to their column's declared size. A new row gets the next identifier (one above the highest,
// in the same statement). Columns left out keep their value (new row: empty).
bool StoreProfile(QSqlDatabase db, const QString& administration, const QMap<QString, QString>& values,
                  QString* error = nullptr);

// The company data of a profile row as StoreProfile takes it (every column from the third
// on); empty for an empty record.
QMap<QString, QString> ProfileValues(const QSqlRecord& profile);

// Removes the profile row of the administration (name matched without regard to case) from
// the "profiles" table of db's main schema; true when none is left.
bool DeleteProfile(QSqlDatabase db, const QString& administration, QString* error = nullptr);

// Carries a renamed administration's name into the tables of shared.sqlite (db's main
// schema) that name it: its profile row and its appointments (CAL_ADMIN). One transaction.
bool RenameAdministrationInSharedTables(QSqlDatabase db, const QString& oldName, const QString& newName,
                                        QString* error = nullptr);
