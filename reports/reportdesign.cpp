/*
 * Edits a report template for the designer with undo. Each change copies the current template,
 * alters the copy and hands it to Commit, which pushes a TemplateChange holding both whole
 * templates; its redo and undo set the template through Apply, which emits changed. Bands are
 * addressed by slot, a position in the print order that BandSlots builds from the template's bands
 * and its groups' header and footer bands. Elements are addressed by a slot and an index in that
 * band. Placed fits each placed element to its band, optionally snapping it to the grid first, and
 * Reset starts a new template with an empty undo history.
 */
#include "reports/reportdesign.h"

#include "reports/templatexml.h"

#include "foundation/translate.h"

#include <QSet>
#include <QUndoCommand>

#include <algorithm>

// One edit: the template before and after it.
class TemplateChange : public QUndoCommand
{
public:
    // Both templates are whole copies, so undo and redo restore the template exactly without
    // replaying the edit; the text names the step on the undo stack.
    TemplateChange(ReportDesign* design, ReportTemplate before, ReportTemplate after, const QString& text)
        : QUndoCommand(text), m_design(design), m_before(std::move(before)), m_after(std::move(after))
    {
    }
    // Runs when the command is pushed as well as on redo, so pushing a change is what applies it.
    void redo() override { m_design->Apply(m_after); }
    void undo() override { m_design->Apply(m_before); }

private:
    ReportDesign* m_design;
    ReportTemplate m_before;
    ReportTemplate m_after;
};

namespace {

// Where a band kind prints relative to the groups: before their headers, between, after.
int PrintRank(BandKind kind)
{
    // Ranks 0 to 2 print before all group headers, 3 to 5 between the group headers and footers,
    // and 6 to 7 after the footers; BandSlots depends on these ranges.
    switch (kind) {
    case BandKind::Title: return 0;
    case BandKind::PageHeader: return 1;
    case BandKind::ColumnHeader: return 2;
    case BandKind::GroupHeader: return 3;
    case BandKind::Detail: return 4;
    case BandKind::GroupFooter: return 5;
    case BandKind::PageFooter: return 6;
    case BandKind::Summary: return 7;
    }
    // A kind outside the switch is ranked with the detail band.
    return 4;
}

// The kinds repeated in each column of a multi-column page, which BandWidth narrows to one
// column's share.
bool IsInColumns(BandKind kind)
{
    return kind == BandKind::Detail || kind == BandKind::GroupHeader || kind == BandKind::GroupFooter;
}

// The first unit below the lowest element, because QRect::bottom is top + height - 1: top 10 and
// height 20 give 30. An empty band gives 0.
int LowestBottom(const ReportBand& band)
{
    int bottom = 0;
    for (const ReportElement& element : band.elements)
        bottom = std::max(bottom, element.rect.bottom() + 1);
    return bottom;
}

} // namespace

// Within a rank, bands keep their list order. Group headers follow in group order and footers in
// reverse, so they nest: bands Title, Detail, PageFooter with groups G1 and G2, each with header
// and footer, give Title, G1 header, G2 header, Detail, G2 footer, G1 footer, PageFooter. A
// group's missing header or footer takes no slot.
QList<BandSlot> BandSlots(const ReportTemplate& report)
{
    QList<BandSlot> places;
    const auto bandsOfRank = [&](int low, int high) {
        for (int rank = low; rank <= high; ++rank) {
            for (int i = 0; i < report.bands.size(); ++i) {
                if (PrintRank(report.bands.at(i).kind) == rank)
                    places.append(BandSlot{i, -1, false});
            }
        }
    };
    bandsOfRank(0, 2);
    for (int g = 0; g < report.groups.size(); ++g) {
        if (report.groups.at(g).header)
            places.append(BandSlot{-1, g, false});
    }
    bandsOfRank(3, 5);
    for (int g = int(report.groups.size()) - 1; g >= 0; --g) {
        if (report.groups.at(g).footer)
            places.append(BandSlot{-1, g, true});
    }
    bandsOfRank(6, 7);
    return places;
}

