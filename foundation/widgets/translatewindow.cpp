/*
 * Translates the texts of a window, its descendant widgets, their actions and their item models
 * into the current language, and can be run again and again. For each text slot it keeps a pair
 * [source, shown]: on a widget or action as a map in a dynamic property keyed by slot name, on a
 * model item under two extra roles. Retranslate compares the current text with the stored shown
 * text to tell whether the program changed it since, so each run starts from the real source
 * rather than from an earlier translation. A seen set makes sure shared actions and menus are done
 * once per run.
 */
#include "foundation/widgets/translatewindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTabBar>
#include <QToolBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVariantMap>

#include <functional>

#include "foundation/translate.h"

namespace {

// Where a translated widget keeps its Dutch texts: per text a pair [source, shown].
const char* const SourceProperty = "quillonDutchSource";
// The same pair on an item of an item model, for its text and its tool tip.
constexpr int SourceTextRole = Qt::UserRole + 0x4E4C;
constexpr int SourceTipRole = SourceTextRole + 1;

using Translator = std::function<QString(const QString&)>;

// Works out what to show for a text from its memory. When the program has put another text
// there since the last translation, that text is the new Dutch source. Returns false when
// nothing needs to change or be remembered.
bool Retranslate(QStringList& memory, const QString& current, QString* shown,
                 const Translator& translate = Translate)
{
    // With memory [A, B] and current text B, the source is A; with current text C, the program has
    // replaced the text and C becomes the new source.
    const bool known = memory.size() == 2 && memory.at(1) == current;
    const QString source = known ? memory.at(0) : current;
    *shown = translate(source);
    // A text with no memory whose translation equals it leaves nothing behind, so untranslated
    // texts add no property.
    if (memory.isEmpty() && *shown == current)
        return false;
    // Otherwise the memory is written even when shown equals current, so a later language change
    // still knows the source.
    memory = QStringList{source, *shown};
    return true;
}

void TranslateSlot(QObject* owner, const QString& slot, const QString& current,
                   const std::function<void(const QString&)>& set,
                   const Translator& translate = Translate)
{
    QVariantMap map = owner->property(SourceProperty).toMap();
    QStringList memory = map.value(slot).toStringList();
    QString shown;
    if (!Retranslate(memory, current, &shown, translate))
        return;
    map.insert(slot, memory);
    owner->setProperty(SourceProperty, map);
    if (shown != current)
        set(shown);
}

// Item models keep the memory in the item itself; a model that cannot store it is left alone
// (a file system model, a query model), so its data is never touched.
bool TranslateModelValue(const std::function<QVariant(int)>& get,
                         const std::function<bool(const QVariant&, int)>& set, int role,
                         int memoryRole)
{
    const QString current = get(role).toString();
    QStringList memory = get(memoryRole).toStringList();
    QString shown;
    if (!Retranslate(memory, current, &shown))
        return true;
    // A false from setData means the model cannot hold the memory role; the shown text is then not
    // written either, and the false ends the caller's loop for the whole column or header.
    if (!set(memory, memoryRole))
        return false;
    if (shown != current)
        set(shown, role);
    return true;
}

void TranslateModelColumn(QAbstractItemModel* model, int column, const QModelIndex& parent,
                          bool recursive)
{
    if (!model)
        return;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, column, parent);
        auto get = [&](int role) { return model->data(index, role); };
        auto set = [&](const QVariant& v, int role) { return model->setData(index, v, role); };
        if (!TranslateModelValue(get, set, Qt::DisplayRole, SourceTextRole))
            return;
        // Tool tips are tried as well, but their result does not stop the loop.
        TranslateModelValue(get, set, Qt::ToolTipRole, SourceTipRole);
        if (recursive)
            TranslateModelColumn(model, column, model->index(row, 0, parent), true);
    }
}

