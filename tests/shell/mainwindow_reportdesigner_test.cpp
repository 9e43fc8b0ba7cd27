/*
 * Tests the list designer embedded in the main window. The tests open it from the layout button
 * and drive the main menu buttons into its menus. They check that leaving with a changed design
 * asks first, and that preview and print use the design as shown, unsaved parts included. They
 * also check that the preview's snapshot writes the picture linked to a saved template. The
 * fixture turns the ListDesigner feature on for each test and puts back the earlier availability
 * afterwards, since the setting is global and would otherwise leak into other tests. Preview and
 * print are checked by turning the written PDF into text with the external pdftotext tool.
 */
#include "mainwindow_fixture.h"

#include <QAction>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "data/dm.h"
#include "reports/templatestore.h"
#include "reports/windows/designcanvas.h"
#include "reports/windows/mypreview.h"
#include "reports/windows/printcommands.h"
#include "reports/windows/reportdesigner.h"
#include "shell/features.h"

namespace {

class MainWindowReportDesignerTest : public ShownMainWindowTest
{
protected:
    void SetUp() override
    {
        ShownMainWindowTest::SetUp();
        // The earlier availability is kept so that TearDown can restore it.
        wasAvailable = IsFeatureAvailable(TFeature::ListDesigner);
        SetFeatureAvailable(TFeature::ListDesigner, true);
    }
    void TearDown() override
    {
        ShownMainWindowTest::TearDown();
        SetFeatureAvailable(TFeature::ListDesigner, wasAvailable);
    }
    // This searches the window's children on every call, so it returns null once the form has been
    // deleted; the first test relies on this to see that the designer is gone.
    TReportDesignerForm* Designer() const { return window->findChild<TReportDesignerForm*>(); }
    QToolButton* Button(const char* name) const { return window->findChild<QToolButton*>(QString::fromLatin1(name)); }
    // Answers every question with `answer`, noting the texts.
    void AnswerWith(int answer)
    {
        // Every question gets the same answer, and its text is recorded in messages so the tests
        // can compare it.
        SetMessageHook([this, answer](const MessageRequest& request) {
            messages.append(request.text);
            return MessageAnswer{answer, QString(), false};
        });
    }

    bool wasAvailable = false;
};

} // namespace

