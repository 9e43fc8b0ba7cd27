/*
 * Drives the main window's record card through real keys, clicks and dialogs, and checks the
 * result against what the database actually holds. Each test builds a fresh administration in
 * which contacts 900 (Aerts) and 901 (Bosmans) exist. It opens the window with Start and finds
 * card controls as direct children of the scroll contents widget. Modal choosers, price dialogs
 * and telephone history are replaced through the window's run hooks, and real dialogs and pop-ups
 * are answered by AnswerWindows. Values are read back with SQL, so only posted data counts; the
 * pending edit buffer does not.
 */
#include "mainwindow_fixture.h"

#include "cards/cardcontrol.h"
#include "cards/screenfile.h"
#include "cards/windows/cardscreen.h"
#include "cards/windows/dbedits.h"
#include "cards/windows/dbpictures.h"
#include "cards/windows/fieldlink.h"
#include "selections/windows/historywindow.h"
#include "data/dm.h"
#include "documents/windows/kiezer.h"
#include "documents/windows/productprice.h"
#include "data/engine/connection.h"
#include "data/engine/table.h"
#include "lantern/lanternclient.h"
#include "shell/windows/explorer.h"
#include "shell/windows/explorergrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QMenu>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

// Catches the "tel:" addresses the card's telephone buttons dial.
class DialCatcher : public QObject
{
    Q_OBJECT
public:
    // Every URL handed to the slot, in arrival order; the tests compare its size before and after
    // each click to count dials.
    QList<QUrl> urls;
public Q_SLOTS:
    // Registered by name ("open") as the desktop services handler for the tel scheme.
    void open(const QUrl& url) { urls.append(url); }
};

namespace {

// Answers the modal windows and pop-ups that open next, one handler each, in order. One that
// is not answered in time is closed, so a failing test does not hang.
void AnswerWindows(QList<std::function<void(QWidget*)>> handlers)
{
    // Has no parent and frees itself with deleteLater once it stops. The caller needs at least one
    // handler, since takeFirst runs on the first window found.
    auto* timer = new QTimer;
    timer->setInterval(20);
    // The window handled last. While it is still closing it stays the active modal or pop-up for a
    // few ticks, and without this check the next handler would be given the same window.
    auto answered = std::make_shared<QPointer<QWidget>>();
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=]() mutable {
        // Pop-ups such as completer lists are not modal, so they are looked for first and modal
        // dialogs second.
        QWidget* window = QApplication::activePopupWidget();
        if (!window)
            window = QApplication::activeModalWidget();
        if (!window || window == answered->data() || !window->isVisible()) {
            // With a tick every 20 ms, 500 idle ticks allow about ten seconds. The count restarts
            // at each answered window, so the limit applies to each window separately.
            if (++*ticks > 500) {
                ADD_FAILURE() << "a window was not answered";
                if (window)
                    window->close();
                timer->stop();
                timer->deleteLater();
            }
            return;
        }
        *answered = window;
        *ticks = 0;
        // The handlers are a copy captured by the mutable lambda, so taking from them uses up this
        // call's own queue.
        const auto handler = handlers.takeFirst();
        // The timer is stopped before the last handler runs, because a handler's clicks can spin
        // nested event loops that would otherwise fire this timer again with no handler left.
        if (handlers.isEmpty()) {
            timer->stop();
            timer->deleteLater();
        }
        handler(window);
    });
    timer->start();
}

// The card of the contacts and products modules in the running window, worked by keys.
class CardModuleTest : public MainWindowTest
{
protected:
    // Adds the two contacts that the tests locate by number. They are written straight into the
    // administration database before any window opens.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        MakeAdministration();
        QString error;
        auto db = TDatabase::Open(DataFolder() + QStringLiteral("Demo/admin.sqlite"),
                                  DataFolder() + QStringLiteral("shared.sqlite"), &error);
        ASSERT_TRUE(db) << error.toStdString();
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, Name, ComName) VALUES (900, 'Aerts', 'Aerts')")));
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, Name, ComName) VALUES (901, 'Bosmans', 'Bosmans')")));
    }
    void TearDown() override
    {
        // The window is destroyed before the base fixture's teardown runs, so it never outlives
        // the data the fixture removes.
        window.reset();
        MainWindowTest::TearDown();
    }

    // An ASSERT in here returns only from Start; tests that loop over cases wrap it in
    // ASSERT_NO_FATAL_FAILURE so that a failed start ends the test.
    void Start()
    {
        window = Started();
        ASSERT_TRUE(started);
        window->resize(1000, 700);
        window->show();
        window->activateWindow();
        // Key clicks reach only the active window, so the test waits for activation before any
        // typing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // The scroll contents widget inside the ScrollBoxKla scroll area; the card's controls are its
    // direct children.
    QWidget* Card() const { return window->findChild<QWidget*>(QStringLiteral("ScrollBoxKlaContents")); }
    int ControlCount() const
    {
        // Counts direct children only, so the inner widgets of compound controls do not add to the
        // count.
        return int(Card()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size());
    }
    // Matches the field name case-insensitively and returns the first matching edit, or nullptr,
    // which tests use to check that a field is absent.
    TBlDBEdit* EditOf(const QString& field) const
    {
        for (auto* edit : Card()->findChildren<TBlDBEdit*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (edit->FieldName().compare(field, Qt::CaseInsensitive) == 0)
                return edit;
        }
        return nullptr;
    }
    TTable* Contacts() const { return window->DataModule()->tabContacts; }
    // Reads the database and not the table's buffer, so an edit counts here only after it has been
    // posted.
    QString Stored(qint64 number) const
    {
        return Contacts()->Database()->Scalar(QStringLiteral("SELECT Name FROM Adressen WHERE nummer = ?"),
                                              {number}).toString();
    }

    std::unique_ptr<TfrmMain> window;
};

