#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "data/engine/sqlcondition.h"
#include "selections/filterstring.h"
#include "selections/selections.h"

// The rules behind the selections page, its menus, the new/change selection dialog and the
// record's selections list: what they show and what their commands write, window-free.

// One selection as the page's button, a menu item or a line of the record's list shows it.
struct TSelectionEntry
{
    int number = 0;
    QString caption;   // the shown name (selection 1 by its language name)
    bool dynamic = false;
    QByteArray icon;   // ima
    QString hint;      // "Dynamische selectie: <%s>" / "Statische selectie: <%s>", translated
};

QList<TSelectionEntry> SelectionEntries(const QList<TSelectionInfo>& selections);
// The first, inactive line of a button's pop-up menu: the kind and the name.
QString SelectionKindLine(const TSelectionEntry& entry);

// The one name check of every new selection: a selection of the module already goes by the
// name (blanks around it and letter case ignored; selection 1 also by its language name).
bool SelectionNameTaken(const QList<TSelectionInfo>& existing, const QString& name);
// "Nieuw" is refused with "Maximum aantal selecties is bereikt" once the module holds the
// most selections; empty otherwise.
QString NewSelectionLimitRefusal(int selectionCount);
// The new selection dialog's checks, in its order: a name, a free name, conditions for a
// dynamic selection, an icon. Empty when it can be made.
QString NewSelectionDialogRefusal(const QList<TSelectionInfo>& existing, const QString& name, bool dynamic,
                                  bool hasConditions, bool iconChosen);

// The dialog's summary of a dynamic selection's conditions: one line per row with a field,
// "<field> operator "value"", every line but the last followed by the join word.
QStringList ConditionsSummary(const TSearchConditions& conditions, const QList<TSearchField>& fields);

// The selections a record belongs to, in position order; positions without a selection are
// left out.
QList<TSelectionEntry> RecordSelectionEntries(const QList<TSelectionInfo>& selections, const QString& lists);

// The records a membership command works on: the explorer's marked rows (the current one when
// none is marked), or every record of the view when the explorer has all rows selected.
struct TRecordsChoice
{
    bool all = false;
    QVariantList ids;
};

// The module's view: the active selection's members, or every record when none is active.
TSqlCondition ViewCondition(int activeSelection);

// Adds the chosen records to selection `number`; the number that became members.
int AddChosenRecords(TSelections& selections, int number, int activeSelection, const TRecordsChoice& choice);
// "<%d> %s toegevoegd aan selectie <%s>" with the singular noun for one record.
QString AddedReport(int count, const QString& singular, const QString& plural, const QString& selectionName);

// The question before records leave the active selection.
QString RemoveQuestion(bool all, const QString& plural, const QString& selectionName);
// Takes the chosen records out of the active static selection; with all the members the
// count becomes 0. The number of records changed.
int RemoveChosenRecords(TSelections& selections, int activeSelection, const TRecordsChoice& choice);

// The change dialog's write: the icon (when one was chosen) and, for a dynamic selection
// whose conditions changed, the new conditions with its members rebuilt; a static selection is
// recounted. False when a write failed.
bool ChangeSelection(TSelections& selections, int number, const QByteArray& newIcon, const QString* newFilter);
