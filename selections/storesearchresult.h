#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "data/engine/sqlcondition.h"
#include "selections/selections.h"

// Storing a search result in a selection: what the search result wizard decides, window-free.
// The result is a condition on the record table (columns unqualified, as the search builds
// it), so every write is one statement set in one transaction, whatever the result's size.

// Whether a result can be stored at all: only where selections exist (contacts 1, products
// 6), and only a result with rows.
bool SearchWizardApplies(int context, int resultCount);
// Whether the wizard follows a search by itself: where it applies, and only while
// DONTSHOWZOEKEN in ovra.ini is "FALSE" (a missing key counts as true, so by default it does
// not follow; the search form's save button opens it all the same).
bool SearchWizardWanted(const QString& ovraIni, int context, int resultCount);
// The wizard's check box "Deze wizard tonen na zoeken": checked is DONTSHOWZOEKEN "FALSE".
bool SearchWizardShownAfterSearch(const QString& ovraIni);
bool SetSearchWizardShownAfterSearch(const QString& ovraIni, bool shown);

// The first reason a new selection cannot be made, as the user is told it, in this order: no
// icon chosen, a selection of that name (blanks around it and letter case ignored), no name.
// Empty when it can be made.
QString NewSelectionRefusal(const QList<TSelectionInfo>& existing, const QString& name, bool iconChosen);

// Whether the result can be taken out of the active selection: one is active and it is
// static (a dynamic selection's members follow its conditions).
bool CanRemoveResultFrom(TSelections& selections, int activeSelection);

struct TResultDestination
{
    int number = 0;       // an existing selection; 0 makes a new one
    QString name;         // the new selection's name and icon (ima bytes)
    QByteArray icon;
    bool replace = false; // an existing selection's members become the result
};

struct TResultOutcome
{
    bool ok = false;
    int number = 0;       // the selection written (also after a failure once it was made)
    bool created = false; // a new selection was made
    int count = 0;        // records added, or the members after a replace, or records removed
    QString message;      // the report for the user on success, the reason on failure
};

// Adds the result to the selection (a new one starts empty, so its count is the number
// added), or makes it the selection's members. `plural` is the module's noun for many records.
TResultOutcome StoreSearchResult(TSelections& selections, const TSqlCondition& result,
                                 const TResultDestination& destination, const QString& plural);
// Takes the result out of the selection; only real members count.
TResultOutcome RemoveSearchResult(TSelections& selections, int number, const TSqlCondition& result,
                                  const QString& plural);
