/*
 * Drives the report designer window as a user would, through menu actions, mouse and key events on
 * the canvas, and the modal dialogs, over a test administration of three contacts. A message hook
 * answers every question: it records the text, answers name questions with typedName and other
 * questions with askAnswer. The chooseTemplate callback hands back chosen. Results are checked as
 * templates, as index records and files in the program folder, and by printing to a PDF and
 * reading its text. Undo steps, the modified flag and the enabled state of Opslaan are checked
 * after the commands.
 */
#include "reports/windows/designcanvas.h"
#include "reports/windows/designsettings.h"
#include "reports/windows/printcommands.h"
#include "reports/windows/newrapexpert.h"
#include "reports/windows/reportdesigner.h"

#include "reports/designstore.h"
#include "reports/printpipeline.h"
#include "reports/templatestore.h"

#include "data/administration.h"
#include "data/dm.h"
#include "data/engine/table.h"
#include "foundation/askchoice.h"
#include "foundation/homefolder.h"
#include "foundation/records.h"
#include "foundation/messages.h"
#include "foundation/textfile.h"
#include "foundation/textutil.h"
#include "reportfixtures.h"
#include "store_fixture.h"
#include "../foundation/dialogdriver.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPrinter>
#include <QScopeGuard>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The designer over an administration of three contacts, the questions answered by the test.
class ReportDesignerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // For a question that asks text, the hook keeps the offered choices and answers AskFirst
        // with typedName. For any other it returns askAnswer and no text.
        SetMessageHook([this](const MessageRequest& request) {
            messages << request.text;
            if (request.asksText)
                offered = OfferedChoices(request);
            MessageAnswer answer;
            answer.result = request.asksText ? AskFirst : askAnswer;
            answer.text = request.asksText ? typedName : QString();
            return answer;
        });
        fixture.MakeAdministration();
        // Three contacts, numbered 1001 to 1003, for the print tests to find by name.
        fixture.Exec(QStringLiteral("INSERT INTO Adressen (nummer, ComName) VALUES (1001, 'Janssens'), (1002, 'Verbruggen'), "
                                    "(1003, 'Maes')"));
        // The administration opens on the fixture's folder through dm, and the contacts table must
        // be active before the designer builds its field menus.
        administration = std::make_unique<TAdministration>(fixture.folder(), QStringLiteral("Test"), &dm);
        ASSERT_EQ(administration->Status(), asOpen);
        if (!dm.tabContacts->Active()) {
            ASSERT_TRUE(dm.tabContacts->Open());
        }
        // Saved designs go to the reports folder under the program folder.
        QDir().mkpath(ProgramFolder() + QStringLiteral("reports"));
        TReportDesignerSetup setup;
        setup.dm = &dm;
        // Open asks this callback for the template name, so the tests set chosen before calling
        // it.
        setup.chooseTemplate = [this](int, int) { return chosen; };
        designer = std::make_unique<TReportDesignerForm>(setup);
        designer->resize(1100, 700);
        designer->show();
        // Shortcuts reach the active window only.
        designer->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(designer.get()));
        designer->ShowDesigner();
        Canvas()->SetZoom(1.0); // one unit a pixel

    }
    void TearDown() override
    {
        // The designer is destroyed before the administration, and the hook is cleared last.
        designer.reset();
        administration.reset();
        SetMessageHook(nullptr);
    }

    // Finds a field menu action by the field text kept in its data, not by its caption. Returns
    // nullptr when the menu has no such field.
    QAction* FieldAction(const QString& text)
    {
        for (QAction* action : designer->popupQueryFields()->findChildren<QAction*>()) {
            if (action->data().toString() == text)
                return action;
        }
        return nullptr;
    }
    TDesignCanvas* Canvas() { return designer->Canvas(); }
    // Clicks at a point given in units within a slot's band, which the canvas maps to widget
    // pixels.
    void ClickAt(int slot, QPoint units, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(Canvas(), Qt::LeftButton, modifiers, Canvas()->UnitsToWidget(slot, units));
    }
    // The first element of the band in slot 0, which is the detail band while nothing else is
    // added.
    const ReportElement& Only()
    {
        return BandAt(designer->Design()->Template(), designer->Design()->Slots().at(0)).elements.first();
    }

    StoreFixture fixture;
    Tdm dm;
    std::unique_ptr<TAdministration> administration;
    std::unique_ptr<TReportDesignerForm> designer;
    QStringList messages;
    int askAnswer = AskFirst;
    QString typedName;
    QStringList offered; // by the last name question
    QString chosen;
};

} // namespace

