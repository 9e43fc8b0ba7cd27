/*
 * Displays card images. TCardPicture keeps the original QImage and rebuilds the label's pixmap
 * from it, scaled to the contents rect when stretching, so a resize never rescales a copy that was
 * already scaled. TDBImage decodes the field's bytes as an image. TDBStringImage treats the field
 * as a file name, resolves it against the administration folder and falls back to the empty
 * picture when nothing readable is found. Both register a show callback with their TFieldLink on
 * the first Bind and reuse it afterwards.
 */
#include "cards/windows/dbpictures.h"

#include "cards/externalpicture.h"
#include "cards/windows/fieldlink.h"
#include "data/engine/field.h"

#include <QImageReader>
#include <QKeyEvent>

namespace {

constexpr int DefaultSize = 105;

QImage EmptyPicture()
{
    // Reads the fallback picture from disk each time it is needed.
    return QImage(EmptyPictureFile());
}

} // namespace

TCardPicture::TCardPicture(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
}

void TCardPicture::SetPicture(const QImage& picture)
{
    m_picture = picture;
    Repaint();
}

void TCardPicture::Repaint()
{
    if (m_picture.isNull()) {
        // A null image clears the label instead of leaving the old pixmap.
        clear();
        return;
    }
    const QPixmap pixmap = QPixmap::fromImage(m_picture);
    // The aspect ratio is ignored, so the picture fills the control exactly.
    setPixmap(m_stretch ? pixmap.scaled(contentsRect().size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : pixmap);
}

void TCardPicture::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    // An unstretched picture keeps its own size, so only stretching needs a redraw.
    if (m_stretch)
        Repaint();
}

void TCardPicture::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLabel::mouseDoubleClickEvent(event);
    Q_EMIT doubleClicked();
}

TDBImage::TDBImage(QWidget* parent) : TCardPicture(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

TFieldLink* TDBImage::Bind(TDataSource* source, const QString& fieldName)
{
    if (!m_link) {
        m_link = new TFieldLink(this, [this](TField* field) {
            QImage picture;
            // A null field, or bytes that fail to decode, leave the image null, which clears the
            // label.
            if (field && !field->IsNull())
                picture.loadFromData(field->AsBytes());
            SetPicture(picture);
        });
    }
    m_link->SetFieldName(fieldName);
    m_link->SetDataSource(source);
    return m_link;
}

TDBStringImage::TDBStringImage(const QString& administrationFolder, QWidget* parent)
    : TCardPicture(parent), m_administrationFolder(administrationFolder)
{
    // The control is 105 by 105 until the card sizes it.
    resize(DefaultSize, DefaultSize);
    setFrameShape(QFrame::Box);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &TCardPicture::doubleClicked, this, &TDBStringImage::Reload);
}

TFieldLink* TDBStringImage::Bind(TDataSource* source, const QString& fieldName)
{
    // The passed field is ignored: Reload reads the field from the link, so a record change, a
    // double click and Enter all take the same path.
    if (!m_link)
        m_link = new TFieldLink(this, [this](TField*) { Reload(); });
    m_link->SetFieldName(fieldName);
    m_link->SetDataSource(source);
    return m_link;
}

void TDBStringImage::Reload()
{
    TField* field = m_link ? m_link->Field() : nullptr;
    m_file = field ? ResolveExternalPicture(m_administrationFolder, field->AsString()) : QString();
    QImage picture;
    if (!m_file.isEmpty()) {
        QImageReader reader(m_file);
        picture = reader.read();
    }
    // On any failure, whether an unresolved name or an unreadable file, m_file is cleared so
    // PictureFile reports that the fallback is shown.
    if (picture.isNull()) {
        m_file.clear();
        picture = EmptyPicture();
    }
    SetPicture(picture);
}

void TDBStringImage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter reloads and is consumed; other keys go to the label.
        Reload();
        return;
    }
    TCardPicture::keyPressEvent(event);
}
