/*
 * Drives the main window TfrmMain through the MainWindowTest fixture, checking module switching,
 * captions, menus, placement, timers, closing and creating administrations. Each test prepares an
 * administration and writes settings into the ini file named by OvraIni, then calls Started, which
 * returns a window that has read those settings. Tests that start twice do so to see a changed
 * setting take effect. Shared global state is changed only for the length of a test and then put
 * back by scoped helpers or explicit calls: feature flags, translations, the language index and
 * PATH. Menu rules are read back through dynamic properties on each QAction.
 */
#include "mainwindow_fixture.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>

#include "data/dm.h"
#include "data/engine/table.h"
#include "shell/features.h"
#include "shell/menurules.h"

namespace {

// Finds an action by the text kept in its quillonSource property, which stays fixed while the
// shown text changes with module or language. A negative modules, the default, matches any
// quillonModules value. Returns the first match in menu order, or nullptr, so callers assert
// before using it.
QAction* MenuAction(QMenu* menu, const QString& source, int modules = -1)
{
    for (QAction* a : menu->actions()) {
        if (a->property("quillonSource").toString() == source
            && (modules < 0 || a->property("quillonModules").toInt() == modules))
            return a;
    }
    return nullptr;
}

// Reads the caption label that names the module and the current record, for example "CONTACTEN -
// Aerts".
QString Caption(TfrmMain& w)
{
    return w.findChild<QLabel*>(QStringLiteral("labMainCap"))->text();
}

// Sets a feature for one test and puts it back.
class FeatureOn
{
public:
    // Reads the flag before changing it so the destructor can restore it, even when an ASSERT
    // leaves the test early.
    explicit FeatureOn(TFeature f, bool on = true) : m_feature(f), m_was(IsFeatureAvailable(f))
    {
        SetFeatureAvailable(f, on);
    }
    ~FeatureOn() { SetFeatureAvailable(m_feature, m_was); }

private:
    TFeature m_feature;
    // State of the feature at construction, written back by the destructor.
    bool m_was;
};

} // namespace

TEST_F(MainWindowTest, StartOpensTheDefaultAdministrationOnTheFirstContact)
{
    MakeAdministration();
    auto w = Started();
    // Joining the collected messages into the failure text shows why start-up left started false.
    ASSERT_TRUE(started) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    // Phase 1 is normal running. Later tests see 2 while an administration is being created and 3
    // after the window has closed.
    EXPECT_EQ(RunPhase(), 1);
    EXPECT_EQ(w->CurrentModule(), 1);
    EXPECT_EQ(w->CurrentDataSource(), w->DataModule()->dsPersPerCat);
    // The title ends in a space where a VAT-inclusive administration shows "(BTWi)", as the next
    // test expects.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Quillon PRO   Administratie: Demo "));
    EXPECT_EQ(Caption(*w), QStringLiteral("CONTACTEN - Bakkerij Peeters Jan"));
    EXPECT_EQ(LoadExitMarker(), QStringList{QStringLiteral("Demo")}) << "the marker lists the open administration";
    EXPECT_EQ(w->findChild<QStackedWidget*>(QStringLiteral("NotebookMain"))->currentIndex(), 0);
    // 758 is also the width that the placement test widens a narrower stored width to.
    EXPECT_EQ(w->minimumSize(), QSize(758, 390));
    EXPECT_EQ(w->font().family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("panelMainTitelbalk"))->height(), 21);
    EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("panel_explorer"))->width(), 194);
    EXPECT_TRUE(w->findChild<QWidget*>(QStringLiteral("PanelScreenDesigner"))->isHidden());
    EXPECT_FALSE(w->findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().isNull()) << "contacts.bmp";
}

