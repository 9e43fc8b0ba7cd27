#include "mainwindow_fixture.h"

#include "data/dm.h"
#include "data/engine/connection.h"
#include "data/engine/busyretry.h"
#include "data/engine/engine_rows.h"
#include "data/engine/table.h"
#include "data/fielddefs.h"
#include "documents/factuur.h"
#include "documents/paymentreference.h"
#include "documents/windows/changeinvtotal.h"
#include "documents/windows/documentpage.h"
#include "documents/windows/invoicedialog.h"
#include "documents/windows/invoiceline.h"
#include "documents/windows/kiezer.h"
#include "documents/windows/sgfactuur.h"
#include "foundation/numbers.h"
#include "foundation/textfile.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QTest>
#include <QToolButton>

namespace {

// A user writes invoices in the running window: every key goes where the keyboard focus is.
class DocumentPageTest : public ShownMainWindowTest
{
protected:
    // Builds the administration and writes every setting the page reads, so each test starts from
    // the same known key behaviour unless it overwrites a setting before Start.
    void SetUp() override
    {
        // The base class set-up runs before the administration is made, because MakeAdministration
        // and the data paths below rely on it.
        MainWindowTest::SetUp();
        MakeAdministration();
        // Euro documents; every option that changes what a key does is set, none left to its default.
        ASSERT_TRUE(SaveTextLines(DataFolder() + QStringLiteral("EuroConvert.ini"), {QStringLiteral("EUR|1|2|")}));
        // MUNT picks the main currency and STBTW the standard VAT of 21 percent used in the worked
        // totals. SCANNERMODE and GROEPIFSAME start false; the scanner test turns them on.
        for (const auto& [key, value] : {std::pair{"MUNT", "EUR"}, {"SCANNERMODE", "FALSE"}, {"GROEPIFSAME", "FALSE"},
                                         {"USEIVK", "FALSE"}, {"STBTW", "21"}})
            WriteSetting(OvraIni(), QString::fromLatin1(key), QString::fromLatin1(value));
        auto db = AdministrationDatabase();
        ASSERT_TRUE(db);
        // Products has no P_RECUPEL column by default. After it is added, the field definitions
        // are repaired so the application treats it as a known field.
        ASSERT_TRUE(db->Exec(QStringLiteral("ALTER TABLE Products ADD COLUMN P_RECUPEL FLOAT")));
        ASSERT_TRUE(RepairFieldDefinitions(db->sql(), Folder(), QStringLiteral("Products")));
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, ComName, Address, Zip, Place) "
                                            "VALUES (900, 'Janssens NV', 'Kerkstraat 1', '9000', 'Gent')")));
        const QString product = QStringLiteral(
            "INSERT INTO Products (P_ID, P_CODE, P_NAME, P_CURRENCY, P_SPRICE, P_SPRICEE, P_VAT, P_Quantity, P_RECUPEL) "
            "VALUES (?, ?, ?, 'EUR', ?, ?, 21, ?, ?)");
        // Lamp: sale price 10, VAT 21, stock 20 and a NULL contribution, so it never brings an
        // extra line along.
        ASSERT_TRUE(db->Exec(product, {801, QStringLiteral("A1"), QStringLiteral("Lamp"), 10.0, 10.0, 20.0, QVariant()}));
        // Koelkast: price 500, stock 4 and a contribution of 5 per unit, which adds the "Recupel
        // bijdrage" line the tests count on.
        ASSERT_TRUE(db->Exec(product, {802, QStringLiteral("K7"), QStringLiteral("Koelkast"), 500.0, 500.0, 4.0, 5.0}));
    }
    // The administration folder that holds admin.sqlite and the per-administration ini files read
    // back by the tests.
    QString Folder() const { return DataFolder() + QStringLiteral("Demo/"); }

    // Must run before any other helper: it fills page and grid, which stay null until then.
    void Start()
    {
        ShowStartedWindow();
        // The chooser: the user types part of the name and clicks OK.
        window->runChooser = [this](TdlKiezer& chooser) {
            ++choosers;
            QTest::keyClicks(chooser.SearchBox(), chosenName);
            QTest::mouseClick(chooser.OkButton(), Qt::LeftButton);
            return chooser.Result();
        };
        // Module 7 is the one whose document page the helpers below drive; the assertion stops the
        // test early if the click opened another module.
        window->findChild<QToolButton*>(QStringLiteral("btnMenuFacs"))->click();
        ASSERT_EQ(window->CurrentModule(), 7);
        page = window->DocumentPage();
        grid = page->Grid();
    }

    void NewInvoice()
    {
        // Adding a document opens the contact chooser through runChooser, which sets the new
        // header's contact.
        window->findChild<QAction*>(QStringLiteral("actToevoegen"))->trigger();
        QApplication::processEvents();
        // Focus is put back on the grid after the events are processed, so the first typed key
        // lands in cell (0, 0) and not on a toolbar.
        grid->setFocus();
        QApplication::processEvents();
    }

    // Keys go to the focused widget, which is often the cell editor the grid opened. When no
    // widget has focus the grid takes the key, so a key is never sent to a null pointer.
    QWidget* Focus() const { return QApplication::focusWidget() ? QApplication::focusWidget() : grid; }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Focus(), key, modifiers);
        QApplication::processEvents();
    }
    void Type(const QString& text)
    {
        // Each character is sent as a Latin-1 key, one click per character. A character outside
        // Latin-1 turns into 0 and would not reach the page as typed.
        for (const QChar c : text)
            QTest::keyClick(Focus(), c.toLatin1());
        QApplication::processEvents();
    }
    // Types the text into the current cell and presses Enter.
    void Enter(const QString& text = QString())
    {
        // An empty text presses Enter alone, which accepts the cell as it is and moves on to the
        // next column.
        if (!text.isEmpty())
            Type(text);
        Key(Qt::Key_Return);
    }

    // Cells are trimmed because the model may pad the displayed text; the comparisons use the bare
    // value.
    QString Cell(int row, int field) const { return grid->Model()->Cell(row, field).trimmed(); }
    // Reads the first column of the first row through the window's own database. It returns -1
    // when no row is found, which cannot be mistaken for a count or stock value checked below.
    double Number(const QString& sql, const QVariantList& binds = {}) const
    {
        QVariantList row;
        if (ReadFirstRow(*window->DataModule()->Database(), sql, binds, &row) != RowRead::Found)
            return -1;
        return row.value(0).toDouble();
    }

    TDocumentPage* page = nullptr;
    TStringGridSk* grid = nullptr;
    // Matches the seeded "Janssens NV" case-insensitively; tests that need another contact or
    // product change it before the chooser opens.
    QString chosenName = QStringLiteral("janss");
    // Counts chooser calls, so a test can prove that a contact was chosen without asking (0) or
    // that the chooser was asked more than once.
    int choosers = 0;
};

