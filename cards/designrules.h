#pragma once

#include "cards/cardcontrol.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

// The card designer's rules that need no window: which kinds each editor acts on, the tab order
// dialog's list, where a dropped control goes and which screen names may become files.

// What a click and the rubber band do to a control in design mode.
bool IsSelectableKind(int kind);           // a click selects it (list fields: on focus)
bool IsListFieldKind(int kind);            // 13, 14, 1013
bool LosesBindingWhileDesigning(int kind); // no data shown while designing
// The caption editor: check boxes, labels and buttons (4, 7, 200-1000).
bool HasEditableCaption(int kind);
// The font name and size editors.
bool TakesFontName(int kind);
// The bold, italic and underline buttons.
bool TakesFontStyle(int kind);
// The font colour from the colour button.
bool TakesFontColor(int kind);
// Edits whose case mode, background, focus colour, 3-D look and border the panel changes.
bool IsPlainEditKind(int kind);

// What the property panel shows for one framed control of a kind.
enum class FontEditors
{
    Shown,      // enabled, showing the control's font
    Disabled,
    Unchanged,  // keep their last state
};
struct PropertyView
{
    bool treeMark = false;       // the column's node in the field tree is marked
    FontEditors font = FontEditors::Unchanged;
    bool caseMode = false;       // the case list in the caption edit's place
    bool border = false;         // the border box enabled
    bool caption = false;        // the caption edit
    bool stretch = false;        // the stretch box shown
    bool shape = false;          // the shape panel shown
};
PropertyView PropertyViewOf(int kind);
// The font size chosen in the size list: the item as a number, 10 when it is none.
int FontSizeOfItem(const QString& item);

// The tab order dialog lists these kinds.
bool IsTabOrderKind(int kind);
// The controls the dialog lists (indexes into controls), in the card's current tab order; the
// list pairs each entry with its own control, so two controls showing the same name both keep a
// place.
QList<int> TabOrderEntries(const QList<CardControl>& controls);
// Moves the entry at from to before position to (to == size: the end); the entry's new place.
int MoveTabEntry(QList<int>* entries, int from, int to);
// The confirmed list: each listed control gets its place in it as its tab order.
void ApplyTabOrder(QList<CardControl>* controls, const QList<int>& entries);

// Where a control dropped at x, y of the card goes, with the caption label built for it.
struct DropPlacement
{
    bool withCaption = false;   // a caption label goes with it
    QPoint captionAt;           // the label's top left
    bool smallBoldCaption = false;
    QPoint controlAt;
    int width = 0;              // 0: the control's own width
};
// captionSize: the size of the label built for the caption (only read when one goes with it).
DropPlacement PlaceDrop(int kind, const QString& className, int x, int y, bool shift, const QSize& captionSize);

// Why a name cannot be a screen's name, translated; empty when it can. existing: the names of
// the module's screens (case ignored).
QString ScreenNameRefusal(const QString& name, const QStringList& existing);
