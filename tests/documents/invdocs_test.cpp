#include "documents/windows/invdocs.h"
#include "documents/windows/invoicesummary.h"
#include "documents/windows/invoiceyearsdialog.h"

#include "data/administration.h"
#include "data/dm.h"
#include "data/engine/field.h"
#include "data/engine/query.h"
#include "foundation/messages.h"
#include "foundation/textfile.h"
#include "reports/listdata.h"

#include "store_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

namespace {

// A radio button takes a click on its indicator or caption, not beside them.
void ClickRadio(QRadioButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// The list window over a real administration: contacts, documents of several kinds, a
// delivery note with lines and an open invoice to add it to.
class InvDocsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetMessageHook([this](const MessageRequest& request) {
            messages << request.text;
            return MessageAnswer{};
        });
        ASSERT_NO_FATAL_FAILURE(fx.MakeAdministration());
        ASSERT_TRUE(SaveTextLines(fx.dataFolder() + QStringLiteral("ovra.ini"), {QStringLiteral("MUNT EUR"), QStringLiteral("ALTMUNT EUR")}));
        ASSERT_TRUE(SaveTextLines(fx.dataFolder() + QStringLiteral("EuroConvert.ini"), {QStringLiteral("EUR|1|2|")}));
        auto db = fx.OpenDatabase();
        const struct
        {
            int id;
            const char* name;
        } contacts[] = {{1001, "Alfa"}, {1002, "Beta"}, {1003, "Gamma"}};
        for (const auto& c : contacts)
            ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, ComName) VALUES (?, ?)"), {c.id, QString::fromLatin1(c.name)}));
        const struct
        {
            int id;
            const char* number;
            const char* date;
            int contact;
            int type;
            double total;
        } documents[] = {{1, "F1", "2026-01-10", 1001, 1, 300}, {2, "C1", "2026-02-01", 1001, 3, 100},
                         {3, "F2", "2026-03-01", 1002, 1, 200}, {4, "F3", "2026-03-05", 1003, 1, 250},
                         {5, "L1", "2026-05-01", 1001, 6, 40}};
        for (const auto& d : documents) {
            ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO factuur (F_ID, F_FACNR, F_FACDATE, F_CID, F_CURRENCY, F_PAYED, "
                                                "F_LOCKED, F_DISCOUNT, F_TOTVAL, F_TOTEURO, F_TYPE, F_VATCOEF) "
                                                "VALUES (?, ?, ?, ?, 'EUR', 0, 0, 0, ?, ?, ?, 1.21)"),
                                 {d.id, QString::fromLatin1(d.number), QString::fromLatin1(d.date), d.contact, d.total,
                                  d.total, d.type}));
        }
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO faclijn (FL_FNR, FL_AMOUNT, FL_PRODUCT, FL_PRICE, FL_EURO, FL_VAT) "
                                            "VALUES (5, 4, 'Zak zand', 10, 10, 21)")));
        db.reset();
        administration = std::make_unique<TAdministration>(fx.folder(), QStringLiteral("Test"), &dm);
        ASSERT_EQ(administration->Status(), asOpen) << administration->StatusReason().toStdString();
    }

    void TearDown() override
    {
        administration.reset();
        SetMessageHook(nullptr);
    }

    static QStringList Column(TdlInvDocs& list, const QString& name)
    {
        QStringList values;
        QAbstractItemModel* model = list.grid()->model();
        int column = -1;
        for (int c = 0; model && c < model->columnCount(); ++c) {
            if (model->headerData(c, Qt::Horizontal).toString().compare(name, Qt::CaseInsensitive) == 0)
                column = c;
        }
        for (int r = 0; column >= 0 && r < model->rowCount(); ++r)
            values.append(model->index(r, column).data().toString());
        return values;
    }

    static int ColumnOf(TdlInvDocs& list, const QString& name)
    {
        QAbstractItemModel* model = list.grid()->model();
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->headerData(c, Qt::Horizontal).toString().compare(name, Qt::CaseInsensitive) == 0)
                return c;
        }
        return -1;
    }

    StoreFixture fx;
    Tdm dm;
    std::unique_ptr<TAdministration> administration;
    QStringList messages;
};