TEST_F(DocumentPageTest, AWholeInvoiceIsTypedWithTheKeysAndLockedOutOfStock)
{
    Start();
    NewInvoice();
    EXPECT_EQ(choosers, 1);
    TFactuur& factuur = *window->Factuur();
    // The header gets an F_ID when the document is created, before any line is typed.
    ASSERT_GT(factuur.Header().F_ID, 0);
    EXPECT_EQ(factuur.Header().F_CID, 900);
    // The contact button shows name, street and zip plus place on three lines, taken from the
    // Adressen row 900.
    EXPECT_TRUE(page->ContactButton()->text().startsWith(QStringLiteral("Janssens NV\nKerkstraat 1\n9000 Gent")));
    EXPECT_TRUE(page->DocumentButton()->text().contains(QStringLiteral("EUR")));
    EXPECT_TRUE(grid->isEnabled());
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(grid->currentIndex().column(), 0);

    // Quantity, code, price, VAT, a discount of 10, the gross price: Enter moves through them
    // and past the last column onto a new line.
    Enter(QStringLiteral("3"));
    Enter(QStringLiteral("a1"));
    // Typing code a1 in lower case still finds product A1 and fills the description and the unit
    // price of 10.
    EXPECT_EQ(Cell(0, LF_DESCRIPTION), QStringLiteral("Lamp"));
    EXPECT_DOUBLE_EQ(factuur.Line(0).Number(LF_NET, 0.0), 10.0);
    Enter();
    Enter();
    // Ten percent off three lamps of 10 gives 3 × 10 × 0.9 = 27 net, the total checked once the
    // row is left.
    Enter(QStringLiteral("10"));
    Enter();
    // Enter on the last column wraps to column 0 of a new row, so the invoice grows by one line.
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(grid->currentIndex().column(), 0);
    EXPECT_DOUBLE_EQ(factuur.Totals().net, 27.0);

    // A product with a disposal contribution brings its line along.
    Enter();
    Enter(QStringLiteral("K7"));
    // Four lines: the lamp, Koelkast, its contribution line and the trailing empty line.
    ASSERT_EQ(factuur.LineCount(), 4);
    EXPECT_EQ(Cell(2, LF_DESCRIPTION), QStringLiteral("Recupel bijdrage"));
    // The contribution line carries the product id -10 and not a real product id.
    EXPECT_EQ(factuur.Line(2).Field(LF_PID), QStringLiteral("-10"));
    EXPECT_EQ(grid->currentIndex().row(), 1);
    // After the code the cursor stays on the Koelkast row at column 2, not on the contribution
    // line that was inserted below it.
    EXPECT_EQ(grid->currentIndex().column(), 2);
    // Net 27 + 500 + 5 = 532. Gross 532 × 1.21 = 643.72, which the totals label shows with the
    // locale's decimal separator.
    EXPECT_DOUBLE_EQ(factuur.Totals().net, 532.0);
    EXPECT_DOUBLE_EQ(factuur.Totals().gross, 643.72);
    EXPECT_TRUE(page->TotalsLabel()->text().contains(QStringLiteral("643") + DecimalSeparator() + QStringLiteral("72 EUR")));

    // The totals follow every key: five lamps before the cell is left.
    grid->MoveTo(0, 0);
    // The 5 is still in the cell editor and not yet accepted, yet the net is already 5 × 10 × 0.9
    // + 505 = 550.
    Type(QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(factuur.Totals().net, 550.0);
    Key(Qt::Key_Return);
    EXPECT_EQ(Cell(0, LF_QUANTITY), QStringLiteral("5"));

    // Locking saves the lines and takes the quantities out of stock in one go.
    page->LockBox()->click();
    EXPECT_TRUE(factuur.Header().F_LOCKED);
    EXPECT_TRUE(page->LockBox()->isChecked());
    // While the document is locked the paid box is disabled.
    EXPECT_FALSE(page->PaidBox()->isEnabled());
    const int id = factuur.Header().F_ID;
    EXPECT_EQ(Number(QStringLiteral("SELECT COUNT(*) FROM faclijn WHERE FL_FNR = ?"), {id}), 3.0);
    EXPECT_EQ(Number(QStringLiteral("SELECT F_LOCKED FROM factuur WHERE F_ID = ?"), {id}), 1.0);
    EXPECT_EQ(Number(QStringLiteral("SELECT P_Quantity FROM Products WHERE P_ID = 801")), 15.0);
    EXPECT_EQ(Number(QStringLiteral("SELECT P_Quantity FROM Products WHERE P_ID = 802")), 3.0);
    // Locking also gives the document a number, so F_FACNR is no longer NULL.
    EXPECT_FALSE(Number(QStringLiteral("SELECT F_FACNR IS NULL FROM factuur WHERE F_ID = ?"), {id}));

    // A locked document refuses the keys with the lock message and changes nothing.
    messages.clear();
    grid->MoveTo(0, 0);
    grid->setFocus();
    Type(QStringLiteral("9"));
    EXPECT_TRUE(Said(QStringLiteral("Dit verkoopsdocument is vergrendeld")));
    EXPECT_EQ(factuur.Line(0).Field(LF_QUANTITY), QStringLiteral("5"));

    // Unlocking puts the stock back.
    page->LockBox()->click();
    EXPECT_FALSE(factuur.Header().F_LOCKED);
    EXPECT_EQ(Number(QStringLiteral("SELECT P_Quantity FROM Products WHERE P_ID = 801")), 20.0);
}

TEST_F(DocumentPageTest, ALockRefusedByABusyDatabaseChangesNothingAndSaysSo)
{
    Start();
    NewInvoice();
    Enter(QStringLiteral("2"));
    Enter(QStringLiteral("A1"));
    TFactuur& factuur = *window->Factuur();
    const int id = factuur.Header().F_ID;
    // A busy timeout of 20 makes the locked database fail at once instead of waiting out the usual
    // timeout.
    window->DataModule()->Database()->SetBusyTimeout(20);
    // Another program holds the write lock; the user answers the busy question with Nee.
    QString error;
    // A second connection to the same admin.sqlite; its open transaction below holds the write
    // lock the page's lock step runs into.
    auto other = TDatabase::Open(Folder() + QStringLiteral("admin.sqlite"), QString(), &error);
    ASSERT_TRUE(other) << error.toStdString();
    messages.clear();
    QStringList asked;
    // The busy asker is the retry question. Returning false answers it with no, so the lock gives
    // up after the first busy attempt.
    window->DataModule()->Database()->SetBusyAsker([&asked](const QString& question) {
        asked << question;
        return false;
    });
    // Lines saved first; the lock comes after, while the other program writes.
    ASSERT_TRUE(factuur.SaveLines());
    ASSERT_TRUE(other->Transaction());
    page->LockBox()->click();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.first().contains(QStringLiteral("Opnieuw proberen")));
    EXPECT_TRUE(Said(QStringLiteral("Het document is niet vergrendeld; er is niets gewijzigd.")));
    // After the refusal the checkbox is unchecked again and the in-memory header is not locked, so
    // the screen matches the database.
    EXPECT_FALSE(page->LockBox()->isChecked());
    EXPECT_FALSE(factuur.Header().F_LOCKED);
    // Once the other transaction ends, the database shows neither a lock nor a stock change: lamp
    // stays at 20.
    other->Rollback();
    EXPECT_EQ(Number(QStringLiteral("SELECT F_LOCKED FROM factuur WHERE F_ID = ?"), {id}), 0.0);
    EXPECT_EQ(Number(QStringLiteral("SELECT P_Quantity FROM Products WHERE P_ID = 801")), 20.0);

    // Once the other program is done the same click locks.
    page->LockBox()->click();
    EXPECT_TRUE(page->LockBox()->isChecked());
    EXPECT_EQ(Number(QStringLiteral("SELECT P_Quantity FROM Products WHERE P_ID = 801")), 18.0);
}

