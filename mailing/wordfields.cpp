/*
 * Converts between field names and merge-template bookmark names, and keeps one record's field
 * values for lookup by bookmark. FieldOfBookmark and BookmarkOfField are the two directions of the
 * naming rule, and TFieldValues normalises its keys so that both spellings find the same value.
 * The list functions build numbered field-list texts from the mergeable contact columns and the
 * profile columns.
 */
#include "mailing/wordfields.h"

#include "foundation/columns.h"

#include <QRegularExpression>

namespace {

constexpr int kFieldNameLength = 100;

// Each name gets a zero-padded three-digit number in angle brackets, and one "<" closes the list:
// {"Name", "City"} gives "<001>Name<002>City<", an empty list gives just "<", and number 1000
// would take four digits.
QString NumberedList(const QStringList& names)
{
    QString list;
    for (qsizetype i = 0; i < names.size(); ++i)
        list += QStringLiteral("<%1>").arg(i + 1, 3, 10, QLatin1Char('0')) + names.at(i);
    return list + QLatin1Char('<');
}

}  // namespace

TBookmarkField FieldOfBookmark(const QString& bookmarkName)
{
    TBookmarkField result;
    // Names shorter than three characters, or not starting with upper-case X or Y, give source
    // None and an empty field. The second character is skipped whatever it is, so "Y_Place_2"
    // gives Profile with "Place 2".
    if (bookmarkName.size() < 3)
        return result;
    if (bookmarkName.startsWith(QLatin1Char('X')))
        result.source = TBookmarkSource::Contact;
    else if (bookmarkName.startsWith(QLatin1Char('Y')))
        result.source = TBookmarkSource::Profile;
    else
        return result;
    result.field = bookmarkName.mid(2, kFieldNameLength);
    result.field.replace(QLatin1Char('_'), QLatin1Char(' '));
    return result;
}

bool IsAddressBlockField(const QString& field)
{
    return field.compare(QLatin1String("ABLOK"), Qt::CaseInsensitive) == 0;
}

QString BookmarkOfField(TBookmarkSource source, const QString& field)
{
    QString name = field;
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return (source == TBookmarkSource::Profile ? QStringLiteral("Y_") : QStringLiteral("X_")) + name;
}

QString TFieldValues::Key(const QString& field)
{
    // Upper-casing and turning "_" into a blank make "Telephone_private" and "telephone private"
    // the same key; Set with an existing key replaces the earlier value.
    QString key = field.toUpper();
    key.replace(QLatin1Char('_'), QLatin1Char(' '));
    return key;
}

void TFieldValues::Set(const QString& field, const QString& value)
{
    m_values.insert(Key(field), value);
}

bool TFieldValues::Find(const QString& field, QString* value) const
{
    auto found = m_values.constFind(Key(field));
    if (found == m_values.cend()) {
        // A second bookmark of the same field (names are unique in a document): "Y_Place_2".
        static const QRegularExpression numbered(QStringLiteral("^(.+) \\d+$"));
        const QRegularExpressionMatch match = numbered.match(Key(field));
        if (match.hasMatch())
            found = m_values.constFind(match.captured(1));
    }
    // On false, *value is left untouched.
    if (found == m_values.cend())
        return false;
    *value = *found;
    return true;
}

QStringList MergeableContactFields(const QList<TListedColumn>& contactColumns)
{
    QStringList names;
    for (const TListedColumn& column : contactColumns) {
        if (IsListableField(column.name, column.dataType))
            names.append(column.name);
    }
    return names;
}

QString ContactFieldList(const QList<TListedColumn>& contactColumns)
{
    return NumberedList(MergeableContactFields(contactColumns));
}

QString ProfileFieldList(const QStringList& profileColumns)
{
    return NumberedList(profileColumns);
}

std::array<QString, 3> WordFieldLists(const QList<TListedColumn>& contactColumns, const QStringList& profileColumns)
{
    // The third text is always a lone "<", the closing mark of an empty list.
    return {ContactFieldList(contactColumns), ProfileFieldList(profileColumns), QStringLiteral("<")};
}
