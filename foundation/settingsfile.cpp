/*
 * Reads "KEY value" lines and "[name]...[END]" sections of a text settings file. Both ReadSetting
 * and WriteSetting find a line with the same whole-key test, and writing saves the complete line
 * list again.
 */
#include "foundation/settingsfile.h"

#include "foundation/settingsline.h"

#include "foundation/numbers.h"
#include "foundation/textfile.h"
#include "foundation/textutil.h"


namespace {

bool HasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

QString ReadSetting(const QString& file, const QString& key, bool* found)
{
    QString value;
    if (!key.isEmpty()) {
        const QStringList lines = LoadTextLines(file);
        for (const QString& line : lines) {
            if (SettingLineHasKey(line, key)) {
                value = SettingLineValue(line, key);
                break;
            }
        }
    }
    // A key that is present with an empty value reports not found, just like a missing key.
    if (found)
        *found = !value.isEmpty();
    return value;
}

int ReadSettingInt(const QString& file, const QString& key, int defaultValue)
{
    return IntOrDefault(ReadSetting(file, key), defaultValue);
}

double ReadSettingFloat(const QString& file, const QString& key, double defaultValue)
{
    return FloatOrDefault(ReadSetting(file, key), defaultValue);
}

bool ReadSettingBool(const QString& file, const QString& key)
{
    // Only a value reading FALSE, in any case, gives false, so a missing or empty setting counts
    // as true.
    return ReadSetting(file, key).toUpper() != QLatin1String("FALSE");
}

bool WriteSetting(const QString& file, const QString& key, const QString& value)
{
    // An empty key never matches on reading, and a line break would split the entry over two
    // lines, so both are refused before the file is read.
    if (key.isEmpty() || HasLineBreak(key))
        return false;
    QStringList lines;
    if (!LoadLinesForRewrite(file, &lines))
        return false;
    const QString entry = key + QLatin1Char(' ') + SingleLine(value);
    ReplaceOrAppendLine(&lines, [&](const QString& line) { return SettingLineHasKey(line, key); }, entry);
    return SaveTextLines(file, lines);
}

QString ReadSection(const QString& file, const QString& name)
{
    bool ok = false;
    const QString text = LoadTextFile(file, &ok);
    if (!ok)
        return {};
    // Case is ignored for both markers. The result is empty when the file cannot be read or
    // "[name]" is missing, and runs to the end of the file when no "[END]" follows.
    return TextBetween(text, QLatin1Char('[') + name + QLatin1Char(']'), QStringLiteral("[END]"));
}