TEST_F(DocumentPageTest, NumberKeysAreFilteredAsTheColumnTakesThem)
{
    Start();
    NewInvoice();
    const QString separator = QString(DecimalSeparator());
    // Both separators give the locale's, once; a second minus is dropped; a minus after the
    // first character goes on release; letters never reach a number.
    Type(QStringLiteral("1,5.x"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(Focus())->text(), QStringLiteral("1") + separator + QStringLiteral("5"));
    // Escape drops the editor text without storing it; the cursor is put back on (0, 0) for the
    // next check.
    Key(Qt::Key_Escape);
    grid->MoveTo(0, 0);
    grid->setFocus();
    // For "-4-", the trailing minus is not at the first position and is gone by the time the key
    // is released.
    Type(QStringLiteral("-4-"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(Focus())->text(), QStringLiteral("-4"));
    Type(QStringLiteral("5"));
    Key(Qt::Key_Return);
    // The digit typed after the dropped minus is appended, and Enter stores -45 as the line's
    // quantity.
    EXPECT_EQ(window->Factuur()->Line(0).Field(LF_QUANTITY), QStringLiteral("-45"));
    // "|" never enters a description.
    Type(QStringLiteral("a|b"));
    Key(Qt::Key_Return);
    EXPECT_EQ(window->Factuur()->Line(0).Field(LF_DESCRIPTION), QStringLiteral("ab"));
}

TEST_F(DocumentPageTest, LinesAreInsertedDeletedAndMovedWithKeysAndTheMenu)
{
    Start();
    NewInvoice();
    TFactuur& factuur = *window->Factuur();
    Key(Qt::Key_Right);
    Enter(QStringLiteral("eerste"));
    grid->MoveTo(0, 1);
    // Down on the last row appends a new line instead of stopping at the grid edge.
    Key(Qt::Key_Down);      // on the last row: a new line
    ASSERT_EQ(factuur.LineCount(), 2);
    Enter(QStringLiteral("tweede"));
    EXPECT_EQ(factuur.Line(1).Field(LF_DESCRIPTION), QStringLiteral("tweede"));

    grid->MoveTo(1, 1);
    // Insert adds an empty line above row 1 and keeps the cursor on the new row. Four lines:
    // eerste, the new empty one, tweede and the trailing empty line.
    Key(Qt::Key_Insert);    // an empty line above the current one
    ASSERT_EQ(factuur.LineCount(), 4);
    EXPECT_TRUE(factuur.Line(1).IsEmptyLine());
    EXPECT_EQ(grid->currentIndex().row(), 1);
    // Shift+Delete removes the current line, so tweede moves back to index 1.
    Key(Qt::Key_Delete, Qt::ShiftModifier);
    ASSERT_EQ(factuur.LineCount(), 3);
    EXPECT_EQ(factuur.Line(1).Field(LF_DESCRIPTION), QStringLiteral("tweede"));

    grid->MoveTo(1, 1);
    // The move-up entry of the page's popup menu swaps the current line with the one above it, and
    // the cursor follows to row 0.
    page->PopupMenu()->findChild<QAction*>(QStringLiteral("mnuNaarBoven"))->trigger();
    EXPECT_EQ(factuur.Line(0).Field(LF_DESCRIPTION), QStringLiteral("tweede"));
    EXPECT_EQ(factuur.Line(1).Field(LF_DESCRIPTION), QStringLiteral("eerste"));
    EXPECT_EQ(grid->currentIndex().row(), 0);
}

TEST_F(DocumentPageTest, ScannedCodesGoOnToAFreshLineAndARepeatedCodeRaisesTheQuantity)
{
    // These settings are written before Start, so the page reads them when it opens.
    WriteSetting(OvraIni(), QStringLiteral("SCANNERMODE"), QStringLiteral("TRUE"));
    WriteSetting(OvraIni(), QStringLiteral("GROEPIFSAME"), QStringLiteral("TRUE"));
    Start();
    NewInvoice();
    TFactuur& factuur = *window->Factuur();
    // The description column is found by field and not by a fixed index, because the set of shown
    // columns can change.
    const int description = grid->ColumnOfField(LF_DESCRIPTION);
    grid->MoveTo(0, description);
    for (const char* code : {"A1", "K7", "A1"}) {
        // In scanner mode each code is accepted and the cursor jumps to the description column of
        // a fresh empty line at the bottom.
        Enter(QString::fromLatin1(code));
        EXPECT_EQ(grid->currentIndex().column(), description) << code;
        EXPECT_EQ(grid->currentIndex().row(), grid->Model()->rowCount() - 1) << code;
        EXPECT_TRUE(factuur.Line(factuur.LineCount() - 1).IsEmptyLine()) << code;
    }
    // Lamp (twice, merged), Koelkast, its contribution, the fresh line.
    ASSERT_EQ(factuur.LineCount(), 4);
    EXPECT_EQ(factuur.Line(0).Field(LF_DESCRIPTION), QStringLiteral("Lamp"));
    EXPECT_DOUBLE_EQ(factuur.Line(0).Number(LF_QUANTITY, 0), 2.0);
    EXPECT_EQ(factuur.Line(1).Field(LF_DESCRIPTION), QStringLiteral("Koelkast"));
    EXPECT_DOUBLE_EQ(factuur.Totals().net, 525.0);
}

TEST_F(DocumentPageTest, AColumnToggledFromTheMenuIsStoredAndShown)
{
    Start();
    NewInvoice();
    // Field 4 starts out hidden, so it has no grid column.
    EXPECT_EQ(grid->ColumnOfField(4), -1);
    QAction* euro = nullptr;
    // The column menu's actions carry their field number in data(), which is how the entry for
    // field 4 is found.
    for (QAction* action : page->ColumnsMenu()->actions()) {
        if (action->data().toInt() == 4)
            euro = action;
    }
    ASSERT_TRUE(euro);
    EXPECT_FALSE(euro->isChecked());
    euro->trigger();
    // A column shown from the menu is added as the last grid column, and the change is written to
    // sgfact.ini.
    EXPECT_EQ(grid->ColumnOfField(4), grid->Model()->columnCount() - 1);
    EXPECT_TRUE(euro->isChecked());
    EXPECT_TRUE(LoadTextFile(Folder() + QStringLiteral("sgfact.ini")).contains(QStringLiteral("6|4|")));
    // The description column takes what the others leave.
    int others = 0;
    // Each other column counts its width plus one pixel. The description column should fill the
    // rest of the viewport, within 20 pixels.
    for (int c = 0; c < grid->Model()->columnCount(); ++c) {
        if (c != grid->ColumnOfField(LF_DESCRIPTION))
            others += grid->columnWidth(c) + 1;
    }
    EXPECT_NEAR(grid->columnWidth(grid->ColumnOfField(LF_DESCRIPTION)), grid->viewport()->width() - others, 20);

    // Triggering the entry again hides the column and writes the hidden state to the same file.
    euro->trigger();
    EXPECT_EQ(grid->ColumnOfField(4), -1);
    EXPECT_TRUE(LoadTextFile(Folder() + QStringLiteral("sgfact.ini")).contains(QStringLiteral("-1|4|")));
}

TEST_F(DocumentPageTest, DocumentOpmakenMakesTheTypeForTheCurrentContactWithoutAsking)
{
    Start();
    // Opens the contacts module on contact 900, so the menu entry works on that record.
    window->SwitchModule(1, 1, 900);
    ASSERT_EQ(window->DataModule()->tabContacts->FieldByName(QStringLiteral("nummer"))->AsInteger(), 900);
    QAction* make = FindMenuAction(window->ExtraMenu(), QStringLiteral("Document opmaken"));
    ASSERT_TRUE(make && make->menu());
    // The menu rule for module 1 decides which extra menu entries are visible; the entry must be
    // visible before it is used.
    window->ApplyMenuRule(window->ExtraMenu(), 1);
    EXPECT_TRUE(make->isVisible());
    // The quotation is made for the current contact directly, so the chooser is never called
    // (choosers stays 0).
    FindMenuAction(make->menu(), QStringLiteral("Offerte"))->trigger();
    EXPECT_EQ(choosers, 0);
    EXPECT_EQ(window->CurrentModule(), 7);
    EXPECT_EQ(window->ListedDocumentKind(), DT_QUOTATION);
    EXPECT_EQ(window->Factuur()->Header().F_TYPE, DT_QUOTATION);
    EXPECT_EQ(window->Factuur()->Header().F_CID, 900);
    // Numbered when posted: the quotation letter.
    EXPECT_TRUE(window->DataModule()->TabFact->FieldByName(QStringLiteral("F_FACNR"))->AsString().contains(u'O'));
    // The list shows only quotations.
    EXPECT_EQ(window->DataModule()->TabFact->RecordCount(), 1);
}

TEST_F(DocumentPageTest, ShiftDoubleClickFillsTheLineFromTheProductChooser)
{
    Start();
    NewInvoice();
    Enter(QStringLiteral("2"));
    Enter(QStringLiteral("A1"));
    TFactuur& factuur = *window->Factuur();
    QString caption;
    // chosenName is changed before the double-click, because runChooser is replaced next and reads
    // it through this.
    chosenName = QStringLiteral("k7");
    window->runChooser = [this, &caption](TdlKiezer& chooser) {
        caption = chooser.windowTitle();
        QTest::keyClicks(chooser.SearchBox(), chosenName);
        QTest::mouseClick(chooser.OkButton(), Qt::LeftButton);
        return chooser.Result();
    };
    const QRect cell = grid->visualRect(grid->Model()->index(0, grid->ColumnOfField(LF_DESCRIPTION)));
    // A Shift double-click on the description cell of row 0 opens the product chooser and fills
    // that line with the chosen product.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, cell.center());
    EXPECT_EQ(caption, QStringLiteral("Producten"));
    EXPECT_EQ(factuur.Line(0).Field(LF_DESCRIPTION), QStringLiteral("Koelkast"));
    EXPECT_EQ(factuur.Line(0).Field(LF_PID), QStringLiteral("802"));
    EXPECT_EQ(factuur.Line(1).Field(LF_DESCRIPTION), QStringLiteral("Recupel bijdrage"));
    // Priced as a typed code is: two at 500, the contribution for both.
    EXPECT_DOUBLE_EQ(factuur.Totals().net, 1010.0);
}

TEST_F(DocumentPageTest, TheTotalsButtonGivesADiscountOrScalesTheLines)
{
    Start();
    NewInvoice();
    Enter(QStringLiteral("4"));
    Enter(QStringLiteral("A1"));
    TFactuur& factuur = *window->Factuur();
    ASSERT_DOUBLE_EQ(factuur.Totals().net, 40.0);
    // The totals dialog is modal, so each answer is queued with a zero timer. It runs inside the
    // dialog's event loop, fills the new net total, picks discount or lines and accepts.
    const auto answer = [](const QString& net, bool discount) {
        QTimer::singleShot(0, [net, discount] {
            auto* dialog = qobject_cast<TdlChangeInvTotal*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            dialog->NetEdit()->clear();
            QTest::keyClicks(dialog->NetEdit(), net);
            (discount ? dialog->DiscountChoice() : dialog->LinesChoice())->setChecked(true);
            dialog->accept();
        });
    };
    // The answer must be queued before the click, because the click does not return until the
    // dialog closes.
    answer(QStringLiteral("30"), true);
    QTest::mouseClick(page->TotalsButton(), Qt::LeftButton);
    // Bringing 40 down to 30 as a discount stores 25 percent (40 × 0.75 = 30) on both the table
    // row and the in-memory header.
    EXPECT_DOUBLE_EQ(window->DataModule()->TabFact->FieldByName(QStringLiteral("F_DISCOUNT"))->AsFloat(), 25.0);
    EXPECT_DOUBLE_EQ(factuur.Header().F_DISCOUNT, 25.0);
    EXPECT_DOUBLE_EQ(factuur.Totals().net, 30.0);

    // Scaling the lines to 60 while the 25 percent discount stays means a gross of 80, so each of
    // the four lamps is priced 20.
    answer(QStringLiteral("60"), false);
    QTest::mouseClick(page->TotalsButton(), Qt::LeftButton);
    EXPECT_NEAR(factuur.Totals().net, 60.0, 0.005);
    EXPECT_NEAR(factuur.Line(0).Number(LF_NET, 0), 20.0, 1e-9);
}

TEST_F(DocumentPageTest, TheDocumentDialogStoresTheHeaderAndRefusesAHiddenYearAndAUsedNumber)
{
    // USD has a second field of 2, which doubles the price of the EUR product. XXX has 0 there,
    // which the dialog refuses as a currency without a usable rate.
    ASSERT_TRUE(SaveTextLines(DataFolder() + QStringLiteral("EuroConvert.ini"),
                              {QStringLiteral("EUR|1|2|"), QStringLiteral("USD|2|2|"), QStringLiteral("XXX|0|2|")}));
    // The standard texts offered by the dialog, one per line; index 1 is "Met dank".
    ASSERT_TRUE(SaveTextLines(DataFolder() + QStringLiteral("facMessage.txt"),
                              {QStringLiteral("Betaling binnen 30 dagen"), QStringLiteral("Met dank")}));
    Start();
    NewInvoice();
    Enter(QStringLiteral("2"));
    Enter(QStringLiteral("A1"));
    TFactuur& factuur = *window->Factuur();
    TTable* header = window->DataModule()->TabFact;
    const QString firstNumber = header->FieldByName(QStringLiteral("F_FACNR"))->AsString();
    // A second invoice is made so the first one's number can be typed into the second one's dialog
    // as a number already in use.
    NewInvoice();
    Enter(QStringLiteral("1"));
    Enter(QStringLiteral("A1"));
    ASSERT_NE(header->FieldByName(QStringLiteral("F_FACNR"))->AsString(), firstNumber);

    int step = 0;
    // Queues act to run inside the modal document dialog and then clicks the document button. step
    // counts how often the dialog really opened.
    const auto drive = [&](const std::function<void(TdlInvoice&)>& act) {
        QTimer::singleShot(0, [&, act] {
            auto* dialog = qobject_cast<TdlInvoice*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            ++step;
            act(*dialog);
        });
        QTest::mouseClick(page->DocumentButton(), Qt::LeftButton);
    };
    // A number the first invoice carries, a hidden year, a currency without a rate: each is
    // told and the dialog stays open; Cancel leaves the header as it was.
    QDir().mkpath(Folder() + QStringLiteral("Clean-Up/2019"));
    ASSERT_TRUE(SaveTextLines(Folder() + QStringLiteral("Clean-Up/2019/Factuur.sqlite"), {QStringLiteral("x")}));
    messages.clear();
    drive([&](TdlInvoice& dialog) {
        dialog.NumberEdit()->setText(firstNumber);
        // Each refused accept shows its message and leaves the dialog open; the next problem is
        // then set up in the same dialog.
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        dialog.NumberEdit()->setText(QStringLiteral("F-EIGEN"));
        dialog.DateEdit()->setDate(QDate(2019, 5, 1));
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        dialog.DateEdit()->setDate(QDate::currentDate());
        dialog.CurrencyBox()->setCurrentText(QStringLiteral("XXX"));
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        // Cancel after the three refusals stores nothing, so the own number F-EIGEN never reaches
        // the header.
        dialog.reject();
    });
    EXPECT_EQ(step, 1);
    EXPECT_TRUE(Said(QStringLiteral("wordt al gebruikt")));
    EXPECT_TRUE(Said(QStringLiteral("Facturatiejaar 2019 is verborgen")));
    EXPECT_TRUE(Said(QStringLiteral("Munt <XXX> heeft geen bruikbare koers")));
    EXPECT_NE(header->FieldByName(QStringLiteral("F_FACNR"))->AsString(), QStringLiteral("F-EIGEN"));

    // A standard text into the notes, dollars and a prepayment: stored, the lines follow.
    drive([&](TdlInvoice& dialog) {
        dialog.StandardTextBox()->setCurrentIndex(1);
        // The add-text button appends the chosen standard text to the notes.
        QTest::mouseClick(dialog.AddTextButton(), Qt::LeftButton);
        dialog.CurrencyBox()->setCurrentText(QStringLiteral("USD"));
        dialog.PrepaymentEdit()->setText(QStringLiteral("5"));
        dialog.accept();
        // A valid accept closes the dialog and stores the header.
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(header->FieldByName(QStringLiteral("F_NOTES"))->AsString().trimmed(), QStringLiteral("Met dank"));
    EXPECT_EQ(header->FieldByName(QStringLiteral("F_CURRENCY"))->AsString(), QStringLiteral("USD"));
    EXPECT_EQ(factuur.DocumentCurrency().code, QStringLiteral("USD"));
    // The currency change reprices the lines: the lamp's 10 becomes 20 at the USD rate of 2.
    EXPECT_DOUBLE_EQ(factuur.Line(0).Number(LF_NET, 0), 20.0);
    // The index of the standard text last used is stored as FACOMSCHR in the settings.
    EXPECT_EQ(ReadSettingInt(OvraIni(), QStringLiteral("FACOMSCHR"), -1), 1);
}

TEST_F(DocumentPageTest, TheDocumentDialogShowsTheReferenceReadOnlyAndItFollowsTheNumber)
{
    Start();
    NewInvoice();
    TTable* header = window->DataModule()->TabFact;
    const QString number = header->FieldByName(QStringLiteral("F_FACNR"))->AsString();
    ASSERT_FALSE(number.isEmpty());
    // A new document's structured reference is derived from its number when it is created.
    EXPECT_EQ(header->FieldByName(QStringLiteral("F_OGM"))->AsString(), StructuredReference(number));
    // Set inside the queued lambda, so the test can tell that the dialog opened and the checks
    // inside it ran.
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TdlInvoice*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(dialog->ReferenceEdit());
        shown = true;
        EXPECT_TRUE(dialog->ReferenceEdit()->isReadOnly());
        EXPECT_EQ(dialog->ReferenceEdit()->text(), StructuredReference(number));
        // Typing a new number updates the read-only reference field at once, before the dialog is
        // accepted.
        dialog->NumberEdit()->setText(QStringLiteral("F200300003"));
        EXPECT_EQ(dialog->ReferenceEdit()->text(), QStringLiteral("+++020/0300/00347+++"));
        dialog->accept();
    });
    QTest::mouseClick(page->DocumentButton(), Qt::LeftButton);
    EXPECT_TRUE(shown);
    // Accepting stores the reference for the new number in F_OGM.
    EXPECT_EQ(header->FieldByName(QStringLiteral("F_OGM"))->AsString(), QStringLiteral("+++020/0300/00347+++"));
}

TEST_F(DocumentPageTest, TheChangeButtonCountsWhatToGiveBack)
{
    Start();
    NewInvoice();
    // 2 lamps of 10.00 at 21%: 24.20 due.
    Enter(QStringLiteral("2"));
    Enter(QStringLiteral("A1"));
    // The change button is checked by object name, so the test uses the euro panel's button and
    // not another currency's.
    ASSERT_TRUE(page->EuroPanel()->isVisible());
    ASSERT_EQ(page->GetBackButton()->objectName(), QStringLiteral("btnGetBackEuro"));
    messages.clear();
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = QApplication::activeModalWidget();
        ASSERT_TRUE(dialog);
        ASSERT_EQ(dialog->objectName(), QStringLiteral("frmGetBack"));
        shown = true;
        // The amount paid is typed into edBedrag; Return closes the dialog and the result is shown
        // as a message.
        QWidget* amount = dialog->findChild<QLineEdit*>(QStringLiteral("edBedrag"));
        amount->setFocus();
        QTest::keyClicks(amount, QStringLiteral("50"));
        QTest::keyClick(amount, Qt::Key_Return);
    });
    QTest::mouseClick(page->GetBackButton(), Qt::LeftButton);
    ASSERT_TRUE(shown);
    const QString separator = DecimalSeparator();
    // Paid 50 against 24.20 due: 50 − 24.20 = 25.80 to give back.
    EXPECT_TRUE(Said(QStringLiteral("Te betalen:      24") + separator + QStringLiteral("20 EUR")));
    EXPECT_TRUE(Said(QStringLiteral("Terug te geven:  25") + separator + QStringLiteral("80 EUR")));
    // The message also holds a line that starts with 1 followed by 0.50 right-aligned to fifteen
    // characters.
    EXPECT_TRUE(Said(QStringLiteral("\n1") + QString(QStringLiteral("0") + separator + QStringLiteral("50")).rightJustified(15)));
}

