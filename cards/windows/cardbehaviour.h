#pragma once

#include <QSqlDatabase>
#include <QString>

class QObject;
class QWidget;
class TDataSource;

// What the card's controls work with.
struct CardContext
{
    TDataSource* source = nullptr;
    QString administrationFolder;   // list files (field + ".fld"), images/
    QString dataFolder;             // EuroConvert.ini
    QSqlDatabase postcodes;         // the connection that holds shared.Post
    bool contactsModule = true;     // the postcode lookup runs in the contacts module only
};

// Binds a card control of the given kind to its field and gives it its run-time behaviour:
// the edit menu for edits and memos, the picture menu for pictures, lists from the list file
// (or the currency codes), the postcode and place lookups, the euro twins and the field
// button's glyph. Kind 80 and controls that show no field are left alone. False when the
// control is none of the card's data-aware classes.
bool AttachControlBehaviour(QWidget* control, int kind, const QString& fieldName, const CardContext& context);

// Takes AttachControlBehaviour off again, for the designer: the field link unbound, the menus,
// lookups, picture keys and drops gone, the field button running nothing. The control is then
// a plain widget that can be moved; attaching it again gives it its behaviour back.
void DetachControlBehaviour(QWidget* control);

// The object the card's behaviours of a control hang on (their connections, event filters and
// menus), made on first use: dropping it takes them all off at once.
QObject* BehaviourAnchor(QWidget* control);
