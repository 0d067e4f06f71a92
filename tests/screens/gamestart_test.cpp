// The game start routines on the demo data set: a new game as the game-over
// menu starts it, the retry, the continuation after a load from covered and
// uncovered screens, the replay start, and a story saved by its automatic
// save and loaded again from the title after a restart.
#include "screens/screens_fixture.h"

#include "battle/Back.h"
#include "battle/Mouse.h"
#include "battle/party.h"
#include "battle/scene.h"
#include "battle/state.h"
#include "builders/demo_data.h"
#include "game/saveheader.h"
#include "game/stagestate.h"
#include "graphics/transition.h"
#include "save/save-load.h"
#include "save/saveloadscreen.h"
#include "screens/gamestart.h"
#include "screens/title.h"
#include "script/background.h"
#include "script/interpreter.h"
#include "shell/fileio.h"
#include "shell/window.h"
#include "sound/players.h"

#include <cstring>
#include <filesystem>

namespace {

// Runs one start routine at a time by placing it in SceneTask and stepping frames, then checks
// which routine holds the task and what the global state looks like. StartWith hands over control,
// and SaveStory writes the slot that the loading tests read back. The script number, stage state,
// party and save header are globals, so a test first fills them with what an earlier game would
// have left, and then sees whether the routine kept, reset or loaded them. ScreenCovered decides
// whether a fade comes before the next routine.
class GameStartTest : public ScreensTest {
protected:
    // Started, with SceneTask given to `routine` in place of the logo.
    void StartWith(TaskRoutine routine) {
        // Start fills the tasks itself, so the routine goes in afterwards. Next and the draw
        // routine are cleared so that a later check sees only what the tested routine put there.
        Start();
        SceneTask.Routine = routine;
        SceneTask.Next = nullptr;
        DrawTask.Routine = nullptr;
    }
    // A story save of the demo's scenario: the background, the music and
    // the position to resume at.
    void SaveStory(int slot, uint32_t resumeAt) {
        // SaveData is given only the slot number, so everything the slot is to hold must be in the
        // globals before the call.
        CurrentScriptNo = builders::DEMO_SCENARIO;
        StageState = CStageState{};
        StageState.Reset(0);
        StageState.ResumePosition = resumeAt;
        StageState.RequestedBgm = builders::DEMO_STORY_BGM;
        // A marker value: after a load, 1234 in variable 40 shows that the stage state came from
        // the slot.
        StageState.Variables[40] = 1234;
        SaveHeader = CSaveHeader{};
        SaveHeader.CurrentScene = builders::DEMO_BACKGROUNDS[1];
        ScriptMode = SCRIPT_MODE_RUN;
        ASSERT_EQ(SaveData(slot), 1);
        // Emptied after the save, so that values found later must have come from the file and not
        // from memory.
        StageState = CStageState{};
        SaveHeader = CSaveHeader{};
    }
    void TearDown() override {
        // A test can end with its window already gone, as the missing-script test does, so the
        // close is conditional.
        if (MainWindowAlive()) CloseMainWindow();
        ScreensTest::TearDown();
    }
};

TEST_F(GameStartTest, NewGameFromTheGameOverMenuStartsAtScenarioTenWithoutOpeningOrName) {
    StartWith(StartNewGame);
    // As after a battle saved and lost: the battle's mode stamped, the
    // game-over menu's fade-out done.
    CurrentScriptNo = 14;
    // Each leftover here has a visible opposite after the start: variable 3 and the money must be
    // 0, script 14 must give way to FIRST_SCENARIO, and the battle mode must not reach ScriptMode.
    StageState.SavedMode = SCRIPT_MODE_BATTLE;
    StageState.Variables[3] = 9;
    PartyMoney = 777;
    BattleRequest = REQUEST_DECIDED;
    ScreenCovered = 1;
    // The first frame runs StartNewGame and the second ResumeScenario. Looking between them shows
    // that no fade was put in and that the battle request was cleared before the script started.
    Frame();
    EXPECT_EQ(SceneTask.Routine, ResumeScenario) << "a covered screen needs no fade";
    EXPECT_EQ(BattleRequest, REQUEST_NONE) << "the lost battle's lock is gone";
    Frame();
    EXPECT_EQ(SceneTask.Routine, DispatchScriptCommand);
    EXPECT_EQ(CurrentScriptNo, uint32_t(FIRST_SCENARIO));
    EXPECT_EQ(ScriptMode, SCRIPT_MODE_RUN) << "not the mode the battle's save left in the state";
    EXPECT_EQ(ScriptContext.Pc, 0u);
    EXPECT_EQ(StageState.Variables[3], 0);
    EXPECT_EQ(PartyMoney, 0);
    EXPECT_EQ(SaveHeader.CurrentScene, NEW_GAME_SCENE);
    EXPECT_EQ(headless::UnansweredTextDialogs(), 0u) << "no name entry";
    EXPECT_FALSE(headless::TextInputOn());
    EXPECT_GT(RunUntil([] { return CurrentBgmNumber == builders::DEMO_STORY_BGM; }, 10), 0) << "the story runs";
}

TEST_F(GameStartTest, RetryRestoresOnlyThePartyAndRestartsTheScriptAtItsBeginning) {
    StartWith(RetryScenario);
    CurrentScriptNo = builders::DEMO_SCENARIO;
    InitParty();
    PartyMoney = 300;
    // The backup holds 300 money and the fresh party. The changes after it separate the three
    // outcomes: the party is restored, Variables[7] is left at 44, and ResumeTurn goes back to 0.
    BackupParty();
    PartyMoney = 5;
    PartyRecords[2].Exp = 999;
    StageState.Variables[7] = 44;
    StageState.ResumeTurn = 6;
    ScriptMode = SCRIPT_MODE_BATTLE;
    BattleRequest = 33;
    VictoryResult = VICTORY_SECOND;
    ScreenCovered = 1;  // the game-over menu faded out
    Frame();
    EXPECT_EQ(SceneTask.Routine, DispatchScriptCommand) << "the script starts at once";
    EXPECT_EQ(SceneTask.Next, nullptr);
    EXPECT_EQ(ScriptContext.Pc, 0u);
    EXPECT_EQ(PartyMoney, 300);
    EXPECT_EQ(PartyRecords[2].Exp, 0);
    EXPECT_EQ(StageState.Variables[7], 44) << "the scenario state is not rolled back";
    EXPECT_EQ(StageState.ResumeTurn, 0u);
    EXPECT_EQ(ScriptMode, SCRIPT_MODE_BATTLE) << "the mode stays";
    EXPECT_EQ(BattleRequest, REQUEST_NONE);
    EXPECT_EQ(VictoryResult, VICTORY_FIRST);

    // On a visible screen the retry fades out first.
    SceneTask.Routine = RetryScenario;
    // The first retry left DispatchScriptCommand in the task, so the routine is put back by hand.
    // Now the dispatcher is expected in Next, behind the fade, and not in Routine.
    ScreenCovered = 0;
    Frame();
    EXPECT_EQ(SceneTask.Routine, WaitTransitionTask);
    EXPECT_EQ(SceneTask.Next, DispatchScriptCommand);
}

// A script removed from the data folder since the save (or since the
// battle began) ends the program, but never without a word.
TEST_F(GameStartTest, ARetryOrAResumeWhoseScriptIsGoneTellsThePlayerWhichFile) {
    // Both routines need the script file, so one body covers them.
    for (TaskRoutine routine : {RetryScenario, ResumeScenario}) {
        StartWith(routine);
        CurrentScriptNo = 4321;
        ScreenCovered = 1;
        // Counted before the frame, because the list may already hold boxes. The old size is then
        // the index of the new box.
        const size_t boxes = headless::Boxes().size();
        Frame();
        ASSERT_EQ(headless::Boxes().size(), boxes + 1);
        // The script number is padded to five digits in the file name, so 4321 is reported as
        // 04321.
        EXPECT_EQ(headless::BoxTextUtf8(boxes), "スクリプトのロードに失敗。\nfile : .\\HD\\Script\\04321.bin");
        EXPECT_FALSE(MainWindowAlive()) << "nothing is left to run";
        // The window is gone after a pass, so the fixture is taken down and set up by hand for the
        // next one. The framework's own TearDown then matches the last SetUp.
        TearDown();
        SetUp();
    }
}

TEST_F(GameStartTest, ContinueFadesInFromACoveredScreenAndResumesAtOnceOnAnUncoveredOne) {
    // Saved once before the loop; both passes load this same file, with a Restart between them.
    SaveStory(4, 0);
    for (const bool covered : {true, false}) {
        SCOPED_TRACE(covered ? "covered" : "uncovered");
        StartWith(ContinueGame);
        PendingLoadSlot = 4;
        // The game before the load had an animation running; the slot has none.
        StageState.BgAnimOn = 1;
        StageState.BgAnimNumber = 3;
        ScreenCovered = covered;
        Frame();
        EXPECT_EQ(StageState.Variables[40], 1234);
        EXPECT_EQ(CurrentScriptNo, uint32_t(builders::DEMO_SCENARIO));
        EXPECT_EQ(CurrentBgmNumber, builders::DEMO_STORY_BGM);
        if (covered) {
            EXPECT_EQ(SceneTask.Routine, WaitTransitionTask);
            EXPECT_EQ(SceneTask.Next, ResumeScenario);
            EXPECT_EQ(SavedDrawTask.Next, DrawBackground) << "the loaded background, not the old animation";
            const int frames = RunUntilRoutine(DispatchScriptCommand);
            // Integer division makes 1200 / 16 equal 75, so 73 to 78 frames are accepted, both
            // ends included.
            EXPECT_GE(frames, 1200 / 16 - 2);
            EXPECT_LE(frames, 1200 / 16 + 3);
        } else {
            // Without a fade, ResumeScenario is already in Routine after one frame, and a single
            // further frame brings the dispatcher.
            EXPECT_EQ(SceneTask.Routine, ResumeScenario);
            Frame();
            EXPECT_EQ(SceneTask.Routine, DispatchScriptCommand);
        }
        EXPECT_EQ(DrawTask.Routine, DrawBackground);
        EXPECT_EQ(ScriptMode, SCRIPT_MODE_RUN);
        Restart();
    }
}

TEST_F(GameStartTest, ASlotSavedInATurnAboveZeroGoesOnBehindThePhaseBanner) {
    SaveStory(5, 0);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(SaveSlotPath(5).c_str(), bytes));
    // SaveStory cannot be asked for a turn, so the turn and the camera are patched into the file's
    // bytes. The SHR_ offsets are counted from byte 624.
    PutU32(bytes, 624 + SHR_BATTLE_TURN, 3);
    const double cameraX = 112.0;  // the file's doubles are the machine's, little-endian
    std::memcpy(&bytes[624 + SHR_CAMERA_X], &cameraX, sizeof cameraX);
    ASSERT_TRUE(WriteFileReplace(SaveSlotPath(5).c_str(), bytes));
    StartWith(ContinueGame);
    CreateBattleScene();  // as the load screen leaves it
    PendingLoadSlot = 5;
    ScreenCovered = 0;
    Frame();
    // An ASSERT and not an EXPECT, because the next lines read through the pointer and must not
    // run on null.
    ASSERT_NE(BattleUi, nullptr);
    EXPECT_EQ(BattleUi->Turn, 3);
    EXPECT_EQ(BattleUi->State, UI_BANNER);
    ASSERT_NE(BattleMap, nullptr);
    EXPECT_EQ(BattleMap->CameraX, 112.0);
}

