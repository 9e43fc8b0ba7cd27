#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QWidget;
class TBlDBEdit;

// Run-time behaviours of the card's edits that follow the user's typing. Each acts on the
// edit's own record (through its field link) and only on what the user typed, never on a
// value shown by a record change.

// Kind 20: a postcode of 4 to 9 characters sets the place field to its municipality; with
// several the user chooses from a list under the edit.
void AttachPostcodeLookup(TBlDBEdit* edit, QSqlDatabase db, const QString& placeField = QStringLiteral("place"),
                          const QString& table = QStringLiteral("shared.Post"));
// Kind 112: a typed municipality writes its postcode into the Zip field, unless Zip already
// holds one of its postcodes.
void AttachPlaceLookup(TBlDBEdit* edit, QSqlDatabase db, const QString& zipField = QStringLiteral("Zip"),
                       const QString& table = QStringLiteral("shared.Post"));
// Kinds 122 and 123: the typed price sets its euro twin (or the twin its price), converted
// with the rate of the product's currency in the currency file of dataFolder.
void AttachEuroTwin(TBlDBEdit* edit, int kind, const QString& dataFolder,
                    const QString& currencyField = QStringLiteral("P_CURRENCY"));

// The borderless list of several municipalities, under (or above) the edit: the chosen one,
// or empty when cancelled.
QString ChoosePlace(QWidget* edit, const QStringList& places);
