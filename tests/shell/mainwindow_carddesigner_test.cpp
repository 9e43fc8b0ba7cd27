#include "mainwindow_fixture.h"

#include "cards/screenfile.h"
#include "cards/windows/cardscreen.h"
#include "cards/windows/designer.h"
#include "cards/windows/designproperties.h"
#include "cards/windows/designtablepanel.h"
#include "data/dm.h"
#include "data/engine/field.h"
#include "data/engine/table.h"
#include "selections/selectionservice.h"
#include "data/fieldtree.h"
#include "cards/windows/sizercontrol.h"
#include "cards/windows/taborderdialog.h"
#include "shell/features.h"

#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardItem>
#include <QToolButton>
#include <QTreeView>

namespace {

QAction* MenuItem(QWidget* window, const char* menu, const char* caption)
{
    auto* pop = window->findChild<QMenu*>(QString::fromLatin1(menu));
    if (!pop)
        return nullptr;
    for (QAction* action : pop->actions()) {
        if (action->property("quillonSource").toString() == QLatin1String(caption))
            return action;
    }
    return nullptr;
}

} // namespace

class CardDesignerWindowTest : public ShownMainWindowTest
{
protected:
    void SetUp() override
    {
        ShownMainWindowTest::SetUp();
        was = IsFeatureAvailable(TFeature::CardDesigner);
        SetFeatureAvailable(TFeature::CardDesigner, true);
        MakeAdministration();
    }
    void TearDown() override
    {
        ShownMainWindowTest::TearDown();
        SetFeatureAvailable(TFeature::CardDesigner, was);
    }

    TDesigner* Open()
    {
        QAction* item = MenuItem(window.get(), "pop_File", "Scherm en database aanpassen");
        EXPECT_NE(item, nullptr);
        if (item)
            item->trigger();
        return window->findChild<TDesigner*>(QStringLiteral("CardDesigner"));
    }
    QWidget* Panel() const { return window->findChild<QWidget*>(QStringLiteral("ScrollBoxKlaContents")); }
    // The first control of the card bound to the column.
    QWidget* EditOf(const QString& field) const
    {
        for (QWidget* child : Panel()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            const CardControl control = CardControlOf(child);
            if (control.field.compare(field, Qt::CaseInsensitive) == 0)
                return child;
        }
        return nullptr;
    }

    // The mouse as a user holds it: the events go to the widget under the point of the card.
    void Drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* panel = Panel();
        QWidget* target = panel->childAt(from);
        ASSERT_NE(target, nullptr);
        QTest::mousePress(target, Qt::LeftButton, mods, target->mapFrom(panel, from));
        for (const QPoint& at : {(from + to) / 2, to}) {
            const QPoint local = target->mapFrom(panel, at);
            QMouseEvent move(QEvent::MouseMove, local, target->mapToGlobal(local), Qt::NoButton, Qt::LeftButton, mods);
            QApplication::sendEvent(target, &move);
        }
        QTest::mouseRelease(target, Qt::LeftButton, mods, target->mapFrom(panel, to));
        QApplication::processEvents();
    }
    void Keys(QKeySequence keys)
    {
        QWidget* focus = QApplication::focusWidget();
        QTest::keySequence(focus ? focus : window.get(), keys);
        QApplication::processEvents();
    }

    bool was = false;
};