TEST_F(CardModuleTest, AnEditOnTheCardIsPostedWhenTheExplorerMovesAndSeenThere)
{
    Start();
    ASSERT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    // Module 1 is the one shown at start, and it is the contacts module this card belongs to.
    ASSERT_EQ(window->CurrentModule(), 1);
    ASSERT_GT(ControlCount(), 10);
    ASSERT_TRUE(Contacts()->Locate(QStringLiteral("nummer"), QVariant(900)));
    TBlDBEdit* name = EditOf(QStringLiteral("Name"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), QStringLiteral("Aerts"));

    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Aertsen"));
    // Typing alone only changes the edit buffer.
    EXPECT_EQ(Stored(900), QStringLiteral("Aerts"));   // not yet posted
    TDBGridwListX* grid = window->Explorer()->Grid();
    grid->setFocus();
    // Moving the grid to another row posts the pending edit and moves the card to the next record;
    // the next check compares the card with that record.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(Stored(900), QStringLiteral("Aertsen"));
    EXPECT_EQ(name->text(), Contacts()->FieldByName(QStringLiteral("Name"))->AsString());
    // Back on contact 900, the card and the grid row must both show the posted name, which proves
    // that the grid was refreshed after the post.
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(name->text(), QStringLiteral("Aertsen"));
    QStringList row;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        row.append(grid->model()->index(grid->currentIndex().row(), column).data().toString());
    EXPECT_TRUE(row.contains(QStringLiteral("Aertsen"))) << row.join(u'|').toStdString();
}

TEST_F(CardModuleTest, EscOnTheCardCancelsTheEdit)
{
    Start();
    ASSERT_TRUE(Contacts()->Locate(QStringLiteral("nummer"), QVariant(901)));
    TBlDBEdit* name = EditOf(QStringLiteral("Name"));
    ASSERT_TRUE(name);
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Vergissing"));
    // Escape restores the value the field had before the edit; closing afterwards must then have
    // nothing to post.
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_EQ(name->text(), QStringLiteral("Bosmans"));
    window->close();
    EXPECT_EQ(Stored(901), QStringLiteral("Bosmans"));
}

TEST_F(CardModuleTest, ClosingPostsAPendingEdit)
{
    Start();
    ASSERT_TRUE(Contacts()->Locate(QStringLiteral("nummer"), QVariant(901)));
    TBlDBEdit* name = EditOf(QStringLiteral("Name"));
    ASSERT_TRUE(name);
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Bosmans BV"));
    // Closing the window posts the edit that is still pending.
    window->close();
    EXPECT_EQ(Stored(901), QStringLiteral("Bosmans BV"));
}

TEST_F(CardModuleTest, LeavingTheModuleClearsTheCardAndProductsShowTheirOwn)
{
    Start();
    const int contactControls = ControlCount();
    ASSERT_GT(contactControls, 10);
    // The products button switches to module 6, whose card holds product fields and no contact
    // fields.
    window->findChild<QToolButton*>(QStringLiteral("btnMenuProducts"))->click();
    ASSERT_EQ(window->CurrentModule(), 6);
    EXPECT_TRUE(EditOf(QStringLiteral("P_CODE")));
    EXPECT_FALSE(EditOf(QStringLiteral("Name")));
    // Module 7 shows no card controls.
    window->SwitchModule(7);
    EXPECT_EQ(ControlCount(), 0);
    // The contacts card comes back with the same number of controls as before, which shows the
    // leftover controls were cleared and not added to.
    window->SwitchModule(1);
    EXPECT_EQ(ControlCount(), contactControls);
}

