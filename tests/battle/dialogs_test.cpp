// The windows over the battle map: the retry, quit and skip-battle dialogs
// and the settings window.
#include "command_fixture.h"

#include "battle/Mouse.h"
#include "battle/settingspanel.h"
#include "game/saveheader.h"
#include "graphics/display.h"
#include "graphics/drawsurfaces.h"
#include "shell/input.h"
#include "shell/systemdata.h"
#include "sound/players.h"
#include "sound/soundtables.h"

namespace {

// Base for the window tests. SetUp gives the saved levels known values, since a slider test
// expects an untouched level to keep its -2000. Each test then opens a window with Open and drives
// it with the pointer and keys of CommandTest.
class DialogTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        SystemData.SeVolume = -2000;
        SystemData.BgmVolume = -2000;
        SystemData.Difficulty = 60;
        SeEnabled = 1;
    }
    void TearDown() override {
        // Both are globals: closing the settings window with the effects silenced leaves SeEnabled
        // at 0, and the "fast" button leaves FastMapScroll at 1. Without this the next test would
        // inherit them.
        SeEnabled = 1;
        FastMapScroll = 0;
        CommandTest::TearDown();
    }
    // Puts the window up by setting the state directly, then runs one frame with nothing held, so
    // that a button or key from the step before does not count for the new window. Sounds are
    // cleared last, so Played counts from the opened window on.
    void Open(uint8_t state) {
        ui.State = state;
        ui.SeDragging = 0;
        ReleaseAll();
        Frame();
        ClearSounds();
    }
    // The button held down at (x, y) for a frame.
    void PressAt(int x, int y) {
        // The button is left down, so successive calls make one continuous drag; only the first is
        // a fresh press.
        Point(x, y);
        Left(true);
        Frame();
    }
};

TEST_F(DialogTest, SpaceAnswersOnlyTheRetryConfirmation) {
    struct Case {
        uint8_t state;
        uint8_t stateAfter;
        uint8_t request;
        uint8_t forced;
    };
    const Case cases[] = {
        {UI_RETRY, UI_MAP, REQUEST_RETRY, 0},
        {UI_QUIT, UI_QUIT, REQUEST_NONE, 0},
        {UI_SKIP, UI_SKIP, REQUEST_NONE, 0},
    };
    for (const Case& c : cases) {
        // Reset before Open, because a pending request cuts the interface's update short and the
        // window would not react.
        BattleRequest = REQUEST_NONE;
        ForcedVictoryRequest = 0;
        Open(c.state);
        Point(300, 255);  // over yes in all three
        Frame();
        Key(DIK_SPACE, true);
        Frame();
        EXPECT_EQ(ui.State, c.stateAfter) << int(c.state);
        EXPECT_EQ(BattleRequest, c.request) << int(c.state);
        EXPECT_EQ(ForcedVictoryRequest, c.forced) << int(c.state);
    }
}

TEST_F(DialogTest, ConfirmationsAnswerAClick) {
    // The pointer resting on yes sounds the cursor once, when the lit button changes; the second
    // frame at the same place must leave the count at 1.
    Open(UI_QUIT);
    Point(300, 255);
    Frame();
    EXPECT_EQ(Played(SE_CURSOR), 1);
    EXPECT_TRUE(Shows(280, 247, 187, 0));  // the lit yes, copied
    Frame();
    EXPECT_EQ(Played(SE_CURSOR), 1) << "once per change";
    Left(true);
    Frame();
    EXPECT_EQ(BattleRequest, REQUEST_TITLE);
    EXPECT_EQ(Played(SE_DECIDE), 1);
    // The window stays up while the stage routine fades to the title.
    Left(false);
    Frame();
    EXPECT_EQ(ui.State, UI_QUIT);
    EXPECT_TRUE(Shows(227 + 1, 196 + 1, 2, 1));

    // No stage routine runs here to serve the title request, so it is taken back by hand before
    // the next window is tried.
    BattleRequest = REQUEST_NONE;
    Open(UI_RETRY);
    ClickAt(370, 255);  // no
    EXPECT_EQ(ui.State, UI_MAP);
    EXPECT_EQ(BattleRequest, REQUEST_NONE);
    Open(UI_RETRY);
    ClickAt(300, 255);
    EXPECT_EQ(BattleRequest, REQUEST_RETRY);
}

