#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>

class TDatabase;
class TDataSet;

// The sender's company data for a merge: the profile row of the open administration only
// (column "admin" equal to its name, case ignored). An administration without a row of its
// own merges nothing: another company's row is never taken in its place.
class TMergeProfile
{
public:
    TMergeProfile() = default;
    // Reads shared.profiles on the administration's connection; empty when there is no row.
    static TMergeProfile Load(TDatabase& db, const QString& administration);
    // The administration whose admin.sqlite the connection opened (its folder's name).
    static QString AdministrationOf(const TDatabase& db);

    bool IsEmpty() const { return m_values.isEmpty(); }
    // The column's value as text (name case ignored); empty for an unknown column or null.
    QString Value(const QString& column) const;
    void SetValue(const QString& column, const QString& value);

private:
    QHash<QString, QString> m_values;  // by lower-case column name
};

// Fills a template text for one contact:
//   "%%SysteemDatum%%", "%%SysteemTijd%%"  now, in the locale's short date and time format;
//   "%%*column%%"  the profile's column;
//   "%%field%%"    the contact's field (name case ignored) as displayed, yes/no as "Ja"/"Nee".
// Unknown fields and null values give nothing. Tokens are resolved left to right in one pass,
// so a replacement is never scanned again. A "%%" without a closing one stays as typed,
// together with the text after it. contacts may be nullptr (no contact: its fields merge
// nothing); its current record is read.
QString MergeText(const QString& text, const TDataSet* contacts, const TMergeProfile& profile,
                  const QDateTime& now = QDateTime::currentDateTime());

// The same with the profile of the administration whose connection the contacts use.
QString MergeText(const QString& text, const TDataSet& contacts);

// The same over a contact given as its fields' texts by name (the word-processor merge's
// address block).
using TContactFieldText = std::function<QString(const QString& field)>;
QString MergeTextOf(const QString& text, const TContactFieldText& contactField, const TMergeProfile& profile,
                    const QDateTime& now = QDateTime::currentDateTime());
