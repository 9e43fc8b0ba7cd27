#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class TDatabase;

// Small reads for rules that look one record up by a key, many times a second (a product
// per typed code): prepared once through the connection's statement cache, values bound.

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
