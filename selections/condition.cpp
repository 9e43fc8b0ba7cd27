/*
 * Turns each condition row either into a parameterised SQL fragment or into a verdict for one
 * record, and both paths share the same helpers so they read a row alike. ConditionToSql and
 * EvaluateCondition each look up the row's field and check the operator against the field's type.
 * They then branch into text, yes/no, and number-or-date handling. ConditionsToSql and
 * EvaluateConditions combine the rows by AND or OR; on the SQL side each fragment is parenthesised
 * and carries its bound values in placeholder order.
 */
#include "selections/condition.h"

#include "data/engine/engine_statement.h"
#include "foundation/dates.h"
#include "foundation/translate.h"

namespace {

// Indexed directly by the row's operator, so its order has to match the comparison cases in
// Compare; ConditionToSql only reaches it after checking the operator against OperatorCount.
const char* const kCompareSql[] = {"=", ">", "<", "<=", ">=", "<>"};

bool IsNegatedText(int op)
{
    return op >= toNotEqual;
}

// The user's pattern for a text operator.
QString TextPattern(int op, const QString& value)
{
    // The operator is taken modulo 3, so an operator three places above another gets the same
    // pattern; whether the match is then negated is decided separately by IsNegatedText.
    switch (op % 3) {
    case toContains:
        return QLatin1Char('*') + value + QLatin1Char('*');
    case toStartsWith:
        return value + QLatin1Char('*');
    default:
        return value;
    }
}

// The value of a number row; false when it does not read.
bool NumberValue(const QString& value, double* number)
{
    QString text = value;
    // A comma becomes a dot, so "3,5" reads as 3.5, while "1.234,5" becomes "1.234.5" and fails;
    // infinite and NaN results are rejected as well.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    *number = text.toDouble(&ok);
    return ok && qIsFinite(*number);
}

// The value of a date row as stored ('YYYY-MM-DD'); empty when it does not read.
QString DateValue(const QString& value)
{
    const QDateTime moment = ParseDateLoose(value);
    // ISO text is used because EvaluateCondition compares dates as strings, and 'YYYY-MM-DD' sorts
    // in the same order as the dates themselves.
    return moment.isValid() ? moment.date().toString(Qt::ISODate) : QString();
}

QString RowMessage(const QString& text, int rowNumber)
{
    // The message is translated first and only then has its %d replaced, so a translation must
    // keep the %d marker.
    return Translate(text).replace(QStringLiteral("%d"), QString::number(rowNumber));
}

QList<QString> TextColumns(const TSearchField& field, const QList<TSearchField>& fields)
{
    // Only the all-text-fields entry expands, into every plain text field of the list; with no
    // such field the result is empty and both callers skip the row.
    if (field.type != sfAllText)
        return {field.name};
    QList<QString> columns;
    for (const TSearchField& f : fields)
        if (f.type == sfText)
            columns.append(f.name);
    return columns;
}

TSqlCondition TextConditionSql(const QString& column, int op, const QString& value)
{
    // An empty value ignores the operator's pattern and tests for emptiness, reversed for the
    // negated operators.
    if (value.isEmpty())
        return IsNegatedText(op) ? FilledTextSql(column) : EmptyTextSql(column);
    const QString pattern = TextPattern(op, value);
    return IsNegatedText(op) ? WildcardMismatchSql(column, pattern) : WildcardMatchSql(column, pattern);
}

bool TextConditionHolds(const QVariant& stored, int op, const QString& value)
{
    bool positive;
    if (value.isEmpty())
        positive = IsEmptyText(stored);
    else
        positive = !IsEmptyText(stored) && WildcardMatches(stored.toString(), TextPattern(op, value));
    // An empty stored value never counts as a match, so after the reversal it meets every negated
    // operator.
    return IsNegatedText(op) ? !positive : positive;
}

template <typename T> bool Compare(int op, const T& field, const T& value)
{
    switch (op) {
    case coEqual: return field == value;
    case coGreater: return field > value;
    case coLess: return field < value;
    case coLessOrEqual: return field <= value;
    case coGreaterOrEqual: return field >= value;
    case coNotEqual: return field != value;
    // An operator outside the known comparisons meets nothing.
    default: return false;
    }
}

TSqlCondition Joined(const QList<TSqlCondition>& parts, const QString& word)
{
    TSqlCondition joined;
    QStringList texts;
    for (const TSqlCondition& part : parts) {
        texts << part.sql;
        joined.values << part.values;
    }
    // Each part's values are appended in the same order as its SQL, so the positional placeholders
    // stay aligned; the parentheses keep an OR group intact when it is itself joined by AND.
    joined.sql = QLatin1Char('(') + texts.join(QLatin1Char(' ') + word + QLatin1Char(' ')) + QLatin1Char(')');
    return joined;
}

} // namespace