TEST_F(DocumentPageTest, TheLineDialogAddsLinesOnTheEmptyLineAndChangesAnOther)
{
    // With INPUTBTWI false the line dialog does not take prices including VAT, so 500 is the net
    // unit price.
    WriteSetting(OvraIni(), QStringLiteral("INPUTBTWI"), QStringLiteral("FALSE"));
    Start();
    NewInvoice();
    TFactuur& factuur = *window->Factuur();
    bool stayedOpen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TdlInvoiceLine*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->Adding());
        EXPECT_EQ(dialog->OkButton()->text(), QStringLiteral("Toevoegen"));
        // Index 0 of the product box is not a product, so Koelkast must sit at a later index.
        const int koelkast = dialog->ProductBox()->findData(802);
        ASSERT_GT(koelkast, 0);
        dialog->ProductBox()->setCurrentIndex(koelkast);
        // Setting the index alone does not emit activated; the signal is emitted by hand so the
        // dialog fills the line from the product.
        Q_EMIT dialog->ProductBox()->activated(koelkast);
        dialog->QuantityEdit()->setText(QStringLiteral("2"));
        // While adding, OK adds the line and keeps the dialog open for the next one; it is then
        // closed with reject.
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        stayedOpen = dialog->isVisible();
        dialog->reject();
    });
    // Ctrl+Enter on the trailing empty line.
    Key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(factuur.LineCount(), 3);
    EXPECT_EQ(factuur.Line(0).Field(LF_DESCRIPTION), QStringLiteral("Koelkast"));
    EXPECT_EQ(factuur.Line(1).Field(LF_DESCRIPTION), QStringLiteral("Recupel bijdrage"));
    // Two Koelkasts at 500 plus two contributions of 5: 1010.
    EXPECT_DOUBLE_EQ(factuur.Totals().net, 1010.0);

    // A double-click on the line changes it and closes.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TdlInvoiceLine*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        // A double-click on an existing line opens the dialog in change mode, filled from that
        // line.
        EXPECT_FALSE(dialog->Adding());
        EXPECT_EQ(dialog->QuantityEdit()->text(), QStringLiteral("2"));
        dialog->DiscountEdit()->setText(QStringLiteral("50"));
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        stayedOpen = dialog->isVisible();
    });
    const QRect cell = grid->visualRect(grid->Model()->index(0, grid->ColumnOfField(LF_DESCRIPTION)));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_FALSE(stayedOpen);
    EXPECT_DOUBLE_EQ(factuur.Line(0).Number(LF_DISCOUNT, 0), 50.0);
    // Half off the Koelkast line: 1000 × 0.5 + 10 = 510. The contribution line keeps its full 10.
    EXPECT_DOUBLE_EQ(factuur.Totals().net, 510.0);
}

