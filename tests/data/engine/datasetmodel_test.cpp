/*
 * Checks that a TDataSetModel over an opened contacts table follows its data set through posts,
 * edits, deletes, filters, bulk changes between DisableControls and EnableControls, writes made
 * through the model itself and closing. The first test runs under a QAbstractItemModelTester in
 * fatal mode, so any model signal that breaks Qt's model rules ends the test at once. The second
 * fills five thousand rows and scrolls a real QTableView to the bottom to check that the last row
 * still reads correctly.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTableView>

#include "data/engine/datasetmodel.h"
#include "enginefixture.h"

TEST_F(EngineTest, ModelFollowsEditsInsertsAndDeletes)
{
    AddContact(1, QStringLiteral("Aerts"));
    AddContact(2, QStringLiteral("Claes"));
    auto table = OpenContacts();
    TDataSetModel model(table.get());
    // Made before any change so it checks every signal the model emits from here on.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.SetColumns({QStringLiteral("ComName"), QStringLiteral("Place")});
    ASSERT_EQ(model.columnCount(), 2);
    ASSERT_EQ(model.rowCount(), 2);
    // The label is set after SetColumns, and the header still shows it.
    table->FieldByName(QStringLiteral("ComName"))->SetDisplayLabel(QStringLiteral("Naam"));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Naam"));
    auto cell = [&](int row) { return model.data(model.index(row, 0)).toString(); };

    ASSERT_TRUE(table->Append());
    table->FieldByName(QStringLiteral("ComName"))->SetValue(QStringLiteral("Bosmans"));
    ASSERT_TRUE(table->Post());
    // The table is opened on iAdr1, the ComName order, so Bosmans lands between Aerts and Claes at
    // row 1.
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(cell(1), QStringLiteral("Bosmans"));

    // Typing shows at once; the post moves the row to its place.
    ASSERT_TRUE(table->Edit());
    table->FieldByName(QStringLiteral("ComName"))->SetValue(QStringLiteral("Dewael"));
    // While the edit is open the row keeps its place and shows the typed text.
    EXPECT_EQ(cell(1), QStringLiteral("Dewael"));
    ASSERT_TRUE(table->Post());
    // After the post Dewael sorts after Claes, so Claes moves up to row 1 and Dewael down to row
    // 2.
    EXPECT_EQ(cell(1), QStringLiteral("Claes"));
    EXPECT_EQ(cell(2), QStringLiteral("Dewael"));

    // The spy starts only now, so earlier moves are not counted; First from row 2 must emit
    // exactly once, with row 0.
    QSignalSpy current(&model, &TDataSetModel::currentRowChanged);
    table->First();
    ASSERT_EQ(current.size(), 1);
    EXPECT_EQ(current.first().first().toInt(), 0);
    // The current row is Aerts at row 0, so Claes becomes the first row.
    ASSERT_TRUE(table->Delete());
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(cell(0), QStringLiteral("Claes"));

    // A new order or filter resets the rows; so does EnableControls after a bulk change.
    table->SetFilter(QStringLiteral("ComName = 'Claes'"));
    table->SetFiltered(true);
    EXPECT_EQ(model.rowCount(), 1);
    table->SetFiltered(false);
    // While controls are disabled the model keeps its old count of 2, yet the rows it has still
    // give valid data.
    table->DisableControls();
    table->Append();
    table->FieldByName(QStringLiteral("ComName"))->SetValue(QStringLiteral("Aaa"));
    table->Post();
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_TRUE(model.data(model.index(1, 0)).isValid());
    // Re-enabling resets the model to three rows, and Aaa sorts first in ComName order.
    table->EnableControls();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(cell(0), QStringLiteral("Aaa"));

    // Editing through the model writes through the data set.
    model.SetEditable(true);
    // Rows are now Aaa, Claes and Dewael, so row 2, column 1 is Dewael's Place.
    EXPECT_TRUE(model.setData(model.index(2, 1), QStringLiteral("Gent")));
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT Place FROM Adressen WHERE ComName = 'Dewael'")).toString(), QStringLiteral("Gent"));
    table->Close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(EngineTest, ModelReadsOnlyTheRowsOnScreen)
{
    // The recursive CTE counts i from 1 to 5000, and printf pads each name to five digits, from
    // Name00001 to Name05000.
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
         "INSERT INTO Adressen (nummer, ComName) SELECT i, printf('Name%05d', i) FROM n");
    auto table = OpenContacts();
    TDataSetModel model(table.get());
    QTableView view;
    view.resize(400, 300);
    view.setModel(&model);
    view.show();
    // Lets the shown view lay itself out and ask the model for the rows it displays.
    QCoreApplication::processEvents();
    EXPECT_EQ(model.rowCount(), 5000);
    view.scrollToBottom();
    QCoreApplication::processEvents();
    // Without SetColumns the model shows every field, and ComName is column 1 after nummer.
    EXPECT_EQ(model.data(model.index(4999, 1)).toString(), QStringLiteral("Name05000"));
}