TEST_F(MainWindowReportDesignerTest, ListsOpensTheDesignerAndAChangedDesignIsAskedAboutOnLeaving)
{
    MakeAdministration();
    ShowStartedWindow();
    // The layout button switches to module 3, the designer's module.
    QTest::mouseClick(Button("btnLayoutLijsten"), Qt::LeftButton);
    ASSERT_EQ(window->CurrentModule(), 3);
    TReportDesignerForm* designer = Designer();
    ASSERT_TRUE(designer);
    EXPECT_TRUE(designer->isVisible());
    // The form sits in PanelRapDesigner, and the main stacked widget shows page 1 while it is up.
    EXPECT_EQ(designer->parentWidget()->objectName(), QStringLiteral("PanelRapDesigner"));
    EXPECT_EQ(window->findChild<QStackedWidget*>(QStringLiteral("NotebookMain"))->currentIndex(), 1);
    // While the designer is shown, the main window's File, Edit and Search buttons open the
    // designer's own menus.
    const std::pair<const char*, QMenu*> menus[] = {{"btnMMBestand", designer->popRap()},
                                                    {"btnMMBewerken", designer->popBewerken()},
                                                    {"btnMMZoeken", designer->popupQueryFields()}};
    for (const auto& [button, menu] : menus) {
        ASSERT_TRUE(Button(button)->isEnabled()) << button;
        QTest::mouseClick(Button(button), Qt::LeftButton);
        EXPECT_TRUE(menu->isVisible()) << button;
        // The menu is hidden so the next button's click is not swallowed by a popup that is still
        // open.
        menu->hide();
    }

    // A field of the contacts placed: the design is changed.
    QAction* field = nullptr;
    // The field is found by its action data, the column name ComName. Triggering the action arms
    // the field, and the click on the canvas then places it.
    for (QAction* action : designer->popupQueryFields()->findChildren<QAction*>()) {
        if (action->data().toString() == QStringLiteral("ComName"))
            field = action;
    }
    ASSERT_TRUE(field);
    field->trigger();
    TDesignCanvas* canvas = designer->Canvas();
    // UnitsToWidget turns the point (8, 4), given in design units of band 0, into widget pixels
    // for the click.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->UnitsToWidget(0, QPoint(8, 4)));
    ASSERT_TRUE(designer->Design()->IsModified());
    // A copy of the template is kept so each refused leave can be checked to have left the design
    // intact.
    const ReportTemplate changed = designer->Design()->Template();

    // "Nee" and closing the question both stay, with the design whole; so does closing the window.
    for (int answer : {AskSecond, AskClosed}) {
        AnswerWith(answer);
        messages.clear();
        QTest::mouseClick(Button("btnMenuContacts"), Qt::LeftButton);
        EXPECT_EQ(window->CurrentModule(), 3);
        EXPECT_EQ(messages, QStringList{QStringLiteral("Lijst is niet bewaard. Alle wijzigingen zullen verloren gaan! Doorgaan?")});
        ASSERT_EQ(Designer(), designer);
        EXPECT_EQ(designer->Design()->Template(), changed);
    }
    // The hook still answers AskClosed, so the same question refuses the close and the designer
    // survives.
    EXPECT_FALSE(window->close());
    ASSERT_EQ(Designer(), designer);

    // "Ja" leaves for the contacts.
    AnswerWith(AskFirst);
    QTest::mouseClick(Button("btnMenuContacts"), Qt::LeftButton);
    EXPECT_EQ(window->CurrentModule(), 1);
    // The form is deleted through deleteLater. Sending the posted deferred deletes makes findChild
    // return null for the checks below.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Designer());
    EXPECT_FALSE(Button("btnLayoutLijsten")->isChecked());
}

