/*
 * Drives the shown main window with mouse clicks and key presses to turn documents into other
 * documents, then checks the result in the database and on the page. SetUp writes the currency
 * file and the ovra.ini settings and inserts contact 900 and product A1 before any window exists,
 * so the start reads them. Start shows the window and installs a chooser hook that types "janss"
 * and clicks OK whenever a contact is asked. It then switches to the documents. Click, EditItem
 * and Enter act as the user does, while Row and Current read back what was stored and which
 * document the list is on.
 */
#include "mainwindow_fixture.h"

#include "data/dm.h"
#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "data/engine/table.h"
#include "documents/factuur.h"
#include "documents/linerecord.h"
#include "documents/windows/documentpage.h"
#include "documents/windows/kiezer.h"
#include "documents/windows/sgfactuur.h"
#include "foundation/textfile.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace {

// A user makes documents from documents through the window's menus, with the mouse.
class DocumentConvertTest : public ShownMainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        MakeAdministration();
        // EUR, the currency that MUNT and the product use, gets its line in EuroConvert.ini.
        ASSERT_TRUE(SaveTextLines(DataFolder() + QStringLiteral("EuroConvert.ini"), {QStringLiteral("EUR|1|2|")}));
        // FACOFFTEXT comes back in the notes of an invoice made from a quotation, followed by the
        // quotation number.
        for (const auto& [key, value] : {std::pair{"MUNT", "EUR"}, {"SCANNERMODE", "FALSE"}, {"GROEPIFSAME", "FALSE"},
                                         {"USEIVK", "FALSE"}, {"STBTW", "21"}, {"FACOFFTEXT", "Volgens offerte"}})
            WriteSetting(OvraIni(), QString::fromLatin1(key), QString::fromLatin1(value));
        auto db = AdministrationDatabase();
        ASSERT_TRUE(db);
        // Contact 900 is the one the chooser finds by typing "janss".
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, ComName, Address, Zip, Place) "
                                            "VALUES (900, 'Janssens NV', 'Kerkstraat 1', '9000', 'Gent')")));
        // Product A1 costs 10 with VAT 21, so two lamps make a net of 20, and adding the quotation
        // to the invoice once more makes 40.
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Products (P_ID, P_CODE, P_NAME, P_CURRENCY, P_SPRICE, P_SPRICEE, "
                                            "P_VAT, P_Quantity) VALUES (801, 'A1', 'Lamp', 'EUR', 10, 10, 21, 20)")));
    }

    void Start()
    {
        ShowStartedWindow();
        // Replaces running the modal chooser: the hook types into its search box, clicks OK and
        // hands back the chooser's result, here contact 900.
        window->runChooser = [this](TdlKiezer& chooser) {
            QTest::keyClicks(chooser.SearchBox(), QStringLiteral("janss"));
            QTest::mouseClick(chooser.OkButton(), Qt::LeftButton);
            return chooser.Result();
        };
        // The documents tool button. The page's line grid is taken after the switch, and Enter
        // types into it when no widget has focus.
        window->findChild<QToolButton*>(QStringLiteral("btnMenuFacs"))->click();
        ASSERT_EQ(window->CurrentModule(), 7);
        grid = window->DocumentPage()->Grid();
    }

    // Opens the tool button's menu and clicks the item (in the submenu of parent when given).
    void Click(const char* button, QMenu* menu, const QString& item, const QString& parent = QString())
    {
        // The toolbar button opens the given menu; processEvents lets the menu appear before it is
        // checked.
        QTest::mouseClick(window->findChild<QToolButton*>(QString::fromLatin1(button)), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(menu->isVisible());
        if (!parent.isEmpty()) {
            QAction* holder = FindMenuAction(menu, parent);
            ASSERT_TRUE(holder && holder->isVisible() && holder->isEnabled() && holder->menu()) << parent.toStdString();
            // The submenu is opened by hovering over and clicking its item. If it does not show,
            // the Right key opens it, and the wait covers the delay before it appears.
            const QPoint at = menu->actionGeometry(holder).center();
            QTest::mouseMove(menu, at);
            QTest::mouseClick(menu, Qt::LeftButton, {}, at);
            if (!holder->menu()->isVisible())
                QTest::keyClick(menu, Qt::Key_Right);
            ASSERT_TRUE(QTest::qWaitFor([&] { return holder->menu()->isVisible(); }));
            menu = holder->menu();
        }
        QAction* action = nullptr;
        // An item matches through FindMenuAction or by its exact text; with several matches the
        // last one wins.
        for (QAction* a : menu->actions()) {
            if (FindMenuAction(menu, item) == a || a->text() == item)
                action = a;
        }
        // An ASSERT inside a void helper only leaves the helper, which is why callers wrap Click
        // in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(action && action->isVisible() && action->isEnabled()) << item.toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        QApplication::processEvents();
    }
    // The state of an edit menu item as the user sees it when the menu opens.
    std::pair<bool, bool> EditItem(const QString& item)
    {
        // Emitting aboutToShow lets the menu update its items without opening; a missing item
        // reads as hidden and disabled.
        Q_EMIT window->EditMenu()->aboutToShow();
        QAction* action = FindMenuAction(window->EditMenu(), item);
        return {action && action->isVisible(), action && action->isEnabled()};
    }

    QWidget* Focus() const { return QApplication::focusWidget() ? QApplication::focusWidget() : grid; }
    void Enter(const QString& text = QString())
    {
        // Each character is sent as its own key click, then Return. In the document grid the first
        // Enter sets the quantity and the second the product code, as the template test's line
        // with quantity 3 shows.
        for (const QChar c : text)
            QTest::keyClick(Focus(), c.toLatin1());
        QTest::keyClick(Focus(), Qt::Key_Return);
        QApplication::processEvents();
    }
    QVariantList Row(const QString& sql, const QVariantList& binds = {}) const
    {
        QVariantList row;
        // ReadFirstRow leaves row empty when nothing matches. QList::value then gives an invalid
        // QVariant, so toInt reads 0.
        ReadFirstRow(*window->DataModule()->Database(), sql, binds, &row);
        return row;
    }
    // The F_ID of TabFact's current record, which is the document the list is on.
    int Current() const { return window->DataModule()->TabFact->FieldByName(QStringLiteral("F_ID"))->AsInteger(); }

    TStringGridSk* grid = nullptr;
};

