/*
 * Runs the card layout designer. In design mode a transparent glass covers the card panel and
 * passes left-button presses, moves, releases, drops and keys to TDesigner, which turns them into
 * selection, rubber-band, move and resize actions. The selection is a list of sizer frames, one
 * per selected control, and the primary frame among them is announced through SelectionChanged.
 * During a drag the controls are placed live through PlaceControl; on release one geometry command
 * with the start and end rectangles goes onto the undo stack. Alignment, nudges, deletion,
 * stacking and tab order also become one command each.
 */
#include "cards/windows/designer.h"

#include "cards/designrules.h"
#include "cards/windows/cardscreen.h"
#include "cards/windows/dbpictures.h"
#include "cards/windows/designcommands.h"
#include "cards/windows/sizercontrol.h"
#include "cards/windows/taborderdialog.h"
#include "foundation/messages.h"
#include "foundation/pictures.h"
#include "foundation/translate.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <QHash>
#include <QSet>

namespace {

// Lies over the card's controls while designing and hands the mouse to the designer.
class TDesignGlass : public QWidget
{
public:
    TDesignGlass(QWidget* panel, TDesigner* designer) : QWidget(panel), m_designer(designer)
    {
        setObjectName(QStringLiteral("DesignGlass"));
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
        setGeometry(panel->rect());
        setAcceptDrops(true);
        // The filter on the panel keeps the glass covering the whole card, for example after
        // PlaceControl widens the panel.
        panel->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only resizes of the panel are acted on. Returning false lets the panel handle every
        // event as usual.
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }
    // Every press is accepted, so none reaches the panel beneath. Because the glass fills the
    // panel, its local point is also a panel point.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_designer->PanelPressed(event->position().toPoint(), event->globalPosition().toPoint(), event->modifiers());
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // buttons() gives the buttons held, which is what a move needs; button() is only set for
        // the button that triggered a press or release.
        if (event->buttons() & Qt::LeftButton)
            m_designer->PanelMoved(event->position().toPoint(), event->globalPosition().toPoint());
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_designer->PanelReleased(event->position().toPoint());
        event->accept();
    }
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // Without accept the drag is refused and no drop arrives. The test repeats on every move,
        // so foreign data stays refused over the whole glass.
        if (m_designer->AcceptsDrag(event->mimeData())) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        }
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (m_designer->AcceptsDrag(event->mimeData())) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        }
    }
    void dropEvent(QDropEvent* event) override
    {
        m_designer->HandleDrop(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Keys the designer leaves unhandled go to the default QWidget handling.
        if (!m_designer->HandleKey(event))
            QWidget::keyPressEvent(event);
    }

private:
    TDesigner* m_designer;
};

// While designing a picture from a file shows the empty picture in place of its data.
void ShowDesignLook(QWidget* control)
{
    // Only external-picture controls that really are TCardPicture widgets change; every other
    // control keeps its look.
    if (CardControlOf(control).kind != kKindExternalPicture)
        return;
    if (auto* picture = qobject_cast<TCardPicture*>(control))
        picture->SetPicture(QImage(PictureFile(QStringLiteral("leeg.bmp"))));
}

bool IsCardControl(const QWidget* widget)
{
    // Kind 0 counts as no card control. CardControls uses this to leave the panel's other children
    // out.
    return CardControlOf(widget).kind != 0;
}

} // namespace

TDesigner::TDesigner(QWidget* panel, CardDesignTarget target, QObject* parent)
    : QObject(parent), m_panel(panel), m_target(std::move(target))
{
    // The screen loaded last starts as the target's screen, the one a discard returns to.
    m_loadedScreen = m_target.screenName;
    m_band = new QRubberBand(QRubberBand::Rectangle, panel);
    m_band->setObjectName(QStringLiteral("DesignBand"));
    // The band is a panel child and stays hidden until a Ctrl press starts it.
    m_band->hide();
}

TDesigner::~TDesigner()
{
    // Frames are removed first, with deferred deletion; then the glass goes if it still exists,
    // then the band.
    RemoveAllFrames();
    if (m_glass)
        delete m_glass;
    delete m_band;
}

