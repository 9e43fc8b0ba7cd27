/*
 * Builds and hands out sales document numbers from one counter per numbered document type, kept
 * through the counter settings of the administration's admin.ini. DocumentNumberText is the single
 * formatter, and both NextDocumentNumber and ReleaseDocumentNumber compare or produce numbers
 * through it, so the two always agree on the text of a counter value. Allocation advances the
 * counter past numbers already stored in the `factuur` table and refuses numbers wider than
 * F_FACNR. Release only steps the counter back when the deleted number is exactly the one the
 * counter would produce now.
 */
#include "data/documentnumbers.h"

#include "data/engine/connection.h"
#include "data/engine/sqlcondition.h"
#include "data/counters.h"
#include "foundation/records.h"
#include "foundation/settingsfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QDate>

namespace {

const QString kLetters = QStringLiteral("F|O|C||B|L|");
const QString kDefaultPattern = QStringLiteral("|TRUE|TRUE|");

// Whether a stored document of the type carries the number already. admin.ini is a shared
// file that other programs rewrite whole (settings, sort columns, counters): one that wrote an
// older copy while this counter moved on sets the counter back, and a user may set it back
// by hand. Such a number is skipped instead of being issued twice.
bool NumberTaken(TDatabase* db, int type, const QString& number)
{
    if (!db)
        return false;
    QString error;
    const TSqlCondition same = EqualsText(QStringLiteral("F_FACNR"), number);
    // The condition's bound values come first and the type last, in the same order as their
    // placeholders in the query.
    const QVariant found = db->Scalar(QStringLiteral("SELECT COUNT(*) FROM factuur WHERE ") + same.sql
                                          + QStringLiteral(" AND F_TYPE = ?"),
                                      same.values + QVariantList{type}, &error);
    // A failed query counts as "not taken", so an unreadable table never blocks numbering.
    return error.isEmpty() && found.toLongLong() > 0;
}

} // namespace

QString DocumentTypeLetter(int type)
{
    // Type 0 and negative types get no letter without consulting the letter list.
    return type >= 1 ? FieldOf(kLetters, type) : QString();
}

QString DocumentCounterKey(int type)
{
    return QStringLiteral("LASTNR") + DocumentTypeLetter(type);
}

QString DocumentNumberPattern(const QString& adminIni)
{
    bool found = false;
    const QString pattern = ReadSetting(adminIni, QStringLiteral("FNRCODE"), &found);
    return found ? pattern : kDefaultPattern;
}

bool IsNumberedDocumentType(int type)
{
    return type == 1 || type == 2 || type == 3 || type == 5 || type == 6;
}

QString DocumentNumberText(const QString& pattern, int type, int counter, int year)
{
    const QString code = pattern.isEmpty() ? kDefaultPattern : pattern;
    QString number = FieldOf(code, 1);
    if (EvalBool(FieldOf(code, 2)))
        number += DocumentTypeLetter(type);
    if (EvalBool(FieldOf(code, 3)))
        number += QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    // The counter is zero-padded to five digits, so 42 becomes "00042"; a counter above 99999
    // simply grows wider.
    return number + QStringLiteral("%1").arg(counter, 5, 10, QLatin1Char('0'));
}

QString NextDocumentNumber(TDatabase* db, const QString& adminIni, int type, bool peek, QString* refusal)
{
    int counter = ReadCounterSetting(db, adminIni, DocumentCounterKey(type), 0);
    const QString pattern = DocumentNumberPattern(adminIni);
    const int year = QDate::currentDate().year();
    if (peek)
        return DocumentNumberText(pattern, type, counter, year);
    QString number;
    // Each pass takes the next counter value; the loop stops at the first free number or as soon
    // as a number is too wide, since wider numbers can only grow.
    do
        number = DocumentNumberText(pattern, type, ++counter, year);
    while (number.size() <= kDocumentNumberWidth && NumberTaken(db, type, number));
    // For example, a three-character prefix plus a letter plus the year gives 3 + 1 + 4 + 5 = 13
    // characters, above the width of 12, so nothing is issued.
    if (number.size() > kDocumentNumberWidth) {
        if (refusal)
            *refusal = FillPlaceholders(
                Translate(NL("Het nummer <%s> is langer dan %d tekens met de nummering <%s>. Het document is niet "
                             "opgeslagen; pas de nummering aan.")),
                {number, QString::number(kDocumentNumberWidth), pattern});
        return QString();
    }
    // Only an issued number moves the stored counter; refusals and peeks leave it untouched.
    SetCounterSetting(db, adminIni, DocumentCounterKey(type), counter);
    return number;
}

bool ReleaseDocumentNumber(TDatabase* db, const QString& adminIni, int type, const QString& number,
                           bool movingYears)
{
    if (!IsNumberedDocumentType(type))
        return false;
    const QString key = DocumentCounterKey(type);
    const int counter = ReadCounterSetting(db, adminIni, key, 1);
    if (counter == 1)
        SetCounterSetting(db, adminIni, key, 1);
    // A moved pattern or a new year yields a different text, so the counter stays: with counter
    // 42, deleting the document numbered with 00041 releases nothing.
    if (movingYears || number != DocumentNumberText(DocumentNumberPattern(adminIni), type, counter, QDate::currentDate().year()))
        return false;
    return SetCounterSetting(db, adminIni, key, counter - 1);
}
