/*
 * Exercises the history window of the running main window over contact 900 and its three Log rows.
 * Ctrl+L opens the window non-modally, and the same instance is reused when it is reopened.
 * Ctrl+Del, pressed in its grid or sent through the main window's delete action, removes one Log
 * row at a time while Adressen keeps its count.
 */
#include "mainwindow_fixture.h"

#include <QAction>
#include <QMenu>
#include <QTableView>
#include <QTest>

#include "data/dm.h"
#include "data/engine/connection.h"
#include "data/engine/field.h"
#include "data/engine/table.h"
#include "selections/windows/historywindow.h"

// "Logboek" in the running window: Ctrl+L, the one history window, Ctrl+Del there.
class HistoryWindowTest : public ShownMainWindowTest
{
protected:
    void SetUp() override
    {
        // Fills the database before any window opens it; ShownMainWindowTest adds no SetUp, so the
        // base one is the whole setup.
        MainWindowTest::SetUp();
        MakeAdministration();
        auto db = AdministrationDatabase();
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, ComName) VALUES (900, 'Janssens NV')")));
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Log (lognr, ltype, pnr, BeNaam, ldata) VALUES (?, 1, 900, "
                                                "'Janssens NV', ?)"),
                                 {i, QStringLiteral("tel-%1").arg(i)}));
    }
    void Start()
    {
        ShowStartedWindow();
        // Makes 900 the current contact, which the menu caption and the history window follow.
        ASSERT_TRUE(window->DataModule()->tabContacts->Locate(QStringLiteral("nummer"), 900));
    }
    // The history window becomes the application's active window (the offscreen platform
    // activates a second window only when asked again).
    bool Activated(QWidget* history)
    {
        history->activateWindow();
        // Waits with qWaitFor's default timeout; false means the window never became active.
        return QTest::qWaitFor([history] { return QApplication::activeWindow() == history; });
    }
    int Count(const char* table)
    {
        // Counts through the window's own connection, so the deletes it made are seen.
        return window->DataModule()->Database()->Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInt();
    }
};

TEST_F(HistoryWindowTest, CtrlLOpensTheOneWindowOnTheCurrentContact)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // Emitting aboutToShow makes the menu refresh its items without popping it up.
    Q_EMIT window->ExtraMenu()->aboutToShow();
    QAction* item = FindMenuAction(window->ExtraMenu(), QStringLiteral("Historiek"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(item->text(), QStringLiteral("Historiek <Janssens NV...>"));

    QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);
    THistoriekII* history = window->HistoryWindow();
    ASSERT_TRUE(history);
    ASSERT_TRUE(Activated(history));
    EXPECT_FALSE(history->isModal());
    EXPECT_EQ(history->windowTitle(), QStringLiteral("Alle historiekfiches voor Janssens NV"));
    EXPECT_EQ(history->Log().RecordCount(), 3);

    // Again: the same window, filtered again.
    history->close();
    item->trigger();
    EXPECT_EQ(window->HistoryWindow(), history);
    EXPECT_TRUE(history->isVisible());
    EXPECT_EQ(history->Log().RecordCount(), 3);
}

TEST_F(HistoryWindowTest, CtrlDelInTheHistoryWindowDeletesEntriesNeverAContact)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const int contacts = Count("Adressen");
    QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);
    THistoriekII* history = window->HistoryWindow();
    ASSERT_TRUE(history);
    ASSERT_TRUE(Activated(history));
    auto* grid = history->findChild<QTableView*>(QStringLiteral("dbgHistoriek"));
    // The confirmation goes through the message hook, whose answer lets the delete go ahead: three
    // rows become two.
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(Said(QStringLiteral("Geselecteerde fiche(s) wordt verwijderd? Doorgaan?")));
    EXPECT_EQ(Count("Log"), 2);
    EXPECT_EQ(Count("Adressen"), contacts);
    // The main window's delete command, while the history window is active, does the same.
    window->findChild<QAction*>(QStringLiteral("actVerwijderen"))->trigger();
    EXPECT_EQ(Count("Log"), 1);
    EXPECT_EQ(Count("Adressen"), contacts);
}
