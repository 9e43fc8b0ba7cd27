#pragma once

#include "documents/ublinvoice.h"

#include <QByteArray>
#include <QString>

// The UBL 2.1 namespaces and the Peppol BIS Billing 3.0 identifiers.
extern const QString kUblSchemaRoot;
extern const QString kUblInvoiceNamespace;
extern const QString kUblCreditNoteNamespace;
extern const QString kUblCacNamespace;
extern const QString kUblCbcNamespace;
extern const QString kPeppolCustomizationId;
extern const QString kPeppolProfileId;

// The document as a UBL 2.1 Invoice (type 380) or CreditNote (381), UTF-8. Every text is
// escaped by the writer; empty values are left out, as the rules want no empty elements.
QByteArray WriteUbl(const UblDocument& document);

// A decimal text without exponent or trailing zeros, at most `decimals` places: 2.5 -> "2.5".
QString DecimalText(double value, int decimals);
