#pragma once

#include <QString>

// The structured payment reference ("Gestructureerde mededeling") Belgian customers pay a
// sales invoice with: "+++ddd/dddd/ddddd+++". The ten base digits are the digits of the
// document number in order (the last ten when there are more), zeros in front; the last two
// are the base mod 97, a remainder of 0 written as 97. A number without digits has none (empty):
// its reference would be the same for every such number.
QString StructuredReference(const QString& documentNumber);

// Whether a document of the type carries a reference (sales invoices only).
bool HasStructuredReference(int documentType);
