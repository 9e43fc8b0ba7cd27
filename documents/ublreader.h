#pragma once

#include "documents/ublinvoice.h"

#include <QByteArray>
#include <QString>

// The largest e-invoice file read: 20 MB.
constexpr qint64 kMaxUblFileSize = 20LL * 1024 * 1024;

// Reads a UBL 2.1 Invoice or CreditNote into plain values (amounts and totals as written;
// nothing is recomputed). Refused, with a message naming the file: a file over 20 MB, XML
// that is not well-formed, any DTD (so no entity declaration, no external entity and no
// entity expansion is ever read), another root element, a line without an amount.
bool ReadUblFile(const QString& file, UblDocument* document, QString* error);
bool ReadUbl(const QByteArray& xml, const QString& fileName, UblDocument* document, QString* error);
