/*
 * Queues draw requests for cells of a test sheet, flushes them and reads the screen back to see
 * which cell ended on top. Requests are linked in at the head of a ring that starts and ends at
 * DrawList, and a flush draws them by key and leaves the ring empty. The list, its count, the
 * pulse and BattleRequest are globals, so the fixture creates and frees the list around each test.
 * The whole suite runs once for each depth in DEPTHS.
 */
#include "scene_fixture.h"

#include "battle/Back.h"
#include "battle/drawlist.h"
#include "battle/state.h"
#include "graphics/drawsurfaces.h"
#include "shell/tasks.h"

#include <algorithm>
#include <vector>

namespace {

class DrawListTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        CreateDrawList();
        BattleRequest = REQUEST_NONE;
        // Cells 0..4: 20 x 20 blocks anchored at their middle.
        MakeCellSheet(sheet, 5, 20, 20, 10, 10);
    }
    void TearDown() override {
        // Also runs after a test that has already freed the list itself, so FreeDrawList has to
        // accept a second call.
        FreeDrawList();
        BattleRequest = REQUEST_NONE;
        DrawingTest::TearDown();
    }
    // Queued items keep a pointer to their sheet, so it must live until they are flushed or
    // dropped.
    CSpriteSheet sheet;
};

struct Push {
    int sortY;
    int cell;
};
struct OrderCase {
    const char* name;
    std::vector<Push> pushes;
    int onTop;  // the cell drawn last
};

// The key is the sort y plus 200 as an unsigned number, drawn from smallest to largest. So -200
// gives 0 and comes first, while -201 wraps to the largest value and covers even 479. Among equal
// keys the newest goes first: cells 2, 3, 4 pushed in that order are drawn 4, 3, 2, which leaves 2
// on top.
TEST_P(DrawListTest, DrawsInAscendingSortYWithTheLaterOfEqualKeysFirst) {
    const std::vector<OrderCase> cases = {
        {"lower on the map covers higher", {{100, 0}, {50, 1}}, 0},
        {"pushed in the other order", {{50, 1}, {100, 0}}, 0},
        {"equal sort y: the earlier push ends on top", {{100, 0}, {100, 1}}, 0},
        {"three equal", {{7, 2}, {7, 3}, {7, 4}}, 2},
        {"below -200 wraps and is drawn last", {{-201, 3}, {400, 0}, {479, 1}}, 3},
        {"-200 itself is the smallest key", {{-200, 3}, {-199, 4}}, 4},
    };
    for (const OrderCase& c : cases) {
        // Wipes the cell the case before left at the same spot.
        ScreenSurface.Cls(0, nullptr);
        for (const Push& p : c.pushes) PushDrawItem(BLIT_PLAIN, p.sortY, 100, 100, p.cell, &sheet);
        EXPECT_EQ(DrawListCount, c.pushes.size()) << c.name;
        FlushDrawList();
        EXPECT_EQ(CellAt(100, 100), c.onTop) << c.name;
        EXPECT_EQ(DrawListCount, 0u) << c.name;
        EXPECT_EQ(DrawList->Next, DrawList) << c.name;
    }
}

TEST_P(DrawListTest, NodesCarryTheirKeySequenceAndRequest) {
    PushDrawItem(BLIT_ADDITIVE, -250, 3, 4, 2, &sheet);
    PushDrawItemRect(BLIT_BLINK, 10, 5, 6, plat::Rect{1, 2, 3, 4}, 1, &sheet);
    // The newest request sits right behind the head, so following Next walks from the last push to
    // the first, and the oldest links back to DrawList.
    const DrawItem* newest = DrawList->Next;
    const DrawItem* oldest = newest->Next;
    EXPECT_EQ(newest->Sequence, 2u);
    EXPECT_EQ(newest->Key, 210u);
    EXPECT_EQ(newest->Mode, BLIT_BLINK);
    EXPECT_EQ(newest->Adjust.bottom, 4);
    EXPECT_EQ(oldest->Sequence, 1u);
    EXPECT_EQ(oldest->Key, uint32_t(-50));
    EXPECT_EQ(oldest->X, 3);
    EXPECT_EQ(oldest->Frame, 2);
    EXPECT_EQ(oldest->Next, DrawList);
    FlushDrawList();
}

