/*
 * Makes the search result wizard's decisions without a window. It reads and writes the
 * after-search setting, checks a new selection's name and icon, and decides whether a result may
 * be removed. It then writes a search condition into a selection through TSelections, either
 * adding, replacing or removing members. Each write returns a TResultOutcome whose message is a
 * translated template with its placeholders filled.
 */
#include "selections/storesearchresult.h"

#include "selections/selectionrules.h"

#include "foundation/settingsfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

namespace {

// Stored inverted: shown true writes BoolText(false) under this key, and a true value means the
// wizard does not follow a search.
const QString kDontShowKey = QStringLiteral("DONTSHOWZOEKEN");

QString ShownName(TSelections& selections, int number)
{
    const std::optional<TSelectionInfo> info = selections.Find(number);
    return info ? SelectionDisplayName(*info) : QString();
}

// Keeps number, created and count as they were set, so a selection that was just created is still
// reported by number after the write fails.
TResultOutcome Failed(TSelections& selections, TResultOutcome outcome)
{
    outcome.ok = false;
    outcome.message = selections.LastError();
    return outcome;
}

} // namespace

bool SearchWizardApplies(int context, int resultCount)
{
    return (context == 1 || context == 6) && resultCount > 0;
}

bool SearchWizardWanted(const QString& ovraIni, int context, int resultCount)
{
    return SearchWizardApplies(context, resultCount) && SearchWizardShownAfterSearch(ovraIni);
}

bool SearchWizardShownAfterSearch(const QString& ovraIni)
{
    return !ReadSettingBool(ovraIni, kDontShowKey);
}

bool SetSearchWizardShownAfterSearch(const QString& ovraIni, bool shown)
{
    return WriteSetting(ovraIni, kDontShowKey, BoolText(!shown));
}

// The checks run in this order, so a missing icon is reported even when the name is also empty or
// already taken.
QString NewSelectionRefusal(const QList<TSelectionInfo>& existing, const QString& name, bool iconChosen)
{
    if (!iconChosen)
        return Translate(NL("Icoon is nog niet gedefinieerd!"));
    if (SelectionNameTaken(existing, name))
        return Translate(NL("Selectie met dezelfde naam bestaat al!"));
    if (name.trimmed().isEmpty())
        return Translate(NL("Geef naam voor selectie"));
    return {};
}

bool CanRemoveResultFrom(TSelections& selections, int activeSelection)
{
    // Zero or negative means no active selection, and the lookup is skipped; a number with no row
    // also gives false.
    if (activeSelection <= 0)
        return false;
    const std::optional<TSelectionInfo> info = selections.Find(activeSelection);
    return info && !info->dynamic;
}

TResultOutcome StoreSearchResult(TSelections& selections, const TSqlCondition& result,
                                 const TResultDestination& destination, const QString& plural)
{
    TResultOutcome outcome;
    outcome.number = destination.number;
    QString name;
    // Number 0 means a new static selection with no filter; if Create fails, the outcome keeps ok
    // false, created false and Create's message.
    if (outcome.number == 0) {
        QString error;
        outcome.number = selections.Create(destination.name.trimmed(), destination.icon, QString(), false, &error);
        if (outcome.number == 0) {
            outcome.message = error;
            return outcome;
        }
        outcome.created = true;
        name = destination.name.trimmed();
    } else {
        name = ShownName(selections, outcome.number);
    }
    // A replace on a selection that was just created would change nothing, since it starts empty,
    // so it is done as an add instead; the added count then equals its members.
    const bool replace = destination.replace && !outcome.created;
    outcome.count = replace ? selections.ReplaceWhere(outcome.number, result) : selections.AddWhere(outcome.number, result);
    // Failure is judged by LastError and not by the count, because 0 is a valid result when every
    // record already had the wanted membership.
    if (!selections.LastError().isEmpty())
        return Failed(selections, outcome);
    outcome.ok = true;
    const QString count = QString::number(outcome.count);
    outcome.message = replace
        ? FillPlaceholders(Translate(NL("Alle %s in de selectie <%s> werden vervangen door <%d> nieuwe %s")),
                           {plural, name, count, plural})
        : FillPlaceholders(Translate(NL("<%d> %s werden toegevoegd aan selectie <%s>")), {count, plural, name});
    return outcome;
}

TResultOutcome RemoveSearchResult(TSelections& selections, int number, const TSqlCondition& result,
                                  const QString& plural)
{
    TResultOutcome outcome;
    outcome.number = number;
    // Only records whose position actually changed are counted; result records that were not
    // members add nothing.
    outcome.count = selections.RemoveWhere(number, result);
    if (!selections.LastError().isEmpty())
        return Failed(selections, outcome);
    outcome.ok = true;
    outcome.message = FillPlaceholders(Translate(NL("<%d> %s werden verwijderd uit de selectie <%s>")),
                                       {QString::number(outcome.count), plural, ShownName(selections, number)});
    return outcome;
}
