/*
 * Window-free checks and file helpers for the document dialog: the standard texts kept in
 * facMessage.txt, a memo folded into one list entry, whether a year has been moved under Clean-Up,
 * whether a currency has a usable rate, and whether another document of the same type already uses
 * a number. Each function stands alone and keeps no state between calls.
 */
#include "documents/documentdialogrules.h"

#include "data/engine/engine_rows.h"
#include "documents/currency.h"
#include "documents/documentheader.h"
#include "foundation/textfile.h"

#include <QFileInfo>
#include <QVariantList>

namespace {

QString StandardTextsFile(const QString& dataFolder)
{
    // The name is appended with no separator, so dataFolder must already end with one;
    // IsHiddenYear has the same rule for its folder.
    return dataFolder + QStringLiteral("facMessage.txt");
}

bool IsNumberedType(int type)
{
    switch (type) {
    case DT_SALESINVOICE:
    case DT_QUOTATION:
    case DT_CREDITNOTE:
    case DT_ORDERFORM:
    case DT_DELIVERYNOTE:
        return true;
    default:
        return false;
    }
}

} // namespace

QStringList LoadStandardTexts(const QString& dataFolder)
{
    QStringList texts;
    // Blank lines are dropped, but kept lines are stored untrimmed.
    for (const QString& line : LoadTextLines(StandardTextsFile(dataFolder))) {
        if (!line.trimmed().isEmpty())
            texts.append(line);
    }
    return texts;
}

bool SaveStandardTexts(const QString& dataFolder, const QStringList& texts)
{
    return SaveTextLines(StandardTextsFile(dataFolder), texts);
}

// Each line is trimmed and empty ones are removed, so "  a \n\n b " becomes "a b".
QString StandardTextOf(const QString& memo)
{
    QStringList lines = memo.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    return lines.join(QLatin1Char(' '));
}

bool IsHiddenYear(const QString& administrationFolder, int year)
{
    return QFileInfo::exists(administrationFolder + QStringLiteral("Clean-Up/%1/Factuur.sqlite").arg(year));
}

bool IsUsableCurrency(const CurrencyBook& book, const QString& code)
{
    return book.Find(code).rate > 0.0;
}

// The document's own F_ID is excluded, so re-saving it never counts as a clash. The number is
// bound first, so the comparison from CaseBlindEquals must be the first placeholder.
bool IsNumberTaken(TDatabase& db, int type, const QString& number, int documentId)
{
    if (!IsNumberedType(type) || number.trimmed().isEmpty())
        return false;
    QVariantList row;
    const RowRead read = ReadFirstRow(db,
                                      QStringLiteral("SELECT F_ID FROM factuur WHERE ") + CaseBlindEquals(QStringLiteral("F_FACNR"))
                                          + QStringLiteral(" AND F_TYPE = ? AND F_ID <> ?"),
                                      {number.trimmed(), type, documentId}, &row);
    return read == RowRead::Found;
}
