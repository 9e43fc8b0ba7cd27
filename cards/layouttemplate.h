#pragma once

#include "cards/cardcontrol.h"
#include "data/tabletemplate.h"

#include <QList>
#include <QString>
#include <QStringList>

// One control line of a layout template's "[CONTROLS]" block, nine fields each followed by "|":
// text|kind|left|top|width|height|font or picture|font size or bevel style|bevel shape|
struct LayoutLine
{
    QString text;        // field name, or the caption of kinds 7 and 200-1000 (unescaped)
    int kind = 0;
    int left = 0;
    int top = 0;
    int width = 100;     // 0 or less: the control's default size
    int height = 20;
    QString fontOrPicture;
    int sizeOrStyle = 0; // font size, or bevel style of kind 9
    int shape = 0;       // bevel shape of kind 9

    bool operator==(const LayoutLine&) const = default;
};

// Captions keep "|", line breaks and "\" through a template: "\v", "\n", "\r", "\\".
QString EscapeCaption(const QString& caption);
QString UnescapeCaption(const QString& text);

// False for a line to skip: empty, or a kind of 0 (or less) or no number. Missing or non-numeric numbers
// take their defaults; bounds and font sizes are clamped to what a card shows.
bool ParseLayoutLine(const QString& line, LayoutLine* out);
QString LayoutLineText(const LayoutLine& line);

// The one-letter language suffix of a template file: "" Dutch, "f", "e", "d" (index as
// LanguageIndex()).
QString TemplateLanguageSuffix(int languageIndex);

struct LayoutTemplate
{
    TableTemplate table;
    QList<LayoutLine> lines;
    QString file;        // the file that was read
};

// Reads the language variant (file + suffix) when it can be read, else the file itself. Fails
// with a message naming the template when neither can be read.
bool ReadLayoutTemplate(const QString& file, int languageIndex, LayoutTemplate* out, QString* error = nullptr);

// What building controls from template lines needs to know.
struct LayoutBuildContext
{
    QList<FieldDefinition> columns;   // the table's columns
    QStringList pictureFolders;       // where kind-8 pictures are sought, in order
    int panelWidth = 640;             // the card panel's width (for the edits' width rule)
};

// The card a template describes: lines whose column the table lacks are skipped; kind 80 builds
// nothing; kind 8 needs no column. Controls are named, ordered for tab and stacking (shapes at
// the back) and sized (defaults, the edits' width rule).
QList<CardControl> ControlsFromLayout(const QList<LayoutLine>& lines, const LayoutBuildContext& context);

// The control lines the designer writes for a card: first the focusable controls in tab order
// that carry a column, then the captions, texts, pictures and shapes from the back to the front.
QList<LayoutLine> LayoutLinesOfCard(const QList<CardControl>& controls);

// Where the user's layout of an administration goes.
struct LayoutTemplateTarget
{
    QString administrationFolder;   // holds the table's ".dat"
    QString administrationName;
    QString datadefsFolder;         // the program's datadefs folder
    int module = 2;                 // 2 contacts design (".cb"), 8 products design (".pb")
    QList<TemplateIndex> indexes;   // the table's indexes (an empty name for the primary one)
};

// The template file name: "User_" + administration name + ".cb" or ".pb".
QString UserTemplateFile(const LayoutTemplateTarget& target);

// Writes the user's layout template: the table's field definitions, its indexes and the card's
// control lines; pictures of kind 8 go as bitmaps named after the control into the folder that
// bears the administration's name. The other one of the "User_" pair is copied from standaard
// when it is missing, so the pair can serve as a template for a new administration.
bool WriteLayoutTemplate(const LayoutTemplateTarget& target, const QList<CardControl>& controls,
                         QString* error = nullptr);

// Contacts modules 0-2 use "Adressen", products modules 6 and 8 "Products"; else empty.
QString CardTableOfModule(int module);
