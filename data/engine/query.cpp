/*
 * Runs SQL text against the engine's database as a data set. Parameters are found in the text,
 * kept by name across text changes, and bound by name each time a statement is prepared. Opening
 * reads every row into memory, or, when unidirectional, keeps the statement as a forward-only
 * stream. FetchRow, RowCount and RowOfKey answer from whichever holds the rows. A column's type
 * comes from its declared type, else from the first row value that gives one, else text. ExecSql
 * runs each statement of the text in turn, retrying a busy one when the database agrees.
 */
#include "data/engine/query.h"

#include <sqlite3.h>

#include "data/engine/connection.h"
#include "data/engine/engine_statement.h"

namespace {

// Strips one leading ':', '@' or '$' after trimming, so " :Id", "@Id" and "Id" all find the same
// parameter.
QString BareName(const QString& name)
{
    QString bare = name.trimmed();
    if (bare.startsWith(QLatin1Char(':')) || bare.startsWith(QLatin1Char('@')) || bare.startsWith(QLatin1Char('$')))
        bare.remove(0, 1);
    return bare;
}

// The ":name" parameters of a statement, skipping quoted texts, quoted names and comments.
QStringList ParameterNames(const QString& sql)
{
    // Example: for "SELECT ':x' FROM t WHERE b = :B AND c = :b" the result is ["B"]. The quoted
    // ':x' is skipped, and :b repeats :B apart from case.
    QStringList names;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[') || c == QLatin1Char('`')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const int end = int(sql.indexOf(close, i + 1));
            // An unclosed quote runs to the end of the text, so nothing after it is taken as a
            // parameter.
            i = end < 0 ? int(sql.size()) : end;
        } else if (c == QLatin1Char('-') && i + 1 < sql.size() && sql.at(i + 1) == QLatin1Char('-')) {
            const int end = int(sql.indexOf(QLatin1Char('\n'), i));
            i = end < 0 ? int(sql.size()) : end;
        } else if (c == QLatin1Char('/') && i + 1 < sql.size() && sql.at(i + 1) == QLatin1Char('*')) {
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            // end + 1 leaves i on the closing '/', and the loop's increment moves past it.
            i = end < 0 ? int(sql.size()) : end + 1;
        } else if (c == QLatin1Char(':') && i + 1 < sql.size()
                   && (sql.at(i + 1).isLetter() || sql.at(i + 1) == QLatin1Char('_'))) {
            int end = i + 1;
            while (end < sql.size() && (sql.at(end).isLetterOrNumber() || sql.at(end) == QLatin1Char('_')))
                ++end;
            const QString name = sql.mid(i + 1, end - i - 1);
            bool known = false;
            for (const QString& n : names)
                known = known || n.compare(name, Qt::CaseInsensitive) == 0;
            if (!known)
                names << name;
            // The loop's increment then lands on the first character after the name.
            i = end - 1;
        }
    }
    return names;
}

bool IsBusy(int rc)
{
    // Masks extended codes down to their primary code before comparing.
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

} // namespace

TQuery::TQuery(QObject* parent) : TDataSet(parent)
{
}

TQuery::~TQuery() = default;

// The new list is built before m_params is replaced, so FindParam still looks in the old list and
// values carry over for names the new text repeats, case-insensitively. Parameters the new text
// does not name are dropped.
void TQuery::SetSql(const QStringList& lines)
{
    if (Active())
        Close();
    m_sql = lines;
    std::vector<std::unique_ptr<TParam>> params;
    for (const QString& name : ParameterNames(SqlText())) {
        auto param = std::make_unique<TParam>(name);
        if (TParam* old = FindParam(name))
            param->SetValue(old->Value());
        params.push_back(std::move(param));
    }
    m_params = std::move(params);
}

// Goes through SetSql so the parameter list is worked out again for the longer text.
void TQuery::AddSql(const QString& line)
{
    QStringList lines = m_sql;
    lines << line;
    SetSql(lines);
}

TParam* TQuery::FindParam(const QString& name)
{
    const QString bare = BareName(name);
    for (auto& param : m_params)
        if (param->Name().compare(bare, Qt::CaseInsensitive) == 0)
            return param.get();
    return nullptr;
}

// A missing name is added, so a value can be set before the text names it; SetSql keeps that value
// if the text it is given names the parameter.
TParam* TQuery::ParamByName(const QString& name)
{
    if (TParam* param = FindParam(name))
        return param;
    m_params.push_back(std::make_unique<TParam>(BareName(name)));
    return m_params.back().get();
}

bool TQuery::Prepare(std::unique_ptr<TStatement>* statement, QString* error)
{
    TDatabase* db = Database();
    if (!db) {
        *error = QStringLiteral("%1: no database").arg(Name());
        return false;
    }
    // Trailing semicolons are chopped, as TotalRowCount also does before wrapping the text in a
    // subquery.
    QString sql = SqlText().trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql.chop(1);
    auto st = std::make_unique<TStatement>(db->statements(), sql);
    if (!st->ok()) {
        *error = st->error();
        return false;
    }
    // Statement parameters are numbered from 1. A positional "?" has an empty name, and a name
    // without a parameter also binds a null QVariant.
    for (int i = 1; i <= st->parameterCount(); ++i) {
        const QString name = BareName(st->parameterName(i));
        TParam* param = name.isEmpty() ? nullptr : FindParam(name);
        st->bind(i, param ? param->Value() : QVariant());
    }
    *statement = std::move(st);
    return true;
}

bool TQuery::OpenCursor(std::vector<Column>* columns, QString* error)
{
    std::unique_ptr<TStatement> st;
    if (!Prepare(&st, error))
        return false;
    m_columnCount = st->columnCount();
    if (m_columnCount == 0) {
        *error = QStringLiteral("%1: the statement returns no rows").arg(Name());
        return false;
    }
    columns->clear();
    QStringList seen;
    for (int i = 0; i < m_columnCount; ++i) {
        Column column;
        QString name = st->columnName(i);
        // Joined tables repeat names: the later ones get a number, as they always did.
        QString unique = name;
        // Example: columns id, name, id, ID become id, name, id_1, id_2, because the comparison
        // ignores case.
        for (int n = 1; seen.contains(unique, Qt::CaseInsensitive); ++n)
            unique = name + QLatin1Char('_') + QString::number(n);
        seen << unique;
        column.name = unique;
        // Expressions have an empty declared type and stay unknown until a value decides.
        const QString declared = st->columnDeclType(i);
        if (!declared.isEmpty()) {
            const TDeclaredType type = ParseDeclaredType(declared);
            column.dataType = type.dataType;
            column.size = type.size;
        }
        columns->push_back(column);
    }
    // Leftovers of an earlier open are cleared before reading.
    m_rows.clear();
    m_stream.reset();
    m_streamRow = -1;
    m_streamDone = false;
    m_streamCount = -1;
    int rc;
    auto typeFromValue = [&](const QVariantList& values) {
        // Expressions have no declared type: the first value tells.
        for (int i = 0; i < m_columnCount; ++i) {
            Column& column = (*columns)[i];
            if (column.dataType != ftUnknown)
                continue;
            const QVariant& v = values.at(i);
            // Any other value type leaves the column unknown, for a later row to decide.
            switch (v.metaType().id()) {
            case QMetaType::LongLong: column.dataType = ftInteger; break;
            case QMetaType::Double: column.dataType = ftFloat; break;
            case QMetaType::QString: column.dataType = ftText; break;
            case QMetaType::QByteArray: column.dataType = ftBlob; break;
            default: break;
            }
        }
    };
    // The stream takes over the statement and reads its first row right away, so errors and
    // first-row types show on open.
    if (m_unidirectional) {
        m_stream = std::move(st);
        if (!StepStream()) {
            *error = m_stream->error();
            return false;
        }
        if (!m_streamDone)
            typeFromValue(m_streamValues);
    } else {
        // When a busy database may be retried, the rows read so far are dropped and the statement
        // is prepared again, which binds the current parameter values once more.
        for (;;) {
            while ((rc = st->step()) == SQLITE_ROW) {
                QVariantList values;
                values.reserve(m_columnCount);
                for (int i = 0; i < m_columnCount; ++i)
                    values.append(st->column(i));
                m_rows.push_back(std::move(values));
            }
            if (IsBusy(rc) && Database()->AskRetry()) {
                m_rows.clear();
                st->reset();
                std::unique_ptr<TStatement> again;
                if (!Prepare(&again, error))
                    return false;
                st = std::move(again);
                continue;
            }
            break;
        }
        if (rc != SQLITE_DONE) {
            *error = st->error();
            m_rows.clear();
            return false;
        }
        // Rows are scanned only until every column has a type; a column that never gets one falls
        // back on text below.
        for (const QVariantList& row : m_rows) {
            typeFromValue(row);
            bool allKnown = true;
            for (const Column& c : *columns)
                allKnown = allKnown && c.dataType != ftUnknown;
            if (allKnown)
                break;
        }
    }
    for (Column& column : *columns)
        if (column.dataType == ftUnknown)
            column.dataType = ftText;
    return true;
}

// Reads the next row of the stream into m_streamValues; false on an error.
bool TQuery::StepStream()
{
    // No stream, or one already finished, is not an error.
    if (!m_stream || m_streamDone)
        return true;
    const int rc = m_stream->step();
    if (rc == SQLITE_ROW) {
        // m_streamRow is the number of the row held in m_streamValues, from 0; it is -1 before the
        // first row.
        ++m_streamRow;
        m_streamValues.clear();
        for (int i = 0; i < m_columnCount; ++i)
            m_streamValues.append(m_stream->column(i));
        return true;
    }
    m_streamDone = true;
    m_streamValues.clear();
    // The end of the data and an error both finish the stream; only an error returns false.
    return rc == SQLITE_DONE;
}

void TQuery::CloseCursor()
{
    m_rows.clear();
    // shrink_to_fit returns the memory of a large result instead of only emptying it.
    m_rows.shrink_to_fit();
    m_stream.reset();
    m_streamValues.clear();
    m_streamRow = -1;
    m_streamDone = false;
    m_streamCount = -1;
}

int TQuery::RowCount()
{
    if (!m_unidirectional)
        return int(m_rows.size());
    // The count is unknown until the stream ends. Example: after five rows and the end,
    // m_streamRow is 4, so the result is 5.
    return m_streamDone ? m_streamRow + 1 : -1;
}

int TQuery::TotalRowCount()
{
    if (!m_unidirectional)
        return int(m_rows.size());
    if (m_streamCount < 0) {
        if (m_streamDone) {
            m_streamCount = m_streamRow + 1;
        } else {
            // Counting the rows is cheaper than reading them.
            TQuery counter;
            counter.SetDatabase(Database());
            QString sql = SqlText().trimmed();
            while (sql.endsWith(QLatin1Char(';')))
                sql.chop(1);
            // The newline before ")" ends a trailing "--" comment in the text, which would
            // otherwise swallow the bracket. If the count fails, m_streamCount stays -1 and the
            // next call tries again.
            counter.SetSql(QStringLiteral("SELECT count(*) FROM (") + sql + QStringLiteral("\n)"));
            for (auto& param : m_params)
                counter.ParamByName(param->Name())->SetValue(param->Value());
            if (counter.Open() && counter.FieldCount() > 0)
                m_streamCount = int(counter.Field(0)->AsLargeInt());
        }
    }
    return m_streamCount;
}

// In stream mode it steps forward until the row is reached. Example: holding row 3, asking for row
// 5 steps twice, while asking for row 2 returns false.
bool TQuery::FetchRow(int row, QVariantList* values)
{
    if (!m_unidirectional) {
        if (row < 0 || row >= int(m_rows.size()))
            return false;
        *values = m_rows[size_t(row)];
        return true;
    }
    // A stream only goes forward.
    while (!m_streamDone && m_streamRow < row)
        if (!StepStream())
            return false;
    if (m_streamRow != row || m_streamDone)
        return false;
    *values = m_streamValues;
    return true;
}

// The key is the row number; a stream can only find the row it currently holds.
int TQuery::RowOfKey(qint64 key)
{
    if (!m_unidirectional)
        return key >= 0 && key < qint64(m_rows.size()) ? int(key) : -1;
    return key == m_streamRow ? int(key) : -1;
}

// Runs the statement again with the current parameters, reading the rows afresh; the column list
// it returns is discarded.
bool TQuery::ReloadRows(QString* error)
{
    std::vector<Column> columns;
    return OpenCursor(&columns, error);
}

bool TQuery::ExecSql()
{
    SetLastError(QString());
    m_rowsAffected = 0;
    TDatabase* db = Database();
    if (!db) {
        SetLastError(QStringLiteral("%1: no database").arg(Name()));
        return false;
    }
    if (Active())
        Close();
    // Several statements may follow each other; each gets the parameters it names.
    const QByteArray utf8 = SqlText().toUtf8();
    // tail walks through the UTF-8 text; prepare sets next to just after the statement it
    // consumed.
    const char* tail = utf8.constData();
    const char* end = tail + utf8.size();
    while (tail < end) {
        sqlite3_stmt* stmt = nullptr;
        const char* next = nullptr;
        if (sqlite3_prepare_v2(db->handle(), tail, int(end - tail), &stmt, &next) != SQLITE_OK) {
            SetLastError(QString::fromUtf8(sqlite3_errmsg(db->handle())));
            return false;
        }
        tail = next;
        // Trailing whitespace or comments give a null statement, which is skipped.
        if (!stmt)
            continue;
        for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i) {
            const QString name = BareName(QString::fromUtf8(sqlite3_bind_parameter_name(stmt, i)));
            TParam* param = name.isEmpty() ? nullptr : FindParam(name);
            TStatement::Bind(stmt, i, param ? param->Value() : QVariant());
        }
        int rc;
        for (;;) {
            // Rows a statement returns are read and discarded.
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            }
            if (IsBusy(rc) && db->AskRetry()) {
                // sqlite3_reset keeps the bindings, so the retry runs the same statement with the
                // same values.
                sqlite3_reset(stmt);
                continue;
            }
            break;
        }
        if (rc != SQLITE_DONE) {
            // Statements run before a failing one stay done; the error covers only the one that
            // failed.
            SetLastError(IsBusy(rc) ? BusyQuestion() : QString::fromUtf8(sqlite3_errmsg(db->handle())));
            sqlite3_finalize(stmt);
            return false;
        }
        // Changed rows add up over all statements in the text.
        m_rowsAffected += sqlite3_changes(db->handle());
        sqlite3_finalize(stmt);
    }
    return true;
}
