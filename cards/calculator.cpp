/*
 * Turns key presses into a running value, folding operators in from left to right. Start seeds the
 * total from an edit's text, and Press sorts each key. Apply folds the typed entry into the total
 * under the pending operator, and Display and Value read the result back, cut to the decimals.
 * While m_entering is set, the half-typed entry is shown; otherwise the total is shown. An
 * operator or "=" applies only when something was typed since the last one, so "+" followed by "*"
 * just swaps the pending operator.
 */
#include "cards/calculator.h"

#include "foundation/numbers.h"
#include "foundation/translate.h"

#include <cmath>

namespace {

QString Plain(double x)
{
    // Enough digits for money, no exponent, no trailing zeros.
    QString text = QString::number(x, 'f', 10);
    // The guard keeps the zeros of a number with no decimal point, so "100" stays "100". Otherwise
    // 2.5 prints as "2.5000000000" and is trimmed to "2.5", and 3.0 is trimmed to "3".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A negative zero prints as "-0.0000000000" and trims to "-0", so it is shown as a plain "0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

bool IsOperator(const QString& key)
{
    return key == QLatin1String("+") || key == QLatin1String("-") || key == QLatin1String("*")
        || key == QLatin1String("/");
}

} // namespace

QString CutDecimals(const QString& text, int decimals)
{
    int separator = -1;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char(',') || text.at(i) == QLatin1Char('.')) {
            separator = i;
            break;
        }
    }
    if (separator < 0)
        return text;
    return decimals <= 0 ? text.left(separator) : text.left(separator + 1 + decimals);
}

void TCalculator::Start(const QString& text)
{
    m_total = FloatOrDefault(text, 0.0);
    m_entry = Plain(m_total);
    m_operator = QChar();
    m_entering = false;
    m_error.clear();
}

bool TCalculator::Press(const QString& key)
{
    m_error.clear();
    if (key.size() == 1 && key.at(0).isDigit()) {
        // The first digit after an operator, or after a lone "0", replaces the entry, so "0" then
        // "5" gives "5" and not "05".
        if (!m_entering || m_entry == QLatin1String("0"))
            m_entry.clear();
        m_entry += key;
        m_entering = true;
    } else if (key == QLatin1String(".") || key == QLatin1String(",")) {
        if (!m_entering)
            m_entry = QStringLiteral("0");
        if (!m_entry.contains(QLatin1Char('.')))
            m_entry += QLatin1Char('.');
        m_entering = true;
    } else if (key == QLatin1String("<")) {
        if (m_entering)
            m_entry.chop(1);
        // Taking back the last digit of "-7" leaves "-", and that is reset to "0" just like an
        // empty entry.
        if (m_entry.isEmpty() || m_entry == QLatin1String("-"))
            m_entry = QStringLiteral("0");
    } else if (IsOperator(key)) {
        if (m_entering)
            Apply();
        m_operator = key.at(0);
    } else if (key == QLatin1String("=")) {
        if (m_entering)
            Apply();
        m_operator = QChar();
    } else {
        return false;
    }
    return true;
}

void TCalculator::Apply()
{
    const double operand = m_entry.toDouble();
    m_entering = false;
    if (m_operator.isNull()) {
        m_total = operand;
    } else if (m_operator == QLatin1Char('+')) {
        m_total += operand;
    } else if (m_operator == QLatin1Char('-')) {
        m_total -= operand;
    } else if (m_operator == QLatin1Char('*')) {
        m_total *= operand;
    } else if (operand == 0.0) {
        m_error = NL("Delen door nul is niet mogelijk");
        m_operator = QChar();
    } else {
        m_total /= operand;
    }
    m_entry = Plain(m_total);
}

double TCalculator::Value() const
{
    // Reads the number back through Display so that it equals what is shown. With 2 decimals and a
    // "," separator, a total of 2.345 shows as "2,34", and Value turns the separator back to "."
    // and returns 2.34.
    return CutDecimals(Display(), m_decimals).replace(DecimalSeparator(), QLatin1Char('.')).toDouble();
}

QString TCalculator::Display() const
{
    QString text = CutDecimals(m_entering ? m_entry : Plain(m_total), m_decimals);
    text.replace(QLatin1Char('.'), DecimalSeparator());
    return text;
}