void TDesigner::BeginDesignMode()
{
    // Without a panel, or when the glass already exists, nothing happens, so a second call makes
    // no second glass.
    if (!m_panel || m_glass)
        return;
    for (QWidget* control : CardControls()) {
        // Every card control is shown, including ones hidden on the card, so they can be selected
        // while designing.
        control->show();
        ShowDesignLook(control);
    }
    m_glass = new TDesignGlass(m_panel, this);
    m_glass->setFocusPolicy(Qt::StrongFocus);
    m_glass->show();
    // The glass is newest and already above the controls. RaiseOverlays also lifts any frames and
    // the band above the glass.
    RaiseOverlays();
}

void TDesigner::EndDesignMode()
{
    RemoveAllFrames();
    delete m_glass;
    m_glass = nullptr;
    if (!m_panel)
        return;
    // A control made for a drop that never happened.
    for (QWidget* control : CardControls()) {
        // isVisibleTo measures against the panel, not the screen. So a hidden card panel does not
        // make every control count as unplaced.
        if (!control->isVisibleTo(m_panel))
            delete control;
    }
}

QList<QWidget*> TDesigner::CardControls() const
{
    QList<QWidget*> controls;
    if (!m_panel)
        return controls;
    for (QObject* child : m_panel->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && IsCardControl(widget))
            controls.append(widget);
    }
    // The panel's children list follows Qt's stacking order, which is why callers walk it
    // backwards to find the topmost control.
    return controls;   // from the back to the front
}

bool TDesigner::IsShape(const QWidget* control) const
{
    // A shape is recognised by its record's class name alone, not by its kind.
    return control && CardControlOf(control).className == QLatin1String("TBevelClick");
}

QWidget* TDesigner::ControlAt(const QPoint& panelPoint, bool skipShapes) const
{
    const QList<QWidget*> controls = CardControls();
    // The walk starts at the front, so the topmost hit wins. With skipShapes a shape lying over
    // controls does not hide them.
    for (auto it = controls.crbegin(); it != controls.crend(); ++it) {
        QWidget* control = *it;
        const int kind = CardControlOf(control).kind;
        if (!control->isVisibleTo(m_panel) || !control->isEnabled() || !IsSelectableKind(kind))
            continue;
        if (skipShapes && IsShape(control))
            continue;
        if (control->geometry().contains(panelPoint))
            return control;
    }
    return nullptr;
}

QList<QWidget*> TDesigner::Selection() const
{
    QList<QWidget*> controls;
    // Frames whose pointer went null, or whose control is gone, are skipped, so the list can be
    // shorter than m_frames.
    for (const auto& frame : m_frames) {
        if (frame && frame->Control())
            controls.append(frame->Control());
    }
    return controls;
}

TDdhSizerControl* TDesigner::FrameOf(const QWidget* control) const
{
    for (const auto& frame : m_frames) {
        if (frame && frame->Control() == control)
            return frame;
    }
    return nullptr;
}

QList<TDdhSizerControl*> TDesigner::Frames() const
{
    QList<TDdhSizerControl*> frames;
    for (const auto& frame : m_frames) {
        if (frame)
            frames.append(frame);
    }
    return frames;
}

void TDesigner::SetModified(bool modified)
{
    m_modified = modified;
    // Only false resets the undo stack's clean point. IsModified combines the flag with the stack,
    // so a saved state needs both reset.
    if (!modified)
        m_undo.setClean();
}

void TDesigner::RaiseOverlays()
{
    if (m_glass)
        m_glass->raise();
    for (const auto& frame : m_frames) {
        if (frame)
            frame->raise();
    }
    // Stacking order is glass, then frames in selection order, then the band, so the band always
    // lies on top.
    m_band->raise();
}

void TDesigner::MakePrimary(TDdhSizerControl* frame)
{
    for (const auto& other : m_frames) {
        if (other)
            other->SetPrimary(other == frame);
    }
    m_primaryControl = frame ? frame->Control() : nullptr;
}

TDdhSizerControl* TDesigner::AddFrame(QWidget* control, bool primary)
{
    auto* frame = new TDdhSizerControl(control, this);
    // Appending keeps the selection order equal to the order in which frames were added.
    m_frames.append(frame);
    frame->show();
    frame->raise();
    if (primary) {
        MakePrimary(frame);
        frame->setFocus(Qt::OtherFocusReason);
    }
    return frame;
}

