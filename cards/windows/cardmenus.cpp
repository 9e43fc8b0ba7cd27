/*
 * Builds the context menus for the card's text editors and picture controls, and carries out the
 * picture actions those menus offer. Both editor kinds fill an EditOperations with closures and
 * enabled flags, and BuildEditMenu turns that into one menu. The Attach functions hook the menus
 * to the widget's custom context menu request, and PopUp shows each as a popup that deletes itself
 * on close, so every request builds a fresh menu. Picture actions reach the record through the
 * TFieldLink that is a direct child of the picture control. AddPicture and DropPicture write
 * either bitmap bytes or a file name under images/, post the dataset, and reload the external
 * control. PictureKeys routes the picture's drag, drop and key events to the same functions.
 */
#include "cards/windows/cardmenus.h"

#include "cards/windows/cardbehaviour.h"
#include "cards/windows/dbpictures.h"
#include "cards/windows/fieldlink.h"
#include "data/engine/dataset.h"
#include "data/engine/field.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/settingsfile.h"
#include "lantern/lanternclient.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// The stored kind keeps the picture as BMP bytes in the record itself. Every other kind handled
// here keeps only a file name in the field, with the file under images/.
constexpr int KindStoredPicture = 6;

bool ClipboardHasText()
{
    // True only when the clipboard offers non-empty text, so Paste stays disabled for an empty
    // clipboard or one holding only an image.
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasText() && !data->text().isEmpty();
}

// The menu over one editor's operations, so both editor kinds share its items and rules.
struct EditOperations
{
    // Sampled once when the menu is built; an open menu does not follow later changes in the
    // editor.
    bool canUndo = false;
    bool hasSelection = false;
    std::function<void()> undo, cut, copy, remove, paste, selectAll;
};

// Each action's enabled state is fixed at build time from ops and the clipboard. The Word item is
// created hidden with the object name SendToWord and is connected to nothing here.
QMenu* BuildEditMenu(const EditOperations& ops, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("PopEdits"));
    menu->addAction(Translate(NL("Ongedaan maken")), ops.undo)->setEnabled(ops.canUndo);
    menu->addSeparator();
    menu->addAction(Translate(NL("Knippen")), ops.cut)->setEnabled(ops.hasSelection);
    menu->addAction(Translate(NL("Kopiëren")), ops.copy)->setEnabled(ops.hasSelection);
    menu->addAction(Translate(NL("Verwijderen")), ops.remove)->setEnabled(ops.hasSelection);
    menu->addAction(Translate(NL("Plakken")), ops.paste)->setEnabled(ClipboardHasText());
    menu->addSeparator();
    menu->addAction(Translate(NL("Alles selecteren")), ops.selectAll);
    QAction* word = menu->addAction(Translate(NL("Opsturen naar Word")));
    word->setObjectName(QStringLiteral("SendToWord"));
    word->setVisible(false);
    return menu;
}

// WA_DeleteOnClose frees the menu when it closes; without it, every right-click would leave
// another menu owned by the widget. The position arrives in owner coordinates from
// customContextMenuRequested and is mapped to the screen here.
void PopUp(QWidget* owner, QMenu* menu, const QPoint& at)
{
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(owner->mapToGlobal(at));
}

// Only a direct child link counts. The result is nullptr when the picture has no such child, which
// every caller treats as unbound.
TFieldLink* LinkOf(TCardPicture* picture)
{
    return picture->findChild<TFieldLink*>(QString(), Qt::FindDirectChildrenOnly);
}

// Returns false for an unbound picture, a null field or a field whose text is empty. This gates
// every picture menu item except adding.
bool HoldsValue(TCardPicture* picture)
{
    TFieldLink* link = LinkOf(picture);
    const TField* field = link ? link->Field() : nullptr;
    return field && !field->IsNull() && !field->AsString().isEmpty();
}

// The shown picture's file (external pictures), empty for a stored one.
QString ShownFile(TCardPicture* picture)
{
    auto* external = qobject_cast<TDBStringImage*>(picture);
    return external ? external->PictureFile() : QString();
}

// Modify runs first, then Post on the whole dataset. A refused Modify returns false without a
// message, while a failed Post shows the dataset's last error.
bool WriteAndPost(TFieldLink* link, const QVariant& value)
{
    if (!link->Modify(value))
        return false;
    if (!link->DataSet()->Post()) {
        ShowNotice(link->DataSet()->LastError(), false);
        return false;
    }
    return true;
}

