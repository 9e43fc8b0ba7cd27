/*
 * Converts selection icons to and from their stored form, a 32-pixel BMP square whose grey ground
 * becomes transparent again when read back.
 */
#include "selections/selectionicon.h"

#include <QBuffer>
#include <QPainter>

QString SelectionIconStripFile(const QString& programFolder)
{
    return programFolder + QStringLiteral("bmp/Bebox256.fmp");
}

QByteArray SelectionIconBitmap(const QImage& icon)
{
    if (icon.isNull())
        return {};
    QImage square(kSelectionIconSize, kSelectionIconSize, QImage::Format_RGB32);
    square.fill(kSelectionIconGround);
    QPainter painter(&square);
    // Only larger icons are shrunk, keeping their aspect; smaller ones keep their size and are
    // centred, so a 24 by 16 icon lands at (4, 8).
    const QImage fitted = icon.width() > kSelectionIconSize || icon.height() > kSelectionIconSize
                              ? icon.scaled(kSelectionIconSize, kSelectionIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              : icon;
    painter.drawImage((kSelectionIconSize - fitted.width()) / 2, (kSelectionIconSize - fitted.height()) / 2, fitted);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    square.save(&buffer, "BMP");
    return bytes;
}

QImage SelectionIconImage(const QByteArray& ima)
{
    QImage image;
    if (ima.isEmpty() || !image.loadFromData(ima))
        return {};
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] | 0xFF000000) == kSelectionIconGround)
                line[x] = qRgba(0, 0, 0, 0);
    }
    return image;
}
