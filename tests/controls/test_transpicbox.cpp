/*
 * Tests TransPicBox, a picture control whose pixels in the mask colour let clicks and mouse moves
 * pass to the widget behind it. It also covers back style, auto-size, key handling and saving and
 * restoring state in a PropertyBag. A Scene puts the box at (50,30) over a Behind widget that
 * fills a 200 x 100 window. Behind counts the presses and moves that reach it, and input goes
 * through the window so Qt picks the receiver.
 */
#include "controls/propertybag.h"
#include "controls/transpicbox_ui.h"
#include "support/widgethelpers.h"

#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// A widget behind the control that records the clicks reaching it.
class Behind : public QWidget {
public:
    using QWidget::QWidget;
    // Counts presses that passed through the box.
    int clicks = 0;
    // Counts moves, which arrive without a held button only because Scene turns on mouse tracking.
    int moves = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++clicks; }
    void mouseMoveEvent(QMouseEvent*) override { ++moves; }
};

// 40 x 20, background `background`, a black square at (10,5)-(19,14).
QPixmap squareOn(const QColor& background)
{
    QPixmap pm(40, 20);
    pm.fill(background);
    QPainter p(&pm);
    // Covers x 10 to 19 and y 5 to 14 inclusive, the edges that isOpaqueAt is checked against.
    p.fillRect(10, 5, 10, 10, Qt::black);
    return pm;
}

struct Scene {
    QWidget window;
    Behind* behind;
    TransPicBox* box;
    explicit Scene(const QPixmap& picture, uint32_t mask)
    {
        window.resize(200, 100);
        // Behind is created before the box as its sibling, so the box stacks above it.
        behind = new Behind(&window);
        behind->setGeometry(0, 0, 200, 100);
        behind->setMouseTracking(true);
        box = new TransPicBox(&window);
        box->setMaskColor(mask);
        box->setPicture(picture);
        // clickAt and moveTo add this offset, so tests give points in box coordinates.
        box->move(50, 30);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Clicks through the window system, so Qt itself picks the widget under the pointer.
    void clickAt(QPoint inBox) { QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, box->pos() + inBox); }
    void moveTo(QPoint inBox) { QTest::mouseMove(window.windowHandle(), box->pos() + inBox); }
};

}  // namespace

TEST(TransPicBox, ClicksOnMaskPixelsReachTheWidgetBehind)
{
    // White is the mask colour, so only the black square takes input.
    Scene s(squareOn(Qt::white), 0x00FFFFFF);
    QSignalSpy clicks(s.box, &TransPicBox::Click);
    s.clickAt({2, 2});  // white: see-through
    s.clickAt({38, 18});
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(s.behind->clicks, 2);
    s.clickAt({15, 10});  // the black square
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(s.behind->clicks, 2);
    EXPECT_FALSE(s.box->isOpaqueAt({2, 2}));
    EXPECT_TRUE(s.box->isOpaqueAt({10, 5}));
    EXPECT_TRUE(s.box->isOpaqueAt({19, 14}));
    // (20,14) is one column right of the square's last column.
    EXPECT_FALSE(s.box->isOpaqueAt({20, 14}));
}

TEST(TransPicBox, MaskColourAbsentFromPictureMakesTheWholeRectangleClickable)
{
    // The grey mask matches no pixel of this picture, so every pixel is opaque.
    Scene s(squareOn(Qt::black), 0x00E0E0E0);
    QSignalSpy clicks(s.box, &TransPicBox::Click);
    s.clickAt({0, 0});
    s.clickAt({39, 19});
    s.clickAt({15, 10});
    EXPECT_EQ(clicks.count(), 3);
    EXPECT_EQ(s.behind->clicks, 0);
}

TEST(TransPicBox, MouseMoveOnlyOverDrawnPixelsWithControlCoordinates)
{
    Scene s(squareOn(Qt::white), 0x00FFFFFF);
    QSignalSpy moves(s.box, &TransPicBox::MouseMove);
    s.moveTo({3, 3});
    // A move over white reaches Behind instead of the box.
    EXPECT_EQ(moves.count(), 0);
    const int behindMoves = s.behind->moves;
    EXPECT_GT(behindMoves, 0);
    s.moveTo({12, 7});
    ASSERT_EQ(moves.count(), 1);
    // Argument 0 is the button state, and arguments 2 and 3 are x and y in box coordinates: (12,7)
    // arrives unchanged.
    EXPECT_EQ(moves[0][0].value<int16_t>(), 0);  // no button
    EXPECT_FLOAT_EQ(moves[0][2].toFloat(), 12.f);
    EXPECT_FLOAT_EQ(moves[0][3].toFloat(), 7.f);
    // Behind's count did not change, so the move over the square stopped at the box.
    EXPECT_EQ(s.behind->moves, behindMoves);
}

