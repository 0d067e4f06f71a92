// The game-over menu and the victory screen on the demo data set.
#include "screens/menus_fixture.h"

#include "battle/Mouse.h"
#include "battle/scene.h"
#include "battle/state.h"
#include "game/fixed_tables.h"
#include "game/scriptmode.h"
#include "graphics/transition.h"
#include "save/saveloadscreen.h"
#include "screens/gameover.h"
#include "screens/gamestart.h"
#include "screens/screen.h"
#include "screens/victory.h"
#include "script/background.h"
#include "script/interpreter.h"
#include "screens/partyhub.h"
#include "builders/script_asm.h"

#include <algorithm>

namespace {

using SoundList = std::vector<std::string>;

// Counts exact matches of the debug line, trailing space and newline included, over the whole log
// so far. Callers therefore compare with a count taken earlier and not with a fixed number.
int BgmStarts() {
    const auto& lines = headless::DebugLines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), std::string("BGM Play \n")));
}

// A place to park the scene task: it leaves the task as it is, and its address lets a test
// recognise where the scene was sent.
int32_t Elsewhere(CTask*) { return 1; }

class GameOverTest : public MenuScreensTest {
protected:
    // A failed ASSERT here returns from this helper only, so the calling test still runs on.
    void Enter() {
        StartWith(EnterGameOverMenu);
        ASSERT_GT(RunUntilRoutine(RunGameOverMenu), 0);
    }
    // The cast is unchecked, so it holds only while the game-over menu owns the task; once a
    // choice is made the object is null.
    CGameOverMenu* Menu() { return static_cast<CGameOverMenu*>(SceneTask.Object); }
};

TEST_F(GameOverTest, TheMusicStartsOnceAndIsNotRestartedWhenAlreadyPlaying) {
    StartWith(EnterGameOverMenu);
    const int before = BgmStarts();
    // Set to something other than undecided, so that the check below proves the menu's entry
    // resets it.
    BattleResult = RESULT_DEFEAT;
    ASSERT_GT(RunUntilRoutine(RunGameOverMenu), 0);
    EXPECT_EQ(BgmStarts(), before + 1);
    EXPECT_EQ(CurrentBgmNumber, GAME_OVER_BGM);
    EXPECT_EQ(StageState.RequestedBgm, GAME_OVER_BGM);
    EXPECT_EQ(BattleResult, RESULT_UNDECIDED);
    EXPECT_EQ(DrawTask.Routine, DrawGameOverMenu);

    // Entered again while it plays: no second start.
    SceneTask.Routine = EnterGameOverMenu;
    // The routine was replaced by hand, so the first menu's exit has to be run by hand too, before
    // the next frame enters the menu again.
    RunScreenExit(&SceneTask);
    ASSERT_GT(RunUntilRoutine(RunGameOverMenu), 0);
    EXPECT_EQ(BgmStarts(), before + 1);
}

TEST_F(GameOverTest, HoverLightsSilentlyAndAClickDecidesAndFadesIntoTheChoice) {
    Enter();
    // Index 2 is the retry choice: the same number is expected in Hovered, and RetryScenario as
    // the routine after the fade.
    const HitRect& retry = GAME_OVER_RECTS[2];
    MoveMouse(Cx(retry), Cy(retry));
    Frame();
    Frame();
    EXPECT_EQ(Menu()->Hovered, 2);
    EXPECT_TRUE(Sounds().empty()) << "no cursor sound in this menu";
    Click(Cx(retry), Cy(retry));
    EXPECT_EQ(Sounds(), SoundList{"decide"});
    Frame();
    EXPECT_EQ(SceneTask.Routine, WaitTransitionTask);
    EXPECT_EQ(SceneTask.Next, RetryScenario);
    EXPECT_EQ(SceneTask.Object, nullptr) << "the menu is gone";
}

