/*
 * Builds the navigation bar's selections page and its buttons. Each TSelectionButton shows one
 * entry. A static entry's button accepts a drag when the enclosing TSelectionsPage's
 * acceptsRecords hook approves it, and passes a drop on with its own number. TSelectionsPage keeps
 * "Alles" and the selection buttons in one exclusive button group above a stretch, and rebuilds
 * the buttons from the entries while keeping the pressed one. One shared pop-up menu, with its
 * kind line and "Selectie wijzigen", acts on the button last right-clicked.
 */
#include "selections/windows/selectionspage.h"

#include <QAction>
#include <QButtonGroup>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QVBoxLayout>

#include <utility>

#include "foundation/translate.h"
#include "selections/selectionicon.h"

namespace {

// The icon edge in pixels, for the selection buttons and for "Alles".
constexpr int kIconSize = 32;

// White captions on the grey page; a dynamic selection's button has the dark border.
QString ButtonStyle(bool dynamic)
{
    // %1 is the border: 2px dark for a dynamic selection, 1px light for a static one.
    return QStringLiteral("QToolButton { color: white; border: %1; border-radius: 2px; padding: 2px; }"
                          "QToolButton:checked { background: #606060; }")
        .arg(dynamic ? QStringLiteral("2px solid #202020") : QStringLiteral("1px solid #b0b0b0"));
}

void ShapeButton(QToolButton* button)
{
    // Checkable, so the exclusive group can keep exactly one button pressed.
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(kIconSize, kIconSize));
    // As wide as the navigation bar lets it be: a long name never widens the page.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    button->setMinimumWidth(0);
}

} // namespace

TSelectionButton::TSelectionButton(const TSelectionEntry& entry, QWidget* parent)
    : QToolButton(parent),
      m_entry(entry)
{
    // The object name and the tag both carry the number: selection 7 is btnSelectie7 with tag 7.
    setObjectName(QStringLiteral("btnSelectie%1").arg(entry.number));
    ShapeButton(this);
    setText(entry.caption);
    setToolTip(entry.hint);
    setProperty("tag", entry.number);
    const QImage icon = SelectionIconImage(entry.icon);
    if (!icon.isNull())
        setIcon(QIcon(QPixmap::fromImage(icon)));
    setStyleSheet(ButtonStyle(entry.dynamic));
    // Drops are enabled only on static selections; Accepts tests dynamic again for every event.
    setAcceptDrops(!entry.dynamic);
    // A right click emits customContextMenuRequested, which the page turns into its shared menu.
    setContextMenuPolicy(Qt::CustomContextMenu);
}

bool TSelectionButton::Accepts(const QMimeData* data) const
{
    // A dynamic selection's members follow its conditions: nothing is dropped on it.
    if (m_entry.dynamic)
        return false;
    // Walks up the parents to the first selections page; with no page, or no hook set, the data is
    // refused.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* page = qobject_cast<TSelectionsPage*>(w))
            return page->acceptsRecords && page->acceptsRecords(data);
    }
    return false;
}

