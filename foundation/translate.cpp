/*
 * Translates Dutch user texts through a process-wide table of five parallel lists, looked up by
 * case-folded key, and keeps Qt's own translation in step with the chosen language. The table is
 * built on first use with the month and day names, then grows through LoadTranslations and
 * AddTranslation. Only the first entry for each key is indexed, so earlier entries win. Translate
 * reads the language index set by SetLanguageIndex and falls back to the text itself, optionally
 * bracketed.
 */
#include "foundation/translate.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QLibraryInfo>
#include <QPointer>
#include <QSet>
#include <QStringDecoder>
#include <QTranslator>

#include <functional>

#include "foundation/homefolder.h"
#include "foundation/records.h"

namespace {

struct TranslationTable
{
    QStringList keys, dutch, french, english, german;
    // Later entries with an equal key are still appended to the lists, but this map never reaches
    // them.
    QHash<QString, int> firstIndex;  // case-folded key -> first entry with that key

};

void AddBuiltInEntries(TranslationTable& table);

TranslationTable& Table()
{
    // Built once, on first use, so even a Translate before any file is loaded sees the month and
    // day names.
    static TranslationTable table = [] {
        TranslationTable t;
        AddBuiltInEntries(t);
        return t;
    }();
    return table;
}

void AddEntry(TranslationTable& table, const QString& key, const QString& nl, const QString& fr,
              const QString& en, const QString& de)
{
    const QString folded = key.toCaseFolded();
    if (!table.firstIndex.contains(folded))  // the first equal key wins
        table.firstIndex.insert(folded, table.keys.size());
    table.keys << key;
    table.dutch << nl;
    table.french << fr;
    table.english << en;
    table.german << de;
}

void AddBuiltInEntries(TranslationTable& table)
{
    // key, Dutch, French, German, English, as AddTranslation takes them.
    static const char* const entries[][5] = {
        {"januari", "januari", "janvier", "januar", "january"},
        {"februari", "februari", "f\u00e9vrier", "februar", "february"},
        {"maart", "maart", "mars", "m\u00e4rz", "march"},
        {"april", "april", "avril", "april", "april"},
        {"mei", "mei", "mai", "mai", "may"},
        {"juni", "juni", "juin", "juni", "june"},
        {"juli", "juli", "juillet", "juli", "july"},
        {"augustus", "augustus", "ao\u00fbt", "august", "august"},
        {"september", "september", "septembre", "september", "september"},
        {"oktober", "oktober", "octobre", "oktober", "october"},
        {"november", "november", "novembre", "november", "november"},
        {"december", "december", "d\u00e9cembre", "dezember", "december"},
        {"zondag", "zondag", "dimanche", "sonntag", "sunday"},
        {"maandag", "maandag", "lundi", "montag", "monday"},
        {"dinsdag", "dinsdag", "mardi", "dienstag", "tuesday"},
        {"woensdag", "woensdag", "mercredi", "mittwoch", "wednesday"},
        {"donderdag", "donderdag", "jeudi", "donnerstag", "thursday"},
        {"vrijdag", "vrijdag", "vendredi", "freitag", "friday"},
        {"zaterdag", "zaterdag", "samedi", "samstag", "saturday"},
        {"zo", "zo", "di", "so", "su"},
        {"ma", "ma", "lu", "mo", "mo"},
        {"di", "di", "ma", "di", "tu"},
        {"wo", "wo", "me", "mi", "we"},
        {"do", "do", "je", "do", "th"},
        {"vr", "vr", "ve", "fr", "fr"},
        {"za", "za", "sa", "sa", "sa"},
    };
    for (const auto& e : entries) {
        // The array holds German before English, so those two columns are swapped here to match
        // AddEntry's order.
        AddEntry(table, QString::fromUtf8(e[0]), QString::fromUtf8(e[1]), QString::fromUtf8(e[2]),
                 QString::fromUtf8(e[4]), QString::fromUtf8(e[3]));
    }
}

// Starts as Dutch, so lookups use the Dutch column until SetLanguageIndex is called.
int g_languageIndex = 1;
bool g_untranslatedMarker = false;

bool IsAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool IsTranslatable(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Blank texts and a lone punctuation sign such as ":" or "|" are left alone.
    if (trimmed.isEmpty())
        return false;
    if (trimmed.size() == 1) {
        const QChar c = trimmed.at(0);
        if ((c >= QLatin1Char('!') && c <= QLatin1Char('/'))
            || (c >= QLatin1Char(':') && c <= QLatin1Char('@')) || c == QLatin1Char('|'))
            return false;
    }
    // A path such as "C:\data" (or "C:/data", as paths are written here).
    if (text.size() >= 3 && text.at(1) == QLatin1Char(':')
        && (text.at(2) == QLatin1Char('\\') || text.at(2) == QLatin1Char('/')))
        return false;
    // A text without any ASCII letter, such as "12,50" or "--", is not looked up.
    return std::any_of(text.cbegin(), text.cend(), IsAsciiLetter);
}

QString LanguageColumn(const TranslationTable& table, int index, int language)
{
    switch (language) {
    case 1: return table.dutch.at(index);
    case 2: return table.french.at(index);
    case 3: return table.english.at(index);
    case 4: return table.german.at(index);
    // Any other index, 0 included, returns the key column.
    default: return table.keys.at(index);
    }
}

QString DecodeTranslationFile(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // Any invalid UTF-8 sequence makes the whole file be decoded again as Windows-1252, so one
    // file never mixes the two.
    if (!utf8.hasError())
        return text;
    QStringDecoder ansi("windows-1252");
    return ansi.decode(bytes);
}

}  // namespace

