/*
 * Builds the selections menu on a given QMenu and routes each item's trigger to the matching
 * function in the commands struct. The constructor makes the fixed items and the four submenus
 * once. Rebuild replaces the per-selection items in the activate, delete and add submenus from a
 * list of entries. UpdateState enables the fixed items and checks the active selection's item by
 * the number stored in each action's data, so items made by a later Rebuild show the right state
 * only after UpdateState runs again.
 */
#include "selections/windows/selectionsmenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPixmap>

#include "foundation/translate.h"
#include "selections/selectionicon.h"

// Items are added in the order they appear, and each trigger is connected with m_menu as its
// context, so a connection ends when the menu is destroyed.
TSelectionsMenu::TSelectionsMenu(QMenu* menu, TSelectionsMenuCommands commands)
    : m_menu(menu),
      m_commands(std::move(commands))
{
    // Makes a submenu owned by m_menu, gives it an object name to find it by, and appends it at
    // the menu's current end.
    auto sub = [this](const char* name, const QString& caption) {
        auto* child = new QMenu(Translate(caption), m_menu);
        child->setObjectName(QString::fromLatin1(name));
        m_menu->addMenu(child);
        return child;
    };
    m_showAll = m_menu->addAction(Translate(NL("Alle gegevens tonen")));
    m_showAll->setObjectName(QStringLiteral("actAlleGegevensTonen"));
    QObject::connect(m_showAll, &QAction::triggered, m_menu, [this] { m_commands.showAll(); });
    m_activate = sub("mnuSelectieActiveren", NL("Selectie activeren"));
    m_new = sub("mnuNieuw", NL("Nieuw"));
    QAction* fixed = m_new->addAction(Translate(NL("Statisch")));
    QAction* dynamic = m_new->addAction(Translate(NL("Dynamisch")));
    QObject::connect(fixed, &QAction::triggered, m_menu, [this] { m_commands.newSelection(false); });
    QObject::connect(dynamic, &QAction::triggered, m_menu, [this] { m_commands.newSelection(true); });
    m_delete = sub("mnuVerwijderen", NL("Verwijderen"));
    m_add = sub("mnuAanSelectieToevoegen", NL("Aan selectie toevoegen"));
    m_menu->addSeparator();
    m_removeFromActive = m_menu->addAction(Translate(NL("Uit de selectie verwijderen")));
    m_removeFromActive->setObjectName(QStringLiteral("actUitSelectieVerwijderen"));
    QObject::connect(m_removeFromActive, &QAction::triggered, m_menu, [this] { m_commands.removeFromActive(); });
    // Starts with no active selection, so "Alle gegevens tonen" and "Uit de selectie verwijderen"
    // stay disabled until UpdateState reports one.
    UpdateState(0, false);
}

// Entries appear in list order: each one under activate, under delete unless its number is 1, and
// under add only when static. Entries 1 (static) and 3 (dynamic) give activate 1 and 3, delete 3,
// and add 1.
void TSelectionsMenu::Rebuild(const QList<TSelectionEntry>& entries)
{
    // An item may be the one being triggered (a deletion rebuilds the menu): it goes later.
    for (QMenu* menu : {m_activate, m_delete, m_add}) {
        for (QAction* action : menu->actions()) {
            menu->removeAction(action);
            action->deleteLater();
        }
    }
    // The old groups are scheduled for deletion too, so after each rebuild one group holds the
    // checkable activate items.
    for (QActionGroup* old : m_activate->findChildren<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly))
        old->deleteLater();
    auto* group = new QActionGroup(m_activate);
    for (const TSelectionEntry& entry : entries) {
        const QImage image = SelectionIconImage(entry.icon);
        // A null image gives an item without an icon.
        const QIcon icon = image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
        const int number = entry.number;
        QAction* activate = m_activate->addAction(icon, entry.caption);
        // This number is what UpdateState compares with the active selection.
        activate->setData(number);
        activate->setCheckable(true);
        group->addAction(activate);
        QObject::connect(activate, &QAction::triggered, m_menu, [this, number] { m_commands.activate(number); });
        // The search result's selection stays.
        if (number != 1) {
            QAction* remove = m_delete->addAction(icon, entry.caption);
            remove->setData(number);
            QObject::connect(remove, &QAction::triggered, m_menu, [this, number] { m_commands.remove(number); });
        }
        if (!entry.dynamic) {
            QAction* add = m_add->addAction(icon, entry.caption);
            add->setData(number);
            QObject::connect(add, &QAction::triggered, m_menu, [this, number] { m_commands.add(number); });
        }
    }
}

// "Alle gegevens tonen" needs an active selection, and removal from it also needs that selection
// to be static. Because 0 matches no item's data, passing 0 unchecks every activate item.
void TSelectionsMenu::UpdateState(int activeSelection, bool activeIsStatic)
{
    m_showAll->setEnabled(activeSelection > 0);
    m_removeFromActive->setEnabled(activeSelection > 0 && activeIsStatic);
    for (QAction* action : m_activate->actions())
        action->setChecked(action->data().toInt() == activeSelection);
}
