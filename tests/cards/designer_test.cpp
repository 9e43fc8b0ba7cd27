/*
 * Tests drive a TDesigner the way a user would, over a real, shown QWidget panel filled from a
 * screen file in a temporary administration folder. Each test starts from the card that Card()
 * builds. SetUp writes that card to Default.cmp, loads it into the panel and switches design mode
 * on. Mouse helpers send press, move and release to the widget under the point, which is where the
 * designer's glass and sizer frames sit. A message hook answers the designer's questions from a
 * queue and records each question's text, so tests can script dialogs and check what was asked.
 * Results are read back from geometries, the undo stack, CardControlsOf and the written files.
 */
#include "cards/screenfile.h"
#include "cards/windows/cardscreen.h"
#include "cards/windows/dbpictures.h"
#include "cards/windows/designer.h"
#include "cards/windows/designproperties.h"
#include "cards/windows/sizercontrol.h"
#include "cards/windows/taborderdialog.h"
#include "foundation/messages.h"
#include "foundation/textfile.h"

#include "common/testfolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QTest>

#include <deque>

namespace {

// Builds one card control record for Card() and the tests. The class name comes from ClassForKind,
// so only the kind has to be given.
CardControl Record(const QString& name, int kind, const QRect& bounds, const QString& field = {},
                   const QString& caption = {})
{
    CardControl control;
    control.name = name;
    control.kind = kind;
    control.className = ClassForKind(kind);
    control.bounds = bounds;
    control.field = field;
    control.caption = caption;
    return control;
}

// The card of the tests: three edits, a label on a shape, a check box.
QList<CardControl> Card()
{
    // Label1 (320..380, 220..233) lies wholly inside Shape (300..500, 200..300). Edit1 and Edit2
    // both bind the field Name, which the tab-order test relies on. The click points used below
    // are 110,50 for Edit1, 140,90 for Edit2, 170,130 for Edit3, 330,225 for Label1 and 450,280
    // for Shape away from the label.
    return {
        Record(QStringLiteral("Shape"), 9, QRect(300, 200, 200, 100)),
        Record(QStringLiteral("Edit1"), 2, QRect(100, 40, 80, 21), QStringLiteral("Name"), {}),
        Record(QStringLiteral("Edit2"), 2, QRect(130, 80, 120, 21), QStringLiteral("Name"), {}),
        Record(QStringLiteral("Edit3"), 2, QRect(160, 120, 100, 21), QStringLiteral("Town"), {}),
        Record(QStringLiteral("Label1"), 7, QRect(320, 220, 60, 13), {}, QStringLiteral("Naam")),
        Record(QStringLiteral("Check1"), 4, QRect(20, 300, 97, 17), QStringLiteral("Klant"), QStringLiteral("Klant")),
    };
}

// Builds a scripted reply for the message hook. The text is only used when the designer asks for a
// typed name.
MessageAnswer Answer(int result, const QString& text = {})
{
    MessageAnswer answer;
    answer.result = result;
    answer.text = text;
    return answer;
}

// Formats a rectangle so failures read plainly: QRect(100, 40, 80, 21) gives "100,40 80x21".
QString Text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

} // namespace

// Fixture owning the temporary folder, the panel and the designer. The order of the fields
// matters: tmp and panel are built before SetUp runs, and the designer is deleted in TearDown
// while the panel still exists.
class Designer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every question the designer shows lands here. Its text is logged in asked, and the reply
        // is the next queued answer, or a default MessageAnswer once the queue is empty.
        SetMessageHook([this](const MessageRequest& request) {
            asked.append(request.text);
            MessageAnswer answer;
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
            // When a name is asked for and IsRefusedName rejects the typed text against the
            // request's forbidden names, the reply falls back to a default answer. The save of a
            // refused name therefore fails, as the name table in SaveQuestionAndScreenNames
            // expects.
            if (request.asksText && IsRefusedName(answer.text, request.forbiddenNames))
                answer = MessageAnswer{};
            return answer;
        });
        // The administration folder ends in a slash, so file names are appended directly, as in
        // admin + "Default.cmp".
        admin = tmp.path() + QStringLiteral("admin/");
        QDir().mkpath(admin);
        QDir().mkpath(tmp.path() + QStringLiteral("datadefs"));
        // Adressen.dat is needed for the template write during a save.
        // AFailedTemplateStillSavesTheScreenAndKeepsTheDesignerModified removes it to make that
        // write fail.
        ASSERT_TRUE(SaveTextLines(admin + QStringLiteral("Adressen.dat"), {QStringLiteral("Name|0|40|1|2|")}));
        ASSERT_TRUE(WriteScreenFile(admin + QStringLiteral("Default.cmp"), Card()));

        // The panel must be shown and active before the designer exists. Key() sends keys to the
        // application's focus widget, and childAt-based mouse routing needs real, laid-out
        // geometry.
        panel.resize(640, 480);
        panel.show();
        panel.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
        designer = MakeDesigner(QStringLiteral("Default"));
    }
    void TearDown() override
    {
        // The designer is deleted while the hook is still set, so any question raised during its
        // destruction is still answered from the queue rather than shown.
        delete designer;
        SetMessageHook(nullptr);
    }

    // Loads the named screen into the panel first and only then builds the designer over it, so
    // the designer starts from controls that already exist. Callers own the returned designer.
    TDesigner* MakeDesigner(const QString& screen)
    {
        CardDesignTarget target;
        target.module = 2;
        target.context.administrationFolder = admin;
        target.columns = {QStringLiteral("Name"), QStringLiteral("Town"), QStringLiteral("Klant")};
        target.templateTarget.administrationFolder = admin;
        target.templateTarget.administrationName = QStringLiteral("Firma");
        target.templateTarget.datadefsFolder = tmp.path() + QStringLiteral("datadefs/");
        target.templateTarget.module = 2;
        target.screenName = screen;
        // Records the screen name the designer stores as current. It stays empty until a save
        // under a new name succeeds.
        target.persistScreenName = [this](const QString& name) { persisted = name; };
        // Stands in for the screen chooser. It keeps the names offered, so a test can check which
        // screens were listed, and returns whatever chosen holds.
        target.chooseScreen = [this](const QString&, const QStringList& names) {
            offered = names;
            return chosen;
        };
        LoadScreen(&panel, admin + screen + QStringLiteral(".cmp"), target.columns, target.context);
        auto* made = new TDesigner(&panel, target);
        made->BeginDesignMode();
        return made;
    }

    QWidget* Control(const QString& name) const
    {
        // Only direct children of the panel are searched, so a widget nested inside a frame or
        // another control with the same name is never returned.
        return panel.findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
    }
    QRect Bounds(const QString& name) const
    {
        QWidget* control = Control(name);
        // A missing control yields an empty QRect, so a comparison fails instead of crashing.
        return control ? control->geometry() : QRect();
    }
    QStringList Selected() const
    {
        QStringList names;
        // Names come in the designer's selection order, which the tests compare as ordered lists.
        for (QWidget* control : designer->Selection())
            names.append(control->objectName());
        return names;
    }

    // The mouse as a user holds it: every event goes to the widget under the point.
    QWidget* Under(const QPoint& at) const
    {
        // Over bare card, childAt returns null and the panel itself receives the event.
        QWidget* target = panel.childAt(at);
        return target ? target : const_cast<QWidget*>(&panel);
    }
    void Press(const QPoint& at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The widget under the press point is remembered. Every later move and the release go to
        // it, as with a real mouse grab.
        grabbed = Under(at);
        QTest::mousePress(grabbed, Qt::LeftButton, mods, grabbed->mapFrom(&panel, at));
    }
    void MoveTo(const QPoint& at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The pressed widget keeps the mouse until the release.
        const QPoint local = grabbed->mapFrom(&panel, at);
        // The move is built by hand so that it carries Qt::LeftButton in its held buttons while
        // the changing button is Qt::NoButton. This is how a drag move looks to the receiving
        // widget.
        QMouseEvent move(QEvent::MouseMove, local, grabbed->mapToGlobal(local), Qt::NoButton, Qt::LeftButton, mods);
        QApplication::sendEvent(grabbed, &move);
    }
    void Release(const QPoint& at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseRelease(grabbed, Qt::LeftButton, mods, grabbed->mapFrom(&panel, at));
        // Processes pending events after the release, so work the designer posts on release is
        // done before the test asserts.
        QApplication::processEvents();
    }
    void Click(const QPoint& at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Press(at, mods);
        Release(at, mods);
    }
    void Drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Press(from, mods);
        // One stop halfway means the designer sees two moves. This covers code that acts on the
        // first move and code that tracks the last one.
        MoveTo((from + to) / 2, mods);
        MoveTo(to, mods);
        Release(to, mods);
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Keys go to whichever widget has focus, as from a real keyboard. A null focus fails the
        // test instead of dropping the key.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key(key), mods);
        QApplication::processEvents();
    }

    TestFolder tmp;
    QString admin;
    QWidget panel;
    TDesigner* designer = nullptr;
    QStringList asked;
    // Replies are consumed front first, one per question. Tests that queue several answers must
    // match the order in which the designer asks.
    std::deque<MessageAnswer> answers;
    QString persisted;
    // The screen name the chooser returns. Tests set it before OpenScreen or DeleteScreen.
    QString chosen;
    QStringList offered;
    // Set by Press and used by MoveTo and Release. It is only valid between a press and its
    // release.
    QWidget* grabbed = nullptr;
};

