/*
 * Common ground for the statement readers. A file is read whole under a size limit, and any
 * refusal becomes one translated message naming the file and, when known, the line. Accounts are
 * compared in compact form to check each line against the profile's accounts. Stored double
 * amounts become whole cents, and cents become text.
 */
#include "documents/bankstatement.h"

#include "documents/money.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

QString StatementFileError(const QString& fileName, int line, const QString& reason)
{
    const QString name = QFileInfo(fileName).fileName();
    // A line of 0 or less stands for the whole file, so the line part is left out.
    if (line <= 0)
        return FillPlaceholders(Translate(NL("Rekeninguittreksel %s: %s")), {name, reason});
    return FillPlaceholders(Translate(NL("Rekeninguittreksel %s, regel %s: %s")),
                            {name, QString::number(line), reason});
}

bool ReadStatementFile(const QString& fileName, QByteArray* bytes, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = StatementFileError(fileName, 0, Translate(NL("het bestand kan niet gelezen worden")));
        return false;
    }
    // The size is checked after opening and before readAll, so a file that is too large is never
    // loaded.
    if (file.size() > kMaxStatementFileBytes) {
        *error = StatementFileError(fileName, 0, Translate(NL("het bestand is groter dan 50 MB")));
        return false;
    }
    *bytes = file.readAll();
    return true;
}

QString CompactAccount(const QString& account)
{
    QString compact;
    compact.reserve(account.size());
    for (QChar c : account)
        if (c.isLetterOrNumber())
            compact.append(c.toUpper());
    return compact;
}

bool SameAccount(const QString& a, const QString& b)
{
    const QString x = CompactAccount(a);
    const QString y = CompactAccount(b);
    // Empty accounts never match, not even each other.
    if (x.isEmpty() || y.isEmpty())
        return false;
    if (x == y)
        return true;
    // Either argument may be the short one: 12 characters against 16 that start with BE and end
    // with those same 12.
    const auto belgianPair = [](const QString& number, const QString& iban) {
        return number.size() == 12 && iban.size() == 16 && iban.startsWith(QLatin1String("BE")) && iban.endsWith(number);
    };
    return belgianPair(x, y) || belgianPair(y, x);
}

QString CheckOwnAccounts(const QList<StatementLine>& lines, const QStringList& ownAccounts, const QString& fileName)
{
    // The first line that is on none of ownAccounts decides; with no own accounts every line
    // fails, and with no lines the result is empty.
    for (const StatementLine& line : lines) {
        const bool known = std::any_of(ownAccounts.cbegin(), ownAccounts.cend(),
                                       [&line](const QString& own) { return SameAccount(own, line.account); });
        if (!known)
            return StatementFileError(fileName, 0, FillPlaceholders(Translate(NL("rekening %s is geen rekening van het profiel")),
                                                                    {line.account}));
    }
    return {};
}

qint64 CentsOfStoredAmount(double amount)
{
    return std::llround(RoundHalfUp(2, amount) * 100.0);
}

QString CentsText(qint64 cents)
{
    // The sign is written apart and both parts come from the absolute value, so -5 gives "-0,05"
    // and 123450 gives "1234,50".
    return QStringLiteral("%1%2,%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(qAbs(cents) / 100)
        .arg(qAbs(cents) % 100, 2, 10, QLatin1Char('0'));
}
