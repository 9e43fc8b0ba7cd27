#include "selections/replace.h"

#include <QDate>

#include "data/engine/catalog.h"
#include "data/engine/connection.h"
#include "data/engine/engine_statement.h"
#include "data/engine/field.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

namespace {

TDeclaredType ColumnType(TDatabase& database, const QString& table, const QString& column)
{
    for (const TColumnInfo& info : TableColumnInfo(database, table))
        if (info.name.compare(column, Qt::CaseInsensitive) == 0)
            return ParseDeclaredType(info.declaredType);
    return {};
}

bool IsText(int type)
{
    return IsTextType(type);
}

QDate DateOf(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate();
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

// The value as the column stores it.
QVariant Stored(int type, const QVariant& value)
{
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

bool NoValue(int type, const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return true;
    return IsText(type) && value.toString().isEmpty();
}

// Floating and money values compare rounded to 2 decimals, as the explorer shows them.
bool EqualsSearched(int type, const QVariant& target, const QVariant& searched)
{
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
    if (oldValue.isNull() || newValue.isNull())
        return oldValue.isNull() == newValue.isNull();
    if (oldValue.typeId() == QMetaType::QString || newValue.typeId() == QMetaType::QString)
        return oldValue.toString() == newValue.toString();
    return oldValue.toDouble() == newValue.toDouble();
}

// The new text of a text column, or an invalid QVariant when the record is not changed.
QVariant NewText(const TReplaceRequest& request, const QString& target, const QString& value)
{
    const auto appended = [&] { return QString(target + QLatin1Char(' ') + value).trimmed(); };
    switch (request.where) {
    case TReplaceWhere::IfEmpty:
        return target.trimmed().isEmpty() ? QVariant(value) : QVariant();
    case TReplaceWhere::SearchFor: {
        const QString searched = request.searched.toString();
        const qsizetype at = searched.isEmpty() ? -1 : target.indexOf(searched, 0, Qt::CaseInsensitive);
        if (at < 0)
            return QVariant();
        if (request.textMode == TReplaceTextMode::Append)
            return appended();
        if (request.textMode == TReplaceTextMode::ReplaceFound)
            return QString(target).replace(at, searched.size(), value);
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
        return target.isNull();
    case TReplaceWhere::SearchFor:
        return EqualsSearched(type, target, request.searched);
    case TReplaceWhere::AllRecords:
        return true;
    }
    return false;
}

} // namespace

QVariant ReplaceValueOfText(int dataType, const QString& text)
{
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

TReplacePlan PlanReplace(TDatabase& database, const TReplaceRequest& request)
{
    TReplacePlan plan;
    const TDeclaredType column = ColumnType(database, request.table, request.column);
    if (column.dataType == ftUnknown) {
        plan.error = QStringLiteral("unknown column %1").arg(request.column);
        return plan;
    }
    const bool fromField = request.source == TReplaceSource::FieldValue;
    QString sql = QStringLiteral("SELECT %1, %2").arg(QuoteIdentifier(request.keyColumn), QuoteIdentifier(request.column));
    if (fromField)
        sql += QStringLiteral(", ") + QuoteIdentifier(request.sourceColumn);
    sql += QStringLiteral(" FROM ") + QuoteIdentifier(request.table);
    if (!request.view.sql.isEmpty())
        sql += QStringLiteral(" WHERE ") + request.view.sql;
    TStatementCache::Lease st = database.statements().Borrow(sql);
    if (!st.ok()) {
        plan.error = st.error();
        return plan;
    }
    st->bindAll(request.view.values);
    const int type = column.dataType;
    QVariant fixed = request.source == TReplaceSource::Empty ? (IsText(type) ? QVariant(QString()) : QVariant())
                                                              : request.value;
    while (st->nextRow()) {
        const QVariant target = st->column(1);
        QVariant value = fixed;
        if (fromField) {
            value = st->column(2);
            if (NoValue(type, value))
                continue;
        }
        QVariant newValue;
        if (IsText(type)) {
            newValue = NewText(request, target.toString(), value.toString());
            if (!newValue.isValid())
                continue;
            if (column.size > 0 && newValue.toString().size() > column.size) {
                newValue = newValue.toString().left(column.size);
                ++plan.cut;
            }
        } else {
            if (!Visits(request, type, target))
                continue;
            newValue = Stored(type, value);
        }
        // A value that would not change is neither written nor counted.
        if (Unchanged(target, newValue))
            continue;
        plan.writes.append({st->column(0), newValue});
    }
    if (st->failed()) {
        plan.error = QStringLiteral("reading %1 failed").arg(request.table);
        plan.writes.clear();
        return plan;
    }
    plan.ok = true;
    return plan;
}

int RunReplace(TDatabase& database, const TReplaceRequest& request, const TReplacePlan& plan,
               const TReplaceProgress& progress)
{
    if (!plan.ok || plan.writes.isEmpty())
        return 0;
    // Taking the write lock asks the busy question; Nee changes nothing.
    if (!database.Transaction())
        return 0;
    if (progress.begin)
        progress.begin(int(plan.writes.size()));
    const QString sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                            .arg(QuoteIdentifier(request.table), QuoteIdentifier(request.column),
                                 QuoteIdentifier(request.keyColumn));
    bool whole = true;
    for (const TReplaceWrite& write : plan.writes) {
        if (!database.Exec(sql, {write.value, write.id}) || (progress.step && !progress.step())) {
            whole = false;
            break;
        }
    }
    if (progress.end)
        progress.end();
    if (!whole) {
        database.Rollback();
        return 0;
    }
    return database.Commit() ? int(plan.writes.size()) : 0;
}

QString ReplaceQuestion(const TReplaceRequest& request, const QString& shownColumn, const QString& shownSource,
                        const QString& searchedText, const QString& valueText, int cut)
{
    QString records;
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
    if (request.textMode == TReplaceTextMode::Append)
        action = FillPlaceholders(Translate(NL("wordt %s toegevoegd")), {what});
    else if (request.where == TReplaceWhere::IfEmpty)
        action = QStringLiteral(" ") + Translate(NL("waar leeg")) + QStringLiteral(" ")
            + FillPlaceholders(Translate(NL("wordt huidige waarde door %s vervangen")), {what});
    else
        action = QStringLiteral(" ") + FillPlaceholders(Translate(NL("wordt zoekwaarde door %s vervangen")), {what});

    QString question = records + action;
    if (cut > 0)
        question += QStringLiteral("\n")
            + FillPlaceholders(Translate(NL("%d waarden zijn langer dan het veld en worden ingekort.")),
                               {QString::number(cut)});
    return question;
}

QString ReplaceCountMessage(int count)
{
    if (count == 0)
        return Translate(NL("Er zijn geen vervangingen uitgevoerd"));
    if (count == 1)
        return Translate(NL("Er is één vervanging uitgevoerd"));
    return FillPlaceholders(Translate(NL("Er zijn %d vervangingen uitgevoerd")), {QString::number(count)});
}