TEST_F(DocumentPageTest, NieuwInTheChooserMakesAContactAndChoosesAgain)
{
    Start();
    // The chooser is asked twice. The first call clicks Nieuw, which makes a contact; the second
    // takes the contact that is current, which is then the new one.
    window->runChooser = [this](TdlKiezer& chooser) -> qint64 {
        // First "Nieuw"; the second time the new contact is the current one and is taken.
        if (++choosers == 1) {
            QTest::mouseClick(chooser.NewButton(), Qt::LeftButton);
            return chooser.Result();
        }
        QTest::mouseClick(chooser.OkButton(), Qt::LeftButton);
        return chooser.Result();
    };
    window->findChild<QAction*>(QStringLiteral("actToevoegen"))->trigger();
    EXPECT_EQ(choosers, 2);
    EXPECT_EQ(window->CurrentModule(), 7);
    const int contact = window->Factuur()->Header().F_CID;
    ASSERT_GT(contact, 0);
    // The new contact has its own number, not the seeded 900.
    EXPECT_NE(contact, 900);
    QVariantList row;
    ASSERT_EQ(ReadFirstRow(*window->DataModule()->Database(), QStringLiteral("SELECT Name FROM Adressen WHERE nummer = ?"),
                           {contact}, &row),
              RowRead::Found);
    // The fixture answers the name question with "Nieuw".
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("Nieuw"));
}

