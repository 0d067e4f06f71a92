/*
 * Checks the range marks that the map draws over its cells, and a marker placed from a rectangle,
 * by reading pixels back from an off-screen canvas. The fixture attaches that canvas as the screen
 * and gives the map a tile sheet with one colour per frame. A test writes terrain and route codes,
 * sets the frame time, draws, and asks which frame a cell shows. The animation clock, the area
 * shape and the tile sheet are globals, so the fixture resets them around each test.
 */
#include "battle_fixture.h"

#include "graphics/drawsurfaces.h"
#include "graphics/pixelformat.h"
#include "graphics/pixelroutines.h"
#include "graphics/resident.h"
#include "shell/tasks.h"

namespace {

// Tile frame f is one pixel of colour 0x100 + f, so the colour on the screen
// names the frame drawn there.
class RangeMarkTest : public BattleTest {
protected:
    // Lies outside 0x100 to 0x13B, the colours of the 60 frames, so an untouched pixel cannot pass
    // for a frame.
    static constexpr uint32_t BACKGROUND = 0x00ABCDEF;

    void SetUp() override {
        BattleTest::SetUp();
        DrawingBpp = 32;
        DisplayPixelFormat = PixelFormatOf(plat::PixelLayout::Bgrx32);
        ASSERT_EQ(canvas.CreateSurface(640, 480, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu), 1);
        ScreenSurface.Attach(canvas.Surface);
        canvas.Cls(BACKGROUND, nullptr);
        ASSERT_EQ(TileSheet.CreateSurface(60, 1, SURFACE_SYSTEM_MEMORY), 1);
        TileSheet.AllocCells(60 * 24);
        for (int f = 0; f < 60; ++f) {
            reinterpret_cast<uint32_t*>(TileSheet.Surface->Row(0))[f] = 0x100 + f;
            TileSheet.Cells[f] = {0, 0, f, 0, 1, 1};
        }
        MarkClock = 0;
        LastFrameMs = 0;
        map.Tiles = &TileSheet;
        ui.CursorX = ui.CursorY = 0;
    }
    void TearDown() override {
        ScreenSurface.Detach();
        canvas.ReleaseSurface();
        TileSheet.Release();
        AreaShapeIndex = 0;
        MarkClock = 0;
        BattleTest::TearDown();
    }
    // The frame drawn for the cell, -1 for none.
    int FrameAt(int column, int row) const {
        // A mark's single pixel lands 11 pixels right of and below the cell's corner: with the
        // camera at 0, cell (1, 1) is read at (67, 59). The cell must lie on the screen, since the
        // bounds are not checked here.
        const int x = column * 56 + 11 - static_cast<int>(map.CameraX);
        const int y = row * 48 + 11 - static_cast<int>(map.CameraY);
        const uint32_t v = reinterpret_cast<uint32_t*>(canvas.Surface->Row(y))[x];
        return v == BACKGROUND ? -1 : static_cast<int>(v) - 0x100;
    }
    void PointAt(int column, int row) {
        ui.CursorX = column * 56 + 20 - static_cast<int>(map.CameraX);
        ui.CursorY = row * 48 + 20 - static_cast<int>(map.CameraY);
    }

