#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>

// The designer's selection frame, window-free: its handles and what they answer, the left
// snap, moving a group, resizing, widening the card and the rubber band. The frame widget only
// applies what these compute.

// What a point of the frame answers, as the window system's hit codes: the handles keep these
// numbers as their names.
enum class SizerHit
{
    Client = 1,
    Left = 10,
    Right = 11,
    Top = 12,
    TopLeft = 13,
    TopRight = 14,
    Bottom = 15,
    BottomLeft = 16,
    BottomRight = 17,
};

struct SizerHandle
{
    QRect rect;   // in frame coordinates
    SizerHit hit;
};

// The room between a control and its frame: 4, none around a label.
constexpr int kSizerMargin = 4;
int SizerMargin(bool isLabel);

// The frame of a control: its bounds grown by the margin on every side; and back.
QRect FrameRect(const QRect& control, int margin);
QRect ControlRectOfFrame(const QRect& frame, int margin);

// The 8 handles of a frame of that size, 5 pixels square: corners at the corners, the middles
// at half the width or height (remainder dropped) less 3.
std::array<SizerHandle, 8> SizerHandles(const QSize& frameSize);
// The handle under a point of the frame, else Client.
SizerHit SizerHitAt(const QSize& frameSize, const QPoint& point);

// The left snap of a moved control: a left beyond twice the margin that is no multiple of 8 goes
// down to the multiple of 8 below it.
int SnappedLeft(int left, int margin);

// A control being moved: its start bounds, margin (see SizerMargin).
struct MovedControl
{
    QRect start;
    int margin = kSizerMargin;
};

// Where a dragged group lands: every control moved by the same distance from where the drag
// started, each left snapped on its own. The distance is cut so that no control passes a left
// or top of 0; the group keeps its shape.
QList<QRect> MovedGroup(const QList<MovedControl>& controls, QPoint distance);

// The smallest width and height a resize leaves a control.
constexpr int kMinControlExtent = 4;

// A control resized by dragging one handle of its frame by a distance: the edges that handle
// holds follow, without snapping; it stops at kMinControlExtent and at a left or top of 0.
QRect ResizedControl(const QRect& start, SizerHit handle, QPoint distance);

// The card panel grown so that a control's right and bottom edges fit in it.
QSize WidenedPanel(const QSize& panel, const QRect& control);

// The rubber band between its start and end (either corner first).
QRect BandRect(const QPoint& start, const QPoint& end);
// Only a band more than 5 pixels wide or high selects.
bool BandSelects(const QPoint& start, const QPoint& end);
// Whether a control touches or overlaps the band.
bool BandTouches(const QPoint& start, const QPoint& end, const QRect& control);

// Alignment and size of a selection of two or more controls.
enum class AlignCommand
{
    Left,          // every left := the smallest left, then snapped
    Right,         // every right edge := the largest right edge, exactly
    Top,           // every top := the smallest top (lefts pass the snap)
    Bottom,        // every bottom edge := the largest bottom edge (lefts pass the snap)
    ToWidest,      // every width := the largest width
    ToNarrowest,   // every width := the smallest width
};
QList<QRect> AlignedControls(const QList<MovedControl>& controls, AlignCommand command);

// The selection moved by the arrow keys: every control by the same distance, without snapping,
// cut so that none passes a left or top of 0.
QList<QRect> NudgedGroup(const QList<QRect>& controls, QPoint distance);
