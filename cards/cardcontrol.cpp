/*
 * Maps control kinds to control classes and class traits, clamps layout values, and keeps names
 * and bound columns consistent in lists of CardControl. The kind picks the class, and one table
 * keyed by class gives focusability and default size. AssignControlNames and
 * LeaveOutMissingColumns change the list in place. Every name comparison ignores case, because the
 * sets only ever hold lowercased names.
 */
#include "cards/cardcontrol.h"

#include <QHash>
#include <QSet>

QString ScreenFileExtension(int module)
{
    if (module >= 0 && module <= 2)
        return QStringLiteral(".cmp");
    if (module == 6 || module == 8)
        return QStringLiteral(".cma");
    return QString();
}

QString ClassForKind(int kind)
{
    if (kind == 0)
        return QString();
    if (kind == 1 || kind == 1001)
        return QStringLiteral("TDBMemo");
    if (kind == 1013)
        return QStringLiteral("TDBComboBoxQx");
    // The range tests run before the switch, so kinds 101-1000 never reach it. Kinds above 1000,
    // apart from 1001 and 1013, fall through to the TBlDBEdit default.
    if (kind >= 101 && kind <= 199)
        return QStringLiteral("TDBEditWBtn");
    if (kind >= 200 && kind <= 1000)
        return QStringLiteral("TSpeedButton");
    switch (kind) {
    case 3: return QStringLiteral("TDBText");
    case 4: return QStringLiteral("TDBCheckBox");
    case 6: return QStringLiteral("TDBImage");
    case 7: return QStringLiteral("TLabel");
    case 8: return QStringLiteral("TImage");
    case 9: return QStringLiteral("TBevelClick");
    case 10: return QStringLiteral("TDBStringImage");
    case 11:
    case 12: return QStringLiteral("TDBDateTimePicker");
    case 13:
    case 14: return QStringLiteral("TDBComboBoxQx");
    default: return QStringLiteral("TBlDBEdit");   // 2, 20-29, 80 and every other kind
    }
}

bool IsCaptionKind(int kind)
{
    return kind == kKindLabel || (kind >= 200 && kind <= 1000);
}

bool IsBoundKind(int kind)
{
    // Kind 80 gets the TBlDBEdit class but is still left out here, as are labels, buttons,
    // pictures and bevels.
    return kind != 0 && !IsCaptionKind(kind) && kind != kKindPicture && kind != kKindBevel && kind != kKindIcon;
}

namespace {

struct ClassTraits
{
    bool focusable;
    QSize size;
};

const QHash<QString, ClassTraits>& Traits()
{
    static const QHash<QString, ClassTraits> traits{
        {QStringLiteral("TBlDBEdit"), {true, {121, 21}}},
        {QStringLiteral("TDBEditWBtn"), {true, {121, 21}}},
        {QStringLiteral("TDBMemo"), {true, {185, 89}}},
        {QStringLiteral("TDBCheckBox"), {true, {97, 17}}},
        {QStringLiteral("TDBImage"), {true, {105, 105}}},
        {QStringLiteral("TDBStringImage"), {true, {105, 105}}},
        {QStringLiteral("TDBDateTimePicker"), {true, {186, 21}}},
        {QStringLiteral("TDBComboBoxQx"), {true, {145, 21}}},
        {QStringLiteral("TDBText"), {false, {65, 17}}},
        {QStringLiteral("TLabel"), {false, {65, 13}}},
        {QStringLiteral("TImage"), {false, {105, 105}}},
        {QStringLiteral("TBevelClick"), {false, {50, 50}}},
        {QStringLiteral("TSpeedButton"), {false, {23, 22}}},
    };
    return traits;
}

} // namespace

bool IsFocusableClass(const QString& className)
{
    // An unknown class counts as not focusable.
    return Traits().value(className, {false, {}}).focusable;
}

QSize DefaultControlSize(const QString& className)
{
    // An unknown class gets the edit size of 121 by 21.
    return Traits().value(className, {false, {121, 21}}).size;
}

QRect ClampedBounds(const QRect& bounds)
{
    // Width and height have a floor of 1, so a clamped rect is never empty. For example, (-5, 20,
    // 0, 20000) becomes (0, 20, 1, 10000).
    return QRect(qBound(0, bounds.left(), kMaxCardExtent), qBound(0, bounds.top(), kMaxCardExtent),
                 qBound(1, bounds.width(), kMaxCardExtent), qBound(1, bounds.height(), kMaxCardExtent));
}

int ClampedFontSize(int points)
{
    // Zero or a negative size gives 0, which means the default size; 200 is capped to 96.
    return points <= 0 ? 0 : qMin(points, kMaxFontSize);
}

bool IsControlIdentifier(const QString& name)
{
    if (name.isEmpty() || name.at(0).isDigit())
        return false;
    // Letters are limited to the ASCII ranges; any other letter makes the name invalid.
    for (QChar c : name)
        if (!(c.isDigit() || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'))
            return false;
    return true;
}

QString ControlBaseName(const QString& className)
{
    const QString base = className.startsWith(u'T') ? className.mid(1) : className;
    // "TLabel" gives "Label". "T" alone gives an empty base, which is not an identifier, so it
    // falls back to "Control".
    return IsControlIdentifier(base) ? base : QStringLiteral("Control");
}

namespace {

bool Taken(const QSet<QString>& folded, const QString& name)
{
    return folded.contains(name.toLower());
}

QString FirstFree(const QString& base, const QSet<QString>& folded)
{
    if (!Taken(folded, base))
        return base;
    // Numbering starts at 1: with "label" and "label1" taken, "Label" gives "Label2". The loop
    // ends because the set is finite.
    for (int n = 1;; ++n) {
        const QString candidate = base + QString::number(n);
        if (!Taken(folded, candidate))
            return candidate;
    }
}

} // namespace

QString FirstFreeName(const QString& base, const QStringList& taken)
{
    QSet<QString> folded;
    for (const QString& name : taken)
        folded.insert(name.toLower());
    return FirstFree(base, folded);
}

void AssignControlNames(QList<CardControl>* controls)
{
    // Names that may stay are claimed first, so a fresh name never takes one a later control keeps.
    QSet<QString> used;
    QList<bool> keeps;
    for (const CardControl& control : *controls) {
        // A later name equal to an earlier kept one, ignoring case, is not kept. For "Label1", ""
        // and "label1" on TLabel controls, the first keeps its name. The second gets "Label", and
        // the third gets "Label2".
        const bool keep = IsControlIdentifier(control.name) && !Taken(used, control.name);
        keeps.append(keep);
        if (keep)
            used.insert(control.name.toLower());
    }
    for (int i = 0; i < controls->size(); ++i) {
        if (keeps.at(i))
            continue;
        CardControl& control = (*controls)[i];
        control.name = FirstFree(ControlBaseName(control.className), used);
        // The fresh name is claimed at once, so two renamed controls of the same class never
        // receive the same name.
        used.insert(control.name.toLower());
    }
}

QStringList LeaveOutMissingColumns(QList<CardControl>* controls, const QStringList& columns)
{
    QSet<QString> present;
    for (const QString& column : columns)
        present.insert(column.toLower());
    QStringList missing;
    controls->removeIf([&](const CardControl& control) {
        // Unbound controls (those with an empty field) are always kept.
        if (control.field.isEmpty() || present.contains(control.field.toLower()))
            return false;
        // A column is reported once, spelled as in its first control.
        if (!missing.contains(control.field, Qt::CaseInsensitive))
            missing.append(control.field);
        return true;
    });
    return missing;
}
