// The ally phase frame by frame: turns, walks, blows, casts, going down,
// leaving at the exit, and the allies' sprites.
#include "ally_fixture.h"

#include <algorithm>
#include <set>

#include "battle/allyphase.h"
#include "battle/drawlist.h"
#include "battle/outcome.h"
#include "game/stagestate.h"
#include "graphics/resident.h"
#include "shell/tasks.h"

namespace {

class AllyPhaseTest : public AllyTest {
protected:
    void SetUp() override {
        AllyTest::SetUp();
        // Someone on either side, so that the outcome stays open.
        AddPc(0, 0, 14);
        AddEnemy(26, 19, 14);
    }
};

TEST_F(AllyPhaseTest, WithoutAlliesThePlayersTurnPassesStraightToTheEnemyBanner) {
    BattlePhase = PHASE_PLAYER;
    ui.NextPhase();
    EXPECT_EQ(BattlePhase, PHASE_ALLY);
    Frame();
    EXPECT_EQ(BattlePhase, PHASE_ENEMY_BANNER);
}

TEST_F(AllyPhaseTest, EveryAllyActsOnceAndThePhaseEndsWhenAllStandStill) {
    AllySetup setup;
    setup.tactic = 4;  // on its goal: it does nothing
    for (int c = 2; c < 5; ++c) {
        setup.column = setup.a = c;
        setup.row = setup.b = 3;
        Place(setup);
    }
    CUnit* busy = allies.Allies.Last();
    busy->State = UNIT_PAUSED;  // a pause still running holds the phase
    Frame();
    for (CUnit* a = allies.Allies.First(); a != nullptr; a = allies.Allies.After(a)) EXPECT_EQ(a->NpcActed, 1);
    EXPECT_EQ(BattlePhase, PHASE_ALLY);
    EXPECT_TRUE(RunUntil([&] { return BattlePhase != PHASE_ALLY; }));
    EXPECT_EQ(BattlePhase, PHASE_ENEMY_BANNER);
    EXPECT_EQ(busy->State, UNIT_IDLE);
    for (CUnit* a = allies.Allies.First(); a != nullptr; a = allies.Allies.After(a)) EXPECT_EQ(a->NpcActed, 0);
}

TEST_F(AllyPhaseTest, AnAllyOfTypeSixtyFiveLeavesAtItsExitAndTheOutcomeIsTestedAtOnce) {
    // Met already; nothing tests it while the ally walks.
    StageState.Conditions[0] = {CONDITION_SURVIVE_TURNS, 0};
    AllySetup setup;
    setup.type = 65;
    setup.tactic = 4;
    setup.column = 2;
    setup.row = 3;
    setup.a = 5;
    setup.b = 3;
    CUnit* ally = Place(setup);
    ASSERT_TRUE(RunUntil([&] { return allies.EscapedAllyCount != 0; }));
    EXPECT_EQ(ally->Column, 5);
    EXPECT_EQ(ally->State, UNIT_DOWN);
    EXPECT_DOUBLE_EQ(ally->Frame, LEFT_MAP_FRAME);
    EXPECT_EQ(allies.Current, nullptr);
    EXPECT_EQ(BattleResult, RESULT_VICTORY);
    EXPECT_EQ(map.TerrainTable.Get(5, 3), 31);
    Frame();
    EXPECT_TRUE(allies.Allies.Empty());
    EXPECT_EQ(map.TerrainTable.Get(5, 3), 1);
    EXPECT_EQ(allies.EscapedAllyCount, 1);
}

TEST_F(AllyPhaseTest, OtherTypesStayOnTheirGoal) {
    AllySetup setup;
    setup.type = 26;
    setup.tactic = 4;
    setup.column = 2;
    setup.row = 3;
    setup.a = 4;
    setup.b = 3;
    CUnit* ally = Place(setup);
    ASSERT_TRUE(RunUntil([&] { return BattlePhase != PHASE_ALLY; }));
    EXPECT_EQ(ally->Column, 4);
    EXPECT_EQ(ally->State, UNIT_IDLE);
    EXPECT_EQ(allies.EscapedAllyCount, 0);
    EXPECT_EQ(map.TerrainTable.Get(4, 3), 31);
    EXPECT_EQ(map.TerrainTable.Get(2, 3), 1);
}

TEST_F(AllyPhaseTest, ABlockedConfusedAllySwingsEvenAtNothing) {
    AllySetup setup;
    setup.column = 2;
    setup.row = 5;
    setup.sp = 6;
    CUnit* ally = Place(setup);
    ally->Status = STATUS_CONFUSION;
    AddEnemy(26, 10, 5);
    Frame();  // its turn: the confused walk toward the enemy
    ASSERT_EQ(ally->State, UNIT_WALKING);
    // Something steps into its way two cells on.
    map.TerrainTable.Set(4, 5, 11);
    ASSERT_TRUE(RunUntil([&] { return ally->State != UNIT_WALKING; }));
    EXPECT_EQ(ally->Column, 3);
    EXPECT_EQ(ally->State, UNIT_COMPUTER_ATTACK);
    EXPECT_EQ(allies.TargetEnemy, nullptr);
    EXPECT_EQ(allies.SameSideTarget, nullptr);
    EXPECT_EQ(allies.Current, nullptr);  // nothing was in reach
    // The swing plays to its end and hits nothing.
    services.popups.clear();
    ASSERT_TRUE(RunUntil([&] { return ally->State == UNIT_IDLE; }));
    EXPECT_TRUE(services.popups.empty());
    EXPECT_EQ(map.TerrainTable.Get(3, 5), 31);
}

TEST_F(AllyPhaseTest, AnAllyKnockedOutInItsOwnTurnLeavesThreeFramesLater) {
    AllySetup setup;
    setup.column = 7;
    setup.row = 7;
    setup.hp = 10;
    CUnit* ally = Place(setup);
    ally->Hp = 1;
    ally->Status = STATUS_POISON;
    CEnemy& enemy = AddEnemy(26, 8, 7);
    enemy.Hp = enemy.MaxHp = 500;
    Frame();  // its turn: the enemy beside it is struck from where it stands
    ASSERT_EQ(ally->State, UNIT_ATTACKING);
    ASSERT_EQ(allies.TargetEnemy, &enemy);
    ScriptLandingBlow();
    // The poison at the end of its attack takes the last HP.
    ASSERT_TRUE(RunUntil([&] { return ally->State == UNIT_DOWN; }));
    EXPECT_EQ(ally->Hp, 0);
    EXPECT_EQ(allies.Current, nullptr);
    EXPECT_LT(enemy.Hp, 500);
    // Idle speed 0.004 per ms: frames of 250 ms take it to frame 3 in three.
    EXPECT_DOUBLE_EQ(ally->Frame, 0.0);
    Frame(250);
    Frame(250);
    EXPECT_EQ(allies.Allies.First(), ally);
    EXPECT_EQ(BattlePhase, PHASE_ALLY);  // one still going down holds the phase
    Frame(250);
    EXPECT_TRUE(allies.Allies.Empty());
    EXPECT_EQ(map.TerrainTable.Get(7, 7), 1);
    EXPECT_EQ(BattlePhase, PHASE_ENEMY_BANNER);
}

TEST_F(AllyPhaseTest, ACastPlaysTheEffectAndEndsTheTurnWhenTheSpellIsIdle) {
    AllySetup setup;
    setup.tactic = 3;
    setup.column = 2;
    setup.row = 2;
    setup.spell1 = 27;  // 2 MP, range 4
    CUnit* ally = Place(setup);
    DrawZeros();
    CEnemy& enemy = AddEnemy(26, 5, 2);
    enemy.Hp = enemy.MaxHp = 500;
    enemies.OutcomeCheckPending = 1;
    Frame();
    ASSERT_EQ(ally->State, UNIT_CASTING);
    EXPECT_EQ(ally->Mp, 8);
    EXPECT_EQ(ally->Facing, FACE_RIGHT);
    EXPECT_EQ(magic.TargetColumn, 5);
    Frame();
    EXPECT_EQ(magic.Idle, 0u);
    ASSERT_TRUE(RunUntil([&] { return ally->State == UNIT_IDLE; }));
    EXPECT_LT(enemy.Hp, 500);
    EXPECT_EQ(magic.Idle, 1u);
    EXPECT_EQ(allies.Current, nullptr);
    EXPECT_EQ(enemies.OutcomeCheckPending, 0);
    ASSERT_TRUE(RunUntil([&] { return BattlePhase != PHASE_ALLY; }));
}

TEST_F(AllyPhaseTest, TheGaugesShowTheRunningTimedChangesByTheTurnsTheyHaveLeft) {
    CreateDrawList();
    AllySetup setup;
    setup.column = 3;
    setup.row = 3;
    CUnit* ally = Place(setup);
    ui.Turn = 4;
    ally->Timed[TIMED_AP].Expiry = 6;   // two turns left: 69 - 2
    ally->Timed[TIMED_QP].Expiry = 5;   // one: 69 + 12 - 1
    AnimPhase = 2.5;
    auto frames = [] {
        std::multiset<int> cells;
        for (DrawItem* item = DrawList->Next; item != DrawList; item = item->Next)
            if (item->Sheet == &EtcSheet) cells.insert(item->Frame);
        return cells;
    };
    allies.Draw();
    EXPECT_TRUE(frames().empty());
    FreeDrawList();
    CreateDrawList();
    ui.HoldTimer = 201;
    allies.Draw();
    EXPECT_EQ(frames(), (std::multiset<int>{55, 62, 63, 64, 67, 80}));
    // The body: cell 2 of the facing down at the idle frame 2.
    ally->Frame = 2.0;
    FreeDrawList();
    CreateDrawList();
    allies.Draw();
    bool body = false;
    for (DrawItem* item = DrawList->Next; item != DrawList; item = item->Next)
        if (item->Sheet == ally->Sheet) body = item->Frame == 15 + 2;
    EXPECT_TRUE(body);
    FreeDrawList();
    AnimPhase = 0;
}

}  // namespace