TEST_F(GameOverTest, TheLoadScreenClosedWithoutLoadingGivesTheMenuBack) {
    Enter();
    // Kept to compare addresses later: the load screen must give back this very menu, not a new
    // one.
    CGameOverMenu* menu = Menu();
    ClickOn(GAME_OVER_RECTS[1]);
    Frame();
    EXPECT_EQ(SceneTask.Routine, SaveLoadInput);
    RightClick();
    Frame();
    EXPECT_EQ(SceneTask.Routine, RunGameOverMenu);
    EXPECT_EQ(SceneTask.Object, menu);
    EXPECT_EQ(SceneTask.Exit, ExitGameOverMenu);
    EXPECT_EQ(DrawTask.Routine, DrawGameOverMenu);
    Frame();
    // The picture shows again (its dark corner, not the load screen's).
    const uint32_t corner = PresentedPixel(630, 470);
    EXPECT_LT((corner >> 16) & 0xFF, 0x40u);
}

class VictoryTest : public MenuScreensTest {
protected:
    // The scene is parked while the party and the battle objects are made, and the victory routine
    // is set last, so no frame can run it half prepared. SceneRoutine is where the screen hands
    // over when it ends.
    void Enter(int stage) {
        StartWith(Elsewhere);
        PrepareParty(stage);
        CreateBattleScene();
        VictoryResult = VICTORY_FIRST;
        BattleResult = RESULT_VICTORY;
        SceneRoutine = Elsewhere;
        SceneTask.Routine = EnterVictoryScreen;
    }
    // The battle's music playing when the screen comes.
    void EnterWithMusic(int stage) {
        // The task is parked again for one frame, in which the requested music starts; only then
        // does the victory screen get its turn to stop it.
        Enter(stage);
        SceneTask.Routine = Elsewhere;
        SetBgm(1, 1);
        Frame();
        SceneTask.Routine = EnterVictoryScreen;
    }
    CVictoryScreen* Screen() { return static_cast<CVictoryScreen*>(SceneTask.Object); }
};

TEST_F(VictoryTest, TheVictorySoundPlaysWhileTheMusicStops) {
    EnterWithMusic(5);
    ASSERT_NE(CurrentBgmNumber, 0);
    ASSERT_TRUE(BgmStream.ThreadRunning());
    const uint32_t before = BattleSeVoices[VICTORY_SE].Next;
    Frame();
    EXPECT_NE(BattleSeVoices[VICTORY_SE].Next, before) << "the victory sound played";
    EXPECT_EQ(CurrentBgmNumber, 0);
    EXPECT_EQ(StageState.RequestedBgm, 0);
    EXPECT_FALSE(BgmStream.ThreadRunning());
    EXPECT_EQ(SceneTask.Routine, RunVictoryStep1);
    EXPECT_EQ(DrawTask.Routine, DrawVictoryIntro) << "no entry transition";
}

TEST_F(VictoryTest, RewardLinesShowInTurnAndTheWaitGrantsTheRewardsAndSkipsToTheBattleEnd) {
    Enter(5);
    const RewardBlock& reward = STAGE_REWARDS[5].first;
    const int32_t money = PartyMoney;
    // At 16 ms a frame the expected 8000 ms are 500 frames, so the limit of 2000 is reached only
    // if the screen hangs.
    const int frames = RunUntilRoutine(RunVictoryWait, 2000);
    ASSERT_GT(frames, 0);
    // Banner 2000 ms, then 500 + 1500 ms per line.
    EXPECT_NEAR(frames * 16, 2000 + 3 * 2000, 100);
    ASSERT_NE(Screen(), nullptr);
    EXPECT_EQ(Screen()->LineCount, 3);
    // Counted from zero: 2 is the third of the three lines.
    EXPECT_EQ(Screen()->ShownLine, 2) << "the last line stays up";
    EXPECT_EQ(DrawTask.Routine, DrawVictoryRewards);

    RunFor(200);
    EXPECT_EQ(SceneTask.Routine, RunVictoryWait) << "waits for a click or a key";
    Click(320, 240);
    EXPECT_EQ(SceneTask.Routine, WaitTransitionTask);
    EXPECT_EQ(SceneTask.Next, SceneRoutine);
    EXPECT_EQ(ScriptMode, SCRIPT_MODE_TO_BATTLEEND);
    EXPECT_EQ(BattleResult, RESULT_UNDECIDED);
    EXPECT_EQ(VictoryFlag, 0);
    EXPECT_EQ(PartyMoney, money + reward.money);
    EXPECT_NE(BattleMap, nullptr) << "the scene objects are made anew";
    EXPECT_EQ(SceneTask.Object, nullptr);
}

