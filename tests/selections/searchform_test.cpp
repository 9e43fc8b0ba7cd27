/*
 * Tests the search form TfrmZoeken and the modal condition editor, both built over the fixture's
 * Adressen table and driven by real keys and clicks on widgets found by object name. Each
 * condition row N has a field list cbVeldN, an operator list cbExprN, a value edit MaskEditN (or a
 * date picker dtpN) and a clear button btncleanN. The setup's callbacks record the identifiers
 * located, count the results found and capture messages, and its ini files and program folder lie
 * in the test folder. This lets tests check the title and height after a search, the grid's rows,
 * the SQL log copy and the conditions saved between openings.
 */
#include "selectionsfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "data/engine/engine_pagedquery.h"
#include "data/engine/table.h"
#include "foundation/messages.h"
#include "foundation/numbers.h"
#include "foundation/settingsfile.h"
#include "foundation/textfile.h"
#include "selections/windows/searchform.h"

// The search form on the fixture's contacts, shown, driven by real keys and clicks.
class SearchForm : public SelectionsFixture
{
protected:
    void SetUp() override
    {
        SelectionsFixture::SetUp();
        view.SetDatabase(db.get());
        view.SetTableName(QStringLiteral("Adressen"));
        ASSERT_TRUE(view.Open()) << view.LastError().toStdString();
        // Messages are captured and answered at once, so no modal box blocks a test.
        SetMessageHook([this](const MessageRequest& request) {
            shown.append(request.text);
            return MessageAnswer{AskFirst, {}, false};
        });
        setup.context = 1;
        setup.database = db.get();
        setup.view = &view;
        setup.pluralName = QStringLiteral("contacten");
        // This count appears in the title of an empty result, as "0 van 5 records".
        setup.viewRecordCount = 5;
        // Both ini files and the program folder are in the test folder; the sql.text log copy is
        // written to the program folder.
        setup.adminIni = folder.file(QStringLiteral("admin.ini"));
        setup.ovraIni = folder.file(QStringLiteral("ovra.ini"));
        setup.programFolder = folder.path();
        // Each located id is recorded; locating fails only for 404, which lets a test trigger the
        // "not found" message.
        setup.locate = [this](const QVariant& id) {
            located.append(id.toLongLong());
            return id.toLongLong() != 404;
        };
        setup.resultFound = [this] { ++resultsFound; };
    }
    void TearDown() override
    {
        // The form is released before the hook is removed and before the view it uses is
        // destroyed.
        form.reset();
        SetMessageHook(nullptr);
    }