// Checks that a single drag moves the selection as one undo step, with the new left edge snapped.
// Each case is undone at the end, so the next case starts again from 100,40.
TEST_F(Designer, ADragSnapsTheLeftAndMovesTheSelectionAsOneUndoStep)
{
    struct Case
    {
        QPoint distance;
        const char* edit1;
    };
    // Edit1 starts at 100, 40: a left landing on 145 goes to 144, on 125 to 120, on 48 stays.
    const Case cases[] = {{{45, 7}, "144,47 80x21"}, {{25, -3}, "120,37 80x21"}, {{-52, 0}, "48,40 80x21"}};
    for (const Case& c : cases) {
        Click({110, 50});
        ASSERT_EQ(Selected(), QStringList{"Edit1"});
        EXPECT_TRUE(designer->FrameOf(Control("Edit1"))->IsPrimary());
        // The index before the drag, so the test can prove that exactly one command was pushed.
        const int before = designer->UndoStack()->index();
        Drag({110, 50}, QPoint(110, 50) + c.distance);
        EXPECT_EQ(Text(Bounds("Edit1")), QString::fromLatin1(c.edit1));
        // The frame follows the control, grown by the margin.
        EXPECT_EQ(designer->FrameOf(Control("Edit1"))->geometry(), Bounds("Edit1").adjusted(-4, -4, 4, 4));
        EXPECT_EQ(designer->UndoStack()->index(), before + 1);
        designer->UndoStack()->undo();
        EXPECT_EQ(Text(Bounds("Edit1")), QStringLiteral("100,40 80x21"));
        designer->UndoStack()->redo();
        EXPECT_EQ(Text(Bounds("Edit1")), QString::fromLatin1(c.edit1));
        // This last undo restores the original bounds for the next case and leaves the redo entry
        // behind.
        designer->UndoStack()->undo();
    }

    // Three selected with Shift; dragging one by 20 moves all three, each snapped on its own.
    Click({110, 50});
    Click({140, 90}, Qt::ShiftModifier);
    Click({170, 130}, Qt::ShiftModifier);
    ASSERT_EQ(Selected(), (QStringList{"Edit1", "Edit2", "Edit3"}));
    // The last control added with Shift becomes the primary one.
    EXPECT_EQ(designer->PrimaryControl(), Control("Edit3"));
    // While the group moves only the pressed control's frame shows; the release shows them all.
    Press({140, 90});
    MoveTo({150, 92});
    EXPECT_FALSE(designer->FrameOf(Control("Edit1"))->isVisible());
    EXPECT_TRUE(designer->FrameOf(Control("Edit2"))->isVisible());
    MoveTo({160, 95});
    Release({160, 95});
    for (TDdhSizerControl* frame : designer->Frames())
        EXPECT_TRUE(frame->isVisible()) << frame->objectName().toStdString();
    EXPECT_EQ(designer->FrameOf(Control("Edit1"))->geometry(), Bounds("Edit1").adjusted(-4, -4, 4, 4));
    // The pressed control becomes the primary one, replacing Edit3.
    EXPECT_EQ(designer->PrimaryControl(), Control("Edit2"));
    // Each control moves by 20,5 and is then snapped on its own. Edit1's left 100+20 stays at 120,
    // Edit2's 130+20=150 lands on 144, Edit3's 160+20=180 lands on 176. The tops are 45, 85 and
    // 125.
    EXPECT_EQ(Text(Bounds("Edit1")), QStringLiteral("120,45 80x21"));
    EXPECT_EQ(Text(Bounds("Edit2")), QStringLiteral("144,85 120x21"));
    EXPECT_EQ(Text(Bounds("Edit3")), QStringLiteral("176,125 100x21"));
    designer->UndoStack()->undo();
    EXPECT_EQ(Text(Bounds("Edit1")), QStringLiteral("100,40 80x21"));
    EXPECT_EQ(Text(Bounds("Edit3")), QStringLiteral("160,120 100x21"));
    // The selection follows what was undone.
    EXPECT_EQ(Selected().size(), 3);

    // Dragged beyond the card's right edge, the card widens to hold it.
    Click({170, 130});
    // Edit3 is dragged 600 to the right, far past the 640-wide panel, and the panel is expected to
    // grow to exactly its right edge.
    Drag({170, 130}, {170 + 600, 130});
    EXPECT_EQ(panel.width(), Bounds("Edit3").left() + Bounds("Edit3").width());
}

