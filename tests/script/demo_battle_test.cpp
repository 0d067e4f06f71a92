// The demo's battle played headless from the script that sets it up: the
// stage banner, the actors' scene, the objectives and the start of the
// battle, with scripted clicks on a fixed seed.
#include "script/demo_battle_fixture.h"

#include "battle/unitsprites.h"
#include "screens/title.h"
#include "shell/nodepool.h"

namespace {

TEST_F(DemoBattleTest, TheScriptShowsTheBannersAndStartsTheBattle) {
    StartBattleScript(1234);
    for (int i = 0; i < 6000 && ScriptMode != SCRIPT_MODE_BATTLE; ++i) PlayFrame();
    ASSERT_EQ(ScriptMode, SCRIPT_MODE_BATTLE);
    EXPECT_TRUE(Saw(StageBannerHold));
    EXPECT_TRUE(Saw(WaitObjectivesBanner));
    EXPECT_EQ(StageState.CurrentStage, builders::DEMO_STAGE);
    EXPECT_EQ(SaveHeader.CurrentScene, uint32_t(builders::DEMO_STAGE));
    EXPECT_EQ(BattleMap->Columns, builders::DEMO_BATTLE_COLUMNS);
    EXPECT_EQ(StageState.Conditions[0].Type, CONDITION_DEFEAT_CHARACTER);
    EXPECT_EQ(StageState.Conditions[1].Type, CONDITION_ALL_ENEMIES);
    EXPECT_EQ(StageState.Conditions[2].Type, CONDITION_CHARACTER_DOWN);
    EXPECT_EQ(StageState.Conditions[3].Type, CONDITION_ALL_DOWN);
    EXPECT_EQ(EnemyList->Enemies.Count(), 4);
    EXPECT_TRUE(ScriptActors->Actors.Empty()) << "the battle's start clears the actors";
    EXPECT_EQ(BattleUi->Turn, 1);
    EXPECT_EQ(StageState.ResumeTurn, 3u);
    EXPECT_TRUE(headless::Boxes().empty());
}

TEST_F(DemoBattleTest, APlayerWhoFightsWinsAndTheSameSeedPlaysTheSameBattle) {
    std::string first;
    for (int run = 0; run < 2; ++run) {
        StartBattleScript(1234);
        for (int i = 0; i < 6000 && ScriptMode != SCRIPT_MODE_BATTLE; ++i) PlayFrame();
        ASSERT_EQ(ScriptMode, SCRIPT_MODE_BATTLE);
        ASSERT_EQ(PlayBattle(true), RESULT_VICTORY) << BattleState();
        // The mid-battle scene of turn 3 ran and sent the battle on.
        EXPECT_GT(BattleUi->Turn, 3);
        EXPECT_EQ(StageState.ResumeTurn, 99u);
        EXPECT_EQ(BattleRequest, REQUEST_DECIDED);
        const std::string state = BattleState() + "handed over " + (SceneTask.Routine == ScriptWaitRoutine ? "yes" : "no");
        if (run == 0) first = state;
        else EXPECT_EQ(state, first);
    }
}

TEST_F(DemoBattleTest, APlayerWhoOnlyStandsByTheBossLosesTheHero) {
    StartBattleScript(1234);
    for (int i = 0; i < 6000 && ScriptMode != SCRIPT_MODE_BATTLE; ++i) PlayFrame();
    ASSERT_EQ(PlayBattle(false), RESULT_DEFEAT) << BattleState();
    EXPECT_EQ(PcList->FindByType(0), nullptr);
    EXPECT_EQ(EnemyList->Enemies.Count(), 4);
}

TEST_F(DemoBattleTest, ASaveInTheThirdTurnLoadsIntoTheSameBattle) {
    StartBattleScript(99);
    for (int i = 0; i < 6000 && ScriptMode != SCRIPT_MODE_BATTLE; ++i) PlayFrame();
    // Into the third turn, after its mid-battle scene, with one character
    // already moved.
    PlayBattle(true, [] {
        int acted = 0;
        for (const CUnit* u = PcList->Units.First(); u != nullptr; u = PcList->Units.After(u)) acted += u->Acted;
        return BattleUi->Turn == 3 && ScriptMode == SCRIPT_MODE_BATTLE && BattlePhase == PHASE_PLAYER && acted == 1;
    });
    ASSERT_EQ(BattleResult, RESULT_UNDECIDED);
    ASSERT_EQ(BattleUi->Turn, 3);
    ASSERT_EQ(ScriptActors->Actors.Count(), 1);  // the messenger of the turn's scene
    const std::string saved = BattleState();
    ASSERT_EQ(SaveData(4), 1);

    // As the load screen hands a chosen slot over.
    ClearAllUnits();
    DestroyBattleScene();
    CreateBattleScene();
    PendingLoadSlot = 4;
    SceneTask.Routine = ContinueGame;
    SceneTask.Next = nullptr;
    ASSERT_TRUE(WaitFor([] { return SceneTask.Routine == ScriptMainRoutine; }, 400));
    EXPECT_EQ(BattleState(), saved);
    EXPECT_EQ(BattleUi->State, UI_BANNER);
    EXPECT_EQ(DrawTask.Routine, DrawStageScene);
    // And it plays on to its end.
    EXPECT_EQ(PlayBattle(true), RESULT_VICTORY) << BattleState();
}

// Left in the middle of its battle, the game frees every unit still on the
// map with the scene: the characters' and allies' blocks go back to the pool,
// the enemies' records (which the sanitizer run would report) and the shared
// sheets are freed.
TEST_F(DemoBattleTest, LeavingTheGameDuringTheBattleFreesEveryUnitOnTheMap) {
    const struct {
        const char* way;
        void (*leave)();
    } ways[] = {
        {"back to the title", [] { ASSERT_EQ(EnterTitle(&SceneTask), 1); }},
        {"the window closed", [] { CloseMainWindow(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        StartBattleScript(1234);
        for (int i = 0; i < 6000 && ScriptMode != SCRIPT_MODE_BATTLE; ++i) PlayFrame();
        ASSERT_EQ(ScriptMode, SCRIPT_MODE_BATTLE);
        ASSERT_FALSE(PcList->Units.Empty());
        ASSERT_EQ(EnemyList->Enemies.Count(), 4);
        ASSERT_GT(UnitNodePool.Count(), 0u);
        way.leave();
        EXPECT_EQ(PcList, nullptr);
        EXPECT_EQ(EnemyList, nullptr);
        EXPECT_EQ(UnitNodePool.Count(), 0u);
        for (const UnitSpriteEntry& entry : UnitSpriteCache) EXPECT_EQ(entry.References, 0);
    }
}

}  // namespace