    TfrmZoeken& Open()
    {
        // A fresh form per call; reopening reads back the conditions saved to admin.ini when the
        // previous form closed.
        form = std::make_unique<TfrmZoeken>(setup);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return *form;
    }
    template <typename T> T* Child(const QString& name)
    {
        T* child = form->findChild<T*>(name);
        // Non-fatal, so a missing widget is reported by its name while the caller still gets null.
        EXPECT_NE(child, nullptr) << name.toStdString();
        return child;
    }
    QComboBox* Field(int row) { return Child<QComboBox>(QStringLiteral("cbVeld%1").arg(row)); }
    QComboBox* Operator(int row) { return Child<QComboBox>(QStringLiteral("cbExpr%1").arg(row)); }
    QLineEdit* Value(int row) { return Child<QLineEdit>(QStringLiteral("MaskEdit%1").arg(row)); }
    // Chooses the field from the list by keyboard: the list opens and the entry is picked.
    void ChooseField(int row, const QString& name, int op = 0)
    {
        QComboBox* box = Field(row);
        // Entries are matched by their UserRole data (the field name), ignoring case through
        // MatchFixedString.
        const int index = box->findData(name, Qt::UserRole, Qt::MatchFixedString);
        ASSERT_GE(index, 0) << name.toStdString();
        box->setFocus();
        // With no current entry, the list is set to the first so the arrow keys have a place to
        // start from.
        if (box->currentIndex() < 0)
            box->setCurrentIndex(0);
        // One arrow key per step moves the selection down or up to the wanted index, so the form
        // reacts to each field passed as it would for a user.
        for (int i = box->currentIndex(); i < index; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        for (int i = box->currentIndex(); i > index; --i)
            QTest::keyClick(box, Qt::Key_Up);
        ASSERT_EQ(box->currentIndex(), index);
        Operator(row)->setFocus();
        // The operator is moved down until its index reaches op; the tests pass operator constants
        // such as toEqual as that index, and with op 0 no key is pressed.
        while (Operator(row)->currentIndex() < op)
            QTest::keyClick(Operator(row), Qt::Key_Down);
    }
    void Type(int row, const QString& text)
    {
        Value(row)->setFocus();
        // Select-all plus Delete clears the old text, so the typed keys pass the edit's filter
        // from an empty start.
        Value(row)->selectAll();
        QTest::keyClick(Value(row), Qt::Key_Delete);
        QTest::keyClicks(Value(row), text);
    }
    // The identifiers of the result rows, top to bottom.
    QList<qint64> ResultIds()
    {
        QList<qint64> ids;
        for (int row = 0; row < form->ResultSet()->RecordCount(); ++row)
            ids << form->ResultSet()->StoredValueAt(row, 0).toLongLong();
        return ids;
    }
    void ClickTitle(const QString& column)
    {
        QTableView* grid = form->Grid();
        int section = -1;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->headerData(c, Qt::Horizontal).toString().compare(column, Qt::CaseInsensitive) == 0)
                section = c;
        ASSERT_GE(section, 0) << column.toStdString();
        QHeaderView* header = grid->horizontalHeader();
        // The click lands in the middle of the section, in header viewport coordinates, as a
        // user's click would.
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    TTable view;
    TSearchSetup setup;
    std::unique_ptr<TfrmZoeken> form;
    QStringList shown;
    QList<qint64> located;
    int resultsFound = 0;
};

TEST_F(SearchForm, EnterInAValueEditSearchesAndShowsTheRowsFound)
{
    Open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Zoeken in alle CONTACTEN"));
    // Before any search the form has its closed height.
    EXPECT_EQ(form->height(), TfrmZoeken::kClosedHeight);
    ChooseField(1, QStringLiteral("Place"), toEqual);
    Type(1, QStringLiteral("GENT"));
    // Return in a value edit runs the search; "GENT" finds records 1 and 5, so matching ignores
    // case.
    QTest::keyClick(Value(1), Qt::Key_Return);
    EXPECT_EQ(form->ResultCount(), 2);
    EXPECT_EQ(ResultIds(), (QList<qint64>{1, 5}));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Aantal gevonden records: 2"));
    EXPECT_EQ(form->height(), TfrmZoeken::kOpenHeight);
    EXPECT_TRUE(Child<QTableView>(QStringLiteral("dbgrZoeken"))->isVisible());
    // The save button stays hidden because this setup has no openWizard.
    EXPECT_TRUE(Child<QPushButton>(QStringLiteral("btn_save"))->isHidden()) << "no wizard to open";
    EXPECT_EQ(resultsFound, 1);
    // The first row found is located at once; the key column and the field used are shown.
    EXPECT_EQ(located, (QList<qint64>{1}));
    QAbstractItemModel* model = form->Grid()->model();
    // Two columns: the key column and Place, the field searched on.
    ASSERT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->data(model->index(1, 0)).toString(), QStringLiteral("axb"));
    // The grid shows the stored value "gent", not the typed "GENT".
    EXPECT_EQ(model->data(model->index(1, 1)).toString(), QStringLiteral("gent"));
    for (int c = 0; c < model->columnCount(); ++c)
        EXPECT_LE(form->Grid()->columnWidth(c), 300);
    // The log copy holds the statement with its values.
    const QString logged = LoadTextFile(folder.file(QStringLiteral("sql.text")));
    // The logged statement holds the typed value in double quotes.
    EXPECT_TRUE(logged.contains(QStringLiteral("\"GENT\""))) << logged.toStdString();
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SearchForm, ARowChangeLocatesItsRecordAndAMissingOneIsTold)
{
    // Record 404 matches the search, but the locate callback fails for it.
    AddContact(404, QStringLiteral("Gone"), QStringLiteral("Gent"), {}, {}, {}, {}, {});
    Open();
    ChooseField(1, QStringLiteral("Place"), toEqual);
    Type(1, QStringLiteral("gent"));
    QTest::keyClick(Value(1), Qt::Key_Return);
    ASSERT_EQ(ResultIds(), (QList<qint64>{1, 5, 404}));
    form->Grid()->setFocus();
    // Moving down locates the second row's record, id 5.
    QTest::keyClick(form->Grid(), Qt::Key_Down);
    EXPECT_EQ(located, (QList<qint64>{1, 5}));
    // Enter on a row locates it again and does not search again.
    QTest::keyClick(form->Grid(), Qt::Key_Return);
    EXPECT_EQ(located, (QList<qint64>{1, 5, 5}));
    EXPECT_EQ(resultsFound, 1);
    // Reaching row 404 makes the locate fail, and the form's only message is "Record niet
    // gevonden!".
    QTest::keyClick(form->Grid(), Qt::Key_Down);
    EXPECT_EQ(located.last(), 404);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Record niet gevonden!")});
    // A double click on a row locates it.
    QTableView* grid = form->Grid();
    const QRect first = grid->visualRect(grid->model()->index(0, 0));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(located.last(), 1);
}

