/*
 * A wizard asks what to do with a search result: store it in an existing static selection or a new
 * one, remove it from the active selection, or nothing. Its pages sit in a QStackedWidget whose
 * index equals the page id. m_path is a stack of the pages shown, so Back retraces the route
 * taken. NextPage derives the route from the current page's choices, where -1 means Next finishes.
 * LeavePage checks each page and, on the last one, does the work through StoreSearchResult or
 * RemoveSearchResult, then reports back through the setup's callbacks.
 */
#include "selections/windows/searchwizard.h"

#include "foundation/messages.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "selections/selectionicon.h"
#include "selections/selections.h"
#include "selections/storesearchresult.h"
#include "selections/windows/iconchooser.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Item data roles in the selection list: the selection's number, its member count, and its name
// without the count.
constexpr int kNumberRole = Qt::UserRole;
constexpr int kCountRole = Qt::UserRole + 1;
constexpr int kNameRole = Qt::UserRole + 2;

QLabel* Caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QRadioButton* Radio(const char* name, const QString& text, QWidget* parent)
{
    auto* button = new QRadioButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

// autoDefault is off, so only the Next button, made default later, answers Enter.
QPushButton* Button(const char* name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

// m_canRemove is computed before the pages are built, because BuildChoicePage uses it. Pages are
// added in id order, so each stack index equals its id. Show comes last, once the buttons that
// UpdateButtons touches exist.
TdlgWMZoek::TdlgWMZoek(const TSearchWizardSetup& setup, QWidget* parent)
    : QDialog(parent), m_setup(setup),
      m_canRemove(setup.selectionsPageAvailable && CanRemoveResultFrom(setup.selections, setup.activeSelection))
{
    setObjectName(QStringLiteral("dlgWMZoek"));
    setWindowTitle(Translate(NL("Opslaan van zoekresultaat")));
    auto* layout = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages, 1);
    BuildChoicePage();
    BuildTargetPage();
    BuildNewSelectionPage();
    BuildReplacePage();
    BuildActivatePage();
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    layout->addWidget(rule);
    BuildButtons();
    resize(480, 340);
    Show(ChoicePage);
}

// The stack index matches the id only while pages are inserted in id order, as the constructor
// does.
QWidget* TdlgWMZoek::AddPage(PageId id)
{
    static const char* const names[] = {"pageChoice", "pageTarget", "pageNewSelection", "pageReplace", "pageActivate"};
    auto* page = new QWidget(m_pages);
    page->setObjectName(QLatin1String(names[id]));
    m_pages->insertWidget(id, page);
    return page;
}

void TdlgWMZoek::BuildChoicePage()
{
    QWidget* page = AddPage(ChoicePage);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Caption(Translate(NL("Wilt u het resultaat van uw zoekactie opslaan?")), page));
    m_save = Radio("rbSave", Translate(NL("In een selectie opslaan")), page);
    m_no = Radio("rbNo", Translate(NL("Nee")), page);
    m_remove = Radio("rbRemove", Translate(NL("Uit huidige selectie verwijderen")), page);
    m_remove->setVisible(m_canRemove);
    m_save->setChecked(true);
    // Every choice change calls UpdateButtons, so Next switches between finishing and moving on.
    for (QRadioButton* button : {m_save, m_no, m_remove}) {
        layout->addWidget(button);
        connect(button, &QRadioButton::toggled, this, &TdlgWMZoek::UpdateButtons);
    }
    layout->addStretch();
    m_showAfterSearch = new QCheckBox(Translate(NL("Deze wizard tonen na zoeken")), page);
    m_showAfterSearch->setObjectName(QStringLiteral("chkShowAfterSearch"));
    m_showAfterSearch->setChecked(SearchWizardShownAfterSearch(m_setup.ovraIni));
    // The setting is written as soon as the box is toggled, whether the wizard ends by finishing
    // or by cancel.
    connect(m_showAfterSearch, &QCheckBox::toggled, this,
            [this](bool shown) { SetSearchWizardShownAfterSearch(m_setup.ovraIni, shown); });
    layout->addWidget(m_showAfterSearch);
}