void TDesigner::RemoveFrame(TDdhSizerControl* frame)
{
    m_frames.removeAll(frame);
    if (frame && frame->Control() == m_primaryControl)
        m_primaryControl = nullptr;
    // Frames can go while they handle their own mouse release.
    if (frame) {
        frame->hide();
        // deleteLater defers the deletion, so a frame still inside its own event handler is not
        // deleted under itself.
        frame->deleteLater();
    }
    // When the primary frame goes, the last remaining frame takes over. Example: frames A, B and C
    // with C primary; removing C makes B primary.
    if (!m_primaryControl && !m_frames.isEmpty())
        MakePrimary(m_frames.last());
}

void TDesigner::RemoveAllFrames()
{
    // The list is copied and cleared first, so m_frames is already empty while each frame is
    // hidden and scheduled for deletion.
    const auto frames = m_frames;
    m_frames.clear();
    m_primaryControl = nullptr;
    for (const auto& frame : frames) {
        if (frame) {
            frame->hide();
            frame->deleteLater();
        }
    }
}

void TDesigner::SelectControl(QWidget* control, Qt::KeyboardModifiers modifiers)
{
    if (!control)
        return;
    // Any selection change marks the design modified.
    m_modified = true;
    // Shift, or a band selection, adds the control unless one with the same object name (compared
    // without case) is already framed; adding never toggles a control off. Ctrl alone leaves the
    // selection as it is. Otherwise the control replaces the selection.
    if (modifiers & Qt::ShiftModifier || m_addingByBand) {
        bool framed = false;
        for (QWidget* selected : Selection())
            framed = framed || selected->objectName().compare(control->objectName(), Qt::CaseInsensitive) == 0;
        if (!framed)
            AddFrame(control);
    } else if (!(modifiers & Qt::ControlModifier)) {
        RemoveAllFrames();
        AddFrame(control);
    }
    // Emitted on every path, including the Ctrl case that changes nothing.
    emit SelectionChanged();
}

void TDesigner::SelectAllControls()
{
    m_modified = true;
    if (!m_panel)
        return;
    RemoveAllFrames();
    TDdhSizerControl* last = nullptr;
    // Every card control gets a frame whatever its visibility or kind, unlike ControlAt and the
    // band. Frames are added as non-primary, so focus moves only once at the end.
    for (QWidget* control : CardControls())
        last = AddFrame(control, false);
    // The last one ends primary.
    if (last) {
        MakePrimary(last);
        last->setFocus(Qt::OtherFocusReason);
    }
    emit SelectionChanged();
}

void TDesigner::DeselectAll()
{
    // Focus moves to the glass (or to the panel outside design mode) before the frames, which may
    // hold it, are deleted.
    if (m_glass)
        m_glass->setFocus(Qt::OtherFocusReason);
    else if (m_panel)
        m_panel->setFocus(Qt::OtherFocusReason);
    RemoveAllFrames();
    emit SelectionChanged();
}

void TDesigner::SelectNamed(const QStringList& names)
{
    const QSet<QString> wanted(names.cbegin(), names.cend());
    QSet<QString> selected;
    for (QWidget* control : Selection())
        selected.insert(control->objectName());
    // The size test demands one live frame per name; otherwise the frames are rebuilt. Example:
    // frames A and B, names [B, A]: the same set, so the frames only follow their controls.
    if (selected == wanted && selected.size() == m_frames.size()) {
        // The same selection: the frames only follow their controls.
        for (TDdhSizerControl* frame : Frames())
            frame->FollowControl();
        emit SelectionChanged();
        return;
    }
    RemoveAllFrames();
    TDdhSizerControl* last = nullptr;
    // Frames are rebuilt in card stacking order, not in the order of the names, and the frontmost
    // match becomes primary. Names with no control are ignored.
    for (QWidget* control : CardControls()) {
        if (wanted.contains(control->objectName()))
            last = AddFrame(control, false);
    }
    if (last) {
        MakePrimary(last);
        last->setFocus(Qt::OtherFocusReason);
    }
    RaiseOverlays();
    emit SelectionChanged();
}