TEST_F(SearchForm, ATitleClickOrdersByItsColumnAndAgainLeavesTheOrder)
{
    // A label and format set on the view's field carry over to the grid's header and cells.
    view.FieldByName(QStringLiteral("Amount"))->SetDisplayLabel(QStringLiteral("Bedrag"));
    view.FieldByName(QStringLiteral("Amount"))->SetDisplayFormat(QStringLiteral("0.00"));
    Open();
    ChooseField(1, QStringLiteral("Amount"), coGreater);
    Type(1, QStringLiteral("0"));
    QTest::keyClick(Value(1), Qt::Key_Return);
    ASSERT_EQ(ResultIds(), (QList<qint64>{1, 2, 4}));
    // The table's labels and formats.
    QAbstractItemModel* model = form->Grid()->model();
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Bedrag"));
    // The format "0.00" shows an amount of one and a half as "1", separator, "50".
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), QStringLiteral("1") + DecimalSeparator() + QStringLiteral("50"));
    // Names in the accent- and case-blind order: a_b, Élodie, Jan.
    ClickTitle(QStringLiteral("ComName"));
    EXPECT_EQ(ResultIds(), (QList<qint64>{4, 2, 1}));
    // A second click on the same title leaves the order as it is rather than reversing it.
    ClickTitle(QStringLiteral("ComName"));
    EXPECT_EQ(ResultIds(), (QList<qint64>{4, 2, 1}));
    ClickTitle(QStringLiteral("Bedrag"));
    // Ordering by Bedrag returns the rows to ids 1, 2, 4.
    EXPECT_EQ(ResultIds(), (QList<qint64>{1, 2, 4}));
    EXPECT_EQ(form->ResultCount(), 3);
    // Reordering calls no resultFound, so the count stays at one.
    EXPECT_EQ(resultsFound, 1) << "a title click is no new search";
}

