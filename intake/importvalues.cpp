/*
 * Turns source values into values for a target column's data type and holds the smaller rules of
 * an import. ConvertImportValue checks the raw value first: null, blank or picture data. It then
 * dispatches on the type code to the number, yes/no, date and time readers above it. It hands back
 * either the converted value or null, and puts a translated reason in *reason whenever it cuts or
 * drops a value. NormalizedCurrencyCode and IsSafeAdministrationName are independent string rules
 * used elsewhere in the import.
 */
#include "intake/importvalues.h"

#include "data/engine/schema.h"
#include "foundation/translate.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <cmath>

std::optional<double> ReadImportNumber(const QString& text)
{
    QString t = text;
    // Blanks, non-breaking spaces and euro signs are stripped wherever they stand, so "€ 1 234,50"
    // becomes "1234,50" before the separators are looked at.
    t.remove(u' ').remove(QChar(0x00A0)).remove(u'€');
    if (t.isEmpty())
        return std::nullopt;
    const qsizetype comma = t.lastIndexOf(u',');
    const qsizetype dot = t.lastIndexOf(u'.');
    // With both kinds, whichever comes last is the decimal separator: "1.234,56" has its comma
    // after its dot, so the dot is removed and the comma becomes a dot, giving 1234.56; "1,234.56"
    // gives the same.
    if (comma >= 0 && dot >= 0) {
        t.remove(comma > dot ? u'.' : u',');
        t.replace(u',', u'.');
    } else if (comma >= 0 || dot >= 0) {
        // One separator kind: once it separates decimals, more often it groups thousands.
        const QChar separator = comma >= 0 ? u',' : u'.';
        // "1.234.567" has two dots and becomes 1234567, while "12,5" and "1.234" each have one and
        // become 12.5 and 1.234.
        if (t.count(separator) > 1)
            t.remove(separator);
        else
            t.replace(separator, u'.');
    }
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

namespace {

// The text is trimmed and lower-cased and must equal one of the words exactly; anything else is
// undecided, which the caller turns into a logged reason.
std::optional<bool> ReadBoolean(const QString& text)
{
    static const QStringList yes = {QStringLiteral("1"), QStringLiteral("true"), QStringLiteral("t"),
                                    QStringLiteral("ja"), QStringLiteral("j"), QStringLiteral("yes"),
                                    QStringLiteral("y"), QStringLiteral("oui"), QStringLiteral("vrai"),
                                    QStringLiteral("waar")};
    static const QStringList no = {QStringLiteral("0"), QStringLiteral("false"), QStringLiteral("f"),
                                   QStringLiteral("nee"), QStringLiteral("n"), QStringLiteral("no"),
                                   QStringLiteral("non"), QStringLiteral("faux"), QStringLiteral("onwaar")};
    const QString t = text.trimmed().toLower();
    if (yes.contains(t))
        return true;
    if (no.contains(t))
        return false;
    return std::nullopt;
}

QDate ReadDate(const QString& text)
{
    const QString t = text.trimmed();
    // ISO first (also the date part of a date and time), then day-month-year as Belgian and
    // Dutch files write it.
    QDate date = QDate::fromString(t.left(10), Qt::ISODate);
    if (date.isValid())
        return date;
    // Dashes and dots become slashes and everything after the first blank is dropped, so a
    // day-first date with a time part reads as its date alone.
    const QString dayFirst = QString(t).replace(u'-', u'/').replace(u'.', u'/').section(u' ', 0, 0);
    date = QDate::fromString(dayFirst, QStringLiteral("d/M/yyyy"));
    if (date.isValid())
        return date;
    // Two digits: 30 to 99 are 1930 to 1999, the others this century. A written-out year
    // stays as it is (a birthday in 1925).
    date = QDate::fromString(dayFirst, QStringLiteral("d/M/yy"));
    // The "yy" format yields a 1900s year, so "05" gives 1905 and is moved on to 2005, while "45"
    // stays 1945.
    if (date.isValid() && date.year() < 1930)
        date = date.addYears(100);
    return date;
}

QTime ReadTime(const QString& text)
{
    const QString t = text.trimmed();
    // The formats are tried in this order and the first valid one wins; "H.mm" accepts a dot as
    // the hour separator.
    for (const char* format : {"H:mm:ss", "H:mm", "H.mm"}) {
        const QTime time = QTime::fromString(t, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    return {};
}

} // namespace

QVariant ConvertImportValue(const QVariant& raw, int type, int size, QString* reason)
{
    // Cleared first, so an empty reason after the call always means the value went through
    // unchanged or was simply blank.
    reason->clear();
    if (raw.isNull())
        return {};
    // Picture and blob columns take only byte arrays; anything else becomes null with no reason
    // set.
    if (type == dtGraphic || type == dtBlob)
        return raw.typeId() == QMetaType::QByteArray ? raw : QVariant();
    // A text, the usual source value, is read in place and handed back as it came.
    const bool isText = raw.typeId() == QMetaType::QString;
    // A QString value is read in place without a copy; other kinds are converted once into
    // converted, and asIs hands back the original QVariant for text.
    const QString converted = isText ? QString() : raw.toString();
    const QString& text = isText ? *static_cast<const QString*>(raw.constData()) : converted;
    const auto asIs = [&] { return isText ? raw : QVariant(text); };
    // Empty or all-blank text becomes null without a reason, so blanks are never logged.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); }))
        return {};
    switch (type) {
    case dtText:
        // A size of 0 means no limit; with size 30 a 35-character text keeps its first 30
        // characters and gets the "too long" reason.
        if (size > 0 && text.size() > size) {
            *reason = Translate(NL("te lang, ingekort"));
            return text.left(size);
        }
        return asIs();
    case dtMemo:
        return asIs();
    case dtSmallInt:
    case dtInteger:
    case dtAutoInc: {
        const std::optional<double> number = ReadImportNumber(text);
        // The bound stays below 2^53, where a double still holds every integer exactly, so the
        // qint64 conversion loses nothing; "12,5" has a fraction and is refused.
        if (number && *number == std::floor(*number) && std::fabs(*number) < 9.0e15)
            return qint64(*number);
        *reason = Translate(NL("geen geheel getal"));
        return {};
    }
    case dtFloat:
    case dtMoney: {
        const std::optional<double> number = ReadImportNumber(text);
        if (number)
            return *number;
        *reason = Translate(NL("geen getal"));
        return {};
    }
    case dtBoolean: {
        // A yes/no value that a table source already delivers as a bool is used as it is; text
        // goes through ReadBoolean.
        const std::optional<bool> flag = raw.typeId() == QMetaType::Bool ? raw.toBool() : ReadBoolean(text);
        if (flag)
            return *flag ? 1 : 0;
        *reason = Translate(NL("geen ja/nee-waarde"));
        return {};
    }
    case dtDate: {
        const QDate date = raw.typeId() == QMetaType::QDate ? raw.toDate() : ReadDate(text);
        // Dates are stored as ISO text and times as "HH:mm:ss" text, whether they came as Qt
        // values or as text.
        if (date.isValid())
            return date.toString(Qt::ISODate);
        *reason = Translate(NL("geen datum"));
        return {};
    }
    case dtTime: {
        const QTime time = raw.typeId() == QMetaType::QTime ? raw.toTime() : ReadTime(text);
        if (time.isValid())
            return time.toString(QStringLiteral("HH:mm:ss"));
        *reason = Translate(NL("geen tijd"));
        return {};
    }
    default:
        // Types without a rule of their own pass through unchanged.
        return asIs();
    }
}

QString NormalizedCurrencyCode(const QString& text)
{
    // Trimming and upper-casing come first, so " bfr " and "fl" match the aliases below; any other
    // code is returned in that normalised spelling.
    const QString code = text.trimmed().toUpper();
    if (code.isEmpty() || code == u"BFR" || code == u"BE" || code == u"BF")
        return QStringLiteral("BEF");
    if (code == u"FL")
        return QStringLiteral("NLG");
    if (code == u"US" || code == u"$")
        return QStringLiteral("USD");
    return code;
}

bool IsSafeAdministrationName(const QString& name)
{
    // Without slashes, a leading dot or "..", the name cannot climb out of, or reach past, the
    // folder it is joined to.
    if (name.isEmpty() || name.startsWith(u'.') || name.contains(u'/') || name.contains(u'\\')
        || name.contains(QStringLiteral("..")))
        return false;
    // Any character in Unicode's control category, such as a newline or a tab, makes the name
    // unusable.
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}