// A slot with band >= 0 indexes the template's bands; otherwise group indexes a group whose header
// or footer must exist. The slot must come from BandSlots of this same template.
const ReportBand& BandAt(const ReportTemplate& report, const BandSlot& slot)
{
    if (slot.band >= 0)
        return report.bands.at(slot.band);
    const ReportGroup& group = report.groups.at(slot.group);
    return slot.groupFooter ? *group.footer : *group.header;
}

ReportBand& BandAt(ReportTemplate& report, const BandSlot& slot)
{
    if (slot.band >= 0)
        return report.bands[slot.band];
    ReportGroup& group = report.groups[slot.group];
    return slot.groupFooter ? *group.footer : *group.header;
}

// On a label sheet, the detail band gets the label's width. Otherwise it is the width between the
// margins, not below 0; with several columns, detail and group bands get one column after the
// gaps. Content 1800, 3 columns and gap 60 give (1800 - 120) / 3 = 560.
int BandWidth(const ReportTemplate& report, const BandSlot& slot)
{
    const BandKind kind = BandAt(report, slot).kind;
    const ReportPage& page = report.page;
    if (kind == BandKind::Detail && report.labels.isLabels() && report.labels.labelWidth > 0)
        return report.labels.labelWidth;
    const int content = std::max(0, page.printedWidth() - page.leftMargin - page.rightMargin);
    const int columns = std::max(1, page.columns);
    if (columns > 1 && IsInColumns(kind))
        return std::max(0, (content - (columns - 1) * page.columnGap) / columns);
    return content;
}

// Rounds to the nearest multiple, with halves going up; down is the lower multiple, also for
// negatives. With grid 8: 13 and 12 give 16, 11 gives 8, and -3 gives 0 (down -8, remainder 5). A
// grid of 0 or less leaves the value.
int SnapToGrid(int value, int grid)
{
    if (grid <= 0)
        return value;
    const int down = value >= 0 ? value / grid * grid : -((-value + grid - 1) / grid * grid);
    return value - down >= grid - (value - down) ? down + grid : down;
}

// The size is fitted first, at least 1 and at most the band, and then the position, so the whole
// rectangle lies in the band. In a 500x100 band, rect (480, 90, 50, 30) becomes (450, 70, 50, 30).
QRect KeepInBand(const QRect& rect, const QSize& band)
{
    QRect kept = rect;
    kept.setWidth(std::clamp(rect.width(), 1, std::max(1, band.width())));
    kept.setHeight(std::clamp(rect.height(), 1, std::max(1, band.height())));
    kept.moveLeft(std::clamp(rect.left(), 0, std::max(0, band.width() - kept.width())));
    kept.moveTop(std::clamp(rect.top(), 0, std::max(0, band.height() - kept.height())));
    return kept;
}

// The elements go into a throwaway template as one detail band of height 0, so the clipboard uses
// the template file format.
QByteArray ElementsToClipboard(const QList<ReportElement>& elements)
{
    ReportTemplate holder;
    holder.bands.append(MakeBand(BandKind::Detail, 0, elements));
    return ReportTemplateXml(holder);
}

// Anything that is not a template with exactly one band gives no elements, so foreign clipboard
// data pastes nothing.
QList<ReportElement> ElementsFromClipboard(const QByteArray& data)
{
    const TemplateReadResult read = ParseReportTemplate(data, QString());
    if (!read.ok || read.report.bands.size() != 1)
        return {};
    return read.report.bands.first().elements;
}

ReportDesign::ReportDesign(QObject* parent) : QObject(parent) {}

// The undo history is cleared first, because its commands hold templates of the previous design.
void ReportDesign::Reset(const ReportTemplate& report)
{
    m_undo.clear();
    m_report = report;
    Q_EMIT changed();
}

// Sets the template without an undo entry; TemplateChange uses it for both directions.
void ReportDesign::Apply(const ReportTemplate& report)
{
    m_report = report;
    Q_EMIT changed();
}

