/*
 * Generates public holiday event lists for four countries in four languages and writes them as the
 * .imp files the event-list import reads. Each country has a table of rules, either fixed dates or
 * offsets from Easter Sunday. PublicHolidays evaluates a table for one year and sorts the result.
 * MakeHolidayList repeats this over a range of years and formats the lines. WriteHolidayLists
 * writes every country and language, plus each language's names file.
 */
#include "calendar/holidays.h"

#include "foundation/textfile.h"

#include <algorithm>
#include <array>

namespace {

// The order in which the lists are written and listed in each names file.
constexpr THolidayCountry kCountries[] = {THolidayCountry::Belgium, THolidayCountry::Netherlands,
                                          THolidayCountry::France, THolidayCountry::Germany};
// "Events" + suffix + ".txt" per language.
constexpr std::array<const char*, 4> kLanguageSuffixes{"", "f", "e", "d"};

using Names = std::array<const char*, 4>;   // Dutch, French, English, German

// A holiday on a fixed day, or a number of days from Easter Sunday.
struct Rule
{
    Names names;
    // A rule with a month uses month and day. With month 0 only fromEaster counts, in days,
    // negative for days before Easter.
    int month = 0;   // 0: moves with Easter
    int day = 0;
    int fromEaster = 0;
};

const Names kNewYear{"Nieuwjaar", "Jour de l'an", "New Year's Day", "Neujahr"};
const Names kGoodFriday{"Goede Vrijdag", "Vendredi saint", "Good Friday", "Karfreitag"};
const Names kEaster{"Pasen", "Pâques", "Easter Sunday", "Ostersonntag"};
const Names kEasterMonday{"Paasmaandag", "Lundi de Pâques", "Easter Monday", "Ostermontag"};
const Names kLabourDay{"Dag van de Arbeid", "Fête du Travail", "Labour Day", "Tag der Arbeit"};
const Names kAscension{"Hemelvaartsdag", "Ascension", "Ascension Day", "Christi Himmelfahrt"};
const Names kWhitSunday{"Pinksteren", "Pentecôte", "Whit Sunday", "Pfingstsonntag"};
const Names kWhitMonday{"Pinkstermaandag", "Lundi de Pentecôte", "Whit Monday", "Pfingstmontag"};
const Names kAssumption{"O.L.V. Hemelvaart", "Assomption", "Assumption Day", "Mariä Himmelfahrt"};
const Names kAllSaints{"Allerheiligen", "Toussaint", "All Saints' Day", "Allerheiligen"};
const Names kArmistice{"Wapenstilstand", "Armistice", "Armistice Day", "Waffenstillstand"};
const Names kChristmas{"Kerstmis", "Noël", "Christmas Day", "1. Weihnachtstag"};
const Names kBoxingDay{"Tweede Kerstdag", "Lendemain de Noël", "Boxing Day", "2. Weihnachtstag"};

QList<Rule> RulesOf(THolidayCountry country)
{
    switch (country) {
    case THolidayCountry::Belgium:
        // Two-value braces set a fixed date, and four-value braces with month 0 set an Easter
        // offset. The offsets are -2 for the Friday before, 1 for the Monday after, 39 for
        // Ascension Thursday, and 49 and 50 for Pentecost Sunday and Monday.
        return {{kNewYear, 1, 1},
                {kEaster, 0, 0, 0},
                {kEasterMonday, 0, 0, 1},
                {kLabourDay, 5, 1},
                {kAscension, 0, 0, 39},
                {kWhitSunday, 0, 0, 49},
                {kWhitMonday, 0, 0, 50},
                {{"Nationale feestdag", "Fête nationale", "National Day", "Nationalfeiertag"}, 7, 21},
                {kAssumption, 8, 15},
                {kAllSaints, 11, 1},
                {kArmistice, 11, 11},
                {kChristmas, 12, 25}};
    case THolidayCountry::Netherlands:
        return {{kNewYear, 1, 1},
                {kGoodFriday, 0, 0, -2},
                {{"Eerste Paasdag", "Pâques", "Easter Sunday", "Ostersonntag"}, 0, 0, 0},
                {{"Tweede Paasdag", "Lundi de Pâques", "Easter Monday", "Ostermontag"}, 0, 0, 1},
                // Koningsdag: 27 April, the day before when that is a Sunday (below).
                {{"Koningsdag", "Fête du Roi", "King's Day", "Königstag"}, 4, 27},
                {{"Bevrijdingsdag", "Jour de la Libération", "Liberation Day", "Befreiungstag"}, 5, 5},
                {kAscension, 0, 0, 39},
                {{"Eerste Pinksterdag", "Pentecôte", "Whit Sunday", "Pfingstsonntag"}, 0, 0, 49},
                {{"Tweede Pinksterdag", "Lundi de Pentecôte", "Whit Monday", "Pfingstmontag"}, 0, 0, 50},
                {{"Eerste Kerstdag", "Noël", "Christmas Day", "1. Weihnachtstag"}, 12, 25},
                {kBoxingDay, 12, 26}};
    case THolidayCountry::France:
        return {{kNewYear, 1, 1},
                {kEasterMonday, 0, 0, 1},
                {kLabourDay, 5, 1},
                {{"Overwinning 1945", "Victoire 1945", "Victory in Europe Day", "Tag des Sieges 1945"}, 5, 8},
                {kAscension, 0, 0, 39},
                {kWhitMonday, 0, 0, 50},
                {{"Nationale feestdag", "Fête nationale", "Bastille Day", "Nationalfeiertag"}, 7, 14},
                {kAssumption, 8, 15},
                {kAllSaints, 11, 1},
                {kArmistice, 11, 11},
                {kChristmas, 12, 25}};
    case THolidayCountry::Germany:
        return {{kNewYear, 1, 1},
                {kGoodFriday, 0, 0, -2},
                {kEasterMonday, 0, 0, 1},
                {kLabourDay, 5, 1},
                {kAscension, 0, 0, 39},
                {kWhitMonday, 0, 0, 50},
                {{"Dag van de Duitse Eenheid", "Jour de l'Unité allemande", "German Unity Day",
                  "Tag der Deutschen Einheit"},
                 10, 3},
                {kChristmas, 12, 25},
                {kBoxingDay, 12, 26}};
    }
    // An enum value not listed gives no rules and so no holidays.
    return {};
}

const Names& CountryNames(THolidayCountry country)
{
    static const Names belgium{"België", "Belgique", "Belgium", "Belgien"};
    static const Names netherlands{"Nederland", "Pays-Bas", "Netherlands", "Niederlande"};
    static const Names france{"Frankrijk", "France", "France", "Frankreich"};
    static const Names germany{"Duitsland", "Allemagne", "Germany", "Deutschland"};
    switch (country) {
    case THolidayCountry::Belgium: return belgium;
    case THolidayCountry::Netherlands: return netherlands;
    case THolidayCountry::France: return france;
    case THolidayCountry::Germany: break;
    }
    // Also reached for any value not matched above.
    return germany;
}

QString NameIn(const Names& names, int language)
{
    // A language outside 1 to 4 is clamped, so 0 gives the Dutch name and 9 the German one. The
    // strings are read as UTF-8 for the accented names.
    return QString::fromUtf8(names.at(size_t(qBound(1, language, 4) - 1)));
}

} // namespace

