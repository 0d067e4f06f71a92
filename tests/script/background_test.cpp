// Backgrounds, background animations and the scene commands around them.
#include "app/frame.h"
#include "scene_fixture.h"

#include "graphics/surface.h"

#include <cstdint>
#include <cstdio>

namespace {

TEST_F(SceneTest, AMissingBackgroundEndsAStorySceneButNotABackgroundCommand) {
    Play(R"(
        SCOM_BG 1003
        SCOM_SET v1 1
        SCOM_SCENE 1003
        SCOM_SET v1 2
    )");
    // Two frames take the script past SCOM_BG and the first SCOM_SET. The scene command comes in
    // the third, which ends the program before v1 can become 2.
    RunFrame();
    RunFrame();
    EXPECT_EQ(Var(1), 1) << "SCOM_BG goes on";
    EXPECT_TRUE(headless::Boxes().empty()) << "and says nothing";
    ASSERT_TRUE(headless::WindowExists());
    RunFrame();
    EXPECT_FALSE(headless::WindowExists()) << "SCOM_SCENE ends the program";
    EXPECT_EQ(Var(1), 1);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::BoxTextUtf8(0), "背景のロードに失敗。\nscene : 1003");
    EXPECT_TRUE(headless::Boxes()[0].owned) << "shown while the window was still there";
}

TEST_F(SceneTest, SceneShowsItsBackgroundAndLeavesTheSkipToTheNextScene) {
    Play(R"(
        SCOM_SCENE 1001
    )");
    // Set as if the player were skipping to the next scene; reaching SCOM_SCENE has to put the
    // mode back to normal running.
    ScriptMode = SCRIPT_MODE_TO_SCENE;
    RunFrame();
    EXPECT_EQ(ScriptMode, SCRIPT_MODE_RUN);
    EXPECT_EQ(SaveHeader.CurrentScene, 1001u);
    EXPECT_EQ(DrawTask.Routine, DrawBackground);
    EXPECT_EQ(FramePixel(320, 100), Rgb(BG_1001));
    // The flag's index is the background number less 1000.
    EXPECT_EQ(SystemData.SeenPictureFlags[1], 1);
}

TEST_F(SceneTest, APictureLargerThanTheScreenIsCutToIt) {
    Play("SCOM_BG 1002\n");
    RunFrame();
    // Generates the same pattern again as the reference for the picture on disk.
    const builders::Picture pattern = builders::PatternPicture(OVERSIZE_W, OVERSIZE_H);
    // The corners and the centre of the screen match the source at the same coordinates, so the
    // picture is cut from its top left corner and neither scaled nor centred.
    for (auto [x, y] : {std::pair{0, 0}, {639, 0}, {0, 479}, {639, 479}, {320, 240}}) {
        const uint8_t* p = pattern.At(uint32_t(x), uint32_t(y));
        // Packs the three colour bytes into one number, the first one highest: 0x12, 0x34, 0x56
        // become 0x123456.
        EXPECT_EQ(SurfacePixel(ScratchScreens[0], x, y), uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2])
            << "(" << x << ", " << y << ")";
    }
    EXPECT_TRUE(DebugSince(0, "\tLoadImage : 40 /"));
}

TEST_F(SceneTest, SeenFlagsAreSetOnlyForBackgrounds1000To1162) {
    EXPECT_EQ(LoadBackground(1162), 1);
    EXPECT_EQ(SystemData.SeenPictureFlags[162], 1);
    // Clears the flag set by 1162, so that the loop at the end sees only what the later loads did.
    SystemData = CSystemData{};
    EXPECT_EQ(LoadBackground(1163), 0);
    EXPECT_EQ(LoadBackground(999), 0);
    // This background loads, but its number lies below 1000, so no flag may be set for it.
    EXPECT_EQ(LoadBackground(37), 1);
    for (uint8_t flag : SystemData.SeenPictureFlags) EXPECT_EQ(flag, 0);
}

