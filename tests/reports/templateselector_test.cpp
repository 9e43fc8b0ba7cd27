/*
 * Drives the template selector dialog through its modal loop. The fixture builds a program folder
 * with indexed report and label templates, e-mail templates, and a picture beside one report. It
 * routes message boxes, the selector context and printer presence through hooks it owns. Choose
 * opens ChooseTemplate and runs a callback on the modal dialog, using keys, clicks or direct
 * calls. Each test then checks the returned name, the messages shown, the settings written and the
 * files left on disk.
 */
#include "reports/windows/templateselector.h"

#include "common/testfolder.h"
#include "../foundation/dialogdriver.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/settingsfile.h"
#include "foundation/textfile.h"
#include "foundation/textutil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include <optional>

namespace {

class TemplateSelectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Templates, index files and e-mails are then resolved under the fixture's temporary
        // folder.
        SetProgramFolder(home.path());
        // Records each message text and answers with the fixture's answer, which tests change
        // before opening the dialog.
        SetMessageHook([this](const MessageRequest& request) {
            messages << request.text;
            MessageAnswer reply;
            reply.result = answer;
            return reply;
        });
        // "Klanten\\Januari" is a template in a Klanten subfolder; the folder shows as a tree
        // node.
        Index(QStringLiteral("reports/reports.dat"),
              {QStringLiteral("Klanten\\Januari||1||||"), QStringLiteral("Overzicht||1||||")});
        Index(QStringLiteral("labels/labels.dat"), {QStringLiteral("Etiket 3x2||1||3|2|")});
        // The contents are a placeholder; these tests only check names, paths and moves.
        for (const char* file : {"reports/Klanten/Januari.rep", "reports/Overzicht.rep", "labels/Etiket 3x2.lab"})
            home.write(QString::fromLatin1(file), "x");
        // Saved beside Overzicht.rep with the same base name; TheSortPanelAndThePicture expects
        // the picture panel to show it at 40 × 30, and the move test expects it to follow the
        // template.
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(home.file(QStringLiteral("reports/Overzicht.bmp"))));
        // First line SUBJECT, then the body; the memo previews only the body. E-mails get no index
        // file here and are still listed.
        home.write(QStringLiteral("emails/Klanten/Januari.ema"), "SUBJECT Nieuwjaar\r\nBeste %%Name%%\r\n");
        home.write(QStringLiteral("emails/Welkom.ema"), "SUBJECT Welkom\r\nWelkom bij ons\r\n");
        // Returns the fixture's context at call time, so tests may change context before calling
        // Choose.
        SetTemplateSelectorContext([this](int, int) { return context; });
        context.adminIni = home.file(QStringLiteral("admin.ini"));
        SetPrinterPresence([this] { return printer; });
    }
    void TearDown() override
    {
        // Hooks capture the fixture, which is destroyed after each test, so all of them are
        // cleared here.
        for (int kind : {1, 2, 4})
            SetTemplateAction(kind, nullptr);
        SetTemplateSelectorContext(nullptr);
        SetPrinterPresence(nullptr);
        SetMessageHook(nullptr);
        SetProgramFolder(QString());
    }

    // Writes records shifted with ShiftText, the form UnshiftText reverses. mkpath creates the
    // subfolder, because the save would fail without it.
    void Index(const QString& file, const QStringList& records)
    {
        QStringList lines;
        for (const QString& record : records)
            lines << ShiftText(record);
        QDir().mkpath(QFileInfo(home.file(file)).path());
        ASSERT_TRUE(SaveTextLines(home.file(file), lines));
    }

    // Opens the selector and lets the action work on it; the name chosen, nullopt when cancelled.
    std::optional<QString> Choose(int kind, int list, bool execute, std::function<void(TTemplateSelector*)> action)
    {
        // The watchdog guards against a modal loop that is never closed; the WhenModal handler
        // runs action once the selector is modal.
        ModalWatchdog watchdog;
        WhenModal([action](QWidget* modal) {
            auto* dialog = qobject_cast<TTemplateSelector*>(modal);
            // ASSERT inside the lambda returns only from the lambda; the dialog then stays open
            // for the watchdog.
            ASSERT_TRUE(dialog);
            action(dialog);
        });
        // Preset, so a cancelled choice is seen to clear the name rather than leave it untouched.
        QString name = QStringLiteral("not touched");
        if (!ChooseTemplate(kind, list, execute, &name)) {
            EXPECT_TRUE(name.isEmpty());
            return std::nullopt;
        }
        return name;
    }

    static void Key(TTemplateSelector* dialog, Qt::Key key)
    {
        // Focus first, so the tree handles the key as a user's keypress would.
        dialog->Tree()->setFocus();
        QTest::keyClick(dialog->Tree(), key);
    }

    TestFolder home;
    TemplateSelectorContext context;
    QStringList messages;
    // With AskFirst a delete goes ahead; see DeleteAsksFirst.
    int answer = AskFirst;
    bool printer = true;
};

} // namespace

