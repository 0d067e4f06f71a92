/*
 * Checks the index returned for a point among rectangles, and how wheel messages and the wheel
 * timer update the globals WheelStep, WheelTotal and WheelMoved.
 */
#include "shell/input.h"

#include <gtest/gtest.h>

namespace {

// The point 21, 20 has just left the first rectangle and falls to the second; 17, 17 lies in both
// and gives 0.
TEST(HitTestRects, EdgesAreInsideAndTheFirstMatchWins) {
    const HitRect rects[] = {{10, 10, 20, 20}, {15, 15, 40, 40}};
    struct Case {
        int x, y, expected;
    } cases[] = {
        {10, 10, 0}, {20, 20, 0}, {21, 20, 1}, {9, 10, -1}, {40, 40, 1}, {41, 40, -1}, {17, 17, 0}, {-5, 12, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitTestRects(rects, 2, c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(HitTestRects, NoRectanglesTouchesNothing) {
    EXPECT_EQ(HitTestRects(nullptr, 0, 5, 5), -1);
    EXPECT_EQ(HitTestRects(nullptr, -3, 5, 5), -1);
}

// The total carries over between rows: -359 / 120 truncates to -2, so the step is 2 and the total
// goes from 1 to -1.
TEST(Wheel, NotchesTruncateTowardZeroAndTheStepIsTheirNegative) {
    WheelTotal = 0;
    struct Case {
        int delta, step, total;
    } cases[] = {{240, -2, 2}, {-120, 1, 1}, {60, 0, 1}, {-359, 2, -1}};
    for (const Case& c : cases) {
        OnWheelMessage(c.delta);
        EXPECT_EQ(WheelStep, c.step) << c.delta;
        EXPECT_EQ(WheelTotal, c.total) << c.delta;
    }
    // The step is still 2 from the last row, so the timer reports movement; with the step at 0 it
    // reports none.
    OnWheelTimer();
    EXPECT_EQ(WheelMoved, 1u);
    WheelStep = 0;
    OnWheelTimer();
    EXPECT_EQ(WheelMoved, 0u);
}

}  // namespace
