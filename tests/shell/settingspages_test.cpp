/*
 * Tests the settings dialog's pages on the shown main window with Groot open and Klein beside it.
 * WithSettings opens the dialog with Ctrl+S through the runSettings hook, runs the work, clicks OK
 * or Cancel in the dialog's own button box, and reports whether the dialog closed, rejecting it if
 * it did not. The checks then read the settings files, the shared profiles table, and the live
 * objects that OK updates: invoice options, the reminder timer, the print query, the record rules
 * and the currency settings. Show brings a page forward by its tab text and lets pending events
 * run so clicks land.
 */
#include "mainwindow_fixture.h"

#include "data/dm.h"
#include "data/engine/dataset.h"
#include "data/engine/field.h"
#include "data/engine/query.h"
#include "data/engine/table.h"
#include "data/printquery.h"
#include "data/recordrules.h"
#include "shell/windows/explorer.h"
#include "shell/windows/explorergrid.h"
#include "documents/factuur.h"
#include "foundation/settingsfile.h"
#include "foundation/textfile.h"
#include "foundation/widgets/bledit.h"
#include "shell/windows/settingsdialog.h"
#include "shell/windows/settingspages.h"
#include "reports/windows/templateselector.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// The main window on "Groot" beside "Klein"; Ctrl+S opens the settings, which the tests drive
// with key and mouse clicks, then close with OK or Cancel.
class SettingsPagesTest : public ShownMainWindowTest
{
protected:
    void SetUp() override
    {
        ShownMainWindowTest::SetUp();
        // Klein is made first and Groot last, and the tests expect Groot to be the administration
        // open after start.
        MakeAdministration(QStringLiteral("Klein"), false);
        MakeAdministration(QStringLiteral("Groot"));
    }
    // Ctrl+S, work on the shown dialog, then OK (accept) or Cancel; whether the dialog closed.
    bool WithSettings(const std::function<void(TfrmSettings&)>& work, bool ok)
    {
        bool closed = false;
        // The hook runs inside the Ctrl+S key click, so the closed flag is set before WithSettings
        // returns it.
        window->runSettings = [&](TfrmSettings& dialog) {
            dialog.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            work(dialog);
            // Only a direct child is searched, so a button box inside one of the pages cannot be
            // picked by mistake.
            auto* buttons = dialog.findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
            buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
            // A successful OK hides the dialog during the click. A failed save leaves it visible,
            // and reject then closes it so the next call starts clean.
            closed = !dialog.isVisible();
            if (!closed)
                dialog.reject();
        };
        // The main window is the user's active window again after a closed dialog.
        QApplication::setActiveWindow(window.get());
        // The key click is sent only after the main window is made active, since shortcuts go to
        // the active window.
        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
        return closed;
    }
    // Brings a page to the front and lets it lay out, so clicks land on its controls.
    static void Show(TfrmSettings& dialog, const char* page)
    {
        // Pages are found by their tab text. Processing events and waiting briefly lets the page
        // lay out before any click lands on it.
        dialog.ShowPage(QString::fromUtf8(page));
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
    template <typename T>
    static T* Find(TfrmSettings& dialog, const char* name)
    {
        auto* found = dialog.findChild<T*>(QString::fromLatin1(name));
        // The EXPECT names a missing control, which helps when an object name changes.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString CompanyOf(const QString& administration)
    {
        QSqlQuery q(window->DataModule()->Database()->sql());
        // The profiles table lives in the database attached as shared, with one row per
        // administration keyed by admin.
        q.prepare(QStringLiteral("SELECT company FROM shared.profiles WHERE admin = ?"));
        q.addBindValue(administration);
        // "(none)" marks a failed query or a missing row, which keeps it apart from an empty
        // company name.
        return q.exec() && q.next() ? q.value(0).toString() : QStringLiteral("(none)");
    }
    static QString Current(TfrmSettings& dialog)
    {
        return dialog.Pages()->tabText(dialog.Pages()->currentIndex());
    }
};

// The open administration's own row is edited; Cancel throws the typing away, OK posts it.
TEST_F(SettingsPagesTest, ProfileEditsPostOnOkOnly)
{
    ShowStartedWindow();
    const auto typeCompany = [&](TfrmSettings& dialog) {
        // The edit shows Groot's stored company, and selecting all before typing replaces it
        // instead of appending to it.
        auto* edit = Find<TBlDBEdit>(dialog, "dbProfileCompany");
        EXPECT_EQ(edit->text(), QStringLiteral("Bakkerij Peeters"));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("Slagerij Groot"));
        // The heading names the open administration, which shows whose row is being edited.
        EXPECT_TRUE(Find<QLabel>(dialog, "lblProfileHeading")->text().endsWith(QStringLiteral("Groot")));
    };
    EXPECT_TRUE(WithSettings(typeCompany, false));
    EXPECT_EQ(CompanyOf(QStringLiteral("Groot")), QStringLiteral("Bakkerij Peeters"));
    // Cancel also closes the profiles dataset and leaves no edit pending on it.
    EXPECT_FALSE(window->DataModule()->Profielen->Active()) << "inactive once closed";
    EXPECT_NE(window->DataModule()->Profielen->State(), TDataSetState::Edit);
    EXPECT_TRUE(WithSettings(typeCompany, true));
    EXPECT_EQ(CompanyOf(QStringLiteral("Groot")), QStringLiteral("Slagerij Groot"));
    // Klein's row keeps its value, so OK posted only the open administration's row.
    EXPECT_EQ(CompanyOf(QStringLiteral("Klein")), QStringLiteral("Bakkerij Peeters"));
}

TEST_F(SettingsPagesTest, AMissingProfileRowIsAddedNotBorrowed)
{
    {
        // A separate named connection removes Groot's profile row before the window starts.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("shared-edit"));
        db.setDatabaseName(DataFolder() + QStringLiteral("shared.sqlite"));
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("DELETE FROM profiles WHERE admin = 'Groot'"));
        db.close();
    }
    // removeDatabase runs after the block, once the QSqlDatabase handle has gone out of scope,
    // because Qt warns about removing a connection that is still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("shared-edit"));
    ShowStartedWindow();
    EXPECT_TRUE(WithSettings([&](TfrmSettings& dialog) {
        auto* edit = Find<TBlDBEdit>(dialog, "dbProfileCompany");
        // The edit is empty instead of showing another administration's row.
        EXPECT_TRUE(edit->text().isEmpty()) << "not Klein's row";
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("Nieuw"));
    }, true));
    // OK inserts a new row for Groot and leaves Klein's row unchanged.
    EXPECT_EQ(CompanyOf(QStringLiteral("Groot")), QStringLiteral("Nieuw"));
    EXPECT_EQ(CompanyOf(QStringLiteral("Klein")), QStringLiteral("Bakkerij Peeters"));
}

