#pragma once

#include <QString>
#include <QVariantList>

#include <functional>

class TDatabase;

// Runs a SELECT with bound values on the connection's cached statement and hands every row
// (its values in stored form: text, integers, doubles, bytes, null) to visit, in order. For
// small fixed queries read many times (a day's appointments, a reminder check), where a data
// set would cost more than the rows. A busy database asks the busy question; Nee fails.
// False with the reason when the statement fails.
bool ForEachRow(TDatabase& db, const QString& sql, const QVariantList& binds,
                const std::function<void(const QVariantList& row)>& visit, QString* error = nullptr);
