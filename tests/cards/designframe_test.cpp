/*
 * Checks the geometry rules of the design surface's sizing frame and the editing rules for card
 * controls, each as a table of inputs and the exact numbers the code must return. The frame tests
 * cover hit codes and handle rectangles, snapping of lefts to multiples of eight, moving and
 * resizing with their stops at zero and at a minimum size, widening the panel, rubber-band
 * selection and the alignment commands. The rule tests cover tab-order entries and their
 * reordering, where a dropped control and its caption land, which screen names are refused and
 * which editors act on which kind. Rectangles are compared as text, so a failure shows all four
 * numbers at once.
 */
#include "cards/designframe.h"
#include "cards/designrules.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Formats a rectangle as left,top widthxheight, so each expectation is one string and a mismatch
// prints all four numbers; QRect(10, 20, 100, 21) becomes 10,20 100x21.
QString Text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

} // namespace

TEST(SizerFrame, HandlesAndHitCodesFollowTheFrameSize)
{
    // Frame 41 x 31: halves 20 and 15 (remainder dropped).
    struct Case
    {
        QPoint at;
        SizerHit hit;
    };
    // With 41 by 31 the middle handles centre on x 20 and y 15; the odd pixel left over by the
    // halving does not shift them.
    const QSize frame(41, 31);
    // Corner handles cover the five pixels 0 to 4 from each corner, so (4,4) is TopLeft and (5,5)
    // is Client, and on the far side TopRight starts at 36. Middle handles start three pixels
    // before the half: the top one spans x 17 to 21 and the side ones y 12 to 16, which is why x
    // 16 and 22 on the top edge and y 11 and 17 on the sides fall to Client. The point (41,31)
    // lies past the last pixel and is Client too.
    const Case cases[] = {
        {{0, 0}, SizerHit::TopLeft},     {{4, 4}, SizerHit::TopLeft},      {{5, 5}, SizerHit::Client},
        {{17, 0}, SizerHit::Top},        {{21, 4}, SizerHit::Top},         {{16, 0}, SizerHit::Client},
        {{22, 0}, SizerHit::Client},     {{36, 0}, SizerHit::TopRight},    {{40, 4}, SizerHit::TopRight},
        {{40, 12}, SizerHit::Right},     {{36, 16}, SizerHit::Right},      {{40, 17}, SizerHit::Client},
        {{40, 30}, SizerHit::BottomRight}, {{36, 26}, SizerHit::BottomRight}, {{20, 30}, SizerHit::Bottom},
        {{0, 30}, SizerHit::BottomLeft}, {{0, 12}, SizerHit::Left},        {{4, 16}, SizerHit::Left},
        {{0, 11}, SizerHit::Client},     {{20, 15}, SizerHit::Client},     {{41, 31}, SizerHit::Client},
    };
    // Comparing as int makes a failure print the hit code as a number.
    for (const Case& c : cases)
        EXPECT_EQ(int(SizerHitAt(frame, c.at)), int(c.hit)) << c.at.x() << "," << c.at.y();

    // The handles, in the frame's order, as left, top, right, bottom with the far edges outside.
    const auto handles = SizerHandles(QSize(100, 50));
    // For 100 by 50 the halves are 50 and 25, so the top and bottom middle handles run from 47 to
    // 52 and the side ones from 22 to 27, each 5 pixels; the corner handles sit flush inside the
    // frame, 95 to 100 and 45 to 50. The handles go clockwise from the top-left corner, and the
    // fifth column is each handle's hit code as an integer.
    const int expected[8][5] = {
        {0, 0, 5, 5, 13},     {47, 0, 52, 5, 12},  {95, 0, 100, 5, 14},   {95, 22, 100, 27, 11},
        {95, 45, 100, 50, 17}, {47, 45, 52, 50, 15}, {0, 45, 5, 50, 16}, {0, 22, 5, 27, 10},
    };
    for (int i = 0; i < 8; ++i) {
        const QRect& r = handles[i].rect;
        EXPECT_EQ(r.left(), expected[i][0]) << i;
        EXPECT_EQ(r.top(), expected[i][1]) << i;
        // In Qt, right() is left + width - 1, so the exclusive far edge is computed by hand to
        // match the table.
        EXPECT_EQ(r.left() + r.width(), expected[i][2]) << i;
        EXPECT_EQ(r.top() + r.height(), expected[i][3]) << i;
        EXPECT_EQ(int(handles[i].hit), expected[i][4]) << i;
    }
    // SizerMargin gives 4 when its flag is false and 0 when it is true; the same two values appear
    // as the per-control margins in the tests below.
    EXPECT_EQ(SizerMargin(false), 4);
    EXPECT_EQ(SizerMargin(true), 0);
    // FrameRect grows the control by the margin on every side: 10 - 4 = 6, 20 - 4 = 16, 100 + 2 *
    // 4 = 108 and 21 + 2 * 4 = 29. ControlRectOfFrame undoes exactly that, so the two results are
    // inverses of each other.
    EXPECT_EQ(Text(FrameRect(QRect(10, 20, 100, 21), 4)), QStringLiteral("6,16 108x29"));
    EXPECT_EQ(Text(ControlRectOfFrame(QRect(6, 16, 108, 29), 4)), QStringLiteral("10,20 100x21"));
}