TEST_F(DocumentConvertTest, AQuotationBecomesAnInvoiceThenACreditNote)
{
    Start();
    // A quotation for two lamps.
    ASSERT_NO_FATAL_FAILURE(Click("btnMMBestand", window->FileMenu(), QStringLiteral("Offertes")));
    ASSERT_EQ(window->ListedDocumentKind(), DT_QUOTATION);
    ASSERT_NO_FATAL_FAILURE(Click("btnMMBewerken", window->EditMenu(), QStringLiteral("Toevoegen")));
    grid->setFocus();
    Enter(QStringLiteral("2"));
    Enter(QStringLiteral("a1"));
    const int quotation = Current();
    // The quotation's number starts with O; the invoice made from it gets one starting with F.
    const QString quotationNumber = Row(QStringLiteral("SELECT F_FACNR FROM factuur WHERE F_ID = ?"), {quotation}).value(0).toString();
    ASSERT_TRUE(quotationNumber.startsWith(QLatin1Char('O')));

    // What the edit menu offers a quotation.
    EXPECT_EQ(EditItem(QStringLiteral("Factuur van offerte")), std::make_pair(true, true));
    EXPECT_EQ(FindMenuAction(window->EditMenu(), QStringLiteral("Factuur van offerte"))->text(),
              QStringLiteral("Factuur van offerte"));
    EXPECT_EQ(EditItem(QStringLiteral("Bestelbon van Offerte")), std::make_pair(true, true));
    // On a quotation, the credit note and globalisation items are shown but cannot be chosen.
    EXPECT_EQ(EditItem(QStringLiteral("Creditnota van factuur")), std::make_pair(true, false));
    EXPECT_EQ(EditItem(QStringLiteral("Globalisatiefactuur afsluiten")), std::make_pair(true, false));
    EXPECT_EQ(EditItem(QStringLiteral("&Dupliceren")), std::make_pair(true, true));

    // Made into an invoice (the question is answered "Ja"): the list shows the new invoice.
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(Click("btnMMBewerken", window->EditMenu(), QStringLiteral("Factuur van offerte")));
    // Said shows the question was put before the invoice was made.
    EXPECT_TRUE(Said(QStringLiteral("Bent u zeker dat u van deze offerte een factuur wilt maken?")));
    EXPECT_EQ(window->ListedDocumentKind(), DT_SALESINVOICE);
    const int invoice = Current();
    ASSERT_NE(invoice, quotation);
    const QVariantList made = Row(QStringLiteral("SELECT F_TYPE, F_FACNR, F_CID, F_NOTES, F_OGM FROM factuur WHERE F_ID = ?"), {invoice});
    EXPECT_EQ(made.value(0).toInt(), DT_SALESINVOICE);
    EXPECT_TRUE(made.value(1).toString().startsWith(QLatin1Char('F')));
    EXPECT_EQ(made.value(2).toInt(), 900);
    // The notes hold a newline, the FACOFFTEXT setting, a space and the quotation number.
    EXPECT_EQ(made.value(3).toString(), QStringLiteral("\nVolgens offerte ") + quotationNumber);
    EXPECT_TRUE(made.value(4).toString().startsWith(QStringLiteral("+++")));
    // Shown with its lines.
    TFactuur& factuur = *window->Factuur();
    EXPECT_EQ(factuur.Header().F_ID, invoice);
    EXPECT_EQ(factuur.Line(0).Field(LF_DESCRIPTION), QStringLiteral("Lamp"));
    EXPECT_DOUBLE_EQ(factuur.Totals().net, 20.0);
    // Once the invoice is showing, making an invoice from a quotation is disabled and the order
    // form item is hidden.
    EXPECT_EQ(EditItem(QStringLiteral("Factuur van offerte")), std::make_pair(true, false));
    EXPECT_EQ(EditItem(QStringLiteral("Bestelbon van Offerte")).first, false);

    // Then a credit note: the two point at each other.
    ASSERT_NO_FATAL_FAILURE(Click("btnMMBewerken", window->EditMenu(), QStringLiteral("Creditnota van factuur")));
    EXPECT_EQ(window->ListedDocumentKind(), DT_CREDITNOTE);
    const int credit = Current();
    ASSERT_NE(credit, invoice);
    const QVariantList note = Row(QStringLiteral("SELECT F_VNR, F_TYPE FROM factuur WHERE F_ID = ?"), {credit});
    // F_VNR links the two documents both ways: the credit note names the invoice, and the invoice
    // names the credit note.
    EXPECT_EQ(note.value(0).toInt(), invoice);
    EXPECT_EQ(note.value(1).toInt(), DT_CREDITNOTE);
    EXPECT_EQ(Row(QStringLiteral("SELECT F_VNR FROM factuur WHERE F_ID = ?"), {invoice}).value(0).toInt(), credit);
    EXPECT_EQ(window->Factuur()->Header().F_ID, credit);
    EXPECT_EQ(window->Factuur()->Line(0).Field(LF_DESCRIPTION), QStringLiteral("Lamp"));

    // The quotation once more, onto the last invoice: the invoice is shown in edit with the lines
    // added (not grouped here) and its totals stored.
    ASSERT_NO_FATAL_FAILURE(Click("btnMMBestand", window->FileMenu(), QStringLiteral("Offertes")));
    // The quotation list comes back on the quotation itself.
    ASSERT_EQ(Current(), quotation);
    ASSERT_NO_FATAL_FAILURE(Click("btnMMBewerken", window->EditMenu(), QStringLiteral("Aan laatste factuur toevoegen")));
    EXPECT_EQ(window->ListedDocumentKind(), DT_SALESINVOICE);
    EXPECT_EQ(Current(), invoice);
    EXPECT_EQ(window->Factuur()->State(), TFactuur::Edit);
    // Two lines because GROEPIFSAME is FALSE; the stored total is 2 lines × 2 lamps × 10 = 40.
    EXPECT_EQ(Row(QStringLiteral("SELECT COUNT(*) FROM faclijn WHERE FL_FNR = ?"), {invoice}).value(0).toInt(), 2);
    EXPECT_DOUBLE_EQ(Row(QStringLiteral("SELECT F_TOTVAL FROM factuur WHERE F_ID = ?"), {invoice}).value(0).toDouble(), 40.0);
    EXPECT_DOUBLE_EQ(window->Factuur()->Totals().net, 40.0);

    // Duplicating is a command of the documents only.
    window->findChild<QToolButton*>(QStringLiteral("btnMenuContacts"))->click();
    // In the contacts module the duplicate item is hidden.
    EXPECT_EQ(EditItem(QStringLiteral("&Dupliceren")).first, false);
}