TEST_F(SceneTest, LoaderReportsAMissingArchiveAndABadIndex) {
    CDDS7 target;
    // Marks the current end of the log, so that the searches below look only at lines written
    // afterwards.
    const size_t from = headless::DebugLines().size();
    EXPECT_EQ(mcrLoadMask(".\\HD\\Nothing.aif", 0, target, 1, 1), 0);
    EXPECT_TRUE(DebugSince(from, "mcrLoadMask() : "));
    EXPECT_EQ(mcrLoadMask(".\\HD\\Backgrd03.aif", 9, target, 1, 1), 0);
    EXPECT_TRUE(DebugSince(from, "[ Arc: 9 / Index: 9 ] / [ .\\HD\\Backgrd03.aif ]"));
    EXPECT_EQ(mcrLoadMask(".\\HD\\Backgrd03.aif", -1, target, 1, 1), 0);
    // Entry 8 is the last one in this archive, as 9 was refused above. This load has to stay the
    // last one, because its line is expected at the end of the log.
    EXPECT_EQ(mcrLoadMask(".\\HD\\Backgrd03.aif", 8, target, 1, 1), 1);
    EXPECT_EQ(target.Width, 4u);
    // The load's line names the locked pixels by the low 32 bits of their
    // address, eight places wide.
    char line[128];
    std::snprintf(line, sizeof line, "\tLoadImage : 8 / %8X / [.\\HD\\Backgrd03.aif]\n",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(target.Surface->Bits()) & 0xFFFFFFFFu));
    ASSERT_FALSE(headless::DebugLines().empty());
    EXPECT_EQ(headless::DebugLines().back(), line);
}

// Adds an archive of 15 frames in plain colours, so that a single pixel tells which frame is
// showing.
class BgAnimationTest : public SceneTest {
protected:
    // Red is 16 times the frame number, green the number itself and blue stays full: frame 8 gives
    // 0x108008FF. Up to frame 15 the red value fits its byte, so no two frames share a colour.
    static uint32_t FrameColour(int f) { return 0x100000FF | (uint32_t(f * 16) << 16) | (uint32_t(f) << 8); }
    void SetUp() override {
        SceneTest::SetUp();
        builders::ArchiveBuilder frames;
        for (int f = 0; f < 15; ++f) frames.Add(builders::PngEntry(builders::Picture(640, 480, FrameColour(f)),
                                                                   {builders::PngColour::Rgb}));
        ASSERT_TRUE(frames.Write(".\\HD\\BGAni00.aif"));
    }
};

TEST_F(BgAnimationTest, FramesShow67MsEachAndTheLoopStartsAgainAfter1005Ms) {
    // The figures further down are worked out from these two values, 15 x 67 = 1005 ms, and would
    // mean nothing if the table row changed.
    ASSERT_EQ(BGANI_TABLE[0].Frames, 15u);
    ASSERT_EQ(BGANI_TABLE[0].MsPerFrame, 67u);
    Play("SCOM_BGANIM 0\nSCOM_WAIT 5000\n");
    RunFrame();  // the animation starts; this frame's draw sees 16 ms
    EXPECT_EQ(StageState.BgAnimOn, 1u);
    EXPECT_EQ(SurfacePixel(ScratchScreens[0], 5, 5), Rgb(FrameColour(0)));
    uint32_t t = 16;
    for (; t <= 992; t += 16) {
        // 978 is 15 x 65536 / 1005 rounded down. At 64 ms the product is still below 65536 and
        // gives frame 0, at 80 ms it gives frame 1, and at 992 ms frame 14, the last.
        const int expected = int((978 * t) >> 16);  // 15 frames in 1005 ms, 16.16
        EXPECT_EQ(FramePixel(5, 5), Rgb(FrameColour(expected))) << t << " ms";
        RunFrame();
    }
    // Without starting again the same formula would give 15 at 1008 ms, one past the last frame.
    EXPECT_EQ(FramePixel(5, 5), Rgb(FrameColour(0))) << "at 1008 ms the loop has started again";
}

TEST_F(BgAnimationTest, StoppingKeepsTheFrameShowingAsTheBackground) {
    Play("SCOM_BGANIM 0\nSCOM_WAIT 500\nSCOM_BGANIMSTOP\nSCOM_SET v1 1\nSCOM_WAIT 60000\n");
    uint32_t lastShown = 0;
    // The pixel is read before each frame runs, so when the loop ends lastShown holds what was
    // visible just before the stop. The limit of 100 keeps a stop that never comes from hanging
    // the test.
    for (int i = 0; i < 100 && DrawTask.Routine != DrawBackground; ++i) {
        lastShown = FramePixel(5, 5);
        RunFrame();
    }
    ASSERT_EQ(DrawTask.Routine, DrawBackground);
    EXPECT_EQ(StageState.BgAnimOn, 0u);
    EXPECT_EQ(DrawTask.Object, nullptr);
    EXPECT_EQ(DrawTask.Exit, nullptr);
    const uint32_t still = SurfacePixel(ScratchScreens[0], 5, 5);
    EXPECT_EQ(still, lastShown) << "the frame that showed when it stopped";
    // At 67 ms each, frame 8 shows from about 536 to 603 ms.
    EXPECT_EQ(still, Rgb(FrameColour(8))) << "about 550 ms in";
    RunFrame();
    EXPECT_EQ(FramePixel(5, 5), still);
}