TEST_F(ReportDesignerTest, AFieldPlacedMovedUndoneSavedAndReopenedWhole)
{
    // The field menu of list 1 offers the profile and the contact columns.
    ASSERT_TRUE(FieldAction(QStringLiteral("Profielen.company")));
    QAction* name = FieldAction(QStringLiteral("ComName"));
    ASSERT_TRUE(name);
    EXPECT_FALSE(FieldAction(QStringLiteral("LISTS"))); // internal
    // Triggering a field arms the canvas, and the next click places the field.
    name->trigger();
    ASSERT_TRUE(Canvas()->IsArmed());
    // A click at (41, 3) snaps to (40, 4), and a new field is 120 by 16.
    ClickAt(0, QPoint(41, 3));
    ASSERT_EQ(designer->Design()->Template().bands.first().elements.size(), 1);
    EXPECT_EQ(Only().kind, ElementKind::Field);
    EXPECT_EQ(Only().text, QStringLiteral("ComName"));
    EXPECT_EQ(Only().rect, QRect(40, 4, 120, 16));
    EXPECT_EQ(Canvas()->Selection().size(), 1);

    // Arrow keys move by a grid step, with Shift they size, with Ctrl by one unit.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(Canvas(), Qt::Key_Right);
    // Three Right presses of 4 take x from 40 to 52. Ctrl+Left takes 1 off, giving 51. Shift+Right
    // widens by 4, to 124.
    QTest::keyClick(Canvas(), Qt::Key_Left, Qt::ControlModifier);
    QTest::keyClick(Canvas(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(Only().rect, QRect(51, 4, 124, 16));
    // Two undos take back the widening and then the one-unit step, leaving x at 52. The redo
    // brings back the step, to 51.
    QTest::keyClick(Canvas(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(Canvas(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Only().rect, QRect(52, 4, 120, 16));
    QTest::keyClick(Canvas(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Only().rect, QRect(51, 4, 120, 16));

    // The property panel: bold and a caption, each one step.
    const int steps = designer->Design()->UndoStack()->index();
    designer->PropertyPanel()->findChild<QCheckBox*>(QStringLiteral("cbBold"))->setChecked(true);
    EXPECT_TRUE(Only().font.bold);
    EXPECT_EQ(designer->Design()->UndoStack()->index(), steps + 1);

    // "Opslaan" of a new design is "Opslaan als".
    EXPECT_FALSE(designer->Action(QStringLiteral("actOpslaan"))->isEnabled());
    typedName = QStringLiteral("Namenlijst");
    // The hook answers the question "Naam voor lijst:" with Namenlijst.
    designer->Action(QStringLiteral("actOpslaanAls"))->trigger();
    EXPECT_TRUE(messages.contains(QStringLiteral("Naam voor lijst:")));
    EXPECT_FALSE(designer->Design()->IsModified());
    EXPECT_EQ(designer->Target().name, QStringLiteral("Namenlijst"));
    EXPECT_EQ(IndexRecordOf(1, QStringLiteral("Namenlijst")), QStringLiteral("Namenlijst||1||||"));
    const ReportTemplate saved = designer->Design()->Template();

    designer->ShowDesigner();
    chosen = QStringLiteral("Namenlijst");
    // Open(1, 1) loads the name from chooseTemplate. A design opened from a file can be saved in
    // place, so Opslaan is on.
    ASSERT_TRUE(designer->Open(1, 1));
    EXPECT_EQ(designer->Design()->Template(), saved);
    EXPECT_TRUE(designer->Action(QStringLiteral("actOpslaan"))->isEnabled());
    EXPECT_FALSE(designer->Design()->IsModified());

    // What was designed prints the contacts' names.
    PrintRequest request;
    request.templateName = QStringLiteral("Namenlijst");
    request.scope.allRecords = true;
    const QString pdf = fixture.folder() + QStringLiteral("namen.pdf");
    PrintEnvironment environment;
    environment.printPages = PdfPrintPages(pdf);
    // Prints every contact with the saved template into a PDF, whose text must hold all three
    // names.
    ASSERT_EQ(PrintWithTemplate(dm, request, environment), PrintOutcome::Printed);
    const QString text = PdfText(pdf);
    for (const char* contact : {"Janssens", "Verbruggen", "Maes"})
        EXPECT_TRUE(text.contains(QLatin1String(contact))) << text.toStdString();
}

TEST_F(ReportDesignerTest, MouseMovesResizesAndSelectsMany)
{
    FieldAction(QStringLiteral("ComName"))->trigger();
    // Two fields are placed, ComName at x 0 and Profielen.company at x 200.
    ClickAt(0, QPoint(0, 0));
    FieldAction(QStringLiteral("Profielen.company"))->trigger();
    ClickAt(0, QPoint(200, 0));
    ASSERT_EQ(designer->Design()->Template().bands.first().elements.size(), 2);
    // Ctrl adds to the selection; dragging one moves both, the grabbed one onto the grid.
    ClickAt(0, QPoint(10, 4));
    ClickAt(0, QPoint(210, 4), Qt::ControlModifier);
    ASSERT_EQ(Canvas()->Selection().size(), 2);
    const QPoint from = Canvas()->UnitsToWidget(0, QPoint(10, 4));
    QTest::mousePress(Canvas(), Qt::LeftButton, {}, from);
    QTest::mouseMove(Canvas(), from + QPoint(21, 3));
    QTest::mouseRelease(Canvas(), Qt::LeftButton, {}, from + QPoint(21, 3));
    const ReportBand band = designer->Design()->Template().bands.first();
    const double zoom = Canvas()->Zoom();
    // 21 pixels right become round(21 / zoom) units, snapped to the grid. At zoom 1 that is 20,
    // and the second field moves by the same amount.
    const int dx = SnapToGrid(int(std::lround(21 / zoom)), 4);
    EXPECT_EQ(band.elements.at(0).rect.topLeft(), QPoint(dx, 4));
    EXPECT_EQ(band.elements.at(1).rect.topLeft(), QPoint(200 + dx, 4));
    // Two placements and one move: moving both fields is a single step.
    EXPECT_EQ(designer->Design()->UndoStack()->count(), 3);
    // Dragged far below its band it snaps back into it.
    const QPoint grab = Canvas()->UnitsToWidget(0, QPoint(dx + 20, 8));
    ClickAt(0, QPoint(dx + 20, 8));
    QTest::mousePress(Canvas(), Qt::LeftButton, {}, grab);
    QTest::mouseMove(Canvas(), grab + QPoint(0, 400));
    QTest::mouseRelease(Canvas(), Qt::LeftButton, {}, grab + QPoint(0, 400));
    // Dragged 400 pixels down, the field comes back inside its band, with its bottom row at 23.
    EXPECT_EQ(designer->Design()->Template().bands.first().elements.at(0).rect.bottom(), 23);
    // The corner handle resizes.
    const QRect shown = Canvas()->ElementRectOnWidget(ElementRef{0, 0});
    QTest::mousePress(Canvas(), Qt::LeftButton, {}, shown.bottomRight());
    QTest::mouseMove(Canvas(), shown.bottomRight() + QPoint(40, 0));
    QTest::mouseRelease(Canvas(), Qt::LeftButton, {}, shown.bottomRight() + QPoint(40, 0));
    EXPECT_EQ(designer->Design()->Template().bands.first().elements.at(0).rect.width(),
              SnapToGrid(120 + int(std::lround(40 / zoom)), 4));
}

TEST_F(ReportDesignerTest, ChangesAreAskedAboutAndCancelKeepsThem)
{
    FieldAction(QStringLiteral("ComName"))->trigger();
    ClickAt(0, QPoint(0, 0));
    const ReportTemplate changed = designer->Design()->Template();
    // AskSecond says no to the unsaved-changes question, so neither closing nor New goes on.
    askAnswer = AskSecond;
    EXPECT_FALSE(designer->MayClose());
    EXPECT_FALSE(designer->New());
    EXPECT_TRUE(messages.contains(QStringLiteral("Lijst is niet bewaard. Alle wijzigingen zullen verloren gaan! Doorgaan?")));
    // A closed question counts as no as well and leaves the changes and the modified flag as they
    // were.
    askAnswer = AskClosed;
    EXPECT_FALSE(designer->MayClose());
    EXPECT_EQ(designer->Design()->Template(), changed);
    EXPECT_TRUE(designer->Design()->IsModified());
    askAnswer = AskFirst;
    EXPECT_TRUE(designer->MayClose());
}

TEST_F(ReportDesignerTest, BadNamesAndTakenNamesAreRefusedBeforeAnythingIsWritten)
{
    FieldAction(QStringLiteral("ComName"))->trigger();
    ClickAt(0, QPoint(0, 0));
    // Listed before the bad names, to show afterwards that no file was written for them.
    const QStringList before = QDir(ProgramFolder() + QStringLiteral("reports")).entryList(QDir::Files);
    for (const char* bad : {"../buiten", "map/lijst", "a|b"}) {
        typedName = QString::fromLatin1(bad);
        EXPECT_FALSE(designer->SaveAs()) << bad;
    }
    EXPECT_EQ(QDir(ProgramFolder() + QStringLiteral("reports")).entryList(QDir::Files), before);
    EXPECT_TRUE(designer->Design()->IsModified());

    typedName = QStringLiteral("Bestaand");
    ASSERT_TRUE(designer->SaveAs());
    designer->ShowDesigner();
    FieldAction(QStringLiteral("Profielen.company"))->trigger();
    ClickAt(0, QPoint(0, 0));
    // The design now differs from Bestaand, and the save is refused at the overwrite question.
    askAnswer = AskSecond; // not over the existing one
    EXPECT_FALSE(designer->SaveAs());
    // The file still holds the first design.
    EXPECT_EQ(LoadDesignedTemplate(1, QStringLiteral("Bestaand")).report.bands.first().elements.first().text,
              QStringLiteral("ComName"));
    askAnswer = AskFirst;
    EXPECT_TRUE(designer->SaveAs());
    EXPECT_EQ(LoadDesignedTemplate(1, QStringLiteral("Bestaand")).report.bands.first().elements.first().text,
              QStringLiteral("Profielen.company"));
}

TEST_F(ReportDesignerTest, OpslaanAlsOffersTheKindsIndexNamesAndAsksBeforeOverwriting)
{
    // The names in the index of a kind, read as field 1 of each record.
    const auto namesOf = [](int kind) {
        QStringList names;
        for (const QString& record : ReadTemplateIndex(kind))
            names << FieldOf(record, 1);
        return names;
    };
    for (const char* name : {"Eerste", "Tweede"}) {
        designer->ShowDesigner();
        FieldAction(QStringLiteral("ComName"))->trigger();
        ClickAt(0, QPoint(0, 0));
        typedName = QString::fromLatin1(name);
        ASSERT_TRUE(designer->SaveAs()) << name;
    }
    ASSERT_TRUE(namesOf(1).contains(QStringLiteral("Eerste")));
    ASSERT_TRUE(namesOf(1).contains(QStringLiteral("Tweede")));

    // A label's names are those of the labels' index, not the lists'.
    ReportTemplate label = designer->Design()->Template();
    label.labels.rows = 8;
    label.labels.columns = 3;
    for (const char* name : {"Adresetiket", "Klein etiket"}) {
        // Captured before each save, because the name question must have offered the labels' names
        // as they stood then.
        const QStringList labels = namesOf(2);
        // Kind 2 with no name begins an unsaved label design.
        designer->StartDesign(DesignTarget{2, QString(), 1, 8, 3}, label);
        typedName = QString::fromLatin1(name);
        ASSERT_TRUE(designer->SaveAs());
        EXPECT_EQ(offered, labels);
    }
    EXPECT_TRUE(offered.contains(QStringLiteral("Adresetiket")));
    EXPECT_FALSE(offered.contains(QStringLiteral("Eerste")));

    // A list picks an offered name: the lists' names, and the question before overwriting.
    designer->ShowDesigner();
    FieldAction(QStringLiteral("Profielen.company"))->trigger();
    ClickAt(0, QPoint(0, 0));
    // Eerste is in the lists' index. AskSecond refuses the overwrite, so the file keeps ComName.
    typedName = QStringLiteral("Eerste");
    messages.clear();
    askAnswer = AskSecond;
    EXPECT_FALSE(designer->SaveAs());
    EXPECT_EQ(offered, namesOf(1));
    EXPECT_FALSE(offered.contains(QStringLiteral("Adresetiket")));
    EXPECT_TRUE(messages.contains(QStringLiteral("Er bestaat al een lijst Eerste. Overschrijven?")))
        << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(LoadDesignedTemplate(1, QStringLiteral("Eerste")).report.bands.first().elements.first().text,
              QStringLiteral("ComName"));
    // Answered yes, the save overwrites Eerste.
    askAnswer = AskFirst;
    ASSERT_TRUE(designer->SaveAs());
    EXPECT_EQ(LoadDesignedTemplate(1, QStringLiteral("Eerste")).report.bands.first().elements.first().text,
              QStringLiteral("Profielen.company"));
}

TEST_F(ReportDesignerTest, TemplatesThatDoNotFitAreToldAbout)
{
    // A file that does not load opens nothing and names the file.
    FieldAction(QStringLiteral("ComName"))->trigger();
    ClickAt(0, QPoint(0, 0));
    typedName = QStringLiteral("Goed");
    ASSERT_TRUE(designer->SaveAs());
    const ReportTemplate good = designer->Design()->Template();
    // A band kind "?" that no reader knows, with an index record pointing at it.
    ASSERT_TRUE(SaveBytesAtomically(ProgramFolder() + QStringLiteral("reports/Kapot.rep"), "<quillon-report version=\"1\"><band kind=\"?\"/>"));
    ASSERT_TRUE(SaveIndexRecord(1, QStringLiteral("Kapot"), 1));
    // Loading fails, and the last message names the file. The design and target of Goed stay open.
    EXPECT_FALSE(designer->OpenTemplate(1, QStringLiteral("Kapot")));
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Kapot.rep"))) << messages.last().toStdString();
    EXPECT_EQ(designer->Design()->Template(), good);
    EXPECT_EQ(designer->Target().name, QStringLiteral("Goed"));

    // A field the administration lacks is left out and "Opslaan" stays off.
    ReportTemplate lost = good;
    // Bestaatniet is no column of the administration.
    lost.bands.first().elements.append(MakeElement(ElementKind::Field, QStringLiteral("Bestaatniet"), QRect(0, 0, 40, 16)));
    QString error;
    ASSERT_TRUE(SaveDesignedTemplate(DesignTarget{1, QStringLiteral("Oud"), 1}, lost, &error));
    // On opening, the unknown field is dropped, so the template equals Goed again. Opslaan stays
    // off, and the message begins with Sommige velden.
    ASSERT_TRUE(designer->OpenTemplate(1, QStringLiteral("Oud")));
    EXPECT_EQ(designer->Design()->Template(), good);
    EXPECT_FALSE(designer->Action(QStringLiteral("actOpslaan"))->isEnabled());
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Sommige velden"))) << messages.last().toStdString();
}

namespace {

// Clicks through the wizard: the style, contacts, the named fields, then to the end.
void RunWizard(TfrmNewRapExpert& wizard, const char* style, const QStringList& fields,
               const std::function<void(TfrmNewRapExpert&)>& onBandsPage = {})
{
    // On its indicator: a radio button takes clicks on its circle and caption only.
    QRadioButton* choice = wizard.findChild<QRadioButton*>(QLatin1String(style));
    // Six pixels in from the left lands on the indicator, halfway down the button.
    QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(6, choice->height() / 2));
    ASSERT_TRUE(choice->isChecked()) << style;
    QTest::mouseClick(wizard.NextButton(), Qt::LeftButton);
    ASSERT_EQ(wizard.CurrentPage(), TfrmNewRapExpert::pgDataSet);
    wizard.DataSets()->setCurrentRow(0); // Contacten
    QTest::mouseClick(wizard.NextButton(), Qt::LeftButton);
    ASSERT_EQ(wizard.CurrentPage(), TfrmNewRapExpert::pgFields);
    for (const QString& field : fields) {
        // Available lists fields by display label, and each must match one item exactly. The
        // selection is cleared first so that btnAdd takes only this field.
        const QList<QListWidgetItem*> found = wizard.Available()->findItems(field, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << field.toStdString();
        wizard.Available()->clearSelection();
        found.first()->setSelected(true);
        QTest::mouseClick(wizard.findChild<QPushButton*>(QStringLiteral("btnAdd")), Qt::LeftButton);
    }
    QTest::mouseClick(wizard.NextButton(), Qt::LeftButton);
    ASSERT_EQ(wizard.CurrentPage(), TfrmNewRapExpert::pgBands);
    // Lets a test set the sheet or bands before the remaining pages are passed.
    if (onBandsPage)
        onBandsPage(wizard);
    // Next is pressed until the finish page. The visibility check stops the loop if the wizard
    // closes early.
    while (wizard.isVisible() && wizard.CurrentPage() != TfrmNewRapExpert::pgFinish)
        QTest::mouseClick(wizard.NextButton(), Qt::LeftButton);
    EXPECT_EQ(wizard.NextButton()->text(), QStringLiteral("Voltooien"));
    // On the finish page Next reads Voltooien and accepts the dialog.
    QTest::mouseClick(wizard.NextButton(), Qt::LeftButton);
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
}

} // namespace

TEST_F(ReportDesignerTest, TheWizardMakesAListThatPrintsItsRows)
{
    TNewRapExpertSetup setup;
    setup.dm = &dm;
    TfrmNewRapExpert wizard(setup);
    wizard.show();
    // The wizard lists fields by DisplayLabel, so the test looks up that label instead of ComName.
    const QString name = dm.tabContacts->FieldByName(QStringLiteral("ComName"))->DisplayLabel();
    RunWizard(wizard, "rbList", {name});
    const ReportTemplate report = wizard.Generated();
    ASSERT_TRUE(report.band(BandKind::Detail));
    EXPECT_EQ(report.band(BandKind::Detail)->name, QStringLiteral("Detailband"));
    ASSERT_TRUE(report.band(BandKind::PageHeader));
    // The list's heading sits in the page header, with the display label as its text.
    EXPECT_EQ(report.band(BandKind::PageHeader)->elements.first().text, name);

    // It opens in the designer, is saved and prints every contact under the heading.
    designer->StartDesign(wizard.Target(), report);
    // A generated design starts as modified, since none of it is saved yet.
    EXPECT_TRUE(designer->Design()->IsModified());
    EXPECT_EQ(designer->Design()->Template(), report);
    typedName = QStringLiteral("Wizardlijst");
    ASSERT_TRUE(designer->SaveAs());
    EXPECT_EQ(IndexRecordOf(1, QStringLiteral("Wizardlijst")), QStringLiteral("Wizardlijst||1||||"));
    PrintRequest request;
    request.templateName = QStringLiteral("Wizardlijst");
    request.scope.allRecords = true;
    const QString pdf = fixture.folder() + QStringLiteral("lijst.pdf");
    PrintEnvironment environment;
    environment.printPages = PdfPrintPages(pdf);
    ASSERT_EQ(PrintWithTemplate(dm, request, environment), PrintOutcome::Printed);
    // The PDF text is split into trimmed lines, and every contact must come after the heading
    // line.
    const QStringList lines = PdfText(pdf).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList printed;
    for (const QString& line : lines)
        printed << line.trimmed();
    const qsizetype heading = printed.indexOf(name);
    ASSERT_GE(heading, 0) << printed.join(QLatin1Char('|')).toStdString();
    for (const char* contact : {"Janssens", "Verbruggen", "Maes"})
        EXPECT_GT(printed.indexOf(QLatin1String(contact)), heading) << contact;
}

TEST_F(ReportDesignerTest, TheWizardMakesALabelSheetThatPrintsItsRows)
{
    TNewRapExpertSetup setup;
    setup.dm = &dm;
    TfrmNewRapExpert wizard(setup);
    wizard.show();
    const QString name = dm.tabContacts->FieldByName(QStringLiteral("ComName"))->DisplayLabel();
    // On the bands page the sheet is set to 7 rows by 2 columns.
    RunWizard(wizard, "rbLabels", {name}, [](TfrmNewRapExpert& w) {
        w.findChild<QSpinBox*>(QStringLiteral("spLabelRows"))->setValue(7);
        w.findChild<QSpinBox*>(QStringLiteral("spLabelColumns"))->setValue(2);
    });
    const DesignTarget target = wizard.Target();
    // A label sheet design targets kind 2.
    EXPECT_EQ(target.kind, 2);
    const ReportTemplate report = wizard.Generated();
    EXPECT_EQ(report.labels.rows, 7);
    EXPECT_EQ(report.labels.columns, 2);

    designer->StartDesign(target, report);
    typedName = QStringLiteral("Mijn etiket");
    ASSERT_TRUE(designer->SaveAs());
    EXPECT_EQ(IndexRecordOf(2, QStringLiteral("Mijn etiket")), QStringLiteral("Mijn etiket||1||7|2|"));
    // Printed from the second label on: the first position stays blank.
    PrintRequest request;
    request.templateName = QStringLiteral("Mijn etiket");
    request.kind = tkLabels;
    // blankLabels 1 leaves the first position empty. With 3 contacts after it, 4 of the 14
    // positions are used, all on one page.
    request.blankLabels = 1;
    request.scope.allRecords = true;
    const QString pdf = fixture.folder() + QStringLiteral("etiket.pdf");
    PrintEnvironment environment;
    environment.printPages = PdfPrintPages(pdf);
    ASSERT_EQ(PrintWithTemplate(dm, request, environment), PrintOutcome::Printed);
    const QString text = PdfText(pdf);
    for (const char* contact : {"Janssens", "Verbruggen", "Maes"})
        EXPECT_EQ(text.count(QLatin1String(contact)), 1) << contact << text.toStdString();
    EXPECT_EQ(PdfPages(pdf), 1) << text.toStdString();
}

TEST_F(ReportDesignerTest, NewAsksThenRunsTheWizard)
{
    bool ran = false;
    TReportDesignerSetup setup;
    setup.dm = &dm;
    // runWizard fills the report from GenerateReport and sets list 1. Returning true lets New show
    // the result.
    setup.runWizard = [&ran](DesignTarget* target, ReportTemplate* report) {
        ran = true;
        WizardOptions options;
        options.fields = {WizardField{QStringLiteral("ComName"), QString(), 20}};
        *report = GenerateReport(options);
        target->listNumber = 1;
        return true;
    };
    TReportDesignerForm form(setup);
    form.ShowDesigner();
    form.Action(QStringLiteral("actNieuw"))->trigger();
    EXPECT_TRUE(ran);
    // The wizard's design is new and unsaved, so Opslaan is off.
    EXPECT_TRUE(form.IsNew());
    EXPECT_TRUE(form.Design()->IsModified());
    EXPECT_FALSE(form.Action(QStringLiteral("actOpslaan"))->isEnabled());
    ran = false;
    askAnswer = AskSecond; // keep the generated design
    form.Action(QStringLiteral("actNieuw"))->trigger();
    // The second New asks about the unsaved design first. Refused, it never reaches the wizard.
    EXPECT_FALSE(ran);
}

TEST_F(ReportDesignerTest, ALabelTemplateStartsANewLabelOnItsSheet)
{
    ReportTemplate sheet;
    // A sheet of 8 rows and 3 columns with labels 264 by 136, and a detail band one label high.
    sheet.labels = LabelSheet{8, 3, 264, 136, 0, 0};
    sheet.bands.append(MakeBand(BandKind::Detail, 136, {MakeElement(ElementKind::Field, QStringLiteral("ComName"), QRect(19, 22, 226, 18))}));
    QString error;
    // Saved as kind 6, which Open turns into the start of a new label.
    ASSERT_TRUE(SaveDesignedTemplate(DesignTarget{6, QStringLiteral("A4 3x8"), 1, 8, 3}, sheet, &error));
    chosen = QStringLiteral("A4 3x8");
    QSignalSpy caption(designer.get(), &TReportDesignerForm::captionChanged);
    // Opening starts a kind 2 design from the sheet's template. It is new and unsaved, and the
    // caption names the template.
    ASSERT_TRUE(designer->Open(6, 1));
    ASSERT_FALSE(caption.isEmpty());
    EXPECT_EQ(caption.last().first().toString(), QStringLiteral("Sjabloon voor etiket A4 3x8"));
    EXPECT_EQ(designer->Target().kind, 2);
    EXPECT_TRUE(designer->IsNew());
    EXPECT_EQ(designer->Design()->Template(), sheet);
    EXPECT_FALSE(designer->Action(QStringLiteral("actOpslaan"))->isEnabled());
    // Saved as a label of its own; the label template stays as it was.
    typedName = QStringLiteral("Klantetiket");
    ASSERT_TRUE(designer->SaveAs());
    // Opslaan als writes to the labels' index, and the kind 6 record stays as it was.
    EXPECT_EQ(IndexRecordOf(2, QStringLiteral("Klantetiket")), QStringLiteral("Klantetiket||1||8|3|"));
    EXPECT_EQ(IndexRecordOf(6, QStringLiteral("A4 3x8")), QStringLiteral("A4 3x8||1||8|3|"));
}

TEST_F(ReportDesignerTest, WerkbladInstellingenSetsThePageAsOneUndoStep)
{
    struct Case
    {
        const char* what;
        QString paper;
        double ownWidth, ownHeight; // millimetres, for an own size
        int orientation;            // 0 Staand, 1 Liggend
        double leftMargin;          // millimetres
        int columns;
        bool accept;
        int expectWidth, expectHeight; // units, portrait
    };
    // A5 turned is stored as its portrait 148 by 210 with a landscape orientation. An own size
    // typed as 150 wide and 100 high is stored as 100 by 150, the shorter side as the width.
    const Case cases[] = {
        {"A5 turned, two columns", QStringLiteral("A5"), 0, 0, 1, 20, 2, true, MillimetresToUnits(148), MillimetresToUnits(210)},
        {"an own size typed the wrong way round", QStringLiteral("Eigen formaat"), 150, 100, 0, 10, 1, true,
         MillimetresToUnits(100), MillimetresToUnits(150)},
        {"cancelled", QStringLiteral("A3"), 0, 0, 1, 30, 3, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        designer->ShowDesigner();
        const ReportPage before = designer->Design()->Template().page;
        // The lambda fills in the dialog that actWerkblad opens. Return accepts it and Escape
        // cancels it.
        WhenModal([&c](QWidget* modal) {
            auto* dialog = qobject_cast<TPageSetupDialog*>(modal);
            ASSERT_TRUE(dialog);
            auto* paper = dialog->findChild<QComboBox*>(QStringLiteral("cbPaper"));
            // The paper is picked by the text shown in cbPaper.
            paper->setCurrentIndex(paper->findText(c.paper));
            if (c.ownWidth > 0) {
                dialog->findChild<QDoubleSpinBox*>(QStringLiteral("spPaperWidth"))->setValue(c.ownWidth);
                dialog->findChild<QDoubleSpinBox*>(QStringLiteral("spPaperHeight"))->setValue(c.ownHeight);
            }
            dialog->findChild<QComboBox*>(QStringLiteral("cbOrientation"))->setCurrentIndex(c.orientation);
            dialog->findChild<QDoubleSpinBox*>(QStringLiteral("spLeftMargin"))->setValue(c.leftMargin);
            dialog->findChild<QSpinBox*>(QStringLiteral("spColumns"))->setValue(c.columns);
            QTest::keyClick(dialog, c.accept ? Qt::Key_Return : Qt::Key_Escape);
        });
        designer->Action(QStringLiteral("actWerkblad"))->trigger();
        const ReportPage& page = designer->Design()->Template().page;
        // A cancelled dialog leaves the page as it was and makes no edit.
        if (!c.accept) {
            EXPECT_EQ(page, before);
            EXPECT_FALSE(designer->Design()->IsModified());
            continue;
        }
        EXPECT_EQ(page.width, c.expectWidth);
        EXPECT_EQ(page.height, c.expectHeight);
        EXPECT_EQ(page.orientation, c.orientation ? PageOrientation::Landscape : PageOrientation::Portrait);
        EXPECT_EQ(page.leftMargin, MillimetresToUnits(c.leftMargin));
        // Margins not set in the dialog keep their old values.
        EXPECT_EQ(page.topMargin, before.topMargin);
        EXPECT_EQ(page.columns, c.columns);
        // All the page settings undo as one step, back to an unmodified design.
        designer->Action(QStringLiteral("actUndo"))->trigger();
        EXPECT_EQ(designer->Design()->Template().page, before);
        EXPECT_FALSE(designer->Design()->IsModified());
    }
}

TEST_F(ReportDesignerTest, LijstenInstellingenSetsTheLabelSheet)
{
    WhenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<TLabelSheetDialog*>(modal);
        ASSERT_TRUE(dialog);
        dialog->findChild<QSpinBox*>(QStringLiteral("spLabelRows"))->setValue(8);
        dialog->findChild<QSpinBox*>(QStringLiteral("spLabelColumns"))->setValue(3);
        dialog->findChild<QDoubleSpinBox*>(QStringLiteral("spLabelWidth"))->setValue(70);
        dialog->findChild<QDoubleSpinBox*>(QStringLiteral("spLabelHeight"))->setValue(36);
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    designer->Action(QStringLiteral("actLijsten"))->trigger();
    const LabelSheet sheet = designer->Design()->Template().labels;
    // The millimetres typed in the dialog are stored as units through MillimetresToUnits, and the
    // last two fields stay 0.
    EXPECT_EQ(sheet, (LabelSheet{8, 3, MillimetresToUnits(70), MillimetresToUnits(36), 0, 0}));
    // The detail band is now one label wide.
    EXPECT_EQ(designer->Design()->BandSize(0).width(), MillimetresToUnits(70));
    designer->Action(QStringLiteral("actUndo"))->trigger();
    // After undo there is no label sheet: the design is a plain list again.
    EXPECT_FALSE(designer->Design()->Template().labels.isLabels());
}

TEST_F(ReportDesignerTest, PrinterInstellenTakesThePrintersPaper)
{
    // The scope guard resets the chooser even when an assertion returns early.
    const auto restore = qScopeGuard([] { SetPrinterChooser(nullptr); });
    const ReportPage before = designer->Design()->Template().page;
    // Cancelled: nothing changes.
    SetPrinterChooser([](QPrinter*, QWidget*) { return false; });
    designer->Action(QStringLiteral("actPrinterInstellen"))->trigger();
    EXPECT_FALSE(designer->Design()->IsModified());
    // The printer offered is set up as the page is; its paper becomes the page's.
    QSizeF offered;
    // The chooser receives the printer already set to the page's paper, 210 by 297 mm, and picks
    // Letter in landscape.
    SetPrinterChooser([&offered](QPrinter* printer, QWidget*) {
        offered = printer->pageLayout().pageSize().size(QPageSize::Millimeter);
        printer->setPageSize(QPageSize(QPageSize::Letter));
        printer->setPageOrientation(QPageLayout::Landscape);
        return true;
    });
    designer->Action(QStringLiteral("actPrinterInstellen"))->trigger();
    EXPECT_NEAR(offered.width(), 210, 0.5);
    EXPECT_NEAR(offered.height(), 297, 0.5);
    const ReportPage& page = designer->Design()->Template().page;
    // Letter is 215.9 by 279.4 mm. The page keeps its portrait width and height, with the
    // orientation held apart, and keeps its margins.
    EXPECT_EQ(page.width, MillimetresToUnits(215.9));
    EXPECT_EQ(page.height, MillimetresToUnits(279.4));
    EXPECT_EQ(page.orientation, PageOrientation::Landscape);
    EXPECT_EQ(page.leftMargin, before.leftMargin);
    designer->Design()->UndoStack()->undo();
    EXPECT_EQ(designer->Design()->Template().page, before);
}

TEST_F(ReportDesignerTest, AnElementDraggedOntoAnotherBandMovesIntoIt)
{
    // The added title band precedes the detail band, so title is slot 0 and detail is slot 1.
    ASSERT_GE(designer->Design()->AddBand(BandKind::Title, 40), 0);
    const int title = 0;
    const int detail = 1;
    ASSERT_EQ(BandAt(designer->Design()->Template(), designer->Design()->Slots().at(detail)).kind, BandKind::Detail);
    FieldAction(QStringLiteral("ComName"))->trigger();
    ClickAt(detail, QPoint(40, 0));
    ASSERT_EQ(Canvas()->Selection(), (QList<ElementRef>{ElementRef{detail, 0}}));
    const int steps = designer->Design()->UndoStack()->count();
    // Grabbed in the detail band, let go in the title band.
    const QPoint grab = Canvas()->UnitsToWidget(detail, QPoint(44, 4));
    // The field is grabbed 4 units right of and below its corner at (40, 0) and dropped at (84,
    // 12) in the title. That offset is kept, so the corner lands at (80, 8), on the grid.
    const QPoint drop = Canvas()->UnitsToWidget(title, QPoint(84, 12));
    QTest::mousePress(Canvas(), Qt::LeftButton, {}, grab);
    QTest::mouseMove(Canvas(), drop);
    QTest::mouseRelease(Canvas(), Qt::LeftButton, {}, drop);
    const ReportTemplate& report = designer->Design()->Template();
    ASSERT_EQ(report.band(BandKind::Title)->elements.size(), 1);
    EXPECT_TRUE(report.band(BandKind::Detail)->elements.isEmpty());
    EXPECT_EQ(report.band(BandKind::Title)->elements.first().text, QStringLiteral("ComName"));
    EXPECT_EQ(report.band(BandKind::Title)->elements.first().rect.topLeft(), QPoint(80, 8));
    // The selection and the current band follow the field into its new band. The whole move is one
    // step, undone by Ctrl+Z.
    EXPECT_EQ(Canvas()->Selection(), (QList<ElementRef>{ElementRef{title, 0}}));
    EXPECT_EQ(Canvas()->CurrentBand(), title);
    EXPECT_EQ(designer->Design()->UndoStack()->count(), steps + 1);
    QTest::keyClick(Canvas(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(designer->Design()->Template().band(BandKind::Detail)->elements.size(), 1);
    EXPECT_TRUE(designer->Design()->Template().band(BandKind::Title)->elements.isEmpty());
}

TEST_F(ReportDesignerTest, BandCommandsActOnTheBandClicked)
{
    // Nothing clicked: nothing to act on.
    EXPECT_FALSE(designer->Action(QStringLiteral("actBandProperties"))->isEnabled());
    // A click where no element lies makes that band the current one.
    ClickAt(0, QPoint(300, 10));
    EXPECT_EQ(Canvas()->CurrentBand(), 0);
    EXPECT_TRUE(designer->Action(QStringLiteral("actBandProperties"))->isEnabled());
    WhenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<TBandDialog*>(modal);
        ASSERT_TRUE(dialog);
        // The group expression field is hidden for a band that belongs to no group.
        EXPECT_FALSE(dialog->findChild<QLineEdit*>(QStringLiteral("edtGroupExpression"))->isVisible());
        dialog->findChild<QLineEdit*>(QStringLiteral("edtBandName"))->setText(QStringLiteral("Contacten"));
        dialog->findChild<QCheckBox*>(QStringLiteral("cbStretch"))->setChecked(true);
        dialog->findChild<QCheckBox*>(QStringLiteral("cbNewPage"))->setChecked(true);
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    designer->Action(QStringLiteral("actBandProperties"))->trigger();
    const ReportBand* detail = designer->Design()->Template().band(BandKind::Detail);
    EXPECT_EQ(detail->name, QStringLiteral("Contacten"));
    EXPECT_TRUE(detail->stretch);
    EXPECT_TRUE(detail->newPagePerRecord);

    // A group by the typed expression; the band commands then act on its header.
    typedName = QStringLiteral("ComName");
    designer->Action(QStringLiteral("actAddGroup"))->trigger();
    ASSERT_EQ(designer->Design()->Template().groups.size(), 1);
    EXPECT_EQ(designer->Design()->Template().groups.first().expression, QStringLiteral("ComName"));
    // The new group header becomes the current band, at slot 0.
    EXPECT_EQ(Canvas()->CurrentBand(), 0);
    designer->Action(QStringLiteral("actRemoveBand"))->trigger();
    // Removing it leaves no current band, so the band commands turn off.
    EXPECT_EQ(Canvas()->CurrentBand(), -1);
    EXPECT_FALSE(designer->Action(QStringLiteral("actRemoveBand"))->isEnabled());
    ASSERT_EQ(designer->Design()->Slots().size(), 2); // the detail band and the group's footer
    ClickAt(1, QPoint(300, 5));
    designer->Action(QStringLiteral("actRemoveBand"))->trigger(); // the footer: the group goes with it
    EXPECT_TRUE(designer->Design()->Template().groups.isEmpty());
    EXPECT_EQ(designer->Design()->Slots().size(), 1);
}

TEST_F(ReportDesignerTest, OpenPreparesTheDataOfTheListNumber)
{
    const auto addDocument = [this](int id, int contact) {
        fixture.Exec(QStringLiteral("INSERT INTO factuur (F_ID, F_FACNR, F_FACDATE, F_CID, F_CURRENCY, F_PAYED, F_LOCKED, "
                                    "F_DISCOUNT, F_TOTVAL, F_TOTEURO, F_TYPE, F_VATCOEF) VALUES (%1, 'F%1', '2026-12-01', %2, "
                                    "'EUR', 0, 0, 0, 0, 0, 1, 1)")
                         .arg(id)
                         .arg(contact));
    };
    // Contact 1001 gets document 1, and contact 1002 gets documents 2 and 3.
    addDocument(1, 1001);
    addDocument(2, 1002);
    addDocument(3, 1002);
    ReportTemplate list;
    list.bands.append(MakeBand(BandKind::Detail, 20, {}));
    QString error;
    // Two list templates with one empty detail band, saved for list numbers 70 and 7.
    ASSERT_TRUE(SaveDesignedTemplate(DesignTarget{1, QStringLiteral("Documenten"), 70}, list, &error)) << error.toStdString();
    ASSERT_TRUE(SaveDesignedTemplate(DesignTarget{1, QStringLiteral("Factuur"), 7}, list, &error)) << error.toStdString();
    // Collects the F_ID values in queKlaFac as the open left it. An inactive query gives an empty
    // list.
    const auto documentsListed = [this] {
        QList<int> ids;
        if (!dm.queKlaFac->Active())
            return ids;
        for (; !dm.queKlaFac->Eof(); dm.queKlaFac->Next())
            ids << dm.queKlaFac->FieldByName(QStringLiteral("F_ID"))->AsInteger();
        return ids;
    };
    // A contact's documents: those of the current contact.
    ASSERT_TRUE(dm.tabContacts->FindKey(1002));
    // List 70 filters the documents by the current contact, 1002 here. Opening again after moving
    // to 1001 gives only document 1.
    ASSERT_TRUE(designer->OpenTemplate(1, QStringLiteral("Documenten")));
    EXPECT_EQ(designer->Target().listNumber, 70);
    EXPECT_EQ(documentsListed(), (QList<int>{2, 3}));
    ASSERT_TRUE(dm.tabContacts->FindKey(1001));
    ASSERT_TRUE(designer->OpenTemplate(1, QStringLiteral("Documenten")));
    EXPECT_EQ(documentsListed(), (QList<int>{1}));
    // List 7 opens the document table.
    if (dm.TabFact->Active())
        dm.TabFact->Close();
    // TabFact is closed first, so that only the open of list 7 can have made it active.
    ASSERT_TRUE(designer->OpenTemplate(1, QStringLiteral("Factuur")));
    EXPECT_TRUE(dm.TabFact->Active());
}

TEST_F(ReportDesignerTest, ZoomStepsUpAndDownWithinItsRange)
{
    const struct
    {
        Qt::Key key;
        int times;
        double zoom;
    } cases[] = {
        {Qt::Key_Plus, 1, 1.25}, {Qt::Key_Plus, 10, 2.0}, {Qt::Key_Minus, 3, 1.0}, {Qt::Key_Minus, 10, 0.5},
    };
    Canvas()->setFocus();
    // The cases run one after another on the same zoom. One Ctrl+Plus from 1.0 gives 1.25, and ten
    // more stop at 2.0. Three Ctrl+Minus from 2.0 reach 1.0, and ten more stop at 0.5.
    for (const auto& c : cases) {
        for (int i = 0; i < c.times; ++i)
            QTest::keyClick(Canvas(), c.key, Qt::ControlModifier);
        EXPECT_DOUBLE_EQ(Canvas()->Zoom(), c.zoom) << c.times;
    }
    // The page grows with the zoom: an element keeps its place in units.
    const QPoint at = Canvas()->UnitsToWidget(0, QPoint(100, 0));
    QTest::keyClick(Canvas(), Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_GT(Canvas()->UnitsToWidget(0, QPoint(100, 0)).x(), at.x());
    EXPECT_FALSE(designer->Design()->IsModified());
}
