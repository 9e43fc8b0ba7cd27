#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// A selection's icon, as the category table keeps it in `ima`: a 32 x 32 bitmap holding the
// chosen icon drawn on grey (128,128,128), the colour that is transparent when it is shown.

constexpr int kSelectionIconSize = 32;
constexpr QRgb kSelectionIconGround = 0xFF808080;

// The strip the selection icons are chosen from: "bmp/Bebox256.fmp" of the program folder.
QString SelectionIconStripFile(const QString& programFolder);
// The icon drawn on the grey square, as the bytes of a BMP file; empty for a null icon.
QByteArray SelectionIconBitmap(const QImage& icon);
// A stored icon for showing: grey made transparent; a null image when it does not read.
QImage SelectionIconImage(const QByteArray& ima);
