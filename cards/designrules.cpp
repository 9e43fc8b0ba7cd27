/*
 * Answers, from a control's kind number alone, which designer editors and dialogs act on it, and
 * holds the window-free steps of the tab order dialog, the drop placement and the screen name
 * check. Each kind test combines exact numbers with inclusive ranges through Between. The tab
 * order functions form one sequence: TabOrderEntries builds a list of control indexes,
 * MoveTabEntry reorders that list in place, and ApplyTabOrder writes each position back as the
 * control's tabOrder. PlaceDrop and ScreenNameRefusal stand alone.
 */
#include "cards/designrules.h"

#include "foundation/translate.h"

#include <algorithm>

namespace {

// Both ends count: Between(200, 200, 1000) and Between(1000, 200, 1000) both hold.
bool Between(int kind, int low, int high)
{
    return kind >= low && kind <= high;
}

bool IsButtonKind(int kind)
{
    return Between(kind, 200, 1000);
}

} // namespace

bool IsListFieldKind(int kind)
{
    return kind == 13 || kind == 14 || kind == 1013;
}

bool IsSelectableKind(int kind)
{
    // Kinds 5, 15-19 and 30-100 are not selectable, and neither is any kind above 1000 other than
    // 1001 and 1013, nor 0 or a negative kind.
    return kind == 1 || kind == 1001 || Between(kind, 2, 4) || Between(kind, 6, 14) || Between(kind, 20, 29)
           || Between(kind, 101, 1000) || kind == 1013;
}

bool LosesBindingWhileDesigning(int kind)
{
    return kind == 1 || kind == 1001 || kind == 2 || kind == 11 || kind == 12 || Between(kind, 20, 29)
           || Between(kind, 101, 199) || IsListFieldKind(kind);
}

bool HasEditableCaption(int kind)
{
    return kind == 4 || kind == kKindLabel || IsButtonKind(kind);
}

bool TakesFontName(int kind)
{
    return kind == 1 || kind == 1001 || kind == 2 || kind == 4 || kind == kKindLabel || Between(kind, 11, 14)
           || Between(kind, 20, 29) || Between(kind, 101, 199) || IsButtonKind(kind) || kind == 1013;
}

bool TakesFontStyle(int kind)
{
    // Here the range runs to 1001, so kind 1001 is covered by the range rather than by its own
    // test as in TakesFontName and TakesFontColor.
    return kind == 1 || kind == 2 || kind == 4 || kind == kKindLabel || Between(kind, 11, 14) || Between(kind, 20, 29)
           || Between(kind, 101, 1001) || kind == 1013;
}

bool TakesFontColor(int kind)
{
    return kind == 1 || kind == 1001 || kind == 2 || kind == 4 || kind == kKindLabel || Between(kind, 11, 14)
           || Between(kind, 20, 29) || Between(kind, 101, 1000) || kind == 1013;
}

bool IsPlainEditKind(int kind)
{
    return kind == 2 || Between(kind, 20, 29) || Between(kind, 101, 199);
}

// The branches are tested in order and the first match wins. A kind that no branch matches returns
// the default view: every box off and font Unchanged, so the font editors keep their last state.
PropertyView PropertyViewOf(int kind)
{
    PropertyView view;
    if (kind == 1 || kind == 1001) {
        view = {.treeMark = true, .font = FontEditors::Shown, .border = true};
    } else if (kind == 2 || Between(kind, 20, 29) || Between(kind, 101, 110)) {
        view = {.treeMark = true, .font = FontEditors::Shown, .caseMode = true, .border = true};
    } else if (kind == 3) {
        view = {.treeMark = true};
    } else if (kind == 4) {
        view = {.treeMark = true, .font = FontEditors::Shown, .caption = true};
    } else if (kind == kKindStoredPicture) {
        view = {.treeMark = true, .font = FontEditors::Disabled, .stretch = true};
    } else if (kind == kKindLabel || IsButtonKind(kind)) {
        view = {.font = FontEditors::Shown, .caption = true};
    } else if (kind == kKindPicture || kind == kKindIcon) {
        view = {.font = FontEditors::Disabled};
    } else if (kind == kKindBevel) {
        view = {.font = FontEditors::Disabled, .shape = true};
    } else if (kind == kKindExternalPicture) {
        view = {.treeMark = true, .font = FontEditors::Disabled, .border = true, .stretch = true};
    } else if (kind == 11 || kind == 12) {
        view = {.treeMark = true, .font = FontEditors::Shown};
    } else if (IsListFieldKind(kind)) {
        view = {.treeMark = true, .font = FontEditors::Shown, .caseMode = true};
    }
    return view;
}

int FontSizeOfItem(const QString& item)
{
    bool ok = false;
    const int size = item.trimmed().toInt(&ok);
    // An empty, non-numeric, zero or negative item gives 10; " 12 " trims to 12.
    return ok && size > 0 ? size : 10;
}