TEST(SizerFrame, LeftSnapsToEightBeyondTwiceTheMargin)
{
    struct Case
    {
        int left;
        int margin;
        int snapped;
    };
    // With margin 4 the threshold is 8: lefts 0 and 5 stay, while 8 and up round down to a
    // multiple of eight, 9 and 15 to 8, 45 to 40, 103 to 96. The rounding goes down, not to the
    // nearest, as 15, 45 and 103 show. With margin 0 the threshold is 0, so even 1 and 5 drop to
    // 0.
    const Case cases[] = {
        {45, 4, 40}, {48, 4, 48}, {5, 4, 5}, {8, 4, 8}, {9, 4, 8}, {0, 4, 0},
        {5, 0, 0},   {1, 0, 0},   {0, 0, 0}, {15, 4, 8}, {103, 4, 96},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SnappedLeft(c.left, c.margin), c.snapped) << c.left << " margin " << c.margin;
}

TEST(SizerFrame, GroupMovesTogetherEachSnappedAndStopsAtZero)
{
    struct Case
    {
        QPoint distance;
        QStringList expected;
    };
    // The first two controls have margin 4 and the third margin 0, so the third one snaps even
    // close to zero.
    const QList<MovedControl> group{{QRect(100, 40, 80, 21), 4}, {QRect(130, 70, 50, 21), 4}, {QRect(160, 10, 65, 13), 0}};
    // All cases start from lefts 100, 130 and 160. Moving by -55 gives 45, 75 and 105, which snap
    // to 40, 72 and 104, while the tops only shift by 7. Moving by -500,-500 holds the whole group
    // back to -100 and -10, the most its leftmost left and topmost top allow, and then snaps each
    // left, 30 to 24 and 60 to 56. Even a zero move snaps, 100 to 96 and 130 to 128, and the
    // results keep the group's order.
    const Case cases[] = {
        // 20 to the right: 120, 150 -> 144, 180 -> 176; tops not snapped.
        {{20, 0}, {"120,40 80x21", "144,70 50x21", "176,10 65x13"}},
        {{-55, 7}, {"40,47 80x21", "72,77 50x21", "104,17 65x13"}},
        // The group stops where its leftmost control reaches 0 and its topmost a top of 0.
        {{-500, -500}, {"0,30 80x21", "24,60 50x21", "56,0 65x13"}},
        {{0, 0}, {"96,40 80x21", "128,70 50x21", "160,10 65x13"}},
    };
    for (const Case& c : cases) {
        const QList<QRect> moved = MovedGroup(group, c.distance);
        // ASSERT ends the test on a count mismatch, so the loop below never indexes past either
        // list.
        ASSERT_EQ(moved.size(), c.expected.size());
        for (int i = 0; i < moved.size(); ++i)
            EXPECT_EQ(Text(moved[i]), c.expected[i]) << c.distance.x() << "," << c.distance.y() << " #" << i;
    }
    // A dragged control: left lands on 45 -> 40, on 48 stays, on 5 stays; a label on 5 goes to 0.
    EXPECT_EQ(MovedGroup({{QRect(0, 0, 10, 10), 4}}, {45, 33}).first().topLeft(), QPoint(40, 33));
    EXPECT_EQ(MovedGroup({{QRect(0, 0, 10, 10), 4}}, {48, 3}).first().topLeft(), QPoint(48, 3));
    EXPECT_EQ(MovedGroup({{QRect(0, 0, 10, 10), 4}}, {5, 3}).first().topLeft(), QPoint(5, 3));
    EXPECT_EQ(MovedGroup({{QRect(0, 0, 10, 10), 0}}, {5, 3}).first().topLeft(), QPoint(0, 3));
}