TEST_F(InvDocsTest, ChoiceAndScopeBuildTheListWithTotals)
{
    TdlInvDocs::Options options;
    options.listNumber = 71;
    options.contact = 1001;
    options.contactName = QStringLiteral("Alfa");
    TdlInvDocs list(dm, options);
    list.show();
    EXPECT_EQ(list.ListNumber(), 71);
    EXPECT_EQ(LastPreparedListNumber(), 71);
    EXPECT_EQ(Column(list, QStringLiteral("F_FACNR")), QStringList({"F1"}));
    EXPECT_EQ(list.windowTitle(), QStringLiteral("Facturen (Verkoop) van Alfa"));
    EXPECT_TRUE(list.totalsLabel()->text().startsWith(QStringLiteral("EXCL:"))) << list.totalsLabel()->text().toStdString();
    EXPECT_NEAR(list.Totals().netEuro, 300, 1e-9);

    // "Facturen,Creditnotas (saldo)" for all contacts in detail: a balance.
    list.choice()->choiceBox()->setCurrentIndex(2);
    ClickRadio(list.choice()->scopeButton(lsDetailed));
    EXPECT_EQ(list.ListNumber(), 190);
    EXPECT_EQ(Column(list, QStringLiteral("F_FACNR")), QStringList({"F1", "C1", "F2", "F3"}));
    EXPECT_NEAR(list.Totals().netEuro, 650, 1e-9);
    EXPECT_TRUE(list.totalsLabel()->text().endsWith(QStringLiteral("(Saldo)")));
    EXPECT_TRUE(list.totalsPanel()->isVisibleTo(&list));

    // "Alle Documenten" hides the totals; the summarised scope groups per contact.
    list.choice()->choiceBox()->setCurrentIndex(0);
    ClickRadio(list.choice()->scopeButton(lsSummarised));
    EXPECT_EQ(list.ListNumber(), 80);
    EXPECT_EQ(Column(list, QStringLiteral("ComName")), QStringList({"Alfa", "Alfa", "Alfa", "Beta", "Gamma"}));
    EXPECT_FALSE(list.totalsPanel()->isVisibleTo(&list));

    // The day book takes only the detailed scope.
    list.choice()->choiceBox()->setCurrentIndex(21);
    EXPECT_EQ(list.ListNumber(), 101);
    EXPECT_FALSE(list.choice()->scopeButton(lsOneContact)->isEnabled());
    EXPECT_FALSE(list.choice()->periodButton(ListPeriod::Expired)->isEnabled());
}

TEST_F(InvDocsTest, PeriodIsAppliedAndAReversedOneRefused)
{
    TdlInvDocs::Options options;
    options.listNumber = 90;
    TdlInvDocs list(dm, options);
    list.show();
    list.choice()->fromEdit()->setDate(QDate(2026, 2, 1));
    list.choice()->toEdit()->setDate(QDate(2026, 3, 1));
    QRadioButton* period = list.choice()->periodButton(ListPeriod::Period);
    ClickRadio(period);
    ASSERT_TRUE(period->isChecked());
    EXPECT_EQ(Column(list, QStringLiteral("F_FACNR")), QStringList({"C1", "F2"}));
    EXPECT_EQ(ListWindowPeriodFrom(), QDate(2026, 2, 1));
    EXPECT_TRUE(list.windowTitle().endsWith(QStringLiteral("01/02/2026 tot 01/03/2026"))) << list.windowTitle().toStdString();

    // Off and on again: the condition is there once.
    ClickRadio(list.choice()->periodButton(ListPeriod::None));
    EXPECT_EQ(Column(list, QStringLiteral("F_FACNR")).size(), 5);
    ClickRadio(list.choice()->periodButton(ListPeriod::Period));
    EXPECT_EQ(dm.queKlaFac->Sql().filter(QStringLiteral(":parBDate")).size(), 1);

    list.choice()->fromEdit()->setDate(QDate(2026, 4, 1));
    EXPECT_TRUE(list.Rebuild());
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(list.choice()->periodButton(ListPeriod::None)->isChecked());
    EXPECT_FALSE(ListWindowPeriodFrom().isValid());
}

