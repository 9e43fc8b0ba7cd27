/*
 * Reads the calendar's look and first-entry flag from the settings file, and reads and writes the
 * chosen days in a plain text file. Colours go through ColourOfSetting, which takes the lowest
 * byte as red. Chosen days are written in one fixed format. They are read back with the locale's
 * forms and a bare date as fallbacks, and duplicates are dropped. One unreadable line clears the
 * whole file.
 */
#include "calendar/calsettings.h"

#include <QDateTime>
#include <QLocale>

#include "foundation/settingsfile.h"
#include "foundation/textfile.h"
#include "foundation/textutil.h"

namespace {

constexpr int kWhite = 16777215;
constexpr int kDarkTeal = 6443264;   // RGB 0, 81, 98
// How the chosen days are written; the locale's own forms are read as well.
const QString kChosenDayFormat = QStringLiteral("dd/MM/yyyy HH:mm:ss");

QColor ColourSetting(const QString& ovraIni, const QString& key, int defaultValue)
{
    return ColourOfSetting(ReadSettingInt(ovraIni, key, defaultValue));
}

QDate ChosenDayOf(const QString& line)
{
    const QString text = line.trimmed();
    // The forms are tried in turn: the fixed format, the locale's short and then long date-time
    // form, and finally the first ten characters as a bare date. Each later form runs only while
    // the earlier ones failed, so "14/12/2026 xx" fails the first three and still yields 14
    // December 2026.
    QDateTime moment = QDateTime::fromString(text, kChosenDayFormat);
    const QLocale locale;
    for (QLocale::FormatType format : {QLocale::ShortFormat, QLocale::LongFormat}) {
        if (!moment.isValid())
            moment = locale.toDateTime(text, format);
    }
    if (moment.isValid())
        return moment.date();
    return QDate::fromString(text.left(10), QStringLiteral("dd/MM/yyyy"));
}

} // namespace

QColor ColourOfSetting(qint64 value)
{
    // Bits 0 to 7 give red, 8 to 15 green and 16 to 23 blue; any higher bits are dropped.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

TCalendarLook ReadCalendarLook(const QString& ovraIni)
{
    TCalendarLook look;
    look.rings = ReadSettingBool(ovraIni, QStringLiteral("SHOWRINGS"));
    look.background = ColourSetting(ovraIni, QStringLiteral("CALBACKCOLOR"), kWhite);
    look.headerBackground = ColourSetting(ovraIni, QStringLiteral("CALTOPBACKCOLOR"), kWhite);
    look.text = ColourSetting(ovraIni, QStringLiteral("CALTEXTCOLOR"), kDarkTeal);
    look.headerText = ColourSetting(ovraIni, QStringLiteral("CALTOPTEXTCOLOR"), kDarkTeal);
    look.monthBackground = ColourSetting(ovraIni, QStringLiteral("CALCOLOR"), kWhite);
    bool found = false;
    // The found flag lets a missing key leave the panel off without consulting EvalBool.
    const QString panel = ReadSetting(ovraIni, QStringLiteral("CALBOODSVENSTER"), &found);
    look.messagePanel = found && EvalBool(panel);
    return look;
}

bool IsFirstCalendarEntry(const QString& ovraIni)
{
    return ReadSettingBool(ovraIni, QStringLiteral("CALFIRSTTIME"));
}

bool MarkCalendarEntered(const QString& ovraIni)
{
    // Storing false makes IsFirstCalendarEntry answer false from then on; the result only tells
    // whether the write succeeded.
    return WriteSetting(ovraIni, QStringLiteral("CALFIRSTTIME"), BoolText(false));
}

QString ChosenDaysFile(const QString& dataFolder)
{
    // No separator is added, so dataFolder must already end in one.
    return dataFolder + QStringLiteral("cal.ini");
}

QList<QDate> ReadChosenDays(const QString& file)
{
    QList<QDate> days;
    for (const QString& line : LoadTextLines(file)) {
        if (line.trimmed().isEmpty())
            continue;
        const QDate day = ChosenDayOf(line);
        if (!day.isValid()) {
            // One unreadable line discards everything: the file is rewritten empty and no days are
            // returned, not even those parsed before it.
            SaveTextLines(file, {});
            return {};
        }
        // Keeps the first occurrence of each date, in file order.
        if (!days.contains(day))
            days.append(day);
    }
    return days;
}

bool WriteChosenDays(const QString& file, const QList<QDate>& days)
{
    QStringList lines;
    for (const QDate& day : days)
        lines << QDateTime(day, QTime(0, 0)).toString(kChosenDayFormat);
    return SaveTextLines(file, lines);
}
