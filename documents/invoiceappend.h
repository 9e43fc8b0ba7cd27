#pragma once

#include <QList>
#include <QString>

class TDatabase;
struct FactuurSetup;

// Lines added to an existing sales invoice: "Aan laatste factuur toevoegen" and delivery
// notes gathered on an invoice.

// The sales invoice (type 1, never another type with the same number) that carries the
// number; 0 when none does, -1 with *error when the table cannot be read.
int FindSalesInvoice(TDatabase& db, const QString& number, QString* error = nullptr);

// Appends every line of document sourceId to the invoice, in one transaction with the
// invoice's new totals (computed as the document engine computes them). With groupIfSame a
// line with a positive quantity whose product is already on the invoice at the same price
// raises that line's quantity instead. Lines of a document in another currency are priced
// again from their euro price at the invoice currency's rate. A locked invoice, or one whose
// currency has no rate for the repricing, is refused with *error and nothing changes.
bool AppendDocumentToInvoice(TDatabase& db, const FactuurSetup& setup, int invoiceId, int sourceId, bool groupIfSame,
                             QString* error);

// A delivery note gathered on an invoice, with the caption its text line shows.
struct DeliveryNoteEntry
{
    int id = 0;
    QString caption;
};

// For each note: a text line "Leveringsbon <caption>" (translated), then copies of all its
// lines (repriced as above); the notes are locked; one transaction with the invoice's new
// totals; a locked invoice is refused.
bool AddDeliveryNotesToInvoice(TDatabase& db, const FactuurSetup& setup, int invoiceId,
                               const QList<DeliveryNoteEntry>& notes, QString* error);
