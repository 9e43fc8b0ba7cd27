// Dropping a column or an element on the card.
#include "cards/designrules.h"
#include "cards/windows/cardscreen.h"
#include "cards/windows/designcommands.h"
#include "cards/windows/designer.h"
#include "foundation/messages.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QDataStream>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace {

// Compares case-insensitively against three fixed names, so a column called "icon" or "Lists" is
// refused and DropOnCard creates nothing for it.
bool CannotBePlaced(const QString& column)
{
    for (const char* name : {"INLIST", "LISTS", "ICON"}) {
        if (column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A fixed column (kind 0) has no control of its own: it comes back as an edit, the identifier
// as read-only text.
int KindOfDroppedColumn(const DropSource& source)
{
    // A non-zero kind chosen by the drag source is kept as it is.
    if (source.kind != 0)
        return source.kind;
    return source.identifier ? 3 : 2;
}

} // namespace

// Writes the source fields in a fixed order under kCardDropMimeType; CardDropSourceOf reads them
// back in exactly this order, so any change here must be made there too or every later field
// shifts. The QMimeData is newly allocated and must be owned by whoever receives it.
QMimeData* CardDropMimeData(const DropSource& source)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The type and kind go out as qint32 so their width in the stream is fixed, matching the
    // qint32 variables they are read back into.
    out << qint32(source.type) << source.column << source.caption << qint32(source.kind) << source.identifier
        << source.pictureFile;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kCardDropMimeType), bytes);
    return data;
}

std::optional<DropSource> CardDropSourceOf(const QMimeData* data)
{
    if (!data)
        return std::nullopt;
    // The designer's own format is checked first; URLs are only looked at when it is absent.
    if (data->hasFormat(QString::fromLatin1(kCardDropMimeType))) {
        QDataStream in(data->data(QString::fromLatin1(kCardDropMimeType)));
        qint32 type = 0;
        qint32 kind = 0;
        DropSource source;
        in >> type >> source.column >> source.caption >> kind >> source.identifier >> source.pictureFile;
        // A short or corrupt payload leaves the stream in a non-Ok status, and only type values
        // from Column to Picture inclusive are accepted before the cast.
        if (in.status() != QDataStream::Ok || type < DropSource::Column || type > DropSource::Picture)
            return std::nullopt;
        source.type = DropSource::Type(type);
        source.kind = kind;
        return source;
    }
    // A file from elsewhere is taken as a picture; one that is none is refused at the drop.
    const QList<QUrl> urls = data->urls();
    // Several URLs, or a single one that is not a local file, give no source; whether the file
    // really is an image is only tested in DropOnCard.
    if (urls.size() == 1 && urls.first().isLocalFile()) {
        DropSource source;
        source.type = DropSource::Picture;
        source.pictureFile = urls.first().toLocalFile();
        return source;
    }
    return std::nullopt;
}

// Accepts only while designing and only payloads that CardDropSourceOf can read, so a local file
// of any type is accepted at this stage.
bool TDesigner::AcceptsDrag(const QMimeData* data) const
{
    return Designing() && CardDropSourceOf(data).has_value();
}

