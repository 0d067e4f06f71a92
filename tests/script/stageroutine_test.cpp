// The stage routine: requests served before any command, the holds of the
// script, the scene updated every frame, and a decided battle handed over
// once its wait has run out and no notice shows.
#include "stage_fixture.h"

#include "battle/notices.h"
#include "battle/outcome.h"

#include <algorithm>

namespace {

// The observer is the bare function Note, so the steps it reports are collected at file level.
// Tests clear the list just before the frames they want to judge.
std::vector<SceneStep> Steps;
void Note(SceneStep step) { Steps.push_back(step); }
bool Saw(SceneStep step) { return std::find(Steps.begin(), Steps.end(), step) != Steps.end(); }

class StageRoutineTest : public StageTest {
protected:
    // The observer goes in last, after the list is cleared, so the steps seen come from the test's
    // own frames.
    void SetUp() override {
        StageTest::SetUp();
        ShowStage();
        Steps.clear();
        SetSceneStepObserver(Note);
    }
    void TearDown() override {
        // Taken out before the base class destroys the scene, so nothing is reported during
        // tear-down or in a later test.
        SetSceneStepObserver(nullptr);
        StageTest::TearDown();
    }
    // A battle under way: the script sleeps, the outcome may be decided.
    void Fight() {
        // The script would set variable 3 if it ran, so a 0 there at the end shows that battle
        // mode kept it asleep.
        PlayOnStage("SCOM_SET v3 1\n");
        ScriptMode = SCRIPT_MODE_BATTLE;
    }
};

TEST_F(StageRoutineTest, TheSaveAndLoadRequestsOpenTheirMenuInsteadOfAFrame) {
    struct Case {
        uint8_t request;
        const char* menu;
    };
    for (const Case& c : {Case{REQUEST_SAVE, "save menu"}, Case{REQUEST_LOAD, "load menu"}}) {
        PlayOnStage("SCOM_SET v3 1\n");
        // The previous round ended with the command run and variable 3 at 1, and PlayOnStage does
        // not clear it.
        Var(3) = 0;
        Exits.calls.clear();
        Steps.clear();
        BattleRequest = c.request;
        RunFrame();
        EXPECT_EQ(Exits.calls, std::vector<std::string>{c.menu});
        EXPECT_EQ(BattleRequest, REQUEST_NONE);
        EXPECT_EQ(Var(3), 0) << "no command";
        EXPECT_TRUE(Steps.empty()) << "no scene update";
        EXPECT_EQ(SceneTask.Routine, ScriptMainRoutine);
        // RecordMenu changes neither pointer, so these are the stage routine's own values, and the
        // next frame runs the held command.
        EXPECT_EQ(SceneTask.Next, ScriptMainRoutine);
        RunFrame();
        EXPECT_EQ(Var(3), 1);
    }
}

TEST_F(StageRoutineTest, TitleRetryAndFieldMenuFadeOutFirst) {
    struct Case {
        uint8_t request;
        const char* exit;
    };
    for (const Case& c :
         {Case{REQUEST_TITLE, "title"}, Case{REQUEST_RETRY, "retry"}, Case{REQUEST_FIELD_MENU, "field menu"}}) {
        PlayOnStage("SCOM_SET v3 1\n");
        // The previous round left the screen covered, and Record emptied the scene slot; both
        // slots and the flag need a known start.
        ScreenCovered = 0;
        DrawTask.Routine = DrawStageScene;
        Var(3) = 0;
        Exits.calls.clear();
        BattleRequest = c.request;
        RunFrame();
        EXPECT_EQ(BattleRequest, REQUEST_NONE);
        // The first frame starts the fade without calling the exit. The exit comes when the wait
        // ends, here within 60 frames.
        EXPECT_EQ(SceneTask.Routine, WaitTransitionTask) << c.exit;
        EXPECT_EQ(TransitionActive, 1u);
        if (c.request == REQUEST_FIELD_MENU) {
            // The field menu gives both slots back when it closes.
            EXPECT_EQ(SceneTask.SavedRoutine, ScriptMainRoutine);
            EXPECT_EQ(DrawTask.SavedRoutine, DrawStageScene);
        }
        ASSERT_TRUE(RunUntil([] { return !Exits.calls.empty(); }, 60)) << c.exit;
        EXPECT_EQ(Exits.calls.front(), c.exit);
        // Record clears the slot's routine, so the command after the request has never had a turn.
        EXPECT_EQ(Var(3), 0);
        EXPECT_EQ(ScreenCovered, 1u);
    }
}

TEST_F(StageRoutineTest, ARequestWithoutItsScreenIsDroppedAndTheScriptGoesOn) {
    // An empty table entry stands for a screen that does not exist. SetUp fills the table again
    // for the next test.
    StageExitRoutines.EnterTitle = nullptr;
    PlayOnStage("SCOM_SET v3 1\n");
    BattleRequest = REQUEST_TITLE;
    RunFrame();
    EXPECT_EQ(BattleRequest, REQUEST_NONE);
    EXPECT_EQ(SceneTask.Routine, ScriptMainRoutine);
    EXPECT_EQ(TransitionActive, 0u);
    RunFrame();
    EXPECT_EQ(Var(3), 1);
}

TEST_F(StageRoutineTest, AnyOtherRequestHoldsTheScriptWhileTheSceneRuns) {
    PlayOnStage("SCOM_SET v3 1\n");
    BattleRequest = REQUEST_WAIT;
    BattleMap->WaitCounter = 100;
    RunFrame();
    EXPECT_EQ(Var(3), 0);
    EXPECT_TRUE(Saw(SceneStep::PcUpdate));
    // The wait request ends by itself while the scene runs; no test code clears it.
    ASSERT_TRUE(RunUntil([] { return BattleRequest == REQUEST_NONE; }, 20));
    RunFrame();
    EXPECT_EQ(Var(3), 1);
}

TEST_F(StageRoutineTest, AGlideFreezesTheUnitsButNotTheActorsEffectsAndPopups) {
    PlayOnStage(R"(
        SCOM_ACTOR 2, 2, 0, 2
        SCOM_ACTORWALK 2, 2, 0, 6, 2, 0
        SCOM_CAMERA 12, 12, 1
        SCOM_SET v3 1
    )");
    // Three frames bring the script past the actor and walk commands to the camera glide, so the
    // actor is already walking when the units freeze.
    Frames(3);
    ASSERT_EQ(BattleRequest, REQUEST_GLIDE);
    const double before = ScriptActors->Actors.First()->X;
    // Drops the steps of the frames before the glide, in which the units could still have been
    // updated.
    Steps.clear();
    Frames(5);
    EXPECT_GT(ScriptActors->Actors.First()->X, before);
    EXPECT_FALSE(Saw(SceneStep::PcUpdate));
    EXPECT_FALSE(Saw(SceneStep::EnemyUpdate));
    EXPECT_TRUE(Saw(SceneStep::ActorsUpdate));
    EXPECT_TRUE(Saw(SceneStep::MagicUpdate));
    EXPECT_TRUE(Saw(SceneStep::NumberUpdate));
    EXPECT_EQ(Var(3), 0);
}

TEST_F(StageRoutineTest, CtrlTriplesTheGlideButNotTheScrollSpeed) {
    PlayOnStage("SCOM_CAMERA 12, 12, 1\n");
    SaveHeader.MapScrollSpeed = 1.5;
    HoldCtrl(true);
    Frames(2);
    // 0.15 times 3 is 0.45 while Ctrl is held. A scroll speed that was tripled too would read 4.5
    // instead of 1.5.
    EXPECT_DOUBLE_EQ(BattleMap->GlideSpeed, 0.45);
    EXPECT_DOUBLE_EQ(BattleMap->ScrollSpeed, 1.5);
    HoldCtrl(false);
    Frames(2);
    EXPECT_DOUBLE_EQ(BattleMap->GlideSpeed, 0.15);
}

TEST_F(StageRoutineTest, AFailedCommandOnAStageLosesOnlyItsEffect) {
    // The fixture's background archive ends with background 1000, so scene 1003 has no picture to
    // load. The script must still reach the next command.
    PlayOnStage("SCOM_SCENE 1003\nSCOM_SET v3 1\n");
    Frames(3);
    EXPECT_TRUE(MainWindowAlive());
    EXPECT_EQ(Var(3), 1);
}

TEST_F(StageRoutineTest, ADecidedBattleIsHandedOverWhenItsWaitHasRunOut) {
    Fight();
    RunFrame();
    ASSERT_EQ(CheckBattleOutcome(3), 1);  // a defeat
    RunFrame();
    EXPECT_EQ(SceneTask.Routine, ScriptWaitRoutine);
    EXPECT_EQ(SceneRoutine, DispatchScriptCommand);
    // The hand-over has just begun: its counter stands at 0 and the wait routine holds the slot,
    // so the loop below measures the full wait.
    EXPECT_EQ(HandOverWait, 0u);
    int frames = 0;
    // The limit of 300 ends the loop if the wait never does.
    while (SceneTask.Routine == ScriptWaitRoutine && frames < 300) {
        RunFrame();
        ++frames;
    }
    // 2000 ms in frames of 16 ms.
    EXPECT_EQ(frames, 125);
    // The frame that ends the wait puts the exit into the slot; it takes one more frame to call
    // it.
    EXPECT_EQ(SceneTask.Routine, StageExitRoutines.EnterGameOverMenu);
    RunFrame();
    EXPECT_EQ(Exits.calls, std::vector<std::string>{"game over"});
    EXPECT_EQ(Var(3), 0);
}

TEST_F(StageRoutineTest, ANoticeDelaysTheHandOverUntilItHasGone) {
    Fight();
    RunFrame();
    ASSERT_EQ(CheckBattleOutcome(1), 1);  // a victory
    // The notice outlasts the 2000 ms wait, so it decides when the hand-over comes. At 16 ms a
    // frame the bounds below allow 188 frames (3008 ms) to 193 (3088 ms).
    BattleUi->ShowNotice(NOTICE_MONEY, 0, 0, 0, 300);  // shows for 3000 ms
    int frames = 0;
    while (Exits.calls.empty() && frames < 400) {
        RunFrame();
        ++frames;
    }
    EXPECT_EQ(Exits.calls, std::vector<std::string>{"victory"});
    EXPECT_GT(frames * 16, 3000);
    EXPECT_LT(frames * 16, 3100);
}

TEST_F(StageRoutineTest, AForcedVictoryIsHandedOverTheNextFrame) {
    Fight();
    RunFrame();
    // No outcome check is called here: the frame itself turns the request into a victory. The exit
    // is in the slot one frame later, without the 125 frames of an ordinary decision.
    ForcedVictoryRequest = 1;
    RunFrame();
    EXPECT_EQ(BattleResult, RESULT_VICTORY);
    EXPECT_EQ(SceneTask.Routine, ScriptWaitRoutine);
    RunFrame();
    EXPECT_EQ(SceneTask.Routine, StageExitRoutines.EnterVictoryScreen);
}

}  // namespace
