/*
 * Drives the document list window, its selection and summary dialogs, the year-hiding dialog, the
 * graph window and the turnover dialog through their own widgets, over a small administration that
 * SetUp builds for each test. The data is three contacts, three invoices, a credit note and a
 * delivery note with one line, so every total can be checked by hand: the balance is 300 - 100 +
 * 200 + 250 = 650, and the invoices alone come to 750. Every message goes to a hook that records
 * its text in messages and returns a default answer. Tests count those texts to tell whether a
 * refusal happened. Column and ColumnOf read the grid's model by header name, so the checks test
 * what the window shows rather than the queries behind it.
 */
#include "documents/windows/graph.h"
#include "documents/windows/invdocs.h"
#include "documents/windows/invoicesummary.h"
#include "documents/windows/invoiceyearsdialog.h"
#include "documents/windows/turnoverdialog.h"

#include "data/administration.h"
#include "data/dm.h"
#include "data/engine/field.h"
#include "data/engine/query.h"
#include "foundation/messages.h"
#include "foundation/textfile.h"
#include "foundation/dialogdriver.h"
#include "foundation/homefolder.h"
#include "foundation/textutil.h"
#include "reports/listdata.h"
#include "reports/printpipeline.h"
#include "reports/templatexml.h"
#include "reports/windows/templateselector.h"

#include "common/testfolder.h"
#include "store_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBarSeries>
#include <QCategoryAxis>
#include <QValueAxis>
#include <QBarSet>
#include <QChart>
#include <QDir>
#include <QPieSeries>
#include <QProcess>
#include <QRegularExpression>
#include <QTreeWidget>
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
    // Six pixels in from the left edge, halfway down, lands on the indicator whatever the
    // caption's length; the middle of a wide button can be empty space that does not toggle it.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// The list window over a real administration: contacts, documents of several kinds, a
// delivery note with lines and an open invoice to add it to.
class InvDocsTest : public ::testing::Test
{
protected:
    // Each test gets its own fixture object, so the rows below are seeded afresh and no test sees
    // another's changes.
    void SetUp() override
    {
        // Installed before anything else, so messages raised while the administration opens are
        // recorded as well; the default answer lets each call return at once.
        SetMessageHook([this](const MessageRequest& request) {
            messages << request.text;
            return MessageAnswer{};
        });
        // ASSERT_NO_FATAL_FAILURE ends SetUp if the helper's own assertions failed, instead of
        // seeding a database that does not exist.
        ASSERT_NO_FATAL_FAILURE(fx.MakeAdministration());
        ASSERT_TRUE(SaveTextLines(fx.dataFolder() + QStringLiteral("ovra.ini"), {QStringLiteral("MUNT EUR"), QStringLiteral("ALTMUNT EUR")}));
        ASSERT_TRUE(SaveTextLines(fx.dataFolder() + QStringLiteral("EuroConvert.ini"), {QStringLiteral("EUR|1|2|")}));
        // The database is opened directly to seed rows before TAdministration is built on the same
        // folder.
        auto db = fx.OpenDatabase();
        const struct
        {
            int id;
            const char* name;
        } contacts[] = {{1001, "Alfa"}, {1002, "Beta"}, {1003, "Gamma"}};
        // The ids 1001 to 1003 are the F_CID values the documents below point to.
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
        // F rows have type 1, C1 type 3 and L1 type 6. The lists tell them apart by F_TYPE, and
        // the credit note counts negative in a balance. Dates spread over January to May, so
        // period and per-month tests can split them.
        for (const auto& d : documents) {
            // Both value columns get the same total in EUR, so document-currency and euro totals
            // agree in every check.
            ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO factuur (F_ID, F_FACNR, F_FACDATE, F_CID, F_CURRENCY, F_PAYED, "
                                                "F_LOCKED, F_DISCOUNT, F_TOTVAL, F_TOTEURO, F_TYPE, F_VATCOEF) "
                                                "VALUES (?, ?, ?, ?, 'EUR', 0, 0, 0, ?, ?, ?, 1.21)"),
                                 {d.id, QString::fromLatin1(d.number), QString::fromLatin1(d.date), d.contact, d.total,
                                  d.total, d.type}));
        }
        // The single line belongs to document 5 (L1), with amount 4;
        // OpenDeliveryNotesAreAddedToTheInvoice expects these amounts to arrive on invoice 1.
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO faclijn (FL_FNR, FL_AMOUNT, FL_PRODUCT, FL_PRICE, FL_EURO, FL_VAT) "
                                            "VALUES (5, 4, 'Zak zand', 10, 10, 21)")));
        // The fixture's handle is dropped before the administration opens the same database.
        db.reset();
        // The administration is given dm's address, which is why dm is declared before it and
        // outlives it.
        administration = std::make_unique<TAdministration>(fx.folder(), QStringLiteral("Test"), &dm);
        ASSERT_EQ(administration->Status(), asOpen) << administration->StatusReason().toStdString();
    }

    void TearDown() override
    {
        // Reset while the hook is still installed, so anything reported during shutdown still
        // lands in messages.
        administration.reset();
        SetMessageHook(nullptr);
    }

    // Returns one column's cell texts in the grid's current row order, which lets tests check
    // filtering and sorting at once.
    static QStringList Column(TdlInvDocs& list, const QString& name)
    {
        QStringList values;
        QAbstractItemModel* model = list.grid()->model();
        // If several headers match, the last one wins; with no match or no model, column stays -1
        // and the result is an empty list.
        int column = -1;
        for (int c = 0; model && c < model->columnCount(); ++c) {
            if (model->headerData(c, Qt::Horizontal).toString().compare(name, Qt::CaseInsensitive) == 0)
                column = c;
        }
        for (int r = 0; column >= 0 && r < model->rowCount(); ++r)
            values.append(model->index(r, column).data().toString());
        return values;
    }

    // Returns the first matching column, or -1 if none matches. Unlike Column it does not check
    // the model for null, so call it only once the list is built.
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
    // Declared after dm because it holds dm's address; members are destroyed in reverse order.
    std::unique_ptr<TAdministration> administration;
    QStringList messages;
};