void TranslateHeader(QHeaderView* header)
{
    QAbstractItemModel* model = header->model();
    if (!model)
        return;
    const Qt::Orientation o = header->orientation();
    // Horizontal headers have one section per column and vertical ones one per row; header tool
    // tips are left alone.
    const int count = o == Qt::Horizontal ? model->columnCount() : model->rowCount();
    for (int section = 0; section < count; ++section) {
        auto get = [&](int role) { return model->headerData(section, o, role); };
        auto set = [&](const QVariant& v, int role) {
            return model->setHeaderData(section, o, v, role);
        };
        if (!TranslateModelValue(get, set, Qt::DisplayRole, SourceTextRole))
            return;
    }
}

QString AutoToolTip(const QString& text)
{
    // What QAction shows as tool tip when none was set: the text without "&" and "...".
    QString s = text;
    // For example, "&Open..." becomes "Open".
    s.remove(QStringLiteral("..."));
    for (int i = 0; i < s.size(); ++i) {
        if (s.at(i) == QLatin1Char('&'))
            s.remove(i, 1);
    }
    return s.trimmed();
}

void TranslateActions(const QList<QAction*>& actions, QSet<QObject*>& seen);

void TranslateAction(QAction* action, QSet<QObject*>& seen)
{
    if (!action || action->isSeparator() || seen.contains(action))
        return;
    seen.insert(action);
    // Checked before the text changes: an automatic tip follows the translated text by itself, so
    // only a tip that was set explicitly gets its own memory.
    const bool autoTip = action->toolTip() == AutoToolTip(action->text());
    TranslateSlot(action, QStringLiteral("text"), action->text(),
                  [action](const QString& s) { action->setText(s); });
    if (!autoTip) {
        TranslateSlot(action, QStringLiteral("toolTip"), action->toolTip(),
                      [action](const QString& s) { action->setToolTip(s); });
    }
    TranslateSlot(action, QStringLiteral("statusTip"), action->statusTip(),
                  [action](const QString& s) { action->setStatusTip(s); });
    // The submenu is marked seen before its actions are walked, so menus that contain each other
    // do not recurse without end.
    if (QMenu* menu = action->menu<QMenu*>(); menu && !seen.contains(menu)) {
        seen.insert(menu);
        TranslateActions(menu->actions(), seen);
    }
}

void TranslateActions(const QList<QAction*>& actions, QSet<QObject*>& seen)
{
    for (QAction* action : actions)
        TranslateAction(action, seen);
}

void TranslateIndexed(QObject* owner, const QString& prefix, int count,
                      const std::function<QString(int)>& get,
                      const std::function<void(int, const QString&)>& set)
{
    for (int i = 0; i < count; ++i) {
        // Slots are named by prefix and index, such as "tab0" and "tab1", so each entry keeps its
        // own memory.
        TranslateSlot(owner, prefix + QString::number(i), get(i),
                      [&set, i](const QString& s) { set(i, s); });
    }
}

QString FiltersTranslated(const QString& filters)
{
    // "Tekstbestanden (*.txt);;...": each description translated, the patterns kept.
    QStringList shown;
    for (const QString& filter : filters.split(QLatin1String(";;"))) {
        // Splitting at the last " (" keeps earlier parentheses in the description: "Tekst (oud)
        // (*.txt)" gives the description "Tekst (oud)" and keeps " (*.txt)" as it is.
        const int open = filter.lastIndexOf(QLatin1String(" ("));
        shown << (open < 0 ? Translate(filter) : Translate(filter.left(open)) + filter.mid(open));
    }
    return shown.join(QLatin1String(";;"));
}

void TranslateFileDialog(QFileDialog* dialog)
{
    // The whole filter list is one slot, joined with ";;" and translated by FiltersTranslated
    // instead of Translate.
    TranslateSlot(
        dialog, QStringLiteral("nameFilters"), dialog->nameFilters().join(QLatin1String(";;")),
        [dialog](const QString& s) { dialog->setNameFilters(s.split(QLatin1String(";;"))); },
        FiltersTranslated);
}

