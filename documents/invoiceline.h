#pragma once

#include "documents/linerecord.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

class TDatabase;

// The rules of the line dialog ("Factuurlijn") and its dimensions dialog, window-free.

// What the line dialog holds when OK is pressed.
struct InvoiceLineInput
{
    QString quantity;               // as typed; empty: 1
    QString description;
    std::optional<double> price;    // as typed (empty: 0)
    bool priceInEuro = true;        // the euro price was typed, else the document currency's
    bool vatInclusive = false;      // "BTW incl.": the price holds the VAT
    QString vat;                    // as typed
    QString discount;               // as typed
    int productId = 0;
    QString lineId;
    double contribution = 0.0;      // euro per unit (field 14)
    bool blank = false;             // "Blanco": a line with the description only
};

// The line record the dialog makes. rate: units of the document currency per euro;
// appendDate: a consolidated invoice with ADDDATETOFL (the date follows the description).
LineRecord InvoiceLineRecord(const InvoiceLineInput& input, double rate, double standardVat, bool appendDate,
                             const QDate& today = QDate::currentDate());

// The net unit price, document currency and euro, of a typed price.
double InvoiceLineNet(const InvoiceLineInput& input, double rate, double standardVat);
double InvoiceLineNetEuro(const InvoiceLineInput& input, double rate, double standardVat);

// The products of a category and group ("Alles" or empty: any) as (P_ID, "code - name"), by
// code; the category and group are bound and the group compared as text.
QList<std::pair<int, QString>> ProductChoices(TDatabase& db, const QString& category, const QString& group);
// The groups of a category, for the group list.
QStringList ProductGroups(TDatabase& db, const QString& category);

// The dimensions dialog: the used dimensions (above 0) multiplied.
struct Measurement
{
    double quantity = 0.0;
    int used = 0;
    QString caption;        // "6 m²"
    QString description;    // "2x3 m  (L:B)"
};
// unit: "m", "mm" or "cm"; captions: the translated "Lengte", "Breedte", "Hoogte".
Measurement Measure(double length, double width, double height, const QString& unit, const QStringList& captions);
