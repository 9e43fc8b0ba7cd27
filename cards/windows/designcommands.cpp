/*
 * Undo-stack commands for the card designer. Each command records control names instead of widget
 * pointers and looks the widgets up again through ControlsByName when it applies, so a control
 * that another step freed and recreated is still found. A name that is no longer on the card is
 * skipped. Geometry and property commands store before and after values and merge consecutive
 * steps on the same controls in the same order. Add and remove commands recreate controls from
 * stored CardControl records, and removal also snapshots stacking and tab order for RestoreOrder.
 * The geometry and add commands treat their first redo, which comes from the push, differently
 * from later ones.
 */
#include "cards/windows/designcommands.h"

#include "cards/windows/cardscreen.h"
#include "cards/windows/designer.h"

#include <QHash>
#include <QWidget>

#include <algorithm>

namespace {

QHash<QString, QWidget*> ControlsByName(TDesigner* designer)
{
    QHash<QString, QWidget*> byName;
    // QHash insert replaces an earlier entry, so with a duplicated name only the last control
    // would be found.
    for (QWidget* control : designer->CardControls())
        byName.insert(control->objectName(), control);
    return byName;
}

} // namespace

TGeometryCommand::TGeometryCommand(TDesigner* designer, QList<Change> changes, const QString& text, bool nudge)
    : m_designer(designer), m_changes(std::move(changes)), m_nudge(nudge)
{
    setText(text);
}

// Places each control that is found at the chosen rectangle and selects only those.
void TGeometryCommand::Apply(bool after)
{
    const QHash<QString, QWidget*> byName = ControlsByName(m_designer);
    QStringList names;
    for (const Change& change : m_changes) {
        if (QWidget* control = byName.value(change.name)) {
            m_designer->PlaceControl(control, after ? change.after : change.before);
            names.append(change.name);
        }
    }
    m_designer->SelectNamed(names);
}

void TGeometryCommand::undo()
{
    Apply(false);
}

void TGeometryCommand::redo()
{
    // The first redo runs when the command is pushed. It places the controls at after but leaves
    // the user's selection alone; later redos also select the moved controls.
    if (!m_done) {
        m_done = true;
        const QHash<QString, QWidget*> byName = ControlsByName(m_designer);
        for (const Change& change : m_changes) {
            if (QWidget* control = byName.value(change.name))
                m_designer->PlaceControl(control, change.after);
        }
        return;
    }
    Apply(true);
}

bool TGeometryCommand::mergeWith(const QUndoCommand* other)
{
    const auto* next = static_cast<const TGeometryCommand*>(other);
    // QUndoStack calls mergeWith only when both ids are equal and not -1, and only nudges have
    // kNudgeId, so the cast is to a TGeometryCommand. The controls must also match pair by pair in
    // the same order.
    if (!m_nudge || !next->m_nudge || next->m_changes.size() != m_changes.size())
        return false;
    for (int i = 0; i < m_changes.size(); ++i) {
        if (m_changes[i].name != next->m_changes[i].name)
            return false;
    }
    for (int i = 0; i < m_changes.size(); ++i)
        m_changes[i].after = next->m_changes[i].after;
    return true;
}

QStringList StackingNames(const QList<CardControl>& controls)
{
    QList<CardControl> stacked = controls;
    // The sort is stable, so controls with equal stack orders keep their list order.
    std::stable_sort(stacked.begin(), stacked.end(),
                     [](const CardControl& a, const CardControl& b) { return a.stackOrder < b.stackOrder; });
    QStringList names;
    for (const CardControl& control : stacked)
        names.append(control.name);
    return names;
}

QStringList TabChainNames(const QList<CardControl>& controls)
{
    QList<CardControl> tabbed;
    for (const CardControl& control : controls) {
        // A negative tab order means the control is not in the tab chain.
        if (control.tabOrder >= 0)
            tabbed.append(control);
    }
    std::stable_sort(tabbed.begin(), tabbed.end(),
                     [](const CardControl& a, const CardControl& b) { return a.tabOrder < b.tabOrder; });
    QStringList names;
    for (const CardControl& control : tabbed)
        names.append(control.name);
    return names;
}

