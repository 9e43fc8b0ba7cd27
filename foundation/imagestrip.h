#pragma once

#include <QImage>
#include <QList>
#include <QString>

// A picture strip of square cells side by side ("bmp/ILsmall.bmp", "bmp/Bebox256.fmp"), whatever
// its extension: magenta (255,0,255) is the transparent colour. The cells, left to right, with
// magenta made transparent; none for a missing or unreadable file or one lower than a cell.
QList<QImage> ReadImageStrip(const QString& file, int cellSize);
