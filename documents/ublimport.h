#pragma once

#include "documents/factuur.h"

#include <QList>
#include <QString>
#include <QStringList>

class TTable;

// What one imported e-invoice became.
struct UblImport
{
    QString file;
    int documentId = 0;
    int supplierId = 0;
    bool supplierCreated = false;
    QString number;             // the supplier's number
    // The file's totals that differ from what the program computes from its lines, one
    // translated line each; the document keeps the program's totals.
    QStringList differences;
};

// Reads a Peppol BIS 3.0 invoice or credit note into a new purchase invoice of the open
// administration, in one transaction: the supplier found by VAT or enterprise number
// (compared without blanks, dots and case) or created through contacts; the lines with their
// description, quantity, price, discount and rate; the supplier's number, dates, notes,
// document discount and prepayment. headers and contacts are the administration's `factuur`
// and contact tables (their record rules run). False with *error naming the file, and
// nothing written, for a refused file (see ReadUblFile) or a currency without a rate.
bool ImportUbl(TTable& headers, TTable& contacts, const FactuurSetup& setup, const QString& file, UblImport* result,
               QString* error);

// Imports the files in turn under the progress display (Esc stops after the current file).
// A refused file is told in *errors and leaves the files before it imported.
QList<UblImport> ImportUblFiles(TTable& headers, TTable& contacts, const FactuurSetup& setup, const QStringList& files,
                                QStringList* errors);

// The user's summary of a batch: how many were read, each difference and each refusal.
QString ImportSummary(const QList<UblImport>& imported, const QStringList& errors);
