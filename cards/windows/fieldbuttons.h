#pragma once

#include <functional>

class TDBEditWBtn;

// What the button of a field edit does, by control kind. The card registers the telephone
// (101, 102), web (105) and calculator (110) actions itself; the subsystems that own the
// others (mail, checks, choosers, prices) register theirs, and until then those buttons stay
// greyed.
using FieldButtonAction = std::function<void(TDBEditWBtn& edit)>;

// The telephone buttons' action: dials the edit's number through the "tel:" handler. False
// when the number is not valid (told); a missing dialler is told too, but the number counts
// as dialled, since the user may dial it by hand.
bool DialNumber(TDBEditWBtn& edit);

// Replaces the action of a kind; an empty action removes it.
void RegisterFieldButtonAction(int kind, FieldButtonAction action);
bool HasFieldButtonAction(int kind);

// The button was pressed: posts a pending edit first (stops when that fails), refuses an
// empty text for kinds 101-109 with "Veld is leeg", then runs the kind's action.
void RunFieldButton(TDBEditWBtn& edit);
