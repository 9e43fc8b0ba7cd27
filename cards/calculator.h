#pragma once

#include <QString>

// The card calculator's arithmetic: keys "0"-"9", ".", "+", "-", "*", "/", "<" (take back one
// character) and "=". Operators chain from left to right ("2+3*4" gives 20), as on a pocket
// calculator. Dividing by zero is refused: the division and its divisor are dropped, the
// running value stays, and Error() says why until the next key.
class TCalculator
{
public:
    explicit TCalculator(int decimals = 2) : m_decimals(decimals < 0 ? 0 : decimals) {}

    // Starts from an edit's text ("," or "." as decimal separator; empty or no number is 0).
    void Start(const QString& text);
    // False for a key the calculator does not know.
    bool Press(const QString& key);

    // The running value as shown: the locale's decimal separator, cut after the decimals
    // (nothing from the separator on with 0 decimals).
    QString Display() const;
    double Value() const;
    bool HasError() const { return !m_error.isEmpty(); }
    // The Dutch message of the last key's error, empty when none.
    QString Error() const { return m_error; }

private:
    void Apply();

    int m_decimals;
    double m_total = 0.0;
    QChar m_operator;         // pending operator, null when none
    QString m_entry;          // the number being typed, "." as separator
    bool m_entering = false;
    QString m_error;
};

// The text cut after `decimals` digits following its first decimal separator ("," or ".");
// with 0 decimals everything from the separator on is dropped.
QString CutDecimals(const QString& text, int decimals);
