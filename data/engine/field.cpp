/*
 * Converts values between what code or the user supplies, what a column stores and what it shows,
 * for fields whose type comes from a declared SQL type. ParseDeclaredType maps the declared type
 * to an ft code and size. TField::ToStored turns input into the stored form: integers and booleans
 * as qint64, dates as "yyyy-MM-dd" and times as "HH:mm:ss". TypedOf reads a stored value back as a
 * Qt type, and TextOf and DisplayTextOf build plain and formatted text from it. The As* accessors
 * read the current value through the owning data set's FieldValue at the field's index, while
 * SetValue writes through SetFieldValue.
 */
#include "data/engine/field.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

#include "data/engine/dataset.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"

TDeclaredType ParseDeclaredType(const QString& declaredType)
{
    TDeclaredType result;
    const QString type = declaredType.trimmed().toUpper();
    // The first number after an opening parenthesis is the size: "VARCHAR(40)" gives 40 and
    // "DECIMAL(10,2)" gives 10; without one the size keeps its default.
    static const QRegularExpression sizePattern(QStringLiteral("\\(\\s*(\\d+)"));
    const QRegularExpressionMatch match = sizePattern.match(type);
    if (match.hasMatch())
        result.size = match.captured(1).toInt();
    // The type word is the text before "(": "VARCHAR(40)" gives "VARCHAR", and a name such as
    // "UNSIGNED BIG INT" stays whole.
    const QString word = type.section(QLatin1Char('('), 0, 0).trimmed();
    struct Name { const char* name; int code; };
    static const Name names[] = {
        {"CHAR", ftText}, {"VARCHAR", ftText}, {"TEXT", ftText}, {"SMALLINT", ftSmallint},
        {"INTEGER", ftInteger}, {"INT", ftInteger}, {"BOOLEAN", ftBoolean}, {"BOOL", ftBoolean},
        {"FLOAT", ftFloat}, {"REAL", ftFloat}, {"DOUBLE", ftFloat}, {"MONEY", ftMoney},
        {"DATE", ftDate}, {"TIME", ftTime}, {"AUTOINC", ftAutoInc}, {"BLOB", ftBlob},
        {"MEMO", ftMemo}, {"GRAPHIC", ftGraphic},
    };
    // Exact names are tried first. Anything else falls to substring tests in a fixed order, so
    // "BIGINT" is ftInteger, "NVARCHAR" is ftText, "DATETIME" is ftDate and a missing type is
    // ftBlob; a word matching nothing is text.
    for (const Name& n : names)
        if (word == QLatin1String(n.name)) {
            result.dataType = n.code;
            return result;
        }
    // Names of other origins, by SQLite's own affinity rules.
    if (word.contains(QLatin1String("MEMO")))
        result.dataType = ftMemo;
    else if (word.contains(QLatin1String("GRAPHIC")))
        result.dataType = ftGraphic;
    else if (word.contains(QLatin1String("INT")))
        result.dataType = ftInteger;
    else if (word.contains(QLatin1String("CHAR")) || word.contains(QLatin1String("CLOB"))
             || word.contains(QLatin1String("TEXT")))
        result.dataType = ftText;
    else if (word.contains(QLatin1String("BLOB")) || word.isEmpty())
        result.dataType = ftBlob;
    else if (word.contains(QLatin1String("REAL")) || word.contains(QLatin1String("FLOA"))
             || word.contains(QLatin1String("DOUB")) || word.contains(QLatin1String("NUMERIC"))
             || word.contains(QLatin1String("DECIMAL")))
        result.dataType = ftFloat;
    else if (word.contains(QLatin1String("DATE")))
        result.dataType = ftDate;
    else if (word.contains(QLatin1String("TIME")))
        result.dataType = ftTime;
    else
        result.dataType = ftText;
    return result;
}

bool IsTextType(int dataType)
{
    return dataType == ftText || dataType == ftMemo;
}

bool IsIntegerType(int dataType)
{
    return dataType == ftSmallint || dataType == ftInteger || dataType == ftAutoInc;
}

bool IsFloatType(int dataType)
{
    return dataType == ftFloat || dataType == ftMoney;
}

TField::TField(TDataSet* dataSet, const QString& name, int dataType, int size, TFieldKind kind)
    : m_dataSet(dataSet), m_name(name), m_dataType(dataType), m_size(size), m_kind(kind)
{
}

