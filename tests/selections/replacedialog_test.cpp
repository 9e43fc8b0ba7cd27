/*
 * Tests the replace dialog TdlReplace by building it from a TReplaceSetup over the fixture's
 * Adressen table and driving its widgets, found by object name, with simulated keys and clicks.
 * SetUp adds a Street column, opens a TTable view on the table and installs a message hook that
 * records every message text, so each test can compare the question and the count the dialog
 * reports. After Ok, a test reads the table back through Records to see what was written. Any
 * change to setup must come before Open, because the dialog is built from setup there.
 */
#include "selectionsfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "data/engine/table.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "foundation/translate.h"
#include "selections/selections.h"
#include "selections/windows/replacedialog.h"

namespace {

// A progress display whose user asks to stop at once (Esc in the progress window).
class StoppingDisplay : public ProgressDisplay
{
public:
    // Keeps the maximum the run was shown with, so a test can check how many records were
    // announced; -1 means Show was never called.
    void Show(const QString&, int maximum) override { shownWith = maximum; }
    void SetPosition(int) override {}
    void Step() override {}
    // Every stop check the replace run makes is answered yes, as if Esc had been pressed in the
    // progress window.
    bool StopRequested() const override { return true; }
    void Hide() override {}
    int shownWith = -1;
};

// The replace dialog on the fixture's contacts, shown and driven by keys and clicks.
class ReplaceDialog : public SelectionsFixture
{
protected:
    void SetUp() override
    {
        SelectionsFixture::SetUp();
        Exec("ALTER TABLE Adressen ADD COLUMN Street CHAR(40)");
        // Only record 2 gets a Street, so taking Place from Street gives one record a value and
        // leaves the others without one.
        Exec("UPDATE Adressen SET Street = 'Kerkstraat' WHERE nummer = 2");
        view.SetDatabase(db.get());
        view.SetTableName(QStringLiteral("Adressen"));
        // The view must be open before a dialog is built on setup.view; the error text is printed
        // when opening fails.
        ASSERT_TRUE(view.Open()) << view.LastError().toStdString();
        // Each message is appended to shown and answered at once, so no modal box blocks the test
        // and the texts can be compared afterwards.
        SetMessageHook([this](const MessageRequest& request) {
            shown.append(request.text);
            return MessageAnswer{AskFirst, {}, false};
        });
        setup.database = db.get();
        setup.view = &view;
        setup.table = QStringLiteral("Adressen");
        setup.pluralName = QStringLiteral("contacten");
        // Counts calls of the replaced callback: a run that writes calls it once, and a cancelled
        // run does not call it.
        setup.replaced = [this] { ++replacedCalls; };
    }
    void TearDown() override
    {
        // The dialog is destroyed first, while the view it was built on and the message hook are
        // still in place.
        dialog.reset();
        SetMessageHook(nullptr);
    }

    void Open()
    {
        // A fresh dialog is built from setup on every call; a second Open replaces the previous
        // dialog.
        dialog = std::make_unique<TdlReplace>(setup);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    template <typename T> T* Child(const char* name) { return dialog->findChild<T*>(QString::fromLatin1(name)); }
    void Choose(const QString& column)
    {
        auto* columns = Child<QComboBox>("cbAvailableFields");
        // Columns are matched by item data (the column name), not by the shown text, which may be
        // translated.
        const int at = columns->findData(column);
        ASSERT_GE(at, 0) << column.toStdString();
        columns->setCurrentIndex(at);
    }
    void Type(const char* edit, const QString& text)
    {
        auto* line = Child<QLineEdit>(edit);
        // Clearing by select-all and Delete, then typing key by key, lets the edit's validator or
        // input mask filter each character as it would for a user.
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Delete);
        line->setCursorPosition(0);
        QTest::keyClicks(line, text);
    }
    void Ok() { QTest::mouseClick(Child<QPushButton>("btnOK"), Qt::LeftButton); }
    QVariantList Column(const char* name)
    {
        QVariantList values;
        for (const QVariantMap& record : Records())
            values.append(record.value(QString::fromLatin1(name).toUpper()));
        return values;
    }