TEST_F(BgAnimationTest, ASecondAnimationReleasesTheFirst) {
    ASSERT_EQ(StartBgAnimation(0), 1);
    // Counted while one animation is loaded. The same number after the second start means that the
    // first one's surfaces were released.
    const int surfaces = MemSurface::LiveCount();
    ASSERT_EQ(StartBgAnimation(0), 1);
    EXPECT_EQ(MemSurface::LiveCount(), surfaces);
    EXPECT_EQ(StartBgAnimation(31), 0) << "no such row";
    // Unlike 31 this row exists, so the failure comes from loading its frames. The running
    // animation may be given up only after a new one has loaded.
    EXPECT_EQ(StartBgAnimation(1), 0) << "its frames are missing";
    EXPECT_EQ(DrawTask.Routine, BgAnimationFrame) << "a failed start leaves the running one";
}

TEST_F(SceneTest, WaitCountsRawFrameMilliseconds) {
    Play("SCOM_WAIT 100\nSCOM_SET v1 1\n");
    RunFrame();
    EXPECT_EQ(ScriptMode, SCRIPT_MODE_WAIT);
    EXPECT_EQ(SceneTask.Routine, ScriptWaitRoutine);
    // The frame that starts the wait does not count towards it. Six more make 96 ms, just short of
    // 100, and the seventh passes it.
    Frames(6);  // 96 ms
    EXPECT_EQ(SceneTask.Routine, ScriptWaitRoutine);
    RunFrame();  // 112 ms
    EXPECT_EQ(SceneTask.Routine, DispatchScriptCommand);
    // The frame that ends the wait only puts the dispatcher back; the next command runs one frame
    // later.
    RunFrame();
    EXPECT_EQ(Var(1), 1);
}

TEST_F(SceneTest, FadeOutCoversTheScreenAndShowFadesTheBackgroundIn) {
    Play(R"(
        SCOM_BG 1000
        SCOM_FADEOUT
        SCOM_WAIT 1300
        SCOM_BG 1001
        SCOM_SHOW
        SCOM_SET v1 1
        SCOM_SHOW
        SCOM_SET v1 2
        SCOM_WAIT 60000
    )");
    ASSERT_TRUE(RunUntil([] { return ScriptMode == SCRIPT_MODE_WAIT; }, 10));
    EXPECT_EQ(StageState.RequestedBgm, 0u);
    // At 16 ms a frame the wait of 1300 ms takes 82 frames, well within the limit of 200.
    ASSERT_TRUE(RunUntil([] { return SceneTask.Routine == WaitTransitionTask; }, 200));
    // The tolerance of 8 leaves room for a first step of the fade that has already lightened the
    // picture a little.
    EXPECT_TRUE(Near(FramePixel(320, 100), 0, 8)) << "still dark when the fade in begins";
    ASSERT_TRUE(RunUntil([] { return Var(1) == 1; }, 200));
    // The finished fade clears this flag, which is why the second SCOM_SHOW has nothing to uncover
    // and lets the script go on.
    EXPECT_EQ(ScreenCovered, 0u);
    RunFrame();
    EXPECT_EQ(FramePixel(320, 100), Rgb(BG_1001));
    RunFrame();
    RunFrame();
    EXPECT_EQ(Var(1), 2) << "a second SCOM_SHOW on an uncovered screen does not wait";
}

TEST_F(SceneTest, BackgroundSlideWaitsAndEndsOnTheNewPicture) {
    Play(R"(
        SCOM_BG 1000
        SCOM_BGSLIDE 0 1 1001
        SCOM_SET v1 1
        SCOM_WAIT 60000
    )");
    RunFrame();
    RunFrame();
    EXPECT_EQ(SceneTask.Routine, WaitTransitionTask);
    // While the slide runs, the old picture is kept on the second scratch screen.
    EXPECT_EQ(SurfacePixel(ScratchScreens[1], 5, 5), Rgb(BG_1000));
    // v1 is set by the command after the slide, so reaching it shows that the script waited for
    // the slide to finish.
    ASSERT_TRUE(RunUntil([] { return Var(1) == 1; }, 400));
    EXPECT_EQ(SaveHeader.CurrentScene, 1001u);
    EXPECT_EQ(DrawTask.Routine, DrawBackground);
    RunFrame();
    EXPECT_EQ(FramePixel(5, 5), Rgb(BG_1001));
}

}  // namespace