// An edit that leaves the template equal records nothing and returns false. Otherwise pushing the
// TemplateChange runs its redo, so m_report is `after` once Commit returns; AddBand and AddGroup
// rely on this to find their new slot.
bool ReportDesign::Commit(const ReportTemplate& after, const QString& text)
{
    if (after == m_report)
        return false;
    m_undo.push(new TemplateChange(this, m_report, after, Translate(text)));
    return true;
}

// The whole template is replaced as one undoable step.
void ReportDesign::ReplaceTemplate(const ReportTemplate& report, const QString& text)
{
    Commit(report, text);
}

// Slot and element index must lie within the current template; the element methods skip or refuse
// refs that fail this test.
bool ReportDesign::IsValid(const ElementRef& ref) const
{
    const QList<BandSlot> places = Slots();
    return ref.slot >= 0 && ref.slot < places.size() && ref.element >= 0
           && ref.element < BandAt(m_report, places.at(ref.slot)).elements.size();
}

// There is no check here, so the ref must pass IsValid.
const ReportElement& ReportDesign::Element(const ElementRef& ref) const
{
    return BandAt(m_report, Slots().at(ref.slot)).elements.at(ref.element);
}

QSize ReportDesign::BandSize(int slot) const
{
    const BandSlot place = Slots().at(slot);
    return QSize(BandWidth(m_report, place), BandAt(m_report, place).height);
}

// Works on the template being edited, so the slot is looked up there. Snapping rounds position and
// size to m_grid and keeps each side at least MinimumElementSize; KeepInBand may still shrink it
// into a smaller band.
QRect ReportDesign::Placed(const ReportTemplate& report, int slot, QRect rect, bool snap) const
{
    if (snap) {
        rect.moveTo(SnapToGrid(rect.left(), m_grid), SnapToGrid(rect.top(), m_grid));
        rect.setSize(QSize(std::max(MinimumElementSize, SnapToGrid(rect.width(), m_grid)),
                           std::max(MinimumElementSize, SnapToGrid(rect.height(), m_grid))));
    }
    const BandSlot place = BandSlots(report).at(slot);
    return KeepInBand(rect, QSize(BandWidth(report, place), BandAt(report, place).height));
}

// A slot out of range returns an empty ref and changes nothing. Otherwise the returned ref points
// to the new element, the last in its band.
ElementRef ReportDesign::AddElement(int slot, ReportElement element)
{
    if (slot < 0 || slot >= Slots().size())
        return {};
    ReportTemplate after = m_report;
    element.rect = Placed(after, slot, element.rect, true);
    ReportBand& band = BandAt(after, BandSlots(after).at(slot));
    band.elements.append(element);
    const ElementRef ref{slot, int(band.elements.size()) - 1};
    Commit(after, NL("Element toevoegen"));
    return ref;
}

// Invalid refs are ignored; snap decides whether the new rectangle is rounded to the grid.
void ReportDesign::SetElementRect(const ElementRef& ref, const QRect& rect, bool snap)
{
    if (!IsValid(ref))
        return;
    ReportTemplate after = m_report;
    BandAt(after, BandSlots(after).at(ref.slot)).elements[ref.element].rect = Placed(after, ref.slot, rect, snap);
    Commit(after, NL("Element verplaatsen"));
}

// Each element is kept in its band on its own, so an element at an edge stops while the others
// still move. Invalid refs are skipped, and the whole move is one undo step.
void ReportDesign::MoveElements(const QList<ElementRef>& refs, const QPoint& delta)
{
    ReportTemplate after = m_report;
    const QList<BandSlot> places = BandSlots(after);
    for (const ElementRef& ref : refs) {
        if (!IsValid(ref))
            continue;
        ReportElement& element = BandAt(after, places.at(ref.slot)).elements[ref.element];
        element.rect = Placed(after, ref.slot, element.rect.translated(delta), false);
    }
    Commit(after, NL("Element verplaatsen"));
}

