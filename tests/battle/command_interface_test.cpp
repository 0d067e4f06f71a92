// The command interface's frame: scroll edges, the function keys, the map
// state's clicks and the states that hold the map still.
#include "command_fixture.h"

#include "battle/Mouse.h"
#include "battle/menus.h"
#include "game/scriptmode.h"
#include "shell/input.h"
#include "sound/soundtables.h"

namespace {

using InterfaceTest = CommandTest;

TEST_F(InterfaceTest, F1HeldAsksForTheSaveScreenOnce) {
    Key(DIK_F1, true);
    Frame();
    EXPECT_EQ(BattleRequest, REQUEST_SAVE);
    // From now on the pending request keeps the update short: a further key
    // held with F1 opens nothing while the save screen is asked for.
    Key(DIK_F3, true);
    for (int i = 0; i < 3; ++i) {
        Frame();
        EXPECT_EQ(BattleRequest, REQUEST_SAVE);
        EXPECT_EQ(ui.State, UI_MAP);
    }
    // Once the stage routine has served it, the held key asks again.
    BattleRequest = REQUEST_NONE;
    Key(DIK_F3, false);
    Frame();
    EXPECT_EQ(BattleRequest, REQUEST_SAVE);
}

TEST_F(InterfaceTest, FunctionKeysOpenTheirPanelsOnlyInThePlayerPhase) {
    struct Case {
        uint8_t key;
        uint8_t state;
        uint8_t request;
    };
    map.Width = 1120;
    map.Height = 720;
    const Case cases[] = {
        {DIK_F2, UI_MAP, REQUEST_LOAD},     {DIK_F3, UI_SETTINGS, REQUEST_NONE},
        {DIK_F4, UI_ROSTER, REQUEST_NONE},  {DIK_F5, UI_OVERVIEW, REQUEST_NONE},
        {DIK_F6, UI_MAP, REQUEST_FIELD_MENU}, {DIK_F7, UI_OBJECTIVES, REQUEST_NONE},
    };
    for (const Case& c : cases) {
        for (uint8_t phase : {PHASE_PLAYER, PHASE_ENEMY}) {
            ui.State = UI_MAP;
            BattleRequest = REQUEST_NONE;
            BattlePhase = phase;
            ReleaseAll();
            Frame();
            Key(c.key, true);
            Frame();
            const bool player = phase == PHASE_PLAYER;
            EXPECT_EQ(ui.State, player ? c.state : uint8_t{UI_MAP}) << int(c.key) << " phase " << int(phase);
            EXPECT_EQ(BattleRequest, player ? c.request : uint8_t{REQUEST_NONE}) << int(c.key) << " phase " << int(phase);
        }
    }
}

TEST_F(InterfaceTest, ScreenEdgesScrollInTheStatesThatLetTheMapMove) {
    CUnit& busy = AddPc(0, 3, 3);
    busy.State = UNIT_CHOOSING_FACING;
    struct Case {
        uint8_t state;
        bool scrolls;
    };
    const Case cases[] = {
        {UI_MAP, true},         {UI_COMMAND, true},    {UI_SKIP, true},      {40, true},
        {UI_FIELD_MENU, false}, {UI_UNIT_MENU, false}, {UI_OVERVIEW, false}, {UI_ROSTER, false},
        {UI_OBJECTIVES, false}, {UI_SETTINGS, false},  {UI_RETRY, false},    {UI_QUIT, false},
        {UI_BANNER, false},
    };
    for (uint8_t phase : {PHASE_PLAYER, PHASE_ENEMY}) {
        for (const Case& c : cases) {
            BattlePhase = phase;
            BattleRequest = REQUEST_NONE;
            ui.State = c.state;
            ui.MenuUnit = &busy;
            Point(630, 240);
            Frame();
            EXPECT_EQ(BattleRequest, c.scrolls ? REQUEST_SCROLL_RIGHT : REQUEST_NONE + 0)
                << "state " << int(c.state) << " phase " << int(phase);
        }
    }
    // A pending camera move or system request stays as it is.
    for (int pending : {+REQUEST_GLIDE, +REQUEST_WAIT, +REQUEST_DECIDED, +REQUEST_SAVE, +REQUEST_RETRY}) {
        ui.State = UI_MAP;
        BattleRequest = static_cast<uint8_t>(pending);
        Frame();
        EXPECT_EQ(BattleRequest, pending);
    }
    // While the script runs or a spell plays nothing scrolls, not even a
    // scroll the previous frame asked for.
    for (bool script : {true, false}) {
        BattleRequest = REQUEST_SCROLL_RIGHT;
        ScriptMode = script ? SCRIPT_MODE_RUN : SCRIPT_MODE_BATTLE;
        magic.Idle = script ? 1 : 0;
        Frame();
        EXPECT_EQ(BattleRequest, REQUEST_NONE) << (script ? "script" : "spell");
    }
    ScriptMode = SCRIPT_MODE_BATTLE;
    magic.Idle = 1;
}

TEST_F(InterfaceTest, InACornerTheLaterEdgeWins) {
    struct Case {
        int x, y;
        uint8_t direction;
    };
    const Case cases[] = {
        {0, 0, REQUEST_SCROLL_UP},       {639, 0, REQUEST_SCROLL_UP},     {639, 479, REQUEST_SCROLL_DOWN},
        {0, 479, REQUEST_SCROLL_LEFT},   {615, 455, REQUEST_NONE},        {616, 240, REQUEST_SCROLL_RIGHT},
        {320, 456, REQUEST_SCROLL_DOWN}, {23, 240, REQUEST_SCROLL_LEFT},  {24, 24, REQUEST_NONE},
    };
    for (const Case& c : cases) {
        BattleRequest = REQUEST_NONE;
        Point(c.x, c.y);
        Frame();
        EXPECT_EQ(BattleRequest, c.direction) << c.x << "," << c.y;
    }
    // The arrow keys ask the same, in the same order.
    Point(320, 240);
    Key(DIK_RIGHT, true);
    Key(DIK_UP, true);
    BattleRequest = REQUEST_NONE;
    Frame();
    EXPECT_EQ(BattleRequest, REQUEST_SCROLL_UP);
}

TEST_F(InterfaceTest, RightClickInTheEnemyPhaseClearsTheHoverAndOpensNothing) {
    CEnemy& shown = AddEnemy(40, 5, 5);
    CEnemy& hovered = AddEnemy(41, 6, 5);
    BattlePhase = PHASE_ENEMY;
    // While a range is shown the hover is not looked up again.
    ui.RangeEnemy = &shown;
    ui.HoveredEnemy = &hovered;
    RightClick();
    EXPECT_EQ(ui.HoveredEnemy, nullptr);
    EXPECT_EQ(ui.State, UI_MAP);
    EXPECT_EQ(Played(SE_MENU_OPEN), 0);

    // In the player phase the same click with nothing shown opens the menu.
    BattlePhase = PHASE_PLAYER;
    ui.RangeEnemy = nullptr;
    Point(100, 100);
    RightClick();
    EXPECT_EQ(ui.State, UI_FIELD_MENU);
    EXPECT_EQ(Played(SE_MENU_OPEN), 1);
    EXPECT_EQ(ui.MenuX, 100);
    EXPECT_EQ(ui.SystemX, 166);
}

TEST_F(InterfaceTest, HoldTimerCountsWhileTheButtonIsHeld) {
    frameMs = 50;
    Left(true);
    Frame();  // fresh: not held yet
    EXPECT_EQ(ui.HoldTimer, 0);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(ui.HoldTimer, 250);
    EXPECT_GT(ui.HoldTimer, GAUGE_HOLD_MS);
    Left(false);
    Frame();
    EXPECT_EQ(ui.HoldTimer, 0);
    // A character being commanded stops it.
    CUnit& unit = AddPc(0, 2, 2);
    pcs.Current = &unit;
    Left(true);
    Frame();
    Frame();
    EXPECT_EQ(ui.HoldTimer, 0);
}

TEST_F(InterfaceTest, ARunningCommandEndsWhenItsUnitIsIdle) {
    CUnit& unit = AddPc(0, 2, 2);
    unit.State = UNIT_CHOOSING_ATTACK_TARGET;
    ui.MenuUnit = &unit;
    ui.State = UI_COMMAND;
    Frame();
    EXPECT_EQ(ui.State, UI_COMMAND);
    unit.State = UNIT_IDLE;
    Frame();
    EXPECT_EQ(ui.State, UI_MAP);
    EXPECT_EQ(ui.MenuUnit, nullptr);
}

TEST_F(InterfaceTest, PanelsAndWindowsCloseOnARightClickOrEsc) {
    for (uint8_t state : {UI_OVERVIEW, UI_ROSTER, UI_OBJECTIVES, UI_RETRY, UI_QUIT, UI_SKIP, UI_SETTINGS}) {
        ui.State = state;
        RightClick();
        EXPECT_EQ(ui.State, UI_MAP) << int(state);
        ui.State = state;
        Key(DIK_ESCAPE, true);
        Frame();
        Key(DIK_ESCAPE, false);
        Frame();
        EXPECT_EQ(ui.State, UI_MAP) << int(state);
    }
}

TEST_F(InterfaceTest, ResetLeavesTheMenusAndKeepsTheTurn) {
    ui.Turn = 4;
    ui.State = UI_UNIT_MENU;
    ui.MenuX = 300;
    ui.StickyItem = MENU_SPELL;
    ui.ViewScale = 0.5;
    // What the outcome check asks of the services when a battle is decided.
    BattleServices plain;
    plain.ResetCommandInterface();
    EXPECT_EQ(ui.State, UI_MAP);
    EXPECT_EQ(ui.MenuX, 0);
    EXPECT_EQ(ui.StickyItem, 0);
    EXPECT_EQ(ui.ViewScale, 0.0);
    EXPECT_EQ(ui.Turn, 4);
}

}  // namespace
