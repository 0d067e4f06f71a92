// The stage intro banner and the objectives banner, frame by frame.
#include "stage_fixture.h"

#include "game/conditionicons.h"

#include <memory>

namespace {

class BannersTest : public StageTest {
protected:
    // Both helpers read the banner's own surfaces, so its composition can be checked without
    // running a frame or going through the draw task.
    static uint32_t BannerPixel(CStageBanner& banner, int x, int y) { return SurfacePixel(banner.Picture, x, y); }
    static uint32_t LabelPixel(CObjectivesBanner& banner, int label, int x, int y) {
        return SurfacePixel(banner.Labels[label], x, y);
    }
    // The stage banner from a story scene, the screen showing.
    void PlayBanner(const char* icons) {
        ScreenCovered = 0;
        // The command after the banner sets v3, so Var(3) stays 0 until the banner has let the
        // script go on.
        Play(std::string("SCOM_STAGEBANNER ") + icons + "\nSCOM_SET v3 1\n");
    }
};

TEST_F(BannersTest, TheIconsOfTheBannerAreTheOnesNamed) {
    struct Case {
        int a, b, c;
        uint32_t atA, atB, atC;
    };
    // A 0 leaves the bare world map at that icon's place. The same number means a different
    // picture in each position: 1, 1, 1 gives colours 0, 2 and 3. Different numbers may also share
    // one, as 1 and 5 do in the second position.
    const Case cases[] = {
        {0, 0, 0, WORLD_COLOUR, WORLD_COLOUR, WORLD_COLOUR},
        {1, 1, 1, ICON_COLOURS[0], ICON_COLOURS[2], ICON_COLOURS[3]},
        {2, 5, 3, ICON_COLOURS[1], ICON_COLOURS[2], ICON_COLOURS[4]},
    };
    for (const Case& c : cases) {
        // The caller owns the banner; the pointer frees it before the next case builds its own.
        std::unique_ptr<CStageBanner> banner(CreateStageBanner(c.a, c.b, c.c));
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(BannerPixel(*banner, 120, 390), Rgb(c.atA)) << c.a;
        EXPECT_EQ(BannerPixel(*banner, 300, 330), Rgb(c.atB)) << c.b;
        EXPECT_EQ(BannerPixel(*banner, 100, 230), Rgb(c.atC)) << c.c;
        // The name frame and the strip of stage 1 (row 17).
        EXPECT_EQ(BannerPixel(*banner, 180, 420), Rgb(NAME_FRAME_COLOUR));
        EXPECT_EQ(BannerPixel(*banner, 300, 440), Rgb(StripColour(17)));
    }
}

TEST_F(BannersTest, TheZoomOpensFromTheCentreOnceTheScreenIsBlack) {
    PlayBanner("0, 0, 0");
    Frames(2);
    ASSERT_EQ(SceneTask.Routine, WaitTransitionTask);
    // The transition to black has to finish before the zoom routine takes over, so the test waits
    // for the routine instead of counting frames.
    ASSERT_TRUE(RunUntil([] { return SceneTask.Routine == StageBannerZoomWait; }, 120));
    EXPECT_EQ(DrawTask.Routine, DrawStageBannerZoom);
    Frames(20);
    // Part of the way open: the middle shows the world, the corner is black.
    EXPECT_EQ(FramePixel(320, 240), Rgb(WORLD_COLOUR));
    EXPECT_EQ(FramePixel(5, 5), 0u);
    ASSERT_TRUE(RunUntil([] { return SceneTask.Routine == StageBannerHold; }, 120));
    // No show command is in the script: the banner itself has to mark the screen as uncovered by
    // the time it holds.
    EXPECT_EQ(ScreenCovered, 0u);
}

TEST_F(BannersTest, AClickDuringTheZoomJumpsToTheHold) {
    PlayBanner("1, 1, 1");
    ASSERT_TRUE(RunUntil([] { return SceneTask.Routine == StageBannerZoomWait; }, 120));
    Frames(3);
    Click(320, 240);
    EXPECT_EQ(SceneTask.Routine, StageBannerHold);
    // The click swaps the draw routine along with the scene routine; otherwise the hold would go
    // on drawing a half-open zoom. The icon's pixel is read a frame later, once the full map has
    // been drawn.
    EXPECT_EQ(DrawTask.Routine, DrawStageBannerMap);
    EXPECT_EQ(ScreenCovered, 0u);
    RunFrame();
    EXPECT_EQ(FramePixel(120, 390), Rgb(ICON_COLOURS[0]));
}

TEST_F(BannersTest, TheHoldBlinksThePinAndCtrlDoesNotShortenIt) {
    PlayBanner("0, 0, 0");
    ASSERT_TRUE(RunUntil([] { return SceneTask.Routine == StageBannerZoomWait; }, 120));
    // Cutting the zoom short makes the sampling below begin at the start of the hold, where the
    // pin shows cell 9.
    Click(320, 240);
    ASSERT_EQ(SceneTask.Routine, StageBannerHold);
    // The pin: cells 9 and 10 of the sheet anchored on stage 1's place.
    std::vector<uint32_t> pins;
    for (int i = 0; i < 60; ++i) {
        RunFrame();
        const uint32_t pin = FramePixel(286, 360);
        // A colour is stored only when it differs from the last one, so the list holds the phases
        // of the blink however many frames each lasts. The 60 frames must cover at least three: 9,
        // 10 and 9 again.
        if (pins.empty() || pins.back() != pin) pins.push_back(pin);
    }
    ASSERT_GE(pins.size(), 3u);
    EXPECT_EQ(pins[0], Rgb(ActorCellColour(9)));
    EXPECT_EQ(pins[1], Rgb(ActorCellColour(10)));
    EXPECT_EQ(pins[2], Rgb(ActorCellColour(9)));
    // Ctrl is held for 20 frames without effect; the click after it is what closes the banner.
    HoldCtrl(true);
    Frames(20);
    EXPECT_EQ(SceneTask.Routine, StageBannerHold);
    HoldCtrl(false);
    // Then it fades out and the script goes on.
    Click(320, 240);
    EXPECT_EQ(SceneTask.Routine, CloseStageBanner);
    ASSERT_TRUE(RunUntil([] { return Var(3) == 1; }, 200));
    // By the time the script runs on, the banner must be detached from the scene task and the draw
    // task back on the background.
    EXPECT_EQ(SceneTask.Object, nullptr);
    EXPECT_EQ(DrawTask.Routine, DrawBackground);
}

TEST_F(BannersTest, ATurnLimitLabelShowsItsTwoDigits) {
    // Slot 0 is the first victory condition and slot 2 the first defeat condition; they become
    // labels 0 and 1.
    StageState.Conditions[0] = {CONDITION_SURVIVE_TURNS, 10};
    StageState.ConditionIcons[0] = ICON_TURNS;
    StageState.Conditions[2] = {CONDITION_ALL_DOWN, 0};
    StageState.ConditionIcons[2] = ICON_ALL_DOWN;
    std::unique_ptr<CObjectivesBanner> banner(BuildObjectivesBanner());
    ASSERT_NE(banner, nullptr);
    // The turns label (row 6) with the digit rows 8 (one) and 7 (nought).
    EXPECT_EQ(ConditionRowOf(LabelPixel(*banner, 0, 10, 5)), 6);
    // The 10 is split into digits: the 1 comes from row 8 at x 30 and the 0 from row 7 at x 45,
    // while the points on both sides still show the label's row 6.
    EXPECT_EQ(ConditionRowOf(LabelPixel(*banner, 0, 30, 5)), 8);
    EXPECT_EQ(ConditionRowOf(LabelPixel(*banner, 0, 45, 5)), 7);
    EXPECT_EQ(ConditionRowOf(LabelPixel(*banner, 0, 100, 5)), 6);
    EXPECT_EQ(ConditionRowOf(LabelPixel(*banner, 1, 100, 5)), ICON_ALL_DOWN + 4);
    // Any other victory takes its icon's row whole.
    StageState.Conditions[0] = {CONDITION_ALL_ENEMIES, 0};
    StageState.ConditionIcons[0] = ICON_ALL_ENEMIES;
    // The new banner is built before reset frees the old one, so both exist for a moment.
    banner.reset(BuildObjectivesBanner());
    // This is where the tens digit stood: a condition without a turn count must leave no digit
    // there.
    EXPECT_EQ(ConditionRowOf(LabelPixel(*banner, 0, 30, 5)), 4);
}

TEST_F(BannersTest, TheObjectivesSlideInAndWaitForTheClick) {
    ShowStage();
    // The script names no defeat condition, so the lower label checked below is the default that
    // SCOM_OBJECTIVES fills in.
    PlayOnStage("SCOM_CONDCLEAR\nSCOM_WINTURNS 10\nSCOM_OBJECTIVES\nSCOM_SET v3 1\n");
    ASSERT_TRUE(RunUntil([] { return SceneTask.Routine == RunObjectivesBanner; }, 200));
    EXPECT_EQ(DrawTask.Routine, DrawObjectivesBanner);
    ASSERT_TRUE(RunUntil([] { return SceneTask.Routine == WaitObjectivesBanner; }, 200));
    RunFrame();
    // Both labels in their frames.
    EXPECT_EQ(ConditionRowOf(FramePixel(OBJECTIVE_LABEL_X + 100, VICTORY_LABEL_Y + 5)), 6);
    EXPECT_EQ(ConditionRowOf(FramePixel(OBJECTIVE_LABEL_X + 30, VICTORY_LABEL_Y + 5)), 8);
    // Sheet row 0 is the victory frame and row 2 the defeat frame, seen just outside the labels.
    EXPECT_EQ(ConditionRowOf(FramePixel(OBJECTIVE_LABEL_X + 100, VICTORY_FRAME_Y + 5)), 0);
    EXPECT_EQ(ConditionRowOf(FramePixel(OBJECTIVE_LABEL_X + 100, DEFEAT_LABEL_Y + 5)), ICON_ALL_DOWN + 4);
    EXPECT_EQ(ConditionRowOf(FramePixel(OBJECTIVE_LABEL_X + 100, DEFEAT_FRAME_Y + 5)), 2);
    // Thirty idle frames show that the banner does not close by itself.
    Frames(30);
    EXPECT_EQ(SceneTask.Routine, WaitObjectivesBanner);
    Click(100, 100);
    EXPECT_EQ(SceneTask.Object, nullptr);
    Frames(2);
    EXPECT_EQ(Var(3), 1);
}

TEST_F(BannersTest, CtrlLeavesTheObjectivesOnceBothLabelsShow) {
    ShowStage();
    PlayOnStage("SCOM_OBJECTIVES\nSCOM_SET v3 1\n");
    ASSERT_TRUE(RunUntil([] { return SceneTask.Routine == RunObjectivesBanner; }, 200));
    // Ctrl is down from the start of the slide, yet the banner must still reach its waiting
    // routine; one frame there is enough to leave it.
    HoldCtrl(true);
    ASSERT_TRUE(RunUntil([] { return SceneTask.Routine == WaitObjectivesBanner; }, 200));
    RunFrame();
    EXPECT_EQ(SceneTask.Routine, ScriptMainRoutine);
    EXPECT_EQ(SceneTask.Object, nullptr);
}

}  // namespace