namespace {

// The field's display values ("true text;false text") are tried first, ignoring case, so a field
// shown as "Open;Closed" accepts what it shows. Then fixed words in several languages are tried.
// On no match it returns false and leaves *value unchanged.
bool ParseBoolText(const QString& text, const QString& displayValues, bool* value)
{
    const QString t = text.trimmed();
    if (!displayValues.isEmpty()) {
        // Without a ";" the second part is empty, so only a true text is checked against the
        // display values.
        const QStringList parts = displayValues.split(QLatin1Char(';'));
        if (!parts.value(0).isEmpty() && t.compare(parts.value(0), Qt::CaseInsensitive) == 0) {
            *value = true;
            return true;
        }
        if (!parts.value(1).isEmpty() && t.compare(parts.value(1), Qt::CaseInsensitive) == 0) {
            *value = false;
            return true;
        }
    }
    static const char* yes[] = {"TRUE", "T", "1", "JA", "J", "YES", "Y", "OUI", "O"};
    static const char* no[] = {"FALSE", "F", "0", "NEE", "N", "NO", "NON", "NEIN"};
    for (const char* y : yes)
        if (t.compare(QLatin1String(y), Qt::CaseInsensitive) == 0) {
            *value = true;
            return true;
        }
    for (const char* n : no)
        if (t.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) {
            *value = false;
            return true;
        }
    return false;
}

// The date of a stored "yyyy-MM-dd" (what follows is ignored). The common form, all digits,
// is read directly: Qt's format parser costs more than a whole exported row.
QDate StoredDate(QStringView text)
{
    const auto digit = [&](int at) { return text.at(at) >= u'0' && text.at(at) <= u'9'; };
    const auto number = [&](int from, int to) {
        int value = 0;
        for (int at = from; at < to; ++at)
            value = value * 10 + (text.at(at).unicode() - u'0');
        return value;
    };
    // The fast path needs dashes at positions 4 and 7 and digits at the other eight places. QDate
    // gives an invalid date for an impossible month or day, and so does the fallback.
    if (text.size() >= 10 && text.at(4) == u'-' && text.at(7) == u'-' && digit(0) && digit(1) && digit(2)
        && digit(3) && digit(5) && digit(6) && digit(8) && digit(9))
        return QDate(number(0, 4), number(5, 7), number(8, 10));
    // Only the first ten characters are parsed, so a stored date followed by a time still reads as
    // its date.
    return QDate::fromString(text.left(10).toString(), QStringLiteral("yyyy-MM-dd"));
}

bool ParseTimeText(const QString& text, QTime* time)
{
    const QString t = text.trimmed();
    // The formats are tried in this order and the first one that yields a valid time wins.
    for (const char* format : {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm", "HH:mm:ss.zzz"}) {
        const QTime parsed = QTime::fromString(t, QLatin1String(format));
        if (parsed.isValid()) {
            *time = parsed;
            return true;
        }
    }
    return false;
}

// ParseDateLoose is used only when the stored form fails. *date is written only on success.
bool ParseDateText(const QString& text, QDate* date)
{
    const QString t = text.trimmed();
    // The stored form first, so values read back convert without guessing.
    QDate parsed = StoredDate(t);
    if (!parsed.isValid()) {
        const QDateTime loose = ParseDateLoose(t);
        if (loose.isValid())
            parsed = loose.date();
    }
    if (!parsed.isValid())
        return false;
    *date = parsed;
    return true;
}

// Fifteen significant digits hide binary noise: 0.1 + 0.2 gives "0.3", not a long expansion. The
// point is then replaced by DecimalSeparator(), so the text reads as the user types numbers.
QString FloatText(double value)
{
    QString text = QString::number(value, 'g', 15);
    if (DecimalSeparator() != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), DecimalSeparator());
    return text;
}

} // namespace

