/*
 * Tests the replace command in the running main window. The fixture seeds three contacts, two in
 * Gent and one in Brugge, plus category 2, which the selection test activates. CtrlH queues a
 * zero-delay timer before pressing the shortcut, because the dialog runs its own modal loop. The
 * timer fires inside that loop, finds the TdlReplace as the active modal widget, hands it to the
 * test's action and closes it if it is still open. The tests cover both answers to the
 * confirmation question, the search menu item under a static and a dynamic selection, and the
 * columns offered in the products module.
 */
#include "mainwindow_fixture.h"

#include "data/dm.h"
#include "data/engine/connection.h"
#include "data/engine/table.h"
#include "selections/filterstring.h"
#include "selections/selectionservice.h"
#include "selections/windows/replacedialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// "Vervangen" in the running window: Ctrl+H and the search button's menu over the contacts
// and products shown.
class ReplaceWindowTest : public ShownMainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        MakeAdministration();
        auto db = AdministrationDatabase();
        ASSERT_TRUE(db);
        // 901 has LISTS '0' while 902 and 903 have '01'; the selection test relies on this
        // difference, since only 902 and 903 change when selection 2 is active. All rows start
        // with C_CHANGED 0, so a later count of 1s counts only the rows the replace marked.
        ASSERT_TRUE(db->Exec(QStringLiteral(
            "INSERT INTO Adressen (nummer, Name, GivenName, ComName, Place, C_CHANGED, LISTS) VALUES "
            "(901, 'Peeters', 'Jan', 'Peeters Jan', 'Gent', 0, '0'), (902, 'Dubois', 'Els', 'Dubois Els', 'Gent', 0, '01'), "
            "(903, 'Maes', 'An', 'Maes An', 'Brugge', 0, '01')")));
        // Category 2 is the selection that SearchMenuItemAndSelections activates; its aantal of 2
        // matches the two contacts with LISTS '01'.
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO categorieA (cnr, categorie, aantal, dyna) VALUES (2, 'Klanten', 2, 0)")));
    }
    void Start()
    {
        ShowStartedWindow();
    }

    // Presses Ctrl+H; while the dialog is up, act runs on it (then the dialog is closed if
    // still open). Whether a dialog came.
    bool CtrlH(const std::function<void(TdlReplace&)>& act)
    {
        // Written from inside the timer's lambda, which runs within the dialog's modal loop; stays
        // false when the shortcut opened no dialog.
        bool shown = false;
        // A closed dialog can leave the offscreen platform without an active window.
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // This must be queued before the key press: keyClick does not return until the dialog's
        // exec returns, so code placed after it could never reach the open dialog.
        QTimer::singleShot(0, window.get(), [&] {
            auto* dialog = qobject_cast<TdlReplace*>(QApplication::activeModalWidget());
            // No replace dialog came up, for example under a dynamic selection, so the action is
            // never run and shown stays false.
            if (!dialog)
                return;
            shown = true;
            act(*dialog);
            // Rejecting a dialog the action left open ends its exec, which lets keyClick return.
            if (dialog->isVisible())
                dialog->reject();
        });
        QTest::keyClick(window.get(), Qt::Key_H, Qt::ControlModifier);
        // This runs the queued timer even when no dialog opened. Otherwise the lambda would fire
        // later and read the already destroyed locals shown and act.
        QApplication::processEvents();
        return shown;
    }

    // Place "gent" becomes "Antwerpen".
    static void GentToAntwerpen(TdlReplace& dialog)
    {
        // The column is picked by its item data, the raw column name, so the step does not depend
        // on the caption shown in the list.
        auto* columns = dialog.findChild<QComboBox*>(QStringLiteral("cbAvailableFields"));
        columns->setCurrentIndex(columns->findData(QStringLiteral("Place")));
        // The mask is lowercase while the stored places are "Gent". The test still expects two
        // replacements, so the match ignores case.
        QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("edMask")), QStringLiteral("gent"));
        QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("edReplaceWith")), QStringLiteral("Antwerpen"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    }

    QString Place(int id)
    {
        // This reads straight from the database, not from the open table, so it shows what the
        // replace actually wrote.
        return window->DataModule()->Database()->Scalar(QStringLiteral("SELECT Place FROM Adressen WHERE nummer = ?"), {id})
            .toString();
    }
};