    CDDS7 canvas;
    CUnit unit{};
};

TEST_F(RangeMarkTest, PlainMarksSkipOccupiedCellsButTheOriginUnlessPatternThree) {
    map.TerrainTable.Set(1, 1, 1);
    map.RouteTable.Set(1, 1, ROUTE_UP);
    map.TerrainTable.Set(2, 1, 12);  // an enemy stands there
    map.RouteTable.Set(2, 1, ROUTE_LEFT);
    map.TerrainTable.Set(3, 1, 22);
    map.RouteTable.Set(3, 1, ROUTE_ORIGIN);
    map.TerrainTable.Set(4, 1, 0);
    map.RouteTable.Set(4, 1, ROUTE_UP);
    // The clock gains 0.007 per ms, so 1000 ms give 7 and pattern 1 shows frame 10 + 7. The next
    // 500 ms add 3.5 and the clock wraps at 10; pattern 3 counts from frame 30.
    LastFrameMs = 1000;  // the clock to 7
    map.DrawRangeMarks(1);
    EXPECT_EQ(FrameAt(1, 1), 17);
    EXPECT_EQ(FrameAt(2, 1), -1);
    EXPECT_EQ(FrameAt(3, 1), 17);
    EXPECT_EQ(FrameAt(4, 1), -1);  // impassable
    LastFrameMs = 500;  // 10.5 wraps to 0.5
    map.DrawRangeMarks(3);
    EXPECT_NEAR(MarkClock, 0.5, 1e-9);
    EXPECT_EQ(FrameAt(1, 1), 30);
    EXPECT_EQ(FrameAt(2, 1), 30);
}

TEST_F(RangeMarkTest, DrawnOnlyInThePlayerPhaseAndOnlyInsideTheView) {
    map.RouteTable.Set(1, 1, ROUTE_UP);
    map.RouteTable.Set(13, 1, ROUTE_UP);  // past the 12 columns of the view
    BattlePhase = PHASE_ENEMY;
    LastFrameMs = 100;
    map.DrawRangeMarks(1);
    EXPECT_EQ(FrameAt(1, 1), -1);
    // Outside the player phase the clock stands still too; 100 ms would have taken it to 0.7.
    EXPECT_EQ(MarkClock, 0.0);
    BattlePhase = PHASE_PLAYER;
    map.CameraX = 112;  // view from column 2
    map.DrawRangeMarks(1);
    EXPECT_EQ(FrameAt(13, 1), 10);
    map.CameraX = 0;
    map.RangePattern = 0;
}

TEST_F(RangeMarkTest, AreaAroundTheCursorUsesFortyAndIsTakenOffAgain) {
    pcs.Current = &unit;
    AreaShapeIndex = 1;  // the cell and its four neighbours
    map.RouteTable.Set(5, 5, ROUTE_ORIGIN);
    map.TerrainTable.Set(5, 5, 22);  // the acting unit
    map.RouteTable.Set(5, 4, ROUTE_UP);
    map.TerrainTable.Set(4, 5, 0);   // impassable: no mark, and no code left behind
    map.TerrainTable.Set(6, 5, 12);  // an enemy: only the origin shows on an occupied cell
    PointAt(5, 5);
    map.DrawRangeMarks(1);
    EXPECT_EQ(FrameAt(5, 5), 40);
    EXPECT_EQ(FrameAt(5, 4), 40);
    EXPECT_EQ(FrameAt(6, 5), -1);
    EXPECT_EQ(FrameAt(5, 6), 40);
    EXPECT_EQ(FrameAt(4, 5), -1);
    EXPECT_EQ(FrameAt(7, 5), -1);
    // Drawing has to leave the route table as it found it: an area code left behind in (6, 5)
    // would count as part of the range in the next draw.
    EXPECT_EQ(map.RouteTable.Get(5, 5), ROUTE_ORIGIN);
    EXPECT_EQ(map.RouteTable.Get(5, 4), ROUTE_UP);
    EXPECT_EQ(map.RouteTable.Get(6, 5), 0);
    EXPECT_EQ(map.RouteTable.Get(4, 5), 0);
}

TEST_F(RangeMarkTest, NoAreaWithoutACurrentUnitOrOffTheRange) {
    AreaShapeIndex = 1;
    map.RouteTable.Set(5, 5, ROUTE_ORIGIN);
    PointAt(5, 5);
    map.DrawRangeMarks(1);
    EXPECT_EQ(FrameAt(5, 5), 10);
    EXPECT_EQ(FrameAt(5, 4), -1);
    pcs.Current = &unit;
    PointAt(8, 8);  // no route code under the cursor
    map.DrawRangeMarks(1);
    EXPECT_EQ(FrameAt(8, 8), -1);
    EXPECT_EQ(FrameAt(8, 7), -1);
}

TEST_F(RangeMarkTest, DrawPicksPatternThenOverlayAndNoMarksOnAFrozenView) {
    map.RouteTable.Set(1, 1, ROUTE_UP);
    map.RangeOverlay = 1;
    map.Draw();
    EXPECT_EQ(FrameAt(1, 1), 30);
    // A pattern other than 0 wins over the overlay, which is still set here: frame 20, not 30.
    map.RangePattern = 2;
    map.Draw();
    EXPECT_EQ(FrameAt(1, 1), 20);
    // The 20 from the last draw could otherwise still stand on the canvas and spoil the check
    // below.
    canvas.Cls(BACKGROUND, nullptr);
    map.FrozenView = 1;
    map.Draw();
    EXPECT_NE(FrameAt(1, 1), 20);
}

}  // namespace

