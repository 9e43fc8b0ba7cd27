#pragma once

#include <QString>

class TDatabase;
class Tdm;

// The scratch tables the document print query reads (tempCON, tempPRO, tempFACT), temporary
// tables of the connection rebuilt for every print.
struct DocumentPrintOptions
{
    bool fastInvoice = true;    // FASTINVOICE: contact, document and lines only
    bool invoiceGroupBy = true; // INVOICEGROUPBY: one line per product group
};

// FASTINVOICE and INVOICEGROUPBY of the settings file (absent counts as true).
DocumentPrintOptions ReadDocumentPrintOptions(const QString& ovraIni);

// Fills the tables for the document: its own contact (F_CID), the products of its lines and,
// when grouping, its lines with one line per product group. A group's line carries the
// group's value as the totals count it (quantity times price less the line discount; a
// quantity of 0 adds nothing), with quantity and line discount 0. False with the reason when a
// step fails or the document does not exist.
bool FillDocumentPrintTables(TDatabase& db, int documentId, const DocumentPrintOptions& options,
                             QString* error = nullptr);

// Makes every opening of the data module's document print query (parameter f_ID) fill the
// tables first, with the options of the settings file at that moment; a failure stops the
// opening with its reason.
void InstallDocumentPrintTables(Tdm& dm, const QString& ovraIni);