// Opening and pressing OK keeps in force what was in force, with keys absent from the file.
TEST_F(SettingsPagesTest, OkWithoutChangesWritesWhatWasInForce)
{
    ShowStartedWindow();
    const QString before = LoadTextFile(OvraIni());
    // The key is absent beforehand, so finding it afterwards proves that OK wrote the default in
    // force.
    ASSERT_FALSE(before.contains(QStringLiteral("REMINDERON")));
    EXPECT_TRUE(WithSettings([](TfrmSettings&) {}, true));
    const struct { const char* key; const char* value; } cases[] = {
        {"REMINDERON", "TRUE"}, {"BACKUPTEMPLATES", "TRUE"}, {"SCANNERMODE", "TRUE"}, {"GROEPIFSAME", "TRUE"},
        {"FASTINVOICE", "TRUE"}, {"SHOWRINGS", "TRUE"}, {"USEPROXY", "FALSE"}, {"COLOREVEN", "14286847"},
        {"TIMERINT", "2"}, {"STBTW", "21"}, {"MAILPORT", "587"}, {"LANGUAGE", "NL"}};
    for (const auto& c : cases)
        EXPECT_EQ(ReadSetting(OvraIni(), QString::fromLatin1(c.key)), QString::fromLatin1(c.value)) << c.key;
    EXPECT_EQ(ReadSetting(window->Administration()->AdminIni(), QStringLiteral("LBTEL")), QStringLiteral("TRUE"));
    EXPECT_EQ(ReadSetting(window->Administration()->AdminIni(), QStringLiteral("NOCOPIESF")), QStringLiteral("1"));
    // The timer runs because REMINDERON is in force as TRUE even when it is absent from the file.
    EXPECT_TRUE(window->ReminderTimer()->isActive());
}