TEST_F(SearchForm, AnEmptyResultTellsTheViewsCountAndClosesThePanel)
{
    Open();
    ChooseField(1, QStringLiteral("Place"), toEqual);
    Type(1, QStringLiteral("Gent"));
    QTest::keyClick(Value(1), Qt::Key_Return);
    ASSERT_EQ(form->height(), TfrmZoeken::kOpenHeight);
    // A second search in the open panel replaces the first result.
    Type(1, QStringLiteral("Nergens"));
    QTest::keyClick(Value(1), Qt::Key_Return);
    EXPECT_EQ(form->ResultCount(), 0);
    // An empty result names the view's record count from setup.viewRecordCount and closes the
    // panel again.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Aantal gevonden records: 0 van 5 records"));
    EXPECT_EQ(form->height(), TfrmZoeken::kClosedHeight);
    EXPECT_TRUE(form->Grid()->isHidden() || !form->Grid()->isVisible());
    EXPECT_EQ(resultsFound, 1);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(SearchForm, NothingRunsWithoutCriteriaOrWithAValueThatDoesNotRead)
{
    Open();
    ChooseField(1, QStringLiteral("Amount"), coEqual);
    // An Amount row with an empty value counts as no criteria: the search is refused with a
    // message.
    QTest::keyClick(Value(1), Qt::Key_Return);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Vul eerst de zoek-criteria in")});
    // A separator alone is no number: the message names the row.
    ChooseField(1, QStringLiteral("Place"), toContains);
    Type(1, QStringLiteral("e"));
    ChooseField(2, QStringLiteral("Amount"), coGreater);
    Type(2, QStringLiteral("."));
    // Typed "." is shown as the locale's decimal separator; on its own it does not read as a
    // number.
    EXPECT_EQ(Value(2)->text(), QString(DecimalSeparator()));
    QTest::keyClick(Value(2), Qt::Key_Return);
    // The second message names row 2; nothing runs, resultFound is not called and no log copy is
    // written.
    EXPECT_EQ(shown.value(1), QStringLiteral("De waarde in rij 2 is geen getal"));
    EXPECT_EQ(form->ResultCount(), 0);
    EXPECT_EQ(resultsFound, 0);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("sql.text"))));
}

TEST_F(SearchForm, TheLogCopyFailingDoesNotStopTheSearch)
{
    // "no" is made a file, so the log folder can neither exist nor be created, and the log copy
    // fails.
    setup.programFolder = folder.file(QStringLiteral("no/such/folder"));
    SaveTextFile(folder.file(QStringLiteral("no")), QStringLiteral("a file where a folder should be"));
    Open();
    ChooseField(1, QStringLiteral("ComName"), toContains);
    Type(1, QStringLiteral("o"));
    QTest::keyClick(Value(1), Qt::Key_Return);
    // The search still returns the two records whose ComName contains "o".
    EXPECT_EQ(ResultIds(), (QList<qint64>{2, 3}));
}

