/*
 * Drives the export dialog TdlExport as a user would, with key presses and mouse clicks on its
 * named child widgets, over the contacts table plus two added rows. The message hook records every
 * message text and answers AskFirst, and chooseFile is replaced so the save dialog always returns
 * a fixed file in out while the offered filter is recorded. Open builds the ExportContext from dm
 * and shows the dialog; reopening it after an export checks that format, separators and field
 * order were stored. Check, Choose, Checked and Child operate and read the dialog through its
 * widgets, and each failure to find one is reported.
 */
#include "export/windows/exportdialog.h"

#include "sheetreader.h"
#include "store_fixture.h"

#include "data/administration.h"
#include "data/dm.h"
#include "data/engine/table.h"
#include "foundation/messages.h"
#include "foundation/textfile.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// A user exports contacts through the dialog with the keyboard and mouse.
class ExportDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Records each message text so tests can check what was told, and answers AskFirst, which
        // confirms the export.
        SetMessageHook([this](const MessageRequest& request) {
            messages.append(request.text);
            return MessageAnswer{AskFirst, QString(), false};
        });
        fixture.MakeAdministration();
        // Clears every existing contact's changed flag, so only Smith, added with C_CHANGED 1,
        // counts as changed.
        fixture.Exec(QStringLiteral("UPDATE Adressen SET C_CHANGED = 0"));
        fixture.Exec(QStringLiteral("INSERT INTO Adressen (nummer, Name, Place, C_CHANGED, LISTS) VALUES "
                                    "(101, 'Smith', 'New York', 1, '0'), (102, 'Jones', 'Gent', 0, '0')"));
        administration = std::make_unique<TAdministration>(fixture.folder(), QStringLiteral("Test"), &dm);
        ASSERT_EQ(administration->Status(), asOpen) << administration->StatusReason().toStdString();
        // Opens the contacts table if it is not active yet and moves it to contact 101.
        ASSERT_TRUE(dm.tabContacts->Active() || dm.tabContacts->Open());
        ASSERT_TRUE(dm.tabContacts->FindKey(101));
    }

    void TearDown() override
    {
        administration.reset();
        SetMessageHook(nullptr);
    }

    // An empty querySql exports the data set; a query with its values puts the dialog in query
    // mode, as the query test shows.
    std::unique_ptr<TdlExport> Open(const QString& querySql = QString(), const QVariantList& queryValues = {})
    {
        ExportContext context;
        context.querySql = querySql;
        context.queryValues = queryValues;
        context.dataSet = dm.tabContacts;
        context.database = dm.Database();
        context.table = QStringLiteral("Adressen");
        context.administrationFolder = dm.AdministrationFolder();
        context.administrationName = QStringLiteral("Test");
        context.contactsModule = true;
        auto dialog = std::make_unique<TdlExport>(context);
        // Replaces the save-file dialog: records the filter offered and answers contacts.txt in
        // out whatever format was chosen.
        dialog->chooseFile = [this](const QString& filter) {
            filters.append(filter);
            return out.file(QStringLiteral("contacts.txt"));
        };
        dialog->show();
        // Keyboard clicks and visibility checks need the dialog on screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }

    // Checks the field with the keyboard: select it, then Space.
    static void Check(TdlExport& dialog, const QString& name)
    {
        QListWidget* list = dialog.fieldList();
        for (int i = 0; i < list->count(); ++i) {
            // Matches the field name kept under Qt::UserRole, not the shown text; a field not in
            // the list fails the test.
            if (list->item(i)->data(Qt::UserRole).toString() == name) {
                list->setFocus();
                list->setCurrentRow(i);
                QTest::keyClick(list, Qt::Key_Space);
                return;
            }
        }
        ADD_FAILURE() << "no field " << name.toStdString();
    }

    // A format chosen with the keyboard.
    static void Choose(QRadioButton* button)
    {
        button->setFocus();
        // Space on a focused radio button checks it as a click would.
        QTest::keyClick(button, Qt::Key_Space);
        EXPECT_TRUE(button->isChecked()) << button->objectName().toStdString();
    }

    static QStringList Checked(TdlExport& dialog)
    {
        QStringList names;
        // Names of the checked fields in the dialog's current order.
        for (const ExportChoice& choice : dialog.Choices()) {
            if (choice.checked)
                names.append(choice.field.name);
        }
        return names;
    }

    template <typename T> static T* Child(TdlExport& dialog, const char* name)
    {
        // Looks the widget up by object name; a missing one fails the test and null is returned.
        T* child = dialog.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    StoreFixture fixture;
    Tdm dm;
    std::unique_ptr<TAdministration> administration;
    TestFolder out;
    // Every message text raised while the hook is set.
    QStringList messages;
    // Each filter the file chooser was offered.
    QStringList filters;
};

TEST_F(ExportDialogTest, ChooseFieldsReorderPreviewExportAndFindTheSettingsAgain)
{
    auto dialog = Open();
    Check(*dialog, QStringLiteral("Name"));
    Check(*dialog, QStringLiteral("Place"));
    EXPECT_EQ(Checked(*dialog), QStringList({QStringLiteral("Name"), QStringLiteral("Place")}));
    // The preview shows the header and one record, Smith's, with a separator after its last field.
    EXPECT_EQ(dialog->preview()->toPlainText(), QStringLiteral("\"Name\"|\"Place\"\n\"Smith\"|\"New York\"|\n"));

    // Another format rebuilds the list without checks; the text controls are for CSV only.
    Choose(Child<QRadioButton>(*dialog, "rbDbase"));
    EXPECT_TRUE(Checked(*dialog).isEmpty());
    // The separator box is hidden for the dBase format.
    EXPECT_FALSE(Child<QComboBox>(*dialog, "cbSeparator")->isVisible());
    Choose(Child<QRadioButton>(*dialog, "rbCsv"));
    EXPECT_TRUE(Child<QComboBox>(*dialog, "cbSeparator")->isVisible());
    Check(*dialog, QStringLiteral("Place"));
    Check(*dialog, QStringLiteral("Name"));

    // Place moved before Name, as a drop in the list moves it.
    QListWidget* list = dialog->fieldList();
    int place = -1;
    int name = -1;
    // Finds the rows of Place and Name, then moves Place to Name's row through the model, as a
    // drop does.
    for (int i = 0; i < list->count(); ++i) {
        const QString field = list->item(i)->data(Qt::UserRole).toString();
        place = field == QStringLiteral("Place") ? i : place;
        name = field == QStringLiteral("Name") ? i : name;
    }
    ASSERT_TRUE(list->model()->moveRow(QModelIndex(), place, QModelIndex(), name));
    EXPECT_EQ(Checked(*dialog), QStringList({QStringLiteral("Place"), QStringLiteral("Name")}));

    // "spatie" and "geen" with the keyboard: the preview follows each change.
    QComboBox* separator = Child<QComboBox>(*dialog, "cbSeparator");
    separator->setFocus();
    // End picks the last entry of each box: the blank separator and no qualifier, so the blank in
    // New York becomes _.
    QTest::keyClick(separator, Qt::Key_End);
    QComboBox* qualifier = Child<QComboBox>(*dialog, "cbQualifier");
    qualifier->setFocus();
    QTest::keyClick(qualifier, Qt::Key_End);
    EXPECT_EQ(dialog->preview()->toPlainText(), QStringLiteral("Place Name\nNew_York Smith \n"));

    // OK confirms through the hook, writes the file and reports success.
    QTest::mouseClick(Child<QPushButton>(*dialog, "btnOk"), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(messages.contains(Translate(NL("De data zijn geëxporteerd")))) << messages.join(u'\n').toStdString();
    // The delimited text format is offered as *.txt.
    EXPECT_TRUE(filters.value(0).contains(QStringLiteral("*.txt")));
    const QStringList lines = LoadTextLines(out.file(QStringLiteral("contacts.txt")));
    EXPECT_EQ(lines.value(0), QStringLiteral("Place Name"));
    EXPECT_TRUE(lines.contains(QStringLiteral("New_York Smith"))) << lines.join(u'\n').toStdString();
    dialog.reset();

    // Reopened: the same format, separators and checked fields in their order.
    dialog = Open();
    EXPECT_TRUE(Child<QRadioButton>(*dialog, "rbCsv")->isChecked());
    // Index 10 and index 2 are the End choices made above.
    EXPECT_EQ(Child<QComboBox>(*dialog, "cbSeparator")->currentIndex(), 10);
    EXPECT_EQ(Child<QComboBox>(*dialog, "cbQualifier")->currentIndex(), 2);
    EXPECT_EQ(Checked(*dialog), QStringList({QStringLiteral("Place"), QStringLiteral("Name")}));
}

TEST_F(ExportDialogTest, ExportPlusWritesAndClearsOnlyTheChangedContacts)
{
    auto dialog = Open();
    // Export plus is offered for the contacts module outside query mode.
    QPushButton* plus = Child<QPushButton>(*dialog, "btnExportPlus");
    ASSERT_TRUE(plus->isVisible());
    // OK with no field checked is refused with a message and leaves the dialog open.
    QTest::mouseClick(Child<QPushButton>(*dialog, "btnOk"), Qt::LeftButton);
    EXPECT_TRUE(messages.contains(Translate(NL("Er is niets geselecteerd!"))));
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    Check(*dialog, QStringLiteral("nummer"));
    // Export plus writes only the changed contacts, 101 and not 102, and then clears their changed
    // flag.
    QTest::mouseClick(plus, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const QStringList lines = LoadTextLines(out.file(QStringLiteral("contacts.txt")));
    EXPECT_EQ(lines, QStringList({QStringLiteral("\"nummer\""), QStringLiteral("\"101\"")}));
    EXPECT_EQ(dm.Database()->Scalar(QStringLiteral("SELECT COUNT(*) FROM Adressen WHERE C_CHANGED = 1")).toInt(), 0);
    // Declining the confirmation writes nothing; the settings are kept anyway.
    QFile::remove(out.file(QStringLiteral("contacts.txt")));
    // From here every question is answered AskSecond, which declines.
    SetMessageHook([](const MessageRequest&) { return MessageAnswer{AskSecond, QString(), false}; });
    dialog = Open();
    QTest::mouseClick(Child<QPushButton>(*dialog, "btnOk"), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(out.file(QStringLiteral("contacts.txt"))));
    QTest::mouseClick(Child<QPushButton>(*dialog, "btnCancel"), Qt::LeftButton);
    // The second line of the settings file holds the first field; nummer stays checked although
    // nothing was written.
    EXPECT_EQ(LoadTextLines(ExportSettingsFile(dm.AdministrationFolder(), dm.tabContacts->Name())).value(1),
              QStringLiteral("nummer|TRUE"));
}

TEST_F(ExportDialogTest, QueryModeExportsTheQueryOnScreenUnsorted)
{
    // In query mode sorting is disabled and Export plus is hidden, since the query's own rows are
    // exported.
    auto dialog = Open(QStringLiteral("SELECT * FROM Adressen WHERE nummer = ?"), {102});
    EXPECT_FALSE(Child<QComboBox>(*dialog, "cbSorteren")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(*dialog, "btnExportPlus")->isVisible());
    Check(*dialog, QStringLiteral("Name"));
    QTest::mouseClick(Child<QPushButton>(*dialog, "btnOk"), Qt::LeftButton);
    // Only Jones, the row selected by the query value 102.
    EXPECT_EQ(LoadTextLines(out.file(QStringLiteral("contacts.txt"))),
              QStringList({QStringLiteral("\"Name\""), QStringLiteral("\"Jones\"")}));
}

TEST_F(ExportDialogTest, SpreadsheetChosenSortedExportedAndKeptForNextTime)
{
    auto dialog = Open();
    // A spreadsheet hides the delimited-text controls and enables sorting.
    Choose(Child<QRadioButton>(*dialog, "rbXlsx"));
    EXPECT_FALSE(Child<QComboBox>(*dialog, "cbSeparator")->isVisible());
    QComboBox* sort = Child<QComboBox>(*dialog, "cbSorteren");
    ASSERT_TRUE(sort->isEnabled());
    // The sort field is found by its item data.
    sort->setCurrentIndex(sort->findData(QStringLiteral("Place")));
    Check(*dialog, QStringLiteral("Name"));
    Check(*dialog, QStringLiteral("Notes"));
    QTest::mouseClick(Child<QPushButton>(*dialog, "btnOk"), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(filters.value(0).contains(QStringLiteral("*.xlsx")));
    // The save dialog's answer in this test keeps its ".txt" name; the content is a workbook.
    const SheetContents sheet = ReadSheet(out.file(QStringLiteral("contacts.txt")));
    ASSERT_TRUE(sheet.read) << sheet.error.toStdString();
    EXPECT_EQ(sheet.cells.value(QStringLiteral("A1")).value, QStringLiteral("Name"));
    EXPECT_EQ(sheet.cells.value(QStringLiteral("B1")).value, QStringLiteral("Notes"));
    // Sorted by place: Gent before New York.
    QStringList names;
    // Collects the first column below the header row.
    for (int row = 1; row < sheet.lastRow; ++row)
        names.append(sheet.cells.value(CellName(row, 0)).value);
    EXPECT_LT(names.indexOf(QStringLiteral("Jones")), names.indexOf(QStringLiteral("Smith"))) << names.join(u',').toStdString();
    dialog.reset();

    // Reopened, the spreadsheet format and the checked fields in their order come back.
    dialog = Open();
    EXPECT_TRUE(Child<QRadioButton>(*dialog, "rbXlsx")->isChecked());
    EXPECT_EQ(Checked(*dialog), QStringList({QStringLiteral("Name"), QStringLiteral("Notes")}));
}

} // namespace
