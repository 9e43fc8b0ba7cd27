/*
 * Implements the window-free rules of the selections page and dialogs: the entries and texts they
 * show, the checks made before a new selection, and the membership commands, which hand the chosen
 * records to TSelections. Texts are translated before their placeholders are filled with names and
 * counts. The add and remove commands choose between a condition over the whole view and the
 * explicit id list. The change command either rebuilds the conditions or recounts the members.
 */
#include "selections/selectionrules.h"

#include <algorithm>

#include "data/engine/engine_statement.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

QList<TSelectionEntry> SelectionEntries(const QList<TSelectionInfo>& selections)
{
    QList<TSelectionEntry> entries;
    entries.reserve(selections.size());
    for (const TSelectionInfo& info : selections) {
        TSelectionEntry entry;
        entry.number = info.number;
        // The caption comes from SelectionDisplayName, so selection 1 shows its language name
        // instead of its stored name.
        entry.caption = SelectionDisplayName(info);
        entry.dynamic = info.dynamic;
        entry.icon = info.icon;
        entry.hint = FillPlaceholders(Translate(info.dynamic ? NL("Dynamische selectie: <%s>") : NL("Statische selectie: <%s>")),
                                      {entry.caption});
        entries.append(entry);
    }
    return entries;
}

QString SelectionKindLine(const TSelectionEntry& entry)
{
    return FillPlaceholders(Translate(entry.dynamic ? NL("Dynamische selectie: %s") : NL("Statische selectie: %s")),
                            {entry.caption});
}

bool SelectionNameTaken(const QList<TSelectionInfo>& existing, const QString& name)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return false;
    for (const TSelectionInfo& info : existing) {
        // Both the stored and the shown name are checked, so a new name cannot clash with
        // selection 1 in either form.
        for (const QString& taken : {info.name, SelectionDisplayName(info)}) {
            if (taken.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

QString NewSelectionLimitRefusal(int selectionCount)
{
    return selectionCount >= kMaximumSelections ? Translate(NL("Maximum aantal selecties is bereikt")) : QString();
}

QString NewSelectionDialogRefusal(const QList<TSelectionInfo>& existing, const QString& name, bool dynamic,
                                  bool hasConditions, bool iconChosen)
{
    // The checks stop at the first failure, so only one message is given even when several would
    // apply.
    if (name.trimmed().isEmpty())
        return Translate(NL("Naam voor selectie is niet gedefinieerd!"));
    if (SelectionNameTaken(existing, name))
        return Translate(NL("Selectie met hetzelfde naam  bestaat al!"));
    if (dynamic && !hasConditions)
        return Translate(NL("Selectievoorwaarden zijn niet gedefinieerd!"));
    if (!iconChosen)
        return Translate(NL("Icoon is nog niet gedefinieerd!"));
    return {};
}

QStringList ConditionsSummary(const TSearchConditions& conditions, const QList<TSearchField>& fields)
{
    QStringList lines;
    for (const TConditionRow& row : conditions.rows) {
        if (!row.Used())
            continue;
        const TSearchField* field = FindSearchField(fields, row.field);
        // A row whose field is not in the list shows its raw name and no operator; an operator
        // index out of range also gives an empty operator.
        const QString label = field ? field->label : row.field;
        const QString op = field ? OperatorNames(field->type).value(row.op) : QString();
        lines << FillPlaceholders(QStringLiteral("<%s> %s \"%s\""), {label, op, row.value});
    }
    const QString join = Translate(conditions.useAnd ? NL("EN") : NL("OF"));
    // With three used rows and useAnd, the first two lines get the translated "EN" and the last
    // stays bare.
    for (int i = 0; i + 1 < lines.size(); ++i)
        lines[i] += QLatin1Char(' ') + join;
    return lines;
}

QList<TSelectionEntry> RecordSelectionEntries(const QList<TSelectionInfo>& selections, const QString& lists)
{
    QList<TSelectionEntry> entries;
    for (const TSelectionEntry& entry : SelectionEntries(selections)) {
        if (IsMember(lists, entry.number))
            entries.append(entry);
    }
    // In position order, whatever order the category table has.
    std::sort(entries.begin(), entries.end(),
              [](const TSelectionEntry& a, const TSelectionEntry& b) { return a.number < b.number; });
    return entries;
}

TSqlCondition ViewCondition(int activeSelection)
{
    if (activeSelection <= 0)
        return {};
    return MembersOfSelectionSql(QuoteIdentifier(QStringLiteral("LISTS")), activeSelection);
}

int AddChosenRecords(TSelections& selections, int number, int activeSelection, const TRecordsChoice& choice)
{
    // With all chosen, the view condition covers every record of the view, and only those not yet
    // members are written; otherwise the ids are added one by one.
    if (choice.all)
        return selections.AddWhere(number, ViewCondition(activeSelection));
    return selections.AddRecords(number, choice.ids);
}

QString AddedReport(int count, const QString& singular, const QString& plural, const QString& selectionName)
{
    return FillPlaceholders(Translate(NL("<%d> %s toegevoegd aan selectie <%s>")),
                            {QString::number(count), count == 1 ? singular : plural, selectionName});
}

QString RemoveQuestion(bool all, const QString& plural, const QString& selectionName)
{
    return FillPlaceholders(Translate(all ? NL("Alle %s uit selectie <%s> verwijderen?")
                                          : NL("Alle geselecteerde %s uit selectie <%s> verwijderen?")),
                            {plural, selectionName});
}

int RemoveChosenRecords(TSelections& selections, int activeSelection, const TRecordsChoice& choice)
{
    // Without an active selection there is nothing to remove from, so nothing is written and 0 is
    // returned.
    if (activeSelection <= 0)
        return 0;
    if (!choice.all)
        return selections.RemoveRecords(activeSelection, choice.ids);
    // The view is the active selection's members, so this takes them all out; the stored count is
    // then set to 0 rather than lowered by the number removed.
    const int removed = selections.RemoveWhere(activeSelection, ViewCondition(activeSelection));
    selections.AdjustMemberCount(activeSelection, 0, true);
    return removed;
}

bool ChangeSelection(TSelections& selections, int number, const QByteArray& newIcon, const QString* newFilter)
{
    // An empty icon means none was chosen and the stored one is kept; a failed icon write returns
    // before the conditions are touched.
    if (!newIcon.isEmpty() && !selections.SetIcon(number, newIcon))
        return false;
    // New conditions rebuild the members and their count, so the recount below is needed only when
    // the conditions are unchanged.
    if (newFilter)
        return selections.SetConditions(number, *newFilter);
    selections.CorrectStoredCount(number);
    return true;
}
