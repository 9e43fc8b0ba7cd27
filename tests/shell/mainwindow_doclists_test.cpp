/*
 * Opens the document dialogs of the Extra menu from the shown main window and checks what they
 * list, compute and do. SetUp inserts contact 900 and three documents dated 2026-06-01, each with
 * a total of 100: F1 and F2 of type 1, and O1 of type 2. Each test registers a WhenModal callback
 * before the click that opens a dialog, because the modal dialog blocks that click until it
 * closes. The callback acts on the dialog and closes it, and the test waits until no modal widget
 * is left. The last test adds a delivery note through the line grid's context menu instead.
 */
#include "mainwindow_fixture.h"

#include "data/dm.h"
#include "data/engine/field.h"
#include "data/engine/query.h"
#include "data/engine/table.h"
#include "documents/windows/documentpage.h"
#include "documents/windows/invdocs.h"
#include "documents/windows/sgfactuur.h"
#include "documents/windows/graph.h"
#include "documents/windows/invoicesummary.h"
#include "documents/windows/turnoverdialog.h"
#include "foundation/textfile.h"

#include <QAbstractItemModel>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace {

// The user opens the document lists from the Extra menu and double-clicks into a document.
class DocListsWindowTest : public ShownMainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        MakeAdministration();
        ASSERT_TRUE(SaveTextLines(DataFolder() + QStringLiteral("EuroConvert.ini"), {QStringLiteral("EUR|1|2|")}));
        WriteSetting(OvraIni(), QStringLiteral("MUNT"), QStringLiteral("EUR"));
        auto db = AdministrationDatabase();
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, Name, ComName) VALUES (900, 'Janssens NV', 'Janssens NV')")));
        const struct
        {
            int id;
            const char* number;
            int type;
        } documents[] = {{1, "F1", 1}, {2, "O1", 2}, {3, "F2", 1}};
        for (const auto& d : documents) {
            ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO factuur (F_ID, F_FACNR, F_FACDATE, F_TYPE, F_CID, F_CURRENCY, F_TOTVAL, "
                                                "F_TOTEURO, F_VATCOEF, F_PREPAYED, F_PAYED) "
                                                "VALUES (?, ?, '2026-06-01', ?, 900, 'EUR', 100, 100, 1.21, 0, 0)"),
                                 {d.id, QString::fromLatin1(d.number), d.type}));
        }
    }

    void ClickExtraItem(const QString& caption)
    {
        // Follows a user's path: click the Extra button, find the item by caption and click its
        // centre; processEvents lets the item's slot run.
        QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("btnMMExtra")), Qt::LeftButton);
        QMenu* menu = window->ExtraMenu();
        ASSERT_TRUE(menu->isVisible());
        QAction* action = FindMenuAction(menu, caption);
        ASSERT_TRUE(action && action->isVisible() && action->isEnabled()) << caption.toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        QApplication::processEvents();
    }
};

TEST_F(DocListsWindowTest, DocumentsListOpensTheDoubleClickedDocument)
{
    ShowStartedWindow();
    window->findChild<QToolButton*>(QStringLiteral("btnMenuFacs"))->click();
    ASSERT_EQ(window->CurrentModule(), 7);
    bool shown = false;
    // Registered before the item is clicked, because the list opens modal and the click does not
    // return until it closes.
    WhenModal<TdlInvDocs>([&shown](TdlInvDocs* list) {
        shown = true;
        // The current document's contact: all his documents, the quotation among them.
        EXPECT_EQ(list->ListNumber(), 70);
        QAbstractItemModel* model = list->grid()->model();
        EXPECT_EQ(model->rowCount(), 3);
        if (model->rowCount() == 3) {
            // Row 1 is the quotation. It is clicked first to select it, then double-clicked, which
            // opens it and closes the list.
            const QRect quotation = list->grid()->visualRect(model->index(1, 0));
            QTest::mouseClick(list->grid()->viewport(), Qt::LeftButton, {}, quotation.center());
            QTest::mouseDClick(list->grid()->viewport(), Qt::LeftButton, {}, quotation.center());
        }
        if (list->isVisible())
            list->reject(); // never left open by a failure
    });
    ClickExtraItem(QStringLiteral("Documenten"));
    // Waits at most 5 seconds for the callback to have run and the list to have closed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown && !QApplication::activeModalWidget(); }, 5000));
    // The quotation, found by its F_ID, with the quotations listed.
    TTable* documents = window->DataModule()->TabFact;
    EXPECT_EQ(documents->FieldByName(QStringLiteral("F_ID"))->AsInteger(), 2);
    EXPECT_EQ(documents->FieldByName(QStringLiteral("F_FACNR"))->AsString(), QStringLiteral("O1"));
}