bool TDesigner::HandleDrop(QDropEvent* event)
{
    const std::optional<DropSource> source = CardDropSourceOf(event->mimeData());
    // Returning false leaves the event unaccepted so the caller can handle it in its own way.
    if (!source || !Designing() || !m_panel)
        return false;
    // The cover lies on the whole card, so its points are the card's.
    const QPoint at = event->position().toPoint();
    // Ends any armed click placement first, so the cross cursor is reset and
    // PlacementChanged(false) is sent if placing was armed.
    CancelPlacement();
    // Shift travels on to DropOnCard, which uses it for the caption's small bold font and passes
    // it to PlaceDrop.
    DropOnCard(*source, at, event->modifiers() & Qt::ShiftModifier);
    // A copy action tells the drag source that nothing is taken away from it.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

// Stores the source for a later click on the cover; PlacementChanged(true) is sent on every call,
// even when placing was already armed.
void TDesigner::ArmPlacement(const DropSource& source)
{
    m_placing = source;
    if (m_glass) {
        m_glass->setCursor(Qt::CrossCursor);
        m_glass->setFocus(Qt::OtherFocusReason);   // Esc gives up
    }
    emit PlacementChanged(true);
}

void TDesigner::CancelPlacement()
{
    // Returning here keeps PlacementChanged(false) from being sent when nothing was armed.
    if (!m_placing)
        return;
    m_placing.reset();
    if (m_glass)
        m_glass->unsetCursor();
    emit PlacementChanged(false);
}

// Builds the record for the dropped item, optionally a caption label beside it, positions both
// with PlaceDrop, creates them, and pushes one undo command holding all records; it returns the
// names of the controls that were created, or an empty list when the drop is refused.
QStringList TDesigner::DropOnCard(const DropSource& source, const QPoint& at, bool shift)
{
    if (!m_panel)
        return {};
    // Existing object names seed the list so each new name is free; record appends every name it
    // hands out, so the caption label and the control never get the same one.
    QStringList taken;
    for (QWidget* control : CardControls())
        taken.append(control->objectName());
    const auto record = [&taken](int kind) {
        CardControl control;
        control.kind = kind;
        control.className = ClassForKind(kind);
        control.name = FirstFreeName(ControlBaseName(control.className), taken);
        taken.append(control.name);
        control.bounds = QRect(QPoint(0, 0), DefaultControlSize(control.className));
        return control;
    };

    CardControl made;
    QString dropCaption;
    switch (source.type) {
    case DropSource::Column:
        if (source.column.isEmpty() || CannotBePlaced(source.column))
            return {};
        made = record(KindOfDroppedColumn(source));
        made.field = source.column;
        // The column name stands in for an empty caption; this text is used only if PlaceDrop asks
        // for a caption.
        dropCaption = source.caption.isEmpty() ? source.column : source.caption;
        if (made.kind == kKindIcon)
            made.caption = QStringLiteral("bmp\\contact.bmp");
        if (made.kind == 4)
            made.caption = Translate(source.column);
        break;
    case DropSource::Picture: {
        QFile file(source.pictureFile);
        // A file that cannot be opened gives empty bytes, which QImage::fromData turns into a null
        // image, so it ends in the same notice as a non-image.
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        const QImage image = QImage::fromData(bytes);
        if (image.isNull()) {
            ShowNotice(FillPlaceholders(Translate(NL("%s is geen afbeelding.")), {source.pictureFile}), false);
            return {};
        }
        made = record(kKindPicture);
        // The raw file bytes are stored rather than the decoded image, and the bounds take the
        // image's pixel size.
        made.picture = bytes;
        made.bounds.setSize(image.size());
        break;
    }
    case DropSource::Label:
        made = record(kKindLabel);
        made.caption = QStringLiteral("LABEL");
        break;
    case DropSource::Shape:
        made = record(kKindBevel);
        break;
    }

    QList<CardControl> records;
    QSize captionSize;
    CardControl caption;
    // The first PlaceDrop call, with an empty caption size, only decides whether a caption is
    // wanted; the second one below receives the measured size so it can position both controls.
    const DropPlacement probe = PlaceDrop(made.kind, made.className, at.x(), at.y(), shift, QSize());
    if (probe.withCaption) {
        caption = record(kKindLabel);
        caption.caption = Capitalize(dropCaption);
        if (shift) {
            caption.fontName = QStringLiteral("Arial");
            caption.fontSize = 7;
            caption.fontBold = true;
        }
        // The label takes the size its text needs.
        QWidget* probeLabel = CreateCardControl(m_panel, caption, m_target.context);
        // A throwaway widget is built only to read its sizeHint and is deleted at once; if none
        // can be created, the default size for its class is used.
        captionSize = probeLabel ? probeLabel->sizeHint() : DefaultControlSize(caption.className);
        delete probeLabel;
        caption.bounds = QRect(QPoint(0, 0), captionSize);
    }
    const DropPlacement place = PlaceDrop(made.kind, made.className, at.x(), at.y(), shift, captionSize);
    if (place.withCaption) {
        // The caption goes into records before the control, so the command and creation loop
        // handle it first.
        caption.bounds.moveTopLeft(place.captionAt);
        records.append(caption);
    }
    made.bounds.moveTopLeft(place.controlAt);
    // A width of zero or less from PlaceDrop keeps the default width.
    if (place.width > 0)
        made.bounds.setWidth(place.width);
    records.append(made);

    QStringList names;
    // Only names whose CreateDesignControl call succeeded are returned, while the undo command
    // receives every record.
    for (const CardControl& control : records) {
        if (CreateDesignControl(control))
            names.append(control.name);
    }
    m_undo.push(new TAddControlsCommand(this, records, Translate(NL("Toevoegen"))));
    m_modified = true;
    return names;
}