void TdlgWMZoek::BuildTargetPage()
{
    QWidget* page = AddPage(TargetPage);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Caption(Translate(NL("In welke selectie wilt u het resultaat van uw zoekactie opslaan?")), page));
    m_existing = Radio("rbExisting", Translate(NL("In bestaande selectie:")), page);
    layout->addWidget(m_existing);
    m_list = new QListWidget(page);
    m_list->setObjectName(QStringLiteral("lstSelections"));
    m_list->setIconSize(QSize(kSelectionIconSize, kSelectionIconSize));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_list, 1);
    m_new = Radio("rbNew", Translate(NL("In nieuwe selectie")), page);
    layout->addWidget(m_new);
    FillSelectionList();
    // Without a static selection, the existing choice and the list are disabled and a new
    // selection is preselected.
    if (m_list->count() > 0) {
        m_existing->setChecked(true);
        m_list->setCurrentRow(0);
    } else {
        m_existing->setEnabled(false);
        m_list->setEnabled(false);
        m_new->setChecked(true);
    }
    // Picking a selection in the list chooses "In bestaande selectie".
    connect(m_list, &QListWidget::itemPressed, this, [this] { m_existing->setChecked(true); });
    // Row -1 (no current item) leaves the radio choice alone but still updates the buttons, since
    // PageComplete depends on the current item.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            m_existing->setChecked(true);
        UpdateButtons();
    });
    for (QRadioButton* button : {m_existing, m_new})
        connect(button, &QRadioButton::toggled, this, &TdlgWMZoek::UpdateButtons);
}

// Static selections only: a dynamic one's members follow its conditions.
void TdlgWMZoek::FillSelectionList()
{
    // The list shows "name (count)". The name alone goes into kNameRole for the replace page's
    // text.
    for (const TSelectionInfo& info : m_setup.selections.List()) {
        if (info.dynamic)
            continue;
        const QString name = SelectionDisplayName(info);
        auto* item = new QListWidgetItem(FillPlaceholders(QStringLiteral("%s (%s)"), {name, QString::number(info.count)}), m_list);
        item->setIcon(QIcon(QPixmap::fromImage(SelectionIconImage(info.icon))));
        item->setData(kNumberRole, info.number);
        item->setData(kCountRole, info.count);
        item->setData(kNameRole, name);
    }
}

void TdlgWMZoek::BuildNewSelectionPage()
{
    QWidget* page = AddPage(NewSelectionPage);
    auto* layout = new QVBoxLayout(page);
    m_name = new QLineEdit(page);
    m_name->setObjectName(QStringLiteral("edSelNaam"));
    m_name->setPlaceholderText(Translate(NL("[Naam van nieuwe selectie]")));
    // Only the length is limited here; NewSelectionRefusal judges the name when the page is left.
    m_name->setMaxLength(60);
    layout->addWidget(m_name);
    auto* iconRow = new QHBoxLayout;
    m_iconImage = new QLabel(page);
    m_iconImage->setObjectName(QStringLiteral("imgIcon"));
    m_iconImage->setFixedSize(kSelectionIconSize, kSelectionIconSize);
    iconRow->addWidget(m_iconImage);
    m_iconButton = Button("btnIcon", Translate(NL("Icoon kiezen")), page);
    iconRow->addWidget(m_iconButton);
    iconRow->addStretch();
    layout->addLayout(iconRow);
    layout->addStretch();
    connect(m_iconButton, &QPushButton::clicked, this, &TdlgWMZoek::ChooseIcon);
}

void TdlgWMZoek::BuildReplacePage()
{
    QWidget* page = AddPage(ReplacePage);
    auto* layout = new QVBoxLayout(page);
    // Left empty here, because Show fills it each time the page appears; the chosen selection can
    // change between visits.
    m_members = Caption(QString(), page);
    m_members->setObjectName(QStringLiteral("labMembers"));
    layout->addWidget(m_members);
    m_add = Radio("rbAdd", Translate(NL("Resultaat van zoekactie toevoegen aan selectie")), page);
    m_replace = Radio("rbReplace", Translate(NL("Deze records vervangen door resultaat van zoekactie")), page);
    // Adding is the default; replacing is chosen only deliberately.
    m_add->setChecked(true);
    layout->addWidget(m_add);
    layout->addWidget(m_replace);
    layout->addStretch();
}