// Returns false when the value cannot become this field's type, and then leaves *stored untouched.
// Otherwise it returns true with *stored in the column's form.
bool TField::ToStored(const QVariant& value, QVariant* stored) const
{
    if (!value.isValid() || value.isNull()
        || (value.metaType().id() == QMetaType::QString && value.toString().isEmpty())) {
        // An empty text is no value, for every type (a cleared edit box empties the column).
        *stored = QVariant();
        return true;
    }
    const int type = value.metaType().id();
    const bool isText = type == QMetaType::QString;
    switch (m_dataType) {
    case ftText:
    case ftMemo: {
        QString text;
        if (type == QMetaType::QDate)
            text = value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        else if (type == QMetaType::Double)
            text = FloatText(value.toDouble());
        else
            text = value.toString();
        // Only ftText is cut to its declared size; a memo keeps its whole text. With size 5,
        // "Hello world" stores "Hello".
        if (m_dataType == ftText && m_size > 0 && text.size() > m_size)
            text.truncate(m_size);
        *stored = text;
        return true;
    }
    case ftSmallint:
    case ftInteger:
    case ftAutoInc: {
        // Text is first read as a whole integer. Failing that, it goes through FloatOrDefault and
        // llround, which rounds halves away from zero, so a text read as 2.5 stores 3. Text that
        // gives no number is refused.
        if (isText) {
            bool ok = false;
            const qint64 n = value.toString().trimmed().toLongLong(&ok);
            if (ok) {
                *stored = n;
                return true;
            }
            const double x = FloatOrDefault(value.toString(), std::numeric_limits<double>::quiet_NaN());
            if (std::isnan(x))
                return false;
            *stored = qint64(std::llround(x));
            return true;
        }
        if (type == QMetaType::Double || type == QMetaType::Float) {
            *stored = qint64(std::llround(value.toDouble()));
            return true;
        }
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        // A bool is stored as 0 or 1 whatever toLongLong reported. Any other type that does not
        // convert is refused.
        if (!ok && type != QMetaType::Bool)
            return false;
        *stored = type == QMetaType::Bool ? qint64(value.toBool() ? 1 : 0) : n;
        return true;
    }
    case ftBoolean: {
        bool flag = false;
        // Text must be a display value or one of the known words; any other type goes through
        // QVariant::toBool.
        if (isText) {
            if (!ParseBoolText(value.toString(), m_displayValues, &flag))
                return false;
        } else {
            flag = value.toBool();
        }
        *stored = qint64(flag ? 1 : 0);
        return true;
    }
    case ftFloat:
    case ftMoney: {
        double x;
        if (isText)
            x = FloatOrDefault(value.toString(), std::numeric_limits<double>::quiet_NaN());
        else {
            bool ok = false;
            x = value.toDouble(&ok);
            if (!ok)
                x = std::numeric_limits<double>::quiet_NaN();
        }
        // The NaN set for unparsable text or a failed conversion is refused here, as are
        // infinities.
        if (!std::isfinite(x))
            return false;
        *stored = x;
        return true;
    }
    // A QDate or QDateTime gives its date directly; any other value goes through its text and
    // ParseDateText.
    case ftDate: {
        QDate date;
        if (type == QMetaType::QDate)
            date = value.toDate();
        else if (type == QMetaType::QDateTime)
            date = value.toDateTime().date();
        else if (!ParseDateText(value.toString(), &date))
            return false;
        if (!date.isValid())
            return false;
        *stored = date.toString(QStringLiteral("yyyy-MM-dd"));
        return true;
    }
    case ftTime: {
        QTime time;
        if (type == QMetaType::QTime)
            time = value.toTime();
        else if (type == QMetaType::QDateTime)
            time = value.toDateTime().time();
        else if (!ParseTimeText(value.toString(), &time))
            return false;
        // The stored "HH:mm:ss" form drops milliseconds.
        if (!time.isValid())
            return false;
        *stored = time.toString(QStringLiteral("HH:mm:ss"));
        return true;
    }
    // A byte array is stored as it is; any other value is stored as the UTF-8 bytes of its text.
    case ftBlob:
    case ftGraphic:
        *stored = type == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
        return true;
    default:
        *stored = value;
        return true;
    }
}

