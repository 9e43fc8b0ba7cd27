#pragma once

#include <QString>

class TDatabase;

// Brings an administration made before sales invoices carried their structured payment
// reference up to date: the column F_OGM of "factuur" and every sales invoice's reference, in
// one transaction. Nothing happens when the column is there. False with the reason (and
// nothing changed) when it fails; the administration still works without the column.
bool AddStructuredReferences(TDatabase& db, QString* error = nullptr);