TEST_F(DocListsWindowTest, OverviewShowsThePeriodSummary)
{
    ShowStartedWindow();
    window->findChild<QToolButton*>(QStringLiteral("btnMenuFacs"))->click();
    QString text;
    WhenModal<TdlInvoiceSummary>([&text](TdlInvoiceSummary* summary) {
        summary->fromEdit()->setDate(QDate(2026, 1, 1));
        summary->toEdit()->setDate(QDate(2026, 12, 31));
        // Calculate is called directly after setting the period, and the memo text is kept for the
        // check.
        summary->Calculate();
        text = summary->memo()->toPlainText();
        summary->accept();
    });
    ClickExtraItem(QStringLiteral("Overzicht"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !text.isEmpty(); }, 5000));
    // 200 is F1 plus F2 at 100 each; the check only looks for that number in the text.
    EXPECT_TRUE(text.contains(QStringLiteral("200"))) << text.toStdString();
}

TEST_F(DocListsWindowTest, TurnoverGraphOnlyWhileSalesInvoicesAreListed)
{
    ShowStartedWindow();
    window->findChild<QToolButton*>(QStringLiteral("btnMenuFacs"))->click();
    ASSERT_EQ(window->CurrentModule(), 7);
    QList<double> months;
    WhenModal<TdlOmzet>([&months](TdlOmzet* turnover) {
        turnover->fromEdit()->setDate(QDate(2026, 1, 1));
        turnover->toEdit()->setDate(QDate(2026, 12, 31));
        turnover->groupingBox()->setCurrentIndex(2); // month
        // The first bar set of the graph's first series holds one value per month; without a
        // graph, months stays empty and the size check fails.
        if (TfrmGraph* graph = turnover->ShowGraph()) {
            if (auto* bars = qobject_cast<QBarSeries*>(graph->chart()->series().value(0))) {
                for (int m = 0; m < bars->barSets().value(0)->count(); ++m)
                    months << bars->barSets().value(0)->at(m);
            }
        }
        turnover->accept();
    });
    ClickExtraItem(QStringLiteral("Omzetgrafiek"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QApplication::activeModalWidget(); }, 5000));
    // Twelve months for the year; index 5 is June, holding 100 + 100.
    ASSERT_EQ(months.size(), 12);
    EXPECT_DOUBLE_EQ(months.at(5), 200); // F1 and F2 in June; not the quotation
    EXPECT_DOUBLE_EQ(months.at(0), 0);

    // With the quotations listed the item is there but cannot be chosen.
    window->SwitchModule(7, 2);
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("btnMMExtra")), Qt::LeftButton);
    QMenu* menu = window->ExtraMenu();
    ASSERT_TRUE(menu->isVisible());
    QAction* item = FindMenuAction(menu, QStringLiteral("Omzetgrafiek"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isVisible());
    EXPECT_FALSE(item->isEnabled());
    // Closed so the open menu does not outlive the test.
    menu->close();
}

