#pragma once

#include <QString>

// The file an external picture field's value names: the first that exists of
// administration folder + "images/" + value, the value itself, and administration folder +
// "images/" + value + ".bmp". Empty for an empty value or when none exists.
QString ResolveExternalPicture(const QString& administrationFolder, const QString& value);

// What a picture control shows when it has nothing readable: "leeg.bmp" of bmp/.
QString EmptyPictureFile();