namespace {

// A white marker whose left 12 columns are fully transparent, on black.
class MapMarkerTest : public RangeMarkTest {
protected:
    void SetUp() override {
        RangeMarkTest::SetUp();
        SelectPixelRoutinesFor(32, false);
        // Lit takes every pixel other than 0 as drawn, so the coloured background of the base
        // fixture has to go.
        canvas.Cls(0, nullptr);
        ASSERT_EQ(ShadowSurface.Create(34, 17, SURFACE_SYSTEM_MEMORY), 1);
        ShadowSurface.Cls(0x00FFFFFF, nullptr);
        for (uint32_t y = 0; y < 17; ++y)
            for (uint32_t x = 0; x < 34; ++x)
                ShadowSurface.Alpha->Bits[y * ShadowSurface.Alpha->Pitch() + x] = x < 12 ? 0 : 255;
    }
    void TearDown() override {
        ShadowSurface.ReleaseSurface();
        RangeMarkTest::TearDown();
    }
    bool Lit(int x, int y) const { return reinterpret_cast<uint32_t*>(canvas.Surface->Row(y))[x] != 0; }
};

TEST_F(MapMarkerTest, SitsUnderTheRectangleOrUnderAFlyersMapPosition) {
    // Half the marker's width comes off the rectangle's left edge, 100 - 17, and the last argument
    // off its top, 200 - 10. The opaque columns run from 95 to 116 and the rows end at 206.
    DrawMapMarker(0, 0, {100, 200, 140, 260}, 10);  // left 83, top 190
    EXPECT_TRUE(Lit(83 + 12, 190));
    EXPECT_TRUE(Lit(116, 206));
    EXPECT_FALSE(Lit(117, 206));
    EXPECT_FALSE(Lit(95, 189));
    EXPECT_FALSE(Lit(95, 207));

    int flyer = -1;
    for (int t = 0; t < CHAR_TYPE_COUNT && flyer < 0; ++t)
        if (CHAR_TYPE_TABLE[t].flies) flyer = t;
    ASSERT_GE(flyer, 0);
    canvas.Cls(0, nullptr);
    map.CameraY = 48;
    // For a flyer the height comes from the second argument, a map position that still needs the
    // camera taken off; the rectangle's top of 100 plays no part.
    DrawMapMarker(flyer, 300, {300, 100, 340, 160}, 13);  // top 300 - 48 - 13
    EXPECT_TRUE(Lit(300, 239));
    EXPECT_FALSE(Lit(300, 238));
    EXPECT_FALSE(Lit(300, 100 - 13));
}

TEST_F(MapMarkerTest, ClippedAtTheScreenEdgesWithTheSourceMoved) {
    // 5 - 17 gives -12, so exactly the 12 transparent columns fall off the left. Source column 33
    // lands on 21, and 10 of the 17 rows fit above the bottom edge.
    DrawMapMarker(0, 0, {5, 470, 40, 500}, 0);  // left -12, top 470
    // Source column 12 lands on screen column 0.
    EXPECT_TRUE(Lit(0, 470));
    EXPECT_TRUE(Lit(21, 479));
    EXPECT_FALSE(Lit(22, 479));
    DrawMapMarker(0, 0, {700, 100, 740, 160}, 0);  // wholly off the screen
}

}  // namespace