// The choice box index and the scope radio together pick the list number; each change rebuilds the
// rows, the title and the totals shown under the grid.
TEST_F(InvDocsTest, ChoiceAndScopeBuildTheListWithTotals)
{
    TdlInvDocs::Options options;
    options.listNumber = 71;
    options.contact = 1001;
    options.contactName = QStringLiteral("Alfa");
    TdlInvDocs list(dm, options);
    list.show();
    EXPECT_EQ(list.ListNumber(), 71);
    // LastPreparedListNumber matching shows that showing the window already prepared list 71.
    EXPECT_EQ(LastPreparedListNumber(), 71);
    // Contact 1001 also owns C1 and L1, but this list keeps only the invoice F1.
    EXPECT_EQ(Column(list, QStringLiteral("F_FACNR")), QStringList({"F1"}));
    EXPECT_EQ(list.windowTitle(), QStringLiteral("Facturen (Verkoop) van Alfa"));
    EXPECT_TRUE(list.totalsLabel()->text().startsWith(QStringLiteral("EXCL:"))) << list.totalsLabel()->text().toStdString();
    // 300 is F1's total, the only row.
    EXPECT_NEAR(list.Totals().netEuro, 300, 1e-9);

    // "Facturen,Creditnotas (saldo)" for all contacts in detail: a balance.
    list.choice()->choiceBox()->setCurrentIndex(2);
    ClickRadio(list.choice()->scopeButton(lsDetailed));
    // All contacts in detail: 300 - 100 + 200 + 250 = 650, with C1 counted against, and the label
    // marks it as a balance.
    EXPECT_EQ(list.ListNumber(), 190);
    EXPECT_EQ(Column(list, QStringLiteral("F_FACNR")), QStringList({"F1", "C1", "F2", "F3"}));
    EXPECT_NEAR(list.Totals().netEuro, 650, 1e-9);
    EXPECT_TRUE(list.totalsLabel()->text().endsWith(QStringLiteral("(Saldo)")));
    EXPECT_TRUE(list.totalsPanel()->isVisibleTo(&list));

    // "Alle Documenten" hides the totals; the summarised scope groups per contact.
    list.choice()->choiceBox()->setCurrentIndex(0);
    ClickRadio(list.choice()->scopeButton(lsSummarised));
    EXPECT_EQ(list.ListNumber(), 80);
    // Rows for all five documents, ordered by contact: F1, C1 and L1 give Alfa three times.
    EXPECT_EQ(Column(list, QStringLiteral("ComName")), QStringList({"Alfa", "Alfa", "Alfa", "Beta", "Gamma"}));
    EXPECT_FALSE(list.totalsPanel()->isVisibleTo(&list));

    // The day book takes only the detailed scope.
    list.choice()->choiceBox()->setCurrentIndex(21);
    // Only the index is changed here; the list number moves even without a radio click.
    EXPECT_EQ(list.ListNumber(), 101);
    EXPECT_FALSE(list.choice()->scopeButton(lsOneContact)->isEnabled());
    // Scopes and periods that the chosen list cannot use are disabled rather than hidden.
    EXPECT_FALSE(list.choice()->periodButton(ListPeriod::Expired)->isEnabled());
}

