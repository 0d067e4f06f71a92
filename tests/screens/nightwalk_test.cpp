// The night walk on the demo data set, driven by small scripts of the test's
// own: the spots and the home, the nights of a walk, the save and load on the
// map, and the popup's commands.
#include "screens/menus_fixture.h"

#include "builders/demo_data.h"
#include "builders/script_asm.h"
#include "game/quests.h"
#include "game/saveheader.h"
#include "game/scriptmode.h"
#include "graphics/transition.h"
#include "save/saveloadscreen.h"
#include "screens/nightwalk.h"
#include "screens/popupmenu.h"
#include "screens/title.h"
#include "script/commands_party.h"
#include "script/interpreter.h"
#include "shell/sjis.h"
#include "sound/players.h"
#include "support/png_dump.h"

#include <string>

namespace {

// Plays a night walk on scripts the fixture writes itself, so what follows a click is known in
// advance. The walk's script opens the map with a set of spots; a click on a spot runs that spot's
// scenario, and its step command either brings the map back or ends the walk in the script after
// it. StageState carries the walk between these steps: the set, the night counter and a table of
// scenarios by night and position. The tests click, run frames until a task routine is reached,
// then read StageState, SceneTask and CurrentScriptNo.
constexpr int WALK_SCRIPT = 60, AFTER_SCRIPT = 61;
constexpr int WALK_SET = 2;  // spots 0 to 3, scenarios 12001 to 12004
constexpr uint32_t MAP_PICTURE = builders::DEMO_BACKGROUNDS[1];

class NightWalkTest : public MenuScreensTest {
protected:
    // A scenario without its file ends the program with an error box, so the set's scenarios and
    // the revisits get theirs before the program starts.
    void SetUp() override {
        MenuScreensTest::SetUp();
        ForcedFullScreen = 0;
        // Every spot of the set and the revisits go on to the next night.
        for (int16_t scenario : NIGHT_WALK_SCENARIOS[WALK_SET - 1])
            if (scenario > 0) {
                ASSERT_TRUE(script_asm::WriteScriptFile(scenario, "SCOM_NIGHTWALKNEXT 1"));
            }
        // A revisit is the base number plus the spot's id: spot 2 gives 502. The loop stops before
        // the home's id, so the home gets no file here.
        for (int id = 0; id < NIGHT_WALK_HOME; ++id)
            ASSERT_TRUE(script_asm::WriteScriptFile(NIGHT_WALK_REVISIT_SCENARIO + id, "SCOM_NIGHTWALKNEXT 1"));
        ASSERT_TRUE(script_asm::WriteScriptFile(
            WALK_SCRIPT, "SCOM_BG " + std::to_string(builders::DEMO_BACKGROUNDS[0]) + "\nSCOM_NIGHTWALK " +
                             std::to_string(MAP_PICTURE) + ", " + std::to_string(WALK_SET) + ", " +
                             std::to_string(AFTER_SCRIPT)));
        ASSERT_TRUE(script_asm::WriteScriptFile(AFTER_SCRIPT, "SCOM_NOP"));
    }
    // The walk's script from its start to the first night's map.
    void WalkFromTheScript() {
        // StartWith brings the program up, so the stage state, the mode and the return routine are
        // set after it and before a frame runs the first command.
        StartWith(DispatchScriptCommand);
        StageState.Reset(0);
        ScriptMode = SCRIPT_MODE_RUN;
        SceneRoutine = DispatchScriptCommand;
        ASSERT_EQ(SwitchScript(WALK_SCRIPT), 1);
        ASSERT_GT(RunUntilRoutine(RunNightWalk), 0);
    }
    // Valid only while the map holds SceneTask: a click on the home leaves Object null, and the
    // save screen puts its own object there.
    CNightWalk* Walk() { return static_cast<CNightWalk*>(SceneTask.Object); }
    void ClickSpot(int id) { ClickOn(NIGHT_WALK_SPOT_RECTS[id]); }
    // Clicks the spot and waits for the next night's map.
    void VisitSpot(int id) {
        // Only for the first two nights: the third step ends in the after script, so the map would
        // not return.
        ClickSpot(id);
        ASSERT_GT(RunUntilRoutine(RunNightWalk), 0);
    }
    void OpenPopup() {
        MoveMouse(600, 460);
        RightClick();
        ASSERT_EQ(SceneTask.Routine, RunPopupMenu);
    }
    void ChooseFromPopup(int32_t command) {
        OpenPopup();
        const CPopupMenu* m = OpenMenu();
        for (size_t i = 0; i < m->Items.size(); ++i)
            if (m->Items[i].Command == command) {
                // A copy, since the click can close the menu that m points to.
                const plat::Rect r = m->Layout.Rows[i];
                Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
                return;
            }
        FAIL() << "no item " << command;
    }
    void ChooseFirstSaveRow() {
        const HitRect& row = SAVE_LIST_RECTS[SAVE_BUTTON_FIRST_ROW];
        Click(row.left + 20, row.top + 10);
        const HitRect& yes = SAVE_CONFIRM_RECTS[SAVE_CONFIRM_YES];
        Click(yes.left + 10, yes.top + 5);
    }
};

int16_t Scenario(int night, int position) { return StageState.NightWalkScenario(night, position); }

// Nights count from 0. Spot 2 on night 0 plays 12001 + 2 = 12003, moves the counter to 1 and turns
// its entries for nights 1 and 2 into 500 + 2 = 502; the entries of the other spots stay.
TEST_F(NightWalkTest, ASpotVisitedOnTheFirstNightPlaysItsRevisitOnTheLaterNights) {
    WalkFromTheScript();
    EXPECT_EQ(std::string(SaveHeader.Caption), plat::Utf8ToSjis("夜の散策"));
    EXPECT_EQ(StageState.RequestedBgm, NIGHT_WALK_BGM);
    EXPECT_EQ(CurrentBgmNumber, NIGHT_WALK_BGM);
    ASSERT_EQ(Walk()->SpotCount, 4);
    EXPECT_EQ(DrawTask.Routine, DrawNightWalk);

    VisitSpot(2);
    EXPECT_EQ(CurrentScriptNo, 12003u) << "the first night plays the spot's own scenario";
    EXPECT_EQ(StageState.Variables[0], 3) << "the spot id + 1";
    EXPECT_EQ(StageState.NightWalkCounter, 1);
    for (int night : {1, 2}) EXPECT_EQ(Scenario(night, 2), 502) << night;
    EXPECT_EQ(Scenario(1, 1), 12002) << "the other spots keep theirs";

    VisitSpot(1);
    EXPECT_EQ(CurrentScriptNo, 12002u) << "spot 1 was not visited before";
    EXPECT_EQ(Scenario(2, 1), 501);

    // The third night's step ends the walk in the script after it.
    ClickSpot(2);
    // The counter stands at 2 here, so spot 2 plays its revisit and that step leads out; the wait
    // is for the script number because the map does not come back.
    ASSERT_GT(RunUntil([] { return CurrentScriptNo == uint32_t(AFTER_SCRIPT); }), 0);
    EXPECT_EQ(StageState.NightWalkCounter, 0);
    EXPECT_EQ(StageState.NightWalkSet, 0);
}

TEST_F(NightWalkTest, TheHomeAnswersOnlyWithTheFlagAndOnlyWhereNoSpotLies) {
    struct Case {
        const char* what;
        uint32_t flag;
        bool spotOverHome;
        int hovered;
    };
    const Case cases[] = {
        {"no flag", 0, false, -1},
        {"the flag", 1, false, NIGHT_WALK_HOME},
        {"a spot over the home", 1, true, 0},
    };
    const HitRect& home = NIGHT_WALK_SPOT_RECTS[NIGHT_WALK_HOME];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The screen's entry is started without the script command, so the picture, the set and
        // the flag are filled in by hand, after Reset so that it does not clear them.
        StartWith(EnterNightWalk);
        StageState.Reset(0);
        StageState.NightWalkPicture = MAP_PICTURE;
        StageState.NightWalkSet = WALK_SET;
        StageState.NightWalkFlag = c.flag;
        SceneRoutine = DispatchScriptCommand;
        ASSERT_GT(RunUntilRoutine(RunNightWalk), 0);
        // Spot 0 is laid exactly over the home, so both rectangles hold the cursor and the spot
        // has to win.
        if (c.spotOverHome) Walk()->SpotRects[0] = home;
        ForgetSounds();
        MoveMouse(Cx(home), Cy(home));
        Frame();
        EXPECT_EQ(Walk()->Hovered, c.hovered);
        if (c.hovered == NIGHT_WALK_HOME) testing_support::DumpFramePng("night-walk.png", headless::LastFrame());
        EXPECT_EQ(Sounds(), c.hovered >= 0 ? std::vector<std::string>{"cursor"} : std::vector<std::string>{});
        if (c.hovered == NIGHT_WALK_HOME) {
            ASSERT_TRUE(script_asm::WriteScriptFile(NIGHT_WALK_HOME_SCENARIO, "SCOM_NOP"));
            ClickOn(home);
            EXPECT_EQ(Sounds().back(), "decide");
            EXPECT_EQ(CurrentScriptNo, uint32_t(NIGHT_WALK_HOME_SCENARIO));
            EXPECT_EQ(StageState.Variables[0], 9);
            EXPECT_EQ(SceneTask.Routine, WaitTransitionTask);
            EXPECT_EQ(SceneTask.Next, DispatchScriptCommand);
            EXPECT_EQ(SceneTask.Object, nullptr) << "the screen is gone before the fade";
        }
        CloseMainWindow();
        Restart();
    }
}

