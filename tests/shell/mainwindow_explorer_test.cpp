// The explorer inside the main window: bound by the module switch, driven by the window's
// commands and keys, and followed by the card caption.

#include "mainwindow_fixture.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "data/dm.h"
#include "foundation/settingsfile.h"
#include "data/engine/table.h"
#include "selections/selectionservice.h"
#include "selections/windows/searchform.h"
#include "selections/windows/searchwizard.h"
#include "shell/windows/explorer.h"

namespace {

QAction* Action(TfrmMain& w, const char* name)
{
    return w.findChild<QAction*>(QString::fromLatin1(name));
}

QString Caption(TfrmMain& w)
{
    return w.findChild<QLabel*>(QStringLiteral("labMainCap"))->text();
}

// In the open search form: row 1 becomes "Name bevat <text>" and Enter runs it.
void SearchNamesHolding(TfrmZoeken* form, const QString& text)
{
    // findData matches "Name" in the item data, ignoring case because of MatchFixedString.
    auto* field = form->findChild<QComboBox*>(QStringLiteral("cbVeld1"));
    field->setCurrentIndex(field->findData(QStringLiteral("Name"), Qt::UserRole, Qt::MatchFixedString));
    form->findChild<QComboBox*>(QStringLiteral("cbExpr1"))->setCurrentIndex(1);  // "bevat"
    auto* value = form->findChild<QLineEdit*>(QStringLiteral("MaskEdit1"));
    value->setFocus();
    QTest::keyClicks(value, text);
    // Return runs the search with the condition just set.
    QTest::keyClick(value, Qt::Key_Return);
}

} // namespace

class MainWindowExplorerTest : public MainWindowTest
{
protected:
    // Two more contacts beside the first one (the own company).
    void AddContacts(TfrmMain& w)
    {
        // Each name is appended, set on Name and posted. Because the ASSERT here only returns from
        // this helper, callers wrap it in ASSERT_NO_FATAL_FAILURE.
        TTable* contacts = w.DataModule()->tabContacts;
        for (const char* name : {"Smits", "Dupont"}) {
            contacts->Append();
            contacts->FieldByName(QStringLiteral("Name"))->SetValue(QString::fromLatin1(name));
            ASSERT_TRUE(contacts->Post());
        }
    }
};

TEST_F(MainWindowExplorerTest, ModuleSwitchBindsTheExplorerAndTheCaptionFollowsItsSearch)
{
    MakeAdministration();
    auto w = Started();
    ASSERT_TRUE(started);
    w->show();
    ASSERT_NO_FATAL_FAILURE(AddContacts(*w));
    TExplorer* explorer = w->Explorer();
    ASSERT_NE(explorer, nullptr);
    // After start the explorer is bound to module 1 and its contacts table.
    EXPECT_EQ(explorer->Module(), 1);
    EXPECT_EQ(explorer->DataSet(), w->DataModule()->tabContacts);

    explorer->SearchBox()->setFocus();
    // Typing into the search box moves the contacts table to the first match. ComName reads
    // "Smits", although AddContacts only set Name.
    QTest::keyClicks(explorer->SearchBox(), QStringLiteral("smi"));
    EXPECT_EQ(w->DataModule()->tabContacts->FieldByName(QStringLiteral("ComName"))->AsString(), QStringLiteral("Smits"));
    EXPECT_TRUE(Caption(*w).endsWith(QStringLiteral(" - Smits"))) << Caption(*w).toStdString();

    // Module 6 rebinds the same explorer to the products table.
    w->SwitchModule(6);
    EXPECT_EQ(explorer->Module(), 6);
    EXPECT_EQ(explorer->DataSet(), w->DataModule()->tabProducts);
    w->SwitchModule(1);
    EXPECT_EQ(explorer->DataSet(), w->DataModule()->tabContacts);
    // The contact shown when contacts were left is shown again.
    EXPECT_EQ(w->DataModule()->tabContacts->FieldByName(QStringLiteral("ComName"))->AsString(), QStringLiteral("Smits"));
}