TEST_F(DocumentPageTest, RegisterHandsTheLineToTheTimeRegistrationProgram)
{
    // A program of the user's (no shell is involved in starting it).
    const QString program = home.file(QStringLiteral("timereg.sh"));
    const QString marker = home.file(QStringLiteral("started"));
    // The script is written with a shebang and made executable by its owner, so it can be started
    // directly.
    home.write(QStringLiteral("timereg.sh"), QByteArray("#!/bin/sh\ntouch '") + marker.toUtf8() + "'\n");
    QFile(program).setPermissions(QFile::permissions(program) | QFileDevice::ExeOwner);
    Start();
    NewInvoice();
    Enter(QStringLiteral("2"));
    Enter(QStringLiteral("A1"));
    QAction* registration = page->PopupMenu()->findChild<QAction*>(QStringLiteral("mnuRegister"));
    ASSERT_TRUE(registration);
    // aboutToShow is emitted by hand because the entry's visibility is decided when the popup menu
    // is about to show.
    Q_EMIT page->PopupMenu()->aboutToShow();
    // With no TIMEREGCOMMAND set, the registration entry is hidden.
    EXPECT_FALSE(registration->isVisible());

    // With the program's path set, the entry is shown the next time the menu is about to show.
    WriteSetting(OvraIni(), QStringLiteral("TIMEREGCOMMAND"), program);
    Q_EMIT page->PopupMenu()->aboutToShow();
    EXPECT_TRUE(registration->isVisible());
    grid->MoveTo(0, 0);
    registration->trigger();
    // The line was stored first, so it has an identifier; the record carries none.
    EXPECT_FALSE(window->Factuur()->Line(0).IsBlank(LF_LINEID));
    // Hourbook.txt holds one record per registered line: contact name, document id, quantity with
    // two decimals and description, then more fields.
    const QStringList lines = LoadTextLines(home.file(QStringLiteral("Hourbook.txt")));
    ASSERT_EQ(lines.size(), 1);
    const QString start = QStringLiteral("Janssens NV|") + QString::number(window->Factuur()->Header().F_ID)
                          + QStringLiteral("|2") + DecimalSeparator() + QStringLiteral("00|Lamp|");
    EXPECT_TRUE(lines.first().startsWith(start)) << lines.first().toStdString();
    EXPECT_EQ(lines.first().section(u'|', 13, 13), QString());
    // Field 12 holds the product id 801 of the lamp.
    EXPECT_EQ(lines.first().section(u'|', 12, 12), QStringLiteral("801"));
    // The program is started without waiting for it, so the test polls for the marker for up to
    // five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 5000);
}

