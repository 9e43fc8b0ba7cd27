#pragma once

#include "reports/reporttemplate.h"

#include <QHash>
#include <QImage>
#include <QString>

class ReportRowSource;

// The company logo of an image named "LOGO": COMPANYLOGO of the data folder, scaled to the
// element's size at ZOOMINDEX dots per inch. A "Scaled_" copy in the administration folder
// is used only when it is newer than the logo (a replaced logo prints) and has that size;
// otherwise a new copy is made. Without a logo file the element keeps its own picture.
void PrepareLogo(ReportElement* element, const QString& ovraIni, const QString& dataFolder,
                 const QString& administrationFolder);

// The product pictures of an image named "P_IMAGEFULL" on each row of data with that column:
// resolved as a card's picture, read once per file and scaled in memory to the element's
// size; a missing picture prints blank.
class ProductPictures
{
public:
    ProductPictures(QString administrationFolder, ReportRowSource* data);
    // The picture's name for the current row; empty for other elements.
    QString pictureOf(const ReportElement& element);
    const QHash<QString, QImage>& images() const { return m_images; }

private:
    QString m_folder;
    ReportRowSource* m_data;
    int m_column = -1;
    QHash<QString, QImage> m_images;
};
