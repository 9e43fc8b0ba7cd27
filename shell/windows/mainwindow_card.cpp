// The record card of the contacts and products modules: the module's screen on page 0's
// scroll box, fitted to the room it has, sharing the module's data source with the explorer.
#include "shell/windows/mainwindow.h"

#include "cards/cardfit.h"
#include "cards/fieldbuttonrules.h"
#include "cards/screenbuild.h"
#include "cards/screenfile.h"
#include "cards/windows/cardscreen.h"
#include "cards/windows/dbedits.h"
#include "cards/windows/fieldbuttons.h"
#include "data/administration.h"
#include "data/dm.h"
#include "data/engine/connection.h"
#include "data/engine/dataset.h"
#include "data/engine/field.h"
#include "documents/checks.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/settingsfile.h"
#include "shell/windows/cardchoosers.h"
#include "shell/windows/explorer.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>

namespace {

// Fits the card again whenever its area changes size.
class CardAreaWatcher : public QObject
{
public:
    // Parented to the scroll box, so the watcher is deleted with it; the fit callback is kept for
    // each resize.
    CardAreaWatcher(QObject* parent, std::function<void()> fit) : QObject(parent), m_fit(std::move(fit)) {}

protected:
    // Runs the fit on every resize of the watched object, then hands the event to the base filter,
    // which does not swallow it, so the viewport still resizes normally.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            m_fit();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_fit;
};

// The settings key for the chosen screen: module 6 has its own key, and every other module shares
// the other one.
QString ScreenKey(int module)
{
    return module == 6 ? QStringLiteral("SCHERMP") : QStringLiteral("SCHERMA");
}

// The data set's field names in field order; LoadScreen gets this list with the screen file.
QStringList ColumnsOf(const TDataSet& dataSet)
{
    QStringList columns;
    for (int i = 0; i < dataSet.FieldCount(); ++i)
        columns.append(dataSet.Field(i)->FieldName());
    return columns;
}

} // namespace

QWidget* TfrmMain::CardPanel() const
{
    return m_scrollBox->widget();
}

// With widgetResizable off, the panel keeps the size FitCardArea gives it, and scroll bars appear
// when it is larger than the viewport. The watcher sits on the viewport, so any change in the
// visible room refits the card.
void TfrmMain::InstallCard()
{
    // The card decides its own size; the area scrolls it.
    m_scrollBox->setWidgetResizable(false);
    m_scrollBox->viewport()->installEventFilter(new CardAreaWatcher(m_scrollBox, [this] { FitCardArea(); }));
    // The screen menu is rebuilt each time it opens, so it lists the screens present at that
    // moment and checks the current one.
    if (QAction* screens = FindMenuAction(m_popExtra, QStringLiteral("Scherm Lay-out"))) {
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("SchermLayout2"));
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillScreenMenu(menu); });
        screens->setMenu(menu);
    }
    RegisterFieldButtons();
    // The explorer calls this to put focus on the card's first control in tab order; nothing
    // happens when the card has no such control.
    m_explorerWidget->focusFirstCard = [this] {
        if (QWidget* first = FirstTabControl(CardPanel()))
            first->setFocus(Qt::OtherFocusReason);
    };
}

void TfrmMain::RegisterFieldButtons()
{
    // The actions are shared by every card; they act on the window that made them while it lives.
    const QPointer<TfrmMain> window(this);
    // Logs the call only when DialNumber reports success, with the number trimmed and cut to 80
    // characters.
    const auto dialAndLog = [window](TDBEditWBtn& edit) {
        if (DialNumber(edit) && window)
            window->LogTelephoneCall(edit.text().trimmed().left(80));
    };
    RegisterFieldButtonAction(KindTelephone, dialAndLog);
    RegisterFieldButtonAction(KindMobile, dialAndLog);
    RegisterFieldButtonAction(114, [window](TDBEditWBtn&) {
        if (window)
            window->ChooseProductSupplier();
    });
    // Both kinds open the price editor for the own-currency field that belongs to the button's
    // field.
    for (int kind : {122, 123}) {
        RegisterFieldButtonAction(kind, [window](TDBEditWBtn& edit) {
            if (window)
                window->OpenProductPrice(window->PriceFieldOfButton(edit.FieldName()));
        });
    }
    RegisterFieldButtonAction(KindPlaceChooser, [window](TDBEditWBtn& edit) {
        // The choosers need an open connection; without one the button does nothing.
        if (window && window->m_dm->Database())
            ChoosePlaceOfField(edit, *window->m_dm->Database(), window->m_dm->AdministrationFolder(), window,
                               window->runChooser);
    });
    RegisterFieldButtonAction(KindLinkedProducts, [window](TDBEditWBtn& edit) {
        if (window && window->m_dm->Database())
            ChooseLinkedProduct(edit, *window->m_dm->Database(), window->m_dm->AdministrationFolder(), window,
                                window->runChooser);
    });
    for (int kind : {107, 108, 109}) {
        // Each kind's check function is looked up once, when the action is registered. Its verdict
        // on the field's text is shown as a notice.
        RegisterFieldButtonAction(kind, [check = FieldCheckOfKind(kind)](TDBEditWBtn& edit) {
            ShowNotice(check(edit.text()), false);
        });
    }
}