// The delta is added to each size, which stays at least MinimumElementSize each way before the
// band limits it.
void ReportDesign::ResizeElements(const QList<ElementRef>& refs, const QSize& delta)
{
    ReportTemplate after = m_report;
    const QList<BandSlot> places = BandSlots(after);
    for (const ElementRef& ref : refs) {
        if (!IsValid(ref))
            continue;
        ReportElement& element = BandAt(after, places.at(ref.slot)).elements[ref.element];
        QRect rect = element.rect;
        rect.setSize((rect.size() + delta).expandedTo(QSize(MinimumElementSize, MinimumElementSize)));
        element.rect = Placed(after, ref.slot, rect, false);
    }
    Commit(after, NL("Element vergroten"));
}

// The changed element replaces the old one entirely, with its rectangle refitted to the band.
void ReportDesign::ChangeElement(const ElementRef& ref, const ReportElement& changed)
{
    if (!IsValid(ref))
        return;
    ReportTemplate after = m_report;
    ReportElement element = changed;
    element.rect = Placed(after, ref.slot, element.rect, false);
    BandAt(after, BandSlots(after).at(ref.slot)).elements[ref.element] = element;
    Commit(after, NL("Eigenschap wijzigen"));
}

// The callback edits each valid element in the copy, and any rectangle it changes is fitted to the
// band afterwards. The whole change is one undo step, or none if nothing changed.
void ReportDesign::ChangeElements(const QList<ElementRef>& refs, const std::function<void(ReportElement&)>& change)
{
    ReportTemplate after = m_report;
    const QList<BandSlot> places = BandSlots(after);
    for (const ElementRef& ref : refs) {
        if (!IsValid(ref))
            continue;
        ReportElement& element = BandAt(after, places.at(ref.slot)).elements[ref.element];
        change(element);
        element.rect = Placed(after, ref.slot, element.rect, false);
    }
    Commit(after, NL("Eigenschap wijzigen"));
}

// Invalid and repeated refs are dropped, so no index is removed twice.
void ReportDesign::RemoveElements(const QList<ElementRef>& refs)
{
    QList<ElementRef> sorted;
    for (const ElementRef& ref : refs) {
        if (IsValid(ref) && !sorted.contains(ref))
            sorted.append(ref);
    }
    // From the back, so the indexes still to remove stay right.
    std::sort(sorted.begin(), sorted.end(), [](const ElementRef& a, const ElementRef& b) { return b < a; });
    ReportTemplate after = m_report;
    const QList<BandSlot> places = BandSlots(after);
    for (const ElementRef& ref : sorted)
        BandAt(after, places.at(ref.slot)).elements.removeAt(ref.element);
    Commit(after, NL("Element verwijderen"));
}

QList<ReportElement> ReportDesign::CopyElements(const QList<ElementRef>& refs) const
{
    QList<ReportElement> copied;
    for (const ElementRef& ref : refs) {
        if (IsValid(ref))
            copied.append(Element(ref));
    }
    return copied;
}

// Pasted names that an element of any band already has, ignoring case, are cleared. A pasted
// rectangle equal to one already in the band moves one grid step (at least 1) right and down, at
// most 64 times, since fitting at the band's edge can keep it on a taken place. Elements pasted
// earlier count as taken for later ones.
QList<ElementRef> ReportDesign::PasteElements(int slot, const QList<ReportElement>& elements)
{
    if (slot < 0 || slot >= Slots().size() || elements.isEmpty())
        return {};
    ReportTemplate after = m_report;
    QSet<QString> names;
    for (const BandSlot& place : BandSlots(after)) {
        for (const ReportElement& element : BandAt(after, place).elements)
            names.insert(element.name.toLower());
    }
    ReportBand& band = BandAt(after, BandSlots(after).at(slot));
    const auto taken = [&band](const QRect& rect) {
        return std::any_of(band.elements.cbegin(), band.elements.cend(),
                           [&rect](const ReportElement& element) { return element.rect == rect; });
    };
    QList<ElementRef> added;
    for (ReportElement element : elements) {
        if (!element.name.isEmpty() && names.contains(element.name.toLower()))
            element.name.clear();
        const int step = std::max(1, m_grid);
        QRect rect = Placed(after, slot, element.rect, false);
        for (int tries = 0; taken(rect) && tries < 64; ++tries)
            rect = Placed(after, slot, rect.translated(step, step), false);
        element.rect = rect;
        band.elements.append(element);
        added.append(ElementRef{slot, int(band.elements.size()) - 1});
    }
    Commit(after, NL("Plakken"));
    return added;
}