TEST_P(DrawListTest, AnAdjustedRequestDrawsPartOfTheCell) {
    // The source moved 5 right and made 15 narrower: 5 columns from the
    // cell's corner.
    PushDrawItemRect(BLIT_PLAIN, 0, 100, 100, plat::Rect{5, 0, -15, 0}, 1, &sheet);
    // With its anchor at 10, 10 the cell's corner lands on 90, 90. Moving the source does not move
    // the corner on screen, so the 5 columns left over fill x 90 to 94 and 95 stays empty.
    FlushDrawList();
    EXPECT_EQ(CellAt(90, 95), 1);
    EXPECT_EQ(CellAt(94, 95), 1);
    EXPECT_EQ(CellAt(95, 95), -1);
}

TEST_P(DrawListTest, AFrozenViewDrawsOnlyAdditiveAndBlinkingCellsButEmptiesTheList) {
    BattleRequest = REQUEST_FROZEN;
    const int modes[] = {BLIT_PLAIN, BLIT_ADDITIVE, BLIT_KEYED, BLIT_BLINK, BLIT_TRANSLUCENT};
    // The blocks are 20 wide and 40 apart, so they don't overlap and each sampled pixel answers
    // for one mode alone.
    for (int i = 0; i < 5; ++i) PushDrawItem(modes[i], i, 50 + 40 * i, 50, 0, &sheet);
    FlushDrawList();
    EXPECT_EQ(DrawListCount, 0u);
    EXPECT_EQ(DrawList->Next, DrawList);
    EXPECT_EQ(Pixel(50, 50), 0u);
    EXPECT_NE(Pixel(90, 50), 0u);
    EXPECT_EQ(Pixel(130, 50), 0u);
    EXPECT_NE(Pixel(170, 50), 0u);
    EXPECT_EQ(Pixel(210, 50), 0u);
}

TEST_P(DrawListTest, ThePulseSwingsBetween20And130AndTheBlinkCounterWrapsAt10) {
    PulseOpacity = 20.0;
    // The step is per millisecond: 0.1 over a frame of 100 ms moves the pulse by 10. It starts at
    // the lower limit heading down, so the first flush already has to hold it at 20.
    PulseStep = -0.1;
    BlinkCounter = 0;
    LastFrameMs = 100;
    double low = 1e9, high = -1e9;
    int turns = 0;
    double previousStep = PulseStep;
    std::vector<int32_t> blinks;
    for (int i = 0; i < 60; ++i) {
        FlushDrawList();
        low = std::min(low, PulseOpacity);
        high = std::max(high, PulseOpacity);
        if (PulseStep != previousStep) ++turns;
        previousStep = PulseStep;
        if (i < 12) blinks.push_back(BlinkCounter);
    }
    EXPECT_DOUBLE_EQ(low, 20.0);
    EXPECT_DOUBLE_EQ(high, 130.0);
    // 110 at 10 a frame: a turn every 11 or 12 frames.
    EXPECT_GE(turns, 5);
    // The counter goes up once per flush, whatever the frame time, and takes the eleven values 0
    // to 10.
    EXPECT_EQ(blinks, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 1}));
}

TEST_P(DrawListTest, RequestsWithoutADrawListAreDroppedAndSheetsAboutToGoAreForgotten) {
    PushDrawItem(BLIT_PLAIN, 0, 100, 100, 0, &sheet);
    CSpriteSheet other;
    MakeCellSheet(other, 1, 4, 4);
    PushDrawItem(BLIT_PLAIN, 1, 100, 100, 0, &other);
    DropDrawItemsOf(&sheet);
    EXPECT_EQ(DrawListCount, 1u);
    // Both requests draw a cell 0, so the screen alone could not tell which of them survived; the
    // sheet pointer can.
    EXPECT_EQ(DrawList->Next->Sheet, &other);
    FlushDrawList();
    EXPECT_EQ(CellAt(100, 100), 0);

    ScreenSurface.Cls(0, nullptr);
    FreeDrawList();
    PushDrawItem(BLIT_PLAIN, 0, 100, 100, 0, &sheet);
    EXPECT_EQ(DrawListCount, 0u);
    FlushDrawList();  // the pulse still steps; nothing is drawn
    EXPECT_EQ(Pixel(100, 100), 0u);
}

INSTANTIATE_TEST_SUITE_P(Depths, DrawListTest, ::testing::ValuesIn(DEPTHS), DepthName);

}  // namespace