TEST_F(DocumentPageTest, AMainCurrencyChosenAfterTheStartIsTheNewDocumentsCurrency)
{
    // As after a first run: the window was made before the main currency was chosen.
    WriteSetting(OvraIni(), QStringLiteral("MUNT"), QStringLiteral("BEF"));
    window = Started();
    ASSERT_TRUE(started);
    EXPECT_EQ(window->Factuur()->MainCurrency(), QStringLiteral("BEF"));
    // The setting changes to EUR after the window exists, and a new document must take EUR from
    // it.
    WriteSetting(OvraIni(), QStringLiteral("MUNT"), QStringLiteral("EUR"));
    window->runChooser = [](TdlKiezer& chooser) {
        QTest::keyClicks(chooser.SearchBox(), QStringLiteral("janss"));
        QTest::mouseClick(chooser.OkButton(), Qt::LeftButton);
        return chooser.Result();
    };
    // NewDocument still asks for the contact through runChooser, which is replaced first.
    ASSERT_TRUE(window->NewDocument(DT_SALESINVOICE));
    TFactuur& factuur = *window->Factuur();
    EXPECT_EQ(factuur.Header().F_CURRENCY, QStringLiteral("EUR"));
    window->DocumentPage()->Grid()->MoveTo(0, window->DocumentPage()->Grid()->ColumnOfField(LF_DESCRIPTION));
    // The code A1 is entered through the model and not with keys; it is priced at 10 in the EUR
    // document.
    factuur.ApplyCellEdit(LF_DESCRIPTION, QStringLiteral("A1"), 1);
    EXPECT_DOUBLE_EQ(factuur.Line(0).Number(LF_NET, 0), 10.0);
}