TEST_F(MainWindowTest, CardPanelTakesScrollBoxColorOverMainColor)
{
    MakeAdministration();
    auto background = [](TfrmMain& w) {
        return w.findChild<QWidget*>(QStringLiteral("ScrollBoxKlaContents"))->palette().color(QPalette::Window);
    };
    // 16711680 is 0xFF0000. Read as BGR, that byte is blue, so the card background becomes
    // QColor(0, 0, 255) while SCROLLBOXCOLOR is unset.
    WriteSetting(OvraIni(), QStringLiteral("MAINCOLOR"), QStringLiteral("16711680"));   // blue (BGR)
    {
        // The window is dropped at the end of this block so that the next Started builds a new one
        // reading the changed ini.
        auto w = Started();
        EXPECT_EQ(background(*w), QColor(0, 0, 255));
    }
    // 255 fills only the low byte, which is red in BGR, and it must win over the blue MAINCOLOR
    // still in the ini.
    WriteSetting(OvraIni(), QStringLiteral("SCROLLBOXCOLOR"), QStringLiteral("255"));   // red
    auto w = Started();
    EXPECT_EQ(background(*w), QColor(255, 0, 0));
}

TEST_F(MainWindowTest, VatInclusiveAdministrationShowsItInTheCaption)
{
    NewAdministration request;
    request.name = QStringLiteral("Incl");
    request.vatInclusive = true;
    // The files are made directly rather than through MakeAdministration, so DEFADMIN is written
    // by hand for Started to open "Incl".
    ASSERT_TRUE(CreateAdministrationFiles(request));
    WriteSetting(OvraIni(), QStringLiteral("DEFADMIN"), request.name);
    auto w = Started();
    ASSERT_TRUE(started);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Quillon PRO   Administratie: Incl (BTWi)"));
}

TEST_F(MainWindowTest, ModuleButtonsSwitchBetweenContactsAndProducts)
{
    MakeAdministration();
    auto w = Started();
    ASSERT_TRUE(started);
    Tdm* dm = w->DataModule();
    // A second contact, current when the module is left.
    ASSERT_TRUE(dm->tabContacts->Append());
    dm->tabContacts->FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("Aerts"));
    ASSERT_TRUE(dm->tabContacts->Post()) << dm->tabContacts->LastError().toStdString();
    // Field 0 is read after Post as the record's integer key, so it identifies the stored second
    // contact.
    const qint64 second = dm->tabContacts->Field(0)->AsInteger();
    EXPECT_EQ(Caption(*w), QStringLiteral("CONTACTEN - Aerts")) << "the caption follows the current record";

    auto* products = w->findChild<QToolButton*>(QStringLiteral("btnMenuProducts"));
    auto* contacts = w->findChild<QToolButton*>(QStringLiteral("btnMenuContacts"));
    // The window records the current contact as it leaves the contacts module; LastContact must
    // then equal the second contact.
    QTest::mouseClick(products, Qt::LeftButton);
    EXPECT_EQ(w->CurrentModule(), 6);
    EXPECT_EQ(w->CurrentDataSource(), dm->dsProducts);
    EXPECT_TRUE(products->isChecked());
    EXPECT_FALSE(contacts->isChecked());
    EXPECT_TRUE(Caption(*w).startsWith(QStringLiteral("PRODUCTEN"))) << Caption(*w).toStdString();
    EXPECT_EQ(w->LastContact(), second);

    // Moving the cursor to the first record before returning shows that the window goes back to
    // the remembered contact, not to wherever the table was left.
    dm->tabContacts->First();
    QTest::mouseClick(contacts, Qt::LeftButton);
    EXPECT_EQ(w->CurrentModule(), 1);
    EXPECT_EQ(dm->tabContacts->Field(0)->AsInteger(), second) << "the last contact is shown again";
    EXPECT_EQ(Caption(*w), QStringLiteral("CONTACTEN - Aerts"));
}