TEST_F(CardDesignerWindowTest, DesignSaveAndRestartShowTheSavedCard)
{
    ShowStartedWindow();
    ASSERT_EQ(window->CurrentModule(), 1);
    TDesigner* designer = Open();
    ASSERT_NE(designer, nullptr);
    EXPECT_EQ(window->CurrentModule(), 2);
    EXPECT_TRUE(window->findChild<QWidget*>(QStringLiteral("PanelScreenDesigner"))->isVisible());
    EXPECT_FALSE(window->ExplorerPanel()->isVisible());
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("labMainCap"))->text(), QStringLiteral("SCHERM LAYOUT"));

    QWidget* name = EditOf(QStringLiteral("Name"));
    ASSERT_NE(name, nullptr);
    const QRect start = name->geometry();
    // A press on the edit selects it and drags it; its left snaps to 8.
    const QPoint grip = start.center();
    Drag(grip, grip + QPoint(45, 6));
    const int expectedLeft = (start.left() + 45) - (start.left() + 45) % 8;
    EXPECT_EQ(name->geometry().left(), expectedLeft);
    EXPECT_EQ(name->geometry().top(), start.top() + 6);
    EXPECT_EQ(designer->Selection(), QList<QWidget*>{name});

    // Ctrl+A selects the card's controls; Esc lets them go, and so does "Selectie opheffen".
    auto* deselect = window->findChild<QAction*>(QStringLiteral("actSelectieOpheffen"), Qt::FindDirectChildrenOnly);
    ASSERT_NE(deselect, nullptr);
    Keys(QKeySequence(Qt::CTRL | Qt::Key_A));
    EXPECT_EQ(designer->Frames().size(), designer->CardControls().size());
    Keys(QKeySequence(Qt::Key_Escape));
    EXPECT_TRUE(designer->Frames().isEmpty());
    EXPECT_FALSE(deselect->isEnabled());
    Keys(QKeySequence(Qt::CTRL | Qt::Key_A));
    ASSERT_TRUE(deselect->isEnabled());
    deselect->trigger();
    EXPECT_TRUE(designer->Frames().isEmpty());
    EXPECT_FALSE(deselect->isEnabled());

    // Ctrl+Z puts the edit back, Ctrl+Y moves it again.
    Keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(name->geometry(), start);
    Keys(QKeySequence(Qt::CTRL | Qt::Key_Y));
    EXPECT_EQ(name->geometry().left(), expectedLeft);

    // Delete asks, Ctrl+Z brings it back with its name and column.
    const int controls = designer->CardControls().size();
    const QString editName = name->objectName();
    Drag(name->geometry().center(), name->geometry().center());
    Keys(QKeySequence(Qt::Key_Delete));
    EXPECT_TRUE(Said(QStringLiteral("Geselecteerde componenten verwijderen?")));
    EXPECT_EQ(designer->CardControls().size(), controls - 1);
    Keys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));   // nothing to redo yet
    EXPECT_EQ(designer->CardControls().size(), controls - 1);
    QAction* undo = MenuItem(window.get(), "pop_Edit", "Ongedaan maken");
    ASSERT_NE(undo, nullptr);
    EXPECT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_EQ(designer->CardControls().size(), controls);
    name = EditOf(QStringLiteral("Name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->objectName(), editName);

    // "Opslaan als" under a new name makes it the module's screen.
    MenuItem(window.get(), "pop_File", "Opslaan als")->trigger();
    EXPECT_EQ(designer->ScreenName(), QStringLiteral("Nieuw"));
    EXPECT_EQ(ReadSetting(DataFolder() + QStringLiteral("Demo/admin.ini"), QStringLiteral("SCHERMA")),
              QStringLiteral("Nieuw"));
    EXPECT_FALSE(designer->IsModified());

    // Moved once more, then the program closes: the question saves it.
    const QPoint at = name->geometry().center();
    Drag(at, at + QPoint(0, 30));
    const QRect saved = name->geometry();
    messages.clear();
    window->close();
    EXPECT_TRUE(Said(QStringLiteral("Wijzigingen Opslaan?")));
    window.reset();

    // The restarted program shows the saved card.
    ShowStartedWindow();
    ASSERT_EQ(window->CurrentModule(), 1);
    QWidget* again = EditOf(QStringLiteral("Name"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->geometry(), saved);
}

TEST_F(CardDesignerWindowTest, TheSaveQuestionCanKeepTheDesignerAndTheProgram)
{
    ShowStartedWindow();
    TDesigner* designer = Open();
    ASSERT_NE(designer, nullptr);
    QWidget* name = EditOf(QStringLiteral("Name"));
    ASSERT_NE(name, nullptr);
    const QRect start = name->geometry();
    Drag(start.center(), start.center() + QPoint(20, 20));

    // The question window closed: neither the designer nor the program goes.
    SetMessageHook([this](const MessageRequest& request) {
        messages.append(request.text);
        return MessageAnswer{AskClosed, QString(), false};
    });
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    window->findChild<QToolButton*>(QStringLiteral("xbtnDesSluiten"))->click();
    EXPECT_EQ(window->CurrentModule(), 2);
    EXPECT_TRUE(designer->IsModified());

    // "Nee": the card goes back to the saved screen and the contacts module comes back.
    SetMessageHook([this](const MessageRequest& request) {
        messages.append(request.text);
        return MessageAnswer{AskSecond, QString(), false};
    });
    window->findChild<QToolButton*>(QStringLiteral("xbtnDesSluiten"))->click();
    EXPECT_EQ(window->CurrentModule(), 1);
    EXPECT_EQ(window->findChild<TDesigner*>(QStringLiteral("CardDesigner")), nullptr);
    EXPECT_TRUE(window->ExplorerPanel()->isVisible());
    name = EditOf(QStringLiteral("Name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->geometry(), start);
}

TEST_F(CardDesignerWindowTest, AFieldIsAddedPlacedByAClickAndRemoved)
{
    ShowStartedWindow();
    TDesigner* designer = Open();
    ASSERT_NE(designer, nullptr);
    auto* table = window->findChild<TDesignTablePanel*>(QStringLiteral("panDesTable"));
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->isVisible());
    EXPECT_GT(table->Model()->rowCount(), 5);

    table->askNewField = [](QString* name, int* code, int* size) {
        *name = QStringLiteral("REGIO");
        *code = 38;   // plain text
        *size = 30;
        return true;
    };
    const int before = designer->CardControls().size();
    table->AddButton()->click();
    ASSERT_NE(FindFieldNode(*table->Model(), QStringLiteral("REGIO")), nullptr);
    EXPECT_TRUE(designer->PlacementArmed());
    // The next click on the card places the new column with its caption.
    QWidget* panel = Panel();
    const QPoint at(57, panel->height() - 40);
    QWidget* target = panel->childAt(at);
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(panel, at));
    QApplication::processEvents();
    EXPECT_EQ(designer->CardControls().size(), before + 2);
    QWidget* regio = EditOf(QStringLiteral("REGIO"));
    ASSERT_NE(regio, nullptr);
    EXPECT_EQ(regio->geometry().top(), at.y());

    // The element bar: a label placed by the next click; Esc gives the placement up.
    table->Element(2)->click();
    EXPECT_TRUE(designer->PlacementArmed());
    Keys(QKeySequence(Qt::Key_Escape));
    EXPECT_FALSE(designer->PlacementArmed());

    // "Veld verwijderen" takes the column and its controls off the card, and stores the card.
    MenuItem(window.get(), "pop_File", "Opslaan als")->trigger();
    ASSERT_EQ(designer->ScreenName(), QStringLiteral("Nieuw"));
    table->Tree()->setCurrentIndex(FindFieldNode(*table->Model(), QStringLiteral("REGIO"))->index());
    table->RemoveButton()->click();
    EXPECT_EQ(FindFieldNode(*table->Model(), QStringLiteral("REGIO")), nullptr);
    EXPECT_EQ(EditOf(QStringLiteral("REGIO")), nullptr);
    const ScreenFileContent stored = ReadScreenFile(DataFolder() + QStringLiteral("Demo/Nieuw.cmp"));
    for (const CardControl& control : stored.controls)
        EXPECT_NE(control.field.toUpper(), QStringLiteral("REGIO"));
    EXPECT_EQ(designer->UndoStack()->count(), 0);
}

TEST_F(CardDesignerWindowTest, TheTabOrderItemOpensTheDialogAndUndoTakesItBack)
{
    ShowStartedWindow();
    TDesigner* designer = Open();
    ASSERT_NE(designer, nullptr);
    const auto chain = [this] {
        QStringList names;
        for (const CardControl& control : CardControlsOf(Panel())) {
            if (control.tabOrder >= 0)
                names.append(control.name);
        }
        return names;
    };
    const QStringList before = chain();
    ASSERT_GT(before.size(), 3);
    WhenModal<TdlTaborder>([](TdlTaborder* dialog) {
        dialog->List()->setCurrentRow(2);
        dialog->UpButton()->click();
        dialog->accept();
    });
    QAction* item = MenuItem(window.get(), "pop_Edit", "Tabvolgorde");
    ASSERT_NE(item, nullptr);
    item->trigger();
    QStringList expected = before;
    expected.swapItemsAt(1, 2);
    EXPECT_EQ(chain(), expected);
    MenuItem(window.get(), "pop_Edit", "Ongedaan maken")->trigger();
    EXPECT_EQ(chain(), before);
}

TEST_F(CardDesignerWindowTest, LeavingTheProductsDesignerShowsTheActiveSelectionAgain)
{
    ShowStartedWindow();
    window->SwitchModule(6, 1, -1);
    TTable* products = window->DataModule()->tabProducts;
    ASSERT_TRUE(products->Append());
    ASSERT_TRUE(products->FieldByName(QStringLiteral("P_NAME"))->SetValue(QStringLiteral("Taart")));
    ASSERT_TRUE(products->Post());
    ASSERT_GE(products->RecordCount(), 2);
    TSelections* selections = window->Selections()->Of(6);
    ASSERT_NE(selections, nullptr);
    const int number = selections->Create(QStringLiteral("Gebak"), {}, QString(), false);
    ASSERT_EQ(selections->AddRecords(number, {products->Field(0)->AsVariant()}), 1);
    ASSERT_TRUE(window->Selections()->Activate(6, number));
    ASSERT_EQ(products->RecordCount(), 1);

    ASSERT_NE(Open(), nullptr);
    // What a column change leaves behind: the table reopened without its filter.
    ASSERT_TRUE(products->SetFiltered(false));
    ASSERT_GE(products->RecordCount(), 2);
    window->SwitchModule(6, 1, -1);
    EXPECT_EQ(window->findChild<TDesigner*>(QStringLiteral("CardDesigner")), nullptr);
    EXPECT_EQ(products->RecordCount(), 1);
    EXPECT_EQ(window->Selections()->ActiveSelection(6), number);
}

// A user's whole session, by mouse and keys: a field added and laid out, a property, the
// keys, a save under a new name, the products card on the way, the questions on leaving and
// closing, and the restarted program showing the card as it was saved.
TEST_F(CardDesignerWindowTest, AWholeSessionFromTheContactsCardToARestart)
{
    ShowStartedWindow();
    QAction* openItem = MenuItem(window.get(), "pop_File", "Scherm en database aanpassen");
    ASSERT_NE(openItem, nullptr);
    EXPECT_TRUE(openItem->isVisible());
    TDesigner* designer = Open();
    ASSERT_NE(designer, nullptr);
    auto* table = window->findChild<TDesignTablePanel*>(QStringLiteral("panDesTable"));
    ASSERT_NE(table, nullptr);

    // "Veld toevoegen" and the placing click.
    table->askNewField = [](QString* name, int* code, int* size) {
        *name = QStringLiteral("REGIO");
        *code = 6;   // "Tekst"
        *size = 30;
        return true;
    };
    QTest::mouseClick(table->AddButton(), Qt::LeftButton);
    ASSERT_TRUE(designer->PlacementArmed());
    QWidget* panel = Panel();
    const QPoint at(57, panel->height() - 40);
    QWidget* under = panel->childAt(at);
    ASSERT_NE(under, nullptr);
    QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(panel, at));
    QApplication::processEvents();
    QWidget* regio = EditOf(QStringLiteral("REGIO"));
    ASSERT_NE(regio, nullptr);

    // Laid out by a drag, then made bold in the property panel.
    // The drop selected the edit with its caption: the two move together.
    ASSERT_EQ(designer->Selection().size(), 2);
    EXPECT_TRUE(designer->Selection().contains(regio));
    Drag(regio->geometry().center(), regio->geometry().center() + QPoint(100, -8));
    const QRect laidOut = regio->geometry();
    QTest::mouseClick(table->Properties()->Button(QStringLiteral("tbBold")), Qt::LeftButton);
    EXPECT_TRUE(CardControlOf(regio).fontBold);
    EXPECT_TRUE(regio->font().bold());

    // Ctrl+A and Delete empty the card; Ctrl+Z brings it all back, Ctrl+Y takes it again.
    const int controls = designer->CardControls().size();
    Keys(QKeySequence(Qt::CTRL | Qt::Key_A));
    EXPECT_EQ(designer->Selection().size(), controls);
    Keys(QKeySequence(Qt::Key_Delete));
    EXPECT_TRUE(designer->CardControls().isEmpty());
    Keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
    ASSERT_EQ(designer->CardControls().size(), controls);
    EXPECT_EQ(designer->Selection().size(), controls);
    Keys(QKeySequence(Qt::CTRL | Qt::Key_Y));
    EXPECT_TRUE(designer->CardControls().isEmpty());
    Keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
    regio = EditOf(QStringLiteral("REGIO"));
    ASSERT_NE(regio, nullptr);
    EXPECT_EQ(regio->geometry(), laidOut);
    EXPECT_TRUE(CardControlOf(regio).fontBold);

    // Saved under a new name.
    MenuItem(window.get(), "pop_File", "Opslaan als")->trigger();
    ASSERT_EQ(designer->ScreenName(), QStringLiteral("Nieuw"));
    EXPECT_FALSE(designer->IsModified());

    // One more step, then the products: the question saves it on the way.
    Keys(QKeySequence(Qt::Key_Escape));
    Drag(regio->geometry().center(), regio->geometry().center() + QPoint(0, -16));
    const QRect moved = regio->geometry();
    ASSERT_NE(moved, laidOut);
    messages.clear();
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("btnMenuProducts")), Qt::LeftButton);
    EXPECT_TRUE(Said(QStringLiteral("Wijzigingen Opslaan?")));
    ASSERT_EQ(window->CurrentModule(), 6);
    EXPECT_EQ(window->findChild<TDesigner*>(QStringLiteral("CardDesigner")), nullptr);

    // The products card's designer: a drag given up with "Nee" on the Design page's "Sluiten".
    TDesigner* products = Open();
    ASSERT_NE(products, nullptr);
    EXPECT_EQ(window->CurrentModule(), 8);
    QWidget* product = EditOf(QStringLiteral("P_NAME"));
    ASSERT_NE(product, nullptr);
    const QRect productStart = product->geometry();
    Drag(productStart.center(), productStart.center() + QPoint(40, 40));
    ASSERT_NE(product->geometry(), productStart);
    SetMessageHook([this](const MessageRequest& request) {
        messages.append(request.text);
        return MessageAnswer{AskSecond, QString(), false};
    });
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("xbtnDesSluiten")), Qt::LeftButton);
    ASSERT_EQ(window->CurrentModule(), 6);
    product = EditOf(QStringLiteral("P_NAME"));
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->geometry(), productStart);

    // Back on the contacts card, designing again, the saved card is there.
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("btnMenuContacts")), Qt::LeftButton);
    ASSERT_EQ(window->CurrentModule(), 1);
    regio = EditOf(QStringLiteral("REGIO"));
    ASSERT_NE(regio, nullptr);
    EXPECT_EQ(regio->geometry(), moved);
    designer = Open();
    ASSERT_NE(designer, nullptr);
    regio = EditOf(QStringLiteral("REGIO"));
    ASSERT_NE(regio, nullptr);
    EXPECT_TRUE(CardControlOf(regio).fontBold);

    // The program closed while designing asks, and "Ja" keeps the last step.
    Drag(regio->geometry().center(), regio->geometry().center() + QPoint(0, 24));
    const QRect last = regio->geometry();
    SetMessageHook([this](const MessageRequest& request) {
        messages.append(request.text);
        return MessageAnswer{AskFirst, QString(), false};
    });
    messages.clear();
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(Said(QStringLiteral("Wijzigingen Opslaan?")));
    window.reset();

    ShowStartedWindow();
    ASSERT_EQ(window->CurrentModule(), 1);
    regio = EditOf(QStringLiteral("REGIO"));
    ASSERT_NE(regio, nullptr);
    EXPECT_EQ(regio->geometry(), last);
    EXPECT_TRUE(regio->font().bold());
}

