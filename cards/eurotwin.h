#pragma once

#include <QString>
#include <QVariant>

class CurrencyBook;

// A price field of kind 122 and its euro twin of kind 123 (the same name + "E").

// The field the other one of the pair follows: "P_PRICE" -> "P_PRICEE" for kind 122,
// "P_PRICEE" -> "P_PRICE" for kind 123; empty for other kinds.
QString EuroTwinField(const QString& fieldName, int kind);

// The value the twin gets when the field of `kind` holds `typed`, in the product's
// `currency`: the amount converted through the currency's rate. A typed 0 (or an empty
// text) gives 0, both ways, so a price set to nothing never leaves a stale twin. No usable
// rate or no number gives a null QVariant: the twin is cleared.
QVariant EuroTwinValue(const CurrencyBook& book, const QString& currency, int kind, const QString& typed);