// Example: for field "P_PRICE", when the products table has "P_PRICEE" the name stays "P_PRICE"
// and is then mapped to "P_SPRICE". For "P_XE" with no "P_XEE", it becomes "P_X".
QString TfrmMain::PriceFieldOfButton(const QString& field) const
{
    // The own-currency price: the field itself when it has a euro twin, else the name less its "E".
    QString price = m_dm->tabProducts->FindField(field + QLatin1Char('E')) ? field : field.chopped(1);
    if (price.compare(QStringLiteral("P_PRICE"), Qt::CaseInsensitive) == 0)
        price = QStringLiteral("P_SPRICE");
    return price;
}

void TfrmMain::ShowCard(int module)
{
    // Clearing comes first, so any early return leaves an empty panel rather than the previous
    // card.
    ClearCardPanel();
    TDataSet* dataSet = m_dataSource ? m_dataSource->DataSet() : nullptr;
    if (!m_admin || !dataSet)
        return;
    const QString folder = m_admin->Folder();
    const QString screenName = CurrentScreenName(folder, module);
    // Without a screen the width passed on is 0.
    const int screenWidth = screen() ? screen()->size().width() : 0;
    QString error;
    // A repair that fails, or a load that does not end in Loaded, marks the administration with
    // asScreenMissing and stops before fitting.
    if (EnsureScreenFile(folder, m_admin->Name(), module, screenName, &error, screenWidth) == ScreenRepair::Failed) {
        m_admin->SetStatus(asScreenMissing);
        return;
    }
    if (LoadScreen(CardPanel(), ScreenFilePath(folder, screenName, module), ColumnsOf(*dataSet), MakeCardContext(module))
        != ScreenLoad::Loaded) {
        m_admin->SetStatus(asScreenMissing);
        return;
    }
    FitCardArea();
}

CardContext TfrmMain::MakeCardContext(int module) const
{
    CardContext context;
    context.source = m_dataSource;
    context.administrationFolder = m_admin ? m_admin->Folder() : QString();
    context.dataFolder = DataFolder();
    context.postcodes = m_dm->Database() ? m_dm->Database()->sql() : QSqlDatabase();
    // Only module 1 counts as contacts. Without an administration the folder is empty, and without
    // a connection the postcodes database is a default QSqlDatabase.
    context.contactsModule = module == 1;
    return context;
}

void TfrmMain::FitCardArea()
{
    // Only the card modules are fitted, so viewport resizes in any other module leave the panel as
    // it is.
    if (m_module != 1 && m_module != 6)
        return;
    QList<CardControl> controls;
    // Only the panel's direct children are measured; FitCard weighs their extent against the
    // scroll box's outer size.
    for (QWidget* widget : CardPanel()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        controls.append(CardControlOf(widget));
    const CardFit fit = FitCard(m_scrollBox->size(), CardContentsExtent(controls));
    CardPanel()->resize(fit.card);
}

void TfrmMain::ClearCardPanel()
{
    ClearCard(CardPanel());
}

void TfrmMain::FillScreenMenu(QMenu* menu)
{
    menu->clear();
    if (!m_admin || (m_module != 1 && m_module != 6))
        return;
    const QString current = CurrentScreenName(m_admin->Folder(), m_module);
    // The group makes the checkable items exclusive, so exactly the clicked screen shows as
    // checked.
    auto* group = new QActionGroup(menu);
    for (const QString& name : ScreenNames(m_admin->Folder(), m_module)) {
        QAction* item = menu->addAction(name);
        item->setCheckable(true);
        item->setChecked(name.compare(current, Qt::CaseInsensitive) == 0);
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, name, item] {
            // The name comparison is case-insensitive, both here and in ChooseScreen, so a name
            // differing only in case counts as the current screen.
            if (item->isChecked())
                ChooseScreen(name);
        });
    }
}

void TfrmMain::ChooseScreen(const QString& screenName)
{
    if (!m_admin || (m_module != 1 && m_module != 6))
        return;
    if (screenName.compare(CurrentScreenName(m_admin->Folder(), m_module), Qt::CaseInsensitive) == 0)
        return;
    if (m_dataSource && m_dataSource->DataSet())
        m_dataSource->DataSet()->CheckBrowseMode();
    // The choice is stored under the module's key before ShowCard builds the card again.
    WriteSetting(m_admin->AdminIni(), ScreenKey(m_module), screenName);
    ShowCard(m_module);
}