TEST_F(MainWindowExplorerTest, CtrlROpensTheExplorerInPlaceOfThePageBookAndAModuleSwitchClosesIt)
{
    MakeAdministration();
    auto w = Started();
    ASSERT_TRUE(started);
    w->show();
    auto* notebook = w->findChild<QStackedWidget*>(QStringLiteral("NotebookMain"));
    TExplorer* explorer = w->Explorer();
    // The explorer starts at its narrow width. Opening it hides the notebook and widens it, and a
    // module switch restores both.
    EXPECT_EQ(explorer->width(), TExplorer::kNarrowWidth);

    Action(*w, "actExplorer")->trigger();
    // processEvents lets queued layout changes apply before the widths are compared.
    QApplication::processEvents();
    EXPECT_TRUE(explorer->IsOpen());
    EXPECT_TRUE(notebook->isHidden());
    EXPECT_GT(explorer->width(), TExplorer::kNarrowWidth);

    w->SwitchModule(6);
    QApplication::processEvents();
    EXPECT_FALSE(explorer->IsOpen());
    EXPECT_FALSE(notebook->isHidden());
    EXPECT_EQ(explorer->width(), TExplorer::kNarrowWidth);
}

TEST_F(MainWindowExplorerTest, AddAndDeleteCommandsWorkThroughTheEditMenu)
{
    MakeAdministration();
    auto w = Started();
    ASSERT_TRUE(started);
    w->show();
    TTable* contacts = w->DataModule()->tabContacts;
    const int before = contacts->RecordCount();

    // Emitting aboutToShow makes the menu fill its actions without being shown. The two commands
    // are then found by their quillonSource property rather than their captions.
    Q_EMIT w->EditMenu()->aboutToShow();
    QAction* add = nullptr;
    QAction* remove = nullptr;
    for (QAction* a : w->EditMenu()->actions()) {
        const QString source = a->property("quillonSource").toString();
        if (source == QLatin1String("Toevoegen"))
            add = a;
        else if (source == QLatin1String("Verwijderen"))
            remove = a;
    }
    ASSERT_TRUE(add && remove);
    EXPECT_TRUE(add->isVisible() && add->isEnabled());
    // The new record waits on the card; posted, it is stored and stays the current one.
    add->trigger();
    EXPECT_EQ(contacts->State(), TDataSetState::Insert);
    // The appended record only counts once it is posted.
    EXPECT_EQ(contacts->RecordCount(), before);
    ASSERT_TRUE(contacts->FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("Claes")));
    ASSERT_TRUE(contacts->Post());
    EXPECT_EQ(contacts->RecordCount(), before + 1);
    EXPECT_EQ(contacts->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Claes"));
    // The stored record has a first field above 1, which holds the own company.
    EXPECT_GT(contacts->Field(0)->AsInteger(), 1);

    // Delete asks first; the collected answer is the first button ("Ja").
    remove->trigger();
    // The count drops back to its starting value, and the recorded prompt mentions "verwijderen".
    EXPECT_EQ(contacts->RecordCount(), before);
    EXPECT_TRUE(Said(QStringLiteral("verwijderen")));
}

TEST_F(MainWindowExplorerTest, SelectAllModeDrivesTheEditMenuStates)
{
    MakeAdministration();
    auto w = Started();
    ASSERT_TRUE(started);
    w->show();
    // Select-all disables itself and enables Selectie opheffen, which reverses both.
    Action(*w, "actAllesSelecteren")->trigger();
    EXPECT_TRUE(w->Explorer()->AllSelected());
    EXPECT_FALSE(Action(*w, "actAllesSelecteren")->isEnabled());
    EXPECT_TRUE(Action(*w, "actSelectieOpheffen")->isEnabled());
    Action(*w, "actSelectieOpheffen")->trigger();
    EXPECT_FALSE(w->Explorer()->AllSelected());
    EXPECT_TRUE(Action(*w, "actAllesSelecteren")->isEnabled());
}

TEST_F(MainWindowExplorerTest, AnActiveSelectionBoundsTheExplorerAndTakesItsNewRecords)
{
    MakeAdministration();
    auto w = Started();
    ASSERT_TRUE(started);
    w->show();
    ASSERT_NO_FATAL_FAILURE(AddContacts(*w));
    TTable* contacts = w->DataModule()->tabContacts;
    // These are the selections of module 1.
    TSelections* selections = w->Selections()->Of(1);
    ASSERT_NE(selections, nullptr);
    // The new selection's number is above 1; the last contact, Dupont, is added to it.
    const int number = selections->Create(QStringLiteral("Klanten"), {}, QString(), false);
    ASSERT_GT(number, 1);
    contacts->Last();
    ASSERT_EQ(selections->AddRecords(number, {contacts->Field(0)->AsVariant()}), 1);

    ASSERT_TRUE(w->Selections()->Activate(1, number));
    TExplorer* explorer = w->Explorer();
    // After activation and a refresh the contacts table shows only the selection's one member, and
    // the heading reads "[1/".
    explorer->RefreshExplorer();
    EXPECT_EQ(contacts->RecordCount(), 1);
    EXPECT_TRUE(explorer->HeadingText().contains(QStringLiteral("[1/"))) << explorer->HeadingText().toStdString();

    // A record added while the selection is shown joins it and stays in view.
    ASSERT_TRUE(explorer->AddRecord());
    ASSERT_TRUE(contacts->FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("Claes")));
    ASSERT_TRUE(contacts->Post());
    EXPECT_EQ(contacts->RecordCount(), 2);
    EXPECT_EQ(selections->Find(number)->count, 2);
    EXPECT_EQ(selections->MemberCount(number), 2);

    // Leaving and re-entering the module keeps the selection's view.
    w->SwitchModule(6);
    w->SwitchModule(1);
    EXPECT_EQ(contacts->RecordCount(), 2);
    w->Selections()->Deactivate(1);
    explorer->RefreshExplorer();
    // Without the selection all four contacts are back: the own company, Smits, Dupont and Claes.
    EXPECT_EQ(contacts->RecordCount(), 4);
}