void ViewPicture(TCardPicture* picture)
{
    // The viewer is a modal dialog parented to the picture, with the label showing the picture at
    // its natural size and no margins. For an external file such as images/logo.jpg the title is
    // logo.jpg; a stored picture gets the generic title.
    QDialog viewer(picture);
    const QString file = ShownFile(picture);
    viewer.setWindowTitle(file.isEmpty() ? Translate(NL("Bekijken")) : QFileInfo(file).fileName());
    auto* label = new QLabel(&viewer);
    label->setPixmap(QPixmap::fromImage(picture->Picture()));
    auto* layout = new QVBoxLayout(&viewer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    viewer.exec();
}

void SavePictureAs(TCardPicture* picture, int kind)
{
    const QString file = ShownFile(picture);
    // For a shown file foo.png the extension is ".png" and the filter "(*.png)". With no file, or
    // a file without a suffix, the extension is empty and the filter becomes "(*)", which matches
    // everything. Stored pictures always offer *.bmp.
    const QString extension = QFileInfo(file).suffix().isEmpty() ? QString() : QLatin1Char('.') + QFileInfo(file).suffix();
    const QString filter = kind == KindStoredPicture
        ? QStringLiteral("Bitmaps (*.bmp)")
        : QStringLiteral("(*%1)").arg(extension);
    // The dialog starts at the shown file's path. QImage::save picks its format from the target's
    // suffix, and a failed save reports the target path.
    const QString target = QFileDialog::getSaveFileName(picture, Translate(NL("Opslaan Als")), file, filter);
    if (!target.isEmpty() && !picture->Picture().save(target))
        ShowNotice(target, false);
}

void RemovePicture(TCardPicture* picture)
{
    // Writes a null value through the link without posting it. An unbound picture is ignored.
    if (TFieldLink* link = LinkOf(picture))
        link->Modify(QVariant());
}

// The picture file through lantern's scaling dialog: the result file in bmp/, empty when
// cancelled or when the library is missing.
QString ScaledPicture(const QString& administrationFolder, const QString& file)
{
    // The third argument is true only for a gif suffix, compared without regard to case, so
    // logo.GIF counts as well.
    const QString scaled = LetHimScale(administrationFolder, file,
                                       QFileInfo(file).suffix().compare(QLatin1String("gif"), Qt::CaseInsensitive) == 0);
    // The dialog returns a bare name, which is resolved under bmp/ in the program folder; for
    // example, x.bmp becomes <program folder>/bmp/x.bmp. Callers remove that file once they have
    // read it.
    return scaled.isEmpty() ? QString() : QDir(ProgramFolder()).filePath(QStringLiteral("bmp/") + scaled);
}

QByteArray BitmapBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // Encodes the image as BMP in memory. An empty array signals failure, and callers then store
    // nothing.
    return image.save(&buffer, "BMP") ? bytes : QByteArray();
}

bool DropInto(TCardPicture* picture, int kind, const QString& administrationFolder, QImage image, bool scale)
{
    TFieldLink* link = LinkOf(picture);
    TField* field = link ? link->Field() : nullptr;
    // Fails without touching the record when the picture is unbound, the link refuses changes, or
    // the dropped data gave no image.
    if (!field || !link->CanModify() || image.isNull())
        return false;
    // Field 0 of the dataset supplies the record part of the external file name, so each record
    // gets its own drop file.
    const QString record = link->DataSet()->Field(0)->AsString();
    // With scale, the image is written to tempimages/drop.bmp, passed through the scaling dialog
    // and read back from its result file. A cancelled dialog or an unreadable result fails the
    // whole drop. Each scaled drop overwrites drop.bmp, and only the result file is removed
    // afterwards.
    if (scale) {
        const QString temp = QDir(administrationFolder).filePath(QStringLiteral("tempimages"));
        QDir().mkpath(temp);
        const QString dropFile = QDir(temp).filePath(QStringLiteral("drop.bmp"));
        if (!image.save(dropFile))
            return false;
        const QString result = ScaledPicture(administrationFolder, dropFile);
        if (result.isEmpty() || !image.load(result))
            return false;
        QFile::remove(result);
    }
    if (kind == KindStoredPicture) {
        const QByteArray bytes = BitmapBytes(image);
        return !bytes.isEmpty() && WriteAndPost(link, bytes);
    }
    const QString images = QDir(administrationFolder).filePath(QStringLiteral("images"));
    QDir().mkpath(images);
    // The file is always written as JPG, whatever the dropped format, and replaces an earlier drop
    // for the same field and record. The field receives only the name, not the folder.
    const QString name = QStringLiteral("drop_%1_%2.jpg").arg(field->FieldName(), record);
    return image.save(QDir(images).filePath(name), "JPG") && WriteAndPost(link, name);
}

