/*
 * Puts a battle stage into a known state, places characters on it and drives the scene one frame
 * at a time from scripted mouse and key input. Frame is the core: clicks, key presses and menu
 * choices are runs of frames around a cursor position, so PointAt or PointAtUnit has to come
 * before Click. Units taken from the pool are remembered in placed_ and given back in TearDown,
 * which also drops the globals that point at the fixture's own objects.
 */
#include "pc_fixture.h"

#include <cstring>

#include "battle/Mouse.h"
#include "battle/drawlist.h"
#include "battle/party.h"
#include "battle/playerphase.h"
#include "battle/scene.h"
#include "graphics/drawsurfaces.h"
#include "graphics/pixelformat.h"
#include "graphics/pixelroutines.h"
#include "graphics/transition.h"
#include "shell/input.h"
#include "shell/tasks.h"

void PcTest::SetUp() {
    BattleTest::SetUp();
    DrawingBpp = 32;
    DisplayPixelFormat = PixelFormatOf(plat::PixelLayout::Bgrx32);
    SelectPixelRoutinesFor(32, false);
    ASSERT_EQ(canvas.CreateSurface(640, 480, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu), 1);
    ScreenSurface.Attach(canvas.Surface);
    ScreenCovered = 0;
    StageTreasures = TreasureRow{};
    BannerTimer = 0;
    BattleEffects = &effects;
    ui.Turn = 1;  // a battle starts at turn 1
    // What earlier tests may leave in the scene's statics.
    ForcedVictoryRequest = 0;
    FreezeViewRequest = 0;
    UnitAnimating = 0;
    CloseUpState = CLOSE_UP_NONE;
    ResetCommandPanelStatics();
    CreateDrawList();
}

void PcTest::TearDown() {
    // Only the records the pool gave; the fixture's own go with the fixture.
    for (CUnit* unit : placed_)
        if (unit->Next != nullptr) pcs.RemoveUnit(unit);
    placed_.clear();
    FreeDrawList();
    // ScreenSurface is attached to the canvas's surface, so it lets go before the canvas releases
    // that surface.
    ScreenSurface.Detach();
    canvas.ReleaseSurface();
    BattleEffects = nullptr;
    BannerTimer = 0;
    LastFrameMs = 0;
    UnitAnimating = 0;
    BattleTest::TearDown();
}

void PcTest::GiveSheet(CUnit& unit) {
    if (unit.Sheet == nullptr) unit.Sheet = new CSpriteSheet;
    if (!unit.Sheet->Surface) unit.Sheet->CreateSurface(56, 60, SURFACE_SYSTEM_MEMORY);
    // Every cell of the four facings alike.
    unit.Sheet->Cells.assign(60, SpriteCell{28, 56, 0, 0, 56, 60});
}

CUnit& PcTest::Place(int type, int column, int row, int facing) {
    ScriptedDraws::Script({0});
    CUnit* unit = pcs.AddUnit(column, row, type, facing);
    if (unit == nullptr) {
        ADD_FAILURE() << "type " << type << " was not placed";
        ScriptedDraws::Discard();
        // ADD_FAILURE lets the test run on, so the returned reference still needs an object behind
        // it.
        static CUnit none;
        return none;
    }
    placed_.push_back(unit);
    GiveSheet(*unit);
    return *unit;
}

void PcTest::PointAt(int column, int row) {
    MouseX = column * 56 + 28 - static_cast<int>(map.CameraX);
    MouseY = row * 48 + 24 - static_cast<int>(map.CameraY);
}

void PcTest::PointAtUnit(const CUnit& unit) {
    MouseX = static_cast<int>(unit.X - map.CameraX);
    // Aims 30 pixels above the foot point, well inside the sprite, which GiveSheet makes reach 56
    // pixels above it.
    MouseY = static_cast<int>(unit.Y - 30 - map.CameraY);
}

void PcTest::Frame(const FrameInput& input) {
    // The old input is copied before the new one overwrites it; in the other order both states
    // would be equal and no press would show as a change.
    MouseLeftPrev = MouseLeft;
    MouseRightPrev = MouseRight;
    std::memcpy(KeyStatePrev, KeyState, sizeof KeyState);
    MouseLeft = input.left ? 0x80 : 0;
    MouseRight = input.right ? 0x80 : 0;
    std::memset(KeyState, 0, sizeof KeyState);
    for (uint8_t key : input.keys) KeyState[key] = 0x80;
    LastFrameMs = frameMs;
    UpdateScene();
    DrawStageScene(&DrawTask);
}

void PcTest::Frames(int count, const FrameInput& input) {
    for (int i = 0; i < count; ++i) Frame(input);
}

void PcTest::Click() {
    Frame({.left = true});
    Frame();
}

void PcTest::PressKey(uint8_t key) {
    Frame({.keys = {key}});
    Frame();
}

void PcTest::ChooseCommand(CUnit& unit, MenuRow row, int listRow) {
    if (ui.State != UI_UNIT_MENU) ui.OpenUnitMenu(&unit);
    constexpr int ROW = 21;  // the menus' row height
    const auto rest = [](int x, int y) {
        MouseX = x;
        MouseY = y;
    };
    // ITEM is 3, for example, so the cursor rests 11 + 63 + 10 = 84 pixels below MenuY, in the
    // middle of that row.
    rest(ui.MenuX + 20, ui.MenuY + 11 + ROW * row + ROW / 2);
    if (row == SPELL || row == ITEM) {
        Frames(12);  // the menu unrolls and the row's list opens
        if (row == SPELL) rest(ui.SpellX + 20, ui.SpellY + ROW * listRow + ROW / 2);
        else rest(ui.ItemX + 20, ui.ItemY + ROW * listRow + ROW / 2);
        Frame();
    }
    Click();
}