TEST_F(InvDocsTest, TitleClicksSortAndTypingSearchesAhead)
{
    TdlInvDocs::Options options;
    options.listNumber = 90;
    TdlInvDocs list(dm, options);
    list.show();
    const int total = ColumnOf(list, QStringLiteral("F_TOTEURO"));
    ASSERT_GE(total, 0);
    list.grid()->scrollTo(list.grid()->model()->index(0, total));
    QTest::mouseClick(list.grid()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(list.grid()->horizontalHeader()->sectionViewportPosition(total) + 5, 5));
    EXPECT_EQ(list.SortColumn().compare(QStringLiteral("F_TOTEURO"), Qt::CaseInsensitive), 0);
    EXPECT_EQ(Column(list, QStringLiteral("F_FACNR")), QStringList({"L1", "C1", "F2", "F3", "F1"}));
    list.SortByColumn(ColumnOf(list, QStringLiteral("F_TOTEURO")));
    EXPECT_TRUE(list.SortDescending());
    EXPECT_EQ(Column(list, QStringLiteral("F_FACNR")).first(), QStringLiteral("F1"));

    const int name = ColumnOf(list, QStringLiteral("ComName"));
    list.grid()->setCurrentIndex(list.grid()->model()->index(0, name));
    list.grid()->setFocus();
    QTest::keyClicks(list.grid(), QStringLiteral("ga"));
    EXPECT_EQ(list.windowTitle(), QStringLiteral("ga"));
    EXPECT_EQ(list.grid()->currentIndex().data().toString(), QStringLiteral("Gamma"));
    QTest::keyClick(list.grid(), Qt::Key_Backspace);
    EXPECT_EQ(list.TypedText(), QStringLiteral("g"));
    QTest::keyClick(list.grid(), Qt::Key_Backspace);
    QTest::keyClick(list.grid(), Qt::Key_B);
    EXPECT_EQ(list.grid()->currentIndex().data().toString(), QStringLiteral("Beta"));
    QTest::keyClick(list.grid(), Qt::Key_Escape);
    EXPECT_EQ(list.windowTitle(), ListTitle(90));
    EXPECT_TRUE(list.isVisible()) << "Esc after typing ends the search only";
    QTest::keyClick(list.grid(), Qt::Key_Escape);
    EXPECT_FALSE(list.isVisible());
}

