#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// Turning a source's values into a target column's values. Nothing is dropped silently: a
// value that is cut or cannot be stored comes back with the reason, which the run logs.

// A number written with "," or "." as decimal separator; with both, the last one is the
// decimal separator and the other groups thousands; blanks and a euro sign are ignored.
std::optional<double> ReadImportNumber(const QString& text);

// The value for a column of data type code `type` and declared size (text: its length;
// 0: no limit). An empty value becomes null. *reason gets a translated reason when the value
// had to be cut (the cut value is returned) or could not be converted (null is returned).
QVariant ConvertImportValue(const QVariant& raw, int type, int size, QString* reason);

// The currency rule's spelling: trimmed and upper-cased; "BFR", "BE", "BF" and "" are "BEF",
// "FL" is "NLG", "US" and "$" are "USD".
QString NormalizedCurrencyCode(const QString& text);

// Whether a name given by a caller can stand for an administration folder: not empty, no
// "/", "\" or "..", no leading dot, no control characters.
bool IsSafeAdministrationName(const QString& name);