TEST_F(ReplaceWindowTest, CtrlHReplacesAfterTheQuestionAndTheExplorerShowsIt)
{
    Start();
    // Module 1 is the contacts, which the started window shows first.
    ASSERT_EQ(window->CurrentModule(), 1);
    TTable* contacts = window->DataModule()->tabContacts;
    // The cursor is put on a record the replace will change, so the last checks can see the open
    // table refreshed in place.
    ASSERT_TRUE(contacts->Locate(QStringLiteral("nummer"), 901));

    // "Nee" to the question: nothing changes and the dialog stays open.
    SetMessageHook([this](const MessageRequest& request) {
        messages.append(request.text);
        // AskSecond is the "Nee" answer to the confirmation question.
        return MessageAnswer{AskSecond, QString(), false};
    });
    bool stayedOpen = false;
    ASSERT_TRUE(CtrlH([&](TdlReplace& dialog) {
        GentToAntwerpen(dialog);
        // This is checked inside the action because CtrlH rejects the dialog afterwards. A
        // LastCount of -1 means no replacement ran.
        stayedOpen = dialog.isVisible() && dialog.LastCount() == -1;
    }));
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(messages.size(), 1);
    // The message names the column by its translated caption, so the expected text is built with
    // Translate rather than a fixed word.
    EXPECT_EQ(messages.first(), QStringLiteral("In alle records in het veld <PLACE> waar waarde <gent> voorkomt  wordt "
                                               "zoekwaarde door <Antwerpen> vervangen")
                                    .replace(QStringLiteral("PLACE"), Translate(QStringLiteral("PLACE"))));
    EXPECT_EQ(Place(901), QStringLiteral("Gent"));

    // "Ja": both records change, are marked changed, and the shown record shows it.
    messages.clear();
    SetMessageHook([this](const MessageRequest& request) {
        messages.append(request.text);
        return MessageAnswer{AskFirst, QString(), false};
    });
    // AskFirst is "Ja". The same steps now run the replace, and the last message reports the
    // count.
    ASSERT_TRUE(CtrlH(GentToAntwerpen));
    EXPECT_EQ(messages.last(), QStringLiteral("Er zijn 2 vervangingen uitgevoerd"));
    EXPECT_EQ(Place(901), QStringLiteral("Antwerpen"));
    EXPECT_EQ(Place(902), QStringLiteral("Antwerpen"));
    EXPECT_EQ(Place(903), QStringLiteral("Brugge"));
    // Only the two replaced rows have C_CHANGED set to 1, since every seeded row started at 0.
    EXPECT_EQ(window->DataModule()->Database()->Scalar(QStringLiteral("SELECT count(*) FROM Adressen WHERE C_CHANGED = 1"))
                  .toInt(),
              2);
    // The table still sits on 901, and its field shows the new value without any move, so the
    // replace refreshed the open dataset.
    EXPECT_EQ(contacts->FieldByName(QStringLiteral("nummer"))->AsInteger(), 901);
    EXPECT_EQ(contacts->FieldByName(QStringLiteral("Place"))->AsString(), QStringLiteral("Antwerpen"));
}