TEST_F(CardModuleTest, TheCardIsSizedToItsContentsAndScrolls)
{
    Start();
    auto* area = window->findChild<QScrollArea*>(QStringLiteral("ScrollBoxKla"));
    ASSERT_TRUE(area);
    QRect extent;
    // The union of all control rectangles. QRect::right() is left + width - 1, so a card at least
    // that wide covers the last pixel.
    for (QWidget* control : Card()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        extent |= control->geometry();
    EXPECT_GE(Card()->width(), extent.right());
    EXPECT_GE(Card()->height(), extent.bottom());
    // Shrinking the window must not shrink the card. The card keeps its height, so the scroll area
    // needs a vertical range.
    window->resize(500, 300);
    QApplication::processEvents();
    EXPECT_GE(Card()->height(), extent.bottom());
    EXPECT_TRUE(area->verticalScrollBar()->maximum() > 0);
}

TEST_F(CardModuleTest, AMissingScreenIsBuiltAtStartAndTheUserTold)
{
    // Without the saved screen file, start must build it again, say so in a message naming the
    // file, and leave a file that reads back as Whole.
    ASSERT_TRUE(QFile::remove(DataFolder() + QStringLiteral("Demo/Default.cmp")));
    Start();
    EXPECT_TRUE(Said(QStringLiteral("Default.cmp"))) << messages.join(u'\n').toStdString();
    EXPECT_EQ(ReadScreenFile(DataFolder() + QStringLiteral("Demo/Default.cmp")).state, ScreenFileState::Whole);
    EXPECT_GT(ControlCount(), 10);
}

TEST_F(CardModuleTest, AScreenThatCannotBeBuiltStopsTheStart)
{
    ASSERT_TRUE(QFile::remove(DataFolder() + QStringLiteral("Demo/Default.cmp")));
    // Removing the definitions as well leaves nothing to build a screen from, so the start must
    // fail with a message.
    for (const QString& name : QDir(ProgramFolder() + QStringLiteral("datadefs")).entryList({QStringLiteral("*.cb*")}))
        ASSERT_TRUE(QFile::remove(ProgramFolder() + QStringLiteral("datadefs/") + name));
    window = Started();
    EXPECT_FALSE(started);
    EXPECT_TRUE(Said(QStringLiteral("Misssing screen lay-out"))) << messages.join(u'\n').toStdString();
}

TEST_F(CardModuleTest, SchermLayOutListsTheModulesScreensAndLoadsTheChosenOne)
{
    const QString folder = DataFolder() + QStringLiteral("Demo/");
    const QList<CardControl> whole = ReadScreenFile(folder + QStringLiteral("Default.cmp")).controls;
    ASSERT_GT(whole.size(), 3);
    // Klein holds only the first three controls of Default, so loading it can be seen in the
    // control count.
    ASSERT_TRUE(WriteScreenFile(folder + QStringLiteral("Klein.cmp"), whole.mid(0, 3)));
    Start();
    QAction* item = FindMenuAction(window->ExtraMenu(), QStringLiteral("Scherm Lay-out"));
    ASSERT_TRUE(item && item->menu());
    QMenu* screens = item->menu();
    // The submenu is filled when it is about to show, so the signal is sent by hand. The checked
    // entry gets a star and the names are sorted, so the comparison does not depend on menu order.
    emit screens->aboutToShow();
    QStringList names;
    QAction* klein = nullptr;
    for (QAction* entry : screens->actions()) {
        names.append(entry->text() + (entry->isChecked() ? QStringLiteral("*") : QString()));
        if (entry->text() == u"Klein")
            klein = entry;
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Default*"), QStringLiteral("Klein")}));
    ASSERT_TRUE(klein);
    klein->trigger();
    EXPECT_EQ(ControlCount(), 3);
    // The chosen screen is remembered under SCHERMA in admin.ini.
    EXPECT_EQ(ReadSetting(folder + QStringLiteral("admin.ini"), QStringLiteral("SCHERMA")), QStringLiteral("Klein"));
    // Products keep their own screen.
    window->SwitchModule(6);
    EXPECT_GT(ControlCount(), 3);
}

// How the user ends a new record on the card.
enum class NewRecordEnd
{
    // Each case with typing enters two values; of these endings, only Esc and the untouched record
    // must leave nothing stored.
    TypedAndMovedInTheExplorer,
    TypedAndLeftTheModule,
    TypedAndClosed,
    Esc,
    UntouchedAndMovedInTheExplorer,
};

// Ctrl+N opens the card in insert state with the focus in its first field; the record is
// typed by keyboard alone and stored only when posted; Esc or leaving it untouched stores nothing.
TEST_F(CardModuleTest, CtrlNStartsANewRecordOnTheCardStoredOnlyWhenPosted)
{
    {
        // Products gets two rows so that its grid has a row to move down to.
        auto db = AdministrationDatabase();
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Products (P_ID, P_CODE, P_NAME) VALUES (801, 'A1', 'Lamp')")));
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Products (P_ID, P_CODE, P_NAME) VALUES (802, 'A2', 'Kap')")));
    }
    const struct
    {
        int module;
        const char* table;
        NewRecordEnd end;
        bool stored;
    } cases[] = {
        {1, "Adressen", NewRecordEnd::TypedAndMovedInTheExplorer, true},
        {1, "Adressen", NewRecordEnd::TypedAndLeftTheModule, true},
        {1, "Adressen", NewRecordEnd::TypedAndClosed, true},
        {1, "Adressen", NewRecordEnd::Esc, false},
        {1, "Adressen", NewRecordEnd::UntouchedAndMovedInTheExplorer, false},
        {6, "Products", NewRecordEnd::TypedAndMovedInTheExplorer, true},
        {6, "Products", NewRecordEnd::TypedAndLeftTheModule, true},
        {6, "Products", NewRecordEnd::Esc, false},
        {6, "Products", NewRecordEnd::UntouchedAndMovedInTheExplorer, false},
    };
    const QStringList typed = {QStringLiteral("Claes"), QStringLiteral("Vijs")};
    // The field the focused control shows.
    const auto focusedField = [] {
        // Walks up from the focused widget to the first one with a field link, so that an inner
        // widget of a compound control still resolves to its field.
        for (QWidget* at = QApplication::focusWidget(); at; at = at->parentWidget()) {
            if (TFieldLink* link = FieldLinkOf(at))
                return link->FieldName();
        }
        return QString();
    };
    // Read through a connection of its own: the window may be closed.
    const auto scalar = [this](const QString& sql, const QVariantList& binds = {}) {
        // Opens AdministrationDatabase on each call, so counts still work after the window, and
        // with it the data module, has been closed.
        return AdministrationDatabase()->Scalar(sql, binds).toInt();
    };
    int caseNumber = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.table << " case " << caseNumber++);
        // Each case starts a fresh window and destroys it at the end, so no case sees another's
        // dataset state.
        ASSERT_NO_FATAL_FAILURE(Start());
        window->SwitchModule(c.module);
        ASSERT_EQ(window->CurrentModule(), c.module);
        TDataSet* data = window->Explorer()->DataSet();
        TDBGridwListX* grid = window->Explorer()->Grid();
        const QString count = QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(c.table);
        const int before = scalar(count);
        // The insert begins from a known current row.
        data->First();
        grid->setFocus();

        QTest::keyClick(grid, Qt::Key_N, Qt::ControlModifier);
        ASSERT_EQ(data->State(), TDataSetState::Insert);
        EXPECT_EQ(QApplication::focusWidget(), FirstTabControl(Card()));
        QStringList fields;
        const bool typing = c.end != NewRecordEnd::Esc && c.end != NewRecordEnd::UntouchedAndMovedInTheExplorer;
        // The Esc case types as well, so that Escape has typed values to throw away.
        if (typing || c.end == NewRecordEnd::Esc) {
            for (const QString& text : typed) {
                fields.append(focusedField());
                QTest::keyClicks(QApplication::focusWidget(), text);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            // Each value went into a control bound to a field; the names recorded here let the
            // later queries check each field.
            ASSERT_FALSE(fields.contains(QString()));
            EXPECT_EQ(scalar(count), before) << "nothing stored before the post";
        }
        switch (c.end) {
        case NewRecordEnd::TypedAndMovedInTheExplorer:
        case NewRecordEnd::UntouchedAndMovedInTheExplorer:
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Down);
            break;
        case NewRecordEnd::TypedAndLeftTheModule:
            // Leaving goes to the other card module: contacts to products, products to contacts.
            window->SwitchModule(c.module == 1 ? 6 : 1);
            break;
        case NewRecordEnd::TypedAndClosed:
            window->close();
            break;
        case NewRecordEnd::Esc:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            break;
        }
        // For example, with before at 2, a stored case must count 3 rows and any other case must
        // still count 2.
        EXPECT_EQ(scalar(count), before + (c.stored ? 1 : 0));
        if (c.stored) {
            for (int i = 0; i < fields.size(); ++i) {
                // Each typed value must be in its own field, exactly once.
                EXPECT_EQ(scalar(count + QStringLiteral(" WHERE \"%1\" = ?").arg(fields[i]), {typed[i]}), 1)
                    << fields[i].toStdString();
            }
        }
        // Skipped after the window has been closed. Otherwise the heading shows the new row count
        // in brackets, e.g. "[3]" for 2 rows plus the stored one, and the grid shows the first
        // typed value only when it was stored.
        if (window->isVisible()) {
            window->SwitchModule(c.module);
            EXPECT_EQ(data->State(), TDataSetState::Browse);
            EXPECT_TRUE(window->Explorer()->HeadingText().contains(QStringLiteral("[%1]").arg(before + (c.stored ? 1 : 0))))
                << window->Explorer()->HeadingText().toStdString();
            bool seen = false;
            for (int row = 0; row < grid->model()->rowCount(); ++row) {
                for (int column = 0; column < grid->model()->columnCount(); ++column)
                    seen = seen || grid->model()->index(row, column).data().toString().contains(typed[0]);
            }
            EXPECT_EQ(seen, c.stored);
        }
        if (c.stored) {
            // Cleared for the next case.
            ASSERT_TRUE(AdministrationDatabase()->Exec(
                QStringLiteral("DELETE FROM %1 WHERE \"%2\" = ?").arg(QString::fromLatin1(c.table), fields[0]), {typed[0]}));
        }
        window.reset();
    }
}