// The mouse on the standard contact card: Shift adds, Ctrl on a frame lets go, Ctrl on the card
// draws the band, a press inside a shape's frame takes the label on it, and a column placed by a
// click at 57, 30 puts its caption left of it, or above it with Shift.
TEST_F(CardDesignerWindowTest, PressesTheBandAndPlacingClicksOnTheStandardCard)
{
    ShowStartedWindow();
    TDesigner* designer = Open();
    ASSERT_NE(designer, nullptr);
    QWidget* panel = Panel();
    QWidget* name = EditOf(QStringLiteral("Name"));
    QWidget* company = EditOf(QStringLiteral("COMPANY"));
    ASSERT_TRUE(name && company);
    const auto click = [panel](const QPoint& at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = panel->childAt(at);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, mods, target->mapFrom(panel, at));
        QApplication::processEvents();
    };

    click(name->geometry().center());
    EXPECT_EQ(designer->Selection(), QList<QWidget*>{name});
    click(company->geometry().center(), Qt::ShiftModifier);
    EXPECT_EQ(designer->Selection(), (QList<QWidget*>{name, company}));
    click(name->geometry().center(), Qt::ControlModifier);
    EXPECT_TRUE(designer->Selection().isEmpty());

    // The band from one edit to the other takes both and what lies between, never a shape.
    Drag(company->geometry().center(), name->geometry().center(), Qt::ControlModifier);
    const QList<QWidget*> banded = designer->Selection();
    EXPECT_TRUE(banded.contains(name) && banded.contains(company));
    for (QWidget* control : banded)
        EXPECT_FALSE(designer->IsShape(control)) << control->objectName().toStdString();

    // The shape under the two edits, and a label lying on it.
    QWidget* shape = nullptr;
    QWidget* label = nullptr;
    for (QWidget* control : designer->CardControls()) {
        if (designer->IsShape(control) && control->geometry().contains(name->geometry()))
            shape = control;
    }
    ASSERT_NE(shape, nullptr);
    for (QWidget* control : designer->CardControls()) {
        if (CardControlOf(control).kind == 7 && shape->geometry().contains(control->geometry()))
            label = control;
    }
    ASSERT_NE(label, nullptr);
    const QPoint bare = shape->geometry().topLeft() + QPoint(3, 3);
    ASSERT_EQ(designer->ControlAt(bare, false), shape);
    click(bare);
    EXPECT_EQ(designer->Selection(), QList<QWidget*>{shape});
    click(label->geometry().center());
    EXPECT_EQ(designer->Selection(), QList<QWidget*>{label});

    // A column of the tree placed by a click at 57, 30, without and with Shift.
    auto* table = window->findChild<TDesignTablePanel*>(QStringLiteral("panDesTable"));
    ASSERT_NE(table, nullptr);
    QStandardItem* node = FindFieldNode(*table->Model(), QStringLiteral("Country"));
    ASSERT_NE(node, nullptr);
    for (const bool shift : {false, true}) {
        const QList<QWidget*> before = designer->CardControls();
        table->PlaceColumn(node->row());
        ASSERT_TRUE(designer->PlacementArmed());
        click({57, 30}, shift ? Qt::ShiftModifier : Qt::NoModifier);
        QList<QWidget*> made;
        for (QWidget* control : designer->CardControls()) {
            if (!before.contains(control))
                made.append(control);
        }
        ASSERT_EQ(made.size(), 2) << shift;
        const QRect caption = made[0]->geometry();
        const QRect edit = made[1]->geometry();
        EXPECT_EQ(CardControlOf(made[1]).field.toUpper(), QStringLiteral("COUNTRY"));
        EXPECT_EQ(caption.topLeft(), QPoint(50, 30)) << shift;
        EXPECT_EQ(edit.topLeft(), shift ? QPoint(50, 30 + caption.height() + 1) : QPoint(57 + caption.width() + 10, 30))
            << shift;
        Keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
        EXPECT_EQ(designer->CardControls().size(), before.size());
    }
}

