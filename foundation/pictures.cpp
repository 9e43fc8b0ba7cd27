/*
 * Looks for a picture under bmp/ in the program folder, then in the resource folder, and returns
 * the first regular file found.
 */
#include "foundation/pictures.h"

#include <QFileInfo>

#include "foundation/files.h"
#include "foundation/homefolder.h"

QString PictureFile(const QString& name)
{
    for (const QString& folder : {ProgramFolder(), ResourceFolder()}) {
        const QString found = FindFileCaseInsensitive(folder + QStringLiteral("bmp/") + name);
        if (!found.isEmpty() && QFileInfo(found).isFile())
            return found;
    }
    return {};
}
