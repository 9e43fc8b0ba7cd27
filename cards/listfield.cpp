/*
 * Reads a list field's entries from its list file, completes typed text from them, and offers the
 * currency codes of a kind-14 list. CompleteFromList works on whatever ListFieldEntries returned;
 * the functions share no state.
 */
#include "cards/listfield.h"

#include "documents/currency.h"
#include "foundation/textfile.h"

#include <QFileInfo>

#include <algorithm>

QStringList ListFieldEntries(const QString& listFile)
{
    QStringList entries;
    if (!QFileInfo(listFile).isFile())
        return entries;
    for (const QString& line : LoadTextLines(listFile)) {
        // Lines of only spaces are dropped, but kept lines are not trimmed, so their spaces come
        // back in a completion.
        if (!line.trimmed().isEmpty())
            entries.append(line);
    }
    return entries;
}

QString CompleteFromList(const QStringList& entries, const QString& typed, int caseMode)
{
    if (typed.isEmpty())
        return QString();
    for (const QString& entry : entries) {
        if (!entry.startsWith(typed, Qt::CaseInsensitive))
            continue;
        switch (caseMode) {
        // Case mode 1 turns "aNTWERPEN" into "Antwerpen".
        case 1: return entry.left(1).toUpper() + entry.mid(1).toLower();
        case 2: return entry.toLower();
        case 3: return entry.toUpper();
        default: return entry;
        }
    }
    return QString();
}

QStringList CurrencyChoices(const CurrencyBook& book)
{
    QStringList codes = book.KnownCodes();
    // The euro test goes through IsEuroCode, so any code it accepts counts as "EUR" being present.
    const bool hasEuro = std::any_of(codes.cbegin(), codes.cend(), [](const QString& code) { return IsEuroCode(code); });
    if (!hasEuro)
        codes.prepend(QStringLiteral("EUR"));
    return codes;
}