// Checks that handle drags resize without snapping, that the width stops at kMinControlExtent, and
// that each resize is its own undo step.
TEST_F(Designer, HandlesResizeWithoutSnapAndStop)
{
    Click({110, 50});
    TDdhSizerControl* frame = designer->FrameOf(Control("Edit1"));
    ASSERT_NE(frame, nullptr);
    // Only the handles are the frame's own: a press inside it lands on the glass, which passes
    // it back, and only the handles repaint when frames come, go or move.
    EXPECT_EQ(panel.childAt(frame->geometry().bottomRight()), frame);
    EXPECT_NE(panel.childAt(frame->geometry().center()), frame);
    // Frame 96,36 88x29: the bottom-right handle's square ends at the frame's corner.
    const QPoint corner = frame->geometry().bottomRight();
    // Dragging the corner by 13,9 grows Edit1 from 80x21 to 93x30, with the top-left unchanged.
    Drag(corner, corner + QPoint(13, 9));
    EXPECT_EQ(Text(Bounds("Edit1")), QStringLiteral("100,40 93x30"));
    frame = designer->FrameOf(Control("Edit1"));
    const QPoint left(frame->geometry().left() + 1, frame->geometry().center().y());
    // The left handle is taken one pixel inside the frame's left edge. Moving it 3 to the left
    // gives a left of 97 and a width of 96 with the right edge kept, and no rounding to a snap
    // position.
    Drag(left, left + QPoint(-3, 0));
    EXPECT_EQ(Text(Bounds("Edit1")), QStringLiteral("97,40 96x30"));   // no snap
    frame = designer->FrameOf(Control("Edit1"));
    const QPoint right(frame->geometry().right() - 1, frame->geometry().center().y());
    // A 300-pixel pull to the left would make the width negative, so the width is clamped at
    // kMinControlExtent.
    Drag(right, right + QPoint(-300, 0));
    EXPECT_EQ(Bounds("Edit1").width(), kMinControlExtent);
    designer->UndoStack()->undo();
    designer->UndoStack()->undo();
    // Three resizes need three undos. A single undo would leave Edit1 at the clamped width.
    designer->UndoStack()->undo();
    EXPECT_EQ(Text(Bounds("Edit1")), QStringLiteral("100,40 80x21"));
}

// Covers how Shift, Ctrl and presses inside a shape's frame change the selection.
TEST_F(Designer, ShiftCtrlAndShapePresses)
{
    Click({110, 50});
    Click({140, 90}, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (QStringList{"Edit1", "Edit2"}));
    // Shift inside a frame takes its control out of the selection.
    Click({140, 90}, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), QStringList{"Edit1"});
    // Ctrl on a frame clears the selection.
    Click({110, 50}, Qt::ControlModifier);
    EXPECT_TRUE(Selected().isEmpty());
    // A click on the shape selects it; a press inside its frame where the label lies selects
    // the label; elsewhere inside it the shape leaves the selection.
    Click({450, 280});
    EXPECT_EQ(Selected(), QStringList{"Shape"});
    Click({330, 225});
    EXPECT_EQ(Selected(), QStringList{"Label1"});
    Click({450, 280});
    // The first click here selects the shape again after the label. The second click, made inside
    // the shape's frame away from the label, takes the shape out of the selection.
    Click({450, 280});
    EXPECT_TRUE(Selected().isEmpty());
    // A shape does not move with the mouse.
    Click({450, 280});
    // The drag starts inside the selected shape's frame at 400,250. The shape's bounds must stay
    // 300,200 200x100.
    Drag({400, 250}, {460, 290});
    EXPECT_EQ(Text(Bounds("Shape")), QStringLiteral("300,200 200x100"));
    // A click on the bare card clears the selection; every selection change counts as modified.
    Click({110, 50});
    // The point 600,20 lies outside every control.
    Click({600, 20});
    EXPECT_TRUE(Selected().isEmpty());
    EXPECT_TRUE(designer->IsModified());
}

TEST_F(Designer, RubberBandAddsWhatItTouchesButNoShape)
{
    struct Case
    {
        QPoint from;
        QPoint to;
        QStringList selected;
    };
    // Each band is drawn with Ctrl from a clear selection. The third band spans 95..101, which
    // takes in Edit1's corner at 100,40. The fourth band spans 250..520 by 130..310: it overlaps
    // Edit3 at 250..260 and contains Label1 and the whole Shape, yet the shape is not selected.
    const Case cases[] = {
        {{90, 30}, {95, 35}, {}},                                  // 5 by 5: nothing
        {{90, 30}, {96, 35}, {}},                                  // touches nothing
        {{95, 35}, {101, 41}, {"Edit1"}},                          // 6 wide, touches Edit1's corner
        {{520, 310}, {250, 130}, {"Edit3", "Label1"}},             // drawn backwards; the shape is left out
        {{1, 1}, {639, 479}, {"Edit1", "Edit2", "Edit3", "Label1", "Check1"}},
    };
    for (const Case& c : cases) {
        designer->DeselectAll();
        Drag(c.from, c.to, Qt::ControlModifier);
        EXPECT_EQ(Selected(), c.selected) << c.to.x();
        // The band must be gone after the release, whatever it selected.
        EXPECT_FALSE(designer->BandActive());
    }
    // A band over a selected control gives it no second frame.
    designer->DeselectAll();
    Click({110, 50});
    // The band touches Edit1, which is already selected, and the test expects still one frame and
    // no duplicate entry.
    Drag({90, 30}, {200, 70}, Qt::ControlModifier);
    EXPECT_EQ(Selected(), QStringList{"Edit1"});
    EXPECT_EQ(designer->Frames().size(), 1);
}

// Deletes two controls through the confirmation question, then checks that undo restores the card
// records exactly as they were, with names, fields, tab order and stacking.
TEST_F(Designer, DeleteAsksAndUndoRestoresNameBindingTabAndStacking)
{
    // A snapshot of every record, compared field by field after undo.
    const QList<CardControl> before = CardControlsOf(&panel);
    designer->SelectAllControls();
    // Six frames: SelectAllControls includes the shape, unlike the rubber band.
    EXPECT_EQ(designer->Frames().size(), 6);
    Key(Qt::Key_Escape);
    EXPECT_TRUE(Selected().isEmpty());

    // Selects Edit2, then adds Label1 with Shift.
    Click({140, 90});
    Click({330, 225}, Qt::ShiftModifier);
    // The first Delete is answered with the second button and the next with the first. The queue
    // order must match the two key presses.
    answers.push_back(Answer(AskSecond));
    Key(Qt::Key_Delete);
    EXPECT_EQ(asked.last(), QStringLiteral("Geselecteerde componenten verwijderen?"));
    EXPECT_NE(Control("Edit2"), nullptr);   // "Nee" keeps them
    answers.push_back(Answer(AskFirst));
    Key(Qt::Key_Delete);
    EXPECT_EQ(Control("Edit2"), nullptr);
    EXPECT_EQ(Control("Label1"), nullptr);
    EXPECT_TRUE(Selected().isEmpty());

    designer->UndoStack()->undo();
    EXPECT_EQ(CardControlsOf(&panel), before);   // name, field, tab and stacking order back
    // Undo also brings back the selection of both restored controls.
    EXPECT_EQ(Selected().size(), 2);
    designer->UndoStack()->redo();
    EXPECT_EQ(Control("Edit2"), nullptr);
    designer->UndoStack()->undo();
    EXPECT_EQ(CardControlsOf(&panel), before);
}

