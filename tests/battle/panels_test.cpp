// The map panels: the digits and their cap, the unit panels, the overview
// and its camera frame, the roster, the objectives.
#include "command_fixture.h"

#include "battle/Mouse.h"
#include "battle/panels.h"
#include "graphics/drawsurfaces.h"
#include "shell/input.h"
#include "sound/soundtables.h"

namespace {

using PanelTest = CommandTest;

constexpr SourcePixel Digit(int d) { return {100 + 9 * d, 79}; }
constexpr SourcePixel CAP{348, 79};

TEST_F(PanelTest, NumbersShowTheirDigitsOrTheCapCell) {
    struct Case {
        int places;
        int value;
        int align;
        SourcePixel first;  // what the pixel at the number's x shows
        int firstX;         // where the first digit starts
    };
    const Case cases[] = {
        {4, 9999, 0, Digit(9), 0}, {4, 10000, 0, CAP, 0},  {4, 123456, 1, CAP, 0},
        {4, 7, 1, Digit(7), 21},   {4, 0, 0, Digit(0), 0}, {4, -5, 0, Digit(0), 0},
        {3, 999, 0, Digit(9), 0},  {3, 1000, 1, CAP, 0},   {3, 42, 1, Digit(4), 7},
    };
    for (const Case& c : cases) {
        ScreenSurface.Cls(0, nullptr);
        if (c.places == 4) ui.DrawNumber4(100, 100, c.value, c.align);
        else ui.DrawNumber3(100, 100, c.value, c.align);
        EXPECT_EQ(SourceAt(100 + c.firstX, 100), c.first) << c.value;
        if (c.firstX > 0) {
            EXPECT_EQ(SourceAt(100, 100), SourcePixel{}) << c.value;
        }
    }
}

TEST_F(PanelTest, RosterShowsTheCharactersAndGlidesToTheOneClicked) {
    CUnit& first = AddPc(0, 1, 1);
    first.Hp = 10000;
    first.MaxHp = 10000;
    first.Level = 12;
    AddPc(4, 2, 1);
    ui.State = UI_ROSTER;
    Point(77 + 100, 79 + 89 + 40);  // over the second panel
    Frame();
    EXPECT_TRUE(Shows(77 + 1, 79 + 1, 1, 2));                   // first panel, first background
    EXPECT_TRUE(Shows(77 + 1, 79 + 89 + 1, 239, 2));            // the hovered one, second background
    EXPECT_TRUE(Shows(77 + 109, 79 + 32, CAP.x, CAP.y));        // 10000 HP
    EXPECT_TRUE(Shows(77 + 106, 79 + 34, 0, 79));               // a full HP bar
    EXPECT_TRUE(Shows(77 + 205, 79 + 89 + 34, 99, 79));         // 100 HP of 100: the bar's end
    EXPECT_TRUE(Shows(77 + 200 + 7, 79 + 16, Digit(1).x, Digit(1).y));  // level 12, right-aligned
    // The panel under a point: three a column, two columns.
    EXPECT_EQ(RosterPanelAt(77, 79), 1);
    EXPECT_EQ(RosterPanelAt(77 + 237, 79 + 78), 1);
    EXPECT_EQ(RosterPanelAt(77 + 238, 79), 0);
    EXPECT_EQ(RosterPanelAt(77, 79 + 79), 0);
    EXPECT_EQ(RosterPanelAt(77 + 248, 79 + 178), 6);
    EXPECT_EQ(RosterPanelAt(77 + 485, 79 + 256), 6);
    EXPECT_EQ(RosterPanelAt(77 + 486, 79), 0);

    Left(true);
    Frame();
    EXPECT_EQ(Played(SE_DECIDE), 1);
    EXPECT_EQ(ui.State, UI_MAP);
    // A panel with no character only sounds.
    Left(false);
    Frame();
    ui.State = UI_ROSTER;
    ClearSounds();
    ClickAt(77 + 248 + 10, 79 + 10);
    EXPECT_EQ(Played(SE_DECIDE), 1);
    EXPECT_EQ(ui.State, UI_ROSTER);
}

TEST_F(PanelTest, SmallPanelSitsAwayFromTheCursorAndTheLargeOneAwayFromItsUnit) {
    CEnemy& enemy = AddEnemy(20, 2, 2);  // x 140, y 125: top left of the screen
    enemy.Hp = 30;
    enemy.MaxHp = 0;  // no bar, no division
    ui.RangeEnemy = &enemy;
    Frame();
    EXPECT_TRUE(Shows(350 + 1, 200 + 1, 1, 1));  // large panel bottom right
    EXPECT_TRUE(Shows(350 + 156 + 14, 200 + 61, Digit(3).x, Digit(3).y));
    map.CameraX = -400;  // the unit now stands right of the middle
    map.CameraY = -300;
    Frame();
    EXPECT_TRUE(Shows(20 + 1, 20 + 1, 1, 1));
    map.CameraX = map.CameraY = 0;

    // Something hovered takes the place of the large panel.
    ui.HoveredEnemy = &enemy;
    ui.CursorX = 100;
    ScreenSurface.Cls(0, nullptr);
    ui.DrawInfoPanel();
    EXPECT_TRUE(Shows(382 + 1, 380 + 1, 1, 2));  // cursor left of the middle: panel on the right
    EXPECT_TRUE(Shows(382 + 13, 380 + 64, 56, 89));  // the enemy's strip
    ui.CursorX = 400;
    ScreenSurface.Cls(0, nullptr);
    ui.DrawInfoPanel();
    EXPECT_TRUE(Shows(20 + 1, 380 + 1, 1, 2));
}

TEST_F(PanelTest, ClickInTheOverviewMovesTheCameraToTheFramedArea) {
    map.Width = 1120;  // wider than 1.3636 : 1, so 600 wide
    map.Height = 720;
    ui.OpenMapOverview();
    ASSERT_EQ(ui.State, UI_OVERVIEW);
    EXPECT_EQ(ui.ViewX, 20);
    EXPECT_EQ(ui.ViewWidth, 600);
    EXPECT_EQ(ui.ViewHeight, 385);
    EXPECT_EQ(ui.ViewY, 240 - 192);
    const double scale = 600.0 / 1120.0;

    struct Case {
        int x, y;
        double cameraX, cameraY;
    };
    // The frame is 342 x 257, kept inside the picture, its corner made even.
    const Case cases[] = {
        {320, 240, (148 - 20) / scale, (112 - 48) / scale},
        {0, 0, 0.0, 0.0},
        {639, 479, 480.0, (176 - 48) / scale},  // the right edge clamps to the map
    };
    for (const Case& c : cases) {
        ui.State = UI_OVERVIEW;
        map.CameraX = map.CameraY = 77;
        ReleaseAll();
        Frame();
        ClickAt(c.x, c.y);
        EXPECT_EQ(ui.State, UI_MAP) << c.x;
        EXPECT_DOUBLE_EQ(map.CameraX, c.cameraX) << c.x;
        EXPECT_DOUBLE_EQ(map.CameraY, c.cameraY) << c.x;
    }

    // A map narrower than the screen keeps the camera at its corner.
    map.Width = 560;
    map.Height = 480;
    ui.OpenMapOverview();
    ClickAt(600, 400);
    EXPECT_EQ(map.CameraX, 0.0);
    EXPECT_EQ(map.CameraY, 0.0);
    // Without a map picture there is no overview.
    map.Width = 0;
    ui.State = UI_MAP;
    ui.OpenMapOverview();
    EXPECT_EQ(ui.State, UI_MAP);
}

TEST_F(PanelTest, OverviewDrawsTheFrameAndTheUnitDots) {
    map.Width = 1120;
    map.Height = 720;
    CUnit& pc = AddPc(0, 10, 5);
    pc.Acted = 1;
    ui.OpenMapOverview();
    Point(320, 240);
    Frame();
    // Corners of the picture and its top edge.
    EXPECT_TRUE(Shows(20 - 6, 48 - 6, 290, 79));
    const SourcePixel top = SourceAt(20 + 300, 48 - 2);
    EXPECT_EQ(top.y, 81);
    EXPECT_GE(top.x, 338);
    EXPECT_LT(top.x, 348);
    // An acted character's dot stays on its first cell.
    const int dotX = static_cast<int>(20 + 588 * (600.0 / 1120.0));
    const int dotY = static_cast<int>(48 + 269 * (600.0 / 1120.0));
    EXPECT_TRUE(Shows(dotX, dotY, 4 * 45, 0));
    // The frame's edge is filled, the row just inside it is not.
    const uint8_t* edge = ScreenSurface.Surface->Row(112) + 200 * 4;
    EXPECT_NE(edge[0], 0);
    const uint8_t* inside = ScreenSurface.Surface->Row(114) + 200 * 4;
    EXPECT_EQ(inside[0], 0);
}

TEST_F(PanelTest, ObjectivesShowTheTurn) {
    ui.Turn = 27;
    ui.State = UI_OBJECTIVES;
    Frame();
    EXPECT_TRUE(Shows(188 + 1, 145 + 1, 2, 1));
    // Three places of 10 pixels, right-aligned: "27" at 375 and 385.
    EXPECT_TRUE(Shows(375, 160, 20, 0));
    EXPECT_TRUE(Shows(385, 160, 70, 0));
    EXPECT_FALSE(Shows(365, 160, 0, 0));
}

}  // namespace