bool IsTabOrderKind(int kind)
{
    return kind == 1 || kind == 1001 || kind == 2 || kind == 4 || kind == 6 || Between(kind, 11, 14)
           || Between(kind, 20, 29) || Between(kind, 101, 199) || kind == 1013;
}

QList<int> TabOrderEntries(const QList<CardControl>& controls)
{
    QList<int> entries;
    for (int i = 0; i < controls.size(); ++i) {
        if (IsTabOrderKind(controls[i].kind))
            entries.append(i);
    }
    // Controls out of the chain (no tab stop) go last, in card order.
    std::stable_sort(entries.begin(), entries.end(), [&](int a, int b) {
        // A negative tabOrder maps to INT_MAX. Because the sort is stable, two controls with the
        // same tabOrder also keep their card order.
        const int ta = controls[a].tabOrder < 0 ? INT_MAX : controls[a].tabOrder;
        const int tb = controls[b].tabOrder < 0 ? INT_MAX : controls[b].tabOrder;
        return ta < tb;
    });
    return entries;
}

int MoveTabEntry(QList<int>* entries, int from, int to)
{
    // An out-of-range from leaves the list untouched and returns from unchanged.
    if (from < 0 || from >= entries->size())
        return from;
    // to may equal size, so an entry can be moved past the last one.
    to = std::clamp(to, 0, int(entries->size()));
    const int entry = entries->takeAt(from);
    // Example: with [a,b,c,d], from 0 and to 3, taking a leaves [b,c,d]. to becomes 2, and the
    // insert gives [b,c,a,d]: a lands just before d, which held position 3. The function returns
    // 2.
    if (to > from)
        --to;   // the entry left a hole before its target
    entries->insert(to, entry);
    return to;
}

void ApplyTabOrder(QList<CardControl>* controls, const QList<int>& entries)
{
    // Every listed kind is first taken out of the chain, so a listed control missing from entries
    // ends with -1 rather than a stale place.
    for (CardControl& control : *controls) {
        if (IsTabOrderKind(control.kind))
            control.tabOrder = -1;
    }
    for (int p = 0; p < entries.size(); ++p) {
        const int index = entries[p];
        // An index that is out of range or not a listed kind is skipped, but p still advances, so
        // the remaining controls keep their list positions and a gap may be left.
        if (index >= 0 && index < controls->size() && IsTabOrderKind((*controls)[index].kind))
            (*controls)[index].tabOrder = p;
    }
}

DropPlacement PlaceDrop(int kind, const QString& className, int x, int y, bool shift, const QSize& captionSize)
{
    DropPlacement place;
    // An empty className falls back to the class of the kind.
    const QString cls = className.isEmpty() ? ClassForKind(kind) : className;
    // These classes get no caption label and land exactly at the drop point with their own width.
    if (cls == QLatin1String("TLabel") || cls == QLatin1String("TImage") || cls == QLatin1String("TBevelClick")
        || cls == QLatin1String("TDBCheckBox")) {
        place.controlAt = QPoint(x, y);
        return place;
    }
    if (cls == QLatin1String("TSpeedButton")) {
        place.controlAt = QPoint(x, y);
        place.width = 80;
        return place;
    }
    // The caption snaps to the tens at or below x: x = 47 gives 40. The remainder in C++ keeps the
    // sign of x, so x = -7 gives 0.
    const int tens = x - x % 10;
    place.withCaption = true;
    place.captionAt = QPoint(tens, y);
    // With shift, the caption sits above the control and the control goes 1 pixel under it, at the
    // same tens. Otherwise the control goes to the right of the caption: x = 47 with a caption 60
    // wide places it at 117.
    if (shift) {
        place.smallBoldCaption = true;
        place.controlAt = QPoint(tens, y + captionSize.height() + 1);
    } else {
        place.controlAt = QPoint(x + captionSize.width() + 10, y);
    }
    if (IsListFieldKind(kind))
        place.width = 160;
    return place;
}

QString ScreenNameRefusal(const QString& name, const QStringList& existing)
{
    // Every check runs on the trimmed name, so spaces at either end neither refuse a name nor tell
    // two names apart.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return Translate(NL("Geef een naam op."));
    bool control = false;
    for (const QChar c : trimmed)
        control = control || c.category() == QChar::Other_Control;
    if (control || trimmed.contains(QLatin1Char('/')) || trimmed.contains(QLatin1Char('\\'))
        || trimmed.contains(QStringLiteral("..")) || trimmed.startsWith(QLatin1Char('.'))
        || trimmed.compare(QStringLiteral("nil"), Qt::CaseInsensitive) == 0)
        return Translate(NL("Ongeldige schermnaam. Een schermnaam bevat geen schuine strepen, geen twee punten na elkaar en geen stuurtekens, begint niet met een punt en is niet nil."));
    // The duplicate test ignores case ("Adres" is refused when "ADRES" exists), but the existing
    // names are compared untrimmed.
    for (const QString& taken : existing) {
        if (taken.compare(trimmed, Qt::CaseInsensitive) == 0)
            return Translate(NL("Naam bestaat al!"));
    }
    // An empty result means the name is accepted.
    return QString();
}