TEST_F(ReplaceWindowTest, SearchMenuItemAndSelections)
{
    Start();
    QAction* item = FindMenuAction(window->SearchMenu(), QStringLiteral("Vervangen"));
    ASSERT_NE(item, nullptr);
    // Emitting aboutToShow runs the menu's update code, which sets the item's visibility and
    // enabled state, without opening the menu.
    Q_EMIT window->SearchMenu()->aboutToShow();
    EXPECT_TRUE(item->isVisible());
    EXPECT_TRUE(item->isEnabled());

    // A static selection: only its members change, and the heading says so.
    TSelectionService* selections = window->Selections();
    // Module 1, category 2 ("Klanten"): its members are 902 and 903.
    ASSERT_TRUE(selections->Activate(1, 2));
    QString heading;
    bool opened = false;
    // This follows the same pattern as CtrlH: the timer catches the dialog that the triggered item
    // opens modally.
    QTimer::singleShot(0, window.get(), [&] {
        if (auto* dialog = qobject_cast<TdlReplace*>(QApplication::activeModalWidget())) {
            opened = true;
            heading = dialog->findChild<QLabel*>(QStringLiteral("LabelInAlleRec"))->text();
            auto* all = dialog->findChild<QRadioButton*>(QStringLiteral("rbOldInAllRecords"));
            // In this mode no mask is typed, and both 902 ("Gent") and 903 ("Brugge") become
            // "Oostende". The whole value of every member is therefore replaced.
            all->click();
            auto* columns = dialog->findChild<QComboBox*>(QStringLiteral("cbAvailableFields"));
            columns->setCurrentIndex(columns->findData(QStringLiteral("Place")));
            QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("edReplaceWith")), QStringLiteral("Oostende"));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        }
    });
    item->trigger();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(heading.endsWith(QStringLiteral(" in huidige selectie"))) << heading.toStdString();
    // 901 is outside the selection and keeps its place.
    EXPECT_EQ(Place(901), QStringLiteral("Gent"));
    EXPECT_EQ(Place(902), QStringLiteral("Oostende"));
    EXPECT_EQ(Place(903), QStringLiteral("Oostende"));
    EXPECT_TRUE(Said(QStringLiteral("Er zijn 2 vervangingen uitgevoerd")));

    // A dynamic selection: the item is disabled and Ctrl+H does nothing.
    selections->Deactivate(1);
    TSearchConditions oostende;
    oostende.rows[0] = {QStringLiteral("Place"), toEqual, QStringLiteral("oostende")};
    // The last argument makes the selection dynamic; its content comes from the filter on Place
    // rather than from stored members.
    const int dynamic = selections->Of(1)->Create(QStringLiteral("Oostende"), {}, FilterStringOf(oostende), true);
    ASSERT_GT(dynamic, 0);
    ASSERT_TRUE(selections->Activate(1, dynamic));
    Q_EMIT window->SearchMenu()->aboutToShow();
    EXPECT_FALSE(item->isEnabled());
    // Under a dynamic selection the shortcut opens nothing, so no dialog is seen.
    EXPECT_FALSE(CtrlH([](TdlReplace&) {}));
    selections->Deactivate(1);
    Q_EMIT window->SearchMenu()->aboutToShow();
    EXPECT_TRUE(item->isEnabled());
}

TEST_F(ReplaceWindowTest, ProductsModuleHasItOtherModulesDoNot)
{
    Start();
    window->findChild<QToolButton*>(QStringLiteral("btnMenuProducts"))->click();
    ASSERT_EQ(window->CurrentModule(), 6);
    QStringList offered;
    EXPECT_TRUE(CtrlH([&](TdlReplace& dialog) {
        auto* columns = dialog.findChild<QComboBox*>(QStringLiteral("cbAvailableFields"));
        for (int i = 0; i < columns->count(); ++i)
            offered.append(columns->itemData(i).toString().toUpper());
    }));
    EXPECT_TRUE(offered.contains(QStringLiteral("P_NAME")));
    // The key P_ID and the LISTS column are not offered, while ordinary columns such as P_NAME
    // are.
    EXPECT_FALSE(offered.contains(QStringLiteral("P_ID")));
    EXPECT_FALSE(offered.contains(QStringLiteral("LISTS")));
}

} // namespace