TEST_F(NightWalkTest, ASpotWithoutItsScenarioNamesTheFileAndEndsTheProgram) {
    WalkFromTheScript();
    StageState.SetNightWalkScenario(0, 0, 12999);
    // The count before the click is also the index of the new box.
    const size_t boxes = headless::Boxes().size();
    ClickSpot(0);
    Frame();
    ASSERT_EQ(headless::Boxes().size(), boxes + 1);
    EXPECT_EQ(headless::BoxTextUtf8(boxes), "スクリプトのロードに失敗。\nfile : .\\HD\\Script\\12999.bin");
    EXPECT_FALSE(MainWindowAlive());
}

TEST_F(NightWalkTest, SavingAndLoadingOnTheMapComesBackToTheSameNight) {
    WalkFromTheScript();
    VisitSpot(2);
    ASSERT_EQ(StageState.NightWalkCounter, 1);
    ASSERT_EQ(NightWalkStep, 1);

    ChooseFromPopup(COMMAND_SAVE);
    ASSERT_EQ(SceneTask.Routine, SaveLoadInput);
    // The save resumes in scenario 12003, whose step command runs again on loading and adds 1. So
    // the step of 1 is taken off while the save screen is open: 1 - 1 = 0 is stored, and loading
    // gives 0 + 1 = 1. A stored 1 would come back as night 2.
    EXPECT_EQ(StageState.NightWalkCounter, 0) << "the save holds the night before the step";
    ChooseFirstSaveRow();
    ASSERT_GT(RunUntilRoutine(RunNightWalk, 5), 0);
    EXPECT_EQ(StageState.NightWalkCounter, 1) << "the step is back once the save screen closes";
    EXPECT_EQ(DrawTask.Routine, DrawNightWalk);

    // Walk on a night, then load the save made on the second night.
    VisitSpot(3);
    ASSERT_EQ(StageState.NightWalkCounter, 2);
    ASSERT_EQ(Scenario(2, 3), 503);
    ChooseFromPopup(COMMAND_LOAD);
    ASSERT_EQ(SceneTask.Routine, SaveLoadInput);
    ChooseFirstSaveRow();
    ASSERT_GT(RunUntilRoutine(RunNightWalk, 1000), 0);
    EXPECT_EQ(CurrentScriptNo, 12003u) << "the step command of the visited spot runs again";
    EXPECT_EQ(StageState.NightWalkCounter, 1);
    EXPECT_EQ(Scenario(1, 2), 502);
    // Spot 3 was visited after the save, so its 503 must give way to the table in the file.
    EXPECT_EQ(Scenario(2, 3), 12004) << "the later visit is not in the save";
    EXPECT_EQ(std::string(SaveHeader.Caption), plat::Utf8ToSjis("夜の散策"));
}

TEST_F(NightWalkTest, ThePopupsScreenSwitchComesBackToTheMapAndItsTitleLeavesIt) {
    WalkFromTheScript();
    ASSERT_TRUE(headless::Windowed());
    ChooseFromPopup(COMMAND_SCREEN_SWITCH);
    EXPECT_FALSE(headless::Windowed());
    EXPECT_EQ(SceneTask.Routine, RunNightWalk);
    EXPECT_EQ(DrawTask.Routine, DrawNightWalk);
    ASSERT_NE(Walk(), nullptr);

    ChooseFromPopup(COMMAND_TITLE);
    EXPECT_EQ(SceneTask.Object, nullptr);
    EXPECT_EQ(SceneTask.Routine, WaitTransitionTask);
    EXPECT_EQ(SceneTask.Next, EnterTitle);
    EXPECT_GT(RunUntilRoutine(TitleMenuRoutine), 0);
}

}  // namespace
