/*
 * Rejects archive entry names that could escape their target folder, after turning backslashes
 * into slashes so both separator styles are checked alike.
 */
#include "foundation/zipentryname.h"

#include <QStringList>

bool IsSafeZipEntryName(const QString& entryName)
{
    QString name = entryName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QChar(0)))
        return false;
    // Refuses "C:foo" and similar drive prefixes.
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return false;
    for (const QString& part : parts) {
        if (part == QLatin1String(".."))
            return false;
    }
    return true;
}