TEST_F(MainWindowExplorerTest, CtrlFSearchesTheModuleAndAResultRowMovesItsRecord)
{
    MakeAdministration();
    auto w = Started();
    ASSERT_TRUE(started);
    w->show();
    ASSERT_NO_FATAL_FAILURE(AddContacts(*w));
    TTable* contacts = w->DataModule()->tabContacts;
    contacts->First();

    w->activateWindow();
    // The window must be active so that the Ctrl+F shortcut reaches it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    bool searched = false;
    // The zero-delay timer fires once the search form's modal loop is running. If no search form
    // is modal, searched stays false and the test fails.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TfrmZoeken*>(QApplication::activeModalWidget());
        if (!form)
            return;
        SearchNamesHolding(form, QStringLiteral("dup"));
        // Exactly one name holds "dup". Making a result row current and pressing Escape must leave
        // contacts on Dupont.
        searched = form->ResultCount() == 1;
        form->Grid()->setFocus();
        form->Grid()->setCurrentIndex(form->Grid()->model()->index(0, 1));
        QTest::keyClick(form, Qt::Key_Escape);
    });
    ASSERT_TRUE(w->CanSearch());
    QTest::keyClick(w.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(searched);
    EXPECT_EQ(contacts->FieldByName(QStringLiteral("ComName"))->AsString(), QStringLiteral("Dupont"));
    // The conditions are kept for the next search of contacts.
    EXPECT_TRUE(ReadSetting(w->Administration()->AdminIni(), QStringLiteral("FILTERSTRING1")).contains(QStringLiteral("dup")));
}

TEST_F(MainWindowExplorerTest, ASearchResultIsKeptInASelectionThroughTheWizard)
{
    MakeAdministration();
    // The setting is written before Started() so that the window shows the wizard after a search.
    WriteSetting(OvraIni(), QStringLiteral("DONTSHOWZOEKEN"), QStringLiteral("FALSE"));
    auto w = Started();
    ASSERT_TRUE(started);
    w->show();
    ASSERT_NO_FATAL_FAILURE(AddContacts(*w));
    TSelections* selections = w->Selections()->Of(1);
    // Opening the contacts gave the category table its search result selection.
    ASSERT_TRUE(selections->Find(1));

    bool wizardShown = false;
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TfrmZoeken*>(QApplication::activeModalWidget());
        if (!form)
            return;
        // The wizard follows the search: into the existing search result selection.
        QTimer::singleShot(0, [&] {
            auto* wizard = qobject_cast<TdlgWMZoek*>(QApplication::activeModalWidget());
            if (!wizard)
                return;
            wizardShown = true;
            // With the selections page the wizard also offers activation before it ends.
            for (int page = 0; page < 3 && QApplication::activeModalWidget() == wizard; ++page)
                wizard->NextButton()->click();
            if (QApplication::activeModalWidget() == wizard)
                wizard->reject();
        });
        SearchNamesHolding(form, QStringLiteral("s"));
        // A search form still open once the wizard has ended is rejected, so OnSearch returns.
        if (QApplication::activeModalWidget() == form)
            form->reject();
    });
    w->OnSearch();
    EXPECT_TRUE(wizardShown);
    // Of the names "Jan", "Smits" and "Dupont" only Smits holds an s.
    EXPECT_EQ(selections->MemberCount(1), 1);
    EXPECT_EQ(selections->Find(1)->count, 1);
    // The messages are joined in the failure output so that a missing confirmation shows what was
    // said instead.
    EXPECT_TRUE(Said(QStringLiteral("werden toegevoegd aan selectie"))) << messages.join(QLatin1Char('\n')).toStdString();
}