QString ColumnRef(const QString& alias, const QString& column)
{
    // Only the column is quoted; the alias goes in as given, and an empty alias leaves the bare
    // quoted column.
    return alias.isEmpty() ? QuoteIdentifier(column) : alias + QLatin1Char('.') + QuoteIdentifier(column);
}

TRowCondition ConditionToSql(const TConditionRow& row, int rowNumber, const QList<TSearchField>& fields,
                             const QString& alias)
{
    TRowCondition result;
    const TSearchField* field = row.Used() ? FindSearchField(fields, row.field) : nullptr;
    // A row without a field, with a field missing from the list, or with an operator outside the
    // type's range stays Skipped and carries no error.
    if (!field || row.op < 0 || row.op >= OperatorCount(field->type))
        return result;
    const QString value = row.value.trimmed();
    if (IsTextSearchType(field->type)) {
        const QList<QString> columns = TextColumns(*field, fields);
        if (columns.isEmpty())
            return result;
        QList<TSqlCondition> parts;
        for (const QString& column : columns)
            parts << TextConditionSql(ColumnRef(alias, column), row.op, value);
        result.state = TRowCondition::Valid;
        // A single column is used as it is, without the extra parentheses Joined would add.
        result.sql = parts.size() == 1 ? parts.first()
                                       : Joined(parts, IsNegatedText(row.op) ? QStringLiteral("AND") : QStringLiteral("OR"));
        return result;
    }
    const QString column = ColumnRef(alias, field->name);
    if (field->type == sfYesNo) {
        result.state = TRowCondition::Valid;
        // COALESCE reads NULL as 0, so an unset flag counts as no; "is yes" tests <> 0 and the
        // other yes/no operator tests = 0.
        result.sql.sql = QStringLiteral("(COALESCE(%1, 0) %2 0)").arg(column, row.op == ynIsYes ? QStringLiteral("<>")
                                                                                                 : QStringLiteral("="));
        return result;
    }
    // For numbers and dates an empty value skips the row instead of testing for an empty field.
    if (value.isEmpty())
        return result;
    QVariant bound;
    if (IsNumberSearchType(field->type)) {
        double number = 0;
        if (!NumberValue(value, &number)) {
            result.state = TRowCondition::Invalid;
            result.error = RowMessage(NL("De waarde in rij %d is geen getal"), rowNumber);
            return result;
        }
        bound = number;
    } else {
        const QString date = DateValue(value);
        if (date.isEmpty()) {
            result.state = TRowCondition::Invalid;
            result.error = RowMessage(NL("De waarde in rij %d is geen datum"), rowNumber);
            return result;
        }
        bound = date;
    }
    result.state = TRowCondition::Valid;
    // The value travels as a bound parameter behind the single ?, never inlined into the SQL text.
    result.sql.sql = QStringLiteral("(%1 %2 ?)").arg(column, QLatin1String(kCompareSql[row.op]));
    result.sql.values << bound;
    return result;
}