TEST_F(SettingsPagesTest, LanguageIsSavedAndShownAgain)
{
    ShowStartedWindow();
    EXPECT_TRUE(WithSettings([&](TfrmSettings& dialog) {
        Show(dialog, "taal");
        Find<QRadioButton>(dialog, "rbLanguageUK")->click();
    }, true));
    EXPECT_EQ(ReadSetting(OvraIni(), QStringLiteral("LANGUAGE")), QStringLiteral("UK"));
    // The stored language applies from the next start, and its index is 1 for UK.
    EXPECT_EQ(LanguageIndex(), 1) << "from the next start";
    WithSettings([&](TfrmSettings& dialog) { EXPECT_TRUE(Find<QRadioButton>(dialog, "rbLanguageUK")->isChecked()); },
                 false);
}

// BEF as main currency hides the alternative and writes EUR as alternative; the running
// program takes the new currency at once.
TEST_F(SettingsPagesTest, MainCurrencyTakesEffectAtOnce)
{
    // Each currency row is a pipe-separated line starting with its code. The BEF row supplies the
    // line that mainCurrencyLine must start with.
    SaveTextLines(DataFolder() + QStringLiteral("EuroConvert.ini"),
                  {QStringLiteral("EUR|1|2|"), QStringLiteral("BEF|40,3399|0|"), QStringLiteral("USD|1,08|2|")});
    WriteSetting(OvraIni(), QStringLiteral("MUNT"), QStringLiteral("EUR"));
    WriteSetting(OvraIni(), QStringLiteral("ALTMUNT"), QStringLiteral("USD"));
    ShowStartedWindow();
    // Module 7 creates the invoice object, so the test can show its currency changing without a
    // restart.
    window->SwitchModule(7);
    ASSERT_NE(window->Factuur(), nullptr);
    EXPECT_EQ(window->Factuur()->MainCurrency(), QStringLiteral("EUR"));
    EXPECT_TRUE(WithSettings([&](TfrmSettings& dialog) {
        Show(dialog, "facturen");
        auto* main = Find<QComboBox>(dialog, "cbMunt");
        auto* alternative = Find<QComboBox>(dialog, "cbAltMunt");
        EXPECT_TRUE(alternative->isVisible());
        EXPECT_EQ(alternative->currentText(), QStringLiteral("USD"));
        main->setFocus();
        // Typing B moves the combo to the first item starting with B, which is BEF. With a
        // non-euro main currency the alternative box hides.
        QTest::keyClicks(main, QStringLiteral("B"));
        EXPECT_EQ(main->currentText(), QStringLiteral("BEF"));
        EXPECT_FALSE(alternative->isVisible());
    }, true));
    EXPECT_EQ(ReadSetting(OvraIni(), QStringLiteral("MUNT")), QStringLiteral("BEF"));
    // The alternative currency for a non-euro main currency is written as EUR, following
    // AlternativeCurrencyFor.
    EXPECT_EQ(ReadSetting(OvraIni(), QStringLiteral("ALTMUNT")), QStringLiteral("EUR"));
    EXPECT_EQ(window->Settings().mainCurrency, QStringLiteral("BEF"));
    EXPECT_FALSE(window->Settings().euroIsMain);
    // The window keeps the whole conversion row of the main currency, taken from EuroConvert.ini.
    EXPECT_TRUE(window->Settings().mainCurrencyLine.startsWith(QStringLiteral("BEF|")));
    EXPECT_EQ(window->Factuur()->MainCurrency(), QStringLiteral("BEF"));
    // The record rules also take the new main currency without a restart.
    EXPECT_EQ(window->DataModule()->Rules().Settings().setup.mainCurrency, QStringLiteral("BEF"));
    EXPECT_FALSE(window->DataModule()->Rules().Settings().mainCurrencyIsEuro);

}

TEST_F(SettingsPagesTest, ACurrencyRowWithoutCodeIsNotWritten)
{
    SaveTextLines(DataFolder() + QStringLiteral("EuroConvert.ini"),
                  {QStringLiteral("EUR|1|2|01/01/2026"), QStringLiteral("|5|2|"), QStringLiteral("BEF|40,3399|0|")});
    ShowStartedWindow();
    // Showing the exchange-rate page loads its rows, so OK writes them back, dropping the row
    // without a code.
    EXPECT_TRUE(WithSettings([&](TfrmSettings& dialog) { Show(dialog, "wisselkoersen"); }, true));
    EXPECT_EQ(LoadTextLines(DataFolder() + QStringLiteral("EuroConvert.ini")),
              (QStringList{QStringLiteral("EUR|1|2|01/01/2026"), QStringLiteral("BEF|40,3399|0|")}));
}

