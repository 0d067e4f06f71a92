// The demo's battle played as a player plays it, for the tests that follow
// it from its script to its end and beyond: the program up on the demo data
// set, the battle's script started as a new game reaches it, pages and
// banners passed with clicks, every character walking toward the enemies and
// striking one beside it (or only standing by the boss), on a fixed seed.
#pragma once

#include "app/frame.h"
#include "app/startup.h"
#include "battle/Back.h"
#include "battle/Mouse.h"
#include "battle/actors.h"
#include "battle/lists.h"
#include "battle/party.h"
#include "battle/scene.h"
#include "battle/state.h"
#include "builders/demo_data.h"
#include "game/saveheader.h"
#include "game/scriptmode.h"
#include "game/stagestate.h"
#include "graphics/transition.h"
#include "platform/headless/headless.h"
#include "script/banners.h"
#include "script/interpreter.h"
#include "script/message.h"
#include "script/stageroutine.h"
#include "save/save-load.h"
#include "save/saveloadscreen.h"
#include "screens/gamestart.h"
#include "script/commands_scene.h"
#include "shell/input.h"
#include "shell/random.h"
#include "shell/readflags.h"
#include "shell/window.h"
#include "battle/unit.h"
#include "battle/enemy.h"
#include "support/harness.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

inline constexpr int DEMO_BOSS = 40;
inline constexpr int DEMO_TURN_LIMIT = 30;

class DemoBattleTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        std::string error;
        ASSERT_TRUE(builders::WriteDemoData(folder_, &error)) << error;
        ASSERT_EQ(StartUp(), 1);
        AppActive = 1;
        UpdateKeyboardAcquire();
        RunFrame();
    }
    void TearDown() override {
        // The battle may end with units still on the map; a retry or the
        // next stage would clear them before the scene goes.
        ClearAllUnits();
        if (MainWindowAlive()) CloseMainWindow();
        HeadlessTest::TearDown();
    }

    // The game as a new game leaves it, at the battle's script, the screen
    // black after the story's fade.
    void StartBattleScript(uint32_t seed) {
        SeedRandom(seed);
        CreateBattleScene();
        ResetBattleStatics();
        // What an earlier game left of its battle.
        BattleRequest = REQUEST_NONE;
        ForcedVictoryRequest = 0;
        CloseUpState = CLOSE_UP_NONE;
        StageState.Reset(0);
        InitParty();
        CurrentScriptNo = builders::DEMO_BATTLE_SCENARIO;
        ASSERT_EQ(SwitchScript(builders::DEMO_BATTLE_SCENARIO), 1);
        ScriptMode = SCRIPT_MODE_RUN;
        ScreenCovered = 1;
        SceneRoutine = DispatchScriptCommand;
        // The start-up's link screen is left as a player's click would leave
        // it: its exit frees it.
        if (SceneTask.Exit) {
            ExitRoutine exit = SceneTask.Exit;
            SceneTask.Exit = nullptr;
            exit(&SceneTask);
        }
        SceneTask.Routine = DispatchScriptCommand;
        SceneTask.Next = nullptr;
    }

    // One frame; a page, the banners and the phase banner are passed with a
    // click as a player would. The routines seen are kept.
    void PlayFrame() {
        const TaskRoutine routine = SceneTask.Routine;
        seen_.insert(reinterpret_cast<void*>(routine));
        const bool waiting = routine == MessageWaitRoutine || routine == WaitObjectivesBanner ||
                             routine == StageBannerHold ||
                             (ScriptMode == SCRIPT_MODE_BATTLE && BattleUi != nullptr && BattleUi->State == UI_BANNER);
        if (waiting && (frame_++ % 20) == 19) {
            MouseX = 320;
            MouseY = 240;
            headless::SetMouseButtons(plat::MOUSE_LEFT);
            RunFrame();
            headless::SetMouseButtons(0);
        }
        RunFrame();
    }
    bool Saw(TaskRoutine routine) const { return seen_.count(reinterpret_cast<void*>(routine)) != 0; }

    // ---------------------------------------------------------------- the player

    static void ClickAt(int x, int y) {
        MouseX = x;
        MouseY = y;
        RunFrame();
        headless::SetMouseButtons(plat::MOUSE_LEFT);
        RunFrame();
        headless::SetMouseButtons(0);
        RunFrame();
    }
    static void Wait(int frames) {
        for (int i = 0; i < frames; ++i) RunFrame();
    }
    template <class Done>
    static bool WaitFor(Done done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) RunFrame();
        return done();
    }
    static int ScreenX(double x) { return static_cast<int>(x - BattleMap->CameraX); }
    static int ScreenY(double y) { return static_cast<int>(y - BattleMap->CameraY); }
    // The camera on a point of the map, as a player scrolls there.
    static void Look(double x, double y) {
        WaitFor([] { return BattleRequest == REQUEST_NONE; }, 300);
        BattleMap->CameraX = std::clamp(x - 320, 0.0, double(BattleMap->Width - 640));
        BattleMap->CameraY = std::clamp(y - 240, 0.0, double(BattleMap->Height - 480));
        RunFrame();
    }
    static int Distance(int c1, int r1, int c2, int r2) { return std::abs(c1 - c2) + std::abs(r1 - r2); }
    // The enemy next to a cell, or null.
    static CEnemy* EnemyBeside(int column, int row) {
        for (CEnemy* e = EnemyList->Enemies.First(); e != nullptr; e = EnemyList->Enemies.After(e))
            if (Distance(e->Column, e->Row, column, row) == 1 && e->Hp > 0) return e;
        return nullptr;
    }
    // How far a cell is from what the player heads for: the nearest enemy,
    // or the boss alone.
    static int Goal(int column, int row, bool bossOnly) {
        int best = 1000;
        for (CEnemy* e = EnemyList->Enemies.First(); e != nullptr; e = EnemyList->Enemies.After(e))
            if (!bossOnly || e->Type == DEMO_BOSS) best = std::min(best, Distance(e->Column, e->Row, column, row));
        return best;
    }
    static void ClickMenuRow(int row) {
        WaitFor([] { return BattleUi->State == UI_UNIT_MENU; }, 400);
        Wait(15);  // the menu unrolls
        ClickAt(BattleUi->MenuX + 20, BattleUi->MenuY + 11 + 21 * row + 10);
    }

    // One character's turn as a player plays it: to the free cell in range
    // nearest an enemy, then a blow at an enemy beside it (when `attack`) or
    // a stand. False when the game did not follow.
    bool Act(CUnit& unit, bool attack) {
        const bool bossOnly = !attack;
        Look(unit.X, unit.Y);
        ClickAt(ScreenX(unit.X), ScreenY(unit.Y - 30));
        if (PcList->Current != &unit) return false;
        const CBack& map = *BattleMap;
        int bestColumn = unit.Column, bestRow = unit.Row, bestScore = Goal(unit.Column, unit.Row, bossOnly) * 100;
        for (int r = 0; r < map.Rows; ++r)
            for (int c = 0; c < map.Columns; ++c) {
                if (map.RouteTable.Get(c, r) == ROUTE_NONE || map.TerrainTable.Get(c, r) >= 10) continue;
                const int sx = c * 56 + 28 - int(map.CameraX), sy = r * 48 + 24 - int(map.CameraY);
                if (sx < 30 || sx > 610 || sy < 30 || sy > 450) continue;
                const int score = Goal(c, r, bossOnly) * 100 + map.UsedPointsTable.Get(c, r);
                if (score < bestScore) bestScore = score, bestColumn = c, bestRow = r;
            }
        ClickAt(bestColumn * 56 + 28 - int(map.CameraX), bestRow * 48 + 24 - int(map.CameraY));
        if (!WaitFor([] { return BattleUi->State == UI_UNIT_MENU; }, 400)) return false;
        CEnemy* target = attack ? EnemyBeside(unit.Column, unit.Row) : nullptr;
        if (target != nullptr) {
            ClickMenuRow(1);
            if (unit.State != UNIT_CHOOSING_ATTACK_TARGET) return false;
            ClickAt(ScreenX(target->Column * 56 + 28), ScreenY(target->Row * 48 + 24));
        } else {
            ClickMenuRow(0);
            ClickAt(ScreenX(unit.X + 60), ScreenY(unit.Y));
        }
        return WaitFor([&] { return unit.Acted != 0 && PcList->Current == nullptr && UnitAnimating == 0; }, 2000);
    }

    // Plays the battle to its decision: every character acts each turn,
    // banners and pages are passed with a click.
    template <class Stop>
    uint8_t PlayBattle(bool attack, Stop stop) {
        for (int guard = 0; guard < 200000 && BattleResult == RESULT_UNDECIDED; ++guard) {
            if (BattleUi->Turn > DEMO_TURN_LIMIT || stop()) break;
            if (ScriptMode != SCRIPT_MODE_BATTLE) {
                PlayFrame();
                continue;
            }
            if (BattleUi->State == UI_BANNER) {
                Wait(40);
                ClickAt(320, 240);
                continue;
            }
            if (BattlePhase != PHASE_PLAYER || BattleUi->State != UI_MAP || BattleRequest != REQUEST_NONE ||
                PcList->Current != nullptr) {
                RunFrame();
                continue;
            }
            CUnit* next = nullptr;
            for (CUnit* u = PcList->Units.First(); u != nullptr; u = PcList->Units.After(u))
                if (u->Acted == 0) next = u;
            if (stop()) break;
            if (next == nullptr || !Act(*next, attack)) {
                // Whatever is left of the turn ends with F10.
                headless::SetKey(DIK_F10, true);
                RunFrame();
                headless::SetKey(DIK_F10, false);
                RunFrame();
            }
        }
        return BattleResult;
    }
    uint8_t PlayBattle(bool attack) {
        return PlayBattle(attack, [] { return false; });
    }

    // What a save has to bring back of the battle, as text.
    static std::string BattleState() {
        std::string out;
        char line[160];
        for (const CUnit* u = PcList->Units.First(); u != nullptr; u = PcList->Units.After(u)) {
            std::snprintf(line, sizeof line, "pc %d (%d,%d) hp %d mp %d acted %d facing %d\n", u->Type, u->Column,
                          u->Row, u->Hp, u->Mp, u->Acted, u->Facing);
            out += line;
        }
        for (const CUnit* u = NpcList->Allies.First(); u != nullptr; u = NpcList->Allies.After(u)) {
            std::snprintf(line, sizeof line, "ally %d (%d,%d) hp %d\n", u->Type, u->Column, u->Row, u->Hp);
            out += line;
        }
        for (const CEnemy* e = EnemyList->Enemies.First(); e != nullptr; e = EnemyList->Enemies.After(e)) {
            std::snprintf(line, sizeof line, "enemy %d (%d,%d) hp %d\n", e->Type, e->Column, e->Row, e->Hp);
            out += line;
        }
        for (const CScriptActor* a = ScriptActors->Actors.First(); a != nullptr; a = ScriptActors->Actors.After(a)) {
            std::snprintf(line, sizeof line, "actor %d (%d,%d) facing %d state %d\n", a->Type, a->Column, a->Row,
                          a->Facing, a->State);
            out += line;
        }
        std::snprintf(line, sizeof line, "camera %.1f %.1f turn %d mode %u resume %u\n", BattleMap->CameraX,
                      BattleMap->CameraY, BattleUi->Turn, ScriptMode, StageState.ResumeTurn);
        out += line;
        for (const ConditionSlot& c : StageState.Conditions) {
            std::snprintf(line, sizeof line, "condition %d %d\n", c.Type, c.Param);
            out += line;
        }
        return out;
    }

    std::set<void*> seen_;
    int frame_ = 0;
};