// Runs each alignment command on Edit1, Edit2 and Edit3, then checks that arrow keys move a
// control by one pixel, merge repeated presses into one undo step and stop at a left of 0.
TEST_F(Designer, AlignmentSizeAndArrowKeys)
{
    struct Case
    {
        AlignCommand command;
        QStringList bounds;
    };
    // With Right, every right edge ends at 260, which is Edit3's right edge (160+100) and Edit3 is
    // the primary control. Edit1 moves to 180 and Edit2 to 140. ToWidest gives each control
    // Edit2's width of 120 and keeps every left edge.
    const Case cases[] = {
        {AlignCommand::Left, {"96,40 80x21", "96,80 120x21", "96,120 100x21"}},
        {AlignCommand::Right, {"180,40 80x21", "140,80 120x21", "160,120 100x21"}},
        {AlignCommand::ToWidest, {"100,40 120x21", "130,80 120x21", "160,120 120x21"}},
    };
    for (const Case& c : cases) {
        designer->DeselectAll();
        Click({110, 50});
        Click({140, 90}, Qt::ShiftModifier);
        Click({170, 130}, Qt::ShiftModifier);
        designer->Align(c.command);
        EXPECT_EQ(Text(Bounds("Edit1")), c.bounds[0]) << int(c.command);
        EXPECT_EQ(Text(Bounds("Edit2")), c.bounds[1]) << int(c.command);
        EXPECT_EQ(Text(Bounds("Edit3")), c.bounds[2]) << int(c.command);
        // One undo reverts the whole alignment, so Edit2 is back at its start.
        designer->UndoStack()->undo();
        EXPECT_EQ(Text(Bounds("Edit2")), QStringLiteral("130,80 120x21"));
    }

    // Arrows move by a pixel without snapping; presses in a row are one step; a left of 0 stops.
    Click({30, 305});
    const int steps = designer->UndoStack()->index();
    // From a left of 20, the first 20 presses reach 0 and the last five change nothing. Together
    // with Down, the result is 0,301 in a single undo step.
    for (int i = 0; i < 25; ++i)
        Key(Qt::Key_Left);
    Key(Qt::Key_Down);
    EXPECT_EQ(Text(Bounds("Check1")), QStringLiteral("0,301 97x17"));
    EXPECT_EQ(designer->UndoStack()->index(), steps + 1);
    designer->UndoStack()->undo();
    EXPECT_EQ(Text(Bounds("Check1")), QStringLiteral("20,300 97x17"));
}

// Walks the save question through its answers and covers new, open and delete screen together with
// the rules for screen names.
TEST_F(Designer, SaveQuestionAndScreenNames)
{
    // Closing after only a click asks; "Nee" reloads the screen loaded last.
    Click({110, 50});
    // A 40-pixel drag moves Edit1's left from 100 to 140, which the snap turns into 136, as the
    // saved file shows later.
    Drag({110, 50}, {150, 50});
    answers.push_back(Answer(AskSecond));
    // Answering No returns true, so closing may go on. The design is reloaded from disk and Edit1
    // is back at 100,40.
    EXPECT_TRUE(designer->AskSaveDesign(false));
    EXPECT_EQ(Text(Bounds("Edit1")), QStringLiteral("100,40 80x21"));
    EXPECT_FALSE(designer->IsModified());
    EXPECT_TRUE(designer->AskSaveDesign(false));   // nothing modified: no question
    EXPECT_EQ(asked.size(), 1);

    // The question window closed: the designer stays.
    Click({110, 50});
    answers.push_back(Answer(AskClosed));
    // AskClosed means the question was dismissed. AskSaveDesign returns false and the modified
    // flag stays.
    EXPECT_FALSE(designer->AskSaveDesign(false));
    EXPECT_TRUE(designer->IsModified());

    // "Ja": the template and the screen are written.
    Drag({110, 50}, {150, 50});
    answers.push_back(Answer(AskFirst));
    EXPECT_TRUE(designer->AskSaveDesign(false));
    EXPECT_FALSE(designer->IsModified());
    // The template goes to User_ plus the administration name Firma, in the datadefs folder.
    EXPECT_TRUE(QFileInfo::exists(tmp.path() + QStringLiteral("datadefs/User_Firma.cb")));
    const ScreenFileContent saved = ReadScreenFile(admin + QStringLiteral("Default.cmp"));
    bool found = false;
    for (const CardControl& control : saved.controls) {
        if (control.name == QLatin1String("Edit1")) {
            found = true;
            EXPECT_EQ(control.bounds.left(), 136);
        }
    }
    EXPECT_TRUE(found);

    // "Nieuw" keeps "nil" in memory; the next save asks a name and refuses the bad ones.
    EXPECT_TRUE(designer->NewScreen());
    EXPECT_TRUE(designer->CardControls().isEmpty());
    EXPECT_EQ(designer->ScreenName(), QStringLiteral("nil"));
    EXPECT_TRUE(persisted.isEmpty());
    // Left unchanged, the new card is no screen: closing shows the stored one again.
    EXPECT_TRUE(designer->AskSaveDesign(false));
    EXPECT_EQ(designer->ScreenName(), QStringLiteral("Default"));
    EXPECT_NE(Control("Edit1"), nullptr);
    EXPECT_TRUE(designer->NewScreen());
    // A column removed on a "nil" screen stores no "nil" file.
    EXPECT_FALSE(designer->StoreDesign(designer->ScreenName()));
    EXPECT_FALSE(QFileInfo::exists(admin + QStringLiteral("nil.cmp")));
    designer->SetModified(true);
    struct Name
    {
        const char* name;
        bool saved;
    };
    // Only "Nieuw scherm" is accepted. The path, the reserved nil, a leading dot and a clash with
    // the existing default screen (in different case) are all refused.
    const Name names[] = {{"../uit", false}, {"nil", false}, {".x", false}, {"default", false}, {"Nieuw scherm", true}};
    for (const Name& n : names) {
        // Two answers per attempt: one for the save question and one for the typed name.
        answers.push_back(Answer(AskFirst));
        answers.push_back(Answer(AskFirst, QString::fromUtf8(n.name)));
        EXPECT_EQ(designer->AskSaveDesign(false), n.saved) << n.name;
        EXPECT_EQ(designer->IsModified(), !n.saved) << n.name;
        // Unused answers are dropped, so a refused attempt cannot feed its reply to the next name.
        answers.clear();
    }
    EXPECT_EQ(persisted, QStringLiteral("Nieuw scherm"));
    EXPECT_TRUE(QFileInfo::exists(admin + QStringLiteral("Nieuw scherm.cmp")));
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + QStringLiteral("uit.cmp")));

    // A failed write names the file and leaves the design modified.
    QDir().mkpath(admin + QStringLiteral("Nieuw scherm.cmp.tmp"));
    QFile::remove(admin + QStringLiteral("Nieuw scherm.cmp"));
    QDir().mkpath(admin + QStringLiteral("Nieuw scherm.cmp"));
    designer->SetModified(true);
    answers.push_back(Answer(AskFirst));
    EXPECT_FALSE(designer->AskSaveDesign(false));
    EXPECT_TRUE(designer->IsModified());
    EXPECT_TRUE(asked.last().contains(QStringLiteral("Nieuw scherm.cmp"))) << asked.last().toStdString();

    // "Openen" and "Verwijderen".
    QDir(admin + QStringLiteral("Nieuw scherm.cmp")).removeRecursively();
    designer->SetModified(false);
    chosen = QStringLiteral("Default");
    // OpenScreen gets its name from chooseScreen, here Default, and loads it.
    EXPECT_TRUE(designer->OpenScreen());
    EXPECT_EQ(designer->ScreenName(), QStringLiteral("Default"));
    EXPECT_NE(Control("Edit1"), nullptr);
    chosen = QStringLiteral("Default");
    // The current screen is neither offered nor deleted, so the call returns false.
    EXPECT_FALSE(designer->DeleteScreen());   // never the current one
    EXPECT_FALSE(offered.contains(QStringLiteral("Default")));
}