TEST_F(InvDocsTest, PeriodIsAppliedAndAReversedOneRefused)
{
    TdlInvDocs::Options options;
    options.listNumber = 90;
    TdlInvDocs list(dm, options);
    list.show();
    // Both dates are set before the radio is clicked, so the first rebuild already uses them.
    list.choice()->fromEdit()->setDate(QDate(2026, 2, 1));
    list.choice()->toEdit()->setDate(QDate(2026, 3, 1));
    QRadioButton* period = list.choice()->periodButton(ListPeriod::Period);
    ClickRadio(period);
    ASSERT_TRUE(period->isChecked());
    // Both ends are inclusive: C1 falls on the first day and F2 on the last, while F1 lies before
    // the period and F3 after it.
    EXPECT_EQ(Column(list, QStringLiteral("F_FACNR")), QStringList({"C1", "F2"}));
    // ListWindowPeriodFrom reads the period that the window publishes for other code.
    EXPECT_EQ(ListWindowPeriodFrom(), QDate(2026, 2, 1));
    EXPECT_TRUE(list.windowTitle().endsWith(QStringLiteral("01/02/2026 tot 01/03/2026"))) << list.windowTitle().toStdString();

    // Off and on again: the condition is there once.
    ClickRadio(list.choice()->periodButton(ListPeriod::None));
    // With no period, all five documents are back.
    EXPECT_EQ(Column(list, QStringLiteral("F_FACNR")).size(), 5);
    ClickRadio(list.choice()->periodButton(ListPeriod::Period));
    // Counting the parameter in the query text catches a date condition that is appended again on
    // each toggle.
    EXPECT_EQ(dm.queKlaFac->Sql().filter(QStringLiteral(":parBDate")).size(), 1);

    // A start date after the end date makes the period reversed.
    list.choice()->fromEdit()->setDate(QDate(2026, 4, 1));
    // Rebuild still returns true: the period is refused with one message, the None button is
    // checked, and the published start date is cleared.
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
    // Scrolling the column into view first keeps sectionViewportPosition inside the header's
    // viewport, so the click below hits that section.
    list.grid()->scrollTo(list.grid()->model()->index(0, total));
    QTest::mouseClick(list.grid()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(list.grid()->horizontalHeader()->sectionViewportPosition(total) + 5, 5));
    EXPECT_EQ(list.SortColumn().compare(QStringLiteral("F_TOTEURO"), Qt::CaseInsensitive), 0);
    // Ascending by total: 40, 100, 200, 250, 300.
    EXPECT_EQ(Column(list, QStringLiteral("F_FACNR")), QStringList({"L1", "C1", "F2", "F3", "F1"}));
    // Sorting again on the same column flips the order, so F1 (300) comes first.
    list.SortByColumn(ColumnOf(list, QStringLiteral("F_TOTEURO")));
    EXPECT_TRUE(list.SortDescending());
    EXPECT_EQ(Column(list, QStringLiteral("F_FACNR")).first(), QStringLiteral("F1"));

    const int name = ColumnOf(list, QStringLiteral("ComName"));
    list.grid()->setCurrentIndex(list.grid()->model()->index(0, name));
    list.grid()->setFocus();
    // Type-ahead works in the current column, ComName here, and echoes the typed text in the
    // window title while the search lasts.
    QTest::keyClicks(list.grid(), QStringLiteral("ga"));
    EXPECT_EQ(list.windowTitle(), QStringLiteral("ga"));
    // "ga" matches Gamma but not Alfa or Beta.
    EXPECT_EQ(list.grid()->currentIndex().data().toString(), QStringLiteral("Gamma"));
    QTest::keyClick(list.grid(), Qt::Key_Backspace);
    // Backspace drops the last typed character; a second one empties the search, so "b" then
    // starts a new search that finds Beta.
    EXPECT_EQ(list.TypedText(), QStringLiteral("g"));
    QTest::keyClick(list.grid(), Qt::Key_Backspace);
    QTest::keyClick(list.grid(), Qt::Key_B);
    EXPECT_EQ(list.grid()->currentIndex().data().toString(), QStringLiteral("Beta"));
    QTest::keyClick(list.grid(), Qt::Key_Escape);
    // The title returns to the list's own, ListTitle(90).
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
    // The single click first makes the second row current, so the double click acts on that row.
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
    // ActivateRow on a summarised row must not call openDocument, so the two earlier ids stay the
    // only ones.
    list.ActivateRow(0);
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(InvDocsTest, OpenDeliveryNotesAreAddedToTheInvoice)
{
    TdlInvDocs::Options options;
    options.listNumber = 178;
    options.contact = 1001;
    options.contactName = QStringLiteral("Alfa");
    // invoiceId names F1 (F_ID 1) as the invoice the delivery notes are added to.
    options.invoiceId = 1;
    TdlInvDocs list(dm, options);
    list.show();
    // The add buttons appear only when an invoice id is given; the window built below with
    // invoiceId 0 hides them.
    ASSERT_TRUE(list.addButton()->isVisibleTo(&list));
    EXPECT_TRUE(list.addButton()->isEnabled());
    EXPECT_FALSE(list.addAllButton()->isEnabled()); // one row only
    bool added = false;
    list.deliveryNotesAdded = [&added] { added = true; };
    // deliveryNotesAdded fires only when the addition succeeded; otherwise the recorded messages
    // explain why.
    QTest::mouseClick(list.addButton(), Qt::LeftButton);
    EXPECT_TRUE(added) << messages.join('\n').toStdString();
    // Invoice 1 had no lines; afterwards it has two, whose amounts add up to the 4 of L1's one
    // line.
    EXPECT_EQ(fx.Scalar(QStringLiteral("SELECT COUNT(*) FROM faclijn WHERE FL_FNR = 1")).toInt(), 2);
    EXPECT_EQ(fx.Scalar(QStringLiteral("SELECT SUM(FL_AMOUNT) FROM faclijn WHERE FL_FNR = 1")).toDouble(), 4);

    TdlInvDocs::Options browsing = options;
    browsing.invoiceId = 0;
    TdlInvDocs plain(dm, browsing);
    // isVisibleTo checks visibility relative to the window itself, so plain does not need to be
    // shown.
    EXPECT_FALSE(plain.addButton()->isVisibleTo(&plain));
}

TEST_F(InvDocsTest, SelectionDialogReturnsListNumberAndRefusesAReversedPeriod)
{
    // The dialog starts from list 74 for contact 1001, and switching to the detailed scope moves
    // it to 94.
    TdlDocsSel selection(74, 1001);
    selection.show();
    EXPECT_EQ(selection.ListNumber(), 74);
    ClickRadio(selection.choice()->scopeButton(lsDetailed));
    EXPECT_EQ(selection.ListNumber(), 94);
    // SetPeriod is given a start date after its end date.
    selection.choice()->SetPeriod(ListPeriod::Period, QDate(2026, 5, 1), QDate(2026, 1, 1));
    // accept() refuses the reversed period: the dialog ends rejected and one message explains it.
    selection.accept();
    EXPECT_EQ(selection.result(), QDialog::Rejected);
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(InvDocsTest, PeriodSummaryDialogShowsTheSums)
{
    // The summary works on the administration's database and folders directly, without a list
    // window.
    TdlInvoiceSummary summary(*dm.Database(), dm.AdministrationFolder(), dm.DataFolder());
    summary.fromEdit()->setDate(QDate(2026, 1, 1));
    summary.toEdit()->setDate(QDate(2026, 12, 31));
    // Over the whole year the memo shows 750, equal to the three invoices 300 + 200 + 250.
    ASSERT_TRUE(summary.Calculate());
    EXPECT_TRUE(summary.memo()->toPlainText().contains(QStringLiteral("750"))) << summary.memo()->toPlainText().toStdString();
    summary.toEdit()->setDate(QDate(2025, 1, 1));
    // An end date before the start date makes Calculate refuse.
    EXPECT_FALSE(summary.Calculate());
}

TEST_F(InvDocsTest, UncheckingAYearHidesItAndAFailureRestoresTheCheck)
{
    // Moving F2 to an earlier year gives the dialog two years to list.
    ASSERT_TRUE(dm.Database()->Exec(QStringLiteral("UPDATE factuur SET F_FACDATE = '2024-05-05' WHERE F_ID = 3")));
    YearMove move;
    move.administrationFolder = dm.AdministrationFolder();
    move.backupFolder = fx.dataFolder() + QStringLiteral("backup/Test/");
    move.currentYear = 2026;
    bool zipWorks = false;
    // The archive is written only while zipWorks is true, by copying the database file, so the
    // test can make the first attempt fail and the next succeed.
    move.zip = [&zipWorks](const QString& archive, const QString& folder, QString*) {
        return zipWorks && QFile::copy(folder + QStringLiteral("/Factuur.sqlite"), archive);
    };
    TdlInvoiceYears dialog(*dm.Database(), move);
    // The years are listed oldest first, so item 0 is the moved document's year and item 1 is
    // currentYear.
    ASSERT_EQ(dialog.yearList()->count(), 2);
    QListWidgetItem* old = dialog.yearList()->item(0);
    EXPECT_EQ(old->text(), QStringLiteral("2024"));

    old->setCheckState(Qt::Unchecked); // the zip fails: nothing happens
    EXPECT_EQ(old->checkState(), Qt::Checked);
    EXPECT_EQ(messages.size(), 1);
    // All five documents are still present after the failed attempt.
    EXPECT_EQ(fx.Scalar(QStringLiteral("SELECT COUNT(*) FROM factuur")).toInt(), 5);

    zipWorks = true;
    old->setCheckState(Qt::Unchecked);
    // Hiding the year removes F2 from factuur, leaving four documents.
    EXPECT_EQ(fx.Scalar(QStringLiteral("SELECT COUNT(*) FROM factuur")).toInt(), 4);
    dialog.Reload();
    // After Reload the hidden year is still listed, unchecked.
    EXPECT_EQ(dialog.yearList()->item(0)->checkState(), Qt::Unchecked);
    dialog.yearList()->item(0)->setCheckState(Qt::Checked);
    // Checking the year again brings F2 back.
    EXPECT_EQ(fx.Scalar(QStringLiteral("SELECT COUNT(*) FROM factuur")).toInt(), 5);

    dialog.yearList()->item(1)->setCheckState(Qt::Unchecked); // this year
    // currentYear can never be hidden: the check is restored and a message gives the reason.
    EXPECT_EQ(dialog.yearList()->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(messages.last(), QStringLiteral("Huidig jaar kan niet verborgen worden!"));
}

} // namespace

// ShowGraph builds a graph window from the list's current rows: bars over dates for a detailed
// list, a pie per contact for a summarised one, and nothing for lists without a graph.
TEST_F(InvDocsTest, ListGraphsAreBarsPerDateOrPiesPerContact)
{
    TdlInvDocs::Options options;
    options.listNumber = 170;
    options.contact = 1001;
    // The list is never shown; isVisibleTo and ShowGraph work on hidden widgets too.
    TdlInvDocs list(dm, options);
    ASSERT_TRUE(list.graphButton()->isVisibleTo(&list));
    TfrmGraph* bars = list.ShowGraph();
    ASSERT_TRUE(bars);
    EXPECT_EQ(bars->windowTitle(), QStringLiteral("Grafiek"));
    EXPECT_EQ(bars->chart()->title(), list.windowTitle());
    EXPECT_EQ(bars->CurrentKind(), TfrmGraph::Bars);
    // A date list offers three kinds; Pie is missing from kindBox.
    EXPECT_EQ(bars->kindBox()->count(), 3); // bars, area, line; no pie
    auto* series = qobject_cast<QBarSeries*>(bars->chart()->series().value(0));
    ASSERT_TRUE(series);
    ASSERT_EQ(series->barSets().value(0)->count(), 2); // F1 and C1, each on its date
    // The first bar is F1's 300; C1 is the second bar.
    EXPECT_NEAR(series->barSets().value(0)->at(0), 300, 1e-9);
    // The graph's total repeats the list's totals label behind a "Totaal: " prefix.
    EXPECT_EQ(bars->totalLabel()->text(), QStringLiteral("Totaal: ") + list.totalsLabel()->text());
    // Each kind replaces the series instead of adding one, so exactly one series is left after
    // every switch.
    for (const TfrmGraph::Kind kind : {TfrmGraph::Area, TfrmGraph::Line, TfrmGraph::Bars}) {
        bars->kindBox()->setCurrentIndex(bars->kindBox()->findData(kind));
        EXPECT_EQ(bars->CurrentKind(), kind);
        ASSERT_EQ(bars->chart()->series().size(), 1);
    }
    bars->SetKind(TfrmGraph::Pie); // not offered for dates
    EXPECT_EQ(bars->CurrentKind(), TfrmGraph::Bars);

    // "Facturen (Verkoop)" summarised per contact: a pie of SUMEURO per name, without a total.
    list.choice()->choiceBox()->setCurrentIndex(4);
    ClickRadio(list.choice()->scopeButton(lsSummarised));
    // Choice 4 with the summarised scope gives list 81, so the graph groups by contact.
    ASSERT_EQ(list.ListNumber(), 81);
    TfrmGraph* pie = list.ShowGraph();
    ASSERT_TRUE(pie);
    EXPECT_EQ(pie->CurrentKind(), TfrmGraph::Pie);
    EXPECT_EQ(pie->kindBox()->findData(TfrmGraph::Area), -1);
    auto* slices = qobject_cast<QPieSeries*>(pie->chart()->series().value(0));
    ASSERT_TRUE(slices);
    ASSERT_EQ(slices->count(), 3);
    EXPECT_EQ(slices->slices().value(0)->label(), QStringLiteral("Alfa"));
    // Three slices, Alfa first, summing to 750: the invoices only, since C1 and L1 are not in this
    // choice.
    EXPECT_NEAR(slices->sum(), 750, 1e-9);
    EXPECT_FALSE(pie->totalLabel()->isVisibleTo(pie));

    // The detailed lists of every document have no graph.
    ClickRadio(list.choice()->scopeButton(lsDetailed));
    // The detailed scope of this choice gives list 91, which has no graph.
    ASSERT_EQ(list.ListNumber(), 91);
    EXPECT_FALSE(list.graphButton()->isVisibleTo(&list));
    EXPECT_FALSE(list.ShowGraph());
}

// A GraphWindow is built from plain GraphData, with no administration behind it.
TEST(GraphWindow, DailyValuesLabelOnlyWhatFitsAndAmountsHaveSeparators)
{
    GraphData data;
    data.title = QStringLiteral("t");
    const QDate first(2025, 1, 1);
    // A whole year of daily labels. The values repeat 0, 1000, ..., 39000, so the highest is
    // 39000.
    for (int day = 0; day < 365; ++day) {
        data.labels << first.addDays(day).toString(QStringLiteral("dd/MM/yyyy"));
        data.values << 1000.0 * (day % 40);
    }
    TfrmGraph graph(data);
    graph.resize(1000, 600);
    // Show and processEvents let the chart lay out, so plotArea and the axis labels hold real
    // sizes before they are read.
    graph.show();
    QCoreApplication::processEvents();
    for (const TfrmGraph::Kind kind : {TfrmGraph::Bars, TfrmGraph::Line}) {
        graph.SetKind(kind);
        QCoreApplication::processEvents();
        auto* days = qobject_cast<QCategoryAxis*>(graph.chart()->axes(Qt::Horizontal).value(0));
        ASSERT_TRUE(days);
        const QStringList shown = days->categoriesLabels();
        // Only a sample of the 365 dates is labelled: at least 4 and at most 20 at this width,
        // starting with the first date.
        EXPECT_GE(shown.size(), 4);
        EXPECT_LE(shown.size(), 20);
        EXPECT_EQ(shown.first(), QStringLiteral("01/01/2025"));
        const QFontMetrics metrics(days->labelsFont());
        // Each label has room for its whole text.
        const double room = graph.chart()->plotArea().width() / shown.size();
        // The room per label is the plot width divided by the label count, and it must be wider
        // than the first label's text.
        EXPECT_GT(room, metrics.horizontalAdvance(shown.first())) << room;
        for (const QString& label : shown)
            EXPECT_TRUE(data.labels.contains(label)) << label.toStdString();
        EXPECT_TRUE(graph.chart()->localizeNumbers());
        auto* amounts = qobject_cast<QValueAxis*>(graph.chart()->axes(Qt::Vertical).value(0));
        ASSERT_TRUE(amounts);
        // The value axis must reach at least the highest value, 39000.
        EXPECT_GE(amounts->max(), 39000);
    }
    // A narrower window shows fewer labels.
    graph.SetKind(TfrmGraph::Bars);
    // The label count at 1000 pixels wide is kept to compare with the narrower window below.
    const qsizetype wide = qobject_cast<QCategoryAxis*>(graph.chart()->axes(Qt::Horizontal).value(0))->count();
    graph.resize(500, 400);
    QCoreApplication::processEvents();
    EXPECT_LT(qobject_cast<QCategoryAxis*>(graph.chart()->axes(Qt::Horizontal).value(0))->count(), wide);
}

TEST_F(InvDocsTest, TurnoverGraphPerMonthWithItsTitleAndTotal)
{
    // The turnover dialog defaults to the whole current calendar year.
    TdlOmzet turnover(*dm.Database(), dm.AdministrationFolder(), dm.DataFolder());
    EXPECT_EQ(turnover.fromEdit()->date(), QDate(QDate::currentDate().year(), 1, 1));
    EXPECT_EQ(turnover.toEdit()->date(), QDate(QDate::currentDate().year(), 12, 31));
    turnover.fromEdit()->setDate(QDate(2026, 1, 1));
    turnover.toEdit()->setDate(QDate(2026, 6, 30));
    turnover.groupingBox()->setCurrentIndex(2); // month
    // ShowGraph reads the period and grouping from the dialog's widgets and returns null after a
    // refusal.
    TfrmGraph* graph = turnover.ShowGraph();
    ASSERT_TRUE(graph) << messages.join(u'\n').toStdString();
    EXPECT_EQ(graph->chart()->title(),
              QStringLiteral("Omzet per maand voor de periode van 01/01/2026 tot en met 30/06/2026 in EUR"));
    auto* series = qobject_cast<QBarSeries*>(graph->chart()->series().value(0));
    ASSERT_TRUE(series);
    QBarSet* months = series->barSets().value(0);
    ASSERT_EQ(months->count(), 6); // the months without documents too
    // January 300 (F1), February -100 (C1), March 200 + 250 (F2, F3); L1 in May is not turnover,
    // and April to June stay at zero.
    const double expected[] = {300, -100, 450, 0, 0, 0}; // the credit note counts against; not the delivery note
    for (int m = 0; m < 6; ++m)
        EXPECT_NEAR(months->at(m), expected[m], 1e-9) << "month " << m + 1;
    // The total is 300 - 100 + 450 = 650, written with two decimals and the currency.
    EXPECT_TRUE(graph->totalLabel()->text().contains(QRegularExpression(QStringLiteral("^Totaal:\\s+650.00 EUR"))))
        << graph->totalLabel()->text().toStdString();

    turnover.toEdit()->setDate(QDate(2025, 6, 30));
    // An end date before the start date gives no graph and records a message.
    EXPECT_FALSE(turnover.ShowGraph());
    EXPECT_FALSE(messages.isEmpty());
}

// "Afdrukken" offers the list's templates and prints the rows the window shows.
TEST_F(InvDocsTest, PrintingTheListGoesThroughTheTemplateSelector)
{
    // The template list file is written under ProgramFolder, so the selector finds an entry for
    // list 70 named Documentenlijst.
    QDir().mkpath(ProgramFolder() + QStringLiteral("reports"));
    ASSERT_TRUE(SaveTextLines(ProgramFolder() + QStringLiteral("reports/reports.dat"),
                              {ShiftText(QStringLiteral("Documentenlijst||70||||"))}));
    // The title band prints VAR(62); the detail band prints each row's number and contact name.
    ReportTemplate report;
    report.bands.append(MakeBand(BandKind::Title, 30,
        {MakeElement(ElementKind::Expression, QStringLiteral("VAR(62)"), {0, 0, 400, 20})}));
    report.bands.append(MakeBand(BandKind::Detail, 20,
        {MakeElement(ElementKind::Field, QStringLiteral("F_FACNR"), {0, 0, 150, 18}),
         MakeElement(ElementKind::Field, QStringLiteral("ComName"), {150, 0, 300, 18})}));
    QString error;
    ASSERT_TRUE(WriteReportTemplate(TemplateFile(tkReport, QStringLiteral("Documentenlijst")), report, &error))
        << error.toStdString();

    TdlInvDocs::Options options;
    options.listNumber = 190; // invoices and credit notes of every contact
    TdlInvDocs list(dm, options);
    list.show();
    TestFolder out;
    const QString pdf = out.file(QStringLiteral("lijst.pdf"));
    QString printedName;
    int printedNumber = 0;
    // printList replaces the window's own printing. It records the template and list number the
    // window passes, then prints them through the print pipeline into a PDF file.
    list.printList = [&](const QString& templateName, int number) {
        printedName = templateName;
        printedNumber = number;
        PrintRequest request;
        request.templateName = templateName;
        request.listNumber = number;
        PrintEnvironment environment;
        environment.printPages = PdfPrintPages(pdf);
        QString reason;
        EXPECT_TRUE(PreparePrint(dm, request, &reason)) << reason.toStdString();
        EXPECT_EQ(PrintWithTemplate(dm, request, environment), PrintOutcome::Printed) << messages.join(u'\n').toStdString();
    };
    ModalWatchdog watchdog;
    QString caption;
    // WhenModal runs when the template selector opens modally; it picks the template and presses
    // OK so the click below returns.
    WhenModal([&caption](QWidget* modal) {
        auto* selector = qobject_cast<TTemplateSelector*>(modal);
        ASSERT_TRUE(selector);
        caption = selector->windowTitle();
        ASSERT_TRUE(selector->SelectTemplate(QStringLiteral("Documentenlijst")));
        selector->OkButton()->click();
    });
    list.printButton()->click();
    EXPECT_EQ(caption, QStringLiteral("Factuurlijsten sjablonen"));
    EXPECT_EQ(printedName, QStringLiteral("Documentenlijst"));
    // The window passes its current list number, 190, not the template's 70.
    EXPECT_EQ(printedNumber, 190);

    QProcess text;
    // The PDF text is extracted with pdftotext; the test needs that program on the PATH and allows
    // it 30 seconds.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // The title text printed on the page is the choice's caption.
    EXPECT_TRUE(printed.contains(QStringLiteral("Facturen,Creditnotas (saldo)"))) << printed.toStdString();
    for (const char* row : {"F1", "C1", "F2", "F3", "Alfa", "Beta", "Gamma"})
        EXPECT_TRUE(printed.contains(QLatin1String(row))) << row;
    // L1 is a delivery note and is not among list 190's rows.
    EXPECT_FALSE(printed.contains(QStringLiteral("L1"))); // not in this list
    // The window still shows its rows.
    EXPECT_EQ(Column(list, QStringLiteral("F_FACNR")).size(), 4);
}
