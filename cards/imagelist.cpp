/*
 * Loads the small image strip into icons once and hands them out by index.
 */
#include "cards/imagelist.h"

#include "foundation/homefolder.h"
#include "foundation/imagestrip.h"

#include <QFileInfo>
#include <QPixmap>

QList<QIcon> LoadImageList(const QString& file, int cellSize)
{
    QList<QIcon> icons;
    for (const QImage& cell : ReadImageStrip(file, cellSize))
        icons.append(QIcon(QPixmap::fromImage(cell)));
    return icons;
}

const QList<QIcon>& SmallImages()
{
    // The lambda runs once, on the first call. A copy in the program folder wins over the one in
    // the resource folder, and the strip is cut into 16-pixel cells.
    static const QList<QIcon> icons = [] {
        const QString relative = QStringLiteral("bmp/ILsmall.bmp");
        QString file = ProgramFolder() + relative;
        if (!QFileInfo(file).isFile())
            file = ResourceFolder() + relative;
        return LoadImageList(file, 16);
    }();
    return icons;
}

QIcon SmallImage(int index)
{
    const QList<QIcon>& icons = SmallImages();
    // An index outside the list gives an empty QIcon instead of failing.
    return index >= 0 && index < icons.size() ? icons.at(index) : QIcon();
}