TEST_F(MainWindowTest, LeavingAProductWithASupplierShowsThatContact)
{
    MakeAdministration();
    auto w = Started();
    ASSERT_TRUE(started);
    Tdm* dm = w->DataModule();
    ASSERT_TRUE(dm->tabContacts->Append());
    dm->tabContacts->FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("Leverancier"));
    ASSERT_TRUE(dm->tabContacts->Post());
    const qint64 supplier = dm->tabContacts->Field(0)->AsInteger();
    // The cursor leaves the supplier, so the contact remembered on switching to products is the
    // first record, not the supplier.
    dm->tabContacts->First();
    w->SwitchModule(6);
    ASSERT_TRUE(dm->tabProducts->Append());
    // P_SUPNR takes the supplier contact's integer key.
    dm->tabProducts->FieldByName(QStringLiteral("P_SUPNR"))->SetValue(supplier);
    ASSERT_TRUE(dm->tabProducts->Post()) << dm->tabProducts->LastError().toStdString();
    // Going back to contacts must land on the current product's supplier, not the first record
    // remembered when contacts was left.
    QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("btnMenuContacts")), Qt::LeftButton);
    EXPECT_EQ(dm->tabContacts->Field(0)->AsInteger(), supplier);
}

TEST_F(MainWindowTest, DocumentsModuleBindsTheDocumentsAndUnbuiltModulesAreRefused)
{
    MakeAdministration();
    auto w = Started();
    ASSERT_TRUE(started);
    w->SwitchModule(7);
    EXPECT_EQ(w->CurrentModule(), 7);
    EXPECT_EQ(w->CurrentDataSource(), w->DataModule()->dsTabFacturen);
    // Pages of NotebookMain seen in this test: 0 for contacts at start, 1 for the report and
    // e-mail designers, 2 for documents, 3 for the calendar.
    EXPECT_EQ(w->findChild<QStackedWidget*>(QStringLiteral("NotebookMain"))->currentIndex(), 2);
    w->SwitchModule(1);
    EXPECT_EQ(w->CurrentModule(), 1);
    // A refused switch leaves the module that was current, here 1, rather than falling back to
    // another one.
    w->SwitchModule(9);
    EXPECT_EQ(w->CurrentModule(), 1) << "module 9 has no window yet";
    // The card designer is built: it designs the contacts card in place.
    w->SwitchModule(2);
    EXPECT_EQ(w->CurrentModule(), 2);
    // The card designer is found by its object name once module 2 is current.
    EXPECT_NE(w->findChild<QObject*>(QStringLiteral("CardDesigner")), nullptr);
    w->SwitchModule(1);
    EXPECT_EQ(w->CurrentModule(), 1);
    // The report designer is built: page 1 hosts it.
    w->SwitchModule(3);
    EXPECT_EQ(w->CurrentModule(), 3);
    EXPECT_EQ(w->findChild<QStackedWidget*>(QStringLiteral("NotebookMain"))->currentIndex(), 1);
    // The e-mail designer is built: page 1 hosts it.
    w->SwitchModule(4);
    EXPECT_EQ(w->CurrentModule(), 4);
    EXPECT_EQ(w->findChild<QStackedWidget*>(QStringLiteral("NotebookMain"))->currentIndex(), 1);
    // The calendar is built: page 3 hosts its form.
    w->SwitchModule(5);
    EXPECT_EQ(w->CurrentModule(), 5);
    EXPECT_EQ(w->findChild<QStackedWidget*>(QStringLiteral("NotebookMain"))->currentIndex(), 3);
    EXPECT_NE(w->CalendarForm(), nullptr);
}