void TDesigner::DeleteSelectedControls()
{
    const QList<QWidget*> selected = Selection();
    if (selected.isEmpty())
        return;
    // Deletion goes ahead only when Ask returns AskFirst.
    if (Ask(NL("Geselecteerde componenten verwijderen?")) != AskFirst)
        return;
    QStringList names;
    // From the last selected to the first.
    for (auto it = selected.crbegin(); it != selected.crend(); ++it)
        names.append((*it)->objectName());
    // QUndoStack::push runs the command's redo, so the controls are removed here.
    m_undo.push(new TRemoveControlsCommand(this, names, Translate(NL("Verwijderen"))));
    m_modified = true;
    emit SelectionChanged();
}

QWidget* TDesigner::CreateDesignControl(const CardControl& record)
{
    QWidget* control = CreateCardControl(m_panel, record, m_target.context);
    // A record that yields no control gives null, and nothing is added.
    if (!control)
        return nullptr;
    DetachControlBehaviour(control);
    ShowDesignLook(control);
    // The new control is the newest child and stacks over the overlays, so they are raised again.
    RaiseOverlays();
    return control;
}

void TDesigner::FreeControls(const QStringList& names)
{
    for (QWidget* control : CardControls()) {
        if (!names.contains(control->objectName()))
            continue;
        // The frame goes before the control is deleted, so no frame is left on a freed control.
        if (TDdhSizerControl* frame = FrameOf(control))
            RemoveFrame(frame);
        delete control;
    }
    emit SelectionChanged();
}

void TDesigner::PlaceControl(QWidget* control, const QRect& bounds)
{
    control->setGeometry(bounds);
    if (TDdhSizerControl* frame = FrameOf(control)) {
        // A shown frame's whole area is repainted, not its 8 handles one by one: the card
        // then repaints one simple region, mostly the control's own.
        // Not opaque while it moves: Qt would blit it, weighing every frame above it.
        frame->setAttribute(Qt::WA_OpaquePaintEvent, false);
        frame->FollowControl();
        frame->setAttribute(Qt::WA_OpaquePaintEvent, true);
    }
    // The card grows to hold a control dragged beyond its edge.
    if (m_panel) {
        const QSize widened = WidenedPanel(m_panel->size(), bounds);
        // The panel is resized only when WidenedPanel returns a size other than the current one.
        if (widened != m_panel->size())
            m_panel->resize(widened);
    }
}

void TDesigner::Align(AlignCommand command)
{
    const QList<QWidget*> selected = Selection();
    // Alignment needs two or more selected controls. Each control's frame margin goes along with
    // its rectangle.
    if (selected.size() < 2)
        return;
    QList<MovedControl> group;
    for (QWidget* control : selected)
        group.append({control->geometry(), FrameOf(control)->Margin()});
    const QList<QRect> aligned = AlignedControls(group, command);
    QList<TGeometryCommand::Change> changes;
    for (int i = 0; i < selected.size(); ++i) {
        // Only controls whose rectangle changes enter the command; if none change, no undo step is
        // made.
        if (aligned[i] != group[i].start)
            changes.append({selected[i]->objectName(), group[i].start, aligned[i]});
    }
    if (changes.isEmpty())
        return;
    // m_moving is true only while push runs the command's redo, so IsMoving reports a move during
    // that placement.
    m_moving = true;
    m_undo.push(new TGeometryCommand(this, changes, Translate(NL("Uitlijnen"))));
    m_moving = false;
    m_modified = true;
}

void TDesigner::NudgeSelection(QPoint distance)
{
    const QList<QWidget*> selected = Selection();
    if (selected.isEmpty())
        return;
    QList<QRect> start;
    for (QWidget* control : selected)
        start.append(control->geometry());
    // NudgedGroup gets the start rectangles and the distance, for example (-1, 0) for the Left
    // key. A control whose result equals its start is left out.
    const QList<QRect> moved = NudgedGroup(start, distance);
    QList<TGeometryCommand::Change> changes;
    for (int i = 0; i < selected.size(); ++i) {
        if (moved[i] != start[i])
            changes.append({selected[i]->objectName(), start[i], moved[i]});
    }
    if (changes.isEmpty())
        return;
    m_undo.push(new TGeometryCommand(this, changes, Translate(NL("Verplaatsen")), true));
    m_modified = true;
}

