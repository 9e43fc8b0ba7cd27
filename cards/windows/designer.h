#pragma once

#include "cards/designframe.h"
#include "cards/layouttemplate.h"
#include "cards/windows/cardbehaviour.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUndoStack>

#include <functional>
#include <optional>

class QDropEvent;
class QKeyEvent;
class QRubberBand;
class QWidget;
class TDdhSizerControl;
class TdlTaborder;
struct CardControl;

// What is dropped on the card: a column of the field tree or one of the element bar's items.
struct DropSource
{
    enum Type
    {
        Column,
        Shape,     // the element bar's "Kader toevoegen"
        Label,     // "Tekstlabel toevoegen"
        Picture,   // "Afbeelding toevoegen": pictureFile
    };
    Type type = Column;
    QString column;        // the column's stored name
    QString caption;       // the tree node's text
    int kind = 0;          // the column's kind
    bool identifier = false;   // the table's identifier column
    QString pictureFile;
};

// The mime type of a drag from the field tree or the element bar, and its source inside.
inline constexpr char kCardDropMimeType[] = "application/x-quillon-card-drop";
class QMimeData;
QMimeData* CardDropMimeData(const DropSource& source);
// The source a drag carries: ours, or a dropped file as a picture; none for anything else.
std::optional<DropSource> CardDropSourceOf(const QMimeData* data);

// What the designer of one module works on besides its card panel.
struct CardDesignTarget
{
    int module = 2;                     // 2 contacts card, 8 products card
    CardContext context;                // the card's data source and administration folder
    QStringList columns;                // the table's columns (a loaded screen binds only these)
    LayoutTemplateTarget templateTarget;
    QString screenName;                 // the module's current screen; "nil" for a new, unsaved one
    // Makes a saved name the module's current screen (written to the administration at once).
    std::function<void(const QString&)> persistScreenName;
    // Picks one of the names (Openen, Verwijderen); empty when the user gives up.
    std::function<QString(const QString& title, const QStringList& names)> chooseScreen;
};

// The card layout designer on a card panel: the selection of frames, the flags, the rubber
// band, the mouse and keys, and every change to the card as a step on one undo stack. While
// designing a transparent glass lies over the card's controls, so a click reaches the designer
// whatever control lies under it; the frames lie over the glass.
class TDesigner : public QObject
{
    Q_OBJECT
public:
    TDesigner(QWidget* panel, CardDesignTarget target, QObject* parent = nullptr);
    ~TDesigner() override;

    QWidget* Panel() const { return m_panel; }
    QUndoStack* UndoStack() { return &m_undo; }
    const CardDesignTarget& Target() const { return m_target; }
    QString ScreenName() const { return m_target.screenName; }

    // Design mode of the card's controls.
    void BeginDesignMode();
    void EndDesignMode();
    bool Designing() const { return m_glass != nullptr; }

    // The selection, in the order it was made; the primary control is the last pressed.
    QList<QWidget*> Selection() const;
    QWidget* PrimaryControl() const { return m_primaryControl; }
    TDdhSizerControl* FrameOf(const QWidget* control) const;
    QList<TDdhSizerControl*> Frames() const;