// The place button opens the postcodes on the first place that begins with the text; the
// place chosen by clicks, and its postcode, go into the contact.
TEST_F(CardModuleTest, ThePlaceButtonChoosesAPlaceAndItsPostcode)
{
    Start();
    TDBEditWBtn* place = nullptr;
    // Takes the last TDBEditWBtn whose Kind is 112.
    for (auto* edit : Card()->findChildren<TDBEditWBtn*>()) {
        if (edit->Kind() == 112)
            place = edit;
    }
    ASSERT_TRUE(place);
    ASSERT_TRUE(place->Button()->isEnabled());
    const struct
    {
        const char* typed;
        const char* openedOn;
        int rowsDown;   // clicked below the row the chooser opened on
        bool ok;
        const char* place;
        const char* zip;
    } cases[] = {
        {"berendr", "Berendrecht", 0, true, "Berendrecht", "2040"},
        {"berendr", "Berendrecht", 1, true, "Lillo", "2040"},
        {"Antw", "ANTWERPEN", 1, true, "ANTWERPEN", "2018"},
        {"lil", "Lillois-Witterzée", 0, false, "lil", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(Contacts()->Locate(QStringLiteral("nummer"), 900));
        ASSERT_TRUE(Contacts()->Edit());
        // Each case starts with an empty Zip that is already posted, so any postcode seen
        // afterwards came from the chooser.
        Contacts()->FieldByName(QStringLiteral("Zip"))->Clear();
        ASSERT_TRUE(Contacts()->Post());
        place->setFocus();
        place->selectAll();
        QTest::keyClicks(place, QString::fromLatin1(c.typed));
        QString openedOn;
        // Stands in for the chooser's modal run. It records the row the chooser opened on, clicks
        // rowsDown rows below it, then clicks OK or Annuleren and returns the chooser's result as
        // the real run would.
        window->runChooser = [&](TdlKiezer& chooser) {
            openedOn = chooser.Table()->FieldByName(QStringLiteral("gemeente"))->AsString();
            chooser.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&chooser));
            QTableView* grid = chooser.Grid();
            const QModelIndex target = grid->model()->index(grid->currentIndex().row() + c.rowsDown, grid->currentIndex().column());
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(target).center());
            QTest::mouseClick(c.ok ? static_cast<QWidget*>(chooser.OkButton())
                                   : chooser.findChild<QPushButton*>(QStringLiteral("btnAnnuleren")),
                              Qt::LeftButton);
            return chooser.Result();
        };
        QTest::mouseClick(place->Button(), Qt::LeftButton);
        // Cleared so that a later click cannot call a lambda holding references to this
        // iteration's case.
        window->runChooser = nullptr;
        EXPECT_EQ(openedOn, QString::fromUtf8(c.openedOn));
        EXPECT_EQ(place->text(), QString::fromLatin1(c.place));
        EXPECT_EQ(EditOf(QStringLiteral("Zip"))->text(), QString::fromLatin1(c.zip));
        // Posts whatever is pending before the database is read.
        Contacts()->CheckBrowseMode();
        const QString stored = Contacts()->Database()->Scalar(
            QStringLiteral("SELECT Place || '/' || COALESCE(Zip, '') FROM Adressen WHERE nummer = 900")).toString();
        EXPECT_EQ(stored, QString::fromLatin1(c.place) + QLatin1Char('/') + QString::fromLatin1(c.zip));
    }
}