TEST_F(MainWindowTest, MenusShowTheirItemsByTheModuleDigits)
{
    MakeAdministration();
    auto w = Started();
    ASSERT_TRUE(started);
    QMenu* file = w->FileMenu();
    w->SwitchModule(6);
    QAction* labels = MenuAction(file, QStringLiteral("Etiketten"));
    QAction* diaries = MenuAction(file, QStringLiteral("Agendas"));
    QAction* exit = MenuAction(file, QStringLiteral("&Afsluiten"));
    ASSERT_TRUE(labels && diaries && exit);
    {
        // With Print off, the rule still marks the labels item as shown but the feature hides it.
        // That is why quillonShownByRule and isVisible are checked separately.
        FeatureOn noPrinting(TFeature::Print, false);
        // Visibility is worked out when aboutToShow fires, so each module switch below is followed
        // by emitting it again before checking.
        Q_EMIT file->aboutToShow();
        EXPECT_TRUE(labels->property("quillonShownByRule").toBool()) << "16 holds 6";
        EXPECT_FALSE(diaries->property("quillonShownByRule").toBool()) << "1 does not hold 6";
        EXPECT_FALSE(labels->isVisible()) << "a feature that is off hides its items";
        EXPECT_TRUE(exit->isVisible());
    }
    {
        FeatureOn lists(TFeature::Print);
        Q_EMIT file->aboutToShow();
        EXPECT_TRUE(labels->isVisible());
        EXPECT_FALSE(diaries->isVisible());
        w->SwitchModule(1);
        Q_EMIT file->aboutToShow();
        EXPECT_TRUE(labels->isVisible());
        EXPECT_TRUE(diaries->isVisible());
        EXPECT_EQ(MenuAction(file, QStringLiteral("Lijsten en Enveloppen"))->text(), QStringLiteral("Lijsten en Enveloppen"));
        w->SwitchModule(6);
        Q_EMIT file->aboutToShow();
        // In the products module the same item is shortened to "Lijsten", found by its unchanged
        // source text.
        EXPECT_EQ(MenuAction(file, QStringLiteral("Lijsten en Enveloppen"))->text(), QStringLiteral("Lijsten"));
    }
    // Every item follows the rule of its number, in the module shown, on every menu.
    for (int module : {1, 6, 7}) {
        w->SwitchModule(module);
        for (QMenu* menu : {w->FileMenu(), w->EditMenu(), w->SearchMenu(), w->ExtraMenu()}) {
            Q_EMIT menu->aboutToShow();
            for (QAction* a : menu->actions()) {
                const int modules = a->property("quillonModules").toInt();
                EXPECT_EQ(a->property("quillonShownByRule").toBool(), IsMenuItemVisible(modules, module))
                    << a->property("quillonSource").toString().toStdString() << " in " << module;
                // Separators are left out of the availability check, as are hidden items.
                if (a->isVisible() && !a->isSeparator()) {
                    EXPECT_TRUE(IsMenuItemAvailable(a->property("quillonSource").toString(), modules));
                }
            }
        }
    }
}

TEST_F(MainWindowTest, EditMenuCaptionsFollowTheModuleNoun)
{
    MakeAdministration();
    auto w = Started();
    ASSERT_TRUE(started);
    Q_EMIT w->EditMenu()->aboutToShow();
    EXPECT_EQ(MenuAction(w->EditMenu(), QStringLiteral("Toevoegen"))->text(), QStringLiteral("Contact toevoegen"));
    // The appointment item adds the current contact's name cut to 15 characters plus "...":
    // "Bakkerij Peeters Jan" becomes "Bakkerij Peeter...".
    EXPECT_EQ(MenuAction(w->EditMenu(), QStringLiteral("Afspraak toevoegen"))->text(),
              QStringLiteral("Afspraak toevoegen <Bakkerij Peeter...>"));
    w->SwitchModule(6);
    Q_EMIT w->EditMenu()->aboutToShow();
    EXPECT_EQ(MenuAction(w->EditMenu(), QStringLiteral("Verwijderen"))->text(), QStringLiteral("Product verwijderen"));
}