TEST(TransPicBox, MaskColourChangeMovesTheSeeThroughPart)
{
    Scene s(squareOn(Qt::white), 0x00FFFFFF);
    // The new mask matches the square, so white turns clickable and the square see-through.
    s.box->setMaskColor(0x00000000);  // now the black square is see-through
    QSignalSpy clicks(s.box, &TransPicBox::Click);
    s.clickAt({15, 10});
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(s.behind->clicks, 1);
    s.clickAt({2, 2});
    EXPECT_EQ(clicks.count(), 1);
}

TEST(TransPicBox, OpaqueBackStyleTakesTheWholeRectangle)
{
    Scene s(squareOn(Qt::white), 0x00FFFFFF);
    // Back style 1 makes mask pixels take clicks as well.
    s.box->setBackStyle(1);
    QSignalSpy clicks(s.box, &TransPicBox::Click);
    s.clickAt({2, 2});
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(s.behind->clicks, 0);
}

TEST(TransPicBox, AutoSizeFollowsThePicture)
{
    // Shown, since Qt delivers a hidden widget's resizes only when it is shown.
    TransPicBox box;
    box.show();
    EXPECT_TRUE(box.AutoSize());
    box.setPicture(squareOn(Qt::white));
    // AutoSize is on by default, so setting a picture sizes the box to the picture.
    EXPECT_EQ(box.size(), QSize(40, 20));
    // The container cannot give an auto-sized control another size.
    box.resize(100, 100);
    EXPECT_EQ(box.size(), QSize(40, 20));

    // Turning AutoSize off keeps the current size; later resizes hold, and a new picture does not
    // change the size until AutoSize is turned back on.
    box.setAutoSize(false);
    EXPECT_EQ(box.size(), QSize(40, 20));
    box.resize(100, 70);
    EXPECT_EQ(box.size(), QSize(100, 70));
    QPixmap big(60, 30);
    big.fill(Qt::red);
    box.setPicture(big);
    EXPECT_EQ(box.size(), QSize(100, 70));
    box.setAutoSize(true);
    EXPECT_EQ(box.size(), QSize(60, 30));
    // A hidden child label named Picture1 keeps the picture's size.
    const QLabel* picture1 = childOf<QLabel>(&box, "Picture1");
    ASSERT_NE(picture1, nullptr);
    EXPECT_FALSE(picture1->isVisible());
    EXPECT_EQ(picture1->size(), QSize(60, 30));
}

TEST(TransPicBox, AllDefaultsStoreNoKey)
{
    TransPicBox box;
    PropertyBag bag;
    box.WriteProperties(bag);
    // The message lists any stray keys if the bag is not empty.
    EXPECT_TRUE(bag.isEmpty()) << bag.keys().join(QLatin1Char(',')).toStdString();
}

TEST(TransPicBox, SavedStateStoresOnlyChangedValuesAndReadsKeysInAnyCase)
{
    TransPicBox box;
    box.setMaskColor(0x00E0E0E0);
    box.setPicture(squareOn(Qt::black));
    box.setBorderStyle(1);
    PropertyBag bag;
    box.WriteProperties(bag);
    QStringList keys = bag.keys();
    keys.sort();
    // Only the three changed properties are stored, under these spellings, while ReadProperty
    // finds a key in any case.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("BorderStyle"), QStringLiteral("MaskColor"), QStringLiteral("Picture")}));
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("maskcolor")).toUInt(), 0x00E0E0E0u);

    PropertyBag odd;
    odd.WriteProperty(QStringLiteral("MASKCOLOR"), 0x00123456u);
    odd.WriteProperty(QStringLiteral("backstyle"), 1);
    odd.WriteProperty(QStringLiteral("autosize"), false);
    TransPicBox restored(nullptr, &odd);
    EXPECT_EQ(restored.MaskColor(), 0x00123456u);
    EXPECT_EQ(restored.BackStyle(), 1);
    EXPECT_EQ(restored.Appearance(), 1);
    EXPECT_FALSE(restored.AutoSize());
    // Writing a key again in another case replaces it rather than adding a second.
    odd.WriteProperty(QStringLiteral("MaskColor"), 0x00FFFFFFu, 0x00FFFFFFu);
    EXPECT_FALSE(odd.contains(QStringLiteral("maskcolor")));
}

TEST(TransPicBox, SavedPictureSizesTheControlOnlyAtTheNextResize)
{
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("Picture"), QVariant::fromValue(squareOn(Qt::white)));
    TransPicBox box(nullptr, &bag);
    EXPECT_TRUE(box.AutoSize());
    EXPECT_EQ(box.Picture().size(), QSize(40, 20));
    // A restored picture does not size the box at construction; the next resize, here to 5 x 5,
    // ends at the picture's 40 x 20.
    EXPECT_NE(box.size(), QSize(40, 20));
    box.show();
    box.resize(5, 5);
    EXPECT_EQ(box.size(), QSize(40, 20));
}

TEST(TransPicBox, KeyPressesAreIgnored)
{
    TransPicBox box;
    box.setPicture(squareOn(Qt::black));
    QSignalSpy clicks(&box, &TransPicBox::Click);
    // Neither Space nor Return raises Click.
    QTest::keyClick(&box, Qt::Key_Space);
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(clicks.count(), 0);
}