QDate EasterSunday(int year)
{
    // Gregorian Easter in integer arithmetic; the month comes out as 3 or 4. Example for 2024: a
    // 10, b 20, c 24, h 4, l 5, m 0. The month is then (4 + 5 + 114) / 31 = 3 and the day 123 % 31
    // + 1 = 31, so 31 March.
    const int a = year % 19;
    const int b = year / 100;
    const int c = year % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(year, month, day);
}

QList<THoliday> PublicHolidays(THolidayCountry country, int year, int language)
{
    const QDate easter = EasterSunday(year);
    QList<THoliday> holidays;
    for (const Rule& rule : RulesOf(country)) {
        // Easter-relative days may cross into the next month, which addDays handles.
        QDate date = rule.month == 0 ? easter.addDays(rule.fromEaster) : QDate(year, rule.month, rule.day);
        // King's Day never falls on a Sunday.
        if (country == THolidayCountry::Netherlands && rule.month == 4 && date.dayOfWeek() == Qt::Sunday)
            date = date.addDays(-1);
        holidays.append({date, NameIn(rule.names, language)});
    }
    // The sort is stable, so holidays on the same date keep their table order. For example, Labour
    // Day and Ascension both fall on 1 May when Easter is 23 March.
    std::stable_sort(holidays.begin(), holidays.end(),
                     [](const THoliday& a, const THoliday& b) { return a.date < b.date; });
    return holidays;
}

THolidayList MakeHolidayList(THolidayCountry country, int language, int firstYear, int lastYear)
{
    // The prefix names the list, and the kind goes into each line's message field, both in the
    // chosen language.
    static const Names prefix{"Feestdagen", "Jours fériés", "Public holidays", "Feiertage"};
    static const Names kind{"Wettelijke feestdag", "Jour férié légal", "Public holiday", "Gesetzlicher Feiertag"};
    const QString countryName = NameIn(CountryNames(country), language);
    THolidayList list;
    // The arguments fill %1 to %4 in order. Example: English, Belgium and 2024 to 2030 give
    // "Public holidays Belgium 2024-2030", which also becomes the file name.
    list.name = QStringLiteral("%1 %2 %3-%4")
                    .arg(NameIn(prefix, language), countryName)
                    .arg(firstYear)
                    .arg(lastYear);
    // A number per country and language, so two installed lists never share one.
    list.number = 100 + 10 * (qBound(1, language, 4) - 1) + int(country) + 1;
    list.lines.append(QString::number(list.number));
    for (int year = firstYear; year <= lastYear; ++year) {
        for (const THoliday& holiday : PublicHolidays(country, year, language)) {
            // subject|day/month/year|reminder|place|country|message|time|
            list.lines.append(QStringLiteral("%1|%2|FALSE||%3|%4||")
                                  .arg(holiday.name, holiday.date.toString(QStringLiteral("d/M/yyyy")), countryName,
                                       NameIn(kind, language)));
        }
    }
    return list;
}

bool WriteHolidayLists(const QString& eventsFolder, int firstYear, int lastYear)
{
    bool ok = true;
    for (int language = 1; language <= 4; ++language) {
        QStringList names;
        for (THolidayCountry country : kCountries) {
            const THolidayList list = MakeHolidayList(country, language, firstYear, lastYear);
            // The save comes before "&& ok", so an earlier failure does not stop later files from
            // being written.
            ok = SaveTextLines(eventsFolder + list.name + QStringLiteral(".imp"), list.lines) && ok;
            names.append(list.name);
        }
        const QString suffix = QString::fromLatin1(kLanguageSuffixes.at(size_t(language - 1)));
        ok = SaveTextLines(eventsFolder + QStringLiteral("Events") + suffix + QStringLiteral(".txt"), names) && ok;
    }
    // Emptying the installed file leaves no list counted as installed, so the next synchronization
    // imports every wanted list anew.
    return SaveTextLines(eventsFolder + QStringLiteral("EvInstalled.dat"), {}) && ok;
}
