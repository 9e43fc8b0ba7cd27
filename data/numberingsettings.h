#pragma once

#include <QList>
#include <QMap>
#include <QString>

// What the numbering dialog edits in the administration's "admin.ini": the pattern FNRCODE
// (free prefix, type letter, year) and the counters of the numbered document types. The
// numbers themselves are built by documentnumbers' DocumentNumberText alone.

struct TNumberPattern
{
    QString prefix;
    bool letter = true;
    bool year = true;

    bool operator==(const TNumberPattern&) const = default;
};

// The pattern of an FNRCODE value; an empty value is the default (no prefix, letter, year).
TNumberPattern NumberPatternOf(const QString& fnrcode);
// The FNRCODE value: prefix, "TRUE"/"FALSE", "TRUE"/"FALSE", each followed by "|".
QString NumberPatternText(const TNumberPattern& pattern);

// The document types that are numbered, in the order they are offered.
QList<int> NumberedDocumentTypes();

// The settings as stored: the pattern and the counter of every numbered type (0 when missing
// or not a number).
struct TNumbering
{
    TNumberPattern pattern;
    QMap<int, int> counters;   // type -> last issued counter
};
TNumbering ReadNumbering(const QString& adminIni);

// The next number of the type under the settings (the counter advanced by one), in the year.
QString NextNumberOf(const TNumbering& numbering, int type, int year);
// The longest prefix the pattern can take so the type's next number fits F_FACNR (never below 0).
int NumberPrefixLimit(const TNumbering& numbering, int type, int year);
// The first numbered type's next number that would be wider than F_FACNR; empty when all fit.
QString TooWideNumber(const TNumbering& numbering, int year);
// Writes FNRCODE and the counters that differ from the file's; false on a write error.
bool SaveNumbering(const QString& adminIni, const TNumbering& numbering);