// An event filter on one picture, owned by the picture's behaviour anchor rather than by the
// picture itself. It handles drag and drop for every kind, and keys only for the stored kind.
class PictureKeys : public QObject
{
public:
    PictureKeys(TCardPicture* picture, int kind, QString folder)
        : QObject(BehaviourAnchor(picture)), m_picture(picture), m_kind(kind), m_folder(std::move(folder))
    {
        picture->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Events of any object other than the watched picture pass through untouched.
        if (watched != m_picture)
            return false;
        // DragEnter is always consumed, even when refused, so the picture's own drag handling
        // never runs. Only image data is accepted.
        if (event->type() == QEvent::DragEnter) {
            auto* drag = static_cast<QDragEnterEvent*>(event);
            if (drag->mimeData()->hasImage())
                drag->acceptProposedAction();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            // Holding Shift at the drop asks for scaling first. The drop is accepted even when
            // DropPicture fails, in which case it has already cleared the shown picture.
            const QImage image = qvariant_cast<QImage>(drop->mimeData()->imageData());
            DropPicture(m_picture, m_kind, m_folder, image, drop->modifiers() & Qt::ShiftModifier);
            drop->acceptProposedAction();
            return true;
        }
        // Past this point only key presses on the stored kind are handled. Other events, and every
        // key on other kinds, reach the picture as usual.
        if (event->type() != QEvent::KeyPress || m_kind != KindStoredPicture)
            return false;
        // Enter views, Insert adds and Delete clears the field, and these keys are consumed. Any
        // other key goes on to the picture.
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: ViewPicture(m_picture); return true;
        case Qt::Key_Insert: AddPicture(m_picture, m_kind, m_folder); return true;
        case Qt::Key_Delete: RemovePicture(m_picture); return true;
        default: return false;
        }
    }

private:
    TCardPicture* m_picture;
    int m_kind;
    QString m_folder;
};

} // namespace

QMenu* BuildPopEdits(QLineEdit* edit, QWidget* parent)
{
    EditOperations ops;
    // Undo is offered only for a writable edit that has undo history. Delete maps to del(), which
    // removes the selection because the item is enabled only when there is one.
    ops.canUndo = edit->isUndoAvailable() && !edit->isReadOnly();
    ops.hasSelection = edit->hasSelectedText();
    ops.undo = [edit] { edit->undo(); };
    ops.cut = [edit] { edit->cut(); };
    ops.copy = [edit] { edit->copy(); };
    ops.remove = [edit] { edit->del(); };
    ops.paste = [edit] { edit->paste(); };
    ops.selectAll = [edit] { edit->selectAll(); };
    return BuildEditMenu(ops, parent);
}

QMenu* BuildPopEdits(QPlainTextEdit* memo, QWidget* parent)
{
    EditOperations ops;
    // Undo availability comes from the editor's document. Delete removes the selection through the
    // cursor returned by textCursor(), which edits the same document.
    ops.canUndo = memo->document()->isUndoAvailable() && !memo->isReadOnly();
    ops.hasSelection = memo->textCursor().hasSelection();
    ops.undo = [memo] { memo->undo(); };
    ops.cut = [memo] { memo->cut(); };
    ops.copy = [memo] { memo->copy(); };
    ops.remove = [memo] { memo->textCursor().removeSelectedText(); };
    ops.paste = [memo] { memo->paste(); };
    ops.selectAll = [memo] { memo->selectAll(); };
    return BuildEditMenu(ops, parent);
}

void AttachPopEdits(QLineEdit* edit)
{
    // The connection's context is the edit's behaviour anchor, so the connection lasts only as
    // long as that object. The menu is parented to the edit and built anew on each request.
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(edit, &QWidget::customContextMenuRequested, BehaviourAnchor(edit),
                     [edit](const QPoint& at) { PopUp(edit, BuildPopEdits(edit, edit), at); });
}

void AttachPopEdits(QPlainTextEdit* memo)
{
    memo->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(memo, &QWidget::customContextMenuRequested, BehaviourAnchor(memo),
                     [memo](const QPoint& at) { PopUp(memo, BuildPopEdits(memo, memo), at); });
}