int LanguageIndex()
{
    return g_languageIndex;
}

namespace {

// Qt's own texts (file dialogs, standard buttons, an edit's context menu) follow the program's
// language, from the translations Qt ships.
void InstallQtTranslation(int index)
{
    // The QPointer becomes null if the translator is destroyed elsewhere, so the delete below
    // never frees it twice.
    static QPointer<QTranslator> installed;
    static int installedIndex = -1;
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application nothing is recorded, so a later call made once the application exists
    // still installs.
    if (!app || installedIndex == index)
        return;
    delete installed;   // a deleted translator takes itself out of the application
    // The index is recorded before loading, so a language whose Qt file is missing is not tried
    // again until another language has been set. Index 0 only removes the previous translation.
    installedIndex = index;
    static const char* const codes[] = {"", "nl", "fr", "en", "de"};
    if (index < 1 || index > 4)
        return;
    auto* translator = new QTranslator(app);
    if (translator->load(QStringLiteral("qtbase_") + QLatin1String(codes[index]),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        app->installTranslator(translator);
        installed = translator;
    } else {
        delete translator;
    }
}

} // namespace

void SetLanguageIndex(int index)
{
    // Any index outside 1 to 4 becomes 0, which makes table lookups return the key column.
    g_languageIndex = (index >= 1 && index <= 4) ? index : 0;
    InstallQtTranslation(g_languageIndex);
}

int LanguageIndexOf(const QString& language)
{
    if (language.trimmed().isEmpty())
        return 1;
    return IndexInList(QStringLiteral("NL|F|UK|DE|"), language);
}

void LoadTranslations(const QString& file)
{
    QString path = file;
    // A bare file name is taken from the program folder; a name containing "/" is used as given.
    if (!path.contains(QLatin1Char('/')))
        path = ProgramFolder() + path;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QString text = DecodeTranslationFile(f.readAll());
    TranslationTable& table = Table();
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        // A leading byte order mark is removed before the length and comment checks.
        if (line.startsWith(QChar(0xFEFF)))
            line = line.mid(1).trimmed();
        // Lines under five characters and "//" comment lines are skipped. A "\r" from Windows line
        // ends was already removed by the trim.
        if (line.size() < 5 || line.startsWith(QLatin1String("//")))
            continue;
        // File fields run key|Dutch|French|English|German, unlike AddTranslation's
        // German-before-English order. Missing fields stay empty, so Translate then returns the
        // text itself.
        const QStringList f = line.split(QLatin1Char('|'));
        auto field = [&f](int i) { return i < f.size() ? f.at(i) : QString(); };
        AddEntry(table, field(0), field(1), field(2), field(3), field(4));
    }
}

void AddTranslation(const QString& key, const QString& dutch, const QString& french,
                    const QString& german, const QString& english)
{
    // The German and English arguments are swapped into the table's column order.
    AddEntry(Table(), key, dutch, french, english, german);
}

void ResetTranslations()
{
    TranslationTable& table = Table();
    // Entries from files and from AddTranslation are dropped; the language index and the marker
    // setting are kept.
    table = TranslationTable();
    AddBuiltInEntries(table);
}

void SetUntranslatedMarker(bool on)
{
    g_untranslatedMarker = on;
}

bool UntranslatedMarker()
{
    return g_untranslatedMarker;
}

QString Translate(const QString& text)
{
    // A text that is not translatable comes back trimmed, while a missing translation returns the
    // text untrimmed.
    if (!IsTranslatable(text))
        return text.trimmed();
    // A text holding its own translations gives the field of the current language, and the first
    // field when that one is empty: "Ja|Oui|Yes|Ja" gives "Yes" for language 3.
    if (text.contains(QLatin1Char('|'))) {
        const QString own = FieldOf(text, g_languageIndex);
        return own.isEmpty() ? FieldOf(text, 1) : own;
    }
    QString result;
    const TranslationTable& table = Table();
    const auto it = table.firstIndex.constFind(text.toCaseFolded());
    if (it != table.firstIndex.cend())
        result = LanguageColumn(table, it.value(), g_languageIndex);
    // An empty column also counts as missing, so an entry without French shows the text as passed,
    // bracketed when the marker is on.
    if (result.isEmpty())
        return g_untranslatedMarker ? QLatin1Char('(') + text + QLatin1Char(')') : text;
    return result;
}

QString TranslatePairs(const QString& text)
{
    QStringList fields = text.split(QLatin1Char('|'));
    // Only even indexes, the shown texts, are translated, so "Ja|1|Nee|0" keeps 1 and 0 as they
    // are.
    for (int i = 0; i < fields.size(); i += 2)
        fields[i] = Translate(fields.at(i));
    return fields.join(QLatin1Char('|'));
}

QString MonthName(int n)
{
    // The Dutch name is looked up as a key. Built-in entries always come before any loaded or
    // added ones, so these names keep their built-in translations.
    return Translate(FieldOf(
        QStringLiteral("januari|februari|maart|april|mei|juni|juli|augustus|september|oktober|"
                       "november|december|"),
        n));
}

QString DayName(int n)
{
    return Translate(FieldOf(
        QStringLiteral("zondag|maandag|dinsdag|woensdag|donderdag|vrijdag|zaterdag|zondag|"), n));
}

QString ShortDayName(int n)
{
    return Translate(FieldOf(QStringLiteral("zo|ma|di|wo|do|vr|za|zo|"), n));
}
