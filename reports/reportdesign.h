#pragma once

#include "reports/reporttemplate.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUndoStack>

#include <functional>

// Editing a report template, window-free: the designer changes the very template the engine
// prints. Every edit is one undo command holding the template before and after it (unchanged
// bands and elements stay shared), so undo and redo are plain assignments.

// A band as the designer shows it, in print order: a band of the template's list, or the
// header or footer of one of its groups.
struct BandSlot
{
    int band = -1;   // index into ReportTemplate::bands, or -1 for a group band
    int group = -1;  // index into ReportTemplate::groups
    bool groupFooter = false;
    bool operator==(const BandSlot&) const = default;
};
// The bands top to bottom as printed: title, page and column header, group headers (outermost
// first), detail, group footers (innermost first), page footer, summary.
QList<BandSlot> BandSlots(const ReportTemplate& report);
const ReportBand& BandAt(const ReportTemplate& report, const BandSlot& slot);
ReportBand& BandAt(ReportTemplate& report, const BandSlot& slot);

// An element: the position of its band in BandSlots and its index in the band.
struct ElementRef
{
    int slot = -1;
    int element = -1;
    bool operator==(const ElementRef&) const = default;
    auto operator<=>(const ElementRef&) const = default;
};

// What the band dialog edits. The expression is a group band's (its group's), else unused.
struct BandOptions
{
    QString name;
    bool stretch = false;
    bool newPage = false;
    QString expression;
    bool operator==(const BandOptions&) const = default;
};

// The width a band's elements may use: a label on a label sheet, a column for the detail and
// group bands of a report in columns, the space between the margins otherwise.
int BandWidth(const ReportTemplate& report, const BandSlot& slot);

// The nearest multiple of grid (grid 0 or less: the value itself).
int SnapToGrid(int value, int grid);
// The rectangle moved (and, when larger than the band, shrunk) so it lies within a band of
// the size: an element dragged outside its band snaps back into it.
QRect KeepInBand(const QRect& rect, const QSize& band);

// Elements on the clipboard: a small template holding them in one band.
QByteArray ElementsToClipboard(const QList<ReportElement>& elements);
QList<ReportElement> ElementsFromClipboard(const QByteArray& data);

constexpr int DefaultDesignGrid = 4;  // units
constexpr int MinimumElementSize = 4; // units, width and height

class ReportDesign : public QObject
{
    Q_OBJECT

public:
    explicit ReportDesign(QObject* parent = nullptr);

    const ReportTemplate& Template() const { return m_report; }
    // A new template to edit: history cleared, nothing changed.
    void Reset(const ReportTemplate& report);
    QUndoStack* UndoStack() { return &m_undo; }
    // Changed since Reset or MarkSaved.
    bool IsModified() const { return !m_undo.isClean(); }
    void MarkSaved() { m_undo.setClean(); }

    int Grid() const { return m_grid; }
    void SetGrid(int units) { m_grid = units; }

    QList<BandSlot> Slots() const { return BandSlots(m_report); }
    bool IsValid(const ElementRef& ref) const;
    const ReportElement& Element(const ElementRef& ref) const;
    QSize BandSize(int slot) const;

    // Each edit below is one undo step; one that changes nothing adds none. Positions are
    // snapped to the grid (when snap) and kept within the band.
    ElementRef AddElement(int slot, ReportElement element);
    void SetElementRect(const ElementRef& ref, const QRect& rect, bool snap = true);
    // Moves every element by delta (arrow keys: by one grid step or one unit).
    void MoveElements(const QList<ElementRef>& refs, const QPoint& delta);
    // Makes every element larger by delta (Shift and the arrow keys), never below the minimum.
    void ResizeElements(const QList<ElementRef>& refs, const QSize& delta);
    // A property change: the element as it is to become (its rectangle kept within its band).
    void ChangeElement(const ElementRef& ref, const ReportElement& changed);
    // The same change to every element, as one step (the property panel on a multiple selection).
    void ChangeElements(const QList<ElementRef>& refs, const std::function<void(ReportElement&)>& change);
    void RemoveElements(const QList<ElementRef>& refs);
    QList<ReportElement> CopyElements(const QList<ElementRef>& refs) const;
    // The elements added to the band as one step, a grid step lower and to the right when the
    // same place is taken; a name the template already uses is cleared. The new elements.
    QList<ElementRef> PasteElements(int slot, const QList<ReportElement>& elements);
    // The elements taken into the band of slot, each moved by delta from where it was (kept
    // within the new band), as one step; where they are now.
    QList<ElementRef> MoveElementsToBand(const QList<ElementRef>& refs, int slot, const QPoint& delta);

    // A band of a kind the template lacks (never a group band); its slot, -1 when it has one.
    int AddBand(BandKind kind, int height);
    // A group band removed; a group left with neither header nor footer goes with it.
    void RemoveBand(int slot);
    // A group around the rows sharing the expression's value, innermost, with a header and a
    // footer band; the header's slot.
    int AddGroup(const QString& expression, int height);
    BandOptions Options(int slot) const;
    void SetOptions(int slot, const BandOptions& options);
    // Never lower than its lowest element.
    void SetBandHeight(int slot, int height);
    void SetPage(const ReportPage& page);
    void SetLabelSheet(const LabelSheet& sheet);

    // One step replacing the whole template (what a command of its own does not cover).
    void ReplaceTemplate(const ReportTemplate& report, const QString& text);

Q_SIGNALS:
    // After every edit, undo and redo.
    void changed();

private:
    friend class TemplateChange;
    void Apply(const ReportTemplate& report);
    // Pushes the step when after differs from the template.
    bool Commit(const ReportTemplate& after, const QString& text);
    QRect Placed(const ReportTemplate& report, int slot, QRect rect, bool snap) const;

    ReportTemplate m_report;
    QUndoStack m_undo;
    int m_grid = DefaultDesignGrid;
};

// The band kind's name as the designer shows it (Dutch, untranslated).
QString BandKindCaption(BandKind kind);