TEST_F(SearchForm, TheConditionsAreSavedAtCloseAndRestoredAtOpen)
{
    Open();
    ChooseField(1, QStringLiteral("ComName"), toStartsWith);
    Type(1, QStringLiteral("jan"));
    ChooseField(3, QStringLiteral("Visits"), coGreaterOrEqual);
    Type(3, QStringLiteral("3"));
    ChooseField(4, QStringLiteral("Born"), coLess);
    Child<QDateEdit>(QStringLiteral("dtp4"))->setDate(QDate(2001, 2, 3));
    QTest::mouseClick(Child<QRadioButton>(QStringLiteral("rbOR")), Qt::LeftButton);
    // Escape closes the form, which saves its conditions to FILTERSTRING1 in admin.ini.
    QTest::keyClick(Value(1), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    const QString saved = ReadSetting(setup.adminIni, QStringLiteral("FILTERSTRING1"));
    // Five rows of field, operator index and value, then the AND/OR joiner: an unused row is an
    // empty field, -1 and an empty value, and the date is stored as "03/02/2001".
    EXPECT_EQ(saved, QStringLiteral("ComName|2|jan||-1||Visits|4|3|Born|2|03/02/2001||-1||OR|"));

    Open();
    // Reopening restores the same conditions, including the operator text, the date and the OR
    // choice.
    EXPECT_EQ(FilterStringOf(form->Conditions()), saved);
    EXPECT_EQ(Operator(3)->currentText(), QStringLiteral("groter of gelijk aan"));
    EXPECT_EQ(Child<QDateEdit>(QStringLiteral("dtp4"))->date(), QDate(2001, 2, 3));
    EXPECT_TRUE(Child<QRadioButton>(QStringLiteral("rbOR"))->isChecked());
}

TEST_F(SearchForm, WithoutSavedConditionsRowOneHoldsTheSixthFieldContaining)
{
    Open();
    // SearchFieldList with true gives the order of row 1's list, whose sixth entry is preselected
    // with operator index 1; the other rows start empty.
    const QList<TSearchField> fields = SearchFieldList(view, true);
    EXPECT_EQ(Field(1)->currentData().toString(), fields.at(5).name);
    EXPECT_EQ(Operator(1)->currentIndex(), 1);
    EXPECT_EQ(Field(2)->currentIndex(), -1);
    // Only row 1 offers every text field at once.
    EXPECT_EQ(Field(1)->itemData(Field(1)->count() - 1).toString(), kAllTextFieldsName);
    EXPECT_LT(Field(2)->findData(kAllTextFieldsName), 0);
}

TEST_F(SearchForm, ValueInputFollowsTheFieldType)
{
    const QString sep(DecimalSeparator());
    struct Case
    {
        const char* field;
        const char* keys;
        QString text;
    };
    // Visits takes digits only ("12a,3.-4" gives "1234"); Amount allows one separator, shown in
    // the locale's form, and refuses letters and minus ("x-2e" gives "2"); a text field keeps
    // every key.
    const Case cases[] = {
        {"Visits", "12a,3.-4", QStringLiteral("1234")},
        {"Amount", "1.5", QStringLiteral("1") + sep + QStringLiteral("5")},
        {"Amount", "1,5,3.", QStringLiteral("1") + sep + QStringLiteral("53")},
        {"Amount", "x-2e", QStringLiteral("2")},
        {"ComName", "a,b.-c", QStringLiteral("a,b.-c")},
    };
    Open();
    for (const Case& c : cases) {
        ChooseField(2, QString::fromLatin1(c.field));
        Type(2, QString::fromLatin1(c.keys));
        EXPECT_EQ(Value(2)->text(), c.text) << c.field << " " << c.keys;
    }
    // A change of type clears the value; a date row shows its picker; yes/no needs no value.
    ChooseField(2, QStringLiteral("Born"));
    EXPECT_TRUE(Value(2)->text().isEmpty());
    EXPECT_TRUE(Child<QDateEdit>(QStringLiteral("dtp2"))->isVisible());
    EXPECT_FALSE(Value(2)->isVisible());
    // A yes/no field disables the value edit and offers only two operators.
    ChooseField(2, QStringLiteral("Active"), ynIsNo);
    EXPECT_FALSE(Value(2)->isEnabled());
    EXPECT_EQ(Operator(2)->count(), 2);
}

TEST_F(SearchForm, ClearingRows)
{
    Open();
    ChooseField(1, QStringLiteral("Place"), toNotEqual);
    Type(1, QStringLiteral("x"));
    ChooseField(2, QStringLiteral("Visits"), coLess);
    Type(2, QStringLiteral("4"));
    ChooseField(3, QStringLiteral("ComName"), toContains);
    ChooseField(4, QStringLiteral("ComName"), toContains);
    Child<QToolButton>(QStringLiteral("btnclean1"))->setFocus();
    // Space on row 1's clear button resets the row to every text field with operator index 1 and
    // an empty value, rather than leaving it empty.
    QTest::keyClick(Child<QToolButton>(QStringLiteral("btnclean1")), Qt::Key_Space);
    EXPECT_EQ(Field(1)->currentData().toString(), kAllTextFieldsName);
    EXPECT_EQ(Operator(1)->currentIndex(), 1);
    EXPECT_TRUE(Value(1)->text().isEmpty());
    // Row 2's clear button leaves no field and no operators at all.
    QTest::mouseClick(Child<QToolButton>(QStringLiteral("btnclean2")), Qt::LeftButton);
    EXPECT_EQ(Field(2)->currentIndex(), -1);
    EXPECT_EQ(Operator(2)->count(), 0);
    EXPECT_TRUE(Value(2)->text().isEmpty());
    // Delete in a field list clears the row's field; in an operator list the operator.
    Field(3)->setFocus();
    QTest::keyClick(Field(3), Qt::Key_Delete);
    EXPECT_EQ(Field(3)->currentIndex(), -1);
    Operator(4)->setFocus();
    QTest::keyClick(Operator(4), Qt::Key_Delete);
    EXPECT_EQ(Operator(4)->currentIndex(), -1);
    // Clearing only the operator keeps row 4's field in the conditions; rows is zero-based, so
    // index 3 is row 4.
    EXPECT_FALSE(form->Conditions().rows[3].field.isEmpty());
    // Row 1 does not take Delete.
    Field(1)->setFocus();
    QTest::keyClick(Field(1), Qt::Key_Delete);
    EXPECT_EQ(Field(1)->currentData().toString(), kAllTextFieldsName);
}

TEST_F(SearchForm, TheTabOrderRunsRowByRow)
{
    Open();
    ChooseField(1, QStringLiteral("Place"));
    ChooseField(2, QStringLiteral("Born"));
    Field(1)->setFocus();
    // The order runs through row 1's operator, value and clear button into row 2; with Born
    // chosen, row 2's value is the date picker dtp2.
    const QStringList expected = {QStringLiteral("cbExpr1"), QStringLiteral("MaskEdit1"), QStringLiteral("btnclean1"),
                                  QStringLiteral("cbVeld2"), QStringLiteral("cbExpr2"), QStringLiteral("dtp2")};
    for (const QString& name : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        // The date picker's own line edit may hold the focus inside it.
        while (focus && focus->parentWidget() != form.get())
            focus = focus->parentWidget();
        ASSERT_TRUE(focus);
        EXPECT_EQ(focus->objectName(), name);
    }
}

TEST_F(SearchForm, TheWizardOpensWhenAskedAndClosesTheFormWhenItStored)
{
    QList<TSearchResult> offered;
    bool store = false;
    // Each offered result is recorded, and the return value tells the form whether the wizard
    // stored it.
    setup.openWizard = [&](const TSearchResult& result) {
        offered.append(result);
        return store;
    };
    // Missing key: the wizard does not open by itself; the save button opens it.
    Open();
    ChooseField(1, QStringLiteral("Place"), toEqual);
    Type(1, QStringLiteral("gent"));
    QTest::keyClick(Value(1), Qt::Key_Return);
    EXPECT_TRUE(offered.isEmpty());
    QPushButton* save = Child<QPushButton>(QStringLiteral("btn_save"));
    ASSERT_TRUE(save->isVisible());
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_EQ(offered.size(), 1);
    // The offered result holds the count, a where clause selecting ids 1 and 5, and the same
    // identifiers.
    EXPECT_EQ(offered[0].count, 2);
    EXPECT_EQ(IdsWhere(offered[0].where), Ids({1, 5}));
    EXPECT_EQ(offered[0].identifiers(), (QVariantList{1, 5}));
    // With the wizard returning false, the form stays open.
    EXPECT_TRUE(form->isVisible());

    // With DONTSHOWZOEKEN set to FALSE, a search opens the wizard itself; when it stores, the form
    // closes as Accepted.
    WriteSetting(setup.ovraIni, QStringLiteral("DONTSHOWZOEKEN"), QStringLiteral("FALSE"));
    store = true;
    QTest::keyClick(Value(1), Qt::Key_Return);
    EXPECT_EQ(offered.size(), 2);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_F(SearchForm, TheActiveSelectionBoundsTheSearchAndNamesTheForm)
{
    // Records 2 and 5 are members of selection 2, so of the two Gent records (1 and 5) only 5 is
    // found.
    Exec("UPDATE Adressen SET LISTS = '01' WHERE nummer IN (2, 5)");
    setup.activeSelection = 2;
    setup.activeSelectionName = QStringLiteral("Klanten");
    Open();
    // The title names the selection in capitals.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Zoeken in selectie <KLANTEN>"));
    ChooseField(1, QStringLiteral("Place"), toEqual);
    Type(1, QStringLiteral("gent"));
    QTest::keyClick(Value(1), Qt::Key_Return);
    EXPECT_EQ(ResultIds(), (QList<qint64>{5}));
}

// The condition editor, run as the selection's "Wijzigen" runs it (modal).
class ConditionEditor : public SearchForm
{
protected:
    // Runs EditSelectionConditions, handing the open form to act.
    QString Edit(const QString& filterString, const std::function<void(TfrmZoeken&)>& act)
    {
        // The zero timer fires inside the modal loop of EditSelectionConditions, so the dialog is
        // the active modal widget; rejecting it when act leaves it open makes the modal call
        // return.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TfrmZoeken*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
            act(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        // With false, SearchFieldList offers no memo field and no every-text-fields entry, as the
        // test below checks.
        return EditSelectionConditions(nullptr, QStringLiteral("Gentenaars"), filterString, SearchFieldList(view, false));
    }
};

TEST_F(ConditionEditor, OkReturnsTheNewConditions)
{
    const QString result = Edit(QString(), [&](TfrmZoeken& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Dynamische selectie voorwaarden voor <Gentenaars>"));
        auto* search = dialog.findChild<QPushButton*>(QStringLiteral("btn_search"));
        EXPECT_EQ(search->text(), QStringLiteral("Ok"));
        auto* field = dialog.findChild<QComboBox*>(QStringLiteral("cbVeld1"));
        // No memo field and not every text field at once; the fifth field preselected.
        EXPECT_LT(field->findData(QStringLiteral("Notes")), 0);
        EXPECT_LT(field->findData(kAllTextFieldsName), 0);
        // Born, the fifth field, is preselected; two Up presses move to Place.
        EXPECT_EQ(field->currentData().toString(), QStringLiteral("Born"));
        EXPECT_EQ(dialog.findChild<QComboBox*>(QStringLiteral("cbExpr1"))->currentIndex(), 1);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Up);
        QTest::keyClick(field, Qt::Key_Up);
        ASSERT_EQ(field->currentData().toString(), QStringLiteral("Place"));
        auto* value = dialog.findChild<QLineEdit*>(QStringLiteral("MaskEdit1"));
        value->setFocus();
        QTest::keyClicks(value, QStringLiteral("Gent"));
        QTest::keyClick(value, Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible());
    });
    // Ok returns Place with operator index 0, four empty rows and AND, and nothing is written to
    // admin.ini.
    EXPECT_EQ(result, QStringLiteral("Place|0|Gent||-1|||-1|||-1|||-1||AND|"));
    EXPECT_FALSE(QFile::exists(setup.adminIni));
}

TEST_F(ConditionEditor, CancelReturnsTheGivenConditions)
{
    const QString given = QStringLiteral("Visits|1|2||-1|||-1|||-1|||-1||OR|");
    const QString result = Edit(given, [&](TfrmZoeken& dialog) {
        auto* value = dialog.findChild<QLineEdit*>(QStringLiteral("MaskEdit1"));
        EXPECT_EQ(value->text(), QStringLiteral("2"));
        value->setFocus();
        // The typed "5" is dropped: Escape cancels, and the given conditions come back unchanged.
        QTest::keyClicks(value, QStringLiteral("5"));
        QTest::keyClick(value, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(result, given);
}

TEST_F(ConditionEditor, AValueThatDoesNotReadKeepsTheEditorOpen)
{
    const QString given = QStringLiteral("Amount|1|x||-1|||-1|||-1|||-1||AND|");
    const QString result = Edit(given, [&](TfrmZoeken& dialog) {
        // "x" does not read as an Amount, so Return keeps the editor open with a message naming
        // row 1; the later reject returns the given conditions.
        QTest::keyClick(dialog.findChild<QLineEdit*>(QStringLiteral("MaskEdit1")), Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(shown, QStringList{QStringLiteral("De waarde in rij 1 is geen getal")});
    });
    EXPECT_EQ(result, given);
}