TEST_F(DocListsWindowTest, LineMenuOfAnInvoiceAddsTheContactsOpenDeliveryNotes)
{
    {
        // Adds delivery note L1 (type 6, not locked) for contact 900 with Tegels 2 × 20 and Lijm 1
        // × 10; the database handle is dropped when the scope ends, before the window starts.
        auto db = AdministrationDatabase();
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO factuur (F_ID, F_FACNR, F_FACDATE, F_TYPE, F_CID, F_CURRENCY, F_TOTVAL, "
                                            "F_TOTEURO, F_VATCOEF, F_PREPAYED, F_PAYED, F_LOCKED) "
                                            "VALUES (4, 'L1', '2026-06-02', 6, 900, 'EUR', 50, 50, 1.21, 0, 0, 0)")));
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO faclijn (FL_ID, FL_FNR, FL_AMOUNT, FL_PRODUCT, FL_PRICE, FL_EURO, FL_VAT) "
                                            "VALUES (40, 4, 2, 'Tegels', 20, 20, 21), (41, 4, 1, 'Lijm', 10, 10, 21)")));
    }
    ShowStartedWindow();
    window->SwitchModule(7, 1, 1);
    TTable* documents = window->DataModule()->TabFact;
    // The list must be on invoice F1, F_ID 1.
    ASSERT_EQ(documents->FieldByName(QStringLiteral("F_ID"))->AsInteger(), 1);
    TStringGridSk* lines = window->DocumentPage()->Grid();
    QMenu* menu = window->DocumentPage()->PopupMenu();
    // The menu key on the line grid opens its menu; the last item gathers delivery notes.
    lines->setFocus();
    // A keyboard context menu event, sent synchronously; it is kept so it can be sent again at the
    // end.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(10, 10), lines->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(lines, &key);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
    // Found by object name; the caption is checked separately.
    QAction* gather = menu->findChild<QAction*>(QStringLiteral("mnuLeveringsbonsToevoegen"));
    ASSERT_TRUE(gather && gather->isVisible());
    EXPECT_EQ(gather->text(), QStringLiteral("Leveringsbons toevoegen..."));
    bool shown = false;
    WhenModal<TdlInvDocs>([&shown](TdlInvDocs* list) {
        shown = true;
        // The open delivery notes of the invoice's contact.
        EXPECT_EQ(list->ListNumber(), 178);
        EXPECT_TRUE(list->addButton()->isVisible());
        // Only L1 is listed. Home selects the first row, and Space on the add button presses it.
        EXPECT_EQ(list->grid()->model()->rowCount(), 1);
        if (list->addButton()->isEnabled()) {
            list->grid()->setFocus();
            QTest::keyClick(list->grid(), Qt::Key_Home);
            list->addButton()->setFocus();
            QTest::keyClick(list->addButton(), Qt::Key_Space);
        }
        if (list->isVisible())
            list->reject(); // never left open by a failure
    });
    // Chooses the item from the keyboard: it becomes the active action and Return triggers it.
    menu->setActiveAction(gather);
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown && !QApplication::activeModalWidget(); }, 5000));

    // On the invoice: the note's text line and its lines, shown on the page; the note is closed.
    auto db = AdministrationDatabase();
    QStringList stored;
    TQuery query;
    query.SetDatabase(db.get());
    // Read straight from the database in FL_ID order: the text line made for the note comes first,
    // then the note's lines in their own order.
    query.SetSql(QStringLiteral("SELECT FL_PRODUCT FROM faclijn WHERE FL_FNR = 1 ORDER BY FL_ID"));
    ASSERT_TRUE(query.Open());
    for (query.First(); !query.Eof(); query.Next())
        stored << query.Field(0)->AsString();
    ASSERT_EQ(stored.size(), 3) << stored.join(u'|').toStdString();
    EXPECT_TRUE(stored.at(0).startsWith(QStringLiteral("Leveringsbon L1"))) << stored.at(0).toStdString();
    EXPECT_EQ(stored.mid(1), QStringList({"Tegels", "Lijm"}));
    // L1's F_LOCKED goes from 0 to 1.
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT F_LOCKED FROM factuur WHERE F_ID = 4")).toInt(), 1);
    EXPECT_EQ(documents->FieldByName(QStringLiteral("F_ID"))->AsInteger(), 1);
    // The invoice's total follows its new lines: 2 × 20 + 1 × 10 = 50, replacing the 100 it was
    // inserted with.
    EXPECT_DOUBLE_EQ(documents->FieldByName(QStringLiteral("F_TOTVAL"))->AsFloat(), 50);
    bool onPage = false;
    // Column 2 of the page's line grid is searched for the product in any row.
    for (int row = 0; row < lines->Model()->rowCount(); ++row)
        onPage = onPage || lines->Model()->Cell(row, 2).contains(QStringLiteral("Tegels"));
    EXPECT_TRUE(onPage);

    // Other document types have no such item.
    window->SwitchModule(7, 2);
    QApplication::sendEvent(lines, &key);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
    EXPECT_FALSE(gather->isVisible());
    menu->close();
}

} // namespace
