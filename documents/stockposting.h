#pragma once

#include "documents/factuur.h"

#include <QString>

#include <functional>

class ProductCatalog;
class TDatabase;

// Locking and unlocking a document moves the stock of its products and the loyalty points of
// its contact. Everything is one transaction on the connection (a savepoint when the lock's
// post has opened one): a product that cannot be updated undoes the whole move, and a
// database held by another program asks the busy question first.
//
// Each line with an existing product moves P_Quantity by its quantity (1 when empty): up for
// "in", down for "out". With a P_POINTS column, P_POINTS x quantity is earned ("out") or
// given back ("in"). With a C_POINTS column the contact's balance grows by that sum (an
// empty balance counts as 0) and *outcome gets " (balance/earned)".
bool MoveStockAndPoints(ProductCatalog& catalog, const TFactuur& document, StockDirection direction,
                        StockOutcome* outcome, QString* error);

// The engine's stock update over the administration bound at the time of locking.
StockUpdate StockUpdateOn(std::function<TDatabase*()> database, std::function<QString()> administrationFolder);
