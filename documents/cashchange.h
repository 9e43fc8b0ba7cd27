#pragma once

#include "documents/currency.h"

#include <QList>
#include <QString>

#include <optional>

// Cash change at the counter: what a customer who paid in some currency gets back in euro,
// and in which notes and coins. Counted in whole cents, so no cent is lost to binary
// fractions (due 3.33, paid 100.00 gives 96.67, down to 1 x 0.02).

struct ChangePiece
{
    qint64 count = 0;
    qint64 cents = 0;   // the note's or coin's value
};

struct CashChange
{
    qint64 dueCents = 0;     // euro
    double paid = 0.0;       // in the paying currency
    QString currency;
    qint64 changeCents = 0;  // euro: the paid amount in euro minus the due, rounded ties to even
    QList<ChangePiece> pieces;  // from 500 down to 0.01, only those used
};

// The change for an amount due in euro paid in the currency; nothing when the currency has
// no rate to count with.
std::optional<CashChange> CountCashChange(double dueEuro, double paid, const CurrencyRecord& currency);

// The translated message: due, paid, change, an empty line, one line per note or coin.
QString CashChangeText(const CashChange& change);

// The currency offered first: the main currency when it is not the euro, else the
// alternative one.
QString PreferredChangeCurrency(const QString& mainCurrency, const QString& alternativeCurrency);