    TTable view;
    TReplaceSetup setup;
    std::unique_ptr<TdlReplace> dialog;
    QStringList shown;
    int replacedCalls = 0;
};

TEST_F(ReplaceDialog, ColumnsAndTheControlsEachTypeEnables)
{
    Open();
    auto* columns = Child<QComboBox>("cbAvailableFields");
    QStringList offered;
    for (int i = 0; i < columns->count(); ++i)
        offered.append(columns->itemData(i).toString());
    // Street, added in SetUp, comes last in the list.
    EXPECT_EQ(offered, (QStringList{"Place", "Amount", "Born", "Active", "Visits", "Street"}));
    // The heading joins "In alle " with the translated plural name from setup.
    EXPECT_EQ(Child<QLabel>("LabelInAlleRec")->text(), QStringLiteral("In alle ") + Translate(QStringLiteral("contacten")));
    EXPECT_TRUE(Child<QRadioButton>("rbOldSearchFor")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>("rbNewValue")->isChecked());

    // Text: every mode; another text column as source.
    EXPECT_TRUE(Child<QRadioButton>("chbSearchstringReplace")->isEnabled());
    EXPECT_TRUE(Child<QRadioButton>("rbNewEmpty")->isEnabled());
    // For a text column the source list preselects Street, the other text column.
    EXPECT_EQ(Child<QComboBox>("cbReplaceFields")->currentData().toString(), QStringLiteral("Street"));
    // Replacing in all records has nothing to search for, so replacing the search string and the
    // mask edit are disabled.
    Child<QRadioButton>("rbOldInAllRecords")->click();
    EXPECT_FALSE(Child<QRadioButton>("chbSearchstringReplace")->isEnabled());
    EXPECT_FALSE(Child<QLineEdit>("edMask")->isEnabled());
    Child<QRadioButton>("rbOldSearchFor")->click();

    // Yes/no: the lists instead of the edits; no other yes/no column to take from.
    Choose(QStringLiteral("Active"));
    EXPECT_FALSE(Child<QLineEdit>("edMask")->isVisible());
    EXPECT_TRUE(Child<QComboBox>("cbSearchBoolConditions")->isVisible());
    EXPECT_TRUE(Child<QComboBox>("cbNewBoolConditions")->isVisible());
    // Active is the only yes/no column, so taking another field's value is disabled.
    EXPECT_FALSE(Child<QRadioButton>("rbNewFieldValue")->isEnabled());
    EXPECT_TRUE(Child<QRadioButton>("rbNewEmpty")->isEnabled());
    EXPECT_FALSE(Child<QRadioButton>("chbAddValue")->isEnabled());

    // Numbers: "0" in both edits, no "leeg"; integers take digits only, numbers one separator.
    Choose(QStringLiteral("Visits"));
    EXPECT_EQ(Child<QLineEdit>("edReplaceWith")->text(), QStringLiteral("0"));
    EXPECT_FALSE(Child<QRadioButton>("rbNewEmpty")->isEnabled());
    // An integer column keeps only the digits: "1a2,5" loses the letter and the comma and becomes
    // "125".
    Type("edReplaceWith", QStringLiteral("1a2,5"));
    EXPECT_EQ(Child<QLineEdit>("edReplaceWith")->text(), QStringLiteral("125"));
    Choose(QStringLiteral("Amount"));
    // "2,5.3x": the first of comma or point is shown as the locale's decimal point, the second
    // separator and the letter are refused, giving "2", separator, "53".
    Type("edReplaceWith", QStringLiteral("2,5.3x"));
    const QString separator = QLocale().decimalPoint();
    EXPECT_EQ(Child<QLineEdit>("edReplaceWith")->text(), QStringLiteral("2") + separator + QStringLiteral("53"));

    // A date: masked.
    Choose(QStringLiteral("Born"));
    EXPECT_FALSE(Child<QLineEdit>("edMask")->inputMask().isEmpty());
}

TEST_F(ReplaceDialog, TheQuestionThenTheCountAndTheNewValues)
{
    Open();
    Choose(QStringLiteral("Place"));
    Type("edMask", QStringLiteral("straat"));
    // Both records contain "straat", the second at its start with a capital and again later; the
    // rows are changed after the mask is typed because the dialog reads the table when Ok is
    // pressed.
    Exec("UPDATE Adressen SET Place = 'Stationsstraat 5' WHERE nummer = 1");
    Exec("UPDATE Adressen SET Place = 'Straatweg straat' WHERE nummer = 2");
    Child<QRadioButton>("chbSearchstringReplace")->click();
    Type("edReplaceWith", QStringLiteral("laan"));
    Ok();
    // Exactly two messages: the question describing the replace, then the count.
    ASSERT_EQ(shown.size(), 2) << shown.join('\n').toStdString();
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral("In alle records in het veld <%1> waar waarde <straat> voorkomt")
                                             .arg(Translate(QStringLiteral("PLACE")))))
        << shown.first().toStdString();
    EXPECT_EQ(shown.last(), QStringLiteral("Er zijn 2 vervangingen uitgevoerd"));
    // LastCount equals the count in the message; the dialog closes after the run and the callback
    // fires once.
    EXPECT_EQ(dialog->LastCount(), 2);
    EXPECT_EQ(replacedCalls, 1);
    EXPECT_FALSE(dialog->isVisible());
    // "Straatweg straat" becomes "laanweg straat": the match ignores case, only the first
    // occurrence in a value is replaced, and it counts as one replacement.
    EXPECT_EQ(Column("Place").mid(0, 2), (QVariantList{"Stationslaan 5", "laanweg straat"}));
}