void TdlgWMZoek::BuildActivatePage()
{
    QWidget* page = AddPage(ActivatePage);
    auto* layout = new QVBoxLayout(page);
    m_activate = new QCheckBox(Translate(NL("Deze selectie activeren in de verkenner")), page);
    m_activate->setObjectName(QStringLiteral("chkActivate"));
    // Only honoured when the selections page is available (see StoreResult).
    m_activate->setChecked(true);
    layout->addWidget(m_activate);
    layout->addStretch();
}

void TdlgWMZoek::BuildButtons()
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    m_back = Button("btnBack", Translate(NL("Vorige")), this);
    m_next = Button("btnNext", Translate(NL("Volgende")), this);
    m_next->setDefault(true);
    m_cancel = Button("btnCancel", Translate(NL("Annuleren")), this);
    row->addWidget(m_back);
    row->addWidget(m_next);
    row->addWidget(m_cancel);
    // The cast relies on layout() being the QVBoxLayout the constructor created.
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    connect(m_back, &QPushButton::clicked, this, &TdlgWMZoek::GoBack);
    connect(m_next, &QPushButton::clicked, this, &TdlgWMZoek::GoNext);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TdlgWMZoek::ChooseIcon()
{
    // An empty result means nothing was chosen, and the earlier icon stays. m_icon holds the image
    // data later passed as the new selection's icon.
    const QByteArray icon = ChooseSelectionIcon(this, m_setup.programFolder);
    if (icon.isEmpty())
        return;
    m_icon = icon;
    QImage shown;
    shown.loadFromData(m_icon);
    m_iconImage->setPixmap(QPixmap::fromImage(shown));
}

int TdlgWMZoek::CurrentPage() const
{
    // Gives -1 before the first Show.
    return m_path.isEmpty() ? -1 : m_path.last();
}

int TdlgWMZoek::ChosenNumber() const
{
    // Gives 0 without a current item.
    return m_list->currentItem() ? m_list->currentItem()->data(kNumberRole).toInt() : 0;
}

int TdlgWMZoek::ChosenCount() const
{
    return m_list->currentItem() ? m_list->currentItem()->data(kCountRole).toInt() : 0;
}

int TdlgWMZoek::AfterDestination() const
{
    return m_setup.selectionsPageAvailable ? int(ActivatePage) : -1;
}

// For example, "save" then an existing selection with 12 members leads to ReplacePage, then
// ActivatePage when available, otherwise it finishes. With 0 members, the replace page is skipped
// because there is nothing to replace. "No" and "remove" finish on the first page.
int TdlgWMZoek::NextPage() const
{
    switch (CurrentPage()) {
    case ChoicePage:
        return m_save->isChecked() ? int(TargetPage) : -1;
    case TargetPage:
        if (m_new->isChecked())
            return NewSelectionPage;
        return ChosenCount() > 0 ? int(ReplacePage) : AfterDestination();
    case NewSelectionPage:
    case ReplacePage:
        return AfterDestination();
    default:
        return -1;
    }
}

bool TdlgWMZoek::PageComplete() const
{
    // Only the target page can be incomplete: "existing" needs a current list item.
    return CurrentPage() != TargetPage || m_new->isChecked() || m_list->currentItem() != nullptr;
}

void TdlgWMZoek::UpdateButtons()
{
    // Back appears from the second page on.
    m_back->setVisible(m_path.size() > 1);
    m_next->setText(NextPage() == -1 ? Translate(NL("Voltooien")) : Translate(NL("Volgende")));
    m_next->setEnabled(PageComplete());
}

