// The demo's battle played headless from the script that sets it up: the
// stage banner, the actors' scene, the objectives and the start of the
// battle, with scripted clicks on a fixed seed.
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
#include "shell/input.h"
#include "shell/random.h"
#include "shell/readflags.h"
#include "shell/window.h"
#include "support/harness.h"

#include <set>
#include <string>

namespace {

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
        if (MainWindowAlive()) CloseMainWindow();
        HeadlessTest::TearDown();
    }

    // The game as a new game leaves it, at the battle's script, the screen
    // black after the story's fade.
    void StartBattleScript(uint32_t seed) {
        SeedRandom(seed);
        CreateBattleScene();
        ResetBattleStatics();
        StageState.Reset(0);
        InitParty();
        CurrentScriptNo = builders::DEMO_BATTLE_SCENARIO;
        ASSERT_EQ(SwitchScript(builders::DEMO_BATTLE_SCENARIO), 1);
        ScriptMode = SCRIPT_MODE_RUN;
        ScreenCovered = 1;
        SceneRoutine = DispatchScriptCommand;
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

    std::set<void*> seen_;
    int frame_ = 0;
};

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
    EXPECT_EQ(StageState.Conditions[2].Type, CONDITION_ALL_DOWN);
    EXPECT_EQ(EnemyList->Enemies.Count(), 4);
    EXPECT_TRUE(ScriptActors->Actors.Empty()) << "the battle's start clears the actors";
    EXPECT_EQ(BattleUi->Turn, 1);
    EXPECT_EQ(StageState.ResumeTurn, 3u);
    EXPECT_TRUE(headless::Boxes().empty());
}

}  // namespace
