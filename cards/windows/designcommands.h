#pragma once

#include "cards/cardcontrol.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUndoCommand>

class TDesigner;

// The designer's undoable steps. They find their controls by name (unique on the card), so a
// step still applies after a delete was undone and the control made again.

// New bounds for some controls: a drag, a resize, an alignment, a size button, an arrow key.
class TGeometryCommand : public QUndoCommand
{
public:
    struct Change
    {
        QString name;
        QRect before;
        QRect after;
    };
    // Arrow-key steps on the same controls merge into one.
    static constexpr int kNudgeId = 1;

    TGeometryCommand(TDesigner* designer, QList<Change> changes, const QString& text, bool nudge = false);

    void undo() override;
    void redo() override;
    int id() const override { return m_nudge ? kNudgeId : -1; }
    bool mergeWith(const QUndoCommand* other) override;

private:
    void Apply(bool after);

    TDesigner* m_designer;
    QList<Change> m_changes;
    bool m_nudge;
    bool m_done = false;   // the first redo finds the change made and the selection as it is
};

// Controls taken off the card (a delete), or put on it (a drop, undone by taking them off).
// Taking off remembers each control's record and the card's stacking and tab order, so putting
// them back restores name, binding, tab stop and place.
class TRemoveControlsCommand : public QUndoCommand
{
public:
    TRemoveControlsCommand(TDesigner* designer, QStringList names, const QString& text);

    void undo() override;
    void redo() override;

private:
    TDesigner* m_designer;
    QStringList m_names;
    QList<CardControl> m_removed;
    QStringList m_stacking;   // every card control's name from the back to the front
    QStringList m_tabChain;   // the focusable ones in tab order
};

// Controls a drop made: undone they go, redone they come back as they were made.
class TAddControlsCommand : public QUndoCommand
{
public:
    TAddControlsCommand(TDesigner* designer, QList<CardControl> made, const QString& text);

    void undo() override;
    void redo() override;

private:
    TDesigner* m_designer;
    QList<CardControl> m_made;
    bool m_done = false;   // the first redo finds them made
};

// The stacking the z-order buttons set, and the one before it.
class TStackingCommand : public QUndoCommand
{
public:
    TStackingCommand(TDesigner* designer, QStringList before, QStringList after, const QString& text);

    void undo() override;
    void redo() override;

private:
    TDesigner* m_designer;
    QStringList m_before;
    QStringList m_after;
};

// The tab order the dialog set, and the one before it.
class TTabOrderCommand : public QUndoCommand
{
public:
    TTabOrderCommand(TDesigner* designer, QStringList before, QStringList after, const QString& text);

    void undo() override;
    void redo() override;

private:
    TDesigner* m_designer;
    QStringList m_before;
    QStringList m_after;
};

// Settings of some controls edited in the property panel: font, colours, caption, case mode,
// border, stretch, shape.
class TPropertyCommand : public QUndoCommand
{
public:
    struct Change
    {
        QString name;
        CardControl before;
        CardControl after;
    };
    // Typing in the caption edit: the keys on the same control merge into one step.
    static constexpr int kCaptionId = 2;

    TPropertyCommand(TDesigner* designer, QList<Change> changes, const QString& text, int mergeId = -1);

    void undo() override;
    void redo() override;
    int id() const override { return m_mergeId; }
    bool mergeWith(const QUndoCommand* other) override;

private:
    void Apply(bool after);

    TDesigner* m_designer;
    QList<Change> m_changes;
    int m_mergeId;
};

// The card's stacking and tab order by names, and putting them back.
QStringList StackingNames(const QList<CardControl>& controls);
QStringList TabChainNames(const QList<CardControl>& controls);
void RestoreOrder(TDesigner* designer, const QStringList& stacking, const QStringList& tabChain);
