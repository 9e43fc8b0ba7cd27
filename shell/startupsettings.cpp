/*
 * Two pages of the settings dialog. The administrations page lists the administrations found in
 * the data folder and runs new, switch, copy, rename and delete through the dialog's services and
 * the core's administration functions. It reloads the list after each change, and it closes the
 * dialog without saving when another administration becomes open. The backup page shows the
 * archive folder and lists the open administration's archives followed by the template archives;
 * it restores one of them or deletes several, and on Save it hands BACKUPDIR and BACKUPTEMPLATES
 * back to the dialog. Every service is optional and is checked before use.
 */
#include "shell/startupsettings.h"

#include "foundation/currency.h"
#include "foundation/numbers.h"
#include "foundation/records.h"
#include "foundation/settingsfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "shell/messagesink.h"

#include <QFileInfo>

#include <limits>

namespace {

constexpr int kDefaultReminderMinutes = 2;

// Zero, negative and unreadable text all give the default, so "0" or "-5" for a width gives 800.
int PositiveOr(const QString& text, int defaultValue)
{
    const int value = IntOrDefault(text.trimmed(), defaultValue);
    return value > 0 ? value : defaultValue;
}

} // namespace

QString ApplicationTitle()
{
    return QStringLiteral("Quillon PRO");
}

QString NoAdministrationName()
{
    return QStringLiteral("NIL999");
}

// When the key is absent, or its first field is "MAX" in any case, the default-constructed
// placement is kept. Otherwise left and top default to 0, and width and height default to 800 and
// 600.
MainPlacement ParseMainPos(const QString& value, bool present)
{
    MainPlacement placement;
    if (!present || FieldOf(value, 1).trimmed().compare(QLatin1String("MAX"), Qt::CaseInsensitive) == 0)
        return placement;
    placement.maximised = false;
    placement.left = IntOrDefault(FieldOf(value, 2).trimmed(), 0);
    placement.top = IntOrDefault(FieldOf(value, 3).trimmed(), 0);
    // A window without area could never be found again.
    placement.width = PositiveOr(FieldOf(value, 4), 800);
    placement.height = PositiveOr(FieldOf(value, 5), 600);
    return placement;
}

// A maximised window drops its bounds. Otherwise a rectangle at 10,20 of 800 by 600 becomes
// "|10|20|800|600|", whose fields 2 to 5 ParseMainPos reads back as left, top, width and height.
QString FormatMainPos(bool maximised, const QRect& bounds)
{
    if (maximised)
        return QStringLiteral("MAX|");
    return QStringLiteral("|%1|%2|%3|%4|")
        .arg(bounds.left()).arg(bounds.top()).arg(bounds.width()).arg(bounds.height());
}

// Red is in the lowest byte, so 255 gives pure red, 65536 pure blue, and 0x0080FF red 255 with
// green 128. Text that is not a whole number, or is above 0xFFFFFF, gives an invalid colour, which
// callers treat as unset.
QColor SettingColor(const QString& value)
{
    bool ok = false;
    const qlonglong number = value.trimmed().toLongLong(&ok);
    if (!ok || number < 0 || number > 0xFFFFFF)
        return {};
    return QColor(int(number & 0xFF), int((number >> 8) & 0xFF), int((number >> 16) & 0xFF));
}

// Minutes become milliseconds, capped at the largest int: "5" gives 300000 and "0" gives 0.
// Negative or unreadable text falls back to two minutes (120000).
int ReminderIntervalMs(const QString& value)
{
    bool ok = false;
    const qlonglong minutes = value.trimmed().toLongLong(&ok);
    if (!ok || minutes < 0)
        return kDefaultReminderMinutes * 60000;
    return int(std::min<qlonglong>(minutes * 60000, std::numeric_limits<int>::max()));
}

// After trimming, both "EUR" in any case and the euro sign count as the euro.
bool IsEuroSetting(const QString& code)
{
    const QString trimmed = code.trimmed();
    return trimmed.compare(QLatin1String("EUR"), Qt::CaseInsensitive) == 0
        || trimmed == QString(QChar(0x20AC));
}

// An empty name, or the name from NoAdministrationName in any case, means there is no default
// administration to open.
bool StartupSettings::HasDefaultAdministration() const
{
    return !defaultAdministration.isEmpty()
        && defaultAdministration.compare(NoAdministrationName(), Qt::CaseInsensitive) != 0;
}

// An unset scroll box colour falls back to the main colour.
QColor StartupSettings::CardPanelColor() const
{
    return scrollBoxColor.isValid() ? scrollBoxColor : mainColor;
}

StartupSettings ReadStartupSettings(const QString& ovraIni)
{
    StartupSettings s;
    const auto read = [&ovraIni](const char* key, bool* found = nullptr) {
        return ReadSetting(ovraIni, QString::fromLatin1(key), found);
    };
    bool found = false;
    const QString timer = read("TIMERINT", &found);
    // An absent TIMERINT gives the same two-minute default as an unreadable one.
    s.reminderIntervalMs = found ? ReminderIntervalMs(timer) : kDefaultReminderMinutes * 60000;
    s.mainColor = SettingColor(read("MAINCOLOR"));
    const QString mainPos = read("MAINPOS", &found);
    s.placement = ParseMainPos(mainPos, found);

    // The found flag separates absent from empty, so a MUNT that is present but empty stays empty
    // instead of taking "BEF". The same holds for ALTMUNT and DEFADMIN.
    s.mainCurrency = read("MUNT", &found);
    if (!found)
        s.mainCurrency = QStringLiteral("BEF");
    s.altCurrency = read("ALTMUNT", &found);
    if (!found)
        s.altCurrency = QStringLiteral("EUR");
    // Currency lines are looked up in the folder that holds the settings file, not in the working
    // folder.
    const QString folder = QFileInfo(ovraIni).absolutePath() + QLatin1Char('/');
    s.mainCurrencyLine = CurrencyLine(folder, s.mainCurrency, QString());
    s.altCurrencyLine = CurrencyLine(folder, s.altCurrency, QString());
    s.euroLine = CurrencyLine(folder, QStringLiteral("EUR"), QString());
    s.euroIsMain = IsEuroSetting(s.mainCurrency);

    s.languageIndex = LanguageIndexOf(read("LANGUAGE"));
    s.defaultAdministration = read("DEFADMIN", &found);
    if (!found)
        s.defaultAdministration = NoAdministrationName();
    s.standardVat = ReadSettingFloat(ovraIni, QStringLiteral("STBTW"), 21.0);
    s.scrollBoxColor = SettingColor(read("SCROLLBOXCOLOR"));
    s.quickSearchBelow = ReadSettingBool(ovraIni, QStringLiteral("LETITDOWN"));
    s.reminderOn = ReadSettingBool(ovraIni, QStringLiteral("REMINDERON"));
    s.doBackup = ReadSettingBool(ovraIni, QStringLiteral("DOBACKUP"));
    s.backupTemplates = ReadSettingBool(ovraIni, QStringLiteral("BACKUPTEMPLATES"));
    s.backupDir = read("BACKUPDIR");
    return s;
}

QString MainWindowCaption(const QString& administration, bool vatInclusive)
{
    QString caption = FillPlaceholders(Translate(NL("%s   Administratie: %s ")),
                                       {ApplicationTitle(), administration});
    if (vatInclusive)
        caption += QLatin1Char('(') + Translate(NL("BTWi")) + QLatin1Char(')');
    return caption;
}