void RestoreOrder(TDesigner* designer, const QStringList& stacking, const QStringList& tabChain)
{
    const QHash<QString, QWidget*> byName = ControlsByName(designer);
    // Raising each control in turn from back to front leaves the last name on top.
    for (const QString& name : stacking) {
        if (QWidget* control = byName.value(name))
            control->raise();
    }
    QWidget* previous = nullptr;
    for (const QString& name : tabChain) {
        QWidget* control = byName.value(name);
        if (!control)
            continue;
        // Each found control is chained after the previous found one, so a missing name is skipped
        // without breaking the chain.
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

TRemoveControlsCommand::TRemoveControlsCommand(TDesigner* designer, QStringList names, const QString& text)
    : m_designer(designer), m_names(std::move(names))
{
    setText(text);
}

void TRemoveControlsCommand::redo()
{
    // The snapshot is taken on every redo, so a redo after an undo records the order as it stands
    // then.
    const QList<CardControl> card = CardControlsOf(m_designer->Panel());
    m_stacking = StackingNames(card);
    m_tabChain = TabChainNames(card);
    m_removed.clear();
    for (const CardControl& control : card) {
        if (m_names.contains(control.name))
            m_removed.append(control);
    }
    // Freed after the snapshot, because the records are read from the controls while they still
    // exist.
    m_designer->FreeControls(m_names);
}

void TRemoveControlsCommand::undo()
{
    for (const CardControl& control : m_removed)
        m_designer->CreateDesignControl(control);
    // The order is restored only after every control is recreated, so each one returns to its old
    // depth and tab position.
    RestoreOrder(m_designer, m_stacking, m_tabChain);
    m_designer->SelectNamed(m_names);
}

TAddControlsCommand::TAddControlsCommand(TDesigner* designer, QList<CardControl> made, const QString& text)
    : m_designer(designer), m_made(std::move(made))
{
    setText(text);
}

void TAddControlsCommand::redo()
{
    QStringList names;
    for (const CardControl& control : m_made) {
        // On the push's redo the controls already exist; only later redos recreate them, though
        // every redo selects them.
        if (m_done)
            m_designer->CreateDesignControl(control);
        names.append(control.name);
    }
    m_done = true;
    m_designer->SelectNamed(names);
}

void TAddControlsCommand::undo()
{
    QStringList names;
    for (const CardControl& control : m_made)
        names.append(control.name);
    m_designer->FreeControls(names);
}

TTabOrderCommand::TTabOrderCommand(TDesigner* designer, QStringList before, QStringList after, const QString& text)
    : m_designer(designer), m_before(std::move(before)), m_after(std::move(after))
{
    setText(text);
}

void TTabOrderCommand::undo()
{
    m_designer->SetTabChain(m_before);
}

void TTabOrderCommand::redo()
{
    m_designer->SetTabChain(m_after);
}

TStackingCommand::TStackingCommand(TDesigner* designer, QStringList before, QStringList after, const QString& text)
    : m_designer(designer), m_before(std::move(before)), m_after(std::move(after))
{
    setText(text);
}

void TStackingCommand::undo()
{
    m_designer->SetStacking(m_before);
}

void TStackingCommand::redo()
{
    m_designer->SetStacking(m_after);
}

TPropertyCommand::TPropertyCommand(TDesigner* designer, QList<Change> changes, const QString& text, int mergeId)
    : m_designer(designer), m_changes(std::move(changes)), m_mergeId(mergeId)
{
    setText(text);
}

bool TPropertyCommand::mergeWith(const QUndoCommand* other)
{
    const auto* next = static_cast<const TPropertyCommand*>(other);
    // Reached only for commands with the same id other than -1, such as kCaptionId, and the names
    // must then match pair by pair.
    if (next->m_changes.size() != m_changes.size())
        return false;
    for (int i = 0; i < m_changes.size(); ++i) {
        if (next->m_changes[i].name != m_changes[i].name)
            return false;
    }
    for (int i = 0; i < m_changes.size(); ++i)
        m_changes[i].after = next->m_changes[i].after;
    return true;
}

void TPropertyCommand::Apply(bool after)
{
    const QHash<QString, QWidget*> byName = ControlsByName(m_designer);
    for (const Change& change : m_changes) {
        if (QWidget* control = byName.value(change.name))
            SetCardControlOf(control, after ? change.after : change.before);
    }
}

void TPropertyCommand::undo()
{
    Apply(false);
}

void TPropertyCommand::redo()
{
    Apply(true);
}
