#pragma once

#include "documents/bankstatement.h"

#include <QByteArray>
#include <QString>

// ISO 20022 bank-to-customer statements (camt.053): every statement (`Stmt`) of the file, one
// line per transaction (`TxDtls`, or the entry `Ntry` itself when it has none), with the
// structured reference (Belgian "BBA" as its 12 digits, ISO 11649 "RF" as written), the free
// text and the other party. A file is taken whole or refused, naming the file and line: XML
// that is not well-formed, a DTD or entity declaration, an amount that is no exact number of
// cents, transactions that do not add up to their entry, or an opening balance plus the
// booked entries that is not the closing balance.
StatementRead ReadCamt(const QByteArray& bytes, const QString& fileName);
StatementRead ReadCamtFile(const QString& fileName);