TEST_F(DialogTest, SkipDialogFollowsItsButtonTable) {
    struct Case {
        int x, y;
        int button;
    };
    // Left and top edges belong to a button, right and bottom edges do not: yes covers x 280 to
    // 329, no covers 350 to 399, both y 247 to 262. So 329 hits yes, while 330 and 349 fall in the
    // gap between them.
    const Case cases[] = {
        {211, 250, 0}, {279, 250, 0}, {280, 247, 1}, {329, 262, 1}, {330, 250, 0}, {349, 250, 0},
        {350, 250, 2}, {399, 262, 2}, {400, 250, 0}, {300, 246, 0}, {300, 263, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CMouse::HitTestYesNo(c.x, c.y), c.button) << c.x << "," << c.y;

    Open(UI_SKIP);
    ClickAt(250, 255);  // left of yes: nothing
    EXPECT_EQ(ui.State, UI_SKIP);
    Point(300, 255);
    Frame();
    EXPECT_TRUE(Shows(280, 247, 0, 88));
    Left(true);
    Frame();
    EXPECT_EQ(ui.State, UI_MAP);
    EXPECT_EQ(ForcedVictoryRequest, 1);
    // Unlike the quit window, this one is silent both when yes lights up and when it is clicked.
    EXPECT_TRUE(services.sounds.empty());
}

TEST_F(DialogTest, SliderEdgesGiveTheirEndValues) {
    Open(UI_SETTINGS);
    struct Case {
        int x, y;
        int32_t difficulty, music, effects;
    };
    // The rows are one drag with the button held throughout, so each row also expects what earlier
    // rows left behind, and their order matters. The height picks the slider: 190 difficulty, 210
    // music, 230 effects. x 305 to 432 gives positions 0 to 127; position 1 of the effects gives
    // -3969, but position 0 gives VOLUME_OFF. 433 and 304 lie one pixel past the ends and leave
    // the end value standing.
    const Case cases[] = {
        {305, 190, 10, -2000, -2000},      {432, 190, 100, -2000, -2000},
        {433, 190, 100, -2000, -2000},     {305, 210, 100, VOLUME_OFF, -2000},
        {432, 210, 100, 0, -2000},         {306, 230, 100, 0, -3969},
        {305, 230, 100, 0, VOLUME_OFF},    {304, 230, 100, 0, VOLUME_OFF},
    };
    for (const Case& c : cases) {
        PressAt(c.x, c.y);
        EXPECT_EQ(SystemData.Difficulty, c.difficulty) << c.x << "," << c.y;
        EXPECT_EQ(SystemData.BgmVolume, c.music) << c.x << "," << c.y;
        EXPECT_EQ(SystemData.SeVolume, c.effects) << c.x << "," << c.y;
    }
    // The knobs stand at the slider's ends.
    Left(false);
    Frame();
    // A knob's left edge is 299 plus its slider position: 127 for difficulty 100, 0 for silenced
    // effects. The extra 1 samples a pixel inside the knob.
    EXPECT_TRUE(Shows(299 + 127 + 1, 187 + 1, 212, 124));  // difficulty 100
    EXPECT_TRUE(Shows(299 + 1, 224 + 1, 225, 124));        // effects off
    // The two conversions use different scales: SliderToVolume takes a screen x, VolumeToSlider
    // returns a position from 0 to 127. Levels below the slider's range, such as -10000, stop at
    // 0.
    EXPECT_EQ(SliderToVolume(432), 0);
    EXPECT_EQ(VolumeToSlider(-10000), 0);
    EXPECT_EQ(VolumeToSlider(-3999), 0);
    EXPECT_EQ(VolumeToSlider(0), 127);
}

TEST_F(DialogTest, SilencedEffectsStayOffAfterTheWindow) {
    Open(UI_SETTINGS);
    // The level is heard when the drag starts and when it ends.
    PressAt(305, 230);
    EXPECT_EQ(SystemData.SeVolume, VOLUME_OFF);
    EXPECT_EQ(Played(SE_DECIDE), 1);
    EXPECT_EQ(SeEnabled, 1u) << "the window's own sounds play";
    Frame();
    EXPECT_EQ(Played(SE_DECIDE), 1);
    Left(false);
    Frame();
    EXPECT_EQ(Played(SE_DECIDE), 2);
    // Only closing the window applies the silenced level to SeEnabled; until then it stays 1.
    RightClick();
    EXPECT_EQ(ui.State, UI_MAP);
    EXPECT_EQ(SeEnabled, 0u);

    Open(UI_SETTINGS);
    EXPECT_EQ(SeEnabled, 1u);
    // Raises the level off the silent end, so closing, this time with Esc, leaves the effects
    // enabled.
    PressAt(400, 230);
    Left(false);
    Key(DIK_ESCAPE, true);
    Frame();
    EXPECT_EQ(ui.State, UI_MAP);
    EXPECT_EQ(SeEnabled, 1u);
}

TEST_F(DialogTest, OptionButtonsSwitchScrollAndDrawingSurface) {
    // The drawing surface option points ScreenSurface at BackSurface, so that surface has to exist
    // before the button is clicked.
    ASSERT_EQ(BackSurface.CreateSurface(640, 480, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu), 1);
    Open(UI_SETTINGS);
    ClickAt(300, 250);
    EXPECT_EQ(FastMapScroll, 1u);
    EXPECT_EQ(SaveHeader.MapScrollSpeed, FAST_MAP_SCROLL_SPEED);
    EXPECT_TRUE(Shows(289, 241, 85, 123));  // "fast" lit
    ClickAt(436, 258);
    EXPECT_EQ(FastMapScroll, 0u);
    EXPECT_EQ(SaveHeader.MapScrollSpeed, NORMAL_MAP_SCROLL_SPEED);
    EXPECT_TRUE(Shows(373, 241, 85, 140));
    ClickAt(300, 270);
    EXPECT_EQ(DrawingSurfaceSetting, 1u);
    EXPECT_EQ(ScreenSurface.Surface, BackSurface.Surface);
    ClickAt(380, 270);
    EXPECT_EQ(DrawingSurfaceSetting, 0u);
    EXPECT_EQ(ScreenSurface.Surface, CanvasSurface.Surface);
    EXPECT_EQ(Played(SE_DECIDE), 4);
    // Past the buttons' right edges nothing changes.
    ClickAt(437, 250);
    EXPECT_EQ(Played(SE_DECIDE), 4);
    // Released only after the last option click has put ScreenSurface back on the canvas; before
    // that it shared this surface.
    BackSurface.ReleaseSurface();
}

}  // namespace
