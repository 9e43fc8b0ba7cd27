/*
 * Tests the widget geometry helpers. These cover the extent of a card's child controls, panel
 * detection, the first visible control by position, an edge-inclusive point-in-rect test, key
 * state, and PickColor. WithColorDialog queues an action on a zero timer, which runs once the
 * colour dialog's modal loop processes events, so a test can drive the dialog that PickColor
 * blocks on.
 */
#include "foundation/widgets/geometry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

TEST(Geometry, ContentBottomAndRight)
{
    QWidget card;
    EXPECT_EQ(ContentBottom(&card), 0);
    EXPECT_EQ(ContentRight(&card), 0);
    auto* edit = new QLineEdit(&card);
    edit->setGeometry(10, 20, 100, 25);
    auto* label = new QLabel(&card); // built on QFrame, yet a control
    label->setGeometry(5, 60, 200, 15);
    auto* panel = new QFrame(&card);
    panel->setGeometry(0, 100, 500, 50);
    auto* tagged = new QWidget(&card);
    tagged->setProperty("panel", true);
    tagged->setGeometry(0, 0, 700, 10);
    auto* hidden = new QLineEdit(&card);
    hidden->setGeometry(0, 0, 50, 170);
    hidden->hide();
    auto* window = new QDialog(&card); // a window of its own, not a control
    window->setGeometry(0, 0, 900, 900);
    // Panels and separate windows are left out, but an explicitly hidden control still counts.
    // Bottom is the hidden edit's 0 + 170 = 170, above the label's 75. Right is the label's 5 +
    // 200 = 205, while the panels' 500 and 700 are ignored.
    EXPECT_EQ(ContentBottom(&card), 170);
    EXPECT_EQ(ContentRight(&card), 205);
    EXPECT_TRUE(IsPanel(panel));
    // A QFrame, or any widget with the "panel" property set, is a panel. A QLabel, though built on
    // QFrame, is not.
    EXPECT_TRUE(IsPanel(tagged));
    EXPECT_FALSE(IsPanel(label));
    EXPECT_EQ(ContentBottom(nullptr), 0);
}

TEST(Geometry, FirstVisibleControlIsTopMostThenLeftMost)
{
    QWidget card;
    EXPECT_EQ(FirstVisibleControl(&card), nullptr);
    auto* label = new QLabel(QStringLiteral("Naam"), &card);
    label->setGeometry(0, 0, 50, 20);
    auto* hidden = new QLineEdit(&card);
    hidden->setGeometry(0, 5, 50, 20);
    hidden->hide();
    auto* right = new QLineEdit(&card);
    right->setGeometry(100, 30, 50, 20);
    auto* left = new QLineEdit(&card);
    left->setGeometry(60, 30, 50, 20);
    auto* lower = new QLineEdit(&card);
    lower->setGeometry(0, 31, 50, 20);
    // The label at the top and the hidden edit are passed over. Of the two edits at y 30, the one
    // at x 60 wins, and the edit at 31 is lower.
    EXPECT_EQ(FirstVisibleControl(&card), left);
    auto* panel = new QFrame(&card);
    panel->setGeometry(200, 10, 50, 20);
    // Panels do take part here: at y 10, the panel is higher than the edits.
    EXPECT_EQ(FirstVisibleControl(&card), panel);
    EXPECT_EQ(FirstVisibleControl(nullptr), nullptr);
}

TEST(Geometry, PointInRectIncludesEveryEdge)
{
    // The far edges are left + width and top + height, so (40, 60) is inside, one past QRect's own
    // right() 39 and bottom() 59.
    const QRect r(10, 20, 30, 40);
    struct Case {
        QPoint p;
        bool inside;
    };
    const Case cases[] = {
        {{10, 20}, true}, {{40, 60}, true}, {{40, 20}, true}, {{10, 60}, true}, {{25, 30}, true},
        {{9, 20}, false}, {{41, 30}, false}, {{20, 19}, false}, {{20, 61}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointInRect(c.p, r), c.inside) << c.p.x() << "," << c.p.y();
}

TEST(Geometry, NoKeyIsDownOffscreen)
{
    // Under the offscreen test platform, no modifier is reported as held.
    EXPECT_FALSE(IsKeyDown(Qt::ShiftModifier));
    EXPECT_FALSE(IsKeyDown(Qt::ControlModifier));
}

namespace {

// Acts on the colour dialog once it is shown.
void WithColorDialog(std::function<void(QColorDialog*)> action)
{
    QTimer::singleShot(0, [action]() {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        action(dialog);
    });
}

} // namespace

TEST(Geometry, PickColorReturnsChoiceOrTheColourGiven)
{
    // The custom list seeds the dialog's custom colour slots, and afterwards it holds the slots as
    // the dialog left them, including the new slot 1.
    QList<QColor> custom = {QColor(Qt::blue)};
    WithColorDialog([](QColorDialog* dialog) {
        EXPECT_EQ(dialog->currentColor(), QColor(Qt::yellow));
        EXPECT_EQ(QColorDialog::customColor(0), QColor(Qt::blue));
        QColorDialog::setCustomColor(1, Qt::green);
        dialog->setCurrentColor(Qt::red);
        dialog->accept();
    });
    EXPECT_EQ(PickColor(Qt::yellow, &custom), QColor(Qt::red));
    ASSERT_GE(custom.size(), 2);
    EXPECT_EQ(custom.at(0), QColor(Qt::blue));
    EXPECT_EQ(custom.at(1), QColor(Qt::green));

    WithColorDialog([](QColorDialog* dialog) {
        dialog->setCurrentColor(Qt::red);
        dialog->reject();
    });
    // Rejecting returns the colour passed in, not the one set in the dialog.
    EXPECT_EQ(PickColor(Qt::yellow), QColor(Qt::yellow));
}