TEST_F(MainWindowTest, UnbuiltCommandsStayHiddenAndTheExplorerCommandsWork)
{
    MakeAdministration();
    auto w = Started();
    ASSERT_TRUE(started);
    // The word-processor merge, the e-mail designer and the report designer are built: their
    // buttons and the layout page are there.
    for (const char* shown : {"btnLayoutWord", "btnLayoutEmail", "btnLayoutLijsten"})
        EXPECT_FALSE(w->findChild<QWidget*>(QString::fromLatin1(shown))->isHidden()) << shown;
    // The selections are built: their menu button and page are there in the contacts module.
    EXPECT_FALSE(w->findChild<QWidget*>(QStringLiteral("btnMMSelecties"))->isHidden());
    // The documents page and the calendar are built.
    EXPECT_FALSE(w->findChild<QWidget*>(QStringLiteral("btnMenuFacs"))->isHidden());
    EXPECT_FALSE(w->findChild<QWidget*>(QStringLiteral("btnMenuCalender"))->isHidden());
    auto* bar = w->findChild<QToolBox*>(QStringLiteral("LookOut1"));
    // ASSERT rather than EXPECT, so the itemText calls below never ask for a page that is not
    // there.
    ASSERT_EQ(bar->count(), 3) << "only the Menu, Lay-out and Selecties pages have working buttons";
    EXPECT_EQ(bar->itemText(0), QStringLiteral("Menu"));
    EXPECT_EQ(bar->itemText(1), QStringLiteral("Lay-out"));
    EXPECT_EQ(bar->itemText(2), QStringLiteral("Selecties"));
    for (const char* working : {"actToevoegen", "actVerwijderen", "actAllesSelecteren", "actExplorer", "actZoeken",
                                "actLopendeAfspraken", "actVervangen", "actInstellingen"})
        EXPECT_TRUE(w->findChild<QAction*>(QString::fromLatin1(working))->isEnabled()) << working;
    EXPECT_TRUE(w->findChild<QWidget*>(QStringLiteral("btnMMZoeken"))->isEnabled());
    EXPECT_TRUE(w->findChild<QWidget*>(QStringLiteral("btnMMBewerken"))->isEnabled());
    for (const char* waiting : {"actSelectieOpheffen"})
        EXPECT_FALSE(w->findChild<QAction*>(QString::fromLatin1(waiting))->isEnabled()) << waiting;
    EXPECT_EQ(w->findChild<QAction*>(QStringLiteral("actToevoegen"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    // Help needs the help pages; Info needs the splash.
    Q_EMIT w->HelpMenu()->aboutToShow();
    // With no help/help.html in the home folder Help stays hidden. The default start-up services
    // give Info nothing to show, unlike InfoShowsTheSplashWindowAgain.
    EXPECT_FALSE(w->findChild<QAction*>(QStringLiteral("actHelp"))->isVisible());
    EXPECT_FALSE(w->findChild<QAction*>(QStringLiteral("actInfo"))->isVisible());
    // Writing the page and emitting aboutToShow again shows that the file check is repeated each
    // time the menu opens.
    home.write(QStringLiteral("help/help.html"), "<html></html>");
    Q_EMIT w->HelpMenu()->aboutToShow();
    EXPECT_TRUE(w->findChild<QAction*>(QStringLiteral("actHelp"))->isVisible());
    // The contacts have selections: Selecties at 264, Help after it.
    EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("btnMMSelecties"))->x(), 264);
    EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("btnMMHelp"))->x(), 330);
    EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("btnMMExtra"))->x(), 198);
}