// The linked products button opens the products on the current one; the product chosen there
// adds its code to the field, posted.
TEST_F(CardModuleTest, TheLinkedProductsButtonAddsTheChosenCodeAndPosts)
{
    {
        auto db = AdministrationDatabase();
        ASSERT_TRUE(db);
        for (const char* row : {"(801, 'A1', 'Lamp')", "(802, 'A2', 'Kap')", "(803, 'A3', 'Snoer')"})
            ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Products (P_ID, P_CODE, P_NAME) VALUES ") + QString::fromLatin1(row)));
    }
    // A two-control product screen: a plain edit on P_CODE and a button edit (kind 125) on
    // P_GROUPBY. The second control copies the first and then overrides its own members.
    CardControl code;
    code.className = QStringLiteral("TBlDBEdit");
    code.name = QStringLiteral("Code");
    code.kind = 2;
    code.bounds = QRect(10, 10, 120, 21);
    code.tabOrder = 0;
    code.field = QStringLiteral("P_CODE");
    CardControl links = code;
    links.className = QStringLiteral("TDBEditWBtn");
    links.name = QStringLiteral("Links");
    links.kind = 125;
    links.bounds = QRect(10, 40, 200, 21);
    links.tabOrder = 1;
    links.field = QStringLiteral("P_GROUPBY");
    const QString folder = DataFolder() + QStringLiteral("Demo/");
    // Saved as Koppel with the products screen extension and selected through SCHERMP, so only
    // module 6 loads it.
    ASSERT_TRUE(WriteScreenFile(folder + QStringLiteral("Koppel") + ScreenFileExtension(6), {code, links}));
    WriteSetting(folder + QStringLiteral("admin.ini"), QStringLiteral("SCHERMP"), QStringLiteral("Koppel"));
    Start();
    window->SwitchModule(6);
    TTable* products = window->DataModule()->tabProducts;
    ASSERT_TRUE(products->Locate(QStringLiteral("P_ID"), 801));
    auto* button = Card()->findChild<TDBEditWBtn*>(QStringLiteral("Links"));
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->Button()->isEnabled());
    const struct
    {
        const char* search;   // typed in the chooser's quick search; empty: cancelled
        const char* codes;
    } cases[] = {{"A3", "A3"}, {"a2", "A3|A2"}, {"", "A3|A2"}, {"A1", "A3|A2|A1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        qint64 openedOn = 0;
        window->runChooser = [&](TdlKiezer& chooser) {
            // Field 0 of the chooser's table is read as the product id; it must be 801, the
            // product current on the card.
            openedOn = chooser.Table()->Field(0)->AsVariant().toLongLong();
            chooser.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&chooser));
            QTest::keyClicks(chooser.SearchBox(), QString::fromLatin1(c.search));
            QTest::mouseClick(*c.search ? static_cast<QWidget*>(chooser.OkButton())
                                        : chooser.findChild<QPushButton*>(QStringLiteral("btnAnnuleren")),
                              Qt::LeftButton);
            return chooser.Result();
        };
        QTest::mouseClick(button->Button(), Qt::LeftButton);
        window->runChooser = nullptr;
        EXPECT_EQ(openedOn, 801);
        EXPECT_EQ(button->text(), QString::fromLatin1(c.codes));
        // Browse state and a matching stored value together show that every choice was posted at
        // once.
        EXPECT_EQ(products->State(), TDataSetState::Browse);
        EXPECT_EQ(products->Database()->Scalar(QStringLiteral("SELECT P_GROUPBY FROM Products WHERE P_ID = 801")).toString(),
                  QString::fromLatin1(c.codes));
    }
}