// Elements keep their order: they are collected in ascending ref order, removed from the back,
// then appended to the target, shifted by delta and fitted to it. Removing elements leaves the
// slots unchanged, so places stays valid. The returned refs point into the target, even when it
// was also a source.
QList<ElementRef> ReportDesign::MoveElementsToBand(const QList<ElementRef>& refs, int slot, const QPoint& delta)
{
    if (slot < 0 || slot >= Slots().size())
        return {};
    QList<ElementRef> sorted;
    for (const ElementRef& ref : refs) {
        if (IsValid(ref) && !sorted.contains(ref))
            sorted.append(ref);
    }
    if (sorted.isEmpty())
        return {};
    std::sort(sorted.begin(), sorted.end());
    ReportTemplate after = m_report;
    const QList<BandSlot> places = BandSlots(after);
    QList<ReportElement> moving;
    for (const ElementRef& ref : sorted)
        moving.append(BandAt(after, places.at(ref.slot)).elements.at(ref.element));
    // From the back, so the indexes still to take stay right.
    for (auto it = sorted.crbegin(); it != sorted.crend(); ++it)
        BandAt(after, places.at(it->slot)).elements.removeAt(it->element);
    ReportBand& target = BandAt(after, places.at(slot));
    QList<ElementRef> moved;
    for (ReportElement element : moving) {
        element.rect = Placed(after, slot, element.rect.translated(delta), false);
        target.elements.append(element);
        moved.append(ElementRef{slot, int(target.elements.size()) - 1});
    }
    Commit(after, NL("Element verplaatsen"));
    return moved;
}

// Group bands are added only through AddGroup, and each other kind at most once. After the commit
// the new band is last in the list, so its slot is searched in the new order; a refused band gives
// -1.
int ReportDesign::AddBand(BandKind kind, int height)
{
    if (kind == BandKind::GroupHeader || kind == BandKind::GroupFooter || m_report.band(kind))
        return -1;
    ReportTemplate after = m_report;
    after.bands.append(MakeBand(kind, std::max(MinimumElementSize, height), {}));
    Commit(after, NL("Band toevoegen"));
    const QList<BandSlot> places = Slots();
    for (int i = 0; i < places.size(); ++i) {
        if (places.at(i).band == int(m_report.bands.size()) - 1)
            return i;
    }
    return -1;
}

// Removing a group's last remaining band removes the group too, since a group without header and
// footer would have no slot.
void ReportDesign::RemoveBand(int slot)
{
    const QList<BandSlot> places = Slots();
    if (slot < 0 || slot >= places.size())
        return;
    ReportTemplate after = m_report;
    const BandSlot place = places.at(slot);
    if (place.band >= 0)
        after.bands.removeAt(place.band);
    else if (place.groupFooter)
        after.groups[place.group].footer.reset();
    else
        after.groups[place.group].header.reset();
    if (place.band < 0 && !after.groups.at(place.group).header && !after.groups.at(place.group).footer)
        after.groups.removeAt(place.group);
    Commit(after, NL("Band verwijderen"));
}

