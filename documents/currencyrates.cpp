/*
 * Reads, edits and writes a folder's currency rate file, one "|"-separated line per currency. Load
 * turns each line into a CurrencyRate and records whether the file existed and could be read. Put,
 * Change, Remove and Merge edit the rows in memory, and Save writes them all back. The free
 * functions check rates and decimals as typed, and every stored rate goes through StoredRateText.
 */
#include "documents/currencyrates.h"

#include "documents/currency.h"
#include "foundation/dates.h"
#include "foundation/files.h"
#include "foundation/records.h"
#include "foundation/textfile.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString kFileName = QStringLiteral("EuroConvert.ini");

CurrencyRate RateOfLine(const QString& line)
{
    // Rates are normalised on reading too, so a malformed rate in the file becomes empty.
    return CurrencyRate{FieldOf(line, 1).trimmed(), StoredRateText(FieldOf(line, 2)),
                        FieldOf(line, 3).trimmed(), FieldOf(line, 4).trimmed()};
}

QString LineOf(const CurrencyRate& rate)
{
    return QStringList{rate.code, rate.rate, rate.decimals, rate.date}.join(QLatin1Char('|'));
}

} // namespace

bool IsRateText(const QString& text)
{
    // Accepts "12", "12,5", "12." and ".5"; rejects "1.2.3", a lone ",", signs and inner blanks.
    static const QRegularExpression rate(QStringLiteral("^(\\d+[.,]?\\d*|[.,]\\d+)$"));
    return rate.match(text.trimmed()).hasMatch();
}

QString StoredRateText(const QString& text)
{
    if (!IsRateText(text))
        return QString();
    QString stored = text.trimmed();
    // " 1.50 " becomes "1,50", "3." becomes "3" and ".5" becomes "0,5".
    stored.replace(QLatin1Char('.'), QLatin1Char(','));
    if (stored.endsWith(QLatin1Char(',')))
        stored.chop(1);
    if (stored.startsWith(QLatin1Char(',')))
        stored.prepend(QLatin1Char('0'));
    return stored;
}

bool IsDecimalsText(const QString& text)
{
    static const QRegularExpression decimals(QStringLiteral("^\\d{1,2}$"));
    return decimals.match(text.trimmed()).hasMatch();
}

QString CurrencyRates::FileOf(const QString& folder)
{
    return FindFileCaseInsensitive(NormaliseFolder(folder) + kFileName);
}

CurrencyRates CurrencyRates::Load(const QString& folder)
{
    CurrencyRates rates;
    const QString file = FileOf(folder);
    rates.m_exists = QFileInfo::exists(file);
    if (!rates.m_exists)
        return rates;
    bool ok = false;
    const QStringList lines = LoadTextLines(file, &ok);
    // An existing file that failed to read is marked, so Save will not overwrite it with partial
    // rows.
    rates.m_unreadable = !ok;
    for (const QString& line : lines) {
        const CurrencyRate rate = RateOfLine(line);
        if (!rate.code.isEmpty())
            rates.m_rows << rate;
    }
    return rates;
}

int CurrencyRates::IndexOf(const QString& code) const
{
    for (int row = 0; row < Count(); ++row) {
        if (m_rows.at(row).code == code)
            return row;
    }
    return -1;
}

QStringList CurrencyRates::KnownCodes() const
{
    if (!m_exists)
        return {QStringLiteral("BEF")};
    QStringList codes;
    for (const CurrencyRate& rate : m_rows)
        codes << rate.code;
    return codes;
}

int CurrencyRates::Put(const QString& code, const QString& rate, const QString& decimals, const QDate& date)
{
    const QString trimmed = code.trimmed();
    int row = IndexOf(trimmed);
    if (row < 0) {
        // A new code is appended with empty fields, which Change then fills.
        m_rows << CurrencyRate{trimmed, QString(), QString(), QString()};
        row = Count() - 1;
    }
    Change(row, rate, decimals, date);
    return row;
}

void CurrencyRates::Change(int row, const QString& rate, const QString& decimals, const QDate& date)
{
    CurrencyRate& target = m_rows[row];
    target.rate = StoredRateText(rate);
    // Decimals are trimmed but not checked here, while a rate that is no rate is stored empty.
    target.decimals = decimals.trimmed();
    target.date = DateTextOf(date);
}

bool CurrencyRates::CanRemove(int row, const QString& mainCurrency) const
{
    if (row < 0 || row >= Count())
        return false;
    const QString& code = m_rows.at(row).code;
    return !IsEuroCode(code) && code != mainCurrency;
}

bool CurrencyRates::Remove(int row, const QString& mainCurrency)
{
    if (!CanRemove(row, mainCurrency))
        return false;
    m_rows.removeAt(row);
    return true;
}

void CurrencyRates::Merge(const QList<CurrencyRate>& downloaded, const QDate& today)
{
    for (const CurrencyRate& rate : downloaded) {
        const int row = IndexOf(rate.code);
        // Decimals come from the existing row first, then from the download, then
        // kNewCurrencyDecimals.
        const QString decimals = row >= 0 ? m_rows.at(row).decimals
                                 : rate.decimals.isEmpty() ? QString::number(kNewCurrencyDecimals)
                                                           : rate.decimals;
        Put(rate.code, rate.rate, decimals, today);
    }
}

bool CurrencyRates::Save(const QString& folder) const
{
    if (m_unreadable)
        return false;
    QStringList lines;
    for (const CurrencyRate& rate : m_rows) {
        // Rows without a code, which Put allows for a blank code, are left out.
        if (!rate.code.isEmpty())
            lines << LineOf(rate);
    }
    return SaveTextLines(FileOf(folder), lines);
}