bool TDesigner::BeginMove(TDdhSizerControl* frame, const QPoint& globalPos)
{
    // Makes the frame primary and records the start rectangle of every framed control. The origin
    // is a global point, so the distance does not shift when the panel is resized during the drag.
    MakePrimary(frame);
    emit SelectionChanged();
    m_moving = true;
    m_dragHandle = SizerHit::Client;
    m_dragOrigin = globalPos;
    m_drag.clear();
    // The pressed control first, then the rest of the selection with it.
    for (TDdhSizerControl* each : Frames())
        m_drag.append({each->Control(), each->Control()->geometry(), each->Margin()});
    // Only the pressed frame follows the mouse; the others come back at the release, so a
    // step of a large group repaints the controls alone.
    for (TDdhSizerControl* each : Frames()) {
        if (each != frame) {
            each->hide();
            m_hiddenFrames.append(each);
        }
    }
    // Always true: a move always begins.
    return true;
}

bool TDesigner::BeginResize(TDdhSizerControl* frame, SizerHit handle, const QPoint& globalPos)
{
    MakePrimary(frame);
    emit SelectionChanged();
    m_moving = true;
    m_dragHandle = handle;
    m_dragOrigin = globalPos;
    // A resize drags only the pressed control; the handle decides which edges follow the mouse.
    m_drag = {{frame->Control(), frame->Control()->geometry(), frame->Margin()}};
    return true;
}

void TDesigner::DragTo(const QPoint& globalPos)
{
    if (!m_moving || m_drag.isEmpty())
        return;
    // Example: a press at global (100, 100) and the mouse now at (112, 95) give a distance of (12,
    // -5). It is applied to the start rectangles, not the current ones, so the steps do not add
    // up.
    const QPoint distance = globalPos - m_dragOrigin;
    if (m_dragHandle != SizerHit::Client) {
        const DragItem& item = m_drag.first();
        if (item.control)
            PlaceControl(item.control, ResizedControl(item.start, m_dragHandle, distance));
        return;
    }
    QList<MovedControl> group;
    group.reserve(m_drag.size());
    for (const DragItem& item : m_drag)
        group.append({item.start, item.margin});
    const QList<QRect> moved = MovedGroup(group, distance);
    for (int i = 0; i < m_drag.size(); ++i) {
        // A control deleted during the drag has a null pointer and is skipped.
        if (m_drag[i].control)
            PlaceControl(m_drag[i].control, moved[i]);
    }
}

void TDesigner::EndDrag()
{
    m_moving = false;
    for (const auto& frame : std::as_const(m_hiddenFrames)) {
        // A hidden frame comes back only if it is still selected, after moving to its control's
        // new place.
        if (frame && m_frames.contains(frame)) {
            frame->FollowControl();
            frame->show();
        }
    }
    m_hiddenFrames.clear();
    QList<TGeometryCommand::Change> changes;
    for (const DragItem& item : m_drag) {
        if (item.control && item.control->geometry() != item.start)
            changes.append({item.control->objectName(), item.start, item.control->geometry()});
    }
    const bool resized = m_dragHandle != SizerHit::Client;
    m_drag.clear();
    // A press with no motion leaves no undo step.
    if (changes.isEmpty())
        return;
    // The controls already stand at their end rectangles; the command records start and end for
    // undo and redo.
    m_undo.push(new TGeometryCommand(this, changes,
                                     resized ? Translate(NL("Grootte wijzigen")) : Translate(NL("Verplaatsen"))));
    m_modified = true;
}