// Changes made on several pages come back when the dialog opens again, and reach the running
// program: the document engine, the reminder timer and the print query.
TEST_F(SettingsPagesTest, OkAppliesAtOnceAndReopensWithTheValues)
{
    ShowStartedWindow();
    window->SwitchModule(7);
    ASSERT_NE(window->Factuur(), nullptr);
    EXPECT_TRUE(WithSettings([&](TfrmSettings& dialog) {
        Show(dialog, "facturen");
        // SCANNERMODE is on by default, so this click turns it off.
        Find<QCheckBox>(dialog, "keySCANNERMODE")->click();
        // FASTINVOICE is absent and shows unticked. The click ticks it, and the inverted flag
        // writes FALSE.
        Find<QCheckBox>(dialog, "keyFASTINVOICE")->click();
        auto* months = Find<QSpinBox>(dialog, "keyBETTERMMND");
        months->setFocus();
        months->selectAll();
        QTest::keyClicks(months, QStringLiteral("3"));
        auto* vat = Find<QLineEdit>(dialog, "keySTBTW");
        vat->setFocus();
        vat->selectAll();
        // The comma decimal is accepted and stored as "5.5", and the rules report a standard VAT
        // of 5.5.
        QTest::keyClicks(vat, QStringLiteral("5,5"));
        Show(dialog, "kalender");
        auto* minutes = Find<QSpinBox>(dialog, "keyTIMERINT");
        minutes->setFocus();
        minutes->selectAll();
        QTest::keyClicks(minutes, QStringLiteral("7"));
        Show(dialog, "historiek");
        // LBTEL is stored in the administration's admin.ini, and it is TRUE before this click
        // turns it off.
        Find<QCheckBox>(dialog, "keyLBTEL")->click();
    }, true));
    const TFactuur& factuur = *window->Factuur();
    EXPECT_FALSE(factuur.Options().SCANNERMODE);
    EXPECT_EQ(factuur.Options().BETTERMMND, 3);
    // The timer interval is in milliseconds, so 7 minutes gives 7 × 60000 = 420000.
    EXPECT_EQ(window->ReminderTimer()->interval(), 7 * 60000);
    EXPECT_TRUE(window->ReminderTimer()->isActive());
    // OK rebuilds the print query to match the lines PrintQueryLines gives for these arguments.
    EXPECT_EQ(window->DataModule()->QueFacturen->Sql(), PrintQueryLines(false, true));
    EXPECT_DOUBLE_EQ(window->DataModule()->Rules().Settings().StandardVat(), 5.5);
    EXPECT_EQ(ReadSetting(OvraIni(), QStringLiteral("FASTINVOICE")), QStringLiteral("FALSE"));
    EXPECT_EQ(ReadSetting(OvraIni(), QStringLiteral("STBTW")), QStringLiteral("5.5"));
    EXPECT_EQ(ReadSetting(window->Administration()->AdminIni(), QStringLiteral("LBTEL")), QStringLiteral("FALSE"));

    // Reopening with Cancel shows that every value changed above is read back from the files.
    WithSettings([&](TfrmSettings& dialog) {
        EXPECT_FALSE(Find<QCheckBox>(dialog, "keySCANNERMODE")->isChecked());
        EXPECT_TRUE(Find<QCheckBox>(dialog, "keyFASTINVOICE")->isChecked());
        EXPECT_TRUE(Find<QCheckBox>(dialog, "keyINVOICEGROUPBY")->isEnabled());
        EXPECT_EQ(Find<QSpinBox>(dialog, "keyBETTERMMND")->value(), 3);
        EXPECT_EQ(Find<QSpinBox>(dialog, "keyTIMERINT")->value(), 7);
        EXPECT_EQ(Find<QLineEdit>(dialog, "keySTBTW")->text(), QStringLiteral("5.5"));
        EXPECT_FALSE(Find<QCheckBox>(dialog, "keyLBTEL")->isChecked());
    }, false);

    // Reminders off: the timer stops at once.
    EXPECT_TRUE(WithSettings([&](TfrmSettings& dialog) {
        Show(dialog, "kalender");
        Find<QCheckBox>(dialog, "keyREMINDERON")->click();
    }, true));
    EXPECT_FALSE(window->ReminderTimer()->isActive());
}

