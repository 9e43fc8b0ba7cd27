#pragma once

#include <QSqlDatabase>
#include <QString>

// The place field's lookup (kind 112), run on what the user types: the Zip the contact gets
// for the place, or an empty text when Zip stays. A Zip that is already one of the place's
// postcodes stays (2018 stays 2018 for ANTWERPEN); otherwise the place's first postcode.
QString ZipForTypedPlace(QSqlDatabase db, const QString& place, const QString& currentZip,
                         const QString& table = QStringLiteral("shared.Post"));