void TDesigner::PressThroughFrame(TDdhSizerControl* frame, const QPoint& panelPoint,
                                  Qt::KeyboardModifiers modifiers)
{
    // On a shape, the topmost visible, enabled card control under the point (bevels excluded) is
    // selected, with the same modifiers. If none is found, or the frame is no shape, the frame is
    // removed, so a Shift press inside a frame deselects that control.
    if (IsShape(frame->Control())) {
        // What lies on the shape is selected by a press inside the shape's frame.
        const QList<QWidget*> controls = CardControls();
        for (auto it = controls.crbegin(); it != controls.crend(); ++it) {
            QWidget* control = *it;
            const int kind = CardControlOf(control).kind;
            if (kind == 0 || kind == kKindBevel || !control->isVisibleTo(m_panel) || !control->isEnabled())
                continue;
            if (control->geometry().contains(panelPoint)) {
                SelectControl(control, modifiers);
                return;
            }
        }
    }
    RemoveFrame(frame);
    emit SelectionChanged();
}

bool TDesigner::PressFrame(TDdhSizerControl* frame, const QPoint& panelPoint, const QPoint& globalPos,
                           Qt::KeyboardModifiers modifiers)
{
    // mapFromParent turns the panel point into the frame's own coordinates for the handle test.
    const SizerHit hit = SizerHitAt(frame->size(), frame->mapFromParent(panelPoint));
    if (hit != SizerHit::Client)
        return BeginResize(frame, hit, globalPos);
    if (modifiers & Qt::ControlModifier) {
        // Ctrl clears the whole selection, not just this frame.
        DeselectAll();
        return false;
    }
    if (modifiers & Qt::ShiftModifier || IsShape(frame->Control())) {
        PressThroughFrame(frame, panelPoint, modifiers);
        return false;
    }
    return BeginMove(frame, globalPos);
}

TDdhSizerControl* TDesigner::FrameAt(const QPoint& panelPoint) const
{
    // Frames are searched from the last added. Frames hidden during a group move are never hit.
    for (auto it = m_frames.crbegin(); it != m_frames.crend(); ++it) {
        if (*it && (*it)->isVisible() && (*it)->geometry().contains(panelPoint))
            return *it;
    }
    return nullptr;
}

bool TDesigner::HandleKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape first cancels an armed placement; only when none is armed does it clear the
        // selection.
        if (m_placing) {
            CancelPlacement();
            return true;
        }
        RemoveAllFrames();
        if (m_glass)
            m_glass->setFocus(Qt::OtherFocusReason);
        emit SelectionChanged();
        return true;
    case Qt::Key_Delete:
        DeleteSelectedControls();
        return true;
    case Qt::Key_Left: NudgeSelection({-1, 0}); return true;
    case Qt::Key_Right: NudgeSelection({1, 0}); return true;
    case Qt::Key_Up: NudgeSelection({0, -1}); return true;
    case Qt::Key_Down: NudgeSelection({0, 1}); return true;
    // Unlisted keys return false, so the glass passes them on.
    default: return false;
    }
}

void TDesigner::PanelPressed(const QPoint& panelPoint, const QPoint& globalPos, Qt::KeyboardModifiers modifiers)
{
    if (m_placing) {
        // The source is copied before CancelPlacement ends the placement, and the press goes to
        // the drop alone.
        const DropSource source = *m_placing;
        CancelPlacement();
        DropOnCard(source, panelPoint, modifiers & Qt::ShiftModifier);
        return;
    }
    // Frames take precedence over the controls beneath them.
    if (TDdhSizerControl* frame = FrameAt(panelPoint)) {
        PressFrame(frame, panelPoint, globalPos, modifiers);
        return;
    }
    // A Ctrl press outside every frame starts a band, even over a control.
    if (modifiers & Qt::ControlModifier) {
        m_bandStart = panelPoint;
        m_bandEnd = panelPoint;
        m_band->setGeometry(BandRect(m_bandStart, m_bandEnd));
        m_band->show();
        m_band->raise();
        return;
    }
    QWidget* control = ControlAt(panelPoint, false);
    if (!control) {
        DeselectAll();
        return;
    }
    SelectControl(control, modifiers);
    TDdhSizerControl* frame = FrameOf(control);
    // Only a press with no modifier starts a move, and never on a shape, which is only selected.
    if (modifiers == Qt::NoModifier && frame && !IsShape(control))
        BeginMove(frame, globalPos);
}

