/*
 * Converts between the FNRCODE text and a TNumberPattern, reads the pattern and the per-type
 * counters from admin.ini, and previews or checks next numbers through DocumentNumberText.
 * NextNumberOf turns the pattern back into FNRCODE text, so previews are built by the same routine
 * as issued numbers. NumberPrefixLimit and TooWideNumber both measure those previews against
 * kDocumentNumberWidth. SaveNumbering writes the pattern first, then rereads the file so that only
 * changed counters are written.
 */
#include "data/numberingsettings.h"

#include "data/counters.h"
#include "data/documentnumbers.h"
#include "foundation/records.h"
#include "foundation/settingsfile.h"
#include "foundation/textutil.h"

TNumberPattern NumberPatternOf(const QString& fnrcode)
{
    if (fnrcode.isEmpty())
        return TNumberPattern{};
    // The first three fields give prefix, letter flag and year flag, the inverse of
    // NumberPatternText.
    return TNumberPattern{FieldOf(fnrcode, 1), EvalBool(FieldOf(fnrcode, 2)), EvalBool(FieldOf(fnrcode, 3))};
}

QString NumberPatternText(const TNumberPattern& pattern)
{
    return pattern.prefix + QLatin1Char('|') + BoolText(pattern.letter) + QLatin1Char('|') + BoolText(pattern.year)
           + QLatin1Char('|');
}

QList<int> NumberedDocumentTypes()
{
    return {1, 2, 3, 5, 6};
}

TNumbering ReadNumbering(const QString& adminIni)
{
    TNumbering numbering;
    numbering.pattern = NumberPatternOf(DocumentNumberPattern(adminIni));
    for (const int type : NumberedDocumentTypes())
        numbering.counters[type] = qMax(0, ReadCounterSetting(nullptr, adminIni, DocumentCounterKey(type), 0));
    return numbering;
}

QString NextNumberOf(const TNumbering& numbering, int type, int year)
{
    return DocumentNumberText(NumberPatternText(numbering.pattern), type, numbering.counters.value(type) + 1, year);
}

int NumberPrefixLimit(const TNumbering& numbering, int type, int year)
{
    TNumbering bare = numbering;
    bare.pattern.prefix.clear();
    // Clearing the prefix measures what the rest of the number takes: a bare number of 9
    // characters under a width of 12 leaves 3 for the prefix.
    return qMax(0, kDocumentNumberWidth - int(NextNumberOf(bare, type, year).size()));
}

QString TooWideNumber(const TNumbering& numbering, int year)
{
    for (const int type : NumberedDocumentTypes()) {
        const QString number = NextNumberOf(numbering, type, year);
        if (number.size() > kDocumentNumberWidth)
            return number;
    }
    return QString();
}

bool SaveNumbering(const QString& adminIni, const TNumbering& numbering)
{
    if (!WriteSetting(adminIni, QStringLiteral("FNRCODE"), NumberPatternText(numbering.pattern)))
        return false;
    // Rereading after the FNRCODE write lets unchanged counters be left untouched; only the ones
    // the caller altered are written.
    const TNumbering stored = ReadNumbering(adminIni);
    for (const int type : NumberedDocumentTypes()) {
        const int counter = numbering.counters.value(type);
        if (counter != stored.counters.value(type)
            && !SetCounterSetting(nullptr, adminIni, DocumentCounterKey(type), counter))
            return false;
    }
    return true;
}
