#include "mainwindow_fixture.h"

#include "data/dm.h"
#include "data/engine/field.h"
#include "data/engine/table.h"
#include "documents/windows/invdocs.h"
#include "documents/windows/graph.h"
#include "documents/windows/invoicesummary.h"
#include "documents/windows/turnoverdialog.h"
#include "foundation/textfile.h"

#include <QAbstractItemModel>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QDateEdit>
#include <QMenu>
#include <QPlainTextEdit>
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
    WhenModal<TdlInvDocs>([&shown](TdlInvDocs* list) {
        shown = true;
        // The current document's contact: all his documents, the quotation among them.
        EXPECT_EQ(list->ListNumber(), 70);
        QAbstractItemModel* model = list->grid()->model();
        EXPECT_EQ(model->rowCount(), 3);
        if (model->rowCount() == 3) {
            const QRect quotation = list->grid()->visualRect(model->index(1, 0));
            QTest::mouseClick(list->grid()->viewport(), Qt::LeftButton, {}, quotation.center());
            QTest::mouseDClick(list->grid()->viewport(), Qt::LeftButton, {}, quotation.center());
        }
        if (list->isVisible())
            list->reject(); // never left open by a failure
    });
    ClickExtraItem(QStringLiteral("Documenten"));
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
        summary->Calculate();
        text = summary->memo()->toPlainText();
        summary->accept();
    });
    ClickExtraItem(QStringLiteral("Overzicht"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !text.isEmpty(); }, 5000));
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
    menu->close();
}

} // namespace