// A settings file that cannot be written is named once; the dialog stays open.
TEST_F(SettingsPagesTest, AFailedSaveKeepsTheDialogOpen)
{
    ShowStartedWindow();
    const QString ovra = OvraIni();
    // The file's bytes are saved before the test breaks it, so they can be put back afterwards.
    const QByteArray kept = [&] {
        QFile file(ovra);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    messages.clear();
    const bool closed = WithSettings([&](TfrmSettings&) {
        // While the dialog is open, ovra.ini is replaced by a folder, so the save on OK has to
        // fail.
        QFile::remove(ovra);
        QDir().mkdir(ovra);
    }, true);
    // The folder is removed and the file rewritten before any check, so a failed expectation still
    // leaves the settings file in place for the rest of the run.
    QDir().rmdir(ovra);
    QFile restore(ovra);
    ASSERT_TRUE(restore.open(QIODevice::WriteOnly));
    restore.write(kept);
    EXPECT_FALSE(closed);
    // The failure is reported in exactly one message naming the file, not once for each page.
    EXPECT_EQ(messages.filter(QStringLiteral("ovra.ini")).size(), 1) << messages.join(u'\n').toStdString();
}

TEST_F(SettingsPagesTest, AddressBlockIsSavedWithPlaceholders)
{
    ShowStartedWindow();
    EXPECT_TRUE(WithSettings([&](TfrmSettings& dialog) {
        Show(dialog, "adresblok");
        auto* profile = Find<QListWidget>(dialog, "lbProfileFields");
        EXPECT_TRUE(profile->findItems(QStringLiteral("%%*Zip%%"), Qt::MatchExactly).isEmpty()) << "the sixth column";
        ASSERT_FALSE(profile->findItems(QStringLiteral("%%*company%%"), Qt::MatchExactly).isEmpty());
        auto* editor = Find<QPlainTextEdit>(dialog, "memAddressBlock");
        editor->setFocus();
        // With the editor focused, double-clicking a field inserts its placeholder into the
        // address block.
        profile->setCurrentItem(profile->findItems(QStringLiteral("%%*company%%"), Qt::MatchExactly).first());
        // The signal is emitted directly rather than sent as a mouse double-click, so no item
        // geometry is needed.
        Q_EMIT profile->itemDoubleClicked(profile->currentItem());
        EXPECT_FALSE(Find<QPushButton>(dialog, "btnToWord")->isVisible());
    }, true));
    // The address block is saved as addressblok.dat in the administration folder with the
    // placeholder kept literally.
    EXPECT_TRUE(LoadTextFile(window->DataModule()->AdministrationFolder() + QStringLiteral("addressblok.dat"))
                    .contains(QStringLiteral("%%*company%%")));
}

// Ctrl+S in a module opens the dialog on that module's page. The calendar's first-entry
// question would otherwise be a modal window of its own on the way in.
TEST_F(SettingsPagesTest, CtrlSOpensThePageOfTheModuleInUse)
{
    WriteSetting(OvraIni(), QStringLiteral("CALFIRSTTIME"), QStringLiteral("FALSE"));
    ShowStartedWindow();
    const struct {
        const char* button;
        int module;
        const char* page;
    } cases[] = {
        {"btnMenuCalender", 5, "kalender"},
        {"btnMenuFacs", 7, "facturen"},
        {"btnMenuContacts", 1, "algemeen"},
    };
    // Each pass clicks a module button, opens the settings, and records the page shown before
    // cancelling.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        auto* button = window->findChild<QToolButton*>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(window->CurrentModule(), c.module);
        QString shown;
        EXPECT_TRUE(WithSettings([&](TfrmSettings& dialog) { shown = Current(dialog); }, false));
        EXPECT_EQ(shown, QString::fromUtf8(c.page));
    }
}