TEST_F(TemplateSelectorTest, ArrowKeysEnterAndEscape)
{
    // Down walks the tree top to bottom; Enter on a folder does nothing, on a template takes it.
    QStringList seen;
    // Kind 4 lists e-mails; the direct-mail button is shown and the print button hidden.
    const auto chosen = Choose(4, 0, false, [&seen](TTemplateSelector* dialog) {
        EXPECT_EQ(dialog->Tree()->topLevelItem(0)->text(0), QStringLiteral("E-MAILS"));
        EXPECT_TRUE(dialog->MailDirectButton()->isVisible());
        EXPECT_FALSE(dialog->PrintButton()->isVisible());
        dialog->Tree()->setCurrentItem(dialog->Tree()->topLevelItem(0));
        seen << dialog->Tree()->currentItem()->text(0);
        Key(dialog, Qt::Key_Down);
        seen << dialog->Tree()->currentItem()->text(0);
        // Return on a folder node leaves the dialog open.
        Key(dialog, Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible());
        Key(dialog, Qt::Key_Down);
        seen << dialog->Tree()->currentItem()->text(0);
        // The e-mail template's body is its preview.
        EXPECT_EQ(dialog->Memo()->toPlainText(), QStringLiteral("Beste %%Name%%"));
        Key(dialog, Qt::Key_Return);
    });
    // Folder nodes show uppercase with a leading backslash, while template nodes keep their case.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("E-MAILS"), QStringLiteral("\\KLANTEN"), QStringLiteral("Januari")}));
    // The returned name is the template's path below the e-mail folder, with its extension.
    EXPECT_EQ(chosen, QStringLiteral("\\KLANTEN\\Januari.ema"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    // The choice is remembered in admin.ini under this key, which the next open reads.
    EXPECT_EQ(ReadSetting(context.adminIni, QStringLiteral("DEFSJAB4000")), QStringLiteral("2"));

    // The next time the remembered node is selected again; Esc cancels with an empty name.
    QString selected;
    // Esc must return nullopt, and Choose checks the name was cleared.
    EXPECT_EQ(Choose(4, 0, false, [&selected](TTemplateSelector* dialog) {
        selected = dialog->SelectedName();
        Key(dialog, Qt::Key_Escape);
    }), std::nullopt);
    EXPECT_EQ(selected, QStringLiteral("\\KLANTEN\\Januari"));
}

TEST_F(TemplateSelectorTest, ButtonsOnAFolderTellWhatIsMissing)
{
    const auto chosen = Choose(1, 1, true, [](TTemplateSelector* dialog) {
        dialog->Tree()->setCurrentItem(dialog->Tree()->topLevelItem(0)->child(0));
        // The first child of the reports root is the Klanten folder from the index.
        ASSERT_EQ(dialog->Tree()->currentItem()->text(0), QStringLiteral("Klanten"));
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        QTest::mouseClick(dialog->PrintButton(), Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible());
        QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    });
    EXPECT_EQ(chosen, std::nullopt);
    // One message per click, in click order: OK without a template, then print without a
    // selection.
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Er is geen sjabloon geselecteerd!"), QStringLiteral("Er is niets geselecteerd!")}));
}

TEST_F(TemplateSelectorTest, DeleteAsksFirst)
{
    // AskSecond runs first and keeps the file; AskFirst then deletes it, so the file exists for
    // both rounds.
    for (const int reply : {AskSecond, AskFirst}) {
        answer = reply;
        messages.clear();
        Choose(4, 0, false, [](TTemplateSelector* dialog) {
            ASSERT_TRUE(dialog->SelectTemplate(QStringLiteral("\\KLANTEN\\Januari")));
            Key(dialog, Qt::Key_Delete);
            dialog->reject();
        });
        // The confirmation names the template's full path.
        EXPECT_EQ(messages, QStringList{QStringLiteral("Bent u zeker dat u <\\KLANTEN\\Januari> wil verwijderen?")});
        EXPECT_EQ(QFileInfo::exists(home.file(QStringLiteral("emails/Klanten/Januari.ema"))), reply == AskSecond);
    }
    // The node went with the file.
    Choose(4, 0, false, [](TTemplateSelector* dialog) {
        // After the deletion the tree no longer has the node, while other templates remain
        // selectable.
        EXPECT_FALSE(dialog->SelectTemplate(QStringLiteral("\\KLANTEN\\Januari")));
        EXPECT_TRUE(dialog->SelectTemplate(QStringLiteral("Welkom")));
        dialog->reject();
    });
}

TEST_F(TemplateSelectorTest, TheLabelGridGivesStartPositionAndCopies)
{
    std::optional<TemplateChoice> printed;
    // Kind 2 label prints report their choice here instead of printing.
    SetTemplateAction(2, [&printed](const TemplateChoice& choice) { printed = choice; });
    for (const bool hasPrinter : {false, true}) {
        printer = hasPrinter;
        messages.clear();
        // Label templates are kind 2, in list 1 with execution, so the print button and label grid
        // are shown.
        Choose(2, 1, true, [](TTemplateSelector* dialog) {
            ASSERT_TRUE(dialog->SelectTemplate(QStringLiteral("Etiket 3x2")));
            // The spin box limits come from the index record's 3|2 fields.
            EXPECT_EQ(dialog->RowBox()->maximum(), 3);
            EXPECT_EQ(dialog->ColumnBox()->maximum(), 2);
            TLabelGrid* grid = dialog->LabelGrid();
            // Clicking cell (2, 2) sets the start position, and both spin boxes follow it.
            QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(2, 2).center());
            EXPECT_EQ(dialog->RowBox()->value(), 2);
            EXPECT_EQ(dialog->ColumnBox()->value(), 2);
            EXPECT_TRUE(grid->IsBlank(3, 1));
            EXPECT_TRUE(grid->IsBlank(1, 2));
            EXPECT_FALSE(grid->IsBlank(2, 2));
            // Cells before the start position are blank and painted grey; cells from it onwards
            // stay white.
            EXPECT_EQ(grid->grab().toImage().pixelColor(grid->CellRect(3, 1).center()), QColor(0x808080));
            EXPECT_EQ(grid->grab().toImage().pixelColor(grid->CellRect(3, 2).center()), QColor(Qt::white));
            dialog->CopiesBox()->setValue(2);
            // Without a printer, Print shows one message and leaves the dialog open, and OK then
            // asks for a preview instead.
            QTest::mouseClick(dialog->PrintButton(), Qt::LeftButton);
            // Without a printer the dialog stays; a preview needs none.
            if (dialog->isVisible())
                QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        });
        ASSERT_TRUE(printed.has_value());
        EXPECT_EQ(printed->name, QStringLiteral("Etiket 3x2"));
        // The start position clicked above leaves 4 blank labels before the first printed one.
        EXPECT_EQ(printed->blankLabels, 4);
        EXPECT_EQ(printed->copies, 2);
        EXPECT_EQ(printed->preview, !hasPrinter);
        EXPECT_EQ(messages.size(), hasPrinter ? 0 : 1);
    }
}

TEST_F(TemplateSelectorTest, TheSortPanelAndThePicture)
{
    // Pairs of shown name and column; sortColumn preselects the pair whose column matches, so
    // "Plaats" is current.
    context.sortFields = {{QStringLiteral("Naam"), QStringLiteral("ComName")}, {QStringLiteral("Plaats"), QStringLiteral("Place")}};
    context.sortColumn = QStringLiteral("Place");
    std::optional<TemplateChoice> printed;
    SetTemplateAction(1, [&printed](const TemplateChoice& choice) { printed = choice; });
    Choose(1, 1, true, [](TTemplateSelector* dialog) {
        ASSERT_TRUE(dialog->SortList()->isVisible());
        EXPECT_EQ(dialog->SortList()->currentItem()->text(), QStringLiteral("Plaats"));
        dialog->SortList()->setCurrentRow(0);
        ASSERT_TRUE(dialog->SelectTemplate(QStringLiteral("Overzicht")));
        EXPECT_EQ(dialog->Picture()->pixmap().size(), QSize(40, 30));
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(printed.has_value());
    // Choosing row 0 hands the action the column of "Naam".
    EXPECT_EQ(printed->sortColumn, QStringLiteral("ComName"));
    // OK rather than print means a preview.
    EXPECT_TRUE(printed->preview);
    // E-mail has no sort panel; without its action the choice is "not available".
    Choose(4, 0, true, [](TTemplateSelector* dialog) {
        EXPECT_FALSE(dialog->SortList()->isVisible());
        ASSERT_TRUE(dialog->SelectTemplate(QStringLiteral("Welkom")));
        QTest::mouseClick(dialog->MailDirectButton(), Qt::LeftButton);
    });
    // Only the missing e-mail action produced a message.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Deze functie is nog niet beschikbaar.")});
}

TEST_F(TemplateSelectorTest, DroppingOnAFolderMovesTheTemplate)
{
    Choose(1, 1, false, [](TTemplateSelector* dialog) {
        QTreeWidget* tree = dialog->Tree();
        ASSERT_TRUE(dialog->SelectTemplate(QStringLiteral("Overzicht")));
        QTreeWidgetItem* folder = tree->topLevelItem(0)->child(0);
        ASSERT_EQ(folder->text(0), QStringLiteral("Klanten"));
        // What a drop on the folder does (a synthetic drop never reaches the view offscreen).
        EXPECT_FALSE(dialog->MoveSelectedTo(tree->topLevelItem(0)));
        EXPECT_TRUE(dialog->MoveSelectedTo(folder));
        EXPECT_EQ(dialog->SelectedName(), QStringLiteral("Klanten\\Overzicht"));
        // Klanten now holds Januari and Overzicht.
        EXPECT_EQ(tree->topLevelItem(0)->child(0)->childCount(), 2);
        // Its own parent is no target.
        EXPECT_FALSE(dialog->MoveSelectedTo(tree->topLevelItem(0)->child(0)));
        dialog->reject();
    });
    // The files move on disk, and the picture goes with its template.
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("reports/Klanten/Overzicht.rep"))));
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("reports/Klanten/Overzicht.bmp"))));
}

TEST_F(TemplateSelectorTest, ImportingShowsTheNewTemplateSelected)
{
    TestFolder source;
    source.write(QStringLiteral("Maart.ema"), "SUBJECT Maart\r\nLentepromotie\r\n");
    const auto chosen = Choose(4, 0, false, [&source](TTemplateSelector* dialog) {
        // The popup menu has two actions, Importeren and Verwijderen.
        EXPECT_EQ(dialog->PopupMenu()->actions().size(), 2); // "Importeren", "Verwijderen"
        // Copies the file into the e-mail folder, adds its node, selects it and previews its body
        // without the SUBJECT line.
        dialog->ImportFiles({source.file(QStringLiteral("Maart.ema"))});
        EXPECT_EQ(dialog->SelectedName(), QStringLiteral("Maart"));
        EXPECT_EQ(dialog->Memo()->toPlainText(), QStringLiteral("Lentepromotie"));
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    // The imported template sits at the top of the e-mail folder, so its name has no folder part.
    EXPECT_EQ(chosen, QStringLiteral("Maart.ema"));
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("emails/Maart.ema"))));
}
