/*
 * Replaces one column's value in the records of a table view, in two phases. PlanReplace reads the
 * view and decides per record whether it changes and what is written. It also counts texts cut to
 * the column size. With rules it runs dynamic-selection membership and the value rules on a row
 * image, adding the columns they change and per-selection member count changes. RunReplace applies
 * a successful plan in one transaction with prepared UPDATEs reused while writes set the same
 * columns. It then adjusts member counts and commits, rolling back on any failure or cancel.
 * Column list, input parsing, confirmation question and result message are built by the remaining
 * functions.
 */
#include "selections/replace.h"

#include <QDate>

#include "data/engine/catalog.h"
#include "data/engine/connection.h"
#include "data/engine/dataset.h"
#include "data/engine/engine_statement.h"
#include "data/engine/field.h"
#include "data/recordvaluerules.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "selections/selections.h"

#include <optional>
#include <vector>

namespace {

bool IsText(int type)
{
    return IsTextType(type);
}

// A stored text such as "YYYY-MM-DD hh:mm" is cut to its first ten characters, so a time of day is
// ignored; unparsable text gives an invalid date.
QDate DateOf(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate();
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

// The value as the column stores it.
QVariant Stored(int type, const QVariant& value)
{
    // Null or invalid becomes NULL; booleans become 1 or 0, dates ISO text, numbers their integer
    // or floating form.
    if (value.isNull() || !value.isValid())
        return QVariant();
    if (IsText(type))
        return value.toString();
    if (type == ftBoolean)
        return value.toBool() ? 1 : 0;
    if (IsIntegerType(type))
        return value.toLongLong();
    if (IsFloatType(type))
        return value.toDouble();
    if (type == ftDate)
        return DateOf(value).toString(Qt::ISODate);
    return value;
}

// For text columns an empty string also counts as no value; a record whose source field has none
// is skipped.
bool NoValue(int type, const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return true;
    return IsText(type) && value.toString().isEmpty();
}

// Floating and money values compare rounded to 2 decimals, as the explorer shows them.
bool EqualsSearched(int type, const QVariant& target, const QVariant& searched)
{
    // A null target never matches. E.g. money 1.004 and 1.0 both round to 1.00 and match. Text
    // types are not handled here; NewText does them.
    if (target.isNull() || !searched.isValid())
        return false;
    if (type == ftBoolean)
        return (target.toLongLong() != 0) == searched.toBool();
    if (IsIntegerType(type))
        return target.toLongLong() == searched.toLongLong();
    if (IsFloatType(type))
        return RoundHalfAway(2, target.toDouble()) == RoundHalfAway(2, searched.toDouble());
    if (type == ftDate)
        return DateOf(target).isValid() && DateOf(target) == DateOf(searched);
    return false;
}

bool Unchanged(const QVariant& oldValue, const QVariant& newValue)
{
    // NULL equals only NULL; if either side is text both compare as text, otherwise as numbers, so
    // 1 and 1.0 are unchanged.
    if (oldValue.isNull() || newValue.isNull())
        return oldValue.isNull() == newValue.isNull();
    if (oldValue.typeId() == QMetaType::QString || newValue.typeId() == QMetaType::QString)
        return oldValue.toString() == newValue.toString();
    return oldValue.toDouble() == newValue.toDouble();
}

// The new text of a text column, or an invalid QVariant when the record is not changed.
QVariant NewText(const TReplaceRequest& request, const QString& target, const QString& value)
{
    // Trimmed after joining, so an empty target with value "x" gives "x", not " x".
    const auto appended = [&] { return QString(target + QLatin1Char(' ') + value).trimmed(); };
    switch (request.where) {
    case TReplaceWhere::IfEmpty:
        // A target of only spaces counts as empty.
        return target.trimmed().isEmpty() ? QVariant(value) : QVariant();
    case TReplaceWhere::SearchFor: {
        const QString searched = request.searched.toString();
        // Case-insensitive, first occurrence only; an empty search text never matches.
        const qsizetype at = searched.isEmpty() ? -1 : target.indexOf(searched, 0, Qt::CaseInsensitive);
        if (at < 0)
            return QVariant();
        if (request.textMode == TReplaceTextMode::Append)
            return appended();
        if (request.textMode == TReplaceTextMode::ReplaceFound)
            return QString(target).replace(at, searched.size(), value);
        // Otherwise a match replaces the whole text with the trimmed value.
        return value.trimmed();
    }
    case TReplaceWhere::AllRecords:
        return request.textMode == TReplaceTextMode::Append ? QVariant(appended()) : QVariant(value);
    }
    return QVariant();
}

// Whether a record of another type is changed (its target holds the searched value, is
// empty, or every record is).
bool Visits(const TReplaceRequest& request, int type, const QVariant& target)
{
    switch (request.where) {
    case TReplaceWhere::IfEmpty:
        // For non-text columns only NULL counts as empty; 0 or false does not.
        return target.isNull();
    case TReplaceWhere::SearchFor:
        return EqualsSearched(type, target, request.searched);
    case TReplaceWhere::AllRecords:
        return true;
    }
    return false;
}

} // namespace

QList<TReplaceColumn> ReplaceColumns(const TDataSet& view)
{
    // Compared upper-cased, so a field is excluded in any letter case; calculated fields are never
    // offered.
    static const QStringList excluded{QStringLiteral("NUMMER"), QStringLiteral("P_ID"), QStringLiteral("LISTS"),
                                      QStringLiteral("INLIST"), QStringLiteral("COMNAME")};
    QList<TReplaceColumn> columns;
    for (int i = 0; i < view.FieldCount(); ++i) {
        const TField* field = view.Field(i);
        if (!field || field->IsCalculated() || excluded.contains(field->FieldName().toUpper()))
            continue;
        const int type = field->DataType();
        if (type == ftText || type == ftInteger || type == ftBoolean || IsFloatType(type) || type == ftDate)
            columns.append({field->FieldName(), type, Translate(field->FieldName().toUpper())});
    }
    return columns;
}

QVariant ReplaceValueOfText(int dataType, const QString& text)
{
    // Unparsable integers and floats become 0. A decimal comma is accepted, so "3,5" gives 3.5. An
    // unreadable date gives NULL, and other types keep the text.
    if (IsIntegerType(dataType)) {
        bool ok = false;
        const qlonglong number = text.trimmed().toLongLong(&ok);
        return ok ? number : 0;
    }
    if (IsFloatType(dataType)) {
        bool ok = false;
        const double number = QString(text.trimmed()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        return ok ? number : 0.0;
    }
    if (dataType == ftDate) {
        const QDateTime date = ParseDateLoose(text);
        return date.isValid() ? QVariant(date.date()) : QVariant();
    }
    return text;
}

namespace {

const QString kLists = QStringLiteral("LISTS");

// The returned pointer points into the list, so the list must outlive its use.
const TColumnInfo* FindColumn(const QList<TColumnInfo>& columns, const QString& name)
{
    for (const TColumnInfo& info : columns)
        if (info.name.compare(name, Qt::CaseInsensitive) == 0)
            return &info;
    return nullptr;
}

// The columns a plan reads of each record, the replaced one first, as fields that convert
// between stored and typed values; with rules also the columns they read and, while dynamic
// selections exist, the membership and every column a condition may name.
std::vector<TField> ColumnsRead(const QList<TColumnInfo>& columns, const TColumnInfo& target, const TReplaceRules& rules,
                                bool dynamic)
{
    std::vector<TField> fields;
    // Duplicates are skipped case-insensitively, keeping the first, so the target added first
    // stays at index 0, which PlanReplace relies on.
    auto add = [&](const TColumnInfo& info) {
        for (const TField& field : fields)
            if (field.FieldName().compare(info.name, Qt::CaseInsensitive) == 0)
                return;
        const TDeclaredType type = ParseDeclaredType(info.declaredType);
        fields.emplace_back(nullptr, info.name, type.dataType, type.size, TFieldKind::Data);
    };
    add(target);
    QStringList names = rules.values.columns;
    // Names not found among the table's columns are dropped silently by the lookup below.
    if (dynamic) {
        names.append(kLists);
        for (const TSearchField& field : rules.selections->ConditionFields())
            names.append(field.name);
    }
    for (const QString& name : names)
        if (const TColumnInfo* info = FindColumn(columns, name))
            add(*info);
    return fields;
}

} // namespace

TReplacePlan PlanReplace(TDatabase& database, const TReplaceRequest& request, const TReplaceRules& rules)
{
    TReplacePlan plan;
    const QList<TColumnInfo> columns = TableColumnInfo(database, request.table);
    const TColumnInfo* targetInfo = FindColumn(columns, request.column);
    const TDeclaredType column = targetInfo ? ParseDeclaredType(targetInfo->declaredType) : TDeclaredType();
    // Without a usable target the plan stays not ok and RunReplace writes nothing.
    if (!targetInfo || column.dataType == ftUnknown) {
        plan.error = QStringLiteral("unknown column %1").arg(request.column);
        return plan;
    }
    // Membership is evaluated only with selections given, a LISTS column present and at least one
    // dynamic selection defined.
    const bool dynamic = rules.selections && FindColumn(columns, kLists)
        && !rules.selections->DynamicSelections().isEmpty();
    const std::vector<TField> fields = ColumnsRead(columns, *targetInfo, rules, dynamic);
    const bool withRules = rules.values.apply || dynamic;
    const bool fromField = request.source == TReplaceSource::FieldValue;

    // key, source (or nothing), the replaced column, the rules' columns
    QString sql = QStringLiteral("SELECT %1, %2").arg(QuoteIdentifier(request.keyColumn),
                                                      fromField ? QuoteIdentifier(request.sourceColumn) : QStringLiteral("NULL"));
    const int read = withRules ? int(fields.size()) : 1;
    for (int i = 0; i < read; ++i)
        sql += QStringLiteral(", ") + QuoteIdentifier(fields.at(i).FieldName());
    sql += QStringLiteral(" FROM ") + QuoteIdentifier(request.table);
    if (!request.view.sql.isEmpty())
        sql += QStringLiteral(" WHERE ") + request.view.sql;
    TStatementCache::Lease st = database.statements().Borrow(sql);
    if (!st.ok()) {
        plan.error = st.error();
        return plan;
    }
    // The view's own filter values are bound to its WHERE text.
    st->bindAll(request.view.values);
    const int type = column.dataType;
    const TField& target = fields.front();
    // Emptying writes an empty string to text columns and NULL to the others.
    QVariant fixed = request.source == TReplaceSource::Empty ? (IsText(type) ? QVariant(QString()) : QVariant())
                                                              : request.value;
    QStringList names;
    for (int i = 0; i < read; ++i)
        names.append(fields.at(i).FieldName());
    // One row image is reused for every record; ClearChanged resets what the rules marked.
    TRowValues row(names);
    const QStringList targetOnly{target.FieldName()};
    QStringList lastColumns;
    while (st->nextRow()) {
        const QVariant old = st->column(2);
        QVariant value = fixed;
        if (fromField) {
            value = st->column(1);
            if (NoValue(type, value))
                continue;
        }
        QVariant newValue;
        if (IsText(type)) {
            newValue = NewText(request, old.toString(), value.toString());
            if (!newValue.isValid())
                continue;
            // E.g. a column of size 10 and a new text of 14 characters stores the first 10 and
            // counts one cut, which ReplaceQuestion reports.
            if (column.size > 0 && newValue.toString().size() > column.size) {
                newValue = newValue.toString().left(column.size);
                ++plan.cut;
            }
        } else {
            if (!Visits(request, type, old))
                continue;
            newValue = Stored(type, value);
        }
        // A value that would not change is neither written nor counted.
        if (Unchanged(old, newValue))
            continue;
        // Key, column names and values stay aligned: values[i] belongs to columns[i].
        TReplaceWrite write{st->column(0), targetOnly, {newValue}};
        if (withRules) {
            row.ClearChanged();
            // The row holds typed values of every read column, then the new target value, so
            // membership and rules see the record as it would be posted.
            for (int i = 0; i < read; ++i)
                row.Put(i, fields.at(i).TypedOf(st->column(2 + i)));
            row.SetValue(target.FieldName(), target.TypedOf(newValue));
            // In the order of a post: membership first, then the value rules.
            if (dynamic) {
                const QString lists = row.Value(kLists).toString();
                const QString updated = rules.selections->EvaluateDynamicSelections(
                    lists, [&row](const QString& name) { return row.Value(name); });
                if (updated != lists) {
                    // Every position differing between old and new membership gives +1 or -1 for
                    // that selection. E.g. gaining position 3 adds 1 to countDeltas[3].
                    for (int p = 1; p <= updated.size(); ++p)
                        if (IsMember(lists, p) != IsMember(updated, p))
                            plan.countDeltas[p] += IsMember(updated, p) ? 1 : -1;
                    row.SetValue(kLists, updated);
                }
            }
            // Kept to see whether a rule changes the target after membership was evaluated.
            const QVariant replaced = row.ValueAt(0);
            if (rules.values.apply)
                rules.values.apply(row);
            // A rule may take the new value back (an unknown currency): then the record keeps it.
            if (row.ValueAt(0) != replaced) {
                QVariant stored;
                target.ToStored(row.ValueAt(0), &stored);
                // If the rule's value equals the old one the record is skipped whole, including
                // its other changed columns.
                if (Unchanged(old, stored))
                    continue;
                write.values[0] = stored;
            }
            QStringList columnsSet = targetOnly;
            // Index 0 is already first in the list; a column whose value cannot be converted is
            // left out.
            for (const int at : row.Changed()) {
                QVariant stored;
                if (at == 0 || !fields.at(at).ToStored(row.ValueAt(at), &stored))
                    continue;
                columnsSet.append(fields.at(at).FieldName());
                write.values.append(stored);
            }
            // Writes setting the same columns share one list.
            if (columnsSet != lastColumns)
                lastColumns = columnsSet;
            write.columns = lastColumns;
        }
        plan.writes.append(write);
    }
    // A read error discards every planned write, so a partial plan is never run.
    if (st->failed()) {
        plan.error = QStringLiteral("reading %1 failed").arg(request.table);
        plan.writes.clear();
        return plan;
    }
    plan.ok = true;
    return plan;
}

int RunReplace(TDatabase& database, const TReplaceRequest& request, const TReplacePlan& plan,
               const TReplaceProgress& progress, const TReplaceRules& rules)
{
    if (!plan.ok)
        return 0;
    // Even with nothing to write, report still runs, since the rules may have taken every new
    // value back.
    if (plan.writes.isEmpty()) {
        // The rules may have taken every new value back: they say why.
        if (rules.values.report)
            rules.values.report();
        return 0;
    }
    // Taking the write lock asks the busy question; Nee changes nothing.
    if (!database.Transaction())
        return 0;
    if (progress.begin)
        progress.begin(int(plan.writes.size()));
    // One prepared UPDATE per set of columns, kept while the writes set the same ones.
    QStringList columns;
    std::optional<TStatementCache::Lease> update;
    bool whole = true;
    for (const TReplaceWrite& write : plan.writes) {
        // A different column list needs a different UPDATE. The old lease is released before
        // another is borrowed.
        if (!update || write.columns != columns) {
            columns = write.columns;
            QStringList sets;
            for (const QString& name : columns)
                sets.append(QuoteIdentifier(name) + QStringLiteral(" = ?"));
            update.reset();
            update.emplace(database.statements().Borrow(
                QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                    .arg(QuoteIdentifier(request.table), sets.join(QStringLiteral(", ")), QuoteIdentifier(request.keyColumn))));
        }
        TStatementCache::Lease& statement = *update;
        bool written = statement.ok();
        // Values bind to parameters 1 to n and the key to n + 1, matching the SET list then WHERE.
        for (int i = 0; written && i < write.values.size(); ++i)
            written = statement->bind(i + 1, write.values.at(i));
        written = written && statement->bind(int(write.values.size()) + 1, write.id) && statement->run();
        // Reset after each run so the same lease can be bound again for the next write.
        if (statement.ok())
            statement->reset();
        // A failed write or a step returning false stops the loop and leads to a rollback.
        if (!written || (progress.step && !progress.step())) {
            whole = false;
            break;
        }
    }
    // Released before counts and commit so no statement stays open on the connection.
    update.reset();
    for (auto delta = plan.countDeltas.cbegin(); whole && delta != plan.countDeltas.cend(); ++delta)
        whole = !rules.selections || delta.value() == 0 || rules.selections->AdjustMemberCount(delta.key(), delta.value());
    if (progress.end)
        progress.end();
    if (!whole) {
        database.Rollback();
        return 0;
    }
    // What the rules replaced is told once, when the writes stand (a window must not hold the
    // write lock).
    if (rules.values.report)
        database.AfterCommit(rules.values.report);
    // Returns the number of writes, or 0 when the commit fails.
    return database.Commit() ? int(plan.writes.size()) : 0;
}

QString ReplaceQuestion(const TReplaceRequest& request, const QString& shownColumn, const QString& shownSource,
                        const QString& searchedText, const QString& valueText, int cut)
{
    QString records;
    // The record phrase follows the where choice: all records, those containing the searched text,
    // or the empty ones.
    if (request.where == TReplaceWhere::AllRecords)
        records = FillPlaceholders(Translate(NL("In alle records in het veld <%s> ")), {shownColumn});
    else if (request.where == TReplaceWhere::SearchFor)
        records = FillPlaceholders(Translate(NL("In alle records in het veld <%s> waar waarde <%s> voorkomt ")),
                                   {shownColumn, searchedText});
    else
        records = FillPlaceholders(Translate(NL("In alle lege records in het veld <%s>")), {shownColumn});

    QString what;
    if (request.source == TReplaceSource::FieldValue)
        what = Translate(NL("waarde van veld")) + QStringLiteral(" <") + shownSource + QLatin1Char('>');
    else if (request.source == TReplaceSource::Empty)
        what = Translate(NL("leeg"));
    else
        what = QLatin1Char('<') + valueText + QLatin1Char('>');

    QString action;
    // Append wins over the where choice; otherwise IfEmpty says it replaces the current value and
    // the other choices say the searched value.
    if (request.textMode == TReplaceTextMode::Append)
        action = FillPlaceholders(Translate(NL("wordt %s toegevoegd")), {what});
    else if (request.where == TReplaceWhere::IfEmpty)
        action = QStringLiteral(" ") + Translate(NL("waar leeg")) + QStringLiteral(" ")
            + FillPlaceholders(Translate(NL("wordt huidige waarde door %s vervangen")), {what});
    else
        action = QStringLiteral(" ") + FillPlaceholders(Translate(NL("wordt zoekwaarde door %s vervangen")), {what});

    QString question = records + action;
    // The cut count from the plan adds a second line only when some texts are shortened.
    if (cut > 0)
        question += QStringLiteral("\n")
            + FillPlaceholders(Translate(NL("%d waarden zijn langer dan het veld en worden ingekort.")),
                               {QString::number(cut)});
    return question;
}

QString ReplaceCountMessage(int count)
{
    // Zero, one and more get separate texts, the last with the count filled in.
    if (count == 0)
        return Translate(NL("Er zijn geen vervangingen uitgevoerd"));
    if (count == 1)
        return Translate(NL("Er is één vervanging uitgevoerd"));
    return FillPlaceholders(Translate(NL("Er zijn %d vervangingen uitgevoerd")), {QString::number(count)});
}
