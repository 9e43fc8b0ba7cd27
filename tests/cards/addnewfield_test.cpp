/*
 * Tests the dialog that adds a new field: when OK is enabled, which type choices it offers for a
 * kind, how the size box follows the chosen type, that a refused name keeps it open, that it works
 * from the keyboard and in size-change mode. The fixture points the program folder at a temporary
 * folder and routes every message into a list through the message hook, answering with a default
 * MessageAnswer. A last test loads the image strip used for the type icons, and a missing or
 * unreadable file.
 */
#include "cards/windows/addnewfield.h"
#include "cards/imagelist.h"
#include "data/fielddefs.h"
#include "data/fieldkinds.h"
#include "foundation/widgets/bledit.h"
#include "foundation/homefolder.h"
#include "foundation/widgets/msgdlg.h"

#include "common/testfolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

// Rows differ between kinds, so tests select a type by its code, kept in Qt::UserRole + 1 of each
// item; -1 means the code is not offered.
int RowOfCode(const TdlAddNewField& dialog, int code)
{
    for (int i = 0; i < dialog.TypeList()->count(); ++i)
        if (dialog.TypeList()->item(i)->data(Qt::UserRole + 1).toInt() == code)
            return i;
    return -1;
}

} // namespace

class AddNewFieldDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The program folder is set before any dialog is built, so files the dialog writes go into
        // the temporary folder.
        SetProgramFolder(tmp.path());   // screen.ini goes here, not in the user's home
        SetMessageHook([this](const MessageRequest& request) {
            messages.append(request.text);
            return MessageAnswer{};
        });
    }
    // Both settings are undone so no hook or folder leaks into later tests.
    void TearDown() override
    {
        SetMessageHook(nullptr);
        SetProgramFolder(QString());
    }

    TestFolder tmp;
    QStringList messages;
};

TEST_F(AddNewFieldDialog, OkNeedsANameAndAType)
{
    TdlAddNewField dialog(2);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Nieuw veld"));
    EXPECT_EQ(dialog.NameEdit()->toolTip(), QStringLiteral("Naam voor een nieuw veld"));
    // OK needs a name that is not empty after trimming and a chosen type, and is re-checked on
    // every change of either.
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    QTest::keyClicks(dialog.NameEdit(), QStringLiteral("REGIO"));
    EXPECT_FALSE(dialog.OkButton()->isEnabled());   // no type yet
    dialog.TypeList()->setCurrentRow(RowOfCode(dialog, 24));
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    dialog.NameEdit()->setText(QStringLiteral("   "));
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    dialog.NameEdit()->setText(QStringLiteral("  REGIO "));
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    // FieldName returns the trimmed name.
    EXPECT_EQ(dialog.FieldName(), QStringLiteral("REGIO"));
    EXPECT_EQ(dialog.Code(), 24);
}

TEST_F(AddNewFieldDialog, ChoicesInOrderAndTheProductOnesOnlyForProducts)
{
    TdlAddNewField contacts(2);
    TdlAddNewField products(8);
    // Kind 2 offers 20 types and kind 8 offers 22; the two extra product types come last, and
    // codes 10 and 41 are missing from the contacts list.
    ASSERT_EQ(contacts.TypeList()->count(), 20);
    ASSERT_EQ(products.TypeList()->count(), 22);
    EXPECT_EQ(contacts.TypeList()->item(0)->text(), QStringLiteral("Tekst"));
    EXPECT_EQ(contacts.TypeList()->item(3)->text(), QStringLiteral("Ja/Nee"));
    EXPECT_EQ(contacts.TypeList()->item(19)->text(), QStringLiteral("Externe afbeelding"));
    EXPECT_EQ(RowOfCode(contacts, 10), -1);
    EXPECT_EQ(RowOfCode(contacts, 41), -1);
    EXPECT_EQ(products.TypeList()->item(20)->text(), QStringLiteral("Productprijs"));
    EXPECT_EQ(products.TypeList()->item(21)->text(), QStringLiteral("Productomschrijving"));
}

TEST_F(AddNewFieldDialog, SizeBoxFollowsTheType)
{
    struct Case
    {
        int code;
        bool enabled;
        int shown;   // 0: whatever it showed before
    };
    // Codes 20 to 22 disable the box yet still set it to 20.
    const Case cases[] = {
        {6, true, 30},   {7, false, 0},  {8, false, 0},  {9, false, 0},   {10, false, 0}, {11, false, 0},
        {12, false, 0},  {13, false, 0}, {14, true, 20}, {15, true, 20},  {16, true, 20}, {17, true, 50},
        {18, true, 50},  {19, false, 0}, {20, false, 20}, {21, false, 20}, {22, false, 20}, {23, false, 0},
        {24, true, 30},  {25, true, 30}, {37, true, 150}, {41, true, 255},
    };
    TdlAddNewField dialog(8);
    dialog.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Each case first enables the box and sets 99, so a value still at 99 shows the type left
        // the size alone, which the table marks with 0.
        dialog.SizeBox()->setEnabled(true);
        dialog.SizeBox()->setValue(99);
        dialog.TypeList()->setCurrentRow(RowOfCode(dialog, c.code));
        EXPECT_EQ(dialog.SizeBox()->isEnabled(), c.enabled);
        EXPECT_EQ(dialog.SizeBox()->value(), c.shown ? c.shown : 99);
    }
    dialog.SizeBox()->setEnabled(true);
    // The box is limited to 1 through 255, so 0 becomes 1 and 300 becomes 255.
    dialog.SizeBox()->setValue(0);
    EXPECT_EQ(dialog.SizeBox()->value(), 1);
    dialog.SizeBox()->setValue(300);
    EXPECT_EQ(dialog.SizeBox()->value(), 255);
}