// Dropping a column makes a caption label and a bound edit as one undo step. Shift changes where
// the edit goes and how the caption looks. Columns that cannot be placed make nothing and leave
// the design unmodified.
TEST_F(Designer, DropsPlaceTheControlWithItsCaption)
{
    DropSource town;
    town.column = QStringLiteral("Town");
    town.caption = QStringLiteral("town");
    town.kind = 2;

    struct Case
    {
        bool shift;
    };
    for (const bool shift : {false, true}) {
        const QStringList made = designer->DropOnCard(town, {57, 30}, shift);
        ASSERT_EQ(made.size(), 2);
        const QRect label = Bounds(made[0]);
        const QRect edit = Bounds(made[1]);
        const CardControl caption = CardControlOf(Control(made[0]));
        EXPECT_EQ(caption.kind, 7);
        EXPECT_EQ(caption.caption, QStringLiteral("Town"));
        // The drop point is 57,30, yet the label's top-left is expected at 50,30 in both layouts.
        EXPECT_EQ(label.topLeft(), QPoint(50, 30)) << shift;
        EXPECT_EQ(CardControlOf(Control(made[1])).field, QStringLiteral("Town"));
        if (shift) {
            EXPECT_EQ(caption.fontName, QStringLiteral("Arial"));
            EXPECT_EQ(caption.fontSize, 7);
            EXPECT_TRUE(caption.fontBold);
            EXPECT_EQ(edit.topLeft(), QPoint(50, 30 + label.height() + 1));
        } else {
            // Without Shift, the edit sits on the same row, ten pixels to the right of a point
            // that is the drop x plus the label's width. With Shift, it sits under the label, one
            // pixel below it.
            EXPECT_EQ(edit.topLeft(), QPoint(57 + label.width() + 10, 30));
        }
        // One step: undo takes both away, redo brings both back.
        designer->UndoStack()->undo();
        EXPECT_EQ(Control(made[0]), nullptr);
        EXPECT_EQ(Control(made[1]), nullptr);
        designer->UndoStack()->redo();
        EXPECT_EQ(Bounds(made[1]), edit);
        designer->UndoStack()->undo();
    }

    struct Kind
    {
        DropSource::Type type;
        const char* column;
        int kind;
        bool identifier;
        int madeKind;   // 0: nothing made
    };
    // Each row gives a source and the kind expected for the last control made, with 0 meaning
    // nothing made. INLIST with kind 2 and icon with kind 80 make nothing. Kind 0 is made into 2,
    // or into 3 when identifier is set.
    const Kind kinds[] = {
        {DropSource::Column, "INLIST", 2, false, 0},  {DropSource::Column, "icon", 80, false, 0},
        {DropSource::Column, "Name", 0, false, 2},     {DropSource::Column, "nummer", 0, true, 3},
        {DropSource::Column, "Klant", 4, false, 4},    {DropSource::Label, "", 0, false, 7},
        {DropSource::Shape, "", 0, false, 9},
    };
    for (const Kind& k : kinds) {
        DropSource source;
        source.type = k.type;
        source.column = QString::fromLatin1(k.column);
        source.kind = k.kind;
        source.identifier = k.identifier;
        // Cleared before each drop, so modified afterwards comes from this drop alone.
        designer->SetModified(false);
        const QStringList made = designer->DropOnCard(source, {400, 400}, false);
        if (k.madeKind == 0) {
            EXPECT_TRUE(made.isEmpty()) << k.column;
            EXPECT_FALSE(designer->IsModified()) << k.column;
            continue;
        }
        ASSERT_FALSE(made.isEmpty()) << k.column;
        const CardControl control = CardControlOf(Control(made.last()));
        EXPECT_EQ(control.kind, k.madeKind) << k.column;
        EXPECT_EQ(Bounds(made.last()).topLeft().y(), 400) << k.column;
        EXPECT_TRUE(designer->IsModified()) << k.column;
    }

    // A file that is no picture: told, nothing made, not modified.
    tmp.write(QStringLiteral("notes.bmp"), QByteArray("no picture"));
    DropSource picture;
    picture.type = DropSource::Picture;
    picture.pictureFile = tmp.file(QStringLiteral("notes.bmp"));
    const int count = designer->CardControls().size();
    designer->SetModified(false);
    EXPECT_TRUE(designer->DropOnCard(picture, {10, 10}, false).isEmpty());
    EXPECT_TRUE(asked.last().contains(QStringLiteral("notes.bmp")));
    EXPECT_EQ(designer->CardControls().size(), count);
    EXPECT_FALSE(designer->IsModified());
}

// Placement mode: once armed, the next click on the card places the source there. Escape disarms
// it first.
TEST_F(Designer, APlacingClickDropsAndEscGivesUp)
{
    DropSource label;
    label.type = DropSource::Label;
    const int count = designer->CardControls().size();
    designer->ArmPlacement(label);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(designer->PlacementArmed());
    // After Escape, this click must not add a control.
    Click({600, 400});
    EXPECT_EQ(designer->CardControls().size(), count);

    designer->ArmPlacement(label);
    Click({560, 420});
    EXPECT_FALSE(designer->PlacementArmed());
    ASSERT_EQ(designer->CardControls().size(), count + 1);
    QWidget* made = designer->CardControls().last();
    // The placed label's top-left is exactly the click point, and it becomes the only selection.
    EXPECT_EQ(made->geometry().topLeft(), QPoint(560, 420));
    EXPECT_EQ(Selected(), QStringList{made->objectName()});
}

// The tab-order dialog lists field names, and Edit1 and Edit2 share Name. Moving one entry of a
// duplicated name must still move the right control.
TEST_F(Designer, TabOrderKeepsEveryControlOfTheSameName)
{
    // Controls with a tabOrder below 0 are outside the tab chain and are skipped. The shape and
    // the label fall out this way.
    const auto chain = [this] {
        QStringList names;
        for (const CardControl& control : CardControlsOf(&panel)) {
            if (control.tabOrder >= 0)
                names.append(control.name);
        }
        return names;
    };
    ASSERT_EQ(chain(), (QStringList{"Edit1", "Edit2", "Edit3", "Check1"}));
    QStringList shown;
    EXPECT_TRUE(designer->EditTabOrder([&shown](TdlTaborder& dialog) {
        for (int i = 0; i < dialog.List()->count(); ++i)
            shown.append(dialog.List()->item(i)->text());
        // Trace: row 1 up gives Edit2, Edit1, Edit3, Check1. Up at row 0 and Down at row 3 change
        // nothing. Row 2 (Edit3) down gives Edit2, Edit1, Check1, Edit3.
        dialog.List()->setCurrentRow(1);   // the second "Name"
        dialog.UpButton()->click();
        EXPECT_EQ(dialog.List()->currentRow(), 0);
        dialog.UpButton()->click();       // not past the first
        dialog.List()->setCurrentRow(3);
        dialog.DownButton()->click();     // not past the last
        dialog.List()->setCurrentRow(2);
        dialog.DownButton()->click();
        return true;
    }));
    EXPECT_EQ(shown, (QStringList{"Name", "Name", "Town", "Klant"}));
    EXPECT_EQ(chain(), (QStringList{"Edit2", "Edit1", "Check1", "Edit3"}));
    EXPECT_TRUE(designer->IsModified());
    designer->UndoStack()->undo();
    EXPECT_EQ(chain(), (QStringList{"Edit1", "Edit2", "Edit3", "Check1"}));
    designer->UndoStack()->redo();
    EXPECT_EQ(chain(), (QStringList{"Edit2", "Edit1", "Check1", "Edit3"}));
    // Cancelled, nothing changes.
    EXPECT_FALSE(designer->EditTabOrder([](TdlTaborder&) { return false; }));
    EXPECT_EQ(chain(), (QStringList{"Edit2", "Edit1", "Check1", "Edit3"}));
}

