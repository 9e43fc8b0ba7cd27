/*
 * Splits a picture strip into square cells after turning every magenta pixel fully transparent.
 */
#include "foundation/imagestrip.h"

#include <QFileInfo>

QList<QImage> ReadImageStrip(const QString& file, int cellSize)
{
    QList<QImage> cells;
    QImage strip;
    if (cellSize <= 0 || !QFileInfo(file).isFile() || !strip.load(file) || strip.height() < cellSize)
        return cells;
    // Converted to ARGB32 so each pixel is one QRgb with alpha that the loop can overwrite; the
    // colour test masks alpha out.
    strip = strip.convertToFormat(QImage::Format_ARGB32);
    const QRgb magenta = qRgb(0xFF, 0x00, 0xFF);
    for (int y = 0; y < strip.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(strip.scanLine(y));
        for (int x = 0; x < strip.width(); ++x)
            if ((line[x] & 0x00FFFFFF) == (magenta & 0x00FFFFFF))
                line[x] = qRgba(0, 0, 0, 0);
    }
    // Only the top row of cells is read, and a partial cell at the right is dropped: width 40 with
    // cell 16 gives two cells.
    for (int x = 0; x + cellSize <= strip.width(); x += cellSize)
        cells.append(strip.copy(x, 0, cellSize, cellSize));
    return cells;
}
