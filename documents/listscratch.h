#pragma once

#include "documents/doclists.h"

#include <QDate>
#include <QString>
#include <QStringList>

class TDatabase;

// The lists built over scratch tables (the connection's temporary tables): the VAT listing
// (89) and the day books of sales (101) and purchases (102).

struct ScratchListSettings
{
    bool vatInclusive = false;
    double vatThreshold = 250.0;   // EUROBTWLINE
    QString vatPrefix = QStringLiteral("BE"); // BTWID
};

// VATINC, EUROBTWLINE and BTWID of the administration's "admin.ini".
ScratchListSettings ReadScratchListSettings(const QString& adminIni);

struct ScratchListResult
{
    bool ok = false;
    QString error;          // the engine's reason when a step failed
    ListQueryText query;    // the list's query over its scratch table
    QStringList notices;    // lines the totals leave out (day books: document and rate)
};

// Fills the list's scratch table for the period (an invalid from: no period) and gives the
// query that reads it. A failing step leaves no half-filled table behind for the list.
ScratchListResult PrepareScratchList(TDatabase& db, int number, const QDate& from, const QDate& to,
                                     const ScratchListSettings& settings);

// The VAT number as the listing compares it: no blanks or dots, upper case.
QString NormalisedVatNumber(const QString& vatNumber);

// The names of the scratch tables (in the temp schema).
QString VatListingTable();
QString DayBookTable();