TEST_F(MainWindowReportDesignerTest, BekijkenPreviewsTheDesignAsItIsOnScreen)
{
    MakeAdministration();
    {
        // The database handle is scoped so it is released before the window starts.
        auto db = AdministrationDatabase();
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, ComName) VALUES (5001, 'Vandenberghe')")));
    }
    ShowStartedWindow();
    window->SwitchModule(3);
    TReportDesignerForm* designer = Designer();
    ASSERT_TRUE(designer);
    // This loads the stored "Contactenlijst" list of module 1, and the window title takes the
    // template's name.
    ASSERT_TRUE(designer->OpenTemplate(1, QStringLiteral("Contactenlijst")));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Contactenlijst"));
    // A text placed and not saved: the preview shows it all the same.
    designer->Canvas()->Arm(MakeElement(ElementKind::Text, QStringLiteral("Nog niet bewaard"), QRect(0, 0, 160, 16)));
    // This finds the index of the first slot whose band is the Detail band, so the click lands
    // where the armed text belongs; it yields -1 if there is none.
    const int detail = [&] {
        const QList<BandSlot> bands = designer->Design()->Slots();
        for (int i = 0; i < bands.size(); ++i) {
            if (BandAt(designer->Design()->Template(), bands.at(i)).kind == BandKind::Detail)
                return i;
        }
        return -1;
    }();
    ASSERT_GE(detail, 0);
    // The click at (400, 0) in design units of the detail band places the armed text there.
    QTest::mouseClick(designer->Canvas(), Qt::LeftButton, {}, designer->Canvas()->UnitsToWidget(detail, QPoint(400, 0)));
    designer->Action(QStringLiteral("actBekijken"))->trigger();
    TMyPreview* preview = OpenPreview();
    ASSERT_TRUE(preview);
    EXPECT_GE(preview->PageCount(), 1);
    const QString pdf = home.file(QStringLiteral("voorbeeld.pdf"));
    // The preview's pages are written to a PDF so that pdftotext can read them; the "-" argument
    // sends the text to standard output.
    ASSERT_TRUE(preview->SaveAsPdf(pdf));
    preview->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // The seeded contact's name shows that real rows were printed, not only the layout.
    EXPECT_TRUE(printed.contains(QStringLiteral("Vandenberghe"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Nog niet bewaard"))) << printed.toStdString();
    // Nothing was written: the template file is as shipped.
    EXPECT_TRUE(designer->Design()->IsModified());
}

TEST_F(MainWindowReportDesignerTest, AfdrukkenPrintsTheDesignAsItIsOnScreen)
{
    MakeAdministration();
    {
        auto db = AdministrationDatabase();
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, ComName) VALUES (5001, 'Vandenberghe')")));
    }
    ShowStartedWindow();
    window->SwitchModule(3);
    TReportDesignerForm* designer = Designer();
    ASSERT_TRUE(designer);
    ASSERT_TRUE(designer->OpenTemplate(1, QStringLiteral("Contactenlijst")));
    // The text is added straight to band 0 of the design, with no canvas click, and is not saved.
    designer->Design()->AddElement(0, MakeElement(ElementKind::Text, QStringLiteral("Afgedrukt ontwerp"), QRect(0, 0, 160, 16)));
    const QString pdf = home.file(QStringLiteral("ontwerp.pdf"));
    int asked = 0;
    // The printer chooser stands in for the print dialog: it points output at the PDF and counts
    // how often it is asked.
    SetPrinterChooser([&pdf, &asked](QPrinter* printer, QWidget*) {
        ++asked;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return true;
    });
    // The guard resets the chooser even when a failing ASSERT leaves the test early, so later
    // tests get the normal dialog again.
    const auto restore = qScopeGuard([] { SetPrinterChooser(nullptr); });
    // Focus on the canvas lets the window's Ctrl+P reach the designer's print command.
    designer->Canvas()->setFocus();
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(asked, 1);
    // Printing goes straight to the printer and opens no preview.
    EXPECT_FALSE(OpenPreview());
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("Vandenberghe"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Afgedrukt ontwerp"))) << printed.toStdString();
    EXPECT_TRUE(designer->Design()->IsModified());
}

TEST_F(MainWindowReportDesignerTest, SnapshotOfASavedTemplateIsThePictureTheSelectorShows)
{
    MakeAdministration();
    ShowStartedWindow();
    window->SwitchModule(3);
    TReportDesignerForm* designer = Designer();
    ASSERT_TRUE(designer);
    // The snapshot file that belongs to the template. It is removed first so the checks see a
    // freshly written picture.
    const QString file = TemplateSnapshotFileOf(1, QStringLiteral("Contactenlijst"));
    ASSERT_FALSE(file.isEmpty());
    QFile::remove(file);

    // A saved template previewed from the designer: "Snapshot" saves its first page small.
    ASSERT_TRUE(designer->OpenTemplate(1, QStringLiteral("Contactenlijst")));
    designer->Action(QStringLiteral("actBekijken"))->trigger();
    TMyPreview* preview = OpenPreview();
    ASSERT_TRUE(preview);
    QAction* snapshot = preview->Action(QStringLiteral("actSnapshot"));
    ASSERT_TRUE(snapshot->isVisible());
    QWidget* button = preview->findChild<QToolBar*>()->widgetForAction(snapshot);
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    // After the click, the template's picture is this snapshot file.
    EXPECT_EQ(TemplatePictureOf(1, QStringLiteral("Contactenlijst")), file);
    const QImage picture(file);
    ASSERT_FALSE(picture.isNull());
    // The snapshot is scaled so that its larger side is 220 pixels.
    EXPECT_EQ(std::max(picture.width(), picture.height()), 220);
    QImage blank(picture.size(), picture.format());
    blank.fill(Qt::white);
    EXPECT_NE(picture, blank); // the list's heading and rows are on it
    preview->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A new design has no template yet: no "Snapshot".
    designer->ShowDesigner();
    designer->Action(QStringLiteral("actBekijken"))->trigger();
    preview = OpenPreview();
    ASSERT_TRUE(preview);
    // Without a template there is nothing to attach a picture to, so the action is hidden.
    EXPECT_FALSE(preview->Action(QStringLiteral("actSnapshot"))->isVisible());
    preview->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
