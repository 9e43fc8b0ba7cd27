/*
 * Looks up postcode and municipality pairs with prepared, bound queries and returns results in
 * rowid order, so "first" means the table's first matching row. The table name may carry a schema,
 * which QualifiedTable quotes part by part. Length and blank checks reject text too short to be a
 * code or place before any query runs; a failed query yields the same empty list as no match.
 */
#include "data/postcodes.h"

#include "data/engine/engine_statement.h"
#include "data/engine/schema.h"
#include "data/engine/sqlcondition.h"

#include <QSqlQuery>

namespace {

// "shared.Post" becomes the quoted "shared" dot the quoted "Post", so the schema stays a qualifier
// instead of becoming part of one quoted name.
QString QualifiedTable(const QString& table)
{
    QStringList parts;
    for (const QString& part : table.split(QLatin1Char('.')))
        parts.append(QuoteIdentifier(part));
    return parts.join(QLatin1Char('.'));
}

} // namespace

QStringList PlacesOfPostcode(QSqlDatabase db, const QString& postcode, const QString& table)
{
    const QString code = postcode.trimmed();
    QStringList places;
    if (code.size() < 4 || code.size() > 9)
        return places;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT gemeente FROM %1 WHERE code = ? ORDER BY rowid").arg(QualifiedTable(table)));
    q.addBindValue(code);
    if (q.exec())
        while (q.next())
            places.append(q.value(0).toString());
    return places;
}

QStringList PostcodesOfPlace(QSqlDatabase db, const QString& place, const QString& table)
{
    QStringList codes;
    const QString name = place.trimmed();
    if (name.size() <= 3 || name.contains(QLatin1Char(' ')))
        return codes;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // QCI: "liege" finds "Liège" as a user expects.
    const TSqlCondition same = EqualsText(QStringLiteral("gemeente"), name);
    // The condition's SQL and its bound values come from EqualsText together; they are bound in
    // the order it gives them.
    q.prepare(QStringLiteral("SELECT code FROM %1 WHERE %2 ORDER BY rowid").arg(QualifiedTable(table), same.sql));
    for (const QVariant& value : same.values)
        q.addBindValue(value);
    if (q.exec())
        while (q.next())
            codes.append(q.value(0).toString());
    return codes;
}

QString PostcodeOfPlace(QSqlDatabase db, const QString& place, const QString& table)
{
    // Runs the full query and keeps the first code; no match gives an empty string.
    const QStringList codes = PostcodesOfPlace(db, place, table);
    return codes.isEmpty() ? QString() : codes.first();
}
