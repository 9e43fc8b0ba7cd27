#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>

class TDatabase;

// Small reads on the connection's cached statements, values bound: for rules and views that
// read a few rows many times a second, where a data set would cost more than the rows.
// Runs a SELECT with bound values on the connection's cached statement and hands every row
// (its values in stored form: text, integers, doubles, bytes, null) to visit, in order. For
// small fixed queries read many times (a day's appointments, a reminder check), where a data
// set would cost more than the rows. A busy database asks the busy question; Nee fails.
// False with the reason when the statement fails.
bool ForEachRow(TDatabase& db, const QString& sql, const QVariantList& binds,
                const std::function<void(const QVariantList& row)>& visit, QString* error = nullptr);

enum class RowRead { Found, Missing, Failed };

// The first row of the query: *values gets its columns in order. Failed sets *error.
RowRead ReadFirstRow(TDatabase& db, const QString& sql, const QVariantList& binds, QVariantList* values,
                     QString* error = nullptr);

// The columns of a table of the main schema as declared, in order; empty when there is no
// such table.
QStringList TableColumnNames(TDatabase& db, const QString& table);

// The condition "column equals the bound value" with case and accents ignored, as the
// engine's case-blind indexes order (so such an index serves it): one "?" to bind.
QString CaseBlindEquals(const QString& column);
