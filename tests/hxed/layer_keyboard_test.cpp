// The layer window's keyboard: the key under a logical point, the drawing's rectangles that
// agree with it, the mapping colours, and the mouse actions of the widget.
#include "hxed/layer_keyboard.h"
#include "objects/layer.h"
#include "objects/sample.h"
#include "qt_test.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace hx::ed {
namespace {

TEST(KeyFromPoint, Examples) {
    const struct {
        int x, y, key;
    } cases[] = {
        {10, 30, kNoKey},  // dx 0
        {15, 60, kNoKey},  // dy 50
        {15, 10, kNoKey},  // dy 0
        {15, 30, 0},       //
        {19, 30, 1},       // the C sharp zone at the top of C
        {19, 40, 0},       // below the black keys
        {20, 30, 1},       // the left edge of D, still under C sharp
        {20, 45, kNoKey},  // the line between two white keys, below the black keys
        {11, 20, 0},       // C has no black key on its left
        {38, 20, 4},       // E has none on its right
        {41, 20, 5},       // F has none on its left
        {48, 20, 6},       // F sharp from the right of F
        {79, 20, 11},      // B has none on its right
        {81, 20, 12},      // the next octave's C
        {752, 20, 126},    // F sharp 9 from the left of G 9
        {755, 50, 127},    // G 9
        {765, 50, kNoKey}, // key 129
        {785, 30, kNoKey}, // key 132
        {5, 30, kNoKey},   // left of the keyboard
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyFromPoint(c.x, c.y), c.key) << c.x << "," << c.y;
}

TEST(KeyFromPoint, EveryKeyIsHitInsideItsDrawnRectangle) {
    for (int key = 0; key < 128; ++key) {
        const KeyRect r = KeyRectangle(key);
        const int x = (r.left + r.right) / 2;
        // White keys are hit below the black keys; black keys anywhere inside.
        const int y = IsBlackKey(key) ? (r.top + r.bottom) / 2 : 50;
        EXPECT_EQ(KeyFromPoint(x, y), key) << key;
        EXPECT_EQ(r.bottom, IsBlackKey(key) ? 40 : 60);
    }
}

TEST(KeyColours, RunsAlternateWhenTheSampleChanges) {
    CSample a, b;
    CLayer layer;
    for (int k = 60; k <= 64; ++k)
        layer.Map(k, &a);
    layer.Map(65, &b);
    layer.Map(70, &b); // unmapped keys between do not start a run
    layer.Map(72, &a);
    const auto colours = KeyColours(layer);
    for (int k : {60, 62, 64})
        EXPECT_EQ(colours[k], 0x408080u) << k;
    for (int k : {61, 63})
        EXPECT_EQ(colours[k], 0x206060u) << k;
    EXPECT_EQ(colours[65], 0x808040u);
    EXPECT_EQ(colours[70], 0x606020u);
    EXPECT_EQ(colours[72], 0x408080u);
    EXPECT_EQ(colours[59], 0xC0C0C0u);
    EXPECT_EQ(colours[66], 0x808080u);
    EXPECT_EQ(colours[127], 0xC0C0C0u);
}

class KeyboardWidget : public test::QtTest {};

TEST_F(KeyboardWidget, MouseActionsByKey) {
    CLayerKeyboard keyboard;
    keyboard.resize(kKeyboardWidth * 2, kKeyboardHeight * 2);
    QSignalSpy pressed(&keyboard, &CLayerKeyboard::KeyPressed);
    QSignalSpy doubled(&keyboard, &CLayerKeyboard::KeyDoubleClicked);
    QSignalSpy heard(&keyboard, &CLayerKeyboard::KeyAuditioned);
    QSignalSpy released(&keyboard, &CLayerKeyboard::AuditionReleased);
    const QPoint c4 = keyboard.ToWidget(QPointF(10 + 70 * 5 + 5, 50));
    const QPoint cSharp4 = keyboard.ToWidget(QPointF(10 + 70 * 5 + 10, 20));
    QTest::mouseClick(&keyboard, Qt::LeftButton, {}, c4);
    QTest::mouseDClick(&keyboard, Qt::LeftButton, {}, cSharp4);
    QTest::mousePress(&keyboard, Qt::RightButton, {}, c4);
    QTest::mouseRelease(&keyboard, Qt::RightButton, {}, c4);
    QTest::mouseClick(&keyboard, Qt::LeftButton, {}, keyboard.ToWidget(QPointF(5, 5)));
    ASSERT_GE(pressed.count(), 1);
    EXPECT_EQ(pressed.first().first().toInt(), 60);
    ASSERT_EQ(doubled.count(), 1);
    EXPECT_EQ(doubled.first().first().toInt(), 61);
    ASSERT_EQ(heard.count(), 1);
    EXPECT_EQ(heard.first().first().toInt(), 60);
    EXPECT_EQ(released.count(), 1);
    for (const auto& args : pressed)
        EXPECT_NE(args.first().toInt(), kNoKey);
}

} // namespace
} // namespace hx::ed