TEST_F(MainWindowTest, ToolButtonsChangeCaptionPerModuleAndKeepTheirAccessKeys)
{
    MakeAdministration();
    {
        auto w = Started();
        ASSERT_TRUE(started);
        auto* file = w->findChild<QToolButton*>(QStringLiteral("btnMMBestand"));
        // In Dutch the access keys are Alt+B for Bestand and Alt+W for Bewerken.
        EXPECT_EQ(file->shortcut(), QKeySequence(QStringLiteral("Alt+B")));
        EXPECT_EQ(w->findChild<QToolButton*>(QStringLiteral("btnMMBewerken"))->shortcut(),
                  QKeySequence(QStringLiteral("Alt+W")));
    }
    // Translations are loaded and LANGUAGE is written before Started, so the new window is built
    // in English.
    LoadTranslations(ProgramFolder() + QStringLiteral("dll/Strings.DAT"));
    WriteSetting(OvraIni(), QStringLiteral("LANGUAGE"), QStringLiteral("UK"));
    auto w = Started();
    ASSERT_TRUE(started);
    auto* file = w->findChild<QToolButton*>(QStringLiteral("btnMMBestand"));
    // "UK" in the ini maps to language index 3.
    EXPECT_EQ(LanguageIndex(), 3);
    EXPECT_EQ(file->text(), QStringLiteral("&File"));
    EXPECT_EQ(w->findChild<QToolButton*>(QStringLiteral("btnMenuProducts"))->text(), QStringLiteral("&Products"));
    EXPECT_NE(file->text(), QStringLiteral("&Bestand"));
    // The access key follows the ampersand in the translated text: "&File" gives Alt+F.
    EXPECT_EQ(file->shortcut(), QKeySequence(QStringLiteral("Alt+F")));
    EXPECT_EQ(w->findChild<QToolButton*>(QStringLiteral("btnMMBewerken"))->shortcut(), QKeySequence(QStringLiteral("Alt+E")));
    EXPECT_EQ(w->windowTitle(), MainWindowCaption(QStringLiteral("Demo"), false));
    EXPECT_EQ(Caption(*w), QStringLiteral("CONTACTS - Bakkerij Peeters Jan"));
    // Back in Dutch from the kept sources.
    SetLanguageIndex(1);
    w->TranslateAll();
    EXPECT_EQ(file->text(), QStringLiteral("&Bestand"));
    // Puts the translation table back so later tests see Dutch texts.
    ResetTranslations();
}

