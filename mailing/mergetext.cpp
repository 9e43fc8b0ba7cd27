/*
 * Fills %%token%% placeholders in a template text for one contact. Merge first replaces the two
 * system date and time tokens. It then makes a single left-to-right scan: each %%name%% becomes a
 * contact field through a caller-given function, and each %%*name%% becomes a TMergeProfile value.
 * TMergeProfile::Load fills the profile from the administration's profile row, keyed by
 * lower-cased column name. The MergeText and MergeTextOf overloads differ only in how the contact
 * and the profile are supplied.
 */
#include "mailing/mergetext.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "data/engine/connection.h"
#include "data/engine/dataset.h"
#include "data/engine/engine_statement.h"
#include "foundation/translate.h"

namespace {

const QString kMark = QStringLiteral("%%");

QString ContactValue(const TDataSet* contacts, const QString& name)
{
    // A null dataset, an unknown field or a null value all give empty text. Booleans become the
    // translated Ja or Nee; blob and graphic fields give nothing.
    const TField* field = contacts ? contacts->FindField(name) : nullptr;
    if (!field || field->IsNull())
        return {};
    switch (field->DataType()) {
    case ftBoolean:
        return field->AsBoolean() ? Translate(NL("Ja")) : Translate(NL("Nee"));
    case ftBlob:
    case ftGraphic:
        return {};
    default:
        return field->DisplayText();
    }
}

// The merge itself, whatever holds the contact.
template <class ContactField>
QString Merge(const QString& text, const ContactField& contactField, const TMergeProfile& profile, const QDateTime& now)
{
    QString rest = text;
    // Formatting dates costs more than the rest of a merge: only when the text asks for it.
    if (rest.contains(QStringLiteral("%%Systeem"), Qt::CaseInsensitive)) {
        const QLocale locale;
        // Both tokens match regardless of case, so %%systeemdatum%% works too. The default QLocale
        // decides the short format.
        rest.replace(QStringLiteral("%%SysteemDatum%%"), locale.toString(now.date(), QLocale::ShortFormat), Qt::CaseInsensitive);
        rest.replace(QStringLiteral("%%SysteemTijd%%"), locale.toString(now.time(), QLocale::ShortFormat), Qt::CaseInsensitive);
    }
    QString out;
    out.reserve(rest.size() + 64);
    qsizetype at = 0;
    while (true) {
        const qsizetype open = rest.indexOf(kMark, at);
        if (open < 0)
            break;
        // The closing mark is searched for after the opening one, so "%%%%" yields an empty token
        // between them.
        const qsizetype close = rest.indexOf(kMark, open + kMark.size());
        // No closing mark: the rest stays as typed.
        if (close < 0)
            break;
        // Copies the text between the previous token and this one unchanged.
        out += QStringView(rest).mid(at, open - at);
        const QString token = rest.mid(open + kMark.size(), close - open - kMark.size());
        // A leading '*' selects the profile: "%%*Naam%%" looks up column naam.
        out += token.startsWith(QLatin1Char('*')) ? profile.Value(token.mid(1)) : contactField(token);
        // Scanning resumes after the closing mark, so inserted values are not scanned for tokens.
        at = close + kMark.size();
    }
    // Appends everything after the last complete token, including an unmatched %% and the text
    // after it, as typed.
    out += QStringView(rest).mid(at);
    return out;
}

} // namespace

TMergeProfile TMergeProfile::Load(TDatabase& db, const QString& administration)
{
    TMergeProfile profile;
    if (administration.isEmpty())
        return profile;
    TStatementCache::Lease statement =
        db.statements().Borrow(QStringLiteral("SELECT * FROM shared.profiles WHERE admin = ? COLLATE NOCASE LIMIT 1"));
    if (!statement.ok())
        return profile;
    statement->bindAll({administration});
    // Only the first row is read; each column is stored as its toString text, so a null becomes
    // empty text.
    if (statement->nextRow()) {
        for (int c = 0; c < statement->columnCount(); ++c)
            profile.SetValue(statement->columnName(c), statement->column(c).toString());
    }
    return profile;
}

QString TMergeProfile::AdministrationOf(const TDatabase& db)
{
    // The administration is the name of the folder holding the admin file: /data/x/admin.sqlite
    // gives x.
    return QFileInfo(db.adminFile()).absoluteDir().dirName();
}

QString TMergeProfile::Value(const QString& column) const
{
    // SetValue and Value both lower-case the column name, so lookups ignore case.
    return m_values.value(column.toLower());
}

void TMergeProfile::SetValue(const QString& column, const QString& value)
{
    m_values.insert(column.toLower(), value);
}

QString MergeText(const QString& text, const TDataSet* contacts, const TMergeProfile& profile, const QDateTime& now)
{
    return Merge(text, [contacts](const QString& name) { return ContactValue(contacts, name); }, profile, now);
}

QString MergeTextOf(const QString& text, const TContactFieldText& contactField, const TMergeProfile& profile,
                    const QDateTime& now)
{
    return Merge(text, contactField, profile, now);
}

QString MergeText(const QString& text, const TDataSet& contacts)
{
    TDatabase* db = contacts.Database();
    // Without a database the profile is empty, so %%*column%% tokens give nothing.
    const TMergeProfile profile = db ? TMergeProfile::Load(*db, TMergeProfile::AdministrationOf(*db)) : TMergeProfile();
    return MergeText(text, &contacts, profile);
}
