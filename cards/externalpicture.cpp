/*
 * Resolves an external picture field's value to an existing file by trying three candidate paths
 * in turn and taking the first that is a file. It also names the placeholder picture shown when
 * nothing is readable.
 */
#include "cards/externalpicture.h"

#include "foundation/pictures.h"

#include <QDir>
#include <QFileInfo>

QString ResolveExternalPicture(const QString& administrationFolder, const QString& value)
{
    const QString name = value.trimmed();
    if (name.isEmpty())
        return QString();
    const QString images = QDir(administrationFolder).filePath(QStringLiteral("images"));
    const QStringList candidates = {QDir(images).filePath(name), name,
                                    QDir(images).filePath(name + QStringLiteral(".bmp"))};
    for (const QString& candidate : candidates) {
        // isFile is false for a folder, so a value that names a folder inside images does not
        // resolve.
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString();
}

QString EmptyPictureFile()
{
    return PictureFile(QStringLiteral("leeg.bmp"));
}