// Reads what the column holds, including values written by other programs. A boolean stored as
// text is true only for "TRUE" in any case or "1". A date or time that does not parse reads as no
// value.
QVariant TField::TypedOf(const QVariant& stored) const
{
    if (!stored.isValid() || stored.isNull())
        return {};
    switch (m_dataType) {
    case ftText:
    case ftMemo:
        return stored.toString();
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
        return stored.toLongLong();
    case ftBoolean:
        return stored.metaType().id() == QMetaType::QString
            ? QVariant(stored.toString().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0
                       || stored.toString() == QLatin1String("1"))
            : QVariant(stored.toLongLong() != 0);
    case ftFloat:
    case ftMoney:
        return stored.toDouble();
    case ftDate: {
        const QDate date = StoredDate(stored.toString());
        return date.isValid() ? QVariant(date) : QVariant();
    }
    case ftTime: {
        QTime time;
        return ParseTimeText(stored.toString(), &time) ? QVariant(time) : QVariant();
    }
    case ftBlob:
    case ftGraphic:
        return stored.toByteArray();
    default:
        return stored;
    }
}

QString TField::TextOf(const QVariant& stored) const
{
    // Most columns are text: no conversion needed.
    if (IsTextType(m_dataType) || stored.metaType().id() == QMetaType::QString) {
        if (IsTextType(m_dataType))
            return stored.toString();
    }
    // An integer already stored as qint64 skips TypedOf.
    if (IsIntegerType(m_dataType) && stored.metaType().id() == QMetaType::LongLong)
        return QString::number(stored.toLongLong());
    const QVariant typed = TypedOf(stored);
    // An empty stored value, or a date or time that does not parse, gives empty text.
    if (!typed.isValid())
        return {};
    switch (m_dataType) {
    case ftBoolean: {
        const bool flag = typed.toBool();
        // With display values "Yes;No", true shows "Yes" and false shows "No". Without a second
        // part, false shows as empty text.
        if (!m_displayValues.isEmpty())
            return m_displayValues.section(QLatin1Char(';'), flag ? 0 : 1, flag ? 0 : 1);
        return flag ? QStringLiteral("True") : QStringLiteral("False");
    }
    case ftFloat:
    case ftMoney:
        return FloatText(typed.toDouble());
    case ftDate:
        return DateTextOf(typed.toDate());
    case ftTime:
        return typed.toTime().toString(QStringLiteral("HH:mm:ss"));
    case ftBlob:
    case ftGraphic:
        return QString::fromUtf8(typed.toByteArray());
    default:
        return typed.toString();
    }
}

QString TField::DisplayTextOf(const QVariant& stored) const
{
    // Text types, and any field without a display format, show the same as TextOf.
    if (m_displayFormat.isEmpty() || IsTextType(m_dataType))
        return TextOf(stored);
    const QVariant typed = TypedOf(stored);
    if (!typed.isValid())
        return {};
    // Integer and float columns share FormatNumber, which works on the value as a double.
    if (IsFloatType(m_dataType) || IsIntegerType(m_dataType))
        return FormatNumber(m_displayFormat, typed.toDouble());
    if (m_dataType == ftDate)
        // The pattern reads only the date and the clock: no time zone to look up.
        return FormatDateTimePattern(m_displayFormat, QDateTime(typed.toDate(), QTime(0, 0), Qt::UTC));
    // A time is paired with a fixed date, so only the clock letters of the pattern give meaningful
    // output.
    if (m_dataType == ftTime)
        return FormatDateTimePattern(m_displayFormat, QDateTime(QDate(1899, 12, 30), typed.toTime(), Qt::UTC));
    return TextOf(stored);
}

bool TField::IsNull() const
{
    // Without a data set every field reads as null; otherwise the current value at m_index is
    // checked.
    const QVariant v = m_dataSet ? m_dataSet->FieldValue(m_index) : QVariant();
    return !v.isValid() || v.isNull();
}

QVariant TField::AsVariant() const
{
    return m_dataSet ? TypedOf(m_dataSet->FieldValue(m_index)) : QVariant();
}

QString TField::AsString() const
{
    return m_dataSet ? TextOf(m_dataSet->FieldValue(m_index)) : QString();
}

QString TField::DisplayText() const
{
    return m_dataSet ? DisplayTextOf(m_dataSet->FieldValue(m_index)) : QString();
}

// A text field's value is parsed as a float with 0 as the fallback, then rounded. Doubles round
// halves away from zero: 2.5 gives 3 and -2.5 gives -3.
qint64 TField::AsLargeInt() const
{
    const QVariant v = AsVariant();
    if (v.metaType().id() == QMetaType::QString) {
        const double x = FloatOrDefault(v.toString(), 0);
        return qint64(std::llround(x));
    }
    if (v.metaType().id() == QMetaType::Double)
        return qint64(std::llround(v.toDouble()));
    return v.toLongLong();
}