void TSelectionButton::dragEnterEvent(QDragEnterEvent* event)
{
    if (Accepts(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TSelectionButton::dragMoveEvent(QDragMoveEvent* event)
{
    if (Accepts(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TSelectionButton::dropEvent(QDropEvent* event)
{
    // A refused drop is ignored and emits nothing.
    if (!Accepts(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit recordsDropped(m_entry.number, event->mimeData());
}

TSelectionsPage::TSelectionsPage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SelectionsPage"));
    // The grey page the white captions stand on (the navigation bar's palette is lighter).
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("TSelectionsPage { background: rgb(128, 128, 128); }"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(4, 4, 4, 4);
    m_layout->setSpacing(4);
    m_group = new QButtonGroup(this);
    // Exclusive, so checking one button releases the others; Press relies on this.
    m_group->setExclusive(true);

    m_all = new QToolButton(this);
    m_all->setObjectName(QStringLiteral("xbtnSelectAll"));
    ShapeButton(m_all);
    m_all->setText(Translate(NL("Alles")));
    m_all->setStyleSheet(ButtonStyle(false));
    m_all->setChecked(true);
    m_group->addButton(m_all);
    m_layout->addWidget(m_all);
    // The stretch is the layout's last item, and Rebuild inserts the selection buttons before it.
    m_layout->addStretch(1);
    // "Alles" reports 0, the number for no selection.
    connect(m_all, &QToolButton::clicked, this, [this] { emit selectionClicked(0); });

    m_buttonMenu = new QMenu(this);
    m_buttonMenu->setObjectName(QStringLiteral("popLijstBtns"));
    // The first line is disabled and shows the clicked button's kind; ShowButtonMenu sets its text
    // each time the menu opens.
    m_kindLine = m_buttonMenu->addAction(QString());
    m_kindLine->setEnabled(false);
    QAction* change = m_buttonMenu->addAction(Translate(NL("Selectie wijzigen")));
    change->setObjectName(QStringLiteral("actSelectieWijzigen"));
    connect(change, &QAction::triggered, this, [this] {
        // Rebuild clears m_menuButton, so choosing this after a rebuild emits nothing.
        if (m_menuButton)
            emit changeRequested(m_menuButton->Number());
    });
}

void TSelectionsPage::Rebuild(const QList<TSelectionEntry>& entries)
{
    // The pressed number is read before the buttons go and pressed again afterwards. If 5 was
    // pressed and entry 5 is still listed, 5 stays pressed; otherwise "Alles" is pressed.
    const int pressed = Pressed();
    m_menuButton = nullptr;
    setUpdatesEnabled(false);
    // A button may be the one whose click led here: it goes later.
    for (TSelectionButton* button : std::as_const(m_buttons)) {
        m_group->removeButton(button);
        m_layout->removeWidget(button);
        // Hidden now so it leaves the page at once, although it is deleted only when control
        // returns to the event loop.
        button->hide();
        button->deleteLater();
    }
    m_buttons.clear();
    m_buttons.reserve(entries.size());
    // Before the stretch that keeps the buttons at the top.
    int at = m_layout->count() - 1;
    for (const TSelectionEntry& entry : entries) {
        auto* button = new TSelectionButton(entry, this);
        m_group->addButton(button);
        m_layout->insertWidget(at++, button);
        m_buttons.append(button);
        // The number is captured by value because entry lives only for this pass of the loop.
        connect(button, &QToolButton::clicked, this, [this, number = entry.number] { emit selectionClicked(number); });
        connect(button, &TSelectionButton::recordsDropped, this, &TSelectionsPage::recordsDropped);
        connect(button, &QWidget::customContextMenuRequested, this,
                [this, button](const QPoint& at) { ShowButtonMenu(button, button->mapToGlobal(at)); });
    }
    setUpdatesEnabled(true);
    Press(pressed);
}

// A number with no button, 0 included, presses "Alles"; the exclusive group releases the rest.
void TSelectionsPage::Press(int number)
{
    if (TSelectionButton* button = ButtonOf(number))
        button->setChecked(true);
    else
        m_all->setChecked(true);
}

// Returns 0 when no selection button is checked, which is the case while "Alles" is pressed.
int TSelectionsPage::Pressed() const
{
    for (TSelectionButton* button : m_buttons) {
        if (button->isChecked())
            return button->Number();
    }
    return 0;
}

TSelectionButton* TSelectionsPage::ButtonOf(int number) const
{
    for (TSelectionButton* button : m_buttons) {
        if (button->Number() == number)
            return button;
    }
    return nullptr;
}

void TSelectionsPage::ShowButtonMenu(TSelectionButton* button, const QPoint& globalPosition)
{
    // Remembered so that "Selectie wijzigen" knows which selection to report.
    m_menuButton = button;
    m_kindLine->setText(SelectionKindLine(button->Entry()));
    m_buttonMenu->popup(globalPosition);
}