// The file menu of the designer: "Nieuw" empties the card in memory only, "Opslaan" of that card
// asks its name, "Openen" loads another screen and "Verwijderen" deletes one that is not current.
TEST_F(CardDesignerWindowTest, TheFileMenuMakesSavesOpensAndDeletesScreens)
{
    ShowStartedWindow();
    TDesigner* designer = Open();
    ASSERT_NE(designer, nullptr);
    const QString adminIni = DataFolder() + QStringLiteral("Demo/admin.ini");
    const QString before = ReadSetting(adminIni, QStringLiteral("SCHERMA"));
    ASSERT_FALSE(before.isEmpty());

    MenuItem(window.get(), "pop_File", "Nieuw")->trigger();
    EXPECT_TRUE(designer->CardControls().isEmpty());
    EXPECT_EQ(designer->ScreenName(), QStringLiteral("nil"));
    EXPECT_EQ(ReadSetting(adminIni, QStringLiteral("SCHERMA")), before);

    // A label placed by the element bar and a click, then saved under the name asked.
    auto* table = window->findChild<TDesignTablePanel*>(QStringLiteral("panDesTable"));
    ASSERT_NE(table, nullptr);
    QTest::mouseClick(table->Element(2), Qt::LeftButton);
    QWidget* panel = Panel();
    QWidget* under = panel->childAt(QPoint(40, 40));
    ASSERT_NE(under, nullptr);
    QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(panel, QPoint(40, 40)));
    ASSERT_EQ(designer->CardControls().size(), 1);
    messages.clear();
    MenuItem(window.get(), "pop_File", "Opslaan")->trigger();
    EXPECT_TRUE(Said(QStringLiteral("Geef naam voor sjabloon")));
    EXPECT_EQ(designer->ScreenName(), QStringLiteral("Nieuw"));
    EXPECT_EQ(ReadSetting(adminIni, QStringLiteral("SCHERMA")), QStringLiteral("Nieuw"));
    EXPECT_EQ(ReadScreenFile(DataFolder() + QStringLiteral("Demo/Nieuw.cmp")).controls.size(), 1);
    EXPECT_FALSE(designer->IsModified());

    // "Openen" the earlier screen.
    WhenModal<QInputDialog>([before](QInputDialog* dialog) {
        dialog->setTextValue(before);
        dialog->accept();
    });
    MenuItem(window.get(), "pop_File", "Openen")->trigger();
    EXPECT_EQ(designer->ScreenName(), before);
    EXPECT_NE(EditOf(QStringLiteral("Name")), nullptr);
    EXPECT_EQ(ReadSetting(adminIni, QStringLiteral("SCHERMA")), before);

    // "Verwijderen" offers the other screens only; "Ja" deletes the file.
    QStringList offered;
    WhenModal<QInputDialog>([&offered](QInputDialog* dialog) {
        offered = dialog->comboBoxItems();
        dialog->setTextValue(QStringLiteral("Nieuw"));
        dialog->accept();
    });
    MenuItem(window.get(), "pop_File", "Verwijderen")->trigger();
    EXPECT_TRUE(offered.contains(QStringLiteral("Nieuw")));
    EXPECT_FALSE(offered.contains(before));
    EXPECT_FALSE(QFile::exists(DataFolder() + QStringLiteral("Demo/Nieuw.cmp")));
    EXPECT_EQ(designer->ScreenName(), before);

    // A new card left unchanged is no screen: the contacts card shows the stored one again.
    MenuItem(window.get(), "pop_File", "Nieuw")->trigger();
    ASSERT_TRUE(designer->CardControls().isEmpty());
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("xbtnDesSluiten")), Qt::LeftButton);
    ASSERT_EQ(window->CurrentModule(), 1);
    EXPECT_NE(EditOf(QStringLiteral("Name")), nullptr);
}
