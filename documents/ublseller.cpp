/*
 * Builds the e-invoice seller from the administration's own profile row. Each column is found by
 * name without regard to case and its value is trimmed; an absent column gives an empty text, and
 * an empty company falls back to the name.
 */
#include "documents/ublseller.h"

#include "data/engine/connection.h"
#include "data/profiles.h"

UblSeller SellerOfProfile(TDatabase& db, const QString& administration)
{
    const QMap<QString, QString> p = ProfileValues(OwnProfileOf(db.sql(), administration));
    const auto value = [&p](const char* column) {
        for (auto it = p.begin(); it != p.end(); ++it)
            if (it.key().compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
                return it.value().trimmed();
        return QString();
    };
    const QString company = value("company");
    return UblSeller{company.isEmpty() ? value("Name") : company, value("Address"), value("Place"), value("Zip"),
                     value("vatnr"), value("Accountnr"), value("Email"), value("Country")};
}