// Postcodes typed on the contact card fill the place: one place at once, several chosen from
// the list, 3 characters nothing; a place typed keeps a postcode that is one of its own.
TEST_F(CardModuleTest, APostcodeTypedOnTheCardFillsThePlace)
{
    Start();
    TBlDBEdit* zip = EditOf(QStringLiteral("Zip"));
    TBlDBEdit* place = EditOf(QStringLiteral("Place"));
    ASSERT_TRUE(zip && place);
    const struct
    {
        const char* zip;
        int listDown;        // several places: rows down in the list, Return; -1: no list
        const char* place;   // typed in the place afterwards, or nothing
        const char* stored;  // Zip/Place
    } cases[] = {
        {"9000", -1, nullptr, "9000/GENT"},
        {"900", -1, nullptr, "900/"},
        {"2040", 2, nullptr, "2040/Lillo"},
        {"2018", -1, nullptr, "2018/ANTWERPEN"},
        {"2018", -1, "Antwerpen", "2018/Antwerpen"},
        {"9000", -1, "ANTWERPEN", "2000/ANTWERPEN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zip);
        ASSERT_TRUE(Contacts()->Locate(QStringLiteral("nummer"), 900));
        ASSERT_TRUE(Contacts()->Edit());
        // Each case starts from an empty, posted Place, so the place seen afterwards comes from
        // the typed postcode.
        Contacts()->FieldByName(QStringLiteral("Place"))->Clear();
        ASSERT_TRUE(Contacts()->Post());
        QStringList listed;
        if (c.listDown >= 0) {
            // Set up before typing, because the pop-up list opens during the key clicks. The
            // handler records the listed places, moves down listDown rows and presses Return; for
            // 2040, two rows down from ANTWERPEN gives Lillo.
            AnswerWindows({[&listed, &c](QWidget* popup) {
                auto* list = popup->findChild<QListWidget*>();
                ASSERT_TRUE(list);
                for (int i = 0; i < list->count(); ++i)
                    listed.append(list->item(i)->text());
                for (int i = 0; i < c.listDown; ++i)
                    QTest::keyClick(list, Qt::Key_Down);
                QTest::keyClick(list, Qt::Key_Return);
            }});
        }
        zip->setFocus();
        zip->selectAll();
        // "900" is three characters and must fill nothing. A later place that is not one of the
        // postcode's own replaces the postcode: 9000 with ANTWERPEN becomes 2000.
        QTest::keyClicks(zip, QString::fromLatin1(c.zip));
        if (c.listDown >= 0) {
            EXPECT_EQ(listed, (QStringList{QStringLiteral("ANTWERPEN"), QStringLiteral("Berendrecht"), QStringLiteral("Lillo"),
                                           QStringLiteral("Zandvliet")}));
        }
        if (c.place) {
            place->setFocus();
            place->selectAll();
            QTest::keyClicks(place, QString::fromLatin1(c.place));
        }
        TDBGridwListX* grid = window->Explorer()->Grid();
        grid->setFocus();
        // Moving the grid posts the card, so the query sees the result.
        QTest::keyClick(grid, Qt::Key_Down);
        EXPECT_EQ(Contacts()->Database()->Scalar(
                      QStringLiteral("SELECT COALESCE(Zip, '') || '/' || COALESCE(Place, '') FROM Adressen WHERE nummer = 900"))
                      .toString(),
                  QString::fromLatin1(c.stored));
    }
}

// A picture added on the card goes through lantern's own scaling dialog: the scaled copy is
// kept in images/ under the field and record, its name posted and shown.
TEST_F(CardModuleTest, APictureAddedOnTheCardIsScaledByTheRealDialogAndKept)
{
    CardControl name;
    name.className = QStringLiteral("TBlDBEdit");
    name.name = QStringLiteral("Naam");
    name.kind = 1;
    name.bounds = QRect(10, 10, 150, 21);
    name.tabOrder = 0;
    name.field = QStringLiteral("Name");
    CardControl picture;
    // The class for kind 10 is taken from ClassForKind, so the screen file names it the way the
    // card expects. The picture is bound to the Country field.
    picture.className = ClassForKind(10);
    picture.name = QStringLiteral("Foto");
    picture.kind = 10;
    picture.bounds = QRect(10, 40, 105, 105);
    picture.tabOrder = 1;
    picture.field = QStringLiteral("Country");
    const QString folder = DataFolder() + QStringLiteral("Demo/");
    ASSERT_TRUE(WriteScreenFile(folder + QStringLiteral("Foto") + ScreenFileExtension(1), {name, picture}));
    WriteSetting(folder + QStringLiteral("admin.ini"), QStringLiteral("SCHERMA"), QStringLiteral("Foto"));
    // The library finds the program's home as the program does.
    qputenv("QUILLON_HOME", ProgramFolder().toUtf8());
    SetLanternNoticeLog(home.file(QStringLiteral("notices.txt")));
    const QString source = home.file(QStringLiteral("in/Vakantie.JPG"));
    QDir().mkpath(QFileInfo(source).absolutePath());
    // A 400 by 300 picture; the preset used later must halve it to 200 by 150.
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    ASSERT_TRUE(photo.save(source, "JPEG"));
    Start();
    ASSERT_TRUE(Contacts()->Locate(QStringLiteral("nummer"), 900));
    auto* control = Card()->findChild<TDBStringImage*>(QStringLiteral("Foto"));
    ASSERT_TRUE(control);
    ASSERT_TRUE(LanternAvailable());

    // A copy of its own: the library's texts go when it is unloaded after the call.
    std::string scaleCaption;
    // Two windows in order: first the file dialog, then the library's scaling dialog.
    AnswerWindows({[&source](QWidget* dialog) {
                       auto* files = qobject_cast<QFileDialog*>(dialog);
                       ASSERT_TRUE(files);
                       auto* fileName = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                       ASSERT_TRUE(fileName);
                       // Set, not typed: typing opens the name completer's pop-up.
                       fileName->setText(source);
                       QTest::keyClick(fileName, Qt::Key_Return);
                   },
                   [&scaleCaption](QWidget* dialog) {
                       scaleCaption = dialog->windowTitle().toStdString();
                       auto* preset = dialog->findChild<QAbstractButton*>(QStringLiteral("btnPreset2"));
                       auto* ok = dialog->findChild<QAbstractButton*>(QStringLiteral("btnOk"));
                       ASSERT_TRUE(preset && ok);
                       QTest::mouseClick(preset, Qt::LeftButton);
                       QTest::mouseClick(ok, Qt::LeftButton);
                   }});
    // The double-click runs the whole chain, file dialog and scaling dialog, before it returns.
    QTest::mouseDClick(control, Qt::LeftButton);
    SetLanternNoticeLog(QString());
    qunsetenv("QUILLON_HOME");

    EXPECT_EQ(scaleCaption, "Scale");
    EXPECT_EQ(Contacts()->State(), TDataSetState::Browse);
    // The stored name is the field name, an underscore and the record number, here
    // Country_900.jpg.
    EXPECT_EQ(Contacts()->Database()->Scalar(QStringLiteral("SELECT Country FROM Adressen WHERE nummer = 900")).toString(),
              QStringLiteral("Country_900.jpg"));
    EXPECT_EQ(QImageReader(folder + QStringLiteral("images/Country_900.jpg")).size(), QSize(200, 150));
    EXPECT_EQ(control->Picture().size(), QSize(200, 150));
    // The temporary copy in bmp must be gone, and IMADIR remembers the folder the picture was
    // taken from.
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + QStringLiteral("bmp/temp.jpg")));
    EXPECT_EQ(ReadSetting(folder + QStringLiteral("admin.ini"), QStringLiteral("IMADIR")), QFileInfo(source).absolutePath());
}

} // namespace

