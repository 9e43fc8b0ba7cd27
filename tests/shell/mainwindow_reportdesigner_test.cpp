#include "mainwindow_fixture.h"

#include <QAction>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include "data/dm.h"
#include "reports/windows/designcanvas.h"
#include "reports/windows/reportdesigner.h"
#include "shell/features.h"

namespace {

class MainWindowReportDesignerTest : public ShownMainWindowTest
{
protected:
    void SetUp() override
    {
        ShownMainWindowTest::SetUp();
        wasAvailable = IsFeatureAvailable(TFeature::ListDesigner);
        SetFeatureAvailable(TFeature::ListDesigner, true);
    }
    void TearDown() override
    {
        ShownMainWindowTest::TearDown();
        SetFeatureAvailable(TFeature::ListDesigner, wasAvailable);
    }
    TReportDesignerForm* Designer() const { return window->findChild<TReportDesignerForm*>(); }
    QToolButton* Button(const char* name) const { return window->findChild<QToolButton*>(QString::fromLatin1(name)); }
    // Answers every question with `answer`, noting the texts.
    void AnswerWith(int answer)
    {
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
    QTest::mouseClick(Button("btnLayoutLijsten"), Qt::LeftButton);
    ASSERT_EQ(window->CurrentModule(), 3);
    TReportDesignerForm* designer = Designer();
    ASSERT_TRUE(designer);
    EXPECT_TRUE(designer->isVisible());
    EXPECT_EQ(designer->parentWidget()->objectName(), QStringLiteral("PanelRapDesigner"));
    EXPECT_EQ(window->findChild<QStackedWidget*>(QStringLiteral("NotebookMain"))->currentIndex(), 1);
    const std::pair<const char*, QMenu*> menus[] = {{"btnMMBestand", designer->popRap()},
                                                    {"btnMMBewerken", designer->popBewerken()},
                                                    {"btnMMZoeken", designer->popupQueryFields()}};
    for (const auto& [button, menu] : menus) {
        ASSERT_TRUE(Button(button)->isEnabled()) << button;
        QTest::mouseClick(Button(button), Qt::LeftButton);
        EXPECT_TRUE(menu->isVisible()) << button;
        menu->hide();
    }

    // A field of the contacts placed: the design is changed.
    QAction* field = nullptr;
    for (QAction* action : designer->popupQueryFields()->findChildren<QAction*>()) {
        if (action->data().toString() == QStringLiteral("ComName"))
            field = action;
    }
    ASSERT_TRUE(field);
    field->trigger();
    TDesignCanvas* canvas = designer->Canvas();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->UnitsToWidget(0, QPoint(8, 4)));
    ASSERT_TRUE(designer->Design()->IsModified());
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
    EXPECT_FALSE(window->close());
    ASSERT_EQ(Designer(), designer);

    // "Ja" leaves for the contacts.
    AnswerWith(AskFirst);
    QTest::mouseClick(Button("btnMenuContacts"), Qt::LeftButton);
    EXPECT_EQ(window->CurrentModule(), 1);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Designer());
    EXPECT_FALSE(Button("btnLayoutLijsten")->isChecked());
}