bool InsideFileDialog(const QWidget* widget, const QWidget* window)
{
    // The platform dialog's own controls carry the toolkit's texts, not ours.
    for (const QWidget* w = widget->parentWidget(); w && w != window->parentWidget();
         w = w->parentWidget()) {
        if (qobject_cast<const QFileDialog*>(w))
            return true;
    }
    return false;
}

void TranslateWidget(QWidget* w, QSet<QObject*>& seen)
{
    TranslateSlot(w, QStringLiteral("windowTitle"), w->windowTitle(),
                  [w](const QString& s) { w->setWindowTitle(s); });
    TranslateSlot(w, QStringLiteral("toolTip"), w->toolTip(),
                  [w](const QString& s) { w->setToolTip(s); });

    // Only the first matching branch applies to each widget; the window title, tool tip and
    // actions are done for every widget.
    if (auto* label = qobject_cast<QLabel*>(w)) {
        TranslateSlot(w, QStringLiteral("text"), label->text(),
                      [label](const QString& s) { label->setText(s); });
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        auto* tool = qobject_cast<QToolButton*>(w);
        // Going through TranslateAction marks the action as seen, so the same action in a menu is
        // not translated twice.
        if (tool && tool->defaultAction())
            TranslateAction(tool->defaultAction(), seen);  // the button shows the action's text
        else
            TranslateSlot(w, QStringLiteral("text"), button->text(),
                          [button](const QString& s) { button->setText(s); });
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        TranslateSlot(w, QStringLiteral("title"), group->title(),
                      [group](const QString& s) { group->setTitle(s); });
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        TranslateSlot(w, QStringLiteral("placeholderText"), edit->placeholderText(),
                      [edit](const QString& s) { edit->setPlaceholderText(s); });
    } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
        TranslateIndexed(w, QStringLiteral("tab"), tabs->count(),
                         [tabs](int i) { return tabs->tabText(i); },
                         [tabs](int i, const QString& s) { tabs->setTabText(i, s); });
        TranslateIndexed(w, QStringLiteral("tabTip"), tabs->count(),
                         [tabs](int i) { return tabs->tabToolTip(i); },
                         [tabs](int i, const QString& s) { tabs->setTabToolTip(i, s); });
    } else if (auto* box = qobject_cast<QToolBox*>(w)) {
        TranslateIndexed(w, QStringLiteral("page"), box->count(),
                         [box](int i) { return box->itemText(i); },
                         [box](int i, const QString& s) { box->setItemText(i, s); });
        TranslateIndexed(w, QStringLiteral("pageTip"), box->count(),
                         [box](int i) { return box->itemToolTip(i); },
                         [box](int i, const QString& s) { box->setItemToolTip(i, s); });
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // Font combo boxes list font family names, which stay as they are.
        if (!qobject_cast<QFontComboBox*>(w))
            TranslateModelColumn(combo->model(), combo->modelColumn(), QModelIndex(), false);
    } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
        // The library's own tree: its nodes are captions the program put there.
        TranslateModelColumn(tree->model(), 0, QModelIndex(), true);
    } else if (auto* list = qobject_cast<QListView*>(w)) {
        TranslateModelColumn(list->model(), list->modelColumn(), QModelIndex(), false);
    } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
        TranslateHeader(header);
    } else if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
        TranslateFileDialog(dialog);
    }

    // Menus, menu bars, tool bars and widgets with context actions.
    TranslateActions(w->actions(), seen);
}

}  // namespace

void TranslateMenu(QMenu* menu)
{
    if (!menu)
        return;
    // The menu itself starts in the seen set, so its own actions never lead back into it.
    QSet<QObject*> seen{menu};
    TranslateAction(menu->menuAction(), seen);  // the menu's own title
    TranslateActions(menu->actions(), seen);
}

void TranslateWindow(QWidget* window)
{
    if (!window)
        return;
    QSet<QObject*> seen;
    TranslateWidget(window, seen);
    // findChildren returns all descendants, not just direct children, so nested panels and their
    // controls are covered in one pass.
    const QList<QWidget*> children = window->findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (!InsideFileDialog(child, window))
            TranslateWidget(child, seen);
    }
}
