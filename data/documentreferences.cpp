/*
 * Adds the F_OGM column to `factuur` and fills it with the structured reference derived from each
 * sales invoice's number, all inside one transaction so the column appears only together with its
 * values. A table without the column is the only case that does work; the rest return true
 * untouched.
 */
#include "data/documentreferences.h"

#include "data/engine/catalog.h"
#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "data/engine/engine_statement.h"
#include "data/engine/schema.h"
#include "documents/documentheader.h"
#include "documents/paymentreference.h"

#include <QList>
#include <QPair>

bool AddStructuredReferences(TDatabase& db, QString* error)
{
    const QString table = QStringLiteral("factuur");
    const QString column = QStringLiteral("F_OGM");
    // A missing table or an existing column means there is nothing to do, and no transaction is
    // opened.
    if (!db.TableExists(table) || HasColumn(db, table, column))
        return true;
    if (!db.Transaction()) {
        if (error)
            *error = QStringLiteral("the database is busy");
        return false;
    }
    // Pairs of document id and reference, gathered first so the updates run only after the whole
    // SELECT has finished.
    QList<QPair<qint64, QString>> references;
    bool ok = db.Exec(QStringLiteral("ALTER TABLE main.%1 ADD COLUMN %2 %3")
                          .arg(QuoteIdentifier(table), QuoteIdentifier(column), DeclaredTypeOf(dtText, 20)),
                      {}, error)
              && ForEachRow(
                  db, QStringLiteral("SELECT F_ID, F_FACNR FROM factuur WHERE F_TYPE = ?"), {DT_SALESINVOICE},
                  [&](const QVariantList& row) {
                      const QString reference = StructuredReference(row.at(1).toString());
                      // A number that yields no reference is skipped, and its F_OGM stays NULL.
                      if (!reference.isEmpty())
                          references.append({row.at(0).toLongLong(), reference});
                  },
                  error);
    // The loop stops at the first failed update because `ok` is part of its condition.
    for (qsizetype i = 0; ok && i < references.size(); ++i)
        ok = db.Exec(QStringLiteral("UPDATE factuur SET F_OGM = ? WHERE F_ID = ?"),
                     {references.at(i).second, references.at(i).first}, error);
    if (!ok) {
        // The rollback also takes back the added column, so a later call tries the whole migration
        // again.
        db.Rollback();
        return false;
    }
    if (db.Commit())
        return true;
    if (error)
        *error = QStringLiteral("the commit failed");
    return false;
}