std::optional<bool> EvaluateCondition(const TConditionRow& row, const QList<TSearchField>& fields,
                                      const TRecordValue& valueOf)
{
    const TSearchField* field = row.Used() ? FindSearchField(fields, row.field) : nullptr;
    if (!field || row.op < 0 || row.op >= OperatorCount(field->type))
        return std::nullopt;
    const QString value = row.value.trimmed();
    if (IsTextSearchType(field->type)) {
        const QList<QString> columns = TextColumns(*field, fields);
        if (columns.isEmpty())
            return std::nullopt;
        // Positive operators: any field; negated ones: every field.
        const bool negated = IsNegatedText(row.op);
        // Positive operators return true at the first field that meets them, negated ones return
        // false at the first field that fails; reaching the end means no field decided, which
        // gives false for a positive operator and true for a negated one.
        for (const QString& column : columns) {
            const bool holds = TextConditionHolds(valueOf(column), row.op, value);
            if (holds != negated)
                return holds;
        }
        return negated;
    }
    const QVariant stored = valueOf(field->name);
    if (field->type == sfYesNo) {
        // An empty stored value counts as no, as does any value whose integer reading is 0.
        const bool yes = !IsEmptyText(stored) && stored.toLongLong() != 0;
        return row.op == ynIsYes ? yes : !yes;
    }
    if (value.isEmpty())
        return std::nullopt;
    if (IsNumberSearchType(field->type)) {
        double number = 0;
        if (!NumberValue(value, &number))
            return std::nullopt;
        // This is checked only after the typed value reads, so a bad value still gives nullopt
        // rather than false; a stored value that will not convert to a number also gives false.
        if (IsEmptyText(stored))
            return false;
        bool ok = false;
        const double fieldValue = stored.toDouble(&ok);
        return ok && Compare(row.op, fieldValue, number);
    }
    const QString date = DateValue(value);
    if (date.isEmpty())
        return std::nullopt;
    if (IsEmptyText(stored))
        return false;
    // The stored value is compared as text with the ISO date, which relies on the engine keeping
    // dates in that same 'YYYY-MM-DD' form.
    return Compare(row.op, stored.toString(), date);
}

bool EvaluateConditions(const TSearchConditions& conditions, const QList<TSearchField>& fields,
                        const TRecordValue& valueOf)
{
    // Tracks whether any row took part, so that AND over rows that were all skipped gives false
    // instead of true.
    bool evaluated = false;
    for (const TConditionRow& row : conditions.rows) {
        const std::optional<bool> holds = EvaluateCondition(row, fields, valueOf);
        if (!holds)
            continue;
        evaluated = true;
        // AND stops at the first row that fails and OR at the first that holds; for example, OR
        // over rows giving false, nullopt and true returns true at the third.
        if (conditions.useAnd && !*holds)
            return false;
        if (!conditions.useAnd && *holds)
            return true;
    }
    // No row decided: AND gives true only when some row was evaluated, and OR gives false.
    return conditions.useAnd && evaluated;
}

bool ConditionsToSql(const TSearchConditions& conditions, const QList<TSearchField>& fields, const QString& alias,
                     bool strict, TSqlCondition* where, QString* error)
{
    QList<TSqlCondition> parts;
    // Every row is visited by index so that i + 1 names the row as the user numbers it.
    for (int i = 0; i < TSearchConditions::kRows; ++i) {
        const TRowCondition row = ConditionToSql(conditions.rows[size_t(i)], i + 1, fields, alias);
        // In strict mode the first invalid row aborts and leaves *where untouched; otherwise an
        // invalid row is dropped like a skipped one.
        if (row.state == TRowCondition::Invalid && strict) {
            if (error)
                *error = row.error;
            return false;
        }
        if (row.state == TRowCondition::Valid)
            parts << row.sql;
    }
    *where = parts.isEmpty() ? TSqlCondition{} : Joined(parts, conditions.useAnd ? QStringLiteral("AND") : QStringLiteral("OR"));
    return true;
}