// A new main currency reaches the products without a restart: the next product started with
// Ctrl+N in the open explorer takes it, and the explorer shows it on the stored row.
TEST_F(SettingsPagesTest, ANewProductAfterOkTakesTheNewMainCurrency)
{
    SaveTextLines(DataFolder() + QStringLiteral("EuroConvert.ini"),
                  {QStringLiteral("EUR|1|2|"), QStringLiteral("BEF|40,3399|0|"), QStringLiteral("USD|1,08|2|")});
    // The main currency starts as EUR, so the USD in the new product can only come from the change
    // made on OK.
    WriteSetting(OvraIni(), QStringLiteral("MUNT"), QStringLiteral("EUR"));
    ShowStartedWindow();
    // Module 6 is the products explorer, which stays open while the settings change.
    window->SwitchModule(6);
    ASSERT_EQ(window->CurrentModule(), 6);
    EXPECT_TRUE(WithSettings([&](TfrmSettings& dialog) {
        Show(dialog, "facturen");
        auto* main = Find<QComboBox>(dialog, "cbMunt");
        main->setFocus();
        // Typing U selects USD, the only listed currency starting with U.
        QTest::keyClicks(main, QStringLiteral("U"));
        EXPECT_EQ(main->currentText(), QStringLiteral("USD"));
    }, true));

    TDataSet* data = window->Explorer()->DataSet();
    TDBGridwListX* grid = window->Explorer()->Grid();
    // The main window is made active before Ctrl+N, because the grid's shortcut only fires in the
    // active window.
    QApplication::setActiveWindow(window.get());
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(data->State(), TDataSetState::Insert);
    ASSERT_TRUE(data->FieldByName(QStringLiteral("P_NAME"))->SetValue(QStringLiteral("Vijs")));
    // Posting stores the new product, which takes its currency from the settings now in force.
    ASSERT_TRUE(data->Post());

    auto* database = window->DataModule()->Database();
    // The highest P_ID is taken as the row just posted.
    const QVariant id = database->Scalar(QStringLiteral("SELECT MAX(P_ID) FROM Products"));
    EXPECT_EQ(database->Scalar(QStringLiteral("SELECT P_CURRENCY FROM Products WHERE P_ID = ?"), {id}).toString(),
              QStringLiteral("USD"));
    ASSERT_TRUE(data->Locate(QStringLiteral("P_ID"), id));
    // After Locate the explorer's own row shows the stored currency.
    EXPECT_EQ(data->FieldByName(QStringLiteral("P_CURRENCY"))->AsString(), QStringLiteral("USD"));
}

} // namespace

// "Kiezen" opens the template selector; the chosen template is the standard one at once,
// lower-cased, under the chosen contact type's key.
TEST_F(SettingsPagesTest, KiezenSetsTheStandardTemplateFromTheSelector)
{
    ShowStartedWindow();
    QString chosen;
    WithSettings(
        [&](TfrmSettings& dialog) {
            Show(dialog, "Factuur Lay-outs");
            // WhenModal handles the template selector once it shows modally. It picks the first
            // leaf item and accepts it with Return.
            WhenModal<TTemplateSelector>([&](TTemplateSelector* selector) {
                EXPECT_EQ(selector->windowTitle(), QStringLiteral("Kies standaard facturensjabloon"));
                QTreeWidgetItemIterator it(selector->Tree(), QTreeWidgetItemIterator::NoChildren);
                // An ASSERT here returns only from this handler, so the empty-choice check after
                // the click still reports the failure.
                ASSERT_TRUE(*it) << "no template to choose";
                chosen = (*it)->text(0);
                selector->Tree()->setCurrentItem(*it);
                selector->Tree()->setFocus();
                QTest::keyClick(selector->Tree(), Qt::Key_Return);
            });
            // Clicking the choose button opens the selector, and the handler above runs inside
            // this click.
            QTest::mouseClick(Find<QPushButton>(dialog, "btnChooseTemplateO"), Qt::LeftButton);
            ASSERT_FALSE(chosen.isEmpty());
            // The label shows the chosen template lowercased.
            EXPECT_EQ(Find<QLabel>(dialog, "lblTemplateO")->text(), chosen.toLower());
        },
        false);
    // The standard template is stored in Groot's admin.ini as soon as it is chosen, so cancelling
    // the dialog does not undo it.
    EXPECT_EQ(ReadSetting(DataFolder() + QStringLiteral("Groot/admin.ini"), QStringLiteral("STFACSJABO")), chosen.toLower())
        << "written at once, though the dialog was cancelled";
}
