#pragma once

#include <QString>
#include <QStringList>

class CurrencyBook;
class TDatabase;

// The rules of the document dialog ("Verkoopdocument"), window-free.

// The standard texts of "facMessage.txt" in the data folder; a missing or unreadable file has
// none. Saving writes the whole list.
QStringList LoadStandardTexts(const QString& dataFolder);
bool SaveStandardTexts(const QString& dataFolder, const QStringList& texts);
// The memo as one list entry: its lines joined by blanks.
QString StandardTextOf(const QString& memo);

// A year whose documents were put away: "Clean-Up/<year>/Factuur.sqlite" exists in the
// administration folder.
bool IsHiddenYear(const QString& administrationFolder, int year);

// A currency every price can be converted with: the file has a record with a rate above 0.
bool IsUsableCurrency(const CurrencyBook& book, const QString& code);

// Another document of the type already carries the number (case ignored; only for the
// numbered types). False when none does or the table cannot be read.
bool IsNumberTaken(TDatabase& db, int type, const QString& number, int documentId);