TEST_F(GameStartTest, AContinueWhoseSlotIsUnreadableNowGoesToTheTitle) {
    SaveStory(6, 0);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(SaveSlotPath(6).c_str(), bytes));
    // This keeps 76 bytes past 624, the base from which the turn and camera offsets are counted in
    // the test above.
    bytes.resize(700);  // cut inside the header after the list read it
    ASSERT_TRUE(WriteFileReplace(SaveSlotPath(6).c_str(), bytes));
    StartWith(ContinueGame);
    PendingLoadSlot = 6;
    ScreenCovered = 1;
    const size_t boxes = headless::Boxes().size();
    Frame();
    ASSERT_EQ(headless::Boxes().size(), boxes + 1);
    // The message counts slots from one, so slot 6 is reported as 7.
    EXPECT_EQ(headless::BoxTextUtf8(boxes), "データファイル 7 が壊れています。");
    EXPECT_TRUE(MainWindowAlive());
    EXPECT_GT(RunUntilRoutine(TitleMenuRoutine), 0);
}

TEST_F(GameStartTest, ReplayStartKeepsTheChosenScriptAndItsMarker) {
    StartWith(StartReplayScenario);
    CurrentScriptNo = builders::DEMO_SCENARIO;
    StageState.Reset(1);
    StageState.SavedMode = SCRIPT_MODE_BATTLE;
    // The marker must survive the start while the money and the saved battle mode must not, so
    // this start cannot simply clear everything.
    ReplayMode() = 2;
    PartyMoney = 50;
    ScreenCovered = 1;
    Frame();
    Frame();
    EXPECT_EQ(SceneTask.Routine, DispatchScriptCommand);
    EXPECT_EQ(CurrentScriptNo, uint32_t(builders::DEMO_SCENARIO));
    EXPECT_EQ(ReplayMode(), 2);
    EXPECT_EQ(ScriptMode, SCRIPT_MODE_RUN);
    EXPECT_EQ(PartyMoney, 0);
    EXPECT_EQ(SaveHeader.CurrentScene, 0u) << "the replay's script shows its own scene";
}