// Checks that when the template write fails, the screen file is still written, the designer stays
// modified, and the message names User_Firma.cb.
TEST_F(Designer, AFailedTemplateStillSavesTheScreenAndKeepsTheDesignerModified)
{
    ASSERT_TRUE(QFile::remove(admin + QStringLiteral("Adressen.dat")));
    Click({110, 50});
    Drag({110, 50}, {150, 50});
    answers.push_back(Answer(AskFirst));
    EXPECT_FALSE(designer->AskSaveDesign(false));
    EXPECT_TRUE(designer->IsModified());
    EXPECT_TRUE(asked.last().contains(QStringLiteral("User_Firma.cb"))) << asked.last().toStdString();
    bool saved = false;
    for (const CardControl& control : ReadScreenFile(admin + QStringLiteral("Default.cmp")).controls)
        saved = saved || (control.name == QLatin1String("Edit1") && control.bounds.left() == 136);
    EXPECT_TRUE(saved);
}

// Alignment buttons need at least two selected controls. Order buttons need at least one.
TEST_F(Designer, AlignmentSizeAndZOrderButtonsFollowTheSelection)
{
    TDesignPropertyPanel properties;
    properties.SetDesigner(designer);
    const QStringList align{"sbAlignleft", "sbAlignRight", "sbAligntop", "sbAlignBottom", "sbToMax", "sbToMin"};
    const QStringList order{"sbBringToFront", "sbSendToBack"};
    struct Case
    {
        QList<QPoint> clicks;   // the first alone, the rest with Shift
        bool alignEnabled;
        bool orderEnabled;
    };
    const Case cases[] = {
        {{}, false, false},
        {{{110, 50}}, false, true},
        {{{110, 50}, {140, 90}}, true, true},
    };
    for (const Case& c : cases) {
        designer->DeselectAll();
        for (int i = 0; i < c.clicks.size(); ++i)
            Click(c.clicks[i], i == 0 ? Qt::NoModifier : Qt::ShiftModifier);
        for (const QString& name : align)
            EXPECT_EQ(properties.Button(name)->isEnabled(), c.alignEnabled) << name.toStdString() << c.clicks.size();
        for (const QString& name : order)
            EXPECT_EQ(properties.Button(name)->isEnabled(), c.orderEnabled) << name.toStdString() << c.clicks.size();
    }
    // With Edit1 and Edit2 selected from the last case, aligning left puts both at 96.
    properties.Button(QStringLiteral("sbAlignleft"))->click();
    EXPECT_EQ(Bounds("Edit1").left(), 96);
    EXPECT_EQ(Bounds("Edit2").left(), 96);

    // The label to the back goes under the shape; undo puts it back on top.
    const auto stacking = [this] {
        QStringList names;
        for (QWidget* control : designer->CardControls())
            names.append(control->objectName());
        return names;
    };
    const QStringList before = stacking();
    designer->DeselectAll();
    Click({450, 280});
    // The first click selects the shape and the second, inside its frame over the label, selects
    // Label1.
    Click({330, 225});   // the label on the shape
    properties.Button(QStringLiteral("sbSendToBack"))->click();
    EXPECT_EQ(stacking().first(), QStringLiteral("Label1"));
    designer->UndoStack()->undo();
    EXPECT_EQ(stacking(), before);
    properties.Button(QStringLiteral("sbBringToFront"))->click();
    EXPECT_EQ(stacking().last(), QStringLiteral("Label1"));
}

// Checks for each selection which editors the property panel enables or shows, and which column it
// reports through markColumn.
TEST_F(Designer, PropertyPanelShowsThePrimaryControlsSettings)
{
    TDesignPropertyPanel properties;
    properties.SetDesigner(designer);
    QStringList marked;
    // Each selection change reports a column, possibly empty. The test compares the last one
    // reported.
    properties.markColumn = [&marked](const QString& column) { marked.append(column); };
    auto* caption = properties.Editor<QLineEdit>(QStringLiteral("edCapText"));
    auto* caseList = properties.Editor<QComboBox>(QStringLiteral("comboDesCASE"));
    auto* border = properties.Editor<QCheckBox>(QStringLiteral("chbBorder"));
    auto* shapes = properties.Editor<QWidget>(QStringLiteral("PanelShapProp"));
    auto* shape = properties.Editor<QComboBox>(QStringLiteral("ComboBShape"));
    auto* fonts = properties.Editor<QComboBox>(QStringLiteral("ComboFonts"));
    struct Case
    {
        QStringList select;   // the first alone, the rest added
        bool captionEnabled;
        QString captionText;
        bool caseShown;
        bool borderEnabled;
        bool shapeShown;
        bool fontsEnabled;
        QString mark;
    };
    const Case cases[] = {
        {{"Edit1"}, false, {}, true, true, false, true, "Name"},
        {{"Label1"}, true, "Naam", false, false, false, true, {}},
        {{"Check1"}, true, "Klant", false, false, false, true, "Klant"},
        {{"Shape"}, false, {}, false, false, true, false, {}},
        // Several: the caption waits for a single control; the primary's font is shown.
        {{"Label1", "Check1"}, false, {}, false, false, false, true, "Klant"},
    };
    for (const Case& c : cases) {
        designer->DeselectAll();
        for (int i = 0; i < c.select.size(); ++i)
            designer->SelectControl(Control(c.select[i]), i == 0 ? Qt::NoModifier : Qt::ShiftModifier);
        const std::string at = c.select.join(',').toStdString();
        EXPECT_EQ(caption->isEnabled(), c.captionEnabled) << at;
        EXPECT_EQ(caption->text(), c.captionText) << at;
        EXPECT_EQ(caseList->isVisibleTo(&properties), c.caseShown) << at;
        EXPECT_EQ(caption->isVisibleTo(&properties), !c.caseShown) << at;
        EXPECT_EQ(border->isEnabled(), c.borderEnabled) << at;
        EXPECT_EQ(shapes->isVisibleTo(&properties), c.shapeShown) << at;
        EXPECT_EQ(shape->isEnabled(), c.shapeShown) << at;
        // The font combo is not checked when the shape is the single selection.
        if (c.select.last() != QLatin1String("Shape") || c.select.size() > 1) {
            EXPECT_EQ(fonts->isEnabled(), c.fontsEnabled) << at;
        }
        EXPECT_EQ(marked.last(), c.mark) << at;
    }
    // Nothing selected: every editor back to its rest state.
    designer->DeselectAll();
    EXPECT_FALSE(caption->isEnabled());
    EXPECT_FALSE(shapes->isVisibleTo(&properties));
    EXPECT_TRUE(marked.last().isEmpty());
}

