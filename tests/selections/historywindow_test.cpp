/*
 * Drives the THistoriekII window with real mouse clicks and key presses through QTest, on top of
 * HistoryFixture. SetUp inserts six Log rows with fixed dates, opens the Adressen table positioned
 * on contact 1, and passes the place, the contacts table and a file-opening hook through
 * THistorySetup. The helpers find children by object name, click widgets and grid rows, type
 * dates, and read the grid's data column. The tests check the filters, the caption, selection,
 * Ctrl+Del deletion, note saving, the popup menu, and that each window keeps its own filters.
 */
#include "historyfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "data/engine/field.h"
#include "data/engine/table.h"
#include "selections/windows/historywindow.h"

// The history window over the fixture, shown, driven by real keys and clicks. Contact 1 is
// current. Entries (date, type, contact, data):
//   2026-01-02 1 1 "tel-1"   2026-01-05 3 1 "mail-1"   2026-01-09 5 1 "brief.odt"
//   2026-01-05 8 2 "note-2"  2026-01-20 3 2 "mail-2"   2026-01-07 1 77 "gone" (deleted contact)
class HistoryWindow : public HistoryFixture
{
protected:
    void SetUp() override
    {
        HistoryFixture::SetUp();
        // The rows are inserted with SQL rather than through Add, so their dates are fixed.
        Entry("2026-01-02", htTelephone, 1, "tel-1");
        Entry("2026-01-05", htEmail, 1, "mail-1");
        Entry("2026-01-09", htWordDocument, 1, "brief.odt");
        Entry("2026-01-05", htNote, 2, "note-2");
        Entry("2026-01-20", htEmail, 2, "mail-2");
        Entry("2026-01-07", htTelephone, 77, "gone");
        contacts.SetDatabase(db.get());
        contacts.SetTableName(QStringLiteral("Adressen"));
        ASSERT_TRUE(contacts.Open());
        // Makes contact 1 the current contact, which ShowCurrentContact then shows.
        ASSERT_TRUE(contacts.Locate(QStringLiteral("nummer"), 1));
        setup.place = place;
        setup.contacts = &contacts;
        // Records the path and reports success, so no outside program is started.
        setup.openFile = [this](const QString& path) {
            opened.append(path);
            return true;
        };
    }
    void TearDown() override
    {
        // The window goes before the base class removes the message hook.
        window.reset();
        HistoryFixture::TearDown();
    }

    void Entry(const char* date, int type, qint64 contact, const char* data)
    {
        Exec("INSERT INTO Log (lognr, Datum, Tijd, ltype, pnr, BeNaam, ldata) VALUES "
             "((SELECT COALESCE(MAX(lognr), 0) + 1 FROM Log), ?, '10:00:00', ?, ?, ?, ?)",
             {QString::fromLatin1(date), type, contact, QStringLiteral("Naam %1").arg(contact), QString::fromLatin1(data)});
    }

    THistoriekII& Open()
    {
        // Each call builds a new window from the same setup.
        window = std::make_unique<THistoriekII>(setup);
        window->ShowCurrentContact();
        window->show();
        window->activateWindow();
        // Key presses only reach a window that is active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }
    template <typename T> T* Child(const char* name)
    {
        T* child = window->findChild<T*>(QString::fromLatin1(name));
        // The test carries on after a missing child, and the caller then gets nullptr.
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QTableView* Grid() { return Child<QTableView>("dbgHistoriek"); }
    void Click(QWidget* widget)
    {
        // Clicks near the left edge at half height rather than at the centre. The event processing
        // lets the click's slots run before the test checks anything.
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(8, widget->height() / 2));
        QApplication::processEvents();
    }
    void ClickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTableView* grid = Grid();
        // Uses column 1 because column 0 is hidden.
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
        QApplication::processEvents();
    }
    // The data column of every row shown, in order.
    QStringList Shown()
    {
        QStringList data;
        QAbstractItemModel* model = Grid()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            data.append(model->index(row, 4).data().toString());
        return data;
    }
    void ShowFilters()
    {
        if (!Child<QWidget>("panFilter")->isVisible())
            Click(Child<QToolButton>("sbResizeGrid"));
        ASSERT_TRUE(Child<QWidget>("panFilter")->isVisible());
    }
    void TypeDate(const char* name, const QDate& date)
    {
        auto* edit = Child<QDateEdit>(name);
        // A fixed format, so the eight typed digits fill day, month and year in that order.
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit->setFocus();
        edit->setSelectedSection(QDateTimeEdit::DaySection);
        // Each full section moves on to the next.
        QTest::keyClicks(edit, date.toString(QStringLiteral("ddMMyyyy")));
        QApplication::processEvents();
        ASSERT_EQ(edit->date(), date);
    }
    // The data of the window's current Log record.
    QString Current() { return window->Log().FieldByName(QStringLiteral("ldata"))->AsString(); }

