#pragma once

#include <QString>

#include <functional>

class TTable;

// Documents made from documents: duplicating, converting between types, templates.

// The translated name of a document type in questions ("factuur", "offerte" ...); empty for
// types without one.
QString DocumentTypeName(int type);

// The commands of the documents module that make documents from documents.
enum class DocumentAction {
    Duplicate,                 // "&Dupliceren"
    InvoiceFromDocument,       // "Factuur van offerte" / "... bestelbon" / "... leveringsbon"
    OrderFormFromQuotation,    // "Bestelbon van Offerte"
    CreditNoteFromInvoice,     // "Creditnota van factuur"
    DeliveryNoteFromInvoice,   // "Leveringsbon van factuur"
    AppendToLastInvoice,       // "Aan laatste factuur toevoegen"
    DocumentFromTemplate,      // "Document van Sjabloon"
    TemplateFromDocument,      // "Sjabloon van document"
    CloseConsolidatedInvoice,  // "Globalisatiefactuur afsluiten"
    InvoiceFromTemplate,       // "Document van huidige Sjabloon" > "Verkoopsfactuur"
    QuotationFromTemplate,     // "Document van huidige Sjabloon" > "Offerte"
};

// Whether the command applies while the type is listed.
bool IsDocumentActionEnabled(DocumentAction action, int listedType);
// The type of the document the command makes from a document of the listed type; 0 when it
// makes none (appending, closing in place) or does not apply.
int DocumentActionTarget(DocumentAction action, int listedType);
// The Dutch caption of the invoice-making item while the type is listed.
QString InvoiceFromCaption(int listedType);

// The "ovra.ini" key of the text a conversion adds to the notes; empty for other pairs.
QString ConversionTextKey(int sourceType, int targetType);

// The question before a duplicate (same type) or a conversion, translated.
QString CopyQuestion(int sourceType, int targetType);

// One new document made from a stored one.
struct DocumentCopy
{
    int sourceId = 0;
    int targetType = 0;
    int contactId = 0;          // 0: the source's contact
    QString templateName;       // the new template's name (target 10)
    QString conversionText;     // the pair's text from "ovra.ini"
    bool fromTemplate = false;  // "Document van Sjabloon": the template's header as it is
};

// Makes the document in one transaction: the source's lock (an order form or delivery note
// made into an invoice), the new header, its lines in their order and a credit note's back
// link, all of it or nothing. The new header is appended and posted through headers, the
// `factuur` table whose record rules give it its identifier, dates, number and reference.
// It takes every stored value of the source but its identifier, dates, payment, prepayment,
// lock, link (F_VNR) and reference: a new document starts unpaid and unlocked. A type change
// adds the pair's text and the source's number to the notes (not for documents from a
// template); a credit note points to its invoice and the invoice back to it.
// The new F_ID, or 0 with *error set and nothing stored.
int CopyDocument(TTable& headers, const DocumentCopy& copy, QString* error);

// Closes the current record of headers, a consolidated invoice, into a sales invoice with the
// number nextInvoiceNumber gives inside the post's transaction (empty: refused, the reason in
// *error). False with *error and the record unchanged when anything fails.
bool CloseConsolidatedInvoice(TTable& headers, const std::function<QString(QString* refusal)>& nextInvoiceNumber,
                              QString* error);
