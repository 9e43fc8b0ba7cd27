#pragma once

#include "cards/cardcontrol.h"
#include "cards/windows/cardbehaviour.h"

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// The card on its panel: control records made into widgets and read back.

// Makes the widget of one control record on the panel (its class by the record's class, else
// its kind): bounds, font, colours, caption, picture; then gives it its behaviour by kind. The
// record stays with the widget, so the card can be written back. nullptr for a class the card
// does not know.
QWidget* CreateCardControl(QWidget* panel, const CardControl& control, const CardContext& context);
// The record a card widget was made from, its name and bounds as they are now; a default
// record (kind 0) for a widget that is no card control.
CardControl CardControlOf(const QWidget* widget);
// Gives a card widget the settings of an edited record (its name and bounds stay): font,
// colours, caption, case mode, border, stretch, shape. Nothing for a widget that is no card control.
void SetCardControlOf(QWidget* widget, const CardControl& control);
// The card controls of the panel, the focusable ones in tab order first, the others in
// stacking order (tabOrder and stackOrder set to where they stand now).
QList<CardControl> CardControlsOf(const QWidget* panel);

enum class ScreenLoad
{
    Loaded,
    Missing,   // no file, or none with a readable record: the card stays empty
};

// Clears the panel and puts the screen file's controls on it in their stacking order, shapes
// at the back so they never cover the edits on them, and the focus chain in tab order.
// Controls bound to a column the table does not have (columns, case ignored) are left off and
// named once to the user. A damaged file is kept with ".bak" appended, the user told, and a
// sound one written from the controls that could be read.
ScreenLoad LoadScreen(QWidget* panel, const QString& file, const QStringList& columns, const CardContext& context);
// Writes the panel's controls as the screen file.
bool SaveScreen(const QWidget* panel, const QString& file);
// Gives every card control of the panel its behaviour by kind again, or takes it off (for the
// designer, which moves the controls as plain widgets).
void AttachCardBehaviour(QWidget* panel, const CardContext& context);
void DetachCardBehaviour(QWidget* panel);
// Frees every card control of the panel.
void ClearCard(QWidget* panel);
// The first control in the card's tab order that is shown and takes the focus; nullptr when
// there is none.
QWidget* FirstTabControl(const QWidget* panel);
