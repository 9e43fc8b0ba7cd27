#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

// The keys the settings dialog edits in "ovra.ini" and "admin.ini": how each is read, its
// default, and the order OK writes them in. Window-free, so the rules are tested on files.

enum class SettingKind {
    Text,           // trimmed text (empty when absent)
    Integer,        // IntOrDefault with the key's default
    Colour,         // decimal blue * 65536 + green * 256 + red; out of range gives the default
    Number,         // FloatOrDefault with the key's default; written without a trailing ".0"
    Flag,           // bool, written "TRUE"/"FALSE"
    InvertedFlag,   // bool shown as the opposite of the stored flag (FASTINVOICE)
};

// How a stored flag is read, as the part that uses the key reads it.
enum class FlagRule {
    UnlessFalse,    // true unless the value is "FALSE" in any case; absent counts as true
    OnlyTrue,       // true only for "TRUE" in any case; absent counts as false
};

struct SettingKey
{
    QString key;
    SettingKind kind = SettingKind::Text;
    QVariant fallback;                  // shown when the key is absent or unreadable
    FlagRule rule = FlagRule::OnlyTrue; // flags only
};

// The values of one file by key: bool for flags, int for integers and colours, double for
// numbers, QString for texts. A key missing from the map is not written.
using TSettingValues = QMap<QString, QVariant>;

// Every key of the program settings, in the order OK writes them.
const QList<SettingKey>& OvraSettingKeys();
// Every key of the administration settings, in the order OK writes them.
const QList<SettingKey>& AdminSettingKeys();
// The key of that name in either table; nullptr when it is none of them.
const SettingKey* FindSettingKey(const QString& key);

// A settings file read once into memory; keys are replaced (the first whole-key line) or
// appended in memory; Save writes it once, atomically, creating a missing file.
class TSettingsLines
{
public:
    explicit TSettingsLines(QString path = {});

    // False (with *error) when the file exists but cannot be read; a missing file gives no lines.
    bool Load(QString* error = nullptr);
    const QString& Path() const { return m_path; }
    const QStringList& Lines() const { return m_lines; }

    // The trimmed value of the key's first line; *found false when there is none.
    QString Value(const QString& key, bool* found = nullptr) const;
    void Set(const QString& key, const QString& value);
    // False (with *error naming the file) when it could not be written.
    bool Save(QString* error = nullptr) const;

private:
    QString m_path;
    QStringList m_lines;
};


// One key read by its rule.
QVariant ReadSettingValue(const TSettingsLines& file, const SettingKey& key);
// The text a value is written as ("TRUE"/"FALSE" for flags, the opposite for inverted flags).
QString SettingText(const SettingKey& key, const QVariant& value);

TSettingValues ReadSettingValues(const TSettingsLines& file, const QList<SettingKey>& keys);
// Puts every key that values holds into the loaded copy, in the table's order.
void PutSettingValues(TSettingsLines& file, const QList<SettingKey>& keys, const TSettingValues& values);

// The alternative currency OK keeps: "EUR" unless the main currency is the euro.
QString AlternativeCurrencyFor(const QString& mainCurrency, const QString& chosenAlternative);
// LANGUAGE as the language buttons show it: "F", "UK", "DE" themselves, any other non-empty
// value "NL", empty stays empty.
QString LanguageButtonOf(const QString& stored);

// Both files of the dialog, read once when it is shown and written once by OK.
struct TSettingsFiles
{
    TSettingsLines ovra;
    TSettingsLines admin;
    TSettingValues ovraValues;
    TSettingValues adminValues;
    // The mail password as read; it is kept apart from the file (the desktop's secret store
    // when one runs), so it is stored only when OK changes it.
    QString loadedMailPassword;

    // Reads both files. False (with *error) when one exists but cannot be read.
    bool Load(const QString& ovraIni, const QString& adminIni, QString* error = nullptr);
    // Reads both files again, puts the values in and writes "admin.ini", then "ovra.ini".
    // The mail password goes to the mail settings' store. False with
    // *error naming the file at the first failure; nothing is reported as saved then.
    bool Save(QString* error = nullptr);
};

// The system's proxy for web requests as "host:port" (empty when it uses none).
QString SystemProxy();

// PROXY as the dialog shows it: the system's proxy when it has one (the box ticked), otherwise
// the stored text and flag, so a proxy typed by hand survives opening the dialog.
struct ShownProxy
{
    QString proxy;
    bool use = false;
};
ShownProxy ProxyToShow(const QString& stored, bool storedUse, const QString& systemProxy);

// A new logo: the scaled file programFolder + "bmp/" + scaledName becomes dataFolder +
// "COMPANY_LOGO" + its extension (the scaled file removed), the administration's
// "Scaled_COMPANY_LOGO" + extension goes, and the previous logo of that name in the
// administration folder is deleted unless it names a file elsewhere. The new name relative to
// the data folder; empty with *error when nothing was copied.
QString TakeScaledLogo(const QString& programFolder, const QString& dataFolder, const QString& administrationFolder,
                       const QString& scaledName, const QString& previousLogo, QString* error);
// Whether a stored COMPANYLOGO names a file directly in the data folder (only those are ever
// deleted).
bool IsLogoInDataFolder(const QString& logo);