// A blank expression adds nothing and returns -1.
int ReportDesign::AddGroup(const QString& expression, int height)
{
    if (expression.trimmed().isEmpty())
        return -1;
    ReportTemplate after = m_report;
    ReportGroup group;
    // A name the template does not use yet, so the engine can tell the groups apart.
    QSet<QString> names;
    for (const ReportGroup& existing : after.groups)
        names.insert(existing.name.toLower());
    // Names compare without case: with groups Group1 and Group3, counting starts at 3, finds it
    // taken, and gives Group4.
    int number = int(after.groups.size()) + 1;
    while (names.contains(QStringLiteral("group%1").arg(number)))
        ++number;
    group.name = QStringLiteral("Group%1").arg(number);
    group.expression = expression.trimmed();
    const int bandHeight = std::max(MinimumElementSize, height);
    group.header = MakeBand(BandKind::GroupHeader, bandHeight, {});
    group.footer = MakeBand(BandKind::GroupFooter, bandHeight, {});
    after.groups.append(group);
    Commit(after, NL("Groep toevoegen"));
    const QList<BandSlot> places = Slots();
    // Returns the slot of the new group's header.
    return int(places.indexOf(BandSlot{-1, int(m_report.groups.size()) - 1, false}));
}

// An invalid slot gives default options; only group bands carry an expression.
BandOptions ReportDesign::Options(int slot) const
{
    const QList<BandSlot> places = Slots();
    if (slot < 0 || slot >= places.size())
        return {};
    const ReportBand& band = BandAt(m_report, places.at(slot));
    BandOptions options{band.name, band.stretch, band.newPagePerRecord, QString()};
    if (places.at(slot).band < 0)
        options.expression = m_report.groups.at(places.at(slot).group).expression;
    return options;
}

void ReportDesign::SetOptions(int slot, const BandOptions& options)
{
    const QList<BandSlot> places = Slots();
    if (slot < 0 || slot >= places.size())
        return;
    ReportTemplate after = m_report;
    const BandSlot place = places.at(slot);
    ReportBand& band = BandAt(after, place);
    band.name = options.name.trimmed();
    band.stretch = options.stretch;
    band.newPagePerRecord = options.newPage;
    // A group without an expression would group nothing: the old one stays.
    if (place.band < 0 && !options.expression.trimmed().isEmpty())
        after.groups[place.group].expression = options.expression.trimmed();
    Commit(after, NL("Band eigenschappen"));
}

// The height never goes below the band's lowest element or MinimumElementSize, so resizing cannot
// cut elements off. Elements reaching 30 and a request of 20 give 30 when MinimumElementSize is
// smaller.
void ReportDesign::SetBandHeight(int slot, int height)
{
    const QList<BandSlot> places = Slots();
    if (slot < 0 || slot >= places.size())
        return;
    ReportTemplate after = m_report;
    ReportBand& band = BandAt(after, places.at(slot));
    band.height = std::max({MinimumElementSize, LowestBottom(band), height});
    Commit(after, NL("Band vergroten"));
}

// The page settings are one undoable step, and BandWidth derives every band's width from them.
void ReportDesign::SetPage(const ReportPage& page)
{
    ReportTemplate after = m_report;
    after.page = page;
    Commit(after, NL("Pagina instellen"));
}

// When the sheet describes labels with a positive label width, that width becomes the detail
// band's width in BandWidth.
void ReportDesign::SetLabelSheet(const LabelSheet& sheet)
{
    ReportTemplate after = m_report;
    after.labels = sheet;
    Commit(after, NL("Etiketten instellen"));
}

// Captions of the band kinds go through NL, like the undo texts; a kind outside the switch gives
// an empty caption.
QString BandKindCaption(BandKind kind)
{
    switch (kind) {
    case BandKind::Title: return NL("Titel");
    case BandKind::PageHeader: return NL("Pagina Koptekst");
    case BandKind::ColumnHeader: return NL("Kolomkoptekst");
    case BandKind::GroupHeader: return NL("Groepkoptekst");
    case BandKind::Detail: return NL("Detail");
    case BandKind::GroupFooter: return NL("Groepvoettekst");
    case BandKind::PageFooter: return NL("Pagina Voettekst");
    case BandKind::Summary: return NL("Samenvatting");
    }
    return QString();
}
