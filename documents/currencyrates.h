#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// One line of "EuroConvert.ini" as the rate page shows it: the code, the rate (units of the
// currency worth one euro, stored with "," as decimal separator), the number of decimals and
// the date of the last change (empty when never changed here).
struct CurrencyRate
{
    QString code;
    QString rate;
    QString decimals;
    QString date;

    bool operator==(const CurrencyRate&) const = default;
};

// The decimals a currency gets when nothing else says how many it has.
inline constexpr int kNewCurrencyDecimals = 2;

// A rate as the user may type it: digits with at most one decimal separator ("," or "."),
// and at least one digit.
bool IsRateText(const QString& text);
// The rate as stored: trimmed, "," as decimal separator, no separator at either end
// ("1." gives "1", ".5" gives "0,5"). Empty when the text is no rate.
QString StoredRateText(const QString& text);
// Decimals as the user may type them: one or two digits.
bool IsDecimalsText(const QString& text);

// The currency file of a folder, window-free: read, changed row by row, written whole. The
// settings dialog's rate grid, its rate dialog and the download all work through it.
class CurrencyRates
{
public:
    // folder + "EuroConvert.ini", found regardless of the letter case of the name.
    static QString FileOf(const QString& folder);
    // The rows of the folder's file, lines without a code left out. A missing file gives no
    // rows (and KnownCodes "BEF" alone).
    static CurrencyRates Load(const QString& folder);

    bool Exists() const { return m_exists; }
    const QList<CurrencyRate>& Rows() const { return m_rows; }
    int Count() const { return int(m_rows.size()); }
    const CurrencyRate& At(int row) const { return m_rows.at(row); }
    // The first row with exactly this code; -1 when none.
    int IndexOf(const QString& code) const;
    // The code of every row; "BEF" alone when the file does not exist.
    QStringList KnownCodes() const;

    // Appends the currency when its code is new, otherwise replaces that row's rate and
    // decimals; the rate is stored with "," and the row dated. The row it went to.
    int Put(const QString& code, const QString& rate, const QString& decimals, const QDate& date);
    // Replaces the rate and decimals of an existing row and dates it.
    void Change(int row, const QString& rate, const QString& decimals, const QDate& date);
    // Neither the euro (code or sign) nor the main currency may go.
    bool CanRemove(int row, const QString& mainCurrency) const;
    // Removes the row when CanRemove allows it; the rows below move up.
    bool Remove(int row, const QString& mainCurrency);
    // Downloaded rates: each is dated; a currency both here and downloaded takes the new rate
    // and keeps its own decimals; a new one is appended; those the download lacks stay.
    void Merge(const QList<CurrencyRate>& downloaded, const QDate& today);

    // Writes every row as its four fields joined by "|", atomically. Refused (false) when the
    // file existed but could not be read, so a rewrite never drops lines it did not see.
    bool Save(const QString& folder) const;

private:
    QList<CurrencyRate> m_rows;
    bool m_exists = false;
    bool m_unreadable = false;
};
