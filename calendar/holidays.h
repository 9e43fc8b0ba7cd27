#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The public holiday lists shipped in events/: the national holidays of Belgium, the
// Netherlands, France and Germany, named in the four interface languages, as event lists.

enum class THolidayCountry { Belgium, Netherlands, France, Germany };

struct THoliday
{
    QDate date;
    QString name;
};

// Easter Sunday of the Gregorian calendar (the anonymous Gregorian computus).
QDate EasterSunday(int year);

// The country's national public holidays of a year in date order, named in the language
// (1 Dutch, 2 French, 3 English, 4 German).
QList<THoliday> PublicHolidays(THolidayCountry country, int year, int language);

// One country's list in one language for the years, as "events/<name>.imp" holds it.
struct THolidayList
{
    QString name;       // also the file name, without ".imp"
    qint64 number = 0;  // line 1
    QStringList lines;  // the whole file
};
THolidayList MakeHolidayList(THolidayCountry country, int language, int firstYear, int lastYear);

// Writes the lists of every country and language into the folder: the ".imp" files, the
// "Events<suffix>.txt" files naming them and an empty "EvInstalled.dat". False when a file
// could not be written.
bool WriteHolidayLists(const QString& eventsFolder, int firstYear, int lastYear);