    // A click on a control, with the keys held: Shift (or the band) adds, Ctrl keeps the
    // selection, else the control alone is selected.
    void SelectControl(QWidget* control, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void SelectAllControls();
    void DeselectAll();
    // Asks, then frees the selected controls (one undoable step).
    void DeleteSelectedControls();
    // Selects the controls with these names (after an undo or redo).
    void SelectNamed(const QStringList& names);

    bool IsModified() const { return m_modified || !m_undo.isClean(); }
    void SetModified(bool modified);
    bool IsMoving() const { return m_moving; }

    // Alignment and size of two or more selected controls; one undoable step.
    void Align(AlignCommand command);
    // "Naar voor brengen" (true) or "Naar achter brengen": each selected control, in selection
    // order, to the front or the back of the card; one undoable step.
    void ChangeStacking(bool toFront);
    // The card's controls stacked in this order of names, from the back to the front.
    void SetStacking(const QStringList& names);
    // The arrow keys: the selection moved by one pixel per press, without snapping.
    void NudgeSelection(QPoint distance);

    // The card's controls and the one on top at a point of the panel (skipping kinds 0 and the
    // kinds a click does not select, invisible and disabled controls, and shapes when asked).
    QList<QWidget*> CardControls() const;
    QWidget* ControlAt(const QPoint& panelPoint, bool skipShapes) const;
    bool IsShape(const QWidget* control) const;

    // A control record made into a control of the card in design mode.
    QWidget* CreateDesignControl(const CardControl& control);
    // New bounds for a control: its frame follows, the card grows to hold it.
    void PlaceControl(QWidget* control, const QRect& bounds);
    // The glass and the frames back over the card's controls.
    void RaiseOverlays();
    // Frees controls by name together with their frames.
    void FreeControls(const QStringList& names);

    // Builds the control a drop makes at x, y of the card (with its caption label where it
    // takes one), as one undoable step; Shift puts the caption above. The names of the
    // controls made; none for a column that cannot be placed or a file that is no picture.
    QStringList DropOnCard(const DropSource& source, const QPoint& at, bool shift);
    // A drag over the cover of the card, and its drop there (at the event's point, Shift as held
    // at the drop); false when the drag carries nothing the card takes.
    bool AcceptsDrag(const QMimeData* data) const;
    bool HandleDrop(QDropEvent* event);
    // The next press on the card places this source there instead of selecting (Esc gives up).
    void ArmPlacement(const DropSource& source);
    bool PlacementArmed() const { return m_placing.has_value(); }
    void CancelPlacement();

    // "Tabvolgorde": the dialog over the card's tab controls; confirmed, every listed control has
    // a tab stop in the list's order (one undoable step). run shows the dialog (exec by default).
    bool EditTabOrder(const std::function<bool(TdlTaborder&)>& run = {});
    // The card's tab chain set to these controls, by name, in this order.
    void SetTabChain(const QStringList& names);

    // The saving and the menu commands; each false when the user gave up or a write failed.
    bool StoreDesign(const QString& screenName);
    // A double click on the heading "VELDEN": the layout template only.
    bool WriteLayoutTemplateOnly();
    bool AskSaveDesign(bool keepCard);
    bool Save();
    bool SaveAs();
    bool NewScreen();
    bool OpenScreen();
    bool DeleteScreen();
    // The screen file of a name in the administration folder.
    QString ScreenFile(const QString& screenName) const;
    QStringList ScreenNames() const;

    // What the frames report.
    bool BeginMove(TDdhSizerControl* frame, const QPoint& globalPos);
    bool BeginResize(TDdhSizerControl* frame, SizerHit handle, const QPoint& globalPos);
    void DragTo(const QPoint& globalPos);
    void EndDrag();
    void PressThroughFrame(TDdhSizerControl* frame, const QPoint& panelPoint, Qt::KeyboardModifiers modifiers);
    // A press on a frame, on a handle or inside: a handle resizes, Ctrl deselects, Shift or a
    // shape passes the press on, else the selection moves. True when a drag began.
    bool PressFrame(TDdhSizerControl* frame, const QPoint& panelPoint, const QPoint& globalPos,
                    Qt::KeyboardModifiers modifiers);
    // The frame on top at a point of the panel.
    TDdhSizerControl* FrameAt(const QPoint& panelPoint) const;
    bool HandleKey(QKeyEvent* event);

    // What the glass over the card reports.
    // A plain press on a control selects it and starts moving it at once.
    void PanelPressed(const QPoint& panelPoint, const QPoint& globalPos, Qt::KeyboardModifiers modifiers);
    void PanelMoved(const QPoint& panelPoint, const QPoint& globalPos);
    void PanelReleased(const QPoint& panelPoint);
    bool BandActive() const { return m_bandStart.x() != kNoBand; }

Q_SIGNALS:
    // The selection or the primary control changed: the property panel shows the primary.
    void SelectionChanged();
    // A placement was armed or ended (the card's cursor shows it).
    void PlacementChanged(bool armed);

private:
    static constexpr int kNoBand = -10000;

    // A frame for the control; primary (with the focus) unless several are added at once.
    TDdhSizerControl* AddFrame(QWidget* control, bool primary = true);
    void RemoveFrame(TDdhSizerControl* frame);
    void RemoveAllFrames();
    void MakePrimary(TDdhSizerControl* frame);
    void WriteTemplate(bool* ok);
    // The card again from a stored screen, which becomes the one the designer works on.
    void ReloadScreen(const QString& screenName);
    bool WriteScreen(const QString& screenName);

    QPointer<QWidget> m_panel;
    CardDesignTarget m_target;
    QString m_loadedScreen;   // the one loaded last: a discard goes back to it
    QUndoStack m_undo;
    QList<QPointer<TDdhSizerControl>> m_frames;
    QPointer<QWidget> m_primaryControl;
    QPointer<QWidget> m_glass;
    QRubberBand* m_band = nullptr;
    bool m_modified = false;
    bool m_moving = false;
    bool m_addingByBand = false;
    QPoint m_bandStart{kNoBand, 0};
    QPoint m_bandEnd;

    // The drag in progress: the controls and where they started.
    struct DragItem
    {
        QPointer<QWidget> control;
        QRect start;
        int margin = 0;
    };
    QList<DragItem> m_drag;
    QList<QPointer<TDdhSizerControl>> m_hiddenFrames;   // the group's other frames while it moves
    std::optional<DropSource> m_placing;
    SizerHit m_dragHandle = SizerHit::Client;
    QPoint m_dragOrigin;
};
