/*
 * Matches a settings line against a whole key and takes the value after it: "munt 5" matches MUNT,
 * and "MUNTOUD 3" fails at the O.
 */
#include "foundation/settingsline.h"

bool SettingLineHasKey(const QString& line, const QString& key)
{
    if (key.isEmpty() || !line.startsWith(key, Qt::CaseInsensitive))
        return false;
    return line.size() == key.size() || line.at(key.size()) == QLatin1Char(' ')
        || line.at(key.size()) == QLatin1Char('\t');
}

QString SettingLineValue(const QString& line, const QString& key)
{
    return line.mid(key.size()).trimmed();
}
