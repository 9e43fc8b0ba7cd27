#pragma once

#include <QString>

// Country names as users type them on a contact card, turned into ISO 3166-1 alpha-2 codes
// for e-invoices.

// The code of a country name in Dutch, French, English or German, or of a two-letter code
// itself (case, accents and blanks around ignored); empty when unknown. An empty text gives
// empty too: the caller decides what a contact without country means.
QString CountryCode(const QString& countryText);

// Whether the country (a code of CountryCode) is a member state of the European Union.
bool IsEuCountry(const QString& code);

// The prefix VAT numbers of the country carry: the code itself, except Greece ("EL").
QString VatPrefix(const QString& code);