TEST_F(DocumentPageTest, CancellingTheChooserMakesNoDocument)
{
    Start();
    // The number of listed documents before adding; cancelling must leave it unchanged.
    const int before = window->DataModule()->TabFact->RecordCount();
    window->runChooser = [](TdlKiezer& chooser) {
        // Rejecting the chooser gives its rejected result, and no header is made.
        chooser.reject();
        return chooser.Result();
    };
    window->findChild<QAction*>(QStringLiteral("actToevoegen"))->trigger();
    EXPECT_EQ(window->DataModule()->TabFact->RecordCount(), before);
}

} // namespace

TEST_F(DocumentPageTest, AnotherContactOnAConsolidatedInvoiceBringsItsCodeAlong)
{
    {
        auto db = AdministrationDatabase();
        ASSERT_TRUE(db);
        // C_CODE is added only when it is missing, because adding it a second time would fail. The
        // field definitions are then repaired so the application reads the new column.
        if (!TableColumnNames(*db, QStringLiteral("Adressen")).contains(QStringLiteral("C_CODE"), Qt::CaseInsensitive)) {
            ASSERT_TRUE(db->Exec(QStringLiteral("ALTER TABLE Adressen ADD COLUMN C_CODE VARCHAR(20)")));
            ASSERT_TRUE(RepairFieldDefinitions(db->sql(), Folder(), QStringLiteral("Adressen")));
        }
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, ComName, C_CODE) VALUES (901, 'Peeters BV', 'PB01')")));
    }
    Start();
    ASSERT_TRUE(window->NewDocument(DT_CONSOLIDATED));
    ASSERT_EQ(window->Factuur()->Header().F_CID, 900);
    chosenName = QStringLiteral("peeters b");
    // Choosing another contact on a consolidated document moves the contact's C_CODE into F_FREE
    // and shows a message about the replacement.
    page->ContactButton()->click();
    TTable* header = window->DataModule()->TabFact;
    EXPECT_EQ(header->FieldByName(QStringLiteral("F_CID"))->AsInteger(), 901);
    EXPECT_EQ(header->FieldByName(QStringLiteral("F_FREE"))->AsString(), QStringLiteral("PB01"));
    EXPECT_TRUE(Said(QStringLiteral("vervangen worden door contact <Peeters BV>")));
}
