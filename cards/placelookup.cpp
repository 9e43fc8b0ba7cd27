/*
 * Maps a typed place to a Zip: empty when no postcode is known or the trimmed current Zip already
 * matches, else the place's first postcode.
 */
#include "cards/placelookup.h"

#include "data/postcodes.h"

QString ZipForTypedPlace(QSqlDatabase db, const QString& place, const QString& currentZip,
                         const QString& table)
{
    const QStringList codes = PostcodesOfPlace(db, place, table);
    if (codes.isEmpty() || codes.contains(currentZip.trimmed()))
        return QString();
    return codes.first();
}