TEST_F(DocumentConvertTest, ADocumentFromATemplate)
{
    // Three lamps go on a new invoice, which is made into a template; a new invoice is then made
    // from that template through the submenu.
    Start();
    ASSERT_NO_FATAL_FAILURE(Click("btnMMBewerken", window->EditMenu(), QStringLiteral("Toevoegen")));
    grid->setFocus();
    Enter(QStringLiteral("3"));
    Enter(QStringLiteral("a1"));
    const int invoice = Current();

    // The template's name is asked (the fixture answers "Nieuw"); the template list shows it.
    ASSERT_NO_FATAL_FAILURE(Click("btnMMBewerken", window->EditMenu(), QStringLiteral("Sjabloon van document")));
    EXPECT_EQ(window->ListedDocumentKind(), DT_TEMPLATE);
    const int made = Current();
    const QVariantList stored = Row(QStringLiteral("SELECT F_FACNR, F_TYPE FROM factuur WHERE F_ID = ?"), {made});
    // The template's number field holds the name it was given.
    EXPECT_EQ(stored.value(0).toString(), QStringLiteral("Nieuw"));
    EXPECT_EQ(stored.value(1).toInt(), DT_TEMPLATE);

    // Back in the invoices, the template is in the submenu; choosing it asks the contact.
    ASSERT_NO_FATAL_FAILURE(Click("btnMMBestand", window->FileMenu(), QStringLiteral("Facturen (Verkoop)")));
    // The template is found by its name "Nieuw" inside the "Document van Sjabloon" submenu.
    ASSERT_NO_FATAL_FAILURE(Click("btnMMBewerken", window->EditMenu(), QStringLiteral("Nieuw"),
                                  QStringLiteral("Document van Sjabloon")));
    EXPECT_EQ(window->ListedDocumentKind(), DT_SALESINVOICE);
    const int fromTemplate = Current();
    EXPECT_NE(fromTemplate, invoice);
    EXPECT_NE(fromTemplate, made);
    // The new invoice gets the chooser's contact 900 and its own F number, and its first line
    // copies the template's quantity 3 and description.
    const QVariantList h = Row(QStringLiteral("SELECT F_TYPE, F_CID, F_FACNR FROM factuur WHERE F_ID = ?"), {fromTemplate});
    EXPECT_EQ(h.value(0).toInt(), DT_SALESINVOICE);
    EXPECT_EQ(h.value(1).toInt(), 900);
    EXPECT_TRUE(h.value(2).toString().startsWith(QLatin1Char('F')));
    EXPECT_EQ(window->Factuur()->Header().F_ID, fromTemplate);
    EXPECT_DOUBLE_EQ(window->Factuur()->Line(0).Number(LF_QUANTITY, 0.0), 3.0);
    EXPECT_EQ(window->Factuur()->Line(0).Field(LF_DESCRIPTION), QStringLiteral("Lamp"));
}

} // namespace
