/*
 * Converts the five condition rows to and from the pipe-separated filter string, and keeps that
 * string in admin.ini under a key for each context. FilterStringOf writes three fields per row and
 * then the join word. ParseFilterString reads those fields back at fixed positions and checks each
 * row against the current field list. LoadSavedConditions falls back to DefaultConditions when
 * nothing usable is stored, and SaveConditions writes the text straight back.
 */
#include "selections/filterstring.h"

#include "data/savedsearches.h"
#include "foundation/dates.h"
#include "foundation/records.h"
#include "foundation/settingsfile.h"

namespace {

const int kFieldsPerRow = 3;
// Row i takes positions i*3+1 to i*3+3, counting from 1, so the five rows fill 1 to 15 and the
// join word sits at 16.
const int kJoinField = TSearchConditions::kRows * kFieldsPerRow + 1;

int OperatorOf(const QString& text)
{
    bool ok = false;
    const int op = text.trimmed().toInt(&ok);
    // The text is trimmed first, so " 2 " reads as 2.
    return ok ? op : 1;
}

QString DateValueOf(const QString& text)
{
    const QDateTime moment = ParseDateLoose(text);
    // A readable value is rewritten through DateTextOf, so a date typed in another layout comes
    // back in the stored form.
    return DateTextOf(moment.isValid() ? moment.date() : QDate::currentDate());
}

} // namespace

bool TSearchConditions::HasRows() const
{
    for (const TConditionRow& row : rows)
        if (row.Used())
            return true;
    return false;
}

QString FilterStringOf(const TSearchConditions& conditions)
{
    QString text;
    for (const TConditionRow& row : conditions.rows) {
        const bool used = row.Used();
        // Unused rows still write three fields (an empty name, -1 and an empty value), which keeps
        // the fixed positions; one used row Naam/1/x with AND gives "Naam|1|x|", then four
        // "|-1||", then "AND|".
        text += (used ? row.field : QString()) + QLatin1Char('|');
        text += QString::number(used ? row.op : -1) + QLatin1Char('|');
        text += (used ? row.value : QString()) + QLatin1Char('|');
    }
    return text + (conditions.useAnd ? QStringLiteral("AND|") : QStringLiteral("OR|"));
}

TSearchConditions ParseFilterString(const QString& text, const QList<TSearchField>& fields)
{
    TSearchConditions conditions;
    for (int i = 0; i < TSearchConditions::kRows; ++i) {
        const int first = i * kFieldsPerRow + 1;
        const QString name = FieldOf(text, first).trimmed();
        const TSearchField* field = FindSearchField(fields, name);
        // The all-text-fields entry is accepted only in the first row.
        if (!field || (field->type == sfAllText && i > 0))
            continue;
        const int op = OperatorOf(FieldOf(text, first + 1));
        if (op < 0 || op >= OperatorCount(field->type))
            continue;
        TConditionRow& row = conditions.rows[size_t(i)];
        // The name stored is the list's own, found from the trimmed text.
        row.field = field->name;
        row.op = op;
        row.value = FieldOf(text, first + 2);
        if (IsDateSearchType(field->type))
            row.value = DateValueOf(row.value);
    }
    // Anything other than OR, in any letter case, reads as AND, and that includes an empty field.
    conditions.useAnd = FieldOf(text, kJoinField).trimmed().compare(QLatin1String("OR"), Qt::CaseInsensitive) != 0;
    return conditions;
}

TSearchConditions DefaultConditions(const QList<TSearchField>& fields, int preferredIndex)
{
    TSearchConditions conditions;
    if (fields.isEmpty())
        return conditions;
    // The index is clamped to the last entry; with three fields, a preferred index of 5 picks the
    // third.
    const TSearchField& field = fields.at(qMin(preferredIndex, int(fields.size()) - 1));
    conditions.rows[0].field = field.name;
    conditions.rows[0].op = 1;
    return conditions;
}

TSearchConditions LoadSavedConditions(const QString& adminIni, int context, const QList<TSearchField>& fields)
{
    bool found = false;
    const QString text = ReadSetting(adminIni, SavedSearchKey(context), &found);
    // Blank stored text is treated like no entry, so it also gets the defaults.
    if (!found || text.trimmed().isEmpty())
        return DefaultConditions(fields, 5);
    return ParseFilterString(text, fields);
}

bool SaveConditions(const QString& adminIni, int context, const TSearchConditions& conditions)
{
    // Returns what WriteSetting reports.
    return WriteSetting(adminIni, SavedSearchKey(context), FilterStringOf(conditions));
}
