#include "data/engine/bulkinsert.h"

#include "data/engine/connection.h"

TBulkInsert::TBulkInsert(TDatabase& db, const QString& table, const QStringList& columns)
{
    QStringList names;
    QStringList marks;
    for (const QString& column : columns) {
        names.append(QuoteIdentifier(column));
        marks.append(QStringLiteral("?"));
    }
    m_statement = db.statements().Borrow(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                             .arg(QuoteIdentifier(table), names.join(u','), marks.join(u',')));
    if (!m_statement.ok())
        m_error = m_statement.error();
}

void TBulkInsert::Set(int column, const QVariant& value)
{
    if (m_statement.ok())
        m_statement->bind(column + 1, value);
}

bool TBulkInsert::Insert()
{
    if (!m_statement.ok())
        return false;
    const bool done = m_statement->run();
    if (!done)
        m_error = m_statement->error();
    m_statement->reset();
    return done;
}