TEST_F(CardModuleTest, TheTelephoneButtonDialsAndKeepsTheCallInTheContactsHistory)
{
    DialCatcher dialler;
    // Routes tel URLs to the catcher's open slot; the handler is removed at the end, because the
    // catcher lives on this stack frame.
    QDesktopServices::setUrlHandler(QStringLiteral("tel"), &dialler, "open");
    Start();
    ASSERT_TRUE(Contacts()->Locate(QStringLiteral("nummer"), 900));
    TDBEditWBtn* phone = nullptr;
    for (auto* edit : Card()->findChildren<TDBEditWBtn*>()) {
        // Takes the first control of Kind 101.
        if (edit->Kind() == 101 && !phone)
            phone = edit;
    }
    ASSERT_TRUE(phone);
    phone->setFocus();
    QTest::keyClicks(phone, QStringLiteral("09 223 45 67"));
    int shown = 0;
    // Stands in for showing the history window. It counts how often it is shown and checks that
    // the title names the contact.
    window->runTelephoneHistory = [&shown](THistoriekII& history) {
        ++shown;
        EXPECT_TRUE(history.windowTitle().contains(QStringLiteral("Aerts"))) << history.windowTitle().toStdString();
    };
    const auto logged = [this] {
        return Contacts()->Database()->Scalar(QStringLiteral("SELECT COUNT(*) FROM Log WHERE ltype = 1 AND pnr = 900 "
                                                             "AND ldata = '09 223 45 67'")).toInt();
    };
    QTest::mouseClick(phone->Button(), Qt::LeftButton);
    EXPECT_EQ(dialler.urls.size(), 1);
    // The typed number must not have changed the Name column.
    EXPECT_EQ(Stored(900), QStringLiteral("Aerts")) << "the pending edit was posted first";
    EXPECT_EQ(logged(), 1);
    EXPECT_EQ(shown, 1);

    // With LBTEL off the number is dialled and nothing is kept.
    WriteSetting(DataFolder() + QStringLiteral("Demo/admin.ini"), QStringLiteral("LBTEL"), QStringLiteral("FALSE"));
    QTest::mouseClick(phone->Button(), Qt::LeftButton);
    EXPECT_EQ(dialler.urls.size(), 2);
    EXPECT_EQ(logged(), 1);
    EXPECT_EQ(shown, 1);
    QDesktopServices::unsetUrlHandler(QStringLiteral("tel"));
}