TEST_F(ReplaceDialog, ValueOfAnotherFieldAndEmpty)
{
    Open();
    Choose(QStringLiteral("Place"));
    Child<QRadioButton>("rbOldInAllRecords")->click();
    Child<QRadioButton>("rbNewFieldValue")->click();
    Ok();
    EXPECT_TRUE(shown.first().contains(QStringLiteral("waarde van veld <%1>").arg(Translate(QStringLiteral("STREET")))))
        << shown.first().toStdString();
    // Record 1 has no Street and keeps "Gent"; record 2 takes "Kerkstraat".
    EXPECT_EQ(Column("Place").at(1), QVariant(QStringLiteral("Kerkstraat")));
    EXPECT_EQ(Column("Place").at(0), QVariant(QStringLiteral("Gent")));

    shown.clear();
    Open();
    Choose(QStringLiteral("Active"));
    Child<QRadioButton>("rbOldInAllRecords")->click();
    Child<QRadioButton>("rbNewEmpty")->click();
    Ok();
    // The message reports four replacements, and every Active value ends up null.
    EXPECT_EQ(shown.last(), QStringLiteral("Er zijn 4 vervangingen uitgevoerd"));
    for (const QVariant& value : Column("Active"))
        EXPECT_TRUE(value.isNull());
}

TEST_F(ReplaceDialog, AnInvalidDateStopsBeforeAnythingChanges)
{
    Open();
    Choose(QStringLiteral("Born"));
    Child<QRadioButton>("rbOldInAllRecords")->click();
    // The date mask turns the digits into "31/02/2001", which is no date, so the dialog refuses
    // before writing: one message, still open, records unchanged.
    Type("edReplaceWith", QStringLiteral("31022001"));
    const QList<QVariantMap> before = Records();
    Ok();
    ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
    EXPECT_EQ(shown.first(), QStringLiteral("'31/02/2001' is geen geldige datum"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Records(), before);

    shown.clear();
    // Read day first, "03/02/2001" is stored as "2001-02-03".
    Type("edReplaceWith", QStringLiteral("03022001"));
    Ok();
    EXPECT_EQ(shown.last(), QStringLiteral("Er zijn 5 vervangingen uitgevoerd"));
    EXPECT_EQ(Column("Born").at(2), QVariant(QStringLiteral("2001-02-03")));
}

TEST_F(ReplaceDialog, EscInTheProgressWindowChangesNothing)
{
    StoppingDisplay stopping;
    // The previous display is kept so it can be restored after Ok.
    ProgressDisplay* before = CurrentProgressDisplay();
    SetProgressDisplay(&stopping);
    Open();
    Choose(QStringLiteral("Place"));
    Child<QRadioButton>("rbOldInAllRecords")->click();
    Type("edReplaceWith", QStringLiteral("Oostende"));
    const QList<QVariantMap> records = Records();
    Ok();
    SetProgressDisplay(before);
    // Show received 5, the number of records to write; the stop then leaves a count of 0, no
    // callback call and unchanged records.
    EXPECT_EQ(stopping.shownWith, 5);
    EXPECT_EQ(shown.last(), QStringLiteral("Er zijn geen vervangingen uitgevoerd"));
    EXPECT_EQ(dialog->LastCount(), 0);
    EXPECT_EQ(replacedCalls, 0);
    EXPECT_EQ(Records(), records);
}

TEST_F(ReplaceDialog, AnActiveSelectionIsInTheHeadingAndOnlyItsMembersChange)
{
    // Records 2 and 5 get the LISTS value that MembersOfSelectionSql for selection 2 selects.
    Exec("UPDATE Adressen SET LISTS = '01' WHERE nummer IN (2, 5)");
    setup.selectionActive = true;
    setup.members = MembersOfSelectionSql(QuoteIdentifier(QStringLiteral("LISTS")), 2);
    Open();
    EXPECT_EQ(Child<QLabel>("LabelInAlleRec")->text(),
              QStringLiteral("In alle ") + Translate(QStringLiteral("contacten")) + QStringLiteral(" in huidige selectie"));
    Choose(QStringLiteral("Visits"));
    Child<QRadioButton>("rbOldInAllRecords")->click();
    Type("edReplaceWith", QStringLiteral("42"));
    Ok();
    // Only the second and fifth records get 42; the others keep their values, including a null.
    EXPECT_EQ(Column("Visits"), (QVariantList{3, 42, QVariant(), 10, 42}));
}

} // namespace
