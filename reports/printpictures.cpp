/*
 * Resolves the pictures that image elements print. PrepareLogo points a LOGO element at the logo
 * file and sets its size from the picture. It prefers a Scaled_ copy whose pixels match the
 * element's area at the ZOOMINDEX zoom, making one when none fits. ProductPictures finds the
 * P_IMAGEFULL column once, when it is built. For each row it then returns a key into an image
 * cache that images() hands to the layout, so pictureOf must be called while the row source stands
 * on the row being laid out.
 */
#include "reports/printpictures.h"

#include "reports/rowsource.h"

#include "cards/externalpicture.h"
#include "foundation/settingsfile.h"
#include "lantern/lanternclient.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// Used as it is: exactly the target width and no higher, or exactly the target height and
// no wider.
bool FitsTarget(const QSize& picture, const QSize& target)
{
    // For a 200x100 target, 200x80 and 150x100 fit, while 200x120 and 180x90 do not.
    return (picture.width() == target.width() && picture.height() <= target.height())
           || (picture.height() == target.height() && picture.width() <= target.width());
}

// The "Scaled_" copies of the logo the thumbnail maker writes.
QStringList ScaledCopies(const QString& administrationFolder, const QFileInfo& logo)
{
    const QString base = administrationFolder + QStringLiteral("Scaled_") + logo.completeBaseName();
    return {base + QStringLiteral(".jpg"), base + QStringLiteral(".gif")};
}

const QString kProductPicture = QStringLiteral("P_IMAGEFULL");

} // namespace

void PrepareLogo(ReportElement* element, const QString& ovraIni, const QString& dataFolder,
                 const QString& administrationFolder)
{
    // The default of 72 gives zoom 1 and 144 gives 2. Values below 72 are clamped to 1, so the
    // target is never smaller than the element.
    const double zoom = std::max(1.0, ReadSettingInt(ovraIni, QStringLiteral("ZOOMINDEX"), 72) / 72.0);
    // An element of 100x50 at zoom 2 gives a 200x100 target.
    const QSize target(int(std::lround(element->rect.width() * zoom)), int(std::lround(element->rect.height() * zoom)));
    const QString name = ReadSetting(ovraIni, QStringLiteral("COMPANYLOGO")).trimmed();
    const QFileInfo logo(dataFolder + name);
    // An empty target means the element has zero width or height.
    if (name.isEmpty() || !logo.isFile() || target.isEmpty())
        return;
    QString picture = logo.absoluteFilePath();
    QSize size = QImage(picture).size();
    if (!FitsTarget(size, target)) {
        QString scaled;
        // Both the .jpg and the .gif copy are tried. When both qualify, the later one in the list
        // (.gif) wins.
        for (const QString& copy : ScaledCopies(administrationFolder, logo)) {
            const QFileInfo info(copy);
            if (info.isFile() && info.lastModified() > logo.lastModified() && FitsTarget(QImage(copy).size(), target))
                scaled = copy;
        }
        // After a new copy is made, a copy as old as the logo is accepted (>= instead of >), and
        // its size is not checked again.
        if (scaled.isEmpty()
            && MakeThumbnail(picture, administrationFolder, QStringLiteral("Scaled_") + logo.completeBaseName(),
                             target.width(), target.height(), Qt::white, true, false)) {
            for (const QString& copy : ScaledCopies(administrationFolder, logo)) {
                const QFileInfo info(copy);
                if (info.isFile() && info.lastModified() >= logo.lastModified())
                    scaled = copy;
            }
        }
        // When no copy can be found or made, the original logo is used at its own size.
        if (!scaled.isEmpty()) {
            picture = scaled;
            size = QImage(picture).size();
        }
    }
    element->text = picture;
    // Converts pixels back to element units: a 200x100 copy at zoom 2 gives a 100x50 rect. An
    // unreadable picture has an empty size and leaves the rect as it was.
    if (!size.isEmpty())
        element->rect.setSize(QSize(int(std::lround(size.width() / zoom)), int(std::lround(size.height() / zoom))));
}

ProductPictures::ProductPictures(QString administrationFolder, ReportRowSource* data)
    : m_folder(std::move(administrationFolder)), m_data(data)
{
    // Without a row source the column stays -1, so pictureOf returns empty for every element.
    if (m_data)
        m_column = m_data->columnIndex(kProductPicture);
}

QString ProductPictures::pictureOf(const ReportElement& element)
{
    if (m_column < 0 || element.kind != ElementKind::Image
        || element.name.compare(kProductPicture, Qt::CaseInsensitive) != 0)
        return QString();
    // Reads the current row of the row source.
    const QString file = ResolveExternalPicture(m_folder, m_data->value(m_column).toString().trimmed());
    // A name no file or picture has: the painter leaves the place blank.
    if (file.isEmpty())
        return QStringLiteral(":missing-picture");
    const QString key = kProductPicture + QLatin1Char(':') + file + QLatin1Char(':')
                        + QString::number(element.rect.width()) + QLatin1Char('x') + QString::number(element.rect.height());
    // Each key's file is read only once per print.
    if (!m_images.contains(key)) {
        QImage image(file);
        // At most 300 dots per inch of the element's place: enough for print, small in memory.
        const QSize box = element.rect.size() * 300 / ReportUnitsPerInch;
        // Pictures are only shrunk, never enlarged. A null image is cached as well, so an
        // unreadable file is not read again.
        if (!image.isNull() && (image.width() > box.width() || image.height() > box.height()))
            image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        m_images.insert(key, image);
    }
    return key;
}