void TdlgWMZoek::Show(int id)
{
    // Every page shown is pushed, including one reached by Back; GoBack pops it first for that
    // reason.
    m_path.append(id);
    m_pages->setCurrentIndex(id);
    if (id == ReplacePage && m_list->currentItem())
        m_members->setText(FillPlaceholders(Translate(NL("Selectie <%s> bevat <%s> records")),
                                            {m_list->currentItem()->data(kNameRole).toString(), QString::number(ChosenCount())}));
    else if (id == NewSelectionPage)
        m_name->setFocus();
    UpdateButtons();
}

void TdlgWMZoek::GoBack()
{
    // Both the current page and the previous one are popped, and Show pushes the previous one
    // again. For example, [0, 1, 3] becomes [0, 1] showing page 1.
    if (m_path.size() < 2)
        return;
    m_path.removeLast();
    const int previous = m_path.takeLast();
    Show(previous);
}

void TdlgWMZoek::GoNext()
{
    // LeavePage runs before NextPage is read again. On the last page it does the work, and a
    // failure keeps the wizard open.
    if (!PageComplete() || !LeavePage())
        return;
    const int next = NextPage();
    if (next != -1)
        Show(next);
    else
        accept();
}

// The page's own checks, and on the last page the work itself; false keeps the page.
bool TdlgWMZoek::LeavePage()
{
    // "No" just finishes. "Remove" finishes only when RemoveResult succeeds.
    if (CurrentPage() == ChoicePage && !m_save->isChecked())
        return !m_remove->isChecked() || RemoveResult();
    if (CurrentPage() == NewSelectionPage) {
        // The whole selection list is passed, along with whether an icon was chosen.
        const QString refusal = NewSelectionRefusal(m_setup.selections.List(), m_name->text(), !m_icon.isEmpty());
        if (!refusal.isEmpty()) {
            ShowNotice(refusal, false);
            return false;
        }
    }
    // Pages that lead on just pass; the last page passes only when the store succeeds.
    return NextPage() != -1 || StoreResult();
}

bool TdlgWMZoek::StoreResult()
{
    TResultDestination destination;
    // Replace applies only to an existing selection with members, matching the route through
    // ReplacePage.
    if (!m_new->isChecked()) {
        destination.number = ChosenNumber();
        destination.replace = ChosenCount() > 0 && m_replace->isChecked();
    } else if (m_made > 0) {
        destination.number = m_made;
    } else {
        destination.name = m_name->text();
        destination.icon = m_icon;
    }
    const TResultOutcome outcome = StoreSearchResult(m_setup.selections, m_setup.where, destination, m_setup.plural);
    // selectionsChanged runs whenever a selection was created, even if the outcome then reports
    // failure.
    if (outcome.created) {
        m_made = outcome.number;
        if (m_setup.selectionsChanged)
            m_setup.selectionsChanged();
    }
    if (!outcome.ok) {
        ShowNotice(outcome.message, false);
        return false;
    }
    if (m_setup.membersChanged)
        m_setup.membersChanged(outcome.number);
    // Success is reported with the outcome's own message too.
    ShowNotice(outcome.message, false);
    // Activation needs the selections page, the box checked, and a callback.
    if (m_setup.selectionsPageAvailable && m_activate->isChecked() && m_setup.activate)
        m_setup.activate(outcome.number);
    return true;
}

bool TdlgWMZoek::RemoveResult()
{
    // Works on the active selection given in the setup, with the same where condition used for
    // storing.
    const TResultOutcome outcome =
        RemoveSearchResult(m_setup.selections, m_setup.activeSelection, m_setup.where, m_setup.plural);
    if (!outcome.ok) {
        ShowNotice(outcome.message, false);
        return false;
    }
    if (m_setup.membersChanged)
        m_setup.membersChanged(outcome.number);
    ShowNotice(outcome.message, false);
    return true;
}

bool RunSearchWizard(QWidget* parent, const TSearchWizardSetup& setup)
{
    // Returns false without a dialog when the module or count does not apply. Otherwise it returns
    // true only when the wizard finishes.
    if (!SearchWizardApplies(setup.module, setup.resultCount))
        return false;
    TdlgWMZoek wizard(setup, parent);
    return wizard.exec() == QDialog::Accepted;
}