TEST_F(CardModuleTest, TheCheckButtonsTellWhetherTheNumberIsValid)
{
    Start();
    const struct
    {
        int kind;
        const char* text;
        const char* said;
    } cases[] = {
        {107, "BE 0900.809.702", "BTW nummer is geldig"},
        {107, "BE 0900.809.703", "BTW nummer is ongeldig"},
        {107, "BE 1000.000.021", "BTW nummer is geldig"},
        {109, "BE68 5390 0754 7034", "Rekeningnr is geldig"},
        {109, "BE68 5390 0754 7035", "Rekeningnr is ongeldig"},
    };
    for (const auto& c : cases) {
        TDBEditWBtn* edit = nullptr;
        // Takes the last control of the case's kind.
        for (auto* control : Card()->findChildren<TDBEditWBtn*>()) {
            if (control->Kind() == c.kind)
                edit = control;
        }
        ASSERT_TRUE(edit) << c.kind;
        ASSERT_TRUE(edit->Button()->isEnabled()) << c.kind;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(c.text));
        // Cleared just before the click, so exactly the check's own message is compared.
        messages.clear();
        QTest::mouseClick(edit->Button(), Qt::LeftButton);
        EXPECT_EQ(messages, QStringList{QString::fromLatin1(c.said)}) << c.text;
    }
}

TEST_F(CardModuleTest, APriceButtonOpensThePriceDialogForItsPrice)
{
    {
        auto db = AdministrationDatabase();
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Products (P_ID, P_CODE, P_NAME, P_CURRENCY, P_PRICE, P_PRICEE, "
                                            "P_SPRICE, P_SPRICEE, P_VAT) VALUES (801, 'A1', 'Lamp', 'EUR', 4, 4, 5, 5, 21)")));
    }
    Start();
    window->SwitchModule(6);
    ASSERT_EQ(window->CurrentModule(), 6);
    int dialogs = 0;
    // Stands in for the price dialog: it counts calls and returns 0 as the dialog's result.
    window->runProductPrice = [&dialogs](TdlProductPrice&) {
        ++dialogs;
        return 0;
    };
    TDBEditWBtn* price = nullptr;
    for (auto* edit : Card()->findChildren<TDBEditWBtn*>()) {
        // Takes the first control of Kind 122.
        if (edit->Kind() == 122 && !price)
            price = edit;
    }
    ASSERT_TRUE(price);
    ASSERT_TRUE(price->Button()->isEnabled());
    QTest::mouseClick(price->Button(), Qt::LeftButton);
    EXPECT_EQ(dialogs, 1);
    // The purchase price and its euro twin both stand for the selling price.
    EXPECT_EQ(window->PriceFieldOfButton(QStringLiteral("P_PRICE")), QStringLiteral("P_SPRICE"));
    EXPECT_EQ(window->PriceFieldOfButton(QStringLiteral("P_PRICEE")), QStringLiteral("P_SPRICE"));
    EXPECT_EQ(window->PriceFieldOfButton(QStringLiteral("P_SPRICEE")), QStringLiteral("P_SPRICE"));
}

TEST_F(CardModuleTest, TheEmailButtonMailsOneContactOrSaysTheAddressIsInvalid)
{
    Start();
    ASSERT_TRUE(Contacts()->Locate(QStringLiteral("nummer"), 900));
    TDBEditWBtn* email = nullptr;
    for (auto* edit : Card()->findChildren<TDBEditWBtn*>()) {
        if (edit->Kind() == 104 && !email)
            email = edit;
    }
    ASSERT_TRUE(email);
    email->setFocus();
    email->selectAll();
    // The double @ must bring only the invalid address message; no mail window opens.
    QTest::keyClicks(email, QStringLiteral("jan@@peeters.be"));
    messages.clear();
    QTest::mouseClick(email->Button(), Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{QStringLiteral("E-mail adres is ongeldig!")});

    email->selectAll();
    QTest::keyClicks(email, QStringLiteral("jan@peeters.be"));
    QStringList seen;
    // The button's click runs the mail window modally, so this timer does the checks from inside
    // that loop: it waits for frmEmailModule, then records the address and whether send-all is
    // enabled, and closes the window with Escape.
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&seen, &watcher] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != QStringLiteral("frmEmailModule"))
            return;
        watcher.stop();
        seen << modal->objectName();
        if (auto* to = modal->findChild<QLineEdit*>(QStringLiteral("edEmail")))
            seen << to->text();
        if (auto* all = modal->findChild<QPushButton*>(QStringLiteral("btnSendAll")))
            seen << (all->isEnabled() ? QStringLiteral("all on") : QStringLiteral("all off"));
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    watcher.start();
    QTest::mouseClick(email->Button(), Qt::LeftButton);
    // Opened from the card, the window has the one contact's address and send-all turned off.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("frmEmailModule"), QStringLiteral("jan@peeters.be"),
                                 QStringLiteral("all off")}));
}

#include "mainwindow_card_test.moc"
