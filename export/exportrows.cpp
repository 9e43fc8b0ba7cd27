/*
 * Reads the export query's rows for the writers and drives them under a progress display, with
 * helpers for failure texts and temporary files. ExportRows borrows a cached statement, binds the
 * source values and maps each export field to a result column by name. EachRow steps through the
 * rows, hands each one to a writer callback, counts rows and keys in the outcome and checks for a
 * stop every 500 rows. Writers write to a TemporaryBeside file and call RenameOver once it is
 * complete.
 */
#include "export/exportrows.h"

#include "data/engine/engine_rows.h"
#include "data/engine/engine_statement.h"
#include "foundation/progress.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kProgressEvery = 500;

int RowCount(TDatabase& db, const ExportSource& source)
{
    // Wraps the export SQL in a count, so the query runs one extra time with the same values to
    // give the progress display its range.
    return db.Scalar(QStringLiteral("SELECT COUNT(*) FROM (") + source.sql + QStringLiteral(")"), source.values).toInt();
}

} // namespace

ExportRows::ExportRows(TDatabase& db, const ExportSource& source, const QList<ExportField>& fields)
    : m_statement(db.statements().Borrow(source.sql))
{
    if (!m_statement.ok())
        return;
    // The borrowed statement is reset to its start before the values are bound.
    m_statement->reset();
    m_statement->bindAll(source.values);
    QHash<QString, int> columns;
    // Walking from the last column to the first lets insert overwrite earlier entries, so a column
    // name that repeats maps to its first column.
    for (int c = m_statement->columnCount() - 1; c >= 0; --c)
        columns.insert(m_statement->columnName(c).toUpper(), c);
    for (const ExportField& field : fields)
        m_columns.append(columns.value(field.name.toUpper(), -1));
    // The key is -1 when no key column is asked for or the result lacks it; key then returns an
    // invalid QVariant.
    m_key = source.keyColumn.isEmpty() ? -1 : columns.value(source.keyColumn.toUpper(), -1);
}

bool ExportRows::ok(QString* error) const
{
    // A failed borrow reports the lease's error; a statement that failed while stepping reports
    // its own error.
    if (!m_statement.ok())
        return ExportFailure(error, m_statement.error());
    if (m_statement->failed())
        return ExportFailure(error, m_statement->error());
    return true;
}

bool ExportRows::next(QVariantList* values, QVariant* key)
{
    if (!step())
        return false;
    this->values(values);
    if (key)
        *key = this->key();
    return true;
}

bool ExportRows::step()
{
    return m_statement->nextRow();
}

void ExportRows::values(QVariantList* values) const
{
    values->clear();
    for (int column : m_columns)
        values->append(column >= 0 ? m_statement->column(column) : QVariant());
}

void ExportRows::rawValues(std::vector<TRawValue>* values) const
{
    // Resized to the field count and filled in field order, so entry i always belongs to
    // fields[i].
    values->resize(size_t(m_columns.size()));
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i) >= 0)
            ReadRawColumn(*m_statement, m_columns.at(i), &(*values)[size_t(i)]);
        else
            (*values)[size_t(i)] = TRawValue();
    }
}

QVariant ExportRows::key() const
{
    return m_key >= 0 ? m_statement->column(m_key) : QVariant();
}

namespace {

// Each row handed to write as it is read.
bool EachRow(TDatabase& db, const ExportSource& source, const QList<ExportField>& fields, ExportOutcome* outcome,
             const std::function<bool(const ExportRows& rows, QString* error)>& write, QString* error)
{
    // The count runs before the rows are read, since it sets the display's range.
    ProgressRun progress(NL("Exporteren"), RowCount(db, source));
    ExportRows rows(db, source, fields);
    if (!rows.ok(error))
        return false;
    while (rows.step()) {
        if (!write(rows, error))
            return false;
        ++outcome->rows;
        // Keys are collected only when the source names a key column, one per written row.
        if (!source.keyColumn.isEmpty())
            outcome->keys.append(rows.key());
        // Rows 500, 1000 and so on update the display; a false SetPosition is taken as the user's
        // stop.
        if (outcome->rows % kProgressEvery == 0 && !progress.SetPosition(int(outcome->rows))) {
            outcome->stopped = true;
            // The stop returns an empty reason, so callers must tell it from a real failure by
            // outcome->stopped.
            return ExportFailure(error, QString());
        }
    }
    // After the last row, a statement that failed during stepping still makes the export fail.
    return rows.ok(error);
}

} // namespace

bool EachExportRow(TDatabase& db, const ExportSource& source, const QList<ExportField>& fields,
                   ExportOutcome* outcome,
                   const std::function<bool(const QVariantList& values, QString* error)>& write, QString* error)
{
    // values is reused for every row; ExportRows::values clears it before filling it.
    QVariantList values;
    return EachRow(db, source, fields, outcome, [&](const ExportRows& rows, QString* reason) {
        rows.values(&values);
        return write(values, reason);
    }, error);
}

bool EachRawExportRow(TDatabase& db, const ExportSource& source, const QList<ExportField>& fields,
                      ExportOutcome* outcome,
                      const std::function<bool(std::span<const TRawValue> values, QString* error)>& write,
                      QString* error)
{
    std::vector<TRawValue> values;
    return EachRow(db, source, fields, outcome, [&](const ExportRows& rows, QString* reason) {
        rows.rawValues(&values);
        return write(values, reason);
    }, error);
}

bool ExportFailure(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

QString CannotWriteExport(const QString& path, const QString& reason)
{
    return FillPlaceholders(Translate(NL("Het bestand %s kan niet geschreven worden.")), {QDir::toNativeSeparators(path)})
           + QLatin1Char('\n') + reason;
}

QString TemporaryBeside(const QString& path, const QString& extension)
{
    const QFileInfo info(path);
    // For "/data/out.xlsx" with "xlsx" this gives "/data/.out.part.xlsx", in the same folder as
    // the target.
    return info.absolutePath() + QStringLiteral("/.") + info.completeBaseName() + QStringLiteral(".part.") + extension;
}

bool RenameOver(const QString& from, const QString& to, QString* error)
{
    // On failure, errno from the rename becomes the reason text and the temporary file is deleted.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        QFile::remove(from);
        return ExportFailure(error, CannotWriteExport(to, QString::fromLocal8Bit(std::strerror(errno))));
    }
    return true;
}