int TField::AsInteger() const
{
    return int(AsLargeInt());
}

double TField::AsFloat() const
{
    const QVariant v = AsVariant();
    if (v.metaType().id() == QMetaType::QString)
        return FloatOrDefault(v.toString(), 0);
    return v.toDouble();
}

// A text value is true only when it parses as a true word or the true display value; unrecognised
// text is false.
bool TField::AsBoolean() const
{
    const QVariant v = AsVariant();
    if (v.metaType().id() == QMetaType::QString) {
        bool flag = false;
        return ParseBoolText(v.toString(), m_displayValues, &flag) && flag;
    }
    return v.toBool();
}

// A value that is not a QDate is read from its text, so a text field holding a stored or loosely
// written date reads as one. Otherwise the result is an invalid QDate.
QDate TField::AsDate() const
{
    const QVariant v = AsVariant();
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    QDate date;
    return ParseDateText(v.toString(), &date) ? date : QDate();
}

QTime TField::AsTime() const
{
    const QVariant v = AsVariant();
    if (v.metaType().id() == QMetaType::QTime)
        return v.toTime();
    QTime time;
    return ParseTimeText(v.toString(), &time) ? time : QTime();
}

QByteArray TField::AsBytes() const
{
    const QVariant v = AsVariant();
    return v.metaType().id() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
}

// Conversion and storing are left to the data set. Without a data set this returns false.
bool TField::SetValue(const QVariant& value)
{
    return m_dataSet && m_dataSet->SetFieldValue(m_index, value);
}

// Delphi-style number patterns: sections "positive;negative;zero", '0' a digit always shown,
// '#' a digit when significant, '.' the decimal point, ',' thousands grouping, quoted text kept.
QString FormatNumber(const QString& pattern, double value)
{
    // Splits on ";" outside quotes and keeps the quote characters, so "0;(0)" gives two sections
    // and "'a;b'0" gives one.
    QStringList sections;
    {
        QString current;
        QChar quote;
        for (QChar c : pattern) {
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                current += c;
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
                current += c;
            } else if (c == QLatin1Char(';')) {
                sections << current;
                current.clear();
            } else {
                current += c;
            }
        }
        sections << current;
    }
    QString section = sections.value(0);
    bool showMinus = value < 0;
    // A negative value uses a non-empty second section, with no minus since that section shows its
    // own sign. Zero uses a non-empty third section. Otherwise the first section is used, with a
    // minus for negatives. With "." as separator, "0.00;(0.00)" shows -3 as "(3.00)".
    if (value < 0 && sections.size() > 1 && !sections.at(1).isEmpty()) {
        section = sections.at(1);
        showMinus = false;
    } else if (value == 0 && sections.size() > 2 && !sections.at(2).isEmpty()) {
        section = sections.at(2);
    }

    QString prefix, suffix;
    int intZeros = 0, decZeros = 0, decHashes = 0;
    bool grouping = false, seenPoint = false, seenDigit = false;
    QChar quote;
    // One pass sorts the characters. Text before the first placeholder is prefix, and text after
    // it is suffix. "0" and "#" after the point count decimal zeros and hashes; "0" before it
    // counts integer zeros. A "," before the point turns on grouping.
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (seenDigit ? suffix : prefix) += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (!suffix.isEmpty()) {
                suffix.clear();  // text between digits is not kept
            }
            seenDigit = true;
            if (seenPoint)
                (c == QLatin1Char('0') ? decZeros : decHashes)++;
            else if (c == QLatin1Char('0'))
                ++intZeros;
        } else if (c == QLatin1Char('.')) {
            seenPoint = true;
            seenDigit = true;
        } else if (c == QLatin1Char(',')) {
            if (!seenPoint)
                grouping = true;
            seenDigit = true;
        } else {
            (seenDigit ? suffix : prefix) += c;
        }
    }
    // A section without placeholders is literal text: "'n/a'" shows n/a for any value.
    if (!seenDigit)
        return prefix + suffix;

    const int maxDecimals = decZeros + decHashes;
    // The magnitude is rounded to the pattern's maximum decimals; the sign is added at the end.
    const double rounded = RoundHalfAway(maxDecimals, std::fabs(value));
    QString digits = QString::number(rounded, 'f', maxDecimals);
    QString intPart = digits.section(QLatin1Char('.'), 0, 0);
    QString decPart = maxDecimals > 0 ? digits.section(QLatin1Char('.'), 1, 1) : QString();
    // Trailing zeros beyond the "0" places are dropped: "0.0##" shows 1.5 as "1.5", 2 as "2.0" and
    // 1.25 as "1.25".
    while (decPart.size() > decZeros && decPart.endsWith(QLatin1Char('0')))
        decPart.chop(1);
    // A pattern without integer '0' drops a lone zero, but never leaves a number starting with
    // its decimal separator: ",#.00" shows 0.83 as "0.83", not ".83".
    if (intPart == QLatin1String("0") && intZeros == 0 && decPart.isEmpty())
        intPart.clear();
    while (intPart.size() < intZeros)
        intPart.prepend(QLatin1Char('0'));
    const QChar decimal = DecimalSeparator();
    // Separators go in every three digits from the right. With "#,##0", 1234567 becomes
    // "1,234,567". The group character is "." when the decimal separator is "," and "," otherwise.
    if (grouping && intPart.size() > 3) {
        const QChar group = decimal == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
        for (int i = int(intPart.size()) - 3; i > 0; i -= 3)
            intPart.insert(i, group);
    }
    QString number = intPart;
    if (!decPart.isEmpty())
        number += decimal + decPart;
    // A value that rounds to zero shows no minus: with "0.00", -0.004 gives "0.00".
    if (showMinus && rounded != 0)
        number.prepend(QLatin1Char('-'));
    return prefix + number + suffix;
}

