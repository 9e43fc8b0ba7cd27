#include "data/engine/bulkinsert.h"

#include "data/engine/connection.h"
#include "data/engine/engine_utf8.h"

#include <sqlite3.h>

#include <algorithm>

namespace {

// A column's text bigger than this (a memo) does not keep its buffer after the row.
constexpr qsizetype kKeptText = 64 * 1024;

} // namespace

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
    m_texts.resize(columns.size());
    m_bound.resize(columns.size());
}

void TBulkInsert::Set(int column, const QVariant& value)
{
    if (!m_statement.ok() || column < 0 || column >= int(m_bound.size()))
        return;
    // Every column starts a row as NULL (Insert clears the bindings): a NULL is bound only
    // over a value set earlier in the row.
    if (value.isNull() && !m_bound[column])
        return;
    m_bound[column] = !value.isNull();
    // Texts, the bulk of a load, are bound in place: SQLite neither copies nor frees them.
    if (value.typeId() == QMetaType::QString) {
        QByteArray& text = m_texts[column];
        const qsizetype length = EncodeUtf8(*static_cast<const QString*>(value.constData()), &text);
        sqlite3_bind_text64(m_statement->raw(), column + 1, text.constData(), sqlite3_uint64(length), SQLITE_STATIC,
                            SQLITE_UTF8);
        return;
    }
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
    std::fill(m_bound.begin(), m_bound.end(), false);
    // The reset let go of the texts.
    for (QByteArray& text : m_texts)
        if (text.size() > kKeptText)
            text = QByteArray();
    return done;
}