TEST(SizerFrame, ResizeFollowsTheHandleWithoutSnapAndStops)
{
    struct Case
    {
        SizerHit handle;
        QPoint distance;
        const char* expected;
    };
    // The start spans x 50 to 150 and y 40 to 61. Each handle moves only its own edges, so a Left
    // or Top drag keeps the opposite edge fixed and changes the width or height by the opposite
    // amount.
    const QRect start(50, 40, 100, 21);
    // A handle ignores the component it does not use, hence the 99s. TopRight by 5,5 gives top 45
    // and height 21 - 5 = 16 while the width grows to 105; BottomLeft by 5,5 gives left 55, width
    // 95 and height 26. The minimum size is 4: Left by 200 keeps the right edge at 150, so left
    // becomes 146, and Top by 100 keeps the bottom at 61, so top becomes 57. Top by -80 stops at 0
    // with height 61, and Client changes nothing.
    const Case cases[] = {
        {SizerHit::Right, {13, 99}, "50,40 113x21"},
        {SizerHit::Left, {-3, 99}, "47,40 103x21"},            // 47: no snap
        {SizerHit::Bottom, {99, 9}, "50,40 100x30"},
        {SizerHit::Top, {99, -5}, "50,35 100x26"},
        {SizerHit::TopLeft, {-7, -7}, "43,33 107x28"},
        {SizerHit::BottomRight, {1, 1}, "50,40 101x22"},
        {SizerHit::TopRight, {5, 5}, "50,45 105x16"},
        {SizerHit::BottomLeft, {5, 5}, "55,40 95x26"},
        {SizerHit::Right, {-200, 0}, "50,40 4x21"},            // stops at a few pixels
        {SizerHit::Left, {200, 0}, "146,40 4x21"},
        {SizerHit::Bottom, {0, -100}, "50,40 100x4"},
        {SizerHit::Top, {0, 100}, "50,57 100x4"},
        {SizerHit::Left, {-80, 0}, "0,40 150x21"},             // stops at a left of 0
        {SizerHit::Top, {0, -80}, "50,0 100x61"},
        {SizerHit::Client, {30, 30}, "50,40 100x21"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(ResizedControl(start, c.handle, c.distance)), QString::fromLatin1(c.expected)) << int(c.handle);
}

TEST(SizerFrame, PanelWidensToTheControl)
{
    // The panel grows until the control's far edge fits: 580 + 40 = 620 wide, or 390 + 20 = 410
    // high. A control already inside leaves the size as it was.
    EXPECT_EQ(WidenedPanel(QSize(600, 400), QRect(580, 10, 40, 20)), QSize(620, 400));
    EXPECT_EQ(WidenedPanel(QSize(600, 400), QRect(10, 390, 40, 20)), QSize(600, 410));
    EXPECT_EQ(WidenedPanel(QSize(600, 400), QRect(10, 10, 40, 20)), QSize(600, 400));
}

TEST(SizerFrame, RubberBandSelectsBeyondFivePixelsWhatItTouches)
{
    struct Case
    {
        QPoint start;
        QPoint end;
        bool selects;
    };
    // A band selects only when it moves more than 5 pixels on either axis, in either direction:
    // 10,10 to 16,10 and 16,16 to 10,10 select, while a 5 by 5 drag or no movement at all does
    // not.
    const Case sizes[] = {
        {{10, 10}, {15, 15}, false}, {{10, 10}, {16, 10}, true}, {{10, 10}, {10, 16}, true},
        {{16, 16}, {10, 10}, true},  {{15, 15}, {10, 10}, false}, {{10, 10}, {10, 10}, false},
    };
    for (const Case& c : sizes)
        EXPECT_EQ(BandSelects(c.start, c.end), c.selects) << c.end.x() << "," << c.end.y();

    struct Touch
    {
        QPoint start;
        QPoint end;
        bool touches;
    };
    const QRect control(100, 100, 50, 20);   // right edge at 150, bottom at 120
    // The edges of both the band and the control count as touching. The control reaches 150 = 100
    // + 50 on the right, so a band starting at x 150 touches it and one starting at 151 does not.
    // The band is normalised first, so drawing from 200,90 to 90,100 meets the control's top edge
    // at y 100, while stopping at 95 misses it.
    const Touch touches[] = {
        {{0, 0}, {100, 100}, true},      // corner on corner
        {{0, 0}, {99, 200}, false},      // one pixel short
        {{150, 110}, {200, 112}, true},  // on the right edge
        {{151, 110}, {200, 112}, false},
        {{120, 105}, {130, 110}, true},  // inside
        {{0, 0}, {300, 300}, true},      // around
        {{200, 90}, {90, 95}, false},    // above, drawn right to left
        {{200, 90}, {90, 100}, true},
    };
    for (const Touch& t : touches)
        EXPECT_EQ(BandTouches(t.start, t.end, control), t.touches) << t.start.x() << "," << t.start.y() << " "
                                                                   << t.end.x() << "," << t.end.y();
}

TEST(SizerFrame, AlignmentAndSize)
{
    struct Case
    {
        AlignCommand command;
        QStringList expected;
    };
    // Lefts 100, 130, 160; widths 80, 120, 100; the third is a label (margin 0).
    const QList<MovedControl> group{{QRect(100, 40, 80, 21), 4}, {QRect(130, 70, 120, 30), 4}, {QRect(163, 12, 100, 13), 0}};
    // Left moves every left to 96, the smallest left 100 snapped down, and the label moves too.
    // Top and Bottom align to the smallest top 12 or the largest bottom 100 (70 + 30), so the
    // bottoms give tops 79, 70 and 87; both also snap each left, 130 to 128 and 163 to 160. Right
    // applies no snap, giving 183 and 143. ToWidest and ToNarrowest set every width to 120 or 80
    // and leave lefts and heights untouched.
    const Case cases[] = {
        {AlignCommand::Left, {"96,40 80x21", "96,70 120x30", "96,12 100x13"}},
        // Right edges exactly at the largest (263), whatever the widths.
        {AlignCommand::Right, {"183,40 80x21", "143,70 120x30", "163,12 100x13"}},
        {AlignCommand::Top, {"96,12 80x21", "128,12 120x30", "160,12 100x13"}},
        {AlignCommand::Bottom, {"96,79 80x21", "128,70 120x30", "160,87 100x13"}},
        {AlignCommand::ToWidest, {"100,40 120x21", "130,70 120x30", "163,12 120x13"}},
        {AlignCommand::ToNarrowest, {"100,40 80x21", "130,70 80x30", "163,12 80x13"}},
    };
    for (const Case& c : cases) {
        const QList<QRect> aligned = AlignedControls(group, c.command);
        ASSERT_EQ(aligned.size(), c.expected.size());
        for (int i = 0; i < aligned.size(); ++i)
            EXPECT_EQ(Text(aligned[i]), c.expected[i]) << int(c.command) << " #" << i;
    }
}

namespace {

// Builds a control with only the fields that the tab-order and drop rules read; its class comes
// from ClassForKind, so it matches the kind.
CardControl Control(int kind, const QString& field, int tabOrder)
{
    CardControl control;
    control.kind = kind;
    control.className = ClassForKind(kind);
    control.field = field;
    control.tabOrder = tabOrder;
    return control;
}

} // namespace

TEST(DesignRules, TabOrderPairsEveryEntryWithItsOwnControl)
{
    // Two edits on the same column: both keep a tab stop after the dialog.
    QList<CardControl> controls{
        Control(2, QStringLiteral("Name"), 2),   Control(7, QString(), -1),
        Control(2, QStringLiteral("Name"), 0),   Control(4, QStringLiteral("Klant"), 1),
        Control(9, QString(), -1),               Control(13, QStringLiteral("Land"), -1),
        Control(200, QString(), -1),
    };
    // TabOrderEntries lists control indexes by tab order: 0 at index 2, 1 at index 3 and 2 at
    // index 0. It then appends controls that can take a tab stop but have none, here the kind 13
    // at index 5. The two edits bound to Name stay separate entries, and kinds 7, 9 and 200 are
    // left out.
    QList<int> entries = TabOrderEntries(controls);
    EXPECT_EQ(entries, (QList<int>{2, 3, 0, 5}));

    struct Move
    {
        int from;
        int to;
        int at;
        QList<int> after;
    };
    // MoveTabEntry takes the entry at from, inserts it before slot to of the list as it was, and
    // returns where it landed. Moving down therefore lands at to - 1, so 2 to 4 lands at 3. Each
    // case works on the list the previous case left, starting from {2, 3, 0, 5}. A from outside
    // the list leaves the list as it was, and the returned position is 7.
    const Move moves[] = {
        {3, 2, 2, {2, 3, 5, 0}},     // up one
        {2, 4, 3, {2, 3, 0, 5}},     // down one (before the place after the next)
        {0, 4, 3, {3, 0, 5, 2}},     // dropped below the last: the end
        {3, 0, 0, {2, 3, 0, 5}},     // to the front
        {7, 0, 7, {2, 3, 0, 5}},     // no such entry
    };
    for (const Move& m : moves) {
        EXPECT_EQ(MoveTabEntry(&entries, m.from, m.to), m.at) << m.from << "->" << m.to;
        EXPECT_EQ(entries, m.after) << m.from << "->" << m.to;
    }

    // ApplyTabOrder writes each entry's position back as that control's tab order: index 0 gets 0,
    // index 5 gets 1, index 3 gets 2 and index 2 gets 3. Every control absent from the list gets
    // -1.
    entries = {0, 5, 3, 2};
    ApplyTabOrder(&controls, entries);
    const int expected[] = {0, -1, 3, 2, -1, 1, -1};
    for (int i = 0; i < controls.size(); ++i)
        EXPECT_EQ(controls[i].tabOrder, expected[i]) << i;
}

TEST(DesignRules, DropPlacesTheControlAndItsCaption)
{
    struct Case
    {
        int kind;
        bool shift;
        bool caption;
        QPoint captionAt;
        QPoint controlAt;
        int width;
        bool small;
    };
    // The caption measures 40 by 13, and every drop lands at 57,30.
    const QSize label(40, 13);
    // For kinds 2 and 13 the caption goes 7 pixels left of the drop point, at 50, and the control
    // goes to its right at 57 + 40 + 10 = 107. With shift the control goes under the caption
    // instead, at 30 + 13 + 1 = 44, and the caption is marked small and bold. Kinds 4, 7, 8, 9 and
    // 300 get no caption and land on the drop point itself; kind 7 does so even with shift. The
    // width is 0 except 160 for kind 13 and 80 for kind 300.
    const Case cases[] = {
        {2, false, true, {50, 30}, {57 + 40 + 10, 30}, 0, false},
        {2, true, true, {50, 30}, {50, 30 + 13 + 1}, 0, true},
        {13, false, true, {50, 30}, {107, 30}, 160, false},
        {4, false, false, {}, {57, 30}, 0, false},
        {7, true, false, {}, {57, 30}, 0, false},
        {8, false, false, {}, {57, 30}, 0, false},
        {9, false, false, {}, {57, 30}, 0, false},
        {300, false, false, {}, {57, 30}, 80, false},
    };
    for (const Case& c : cases) {
        // Every case passes an empty field, so the placement here depends only on the kind, shift
        // and caption size.
        const DropPlacement place = PlaceDrop(c.kind, QString(), 57, 30, c.shift, label);
        EXPECT_EQ(place.withCaption, c.caption) << c.kind;
        if (c.caption) {
            EXPECT_EQ(place.captionAt, c.captionAt) << c.kind;
        }
        EXPECT_EQ(place.controlAt, c.controlAt) << c.kind << " shift " << c.shift;
        EXPECT_EQ(place.width, c.width) << c.kind;
        EXPECT_EQ(place.smallBoldCaption, c.small) << c.kind;
    }
}

TEST(DesignRules, ScreenNamesBecomeFilesOnlyAfterTheCheck)
{
    struct Case
    {
        const char* name;
        bool refused;
    };
    const QStringList existing{QStringLiteral("Default"), QStringLiteral("Klein")};
    // The names refused are: empty or blank names, any slash or backslash, .. anywhere, a leading
    // dot, nil in any case, a tab, and a name already in the list compared without case, so
    // default clashes with Default. Spaces inside, digits, nil2 and a single inner dot as in v1.2
    // are accepted.
    const Case cases[] = {
        {"Mijn scherm", false}, {"scherm2", false}, {"", true},        {"   ", true},
        {"a/b", true},          {"a\\b", true},     {"..", true},       {"a..b", true},
        {".verborgen", true},   {"nil", true},      {"NIL", true},      {"tab\there", true},
        {"default", true},      {"Klein", true},    {"nil2", false},    {"v1.2", false},
    };
    // A refusal comes back as non-empty text; an empty string means the name may be used.
    for (const Case& c : cases)
        EXPECT_EQ(!ScreenNameRefusal(QString::fromUtf8(c.name), existing).isEmpty(), c.refused) << c.name;
}

TEST(DesignRules, EditorsActOnTheirKinds)
{
    struct Case
    {
        int kind;
        bool caption;
        bool fontName;
        bool fontStyle;
        bool tabOrder;
        bool selectable;
    };
    // Kinds 1001 and 1013 behave like 1 and 13. Kinds 7, 200 and 1000 take a caption and font but
    // no tab stop. Kinds 3, 8 and 9 can be selected but take none of these editors, and kind 6
    // takes a tab stop without a font. Kinds 80, 1002 and 5000 cannot even be selected.
    const Case cases[] = {
        {1, false, true, true, true, true},      {1001, false, true, true, true, true},
        {2, false, true, true, true, true},      {3, false, false, false, false, true},
        {4, true, true, true, true, true},       {6, false, false, false, true, true},
        {7, true, true, true, false, true},      {8, false, false, false, false, true},
        {9, false, false, false, false, true},   {13, false, true, true, true, true},
        {200, true, true, true, false, true},    {1000, true, true, true, false, true},
        {1013, false, true, true, true, true},   {80, false, false, false, false, false},
        {1002, false, false, false, false, false},   // beyond the buttons: no caption editor
        {5000, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HasEditableCaption(c.kind), c.caption) << c.kind;
        EXPECT_EQ(TakesFontName(c.kind), c.fontName) << c.kind;
        EXPECT_EQ(TakesFontStyle(c.kind), c.fontStyle) << c.kind;
        EXPECT_EQ(IsTabOrderKind(c.kind), c.tabOrder) << c.kind;
        EXPECT_EQ(IsSelectableKind(c.kind), c.selectable) << c.kind;
    }
}