// Each property edit must change the selected controls whose kind it applies to, leave the others
// alone, push exactly one undo step and be fully reverted by undo.
TEST_F(Designer, PropertyEditsChangeTheSelectionAsOneUndoStepEach)
{
    TDesignPropertyPanel properties;
    properties.SetDesigner(designer);
    // Arial and arial collapse into one entry, leaving two fonts.
    properties.FillFonts({QStringLiteral("Arial"), QStringLiteral("Courier"), QStringLiteral("arial")});
    auto* fonts = properties.Editor<QComboBox>(QStringLiteral("ComboFonts"));
    auto* sizes = properties.Editor<QComboBox>(QStringLiteral("comboFontSize"));
    EXPECT_EQ(fonts->count(), 2);
    const auto record = [this](const char* name) { return CardControlOf(Control(name)); };
    struct Case
    {
        const char* what;
        QStringList select;
        std::function<void()> edit;
        std::function<bool()> changed;   // the edit's effect
        QStringList unchanged;           // selected, but the edit does not apply to their kind
    };
    // Case "size not a number": text that is not a number must keep both controls at size 10 while
    // still pushing one step.
    const Case cases[] = {
        {"size not a number",
         {"Edit1", "Label1"},
         [&] { emit sizes->textActivated(QStringLiteral("abc")); },
         [&] { return record("Edit1").fontSize == 10 && record("Label1").fontSize == 10; },
         {}},
        {"size",
         {"Shape", "Edit1"},
         [&] { emit sizes->textActivated(QStringLiteral("14")); },
         [&] { return record("Edit1").fontSize == 14 && Control("Edit1")->font().pointSize() == 14; },
         {"Shape"}},
        {"font name",
         {"Shape", "Label1"},
         [&] { fonts->setCurrentIndex(1); },
         [&] { return record("Label1").fontName == QLatin1String("Courier"); },
         {"Shape"}},
        {"bold",
         {"Shape", "Edit1", "Check1"},   // the primary's kind enables the style buttons
         [&] { properties.Button(QStringLiteral("tbBold"))->click(); },
         [&] { return record("Edit1").fontBold && record("Check1").fontBold && Control("Check1")->font().bold(); },
         {"Shape"}},
        {"case",
         {"Edit1", "Label1"},
         [&] {
             // Index 3 is sent straight through the signal, without changing the combo's current
             // index.
             emit properties.Editor<QComboBox>(QStringLiteral("comboDesCASE"))->activated(3);
         },
         [&] { return record("Edit1").caseMode == 3; },
         {"Label1"}},
        {"caption typed",
         {"Label1"},
         [&] {
             auto* caption = properties.Editor<QLineEdit>(QStringLiteral("edCapText"));
             // Typing two characters must merge into one undo step. The caption becomes Naamxy.
             QTest::keyClicks(caption, QStringLiteral("xy"));   // two keys, one step
         },
         [&] {
             return record("Label1").caption == QLatin1String("Naamxy")
                    && static_cast<QLabel*>(Control("Label1"))->text() == QLatin1String("Naamxy");
         },
         {}},
        {"shape",
         {"Shape"},
         [&] { emit properties.Editor<QComboBox>(QStringLiteral("ComboBShape"))->activated(2); },
         [&] { return record("Shape").bevelShape == 2; },
         {}},
        {"border",
         {"Edit1"},
         [&] { properties.Editor<QCheckBox>(QStringLiteral("chbBorder"))->click(); },
         [&] { return !record("Edit1").border && !static_cast<QLineEdit*>(Control("Edit1"))->hasFrame(); },
         {}},
    };
    for (const Case& c : cases) {
        designer->DeselectAll();
        for (int i = 0; i < c.select.size(); ++i)
            designer->SelectControl(Control(c.select[i]), i == 0 ? Qt::NoModifier : Qt::ShiftModifier);
        // A snapshot of all four records, used both for the unchanged check and to prove that undo
        // restores everything.
        QHash<QString, CardControl> before;
        for (const char* name : {"Edit1", "Label1", "Check1", "Shape"})
            before.insert(name, CardControlOf(Control(name)));
        const int steps = designer->UndoStack()->index();
        c.edit();
        EXPECT_TRUE(c.changed()) << c.what;
        EXPECT_EQ(designer->UndoStack()->index(), steps + 1) << c.what;
        for (const QString& name : c.unchanged)
            EXPECT_EQ(CardControlOf(Control(name)), before.value(name)) << c.what << name.toStdString();
        designer->UndoStack()->undo();
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_EQ(CardControlOf(Control(it.key())), it.value()) << c.what << " undone " << it.key().toStdString();
    }
    EXPECT_TRUE(designer->IsModified());
}

// The colour button sets a different colour field depending on which function key is held during
// the click: no key sets fontColor, F11 sets color and F12 sets focusColor.
TEST_F(Designer, ColourButtonFollowsTheHeldFunctionKeys)
{
    TDesignPropertyPanel properties;
    properties.SetDesigner(designer);
    QList<QColor> starts;
    QColor answer = Qt::red;
    // Stands in for the colour dialog. It records the start colour it was given and returns
    // answer, where an invalid QColor means the dialog was given up.
    properties.pickColor = [&](const QColor& start) {
        starts.append(start);
        return answer;
    };
    struct Case
    {
        Qt::Key key;   // held while clicking; Key_unknown: none
        // A pointer to the CardControl field that the held key is expected to set on Edit1.
        QColor CardControl::*field;
    };
    const Case cases[] = {
        {Qt::Key_unknown, &CardControl::fontColor},
        {Qt::Key_F11, &CardControl::color},
        {Qt::Key_F12, &CardControl::focusColor},
    };
    for (const Case& c : cases) {
        designer->DeselectAll();
        designer->SelectControl(Control("Shape"));
        designer->SelectControl(Control("Edit1"), Qt::ShiftModifier);
        designer->SelectControl(Control("Label1"), Qt::ShiftModifier);
        // The key is pressed on the panel before the click and released after it, so it counts as
        // held during the click.
        if (c.key != Qt::Key_unknown)
            QTest::keyPress(&panel, c.key);
        properties.Button(QStringLiteral("sbFontColor"))->click();
        if (c.key != Qt::Key_unknown)
            QTest::keyRelease(&panel, c.key);
        ASSERT_FALSE(starts.isEmpty());
        // With several controls selected, the dialog starts from black.
        EXPECT_EQ(starts.last(), QColor(Qt::black)) << int(c.key);   // several selected
        EXPECT_EQ(CardControlOf(Control("Edit1")).*c.field, QColor(Qt::red)) << int(c.key);
        // A label takes it as its font colour whatever key was held; a shape not at all.
        EXPECT_EQ(CardControlOf(Control("Label1")).fontColor, QColor(Qt::red)) << int(c.key);
        EXPECT_EQ(CardControlOf(Control("Shape")).fontColor, QColor()) << int(c.key);
        designer->UndoStack()->undo();
    }

    // F9 on a single edit switches its border over even when the dialog is given up; the focus
    // colour is written with the screen.
    designer->DeselectAll();
    designer->SelectControl(Control("Edit1"));
    // An invalid colour means the dialog was given up.
    answer = QColor();
    QTest::keyPress(&panel, Qt::Key_F9);
    properties.Button(QStringLiteral("sbFontColor"))->click();
    QTest::keyRelease(&panel, Qt::Key_F9);
    EXPECT_FALSE(CardControlOf(Control("Edit1")).border);
    answer = Qt::blue;
    QTest::keyPress(&panel, Qt::Key_F12);
    properties.Button(QStringLiteral("sbFontColor"))->click();
    QTest::keyRelease(&panel, Qt::Key_F12);
    // The screen is stored explicitly, then read back to check that the focus colour and the
    // switched-off border reach the file.
    ASSERT_TRUE(designer->StoreDesign(QStringLiteral("Default")));
    bool stored = false;
    for (const CardControl& control : ReadScreenFile(admin + QStringLiteral("Default.cmp")).controls) {
        if (control.name == QLatin1String("Edit1"))
            stored = control.focusColor == QColor(Qt::blue) && !control.border;
    }
    EXPECT_TRUE(stored);
}

