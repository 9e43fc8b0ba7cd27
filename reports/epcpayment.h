#pragma once

#include <QByteArray>
#include <QString>

class ReportRowSource;

// "Scan to pay": the European Payments Council's QR code for a credit transfer (guideline
// version 002, UTF-8), printed on unpaid euro sales invoices.

// What the code is made of, as the printed document and the profile hold it.
struct EpcPayment
{
    int documentType = 0;    // F_TYPE
    bool paid = false;       // F_PAYED
    QString currency;        // F_CURRENCY
    double amountDue = 0;
    QString beneficiary;     // the profile's "company", else its "Name"
    QString account;         // the profile's "Accountnr"
    QString reference;       // F_OGM as stored, "+++ddd/dddd/ddddd+++"
    QString documentNumber;  // F_FACNR
};

constexpr double EpcMinimumAmount = 0.01;
constexpr double EpcMaximumAmount = 999999999.99;

// The code's text, lines joined by "\n"; empty when the document gets no code: not a sales
// invoice, paid, not in euro, an amount due outside the bounds, no beneficiary name, or an
// account that is no valid IBAN.
QString EpcPayload(const EpcPayment& payment);

// The payment of the data set's current row (F_ columns) and the profile row.
EpcPayment EpcPaymentOfRow(ReportRowSource* data, ReportRowSource* profile, double amountDue);

// The QR symbol of a text (UTF-8, error correction level M): its side in modules and the
// modules row by row, true for dark. An empty side when the text does not fit a symbol.
struct QrSymbol
{
    int side = 0;
    QByteArray modules; // side * side bytes, 1 dark
    bool dark(int x, int y) const { return modules.at(y * side + x) != 0; }
};
QrSymbol EncodeQrSymbol(const QString& text);