TEST_F(VictoryTest, CtrlSkipsTheWaitButNotTheAnimation) {
    Enter(5);
    headless::SetKey(DIK_LCONTROL, true);
    // At triple speed a frame counts 48 ms, so 8000 ms take about 167 frames; the tolerance is six
    // such frames.
    const int frames = RunUntilRoutine(RunVictoryWait, 2000);
    // Three times as fast, but every step still runs.
    // Each of the five steps may end a frame late, and the first frame counts nothing.
    EXPECT_NEAR(frames * 16 * 3, 8000, 6 * 48);
    Frame();
    EXPECT_EQ(SceneTask.Routine, WaitTransitionTask) << "the wait ends at once";
    headless::SetKey(DIK_LCONTROL, false);
}

TEST_F(VictoryTest, ABlockWithoutItemsShowsTheMoneyBoxAlone) {
    Enter(0);  // stage 0's block has no items and no money
    const int frames = RunUntilRoutine(RunVictoryWait, 2000);
    ASSERT_GT(frames, 0);
    // The 2000 ms banner and a single 500 ms step, about 156 frames.
    EXPECT_NEAR(frames * 16, 2500, 100) << "no line to show";
    EXPECT_EQ(Screen()->LineCount, 0);
    // Nothing was clicked or pressed, so even with no lines to read the screen must not leave by
    // itself.
    Frame();
    Frame();
    EXPECT_EQ(SceneTask.Routine, RunVictoryWait);
}

// The hand-over back to the scenario: the script skips to its battle end
// and goes on, here into the hub, on scene objects made anew.
TEST_F(VictoryTest, TheScenarioGoesOnAfterTheVictoryIntoTheHub) {
    Enter(5);
    const script_asm::Script script = script_asm::AssembleOrThrow(R"(
        SCOM_WAIT 10000
        SCOM_BATTLEEND
        SCOM_PARTYMENU
    )");
    ASSERT_EQ(ScriptContext.LoadFromBytes(script_asm::FileImage(script)), 0);
    ScriptContext.Pc = 0;
    // Replaces the parking routine Enter had set, and must come before the click, which hands the
    // scene to whatever stands here.
    SceneRoutine = DispatchScriptCommand;
    // Any value but 0 would do, since a fresh scene starts at turn 0.
    BattleUi->Turn = 7;  // the old scene's mark
    ASSERT_GT(RunUntilRoutine(RunVictoryWait, 2000), 0);
    Click(320, 240);
    // The wait before the battle end is skipped, not waited for.
    ASSERT_GT(RunUntilRoutine(PartyMenuInput, 400), 0);
    ASSERT_NE(BattleUi, nullptr);
    EXPECT_EQ(BattleUi->Turn, 0) << "a new scene";
    EXPECT_EQ(StageState.HubMode, uint32_t(HUB_FROM_SCRIPT));
    EXPECT_EQ(DrawTask.Routine, DrawPartyRoster);
}

// Digits are stored lowest first, and the result is the index of the highest one to show: 2000
// gives 3, with digits[0] being 0.
TEST(VictoryMoney, ShowsTheEightLowestDigitsAndASingleZero) {
    struct Case {
        int32_t money;
        int top;
        uint8_t lowest;
    };
    // 100000000 has a ninth digit only; its eight lowest are all zero, so it gives top 0 like
    // plain zero does.
    const Case cases[] = {{0, 0, 0}, {7, 0, 7}, {2000, 3, 0}, {12345678, 7, 8}, {100000000, 0, 0}, {123456789, 7, 9}};
    for (const Case& c : cases) {
        uint8_t digits[VICTORY_DIGITS];
        EXPECT_EQ(SplitRewardMoney(c.money, digits), c.top) << c.money;
        EXPECT_EQ(digits[0], c.lowest) << c.money;
    }
    uint8_t digits[VICTORY_DIGITS];
    SplitRewardMoney(123456789, digits);
    EXPECT_EQ(digits[7], 2) << "the ninth digit is dropped";
}

}  // namespace
