#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// One control of a record card as the layout files know it: everything the card needs to make
// the control again, with no window behind it. The template reader, the screen file and the
// window side all work on lists of these.
struct CardControl
{
    QString className;        // "TBlDBEdit", "TLabel", ... (ClassForKind)
    QString name;             // unique on the card, an identifier ("BlDBEdit1")
    int kind = 0;             // the control kind (tag)
    QRect bounds;             // relative to the card panel; always a concrete size
    int tabOrder = -1;        // position in the focus chain; -1 for controls that take no focus
    int stackOrder = 0;       // position from the back (0 is drawn first)
    QString fontName;         // empty: the default font
    int fontSize = 0;         // points; 0: the default size
    bool fontBold = false;
    bool fontItalic = false;
    bool fontUnderline = false;
    QColor fontColor;         // invalid: the default
    QColor color;             // background; invalid: the default
    QColor focusColor;        // edits: the background while focused; invalid: the default
    QString caption;          // labels, buttons, check boxes
    QString hint;             // buttons 200-1000: the line's first field
    QString field;            // the bound column; empty for unbound controls
    QStringList listItems;    // list fields
    QByteArray picture;       // kind 8: the picture file's bytes
    bool stretch = false;     // pictures
    bool center = false;      // pictures
    int bevelStyle = 0;       // kind 9: 0 lowered, 1 raised
    int bevelShape = 0;       // kind 9: 0 panel, 1 frame, 2-5 top, bottom, left, right line
    bool border = true;
    int caseMode = 0;         // 0 as typed, 1 capitals, 2 lower, 3 upper

    bool operator==(const CardControl&) const = default;
};

// Bevel shapes and styles of kind 9.
constexpr int kBevelLowered = 0;
constexpr int kBevelRaised = 1;
constexpr int kBevelPanel = 0;
constexpr int kBevelRightLine = 5;

// The control kinds that need a name of their own in the rules.
constexpr int kKindMemo = 1;
constexpr int kKindStoredPicture = 6;
constexpr int kKindLabel = 7;
constexpr int kKindPicture = 8;
constexpr int kKindBevel = 9;
constexpr int kKindExternalPicture = 10;
constexpr int kKindIcon = 80;

// ".cmp" for the contacts modules (0-2), ".cma" for the products modules (6, 8), else empty.
QString ScreenFileExtension(int module);

// The control class of a kind; empty for kind 0.
QString ClassForKind(int kind);
// Buttons 200-1000 and labels carry a caption instead of a field.
bool IsCaptionKind(int kind);
// Kinds whose control is bound to a column of the table.
bool IsBoundKind(int kind);
// Whether controls of the class take the focus (and so stand in the tab order).
bool IsFocusableClass(const QString& className);
// The size a control of the class takes when none is given.
QSize DefaultControlSize(const QString& className);

// What the card can show: bounds and font sizes outside these are clamped.
constexpr int kMaxCardExtent = 10000;
constexpr int kMaxFontSize = 96;
QRect ClampedBounds(const QRect& bounds);
int ClampedFontSize(int points);

// A name of letters, digits and "_" that does not start with a digit (names become file names).
bool IsControlIdentifier(const QString& name);
// The class name without its leading "T": the first name a control of that class gets.
QString ControlBaseName(const QString& className);
// base when no name in taken equals it (case ignored), else the first free of base + 1, 2, ...
QString FirstFreeName(const QString& base, const QStringList& taken);
// Keeps every name that is an identifier and not yet used by an earlier control; every other
// control gets the first free name of its class.
void AssignControlNames(QList<CardControl>* controls);

// Leaves out the controls bound to a column the table does not have (case ignored), so a card
// never binds a missing column; the columns left out, each once, to tell the user.
QStringList LeaveOutMissingColumns(QList<CardControl>* controls, const QStringList& columns);