TEST_F(AddNewFieldDialog, RefusedNameKeepsTheDialogOpen)
{
    TdlAddNewField dialog(2);
    const QStringList existing{QStringLiteral("nummer"), QStringLiteral("Name")};
    const QStringList reserved{QStringLiteral("SELECT")};
    int checks = 0;
    // The hook runs on each OK with the name and kind; returning false keeps the dialog open. NAME
    // clashes with Name, select with SELECT, and a'b holds an apostrophe, giving three messages in
    // that order.
    dialog.nameCheck = [&](const QString& name, int kind) {
        ++checks;
        const NewNameProblem problem = CheckNewColumnName(name, kind, existing, reserved);
        ShowNameProblem(problem, name);
        return problem == NewNameProblem::None;
    };
    dialog.show();
    dialog.TypeList()->setCurrentRow(0);
    for (const QString& name : {QStringLiteral("NAME"), QStringLiteral("select"), QStringLiteral("a'b")}) {
        dialog.NameEdit()->setText(name);
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible()) << name.toStdString();
    }
    EXPECT_EQ(checks, 3);
    EXPECT_EQ(messages, (QStringList{"Naam bestaat al!", "<select> mag niet gebruikt worden als veldnaam",
                                     "<a'b> mag niet gebruikt worden als veldnaam"}));
    dialog.NameEdit()->setText(QStringLiteral("REGIO"));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    // A name the hook accepts closes the dialog as accepted.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(AddNewFieldDialog, KeyboardOnly)
{
    TdlAddNewField dialog(2);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.NameEdit()->setFocus();
    QTest::keyClicks(dialog.NameEdit(), QStringLiteral("WEBSITE2"));
    // Return in the name edit only moves focus on, so the dialog stays open until Return in the
    // type list.
    QTest::keyClick(dialog.NameEdit(), Qt::Key_Return);   // Enter moves on, like Tab
    ASSERT_TRUE(dialog.TypeList()->hasFocus());
    QTest::keyClick(dialog.TypeList(), Qt::Key_Home);
    EXPECT_EQ(dialog.Code(), 6);
    // Thirteen steps down from the first row reach code 18, which presets the size to 50.
    for (int i = 0; i < 13; ++i)
        QTest::keyClick(dialog.TypeList(), Qt::Key_Down);
    EXPECT_EQ(dialog.Code(), 18);
    EXPECT_EQ(dialog.SizeBox()->value(), 50);
    QTest::keyClick(dialog.TypeList(), Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.FieldName(), QStringLiteral("WEBSITE2"));

    TdlAddNewField cancelled(2);
    cancelled.show();
    // Escape rejects the dialog.
    QTest::keyClick(&cancelled, Qt::Key_Escape);
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
}

TEST_F(AddNewFieldDialog, SizeChangeModeClosesAtOnce)
{
    TdlAddNewField dialog(2);
    bool checked = false;
    dialog.nameCheck = [&](const QString&, int) {
        checked = true;
        return false;
    };
    // Size-change mode fixes the name, disables its edit, selects row 0 and presets the size; OK
    // then accepts without calling the name check.
    dialog.SetSizeChangeMode(QStringLiteral("Naam"), 50);
    dialog.show();
    EXPECT_FALSE(dialog.NameEdit()->isEnabled());
    EXPECT_EQ(dialog.NameEdit()->text(), QStringLiteral("Naam"));
    EXPECT_EQ(dialog.TypeList()->currentRow(), 0);
    EXPECT_EQ(dialog.SizeBox()->value(), 50);
    EXPECT_TRUE(dialog.SizeBox()->isEnabled());
    dialog.SizeBox()->setValue(20);
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_FALSE(checked);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.FieldSize(), 20);
}

TEST(ImageList, CellsOfTheRenderedStripAndNoneWithoutAFile)
{
    // The strip is cut into 16-pixel cells, one icon per cell; more than 41 cells must come out.
    const QList<QIcon> icons = LoadImageList(QStringLiteral(QUILLON_BINARY_DIR "/share/quillon/bmp/ILsmall.bmp"), 16);
    ASSERT_GT(icons.size(), 41);
    EXPECT_FALSE(icons.at(41).isNull());
    const QImage cell = icons.at(6).pixmap(16, 16).toImage();
    EXPECT_EQ(cell.size(), QSize(16, 16));
    // The corner pixel of cell 6 must be fully transparent.
    EXPECT_EQ(qAlpha(cell.pixel(0, 0)), 0);   // magenta turned transparent
    EXPECT_TRUE(LoadImageList(QStringLiteral("/nonexistent/ILsmall.bmp"), 16).isEmpty());
    TestFolder tmp;
    tmp.write(QStringLiteral("bad.bmp"), "not a picture");
    // A file that is not a picture gives an empty list, as a missing one does.
    EXPECT_TRUE(LoadImageList(tmp.file(QStringLiteral("bad.bmp")), 16).isEmpty());
}