TEST_F(InvDocsTest, DoubleClickOpensTheRowsDocumentById)
{
    TdlInvDocs::Options options;
    options.listNumber = 90;
    TdlInvDocs list(dm, options);
    list.show();
    QList<qint64> opened;
    list.openDocument = [&opened](qint64 id) { opened << id; };
    const QRect second = list.grid()->visualRect(list.grid()->model()->index(1, 0));
    QTest::mouseClick(list.grid()->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(list.grid()->viewport(), Qt::LeftButton, {}, second.center());
    // 90 orders by number: C1, F1, ...; the second row is F1, F_ID 1.
    EXPECT_EQ(opened, QList<qint64>({1}));
    // Enter opens the current row as well: the first row is C1, F_ID 2.
    list.grid()->setCurrentIndex(list.grid()->model()->index(0, 0));
    QTest::keyClick(list.grid(), Qt::Key_Return);
    EXPECT_EQ(opened, QList<qint64>({1, 2}));

    // Summarised rows are no document.
    list.choice()->choiceBox()->setCurrentIndex(4);
    ClickRadio(list.choice()->scopeButton(lsSummarised));
    ASSERT_EQ(list.ListNumber(), 81);
    list.ActivateRow(0);
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(InvDocsTest, OpenDeliveryNotesAreAddedToTheInvoice)
{
    TdlInvDocs::Options options;
    options.listNumber = 178;
    options.contact = 1001;
    options.contactName = QStringLiteral("Alfa");
    options.invoiceId = 1;
    TdlInvDocs list(dm, options);
    list.show();
    ASSERT_TRUE(list.addButton()->isVisibleTo(&list));
    EXPECT_TRUE(list.addButton()->isEnabled());
    EXPECT_FALSE(list.addAllButton()->isEnabled()); // one row only
    bool added = false;
    list.deliveryNotesAdded = [&added] { added = true; };
    QTest::mouseClick(list.addButton(), Qt::LeftButton);
    EXPECT_TRUE(added) << messages.join('\n').toStdString();
    EXPECT_EQ(fx.Scalar(QStringLiteral("SELECT COUNT(*) FROM faclijn WHERE FL_FNR = 1")).toInt(), 2);
    EXPECT_EQ(fx.Scalar(QStringLiteral("SELECT SUM(FL_AMOUNT) FROM faclijn WHERE FL_FNR = 1")).toDouble(), 4);

    TdlInvDocs::Options browsing = options;
    browsing.invoiceId = 0;
    TdlInvDocs plain(dm, browsing);
    EXPECT_FALSE(plain.addButton()->isVisibleTo(&plain));
}

TEST_F(InvDocsTest, SelectionDialogReturnsListNumberAndRefusesAReversedPeriod)
{
    TdlDocsSel selection(74, 1001);
    selection.show();
    EXPECT_EQ(selection.ListNumber(), 74);
    ClickRadio(selection.choice()->scopeButton(lsDetailed));
    EXPECT_EQ(selection.ListNumber(), 94);
    selection.choice()->SetPeriod(ListPeriod::Period, QDate(2026, 5, 1), QDate(2026, 1, 1));
    selection.accept();
    EXPECT_EQ(selection.result(), QDialog::Rejected);
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(InvDocsTest, PeriodSummaryDialogShowsTheSums)
{
    TdlInvoiceSummary summary(*dm.Database(), dm.AdministrationFolder(), dm.DataFolder());
    summary.fromEdit()->setDate(QDate(2026, 1, 1));
    summary.toEdit()->setDate(QDate(2026, 12, 31));
    ASSERT_TRUE(summary.Calculate());
    EXPECT_TRUE(summary.memo()->toPlainText().contains(QStringLiteral("750"))) << summary.memo()->toPlainText().toStdString();
    summary.toEdit()->setDate(QDate(2025, 1, 1));
    EXPECT_FALSE(summary.Calculate());
}

TEST_F(InvDocsTest, UncheckingAYearHidesItAndAFailureRestoresTheCheck)
{
    ASSERT_TRUE(dm.Database()->Exec(QStringLiteral("UPDATE factuur SET F_FACDATE = '2024-05-05' WHERE F_ID = 3")));
    YearMove move;
    move.administrationFolder = dm.AdministrationFolder();
    move.backupFolder = fx.dataFolder() + QStringLiteral("backup/Test/");
    move.currentYear = 2026;
    bool zipWorks = false;
    move.zip = [&zipWorks](const QString& archive, const QString& folder, QString*) {
        return zipWorks && QFile::copy(folder + QStringLiteral("/Factuur.sqlite"), archive);
    };
    TdlInvoiceYears dialog(*dm.Database(), move);
    ASSERT_EQ(dialog.yearList()->count(), 2);
    QListWidgetItem* old = dialog.yearList()->item(0);
    EXPECT_EQ(old->text(), QStringLiteral("2024"));

    old->setCheckState(Qt::Unchecked); // the zip fails: nothing happens
    EXPECT_EQ(old->checkState(), Qt::Checked);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(fx.Scalar(QStringLiteral("SELECT COUNT(*) FROM factuur")).toInt(), 5);

    zipWorks = true;
    old->setCheckState(Qt::Unchecked);
    EXPECT_EQ(fx.Scalar(QStringLiteral("SELECT COUNT(*) FROM factuur")).toInt(), 4);
    dialog.Reload();
    EXPECT_EQ(dialog.yearList()->item(0)->checkState(), Qt::Unchecked);
    dialog.yearList()->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(fx.Scalar(QStringLiteral("SELECT COUNT(*) FROM factuur")).toInt(), 5);

    dialog.yearList()->item(1)->setCheckState(Qt::Unchecked); // this year
    EXPECT_EQ(dialog.yearList()->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(messages.last(), QStringLiteral("Huidig jaar kan niet verborgen worden!"));
}

} // namespace
