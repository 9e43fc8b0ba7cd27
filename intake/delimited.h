#pragma once

#include <QList>
#include <QString>

#include "intake/importsource.h"

// The delimited mode: every source record becomes one line of "import.txt", the chosen
// fields' texts each followed by "|". A record stays on its line: line breaks in a value are
// written "<br>" and a "|" as "¦".

// A value as it is written.
QString DelimitedValue(const QString& value);

struct DelimitedOutcome
{
    bool ok = false;
    QString error;      // translated
    int lines = 0;
    bool stopped = false;
};

// Writes the fields (indexes into the source's fields, in this order) of every record to file
// (Windows-1252, CR LF), replacing it only once every line is written; a stop keeps the lines
// written before it.
DelimitedOutcome WriteDelimited(TImportSource& source, const QList<int>& fields, const QString& file,
                                const QString& caption);

// The source fields the delimited mode offers (indexes, in order): every field of a text file;
// of a table only text, integer, yes/no, number, money, date and time fields.
QList<int> DelimitedFields(const QList<int>& sourceTypes, bool tableSource);

// Where a delimited text goes: the administration's folder for a text source, named by the
// administration (checked, so the name cannot lead out of the data folder); the given folder
// for a table. Empty when the name is refused.
QString DelimitedOutputFile(bool tableSource, const QString& administrationName, const QString& folder);