TEST_F(GameStartTest, TheDemoSavesItselfAndIsLoadedFromTheTitleAfterARestart) {
    // The story's automatic save comes right after its first scene.
    ReachTitle();
    // Queued before the click, so that the name entry finds its answer waiting when it opens.
    headless::QueueTextAnswer("ゆうしゃ");
    Click(TITLE_BUTTONS.Rects[0].left + 20, TITLE_BUTTONS.Rects[0].top + 10);
    PassOpening();
    ASSERT_GT(RunUntil([] { return std::filesystem::exists("SaveData/Palisan051.bin"); }), 0);
    // Read as soon as the file exists, before further frames let the story move on to another
    // position. The local copy is compared with the script position after the restart.
    const uint32_t resumeAt = StageState.ResumePosition;
    EXPECT_GT(resumeAt, 0u);
    CSaveHeader saved;
    // 0 means success here, unlike SaveData, which returns 1.
    ASSERT_EQ(ProbeSaveSlot(AUTO_SAVE_SLOT, saved), 0);
    EXPECT_EQ(saved.BattleTurn, 0u) << "no battle has started: the list shows no turn";
    CloseMainWindow();

    Restart();
    ReachTitle();
    Click(TITLE_BUTTONS.Rects[1].left + 20, TITLE_BUTTONS.Rects[1].top + 10);
    ASSERT_EQ(SceneTask.Routine, SaveLoadInput) << "the title's load entry opens the load screen";
    // The cast is unchecked and is right only while the load screen owns the task, which the
    // assertion above makes sure of.
    auto* screen = static_cast<CSaveLoad*>(SceneTask.Object);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->Mode, SAVE_MODE_LOAD);
    EXPECT_EQ(screen->Valid[AUTO_SAVE_SLOT], 1u);
    Click(SAVE_LIST_RECTS[SAVE_BUTTON_AUTO].left + 20, SAVE_LIST_RECTS[SAVE_BUTTON_AUTO].top + 10);
    Click(SAVE_CONFIRM_RECTS[SAVE_CONFIRM_YES].left + 10, SAVE_CONFIRM_RECTS[SAVE_CONFIRM_YES].top + 5);
    EXPECT_EQ(SceneTask.Routine, WaitTransitionTask) << "the title fades out";
    EXPECT_EQ(SceneTask.Next, ContinueGame);
    ASSERT_GT(RunUntilRoutine(DispatchScriptCommand), 0);
    EXPECT_EQ(CurrentScriptNo, uint32_t(builders::DEMO_SCENARIO));
    EXPECT_EQ(ScriptContext.Pc, resumeAt);
    // The caption is held in Shift-JIS, so the expected text is converted before the comparison.
    EXPECT_EQ(std::string(SaveHeader.Caption), plat::Utf8ToSjis("はじまりの町"));
    EXPECT_GT(RunUntil([] { return CurrentBgmNumber == builders::DEMO_STORY_BGM; }, 5), 0);
}

}  // namespace