// Delphi-style date and time patterns: d dd ddd dddd, m mm mmm mmmm (minutes after h),
// yy yyyy, h hh, n nn, s ss, quoted text kept.
QString FormatDateTimePattern(const QString& pattern, const QDateTime& value)
{
    const QDate date = value.date();
    const QTime time = value.time();
    // Day and month names come from the default QLocale.
    const QLocale locale;
    QString out;
    bool afterHour = false;
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        // Quoted text is copied without its quotes. An unclosed quote takes the rest of the
        // pattern.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = pattern.indexOf(c, i + 1);
            out += pattern.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? int(pattern.size()) : end + 1;
            continue;
        }
        // Letters are read as runs of one letter, ignoring case, and the run's length picks the
        // form: "d" gives the day, "dd" two digits, "ddd" the short day name, four or more the
        // full name.
        int run = 1;
        while (i + run < pattern.size() && pattern.at(i + run).toLower() == c.toLower())
            ++run;
        const QChar k = c.toLower();
        auto two = [](int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); };
        if (k == QLatin1Char('d')) {
            if (run == 1) out += QString::number(date.day());
            else if (run == 2) out += two(date.day());
            else if (run == 3) out += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else out += locale.dayName(date.dayOfWeek());
            afterHour = false;
        } else if (k == QLatin1Char('m')) {
            // One or two m's right after an h run are minutes, so "hh:mm" shows the clock. "mmm"
            // stays a month name even there.
            if (afterHour && run <= 2) {
                out += run == 1 ? QString::number(time.minute()) : two(time.minute());
            } else if (run == 1) out += QString::number(date.month());
            else if (run == 2) out += two(date.month());
            else if (run == 3) out += locale.monthName(date.month(), QLocale::ShortFormat);
            else out += locale.monthName(date.month());
            afterHour = false;
        } else if (k == QLatin1Char('y')) {
            // One or two y's give the two-digit year; longer runs give the full year.
            out += run <= 2 ? two(date.year() % 100) : QString::number(date.year());
            afterHour = false;
        } else if (k == QLatin1Char('h')) {
            out += run == 1 ? QString::number(time.hour()) : two(time.hour());
            afterHour = true;
        } else if (k == QLatin1Char('n')) {
            out += run == 1 ? QString::number(time.minute()) : two(time.minute());
            afterHour = false;
        } else if (k == QLatin1Char('s')) {
            out += run == 1 ? QString::number(time.second()) : two(time.second());
            afterHour = false;
        } else {
            // Any other character is copied as it is and leaves afterHour unchanged. This is why
            // ":" between "hh" and "mm" still lets the m's read as minutes.
            out += pattern.mid(i, run);
        }
        i += run;
    }
    return out;
}