TEST_F(MainWindowTest, PlacementIsReadAtCreationAndWrittenAtClose)
{
    MakeAdministration();
    struct Case
    {
        const char* stored;   // nullptr: no MAINPOS
        bool maximised;
        QRect bounds;
        const char* written;
    };
    // Stored values and what comes back: width 700 is widened to the 758 minimum and saved as 758.
    // "|||" has no numbers and gives 0,0,800,600. "MAX|" and a missing key both open maximised.
    const Case cases[] = {
        {"|10|20|700|500|", false, QRect(10, 20, 758, 500), "|10|20|758|500|"},
        {"|30|40|900|600|", false, QRect(30, 40, 900, 600), "|30|40|900|600|"},
        {"|||", false, QRect(0, 0, 800, 600), "|0|0|800|600|"},
        {"MAX|", true, {}, "MAX|"},
        {nullptr, true, {}, "MAX|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        if (c.stored)
            WriteSetting(OvraIni(), QStringLiteral("MAINPOS"), QString::fromLatin1(c.stored));
        else
            WriteSetting(OvraIni(), QStringLiteral("MAINPOS"), QString());
        // Removing the whole ini also drops DEFADMIN, so it is written again for Started to find
        // Demo.
        if (!c.stored) {
            // An absent key, not an empty one.
            QFile::remove(OvraIni());
            WriteSetting(OvraIni(), QStringLiteral("DEFADMIN"), QStringLiteral("Demo"));
        }
        auto w = Started();
        ASSERT_TRUE(started);
        EXPECT_EQ(w->windowState().testFlag(Qt::WindowMaximized), c.maximised);
        // Geometry is compared only for normal windows, since a maximised window's size depends on
        // the screen.
        if (!c.maximised) {
            EXPECT_EQ(w->geometry(), c.bounds) << "narrower than the minimum width is widened";
        }
        // Closing writes MAINPOS from the actual geometry, so a widened width is what gets stored.
        EXPECT_TRUE(w->close());
        EXPECT_EQ(ReadSetting(OvraIni(), QStringLiteral("MAINPOS")), QString::fromLatin1(c.written));
    }
}

TEST_F(MainWindowTest, ClosingIsRefusedWhileAPrintPreviewIsOpen)
{
    MakeAdministration();
    auto w = Started();
    ASSERT_TRUE(started);
    // The window is shown so that close goes through the real close path that can be refused.
    w->show();
    w->SetPrintPreviewOpen(true);
    // close returns false when refused, and the warning text is collected in messages.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(Said(QStringLiteral("Er is printvoorbeeld open. Sluit dit eerst om verder te gaan.")));
    EXPECT_EQ(RunPhase(), 1) << "the run goes on as it was";
    ASSERT_NE(w->Administration(), nullptr);
    EXPECT_EQ(w->CurrentModule(), 1);
    w->SetPrintPreviewOpen(false);
    EXPECT_TRUE(w->close());
    // A closed window gives up its administration, and the run moves to phase 3.
    EXPECT_EQ(w->Administration(), nullptr);
    EXPECT_EQ(RunPhase(), 3);
}

TEST_F(MainWindowTest, ReminderTimerFollowsTimerIntAndReminderOn)
{
    MakeAdministration();
    struct Case
    {
        const char* interval;
        const char* on;
        int ms;
        bool active;
    };
    // TIMERINT is in minutes: 5 gives 300000 ms. An absent or non-numeric value falls back to
    // 120000. 0 gives interval 0 and a stopped timer. REMINDERON FALSE keeps the interval but
    // leaves the timer stopped.
    const Case cases[] = {
        {nullptr, nullptr, 120000, true},
        {"5", "TRUE", 300000, true},
        {"0", "TRUE", 0, false},
        {"abc", "TRUE", 120000, true},
        {"5", "FALSE", 300000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval ? c.interval : "(none)");
        WriteSetting(OvraIni(), QStringLiteral("TIMERINT"), c.interval ? QString::fromLatin1(c.interval) : QString());
        // An absent REMINDERON case is written as TRUE, so only the interval varies there.
        WriteSetting(OvraIni(), QStringLiteral("REMINDERON"), c.on ? QString::fromLatin1(c.on) : QStringLiteral("TRUE"));
        auto w = Started();
        ASSERT_TRUE(started);
        EXPECT_EQ(w->ReminderTimer()->interval(), c.ms);
        EXPECT_EQ(w->ReminderTimer()->isActive(), c.active);
        int ticks = 0;
        // The tick hook is replaced after start-up so the test counts calls instead of running the
        // real reminder check.
        w->reminderTick = [&ticks] { ++ticks; };
        // Invoking timeout directly runs the slot whether or not the timer is active, so every
        // case, stopped ones too, expects one tick.
        QMetaObject::invokeMethod(w->ReminderTimer(), "timeout");
        EXPECT_EQ(ticks, 1) << "the contacts module asks about reminders";
    }
}

TEST_F(MainWindowTest, CreatingAnAdministrationOpensItAndMakesItTheDefault)
{
    MakeAdministration();
    auto w = Started();
    ASSERT_TRUE(started);
    int phaseDuringCreation = 0;
    // CreateAdministration takes the new name and a creator callback that fills an error string on
    // failure. RunPhase is sampled inside the callback to see the creation phase.
    const bool ok = w->CreateAdministration(QStringLiteral("Tweede"), [&](QString* error) {
        phaseDuringCreation = RunPhase();
        NewAdministration request;
        request.name = QStringLiteral("Tweede");
        // Copies the profile of the open Demo administration into the new one.
        request.copyProfileFrom = QStringLiteral("Demo");
        return CreateAdministrationFiles(request, error);
    });
    ASSERT_TRUE(ok) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(phaseDuringCreation, 2);
    EXPECT_EQ(RunPhase(), 1);
    EXPECT_EQ(w->Administration()->Name(), QStringLiteral("Tweede"));
    EXPECT_EQ(w->CurrentModule(), 1);
    EXPECT_EQ(ReadSetting(OvraIni(), QStringLiteral("DEFADMIN")), QStringLiteral("Tweede"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Quillon PRO   Administratie: Tweede "));
    // The exit marker keeps every administration opened in this run, in order.
    EXPECT_EQ(LoadExitMarker(), (QStringList{QStringLiteral("Demo"), QStringLiteral("Tweede")}));

    // A failed creation says why, opens the administration that was open again and leaves
    // the run phase at 1.
    EXPECT_FALSE(w->CreateAdministration(QStringLiteral("Derde"), [](QString* error) {
        *error = QStringLiteral("kan niet");
        return false;
    }));
    EXPECT_EQ(RunPhase(), 1);
    EXPECT_TRUE(Said(QStringLiteral("kan niet")));
    ASSERT_NE(w->Administration(), nullptr);
    EXPECT_EQ(w->Administration()->Name(), QStringLiteral("Tweede"));
    EXPECT_EQ(w->CurrentModule(), 1);
    EXPECT_EQ(ReadSetting(OvraIni(), QStringLiteral("DEFADMIN")), QStringLiteral("Tweede"));
}

TEST_F(MainWindowTest, AccessKeysDropTheMenusAndTheKeyboardWorksThem)
{
    MakeAdministration();
    auto w = Started();
    ASSERT_TRUE(started);
    w->show();
    // Waits until the window is active so that the Alt+B key event reaches it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(w.get(), Qt::Key_B, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->FileMenu()->isVisible(); }, 2000)) << "Alt+B drops the file menu";
    // Below the button's left edge.
    auto* file = w->findChild<QToolButton*>(QStringLiteral("btnMMBestand"));
    // The menu is placed at the button's bottom-left corner in global coordinates.
    EXPECT_EQ(w->FileMenu()->pos(), file->mapToGlobal(QPoint(0, file->height())));
    QTest::keyClick(w->FileMenu(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->FileMenu()->isVisible(); }, 2000));
    // "&Afsluiten" from the keyboard closes the window.
    QTest::keyClick(w.get(), Qt::Key_B, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->FileMenu()->isVisible(); }, 2000));
    // With the file menu open, A picks "&Afsluiten" by its ampersand key.
    QTest::keyClick(w->FileMenu(), Qt::Key_A);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 2000));
    // Closing from the menu releases the administration, just as close() does.
    EXPECT_EQ(w->Administration(), nullptr);
}