    TTable contacts;
    THistorySetup setup;
    std::unique_ptr<THistoriekII> window;
    QStringList opened;
};

TEST_F(HistoryWindow, OpensOnTheCurrentContactWithItsLastEntry)
{
    Open();
    // Only contact 1's three entries are shown, in date order, and the last one is current.
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("tel-1"), QStringLiteral("mail-1"), QStringLiteral("brief.odt")}));
    EXPECT_EQ(Current(), QStringLiteral("brief.odt"));
    EXPECT_EQ(Grid()->currentIndex().row(), 2);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Alle historiekfiches voor Jan Peeters"));
    EXPECT_FALSE(Child<QWidget>("panFilter")->isVisible());
    QHeaderView* header = Grid()->horizontalHeader();
    EXPECT_EQ(header->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Datum"));
    EXPECT_EQ(header->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Bedrijf+Naam"));
    EXPECT_TRUE(Grid()->isColumnHidden(0));
    EXPECT_EQ(Child<QPushButton>("btnAnnuleren")->text(), QStringLiteral("Afsluiten"));
}

TEST_F(HistoryWindow, TheFiltersFollowTheClicksAndTheCaptionSaysSo)
{
    Open();
    ShowFilters();
    auto* types = Child<QListWidget>("lbSoort");
    EXPECT_FALSE(types->isEnabled());
    Click(Child<QRadioButton>("rbSoort"));
    EXPECT_TRUE(types->isEnabled());
    // Item 2 of the type list is E-mail, as the caption shows. The list filters at once.
    QTest::mouseClick(types->viewport(), Qt::LeftButton, Qt::NoModifier, types->visualItemRect(types->item(2)).center());
    QApplication::processEvents();
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("mail-1")});
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Historiekfiches (E-mail) voor Jan Peeters"));

    Click(Child<QRadioButton>("rbAlleContacten"));
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("mail-1"), QStringLiteral("mail-2")}));
    // For all contacts, the caption loses its "voor" part.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Historiekfiches (E-mail) "));

    Click(Child<QRadioButton>("rbAlleHistoriek"));
    EXPECT_EQ(Shown().size(), 6);
    // All six entries are shown, including contact 77, who is not in Adressen.
    EXPECT_TRUE(Shown().contains(QStringLiteral("gone")));  // a deleted contact's entry

    // A period: dates only, both days included.
    auto* from = Child<QDateEdit>("dtp1");
    EXPECT_FALSE(from->isEnabled());
    Click(Child<QRadioButton>("rbPeriode"));
    EXPECT_TRUE(from->isEnabled());
    ASSERT_NO_FATAL_FAILURE(TypeDate("dtp2", QDate(2026, 1, 9)));
    ASSERT_NO_FATAL_FAILURE(TypeDate("dtp1", QDate(2026, 1, 5)));
    // Four entries in date order fall between 5 and 9 January inclusive, across all contacts.
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("mail-1"), QStringLiteral("note-2"), QStringLiteral("gone"),
                                    QStringLiteral("brief.odt")}));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Alle historiekfiches  voor de periode van 05/01/2026 tot 09/01/2026"));

    // Choosing another contact in the list makes it the current contact.
    Click(Child<QRadioButton>("rbContact"));
    auto* list = Child<QComboBox>("cbContacten");
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Up);  // the list is ordered by name: Anna Claes before Bakkerij Zoet
    QTest::keyClick(list, Qt::Key_Up);
    QApplication::processEvents();
    EXPECT_EQ(list->currentText(), QStringLiteral("Anna Claes"));
    // The choice moves the shared contacts table itself to contact 2.
    EXPECT_EQ(contacts.FieldByName(QStringLiteral("nummer"))->AsVariant().toLongLong(), 2);
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("note-2")});
    EXPECT_EQ(window->windowTitle(),
              QStringLiteral("Alle historiekfiches voor Anna Claes voor de periode van 05/01/2026 tot 09/01/2026"));
}

