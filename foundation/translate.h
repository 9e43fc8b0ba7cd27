#pragma once

#include <QString>

// Marks a Dutch text the user sees. The translation check of the test suite finds every
// NL("...") literal and demands a complete line for it in dll/Strings.DAT.
#define NL(text) QStringLiteral(text)

// Language index: 1 Dutch, 2 French, 3 English, 4 German, 0 unknown (texts show their key).
int  LanguageIndex();
void SetLanguageIndex(int index);
// Position of a LANGUAGE setting value in "NL|F|UK|DE|": 1 when empty, 0 when unknown.
int  LanguageIndexOf(const QString& language);

// The table is five parallel lists (key, Dutch, French, English, German); the first key that
// equals the text, case ignored, wins. The month and day names are registered before any file.
void LoadTranslations(const QString& file);
void AddTranslation(const QString& key, const QString& dutch, const QString& french,
                    const QString& german, const QString& english);
// Back to the built-in entries only (tests and tools that load another file).
void ResetTranslations();

// When on, a text without translation is shown in parentheses, so missing entries stand out.
void SetUntranslatedMarker(bool on);
bool UntranslatedMarker();

QString Translate(const QString& text);

// A '|' record of pairs "shown text|value|...": each shown text translated, values kept.
QString TranslatePairs(const QString& text);

QString MonthName(int n);     // 1 = januari
QString DayName(int n);       // 1 = zondag .. 7 = zaterdag, 8 = zondag again
QString ShortDayName(int n);  // "zo" .. "za", "zo"
