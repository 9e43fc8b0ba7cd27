#pragma once

#include "documents/documentheader.h"
#include "documents/linerow.h"

#include <QList>
#include <QString>

class TDatabase;

// The stored `faclijn` rows and `factuur` values of a document on the connection, values
// bound: the one place that reads and writes them as rows, for the document store and for the
// work that makes documents from documents.

// The next free line identifier: one above the highest stored. Run it inside the transaction
// that inserts, so no other session can take the same number in between. -1 with *error set
// when the table cannot be read.
qint64 NextLineIdentifier(TDatabase& db, QString* error = nullptr);

// The document's lines in their order (FL_ID ascending); nulls stay without a value, and
// FL_IVK has none when the column is missing.
bool ReadDocumentLines(TDatabase& db, int documentId, QList<LineRow>* rows, QString* error = nullptr);

// Inserts the rows in order under the document, with new identifiers from NextLineIdentifier
// (FL_IVK skipped when the column is missing). *stored (when given) gets the rows as written.
// Run it inside the caller's transaction: a failure leaves partial rows for its rollback.
bool InsertDocumentLines(TDatabase& db, int documentId, const QList<LineRow>& rows, QList<LineRow>* stored,
                         QString* error);

// The stored values of one `factuur` record; false (no error) when there is none.
bool ReadStoredHeader(TDatabase& db, int documentId, DocumentHeader* header, QString* error = nullptr);