QMenu* BuildPopDBimage(TCardPicture* picture, int kind, const QString& administrationFolder, QWidget* parent)
{
    // Enabled states are sampled once from HoldsValue. Each lambda captures the picture pointer,
    // the kind and a copy of the folder string. The clipboard item copies the image currently
    // shown, not the field's raw value.
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("PopDBimage"));
    const bool holds = HoldsValue(picture);
    menu->addAction(Translate(NL("Toevoegen")), [=] { AddPicture(picture, kind, administrationFolder); });
    menu->addAction(Translate(NL("Verwijderen")), [=] { RemovePicture(picture); })->setEnabled(holds);
    menu->addAction(Translate(NL("Bekijken")), [=] { ViewPicture(picture); })->setEnabled(holds);
    menu->addAction(Translate(NL("Opslaan Als")), [=] { SavePictureAs(picture, kind); })->setEnabled(holds);
    menu->addAction(Translate(NL("Naar klembord")), [=] {
        QApplication::clipboard()->setImage(picture->Picture());
    })->setEnabled(holds);
    return menu;
}

void AttachPopDBimage(TCardPicture* picture, int kind, const QString& administrationFolder)
{
    // Right-click, double-click, drops and the key filter all lead to the same picture functions.
    // setAcceptDrops is needed for drag events to reach the filter at all, and the filter needs no
    // stored pointer because the anchor owns it.
    picture->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(picture, &QWidget::customContextMenuRequested, BehaviourAnchor(picture), [=](const QPoint& at) {
        PopUp(picture, BuildPopDBimage(picture, kind, administrationFolder, picture), at);
    });
    QObject::connect(picture, &TCardPicture::doubleClicked, BehaviourAnchor(picture),
                     [=] { AddPicture(picture, kind, administrationFolder); });
    picture->setAcceptDrops(true);
    new PictureKeys(picture, kind, administrationFolder);
}

void AddPicture(TCardPicture* picture, int kind, const QString& administrationFolder)
{
    TFieldLink* link = LinkOf(picture);
    TField* field = link ? link->Field() : nullptr;
    // Does nothing for an unbound or unmodifiable link, or when the scaling library is missing.
    // The folder of the chosen file is saved as IMADIR in admin.ini and becomes the next dialog's
    // start folder.
    if (!field || !link->CanModify() || !LanternAvailable())
        return;
    const QString adminIni = QDir(administrationFolder).filePath(QStringLiteral("admin.ini"));
    // The stored kind gets no filter, so any file can be chosen there.
    const QString filter = kind == KindStoredPicture
        ? QString()
        : QStringLiteral("All (*.gif *.jpg *.jpeg *.bmp);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;GIF (*.gif);;Bitmaps (*.bmp)");
    const QString chosen = QFileDialog::getOpenFileName(picture, Translate(NL("Toevoegen")),
                                                        ReadSetting(adminIni, QStringLiteral("IMADIR")), filter);
    if (chosen.isEmpty())
        return;
    WriteSetting(adminIni, QStringLiteral("IMADIR"), QFileInfo(chosen).absolutePath());
    const QString images = QDir(administrationFolder).filePath(QStringLiteral("images"));
    QDir().mkpath(images);
    const QString result = ScaledPicture(administrationFolder, chosen);
    if (result.isEmpty())
        return;
    if (kind == KindStoredPicture) {
        const QByteArray bytes = BitmapBytes(QImage(result));
        if (!bytes.isEmpty())
            WriteAndPost(link, bytes);
    } else {
        const QString record = link->DataSet()->Field(0)->AsString();
        // The external name is <field>_<record>.<lowercased suffix>; for example, field Photo,
        // record 42 and file a.JPG give Photo_42.jpg. The suffix comes from the chosen file, while
        // the copied bytes come from the scaling result.
        const QString name = field->FieldName() + QLatin1Char('_') + record + QLatin1Char('.')
                           + QFileInfo(chosen).suffix().toLower();
        const QString target = QDir(images).filePath(name);
        // Any earlier file with that name is removed first, because QFile::copy does not
        // overwrite. The copy is then made writable for its owner before the name is posted.
        QFile::remove(target);
        if (QFile::copy(result, target)) {
            QFile(target).setPermissions(QFile(target).permissions() | QFileDevice::WriteOwner);
            WriteAndPost(link, name);
        } else {
            ShowNotice(target, false);
        }
    }
    // The scaling result is removed in both branches. The external control then reloads so it
    // shows the new file.
    QFile::remove(result);
    if (auto* external = qobject_cast<TDBStringImage*>(picture))
        external->Reload();
}

bool DropPicture(TCardPicture* picture, int kind, const QString& administrationFolder, const QImage& dropped, bool scale)
{
    // On success the external control reloads from its new file. On failure the shown picture is
    // cleared, so the control does not display an image that was never stored.
    if (DropInto(picture, kind, administrationFolder, dropped, scale)) {
        if (auto* external = qobject_cast<TDBStringImage*>(picture))
            external->Reload();
        return true;
    }
    picture->SetPicture(QImage());
    return false;
}