TEST_F(MainWindowTest, InfoShowsTheSplashWindowAgain)
{
    MakeAdministration();
    QWidget* shownOver = nullptr;
    TStartupServices services;
    // The showInfo service makes Info visible; the callback records the parent it is handed.
    services.showInfo = [&shownOver](QWidget* parent) { shownOver = parent; };
    auto w = Started(services);
    ASSERT_TRUE(started);
    Q_EMIT w->HelpMenu()->aboutToShow();
    QAction* info = w->findChild<QAction*>(QStringLiteral("actInfo"));
    ASSERT_TRUE(info->isVisible());
    info->trigger();
    // Info passes the main window itself as the parent.
    EXPECT_EQ(shownOver, w.get());
}

// Without gucharmap, "Speciale tekens" names the package to install, in every language.
TEST_F(MainWindowTest, CharacterMapWithoutGucharmapNamesThePackage)
{
    MakeAdministration();
    auto w = Started();
    ASSERT_TRUE(started);
    struct PathBack
    {
        // Keeps PATH and restores it when the scope ends, including when an ASSERT leaves early.
        QByteArray path = qgetenv("PATH");
        ~PathBack() { qputenv("PATH", path); }
    } pathBack;
    // With PATH pointing only at the test home folder, the character map command cannot find the
    // program.
    qputenv("PATH", home.path().toLocal8Bit());  // no gucharmap there
    LoadTranslations(ProgramFolder() + QStringLiteral("dll/Strings.DAT"));
    QAction* charmap = MenuAction(w->ExtraMenu(), QStringLiteral("Speciale tekens"));
    ASSERT_TRUE(charmap);
    for (int language = 1; language <= 4; ++language) {
        SetLanguageIndex(language);
        // Cleared each time so that exactly one message per language can be counted.
        messages.clear();
        charmap->trigger();
        ASSERT_EQ(messages.size(), 1) << language;
        // Each language's message must name the package in quotes and must not mention Windows.
        EXPECT_TRUE(messages.first().contains(QStringLiteral("\"gucharmap\""))) << messages.first().toStdString();
        EXPECT_FALSE(messages.first().contains(QStringLiteral("Windows"))) << messages.first().toStdString();
    }
}
