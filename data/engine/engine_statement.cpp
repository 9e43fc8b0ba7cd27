/*
 * Wraps SQLite prepared statements and a per-connection cache of them. Borrow hands out a Lease
 * holding either an idle statement for the same SQL or a freshly prepared one. The Lease
 * destructor gives it back, where it is reset and at most two per SQL text are kept. Every live
 * TStatement is registered in m_live, so the cache's destructor can finalize those still borrowed
 * and mark them closed.
 */
#include "data/engine/engine_statement.h"

#include "data/engine/engine_utf8.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <sqlite3.h>

namespace {

// A text bigger than this (a memo, a picture as text) does not keep its buffer after binding.
constexpr qsizetype kKeptBindBuffer = 1 << 20;

// The buffer is reused and SQLite takes its own copy.
int BindText(sqlite3_stmt* stmt, int index, QStringView text)
{
    // thread_local so threads never write into one buffer; it keeps its capacity between binds.
    static thread_local QByteArray buffer;
    const qsizetype length = EncodeUtf8(text, &buffer);
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is what lets the next bind reuse
    // the buffer.
    const int rc = sqlite3_bind_text64(stmt, index, buffer.constData(), sqlite3_uint64(length), SQLITE_TRANSIENT,
                                       SQLITE_UTF8);
    // After a large text, say 2 MB, the buffer is released so that memory is not held on.
    if (buffer.size() > kKeptBindBuffer)
        buffer = QByteArray();
    return rc;
}

} // namespace

TStatement::TStatement(TStatementCache& cache, const QString& sql) : m_cache(&cache), m_sql(sql)
{
    // Registered even when preparing fails, so the cache can still detach it.
    cache.m_live.insert(this);
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(cache.db(), utf8.constData(), int(utf8.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(cache.db()));
        // sqlite3_finalize accepts null; m_stmt is nulled so the checks on it see the failed
        // prepare.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

TStatement::~TStatement()
{
    // A null m_cache means the cache was destroyed first and has already finalized the statement.
    if (m_cache) {
        m_cache->m_live.erase(this);
        sqlite3_finalize(m_stmt);
    }
}

void TStatement::reset()
{
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        // Bindings are cleared too, so a reused statement never carries a previous caller's
        // values.
        sqlite3_clear_bindings(m_stmt);
    }
}

int TStatement::Bind(sqlite3_stmt* stmt, int index, const QVariant& value)
{
    // An invalid variant and a null one of any type both bind as SQL NULL.
    if (!value.isValid() || value.isNull())
        return sqlite3_bind_null(stmt, index);
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        // Every integer type binds as a 64-bit integer.
        return sqlite3_bind_int64(stmt, index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, index, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob64(stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                   SQLITE_TRANSIENT);
    }
    case QMetaType::QDate:
        // Dates and times are stored as text such as 2001-01-01, 13:05:00 or 2001-01-01 13:05:00.
        return Bind(stmt, index, value.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    case QMetaType::QTime:
        return Bind(stmt, index, value.toTime().toString(QStringLiteral("HH:mm:ss")));
    case QMetaType::QDateTime:
        return Bind(stmt, index, value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    case QMetaType::QString:
        // The common case, read in place rather than copied out of the variant.
        return BindText(stmt, index, *static_cast<const QString*>(value.constData()));
    default:
        return BindText(stmt, index, value.toString());
    }
}

bool TStatement::bind(int index, const QVariant& value)
{
    if (!m_stmt)
        return false;
    const int rc = Bind(m_stmt, index, value);
    if (rc != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errstr(rc));
        return false;
    }
    return true;
}

bool TStatement::bindAll(const QVariantList& values)
{
    // Parameters are numbered from 1; binding stops at the first failure.
    for (int i = 0; i < values.size(); ++i)
        if (!bind(i + 1, values.at(i)))
            return false;
    return true;
}

int TStatement::parameterCount() const
{
    return m_stmt ? sqlite3_bind_parameter_count(m_stmt) : 0;
}

QString TStatement::parameterName(int index) const
{
    return m_stmt ? QString::fromUtf8(sqlite3_bind_parameter_name(m_stmt, index)) : QString();
}

int TStatement::step()
{
    if (!m_stmt)
        return SQLITE_MISUSE;
    const int rc = sqlite3_step(m_stmt);
    // Only real errors record a message; ROW and DONE leave the last one in place.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        m_error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
    return rc;
}

bool TStatement::nextRow()
{
    const int rc = step();
    // m_failed tells an error apart from a plain end of rows, since both return false.
    m_failed = rc != SQLITE_ROW && rc != SQLITE_DONE;
    return rc == SQLITE_ROW;
}

bool TStatement::run()
{
    const int rc = step();
    m_failed = rc != SQLITE_ROW && rc != SQLITE_DONE;
    return rc == SQLITE_DONE;
}

int TStatement::columnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

QString TStatement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QString TStatement::columnDeclType(int column) const
{
    return QString::fromUtf8(sqlite3_column_decltype(m_stmt, column));
}

QVariant TStatement::ValueOf(sqlite3_stmt* stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt, column)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(stmt, column)));
    }
    default:
        return QVariant();
    }
}

QVariant TStatement::column(int column) const
{
    return ValueOf(m_stmt, column);
}

qint64 TStatement::columnInt64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

int TStatement::changes() const
{
    return m_stmt ? sqlite3_changes(sqlite3_db_handle(m_stmt)) : 0;
}

TStatementCache::~TStatementCache()
{
    // Idle statements go first; their destructors still see this cache and remove themselves from
    // m_live.
    m_idle.clear();
    // Statements still held (streaming queries) die with the connection.
    for (TStatement* statement : m_live) {
        sqlite3_finalize(statement->m_stmt);
        statement->m_stmt = nullptr;
        // Detached so the statement's own destructor and Return later leave it alone.
        statement->m_cache = nullptr;
        statement->m_error = QStringLiteral("connection closed");
    }
    m_live.clear();
}

TStatementCache::Lease TStatementCache::Borrow(const QString& sql)
{
    auto it = m_idle.find(sql);
    // An entry whose list is empty falls through to a fresh prepare.
    if (it != m_idle.end() && !it->second.empty()) {
        std::unique_ptr<TStatement> statement = std::move(it->second.back());
        it->second.pop_back();
        return Lease(this, std::move(statement));
    }
    return Lease(this, std::make_unique<TStatement>(*this, sql));
}

void TStatementCache::ClearIdle()
{
    m_idle.clear();
}

void TStatementCache::Return(std::unique_ptr<TStatement> statement)
{
    // A detached statement, or one ok() rejects, is destroyed instead of kept.
    if (!statement->ok() || !statement->m_cache)
        return;
    statement->reset();
    auto& idle = m_idle[statement->sql()];
    // At most two idle copies per SQL text; any further one returned is destroyed.
    if (idle.size() < 2)
        idle.push_back(std::move(statement));
}

TStatementCache::Lease::~Lease()
{
    if (m_cache && m_statement)
        m_cache->Return(std::move(m_statement));
}

QString TStatementCache::Lease::error() const
{
    return m_statement ? m_statement->error() : QStringLiteral("no statement");
}

QString QuoteIdentifier(const QString& name)
{
    QString quoted = name;
    // Embedded quotes are doubled: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool IsSafeIdentifier(const QString& name)
{
    // Rejects empty names, names over 128 characters, control characters, DEL and double quotes.
    if (name.isEmpty() || name.size() > 128)
        return false;
    for (QChar c : name)
        if (c.unicode() < 0x20 || c == QLatin1Char('"') || c.unicode() == 0x7f)
            return false;
    return true;
}
