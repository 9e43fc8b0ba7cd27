#pragma once

#include "documents/ublexport.h"

class TDatabase;

// The seller of the administration's own profile row: its company (else its name), address,
// VAT and bank numbers, e-mail and country.
UblSeller SellerOfProfile(TDatabase& db, const QString& administration);