void TDesigner::PanelMoved(const QPoint& panelPoint, const QPoint& globalPos)
{
    if (m_moving) {
        DragTo(globalPos);
        return;
    }
    if (!BandActive())
        return;
    m_bandEnd = panelPoint;
    m_band->setGeometry(BandRect(m_bandStart, m_bandEnd));
}

void TDesigner::PanelReleased(const QPoint& panelPoint)
{
    if (m_moving) {
        EndDrag();
        return;
    }
    if (!BandActive())
        return;
    m_bandEnd = panelPoint;
    m_band->hide();
    if (BandSelects(m_bandStart, m_bandEnd)) {
        // The flag makes each SelectControl add rather than replace, so every touched control
        // joins the existing selection.
        m_addingByBand = true;
        for (QWidget* control : CardControls()) {
            if (IsShape(control) || !IsSelectableKind(CardControlOf(control).kind) || !control->isVisibleTo(m_panel))
                continue;
            if (BandTouches(m_bandStart, m_bandEnd, control->geometry()))
                SelectControl(control);
        }
        m_addingByBand = false;
    }
    // Setting x back to kNoBand ends the band; BandActive tests only x.
    m_bandStart = QPoint(kNoBand, 0);
}

void TDesigner::SetTabChain(const QStringList& names)
{
    QHash<QString, QWidget*> byName;
    for (QWidget* control : CardControls())
        byName.insert(control->objectName(), control);
    QWidget* previous = nullptr;
    for (const QString& name : names) {
        QWidget* control = byName.value(name);
        if (!control)
            continue;
        // Every listed control takes the focus again (check boxes included).
        if (!(control->focusPolicy() & Qt::TabFocus))
            control->setFocusPolicy(Qt::StrongFocus);
        // Links are made only between controls that are found. Example: names [A, X, B] with no X
        // link A straight to B.
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

bool TDesigner::EditTabOrder(const std::function<bool(TdlTaborder&)>& run)
{
    const QList<CardControl> card = CardControlsOf(m_panel);
    // The entries are indexes into the card's records; the captions come from each record's field.
    const QList<int> entries = TabOrderEntries(card);
    QStringList captions;
    for (int index : entries)
        captions.append(Translate(card[index].field));
    TdlTaborder dialog(captions, entries, m_panel);
    // A given run drives the dialog in place of exec.
    const bool confirmed = run ? run(dialog) : dialog.exec() == QDialog::Accepted;
    if (!confirmed)
        return false;
    QStringList before;
    for (int index : entries)
        before.append(card[index].name);
    QStringList after;
    for (int index : dialog.Entries())
        after.append(card[index].name);
    // Both name lists go into the command, and pushing it applies the new order.
    m_undo.push(new TTabOrderCommand(this, before, after, Translate(NL("Tabvolgorde"))));
    m_modified = true;
    return true;
}

void TDesigner::SetStacking(const QStringList& names)
{
    QHash<QString, QWidget*> byName;
    for (QWidget* control : CardControls())
        byName.insert(control->objectName(), control);
    for (const QString& name : names) {
        // Raising in list order leaves the last name frontmost. Names with no control are skipped.
        if (QWidget* control = byName.value(name))
            control->raise();
    }
    // Raising controls puts them over the glass and frames, so the overlays are lifted again.
    RaiseOverlays();
}

void TDesigner::ChangeStacking(bool toFront)
{
    const QList<QWidget*> selected = Selection();
    if (selected.isEmpty())
        return;
    QStringList before;
    for (QWidget* control : CardControls())
        before.append(control->objectName());
    QStringList after = before;
    // Example: card A, B, C, D and selection [B, D] sent to the back: B gives B, A, C, D, then D
    // gives D, B, A, C. Sent to the front it gives A, C, B, D.
    for (QWidget* control : selected) {
        after.removeAll(control->objectName());
        if (toFront)
            after.append(control->objectName());
        else
            after.prepend(control->objectName());
    }
    // An order that stays the same makes no undo step.
    if (after == before)
        return;
    m_undo.push(new TStackingCommand(this, before, after,
                                     toFront ? Translate(NL("Naar voor brengen")) : Translate(NL("Naar achter brengen"))));
    m_modified = true;
}