TEST_F(HistoryWindow, ClickingAnEntryShowsItsContactAndTypeWithoutFilteringAgain)
{
    Open();
    ShowFilters();
    Click(Child<QRadioButton>("rbAlleContacten"));
    const QStringList all = Shown();
    const int row = all.indexOf(QStringLiteral("mail-2"));
    ClickRow(row);
    EXPECT_EQ(Current(), QStringLiteral("mail-2"));
    EXPECT_EQ(Child<QComboBox>("cbContacten")->currentText(), QStringLiteral("Anna Claes"));
    EXPECT_EQ(Child<QListWidget>("lbSoort")->currentItem()->text(), QStringLiteral("E-mail"));
    // The grid's contents stay unchanged: no new filter was applied.
    EXPECT_EQ(Shown(), all);
}

TEST_F(HistoryWindow, CtrlDelDeletesTheMarkedEntriesAndNoContact)
{
    const QString document = Document(1, QStringLiteral("brief.odt"));
    Open();
    ClickRow(0);
    // Ctrl-click adds row 2 to the selection of row 0.
    ClickRow(2, Qt::ControlModifier);
    QTest::keyClick(Grid(), Qt::Key_Delete, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), QStringLiteral("Geselecteerde fiche(s) wordt verwijderd? Doorgaan?"));
    // Both marked entries are deleted after the confirmed question, and so is the Word entry's
    // file. Adressen keeps its three contacts.
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("mail-1")});
    EXPECT_EQ(Count(), 4);
    EXPECT_FALSE(QFile::exists(document));
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT COUNT(*) FROM Adressen")).toInt(), 3);

    // "Nee" keeps them.
    answer = AskSecond;
    QTest::keyClick(Grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Count(), 4);
}

TEST_F(HistoryWindow, SelectAllDeletesEveryEntryShownAlsoOfADeletedContact)
{
    Open();
    ShowFilters();
    Click(Child<QRadioButton>("rbAlleContacten"));
    // Selects every row shown, the deleted contact's entry included.
    Click(Child<QToolButton>("sbSelectAllContacts"));
    EXPECT_EQ(Grid()->selectionModel()->selectedRows().size(), 6);
    QTest::keyClick(Grid(), Qt::Key_Delete, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(Count(), 0);
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(HistoryWindow, TheNoteIsKeptWhenMovingOnAndClosing)
{
    Open();
    auto* memo = Child<QPlainTextEdit>("dbmNotitie");
    // The note is typed into the current entry, the last one (brief.odt).
    QTest::keyClicks(memo, QStringLiteral("teruggebeld"));
    // Moving to another row stores the typed note.
    ClickRow(0);
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT Notitie FROM Log WHERE ldata = 'brief.odt'")).toString(),
              QStringLiteral("teruggebeld"));
    QTest::keyClicks(memo, QStringLiteral("later"));
    // Closing stores the note of the now current row and closes the Log table.
    Click(Child<QPushButton>("btnAnnuleren"));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT Notitie FROM Log WHERE ldata = 'tel-1'")).toString(), QStringLiteral("later"));
    EXPECT_FALSE(window->Log().Active());
}

TEST_F(HistoryWindow, ThePopupMenuAddsNotesAndOpensWordDocuments)
{
    Open();
    auto* menu = window->findChild<QMenu*>(QStringLiteral("popHistoriek"));
    ASSERT_TRUE(menu);
    const auto action = [&](const char* name) { return window->findChild<QAction*>(QString::fromLatin1(name)); };
    // The last entry is a Word document whose file is gone.
    action("actWordOpenen")->trigger();
    EXPECT_EQ(shown.last(), QStringLiteral("Bestand is verwijderd!"));
    const QString path = Document(1, QStringLiteral("brief.odt"));
    // Once the file exists, its path goes to the openFile hook.
    action("actWordOpenen")->trigger();
    EXPECT_EQ(opened, QStringList{path});
    EXPECT_FALSE(action("actDocumentOpenen")->isEnabled());

    // Adds a note entry for the current contact, which becomes the current entry.
    action("actToevoegen")->trigger();
    EXPECT_EQ(Shown().size(), 4);
    EXPECT_EQ(Current(), QStringLiteral("Notitie"));
    EXPECT_EQ(window->Log().FieldByName(QStringLiteral("ltype"))->AsVariant().toInt(), htNote);
}

TEST_F(HistoryWindow, TwoWindowsKeepTheirOwnFilters)
{
    Open();
    ShowFilters();
    Click(Child<QRadioButton>("rbAlleContacten"));
    // A second window from the same setup starts on the current contact with its own Log, while
    // the first keeps its all-contacts filter.
    THistoriekII other(setup);
    other.ShowCurrentContact();
    EXPECT_EQ(other.Log().RecordCount(), 3);
    EXPECT_EQ(window->Log().RecordCount(), 6);
}
