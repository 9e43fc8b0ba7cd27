/*
 * Turns a search request into the SQL that lists and counts its result. BuildSearchQuery converts
 * the condition rows to a bound WHERE part and narrows it to the context's view with JoinedAnd. It
 * then builds the selected columns: the identifier first, then the context's key columns, then
 * each column a used row names, with an all-text-fields row standing for every text field. The
 * result and the count statement share the same WHERE text and values. LoggedSql writes bound
 * values into a statement for the log.
 */
#include "selections/searchquery.h"

#include "data/engine/engine_statement.h"
#include "selections/condition.h"
#include "selections/selections.h"
#include "foundation/translate.h"

namespace {

// Names are compared without regard to case, so a column named twice in different case is selected
// once, in the place it first took.
void AddColumn(QStringList* columns, const QString& name)
{
    for (const QString& column : *columns)
        if (column.compare(name, Qt::CaseInsensitive) == 0)
            return;
    columns->append(name);
}

// An empty side is dropped so no dangling AND appears; the values follow the SQL's order, a's
// before b's, to match the placeholders.
TSqlCondition JoinedAnd(const TSqlCondition& a, const TSqlCondition& b)
{
    if (a.sql.isEmpty())
        return b;
    if (b.sql.isEmpty())
        return a;
    return {QStringLiteral("%1 AND %2").arg(a.sql, b.sql), a.values + b.values};
}

} // namespace

QStringList SearchKeyColumns(int context)
{
    switch (context) {
    case 1:
        return {QStringLiteral("ComName")};
    case 5:
        return {QStringLiteral("cal_date"), QStringLiteral("cal_time")};
    case 6:
        return {QStringLiteral("P_ID")};
    case 7:
        return {QStringLiteral("F_FACNR")};
    case 100:
        return {QStringLiteral("Datum"), QStringLiteral("Tijd")};
    default:
        return {};
    }
}

bool BuildSearchQuery(const TSearchRequest& request, TSearchQuery* query, QString* error)
{
    TSqlCondition rows;
    if (!ConditionsToSql(request.conditions, request.fields, QString(), true, &rows, error))
        return false;
    // Rows that produce no SQL mean nothing was filled in, so the search is refused rather than
    // listing every record.
    if (rows.sql.isEmpty()) {
        if (error)
            *error = Translate(NL("Vul eerst de zoek-criteria in"));
        return false;
    }
    TSqlCondition view;
    if (request.context == 7)
        view = {QStringLiteral("(%1 = ?)").arg(QuoteIdentifier(QStringLiteral("F_TYPE"))), {request.documentKind}};
    else if ((request.context == 1 || request.context == 6) && request.activeSelection > 0)
        view = MembersOfSelectionSql(QuoteIdentifier(QStringLiteral("LISTS")), request.activeSelection);
    query->where = JoinedAnd(view, rows);

    QStringList columns = SearchKeyColumns(request.context);
    for (const TConditionRow& row : request.conditions.rows) {
        const TSearchField* field = FindSearchField(request.fields, row.field);
        if (!field)
            continue;
        if (field->type != sfAllText) {
            AddColumn(&columns, field->name);
            continue;
        }
        for (const TSearchField& f : request.fields)
            if (f.type == sfText)
                AddColumn(&columns, f.name);
    }
    AddColumn(&columns, request.identifier);
    // The identifier is selected first on its own below, so it is taken out of the list of columns
    // that follow it.
    columns.removeAll(request.identifier);
    query->columns = columns;

    QStringList selected{QuoteIdentifier(request.identifier)};
    for (const QString& column : columns)
        selected << QuoteIdentifier(column);
    const QString from = QuoteIdentifier(request.table);
    query->sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(selected.join(QStringLiteral(", ")), from, query->where.sql);
    // Only a result column orders the result.
    const bool ordered = request.orderBy.compare(request.identifier, Qt::CaseInsensitive) == 0
                         || columns.contains(request.orderBy, Qt::CaseInsensitive);
    if (!request.orderBy.isEmpty() && ordered)
        query->sql += QStringLiteral(" ORDER BY %1").arg(QuoteIdentifier(request.orderBy));
    query->countSql = QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(from, query->where.sql);
    return true;
}

QString LoggedSql(const QString& sql, const QVariantList& binds)
{
    QString logged;
    int next = 0;
    for (QChar c : sql) {
        // Each ? takes the next bound value. Text is wrapped in double quotes, other values are
        // written by toString, and ? marks past the last value stay as they are. Example: "a = ?
        // AND b = ?" with "x" and 5 gives a = "x" AND b = 5.
        if (c == QLatin1Char('?') && next < binds.size()) {
            const QVariant& value = binds.at(next++);
            logged += value.typeId() == QMetaType::QString ? QLatin1Char('"') + value.toString() + QLatin1Char('"')
                                                           : value.toString();
        } else {
            logged += c;
        }
    }
    return logged;
}
