#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// The bookmark convention of merge templates: "X" + one character + a contact field's name,
// "Y" + one character + a profile field's name, "_" standing for a blank (bookmark names hold
// none). "X_ABLOK" is the address block. Other bookmarks are the template's own.

enum class TBookmarkSource { None, Contact, Profile };

struct TBookmarkField
{
    TBookmarkSource source = TBookmarkSource::None;
    QString field;  // "_" read as a blank, at most 100 characters
};

TBookmarkField FieldOfBookmark(const QString& bookmarkName);
bool IsAddressBlockField(const QString& field);
// The bookmark a field is inserted as: "X_Telephone_private", "Y_Company".
QString BookmarkOfField(TBookmarkSource source, const QString& field);

// One record's values by field name, found with case ignored and a blank matching "_" too
// (so "X_C_VAT" finds C_VAT as "X_Telephone_private" finds "Telephone private"). A field
// that is not there but ends in a blank and a number ("Place 2") finds the field without it,
// so a document can hold the same field twice (its bookmark names must differ).
class TFieldValues
{
public:
    void Set(const QString& field, const QString& value);
    // False when the record has no such field.
    bool Find(const QString& field, QString* value) const;
    bool IsEmpty() const { return m_values.isEmpty(); }

private:
    static QString Key(const QString& field);
    QHash<QString, QString> m_values;
};

// A column as the field lists see it: name and data type code.
struct TListedColumn
{
    QString name;
    int dataType = 0;
};

// "<001>NAME<002>..." followed by "<": the contact fields a template can name (no memo,
// picture or system column), numbered from 001.
QString ContactFieldList(const QList<TListedColumn>& contactColumns);
// The same for the profile's company fields (every column after the identifier and "admin").
QString ProfileFieldList(const QStringList& profileColumns);
// The three texts the word processor's side asks for: contact fields, profile fields, "<".
std::array<QString, 3> WordFieldLists(const QList<TListedColumn>& contactColumns, const QStringList& profileColumns);
// The contact fields a template can name, in table order.
QStringList MergeableContactFields(const QList<TListedColumn>& contactColumns);
