// quillon-lookup-probe: placed beside an installed quillon, it prints what the program's own
// look-up code finds from there, and makes one real call into the picture library the way the
// program does (load, call, unload).
#include <QCoreApplication>
#include <QImage>

#include <cstdio>

#include "foundation/homefolder.h"
#include "foundation/sharedlibrary.h"
#include "lantern/lanternclient.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("resources %s\n", qPrintable(ResourceFolder()));
    std::printf("lantern %s\n", qPrintable(SharedLibraryPath(QStringLiteral("lantern"))));
    // A block of ink on the library's background colour: only a loaded library finds it.
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(QColor(0xFC, 0xFE, 0xFC));
    picture.setPixel(3, 2, qRgb(0, 0, 0));
    picture.setPixel(6, 4, qRgb(0, 0, 0));
    const QRect box = GetBitmapRect(picture);
    std::printf("box %d %d %d %d\n", box.x(), box.y(), box.width(), box.height());
    return 0;
}