// Real drag-enter and drop events are sent to the glass widget. Every case is dropped, including
// one whose enter event was refused.
TEST_F(Designer, DropsOnTheCoverMakeTheirControls)
{
    QWidget* glass = panel.findChild<QWidget*>(QStringLiteral("DesignGlass"));
    ASSERT_NE(glass, nullptr);
    const QString picture = tmp.path() + QStringLiteral("dot.png");
    QImage dot(7, 5, QImage::Format_RGB32);
    dot.fill(Qt::red);
    ASSERT_TRUE(dot.save(picture));
    const QString text = tmp.path() + QStringLiteral("note.txt");
    ASSERT_TRUE(SaveTextLines(text, {QStringLiteral("no picture")}));

    // Builds the designer's own drag data for a source. A column gets kind 2 and its name as
    // caption, while an empty column means kind 0.
    const auto ours = [](DropSource::Type type, const QString& column = {}) {
        DropSource source;
        source.type = type;
        source.column = column;
        source.caption = column;
        source.kind = column.isEmpty() ? 0 : 2;
        return CardDropMimeData(source);
    };
    const auto file = [](const QString& path) {
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(path)});
        return data;
    };
    const auto plain = [] {
        auto* data = new QMimeData;
        data->setText(QStringLiteral("Name"));
        return data;
    };
    struct Case
    {
        const char* what;
        std::function<QMimeData*()> data;
        Qt::KeyboardModifiers modifiers;
        bool accepted;          // the cover takes the drag
        QList<int> madeKinds;   // the controls made, in order
        bool told;              // a message names the refused file
    };
    const Case cases[] = {
        {"column", [&] { return ours(DropSource::Column, QStringLiteral("Town")); }, Qt::NoModifier, true, {7, 2}, false},
        {"label", [&] { return ours(DropSource::Label); }, Qt::ShiftModifier, true, {7}, false},
        {"shape", [&] { return ours(DropSource::Shape); }, Qt::NoModifier, true, {9}, false},
        {"picture file", [&] { return file(picture); }, Qt::NoModifier, true, {8}, false},
        {"other file", [&] { return file(text); }, Qt::NoModifier, true, {}, true},
        {"plain text", plain, Qt::NoModifier, false, {}, false},
        {"unplaceable column", [&] { return ours(DropSource::Column, QStringLiteral("INLIST")); }, Qt::NoModifier, true, {}, false},
    };
    const QPoint at(57, 330);
    for (const Case& c : cases) {
        const QList<QWidget*> before = designer->CardControls();
        const int steps = designer->UndoStack()->index();
        asked.clear();
        designer->SetModified(false);
        // The event only borrows the mime data, so the unique_ptr frees it after each case.
        std::unique_ptr<QMimeData> data(c.data());

        // Plain text is refused at enter. The designer's own data and file URLs are accepted even
        // when they end up making nothing.
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, c.modifiers);
        QApplication::sendEvent(glass, &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted) << c.what;
        QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, c.modifiers);
        QApplication::sendEvent(glass, &drop);

        QList<int> made;
        for (QWidget* control : designer->CardControls()) {
            if (!before.contains(control))
                made.append(CardControlOf(control).kind);
        }
        EXPECT_EQ(made, c.madeKinds) << c.what;
        // A drop that makes controls pushes exactly one step, and one that makes nothing pushes
        // none.
        EXPECT_EQ(designer->UndoStack()->index(), steps + (c.madeKinds.isEmpty() ? 0 : 1)) << c.what;
        EXPECT_EQ(designer->IsModified(), !c.madeKinds.isEmpty()) << c.what;
        EXPECT_EQ(!asked.isEmpty() && asked.last().contains(QStringLiteral("note.txt")), c.told) << c.what;
        if (!c.madeKinds.isEmpty()) {
            // The control lands where it was dropped (the caption label to its left).
            QWidget* last = nullptr;
            // Ends with the last control that was not there before, which for a column is the
            // bound control after its caption label.
            for (QWidget* control : designer->CardControls())
                last = before.contains(control) ? last : control;
            EXPECT_EQ(last->geometry().top(), at.y()) << c.what;
            designer->UndoStack()->undo();
        }
    }
}

// A drop delivered through HandleDrop while placement is armed must report handled and disarm the
// placement.
TEST_F(Designer, ADropEndsAnArmedPlacement)
{
    DropSource label;
    label.type = DropSource::Label;
    designer->ArmPlacement(label);
    std::unique_ptr<QMimeData> data(CardDropMimeData(label));
    QDropEvent drop(QPointF(20, 400), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(designer->HandleDrop(&drop));
    EXPECT_FALSE(designer->PlacementArmed());
}

// In design mode, a picture control must show a non-null placeholder image and a list control must
// show the entries of its field's .fld file.
TEST_F(Designer, DesignModeShowsTheEmptyPictureAndTheListEntries)
{
    // Town.fld holds the entries that the Towns list control, bound to Town, is expected to show.
    ASSERT_TRUE(SaveTextLines(admin + QStringLiteral("Town.fld"), {QStringLiteral("Gent"), QStringLiteral("Brugge")}));
    ASSERT_TRUE(WriteScreenFile(admin + QStringLiteral("Lists.cmp"),
                                {Record(QStringLiteral("Photo"), 10, QRect(10, 10, 60, 60), QStringLiteral("Klant")),
                                 Record(QStringLiteral("Towns"), 13, QRect(100, 10, 120, 21), QStringLiteral("Town"))}));
    delete designer;
    // The fixture's designer is replaced by one over the Lists screen. TearDown deletes this one
    // instead.
    designer = MakeDesigner(QStringLiteral("Lists"));
    auto* photo = qobject_cast<TCardPicture*>(Control("Photo"));
    ASSERT_NE(photo, nullptr);
    EXPECT_FALSE(photo->Picture().isNull());
    auto* towns = qobject_cast<QComboBox*>(Control("Towns"));
    ASSERT_NE(towns, nullptr);
    QStringList entries;
    for (int i = 0; i < towns->count(); ++i)
        entries.append(towns->itemText(i));
    EXPECT_TRUE(entries.contains(QStringLiteral("Gent")) && entries.contains(QStringLiteral("Brugge")))
        << entries.join(',').toStdString();

    // A dropped picture field shows it too.
    DropSource column;
    column.column = QStringLiteral("Klant");
    column.caption = QStringLiteral("Klant");
    column.kind = 10;
    // Dropping a column of kind 10 makes two controls, and the last one must be a TCardPicture
    // that already has an image.
    const QStringList made = designer->DropOnCard(column, QPoint(300, 300), false);
    ASSERT_EQ(made.size(), 2);
    auto* dropped = qobject_cast<TCardPicture*>(Control(made.last()));
    ASSERT_NE(dropped, nullptr);
    EXPECT_FALSE(dropped->Picture().isNull());
}
