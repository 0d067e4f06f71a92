// Screen transitions on the virtual clock: frames run through the real frame
// loop, DrawTask drives the transition, and the presented frames are probed.
#include "app/frame.h"
#include "graphics/transition.h"

#include "graphics/display.h"
#include "graphics/drawsurfaces.h"
#include "graphics/pixelformat.h"
#include "graphics/pixelroutines.h"
#include "graphics/spritesheet.h"
#include "game/messageflags.h"
#include "shell/input.h"
#include "shell/tasks.h"
#include "shell/window.h"
#include "support/harness.h"
#include "support/png_dump.h"

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t NO_KEY = 0xFFFFFFFFu;
// Both marks leave the low six bits clear for x / 16, which reaches 39 at x = 639, so position
// bits never change the mark. The two pictures therefore differ in red alone, by 0x80, at every
// position.
constexpr uint32_t OLD_MARK = 0x40;
constexpr uint32_t NEW_MARK = 0xC0;

// Pixel (x, y) of a test picture: the mark and x / 16 in red, the row in
// green and the top of blue, the low bits of x in blue, so that a probe tells
// which picture and which source pixel it came from.
uint32_t PictureColour(uint32_t mark, int x, int y) {
    uint32_t red = mark | static_cast<uint32_t>((x >> 4) & 0x3F);
    uint32_t green = static_cast<uint32_t>(y & 0xFF);
    uint32_t blue = (static_cast<uint32_t>(y >> 8) << 7) | static_cast<uint32_t>(x & 0x7F);
    return red | (green << 8) | (blue << 16);
}

// Copies the bytes into a zeroed word, so a 2- or 3-byte pixel has no stray high bits and p needs
// no alignment. With 4 bytes the top one is masked off, because it carries no colour and would
// spoil an exact comparison.
uint32_t ReadPixel(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    std::memcpy(&v, p, static_cast<size_t>(bytes));
    return bytes == 4 ? v & 0xFFFFFF : v;
}

// Needs the display format to be set up first, because the colours are converted as they are
// written. A failed ASSERT here leaves only this function, not the test that called it.
void FillPicture(CDDS7& picture, uint32_t mark) {
    uint8_t* bits = nullptr;
    int pitch = 0;
    uint32_t bpp = 0;
    ASSERT_EQ(picture.LockEx(&bits, &pitch, &bpp, nullptr), 1);
    const int bytes = static_cast<int>(bpp / 8);
    for (int y = 0; y < static_cast<int>(picture.Height); ++y) {
        for (int x = 0; x < static_cast<int>(picture.Width); ++x) {
            uint32_t v = ConvertColour(PictureColour(mark, x, y));
            std::memcpy(bits + static_cast<ptrdiff_t>(y) * pitch + x * bytes, &v, static_cast<size_t>(bytes));
        }
    }
    picture.Unlock();
}

struct Probe {
    int x, y;
    uint32_t expected;  // display format
    const char* what;
};

// Takes the pixel size from the frame's own layout and steps rows by its pitch, so one probe list
// serves each depth.
uint32_t FramePixel(const headless::Frame& frame, int x, int y) {
    const int bytes = static_cast<int>(BitsPerPixelOf(frame.layout) / 8);
    return ReadPixel(&frame.pixels[static_cast<size_t>(y) * frame.pitch + static_cast<size_t>(x) * bytes], bytes);
}

// Every probe of the presented frame; on a miss the frame goes to a PNG.
void ExpectProbes(const headless::Frame& frame, const std::vector<Probe>& probes, const std::string& name) {
    std::ostringstream misses;
    for (const Probe& p : probes) {
        uint32_t got = FramePixel(frame, p.x, p.y);
        // The stream stays in hex once switched, so it goes back to decimal at the end of the
        // line; otherwise the next miss would print its coordinates in hex.
        if (got != p.expected)
            misses << "  (" << p.x << ", " << p.y << ") " << p.what << ": expected 0x" << std::hex << p.expected
                   << ", got 0x" << got << std::dec << "\n";
    }
    if (misses.str().empty()) return;
    std::string path = testing_support::DumpFramePng(name + ".png", frame);
    ADD_FAILURE() << "frame " << name << " (written to " << path << "):\n" << misses.str();
}

// Draw routines that the transitions hand over to.
int DrawNextCalls = 0;
int32_t DrawNext(CTask*) {
    ++DrawNextCalls;
    return 1;
}
// Does not count its calls: tests recognise it by its pointer, to see whether an earlier routine
// was replaced by the right one.
int32_t OtherDrawNext(CTask*) { return 1; }
int SceneNextCalls = 0;
int32_t SceneNext(CTask*) {
    ++SceneNextCalls;
    return 1;
}
int ForeignExitCalls = 0;
// Plays the exit that another owner left in DrawTask before a transition took the task over. The
// count shows whether that exit ran exactly once, and clearing Object drops the pointer to the
// test's local variable.
void ForeignExit(CTask* task) {
    ++ForeignExitCalls;
    task->Object = nullptr;
}

class TransitionTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        DrawNextCalls = SceneNextCalls = ForeignExitCalls = 0;
    }
    // DrawTask.Exit runs first, so a transition that a failed test left running is aborted before
    // the fixture's pictures and the graphics are released. The task pointers are then cleared, so
    // nothing of this test is left in DrawTask for the next one.
    void TearDown() override {
        if (DrawTask.Exit) DrawTask.Exit(&DrawTask);
        DrawTask.Exit = nullptr;
        DrawTask.Routine = DrawTask.Next = nullptr;
        oldPicture.ReleaseSurface();
        newPicture.ReleaseSurface();
        ReleaseAllGraphics();
        HeadlessTest::TearDown();
    }

    // The display at a depth, the drawing surfaces, two row-coded pictures,
    // the old one already on the screen; frames of 16 ms from the next one on.
    void StartDisplay(uint32_t bpp) {
        headless::SetDesktopDepth(static_cast<int>(bpp));
        ASSERT_EQ(CreateDisplay(true, bpp), 1);
        AttachDisplaySurfaces();
        SelectPixelRoutines();
        ASSERT_EQ(CreateDrawingSurfaces(), 1);
        AppActive = 1;
        ASSERT_EQ(oldPicture.CreateSurface(640, 480, SURFACE_SYSTEM_MEMORY, NO_KEY), 1);
        ASSERT_EQ(newPicture.CreateSurface(640, 480, SURFACE_SYSTEM_MEMORY, NO_KEY), 1);
        FillPicture(oldPicture, OLD_MARK);
        FillPicture(newPicture, NEW_MARK);
        oldPicture.Draw(ScreenSurface, 0, 0, nullptr);
        headless::SetFrameStep(16);
        UpdateFrameClock();
        RunFrame();  // this one sees 0 ms
    }

    // Keeps a copy of each presented frame, so back() is the screen after the last one. Tests
    // count time by it: 19 frames are 304 ms.
    std::vector<headless::Frame> RunFrames(int count) {
        std::vector<headless::Frame> frames;
        for (int i = 0; i < count; ++i) {
            RunFrame();
            frames.push_back(headless::LastFrame());
        }
        return frames;
    }

    // Expected values go through the same conversion as the pictures, so they match exactly even
    // at 16 bpp, where low colour bits are lost. Call them only after StartDisplay has set the
    // format.
    static uint32_t Old(int x, int y) { return ConvertColour(PictureColour(OLD_MARK, x, y)); }
    static uint32_t New(int x, int y) { return ConvertColour(PictureColour(NEW_MARK, x, y)); }

    CDDS7 oldPicture;
    CDDS7 newPicture;
};

class TransitionDepthTest : public TransitionTest, public ::testing::WithParamInterface<uint32_t> {};

// Gives test names such as "16bpp"; GoogleTest accepts only letters, digits and underscores in a
// parameter name.
std::string DepthName(const ::testing::TestParamInfo<uint32_t>& info) {
    return std::to_string(info.param) + "bpp";
}

// ---------------------------------------------------------------- timer

TEST(TimedLerpTest, StartsAdvancesAndLandsOnItsTarget) {
    // from and to are whole numbers, while value is 16.16 fixed point. The step per millisecond is
    // cut to an integer first: from 0 to 255 in 600 ms it is 16711680 / 600 = 27852, so 300 ms
    // give 8355600, just under 127.5. That loss is why the last step must set the target itself
    // rather than add once more. A negative duration also gives the target at once but leaves
    // Remaining as it was.
    struct Case {
        int32_t duration, from, to;
        uint32_t advance;
        int32_t remaining, value;
    };
    const Case cases[] = {
        {1024, 0, 16, 512, 512, 8 << 16},                // 1024 per ms exactly
        {600, 0, 255, 300, 300, 300 * ((255 << 16) / 600)},
        {600, 255, 0, 300, 300, (255 << 16) + 300 * ((-255 * 65536) / 600)},
        {600, 0, 255, 600, 0, 255 << 16},                // the last step lands on the target
        {600, 0, 255, 5000, 0, 255 << 16},
        {0, 0, 255, 0, 0, 255 << 16},                    // no duration: at the end at once
        {-5, 480, 0, 16, -5, 0},
        {600, 7, 7, 16, 0, 7 << 16},                     // equal ends never run
    };
    for (const Case& c : cases) {
        CTimedLerp lerp;
        lerp.Start(c.duration, c.from, c.to);
        lerp.Advance(c.advance);
        EXPECT_EQ(lerp.Remaining, c.remaining) << c.duration << " ms " << c.from << "->" << c.to;
        EXPECT_EQ(lerp.Value, c.value) << c.duration << " ms " << c.from << "->" << c.to;
        EXPECT_EQ(lerp.Target, c.to);
    }
}

// ---------------------------------------------------------------- strip wipe

TEST(StripWipeBandsTest, TopOfTheScreenStartsAhead) {
    // The table equals (29 - b) * 8 / 30 in integer division: band 0 gives 232 / 30 = 7, band 15
    // gives 112 / 30 = 3 and band 26 gives 24 / 30 = 0.
    const int starts[STRIP_BANDS] = {7, 7, 7, 6, 6, 6, 6, 5, 5, 5, 5, 4, 4, 4, 4,
                                     3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0, 0};
    for (int b = 0; b < STRIP_BANDS; ++b) EXPECT_EQ(StripBandStart(b), starts[b]) << "band " << b;
}

TEST_P(TransitionDepthTest, StripWipeHalfwayStretchesTheTopAndSqueezesTheBottomToNothing) {
    StartDisplay(GetParam());
    ASSERT_EQ(StripWipeTo(1024, &ScreenSurface, &newPicture, DrawNext), 1);
    auto frames = RunFrames(32);  // 32 frames of 16 ms: 512 ms

    auto* wipe = static_cast<StripWipeState*>(DrawTask.Object);
    ASSERT_NE(wipe, nullptr);
    // Halfway, each band has gained 8 over its start: band 0 stands at 7 + 8 = 15 and band 29 at 0
    // + 8 = 8. The pixel probes below follow from these positions.
    EXPECT_EQ(wipe->Bands[0].Integer(), 15);
    EXPECT_EQ(wipe->Bands[29].Integer(), 8);
    EXPECT_EQ(wipe->Master.Remaining, 512);
    EXPECT_EQ(DrawTask.Routine, UpdateStripWipe);

    // Band 0 at 15: the new band stretched over rows 1..14 (source rows 0..14,
    // one left out); rows 0 and 15 keep the old picture they showed. Band 15
    // (start 3) at 11: new source rows 240..253 over rows 245..250; row 244
    // still shows what the squeeze at 4 put there. Band 29 at 8 draws
    // nothing: it keeps the previous frame's two squeezed rows (old rows 464
    // and 472) and the old rows around them.
    ExpectProbes(frames.back(),
                 {{0, 0, Old(0, 0), "band 0, row above the stretch"},
                  {5, 1, New(5, 0), "band 0, first stretched row"},
                  {639, 14, New(639, 14), "band 0, last stretched row"},
                  {100, 15, Old(100, 15), "band 0, row below the stretch"},
                  {320, 245, New(320, 240), "band 15, first stretched row"},
                  {320, 250, New(320, 253), "band 15, last stretched row"},
                  {320, 244, Old(320, 240), "band 15, above: the last squeeze that reached it"},
                  {320, 464, Old(320, 464), "band 29, top row"},
                  {320, 471, Old(320, 464), "band 29, previous squeeze"},
                  {320, 472, Old(320, 472), "band 29, previous squeeze"},
                  {320, 479, Old(320, 479), "band 29, bottom row"}},
                 "strip_wipe_512ms_" + std::to_string(GetParam()));

    // At the end: the new picture whole, then the finish hands over.
    frames = RunFrames(32);
    // At 1024 ms the last update has drawn the final picture and only changed the routine. The
    // finish takes one more frame, in which it also runs DrawNext, hence one call after a single
    // further frame.
    EXPECT_EQ(DrawTask.Routine, FinishStripWipe);
    ExpectProbes(frames.back(), {{0, 0, New(0, 0), "top"}, {320, 471, New(320, 471), "band 29"}},
                 "strip_wipe_end_" + std::to_string(GetParam()));
    RunFrames(1);
    EXPECT_EQ(DrawNextCalls, 1);
    EXPECT_EQ(DrawTask.Routine, DrawNext);
    EXPECT_EQ(DrawTask.Object, nullptr);
    EXPECT_EQ(TransitionActive, 0u);
    EXPECT_EQ(ScreenCovered, 0u);
}

// ---------------------------------------------------------------- colour fade

TEST_P(TransitionDepthTest, FadeOutLeavesTheScreenCoveredInItsColourAndAFadeInUncoversIt) {
    StartDisplay(GetParam());
    // Cleared beforehand so that the 1 expected after the fade must come from the fade itself.
    ScreenCovered = 0;
    const uint32_t colour = 0x003366CC;
    const uint32_t cover = ConvertColour(colour);
    // No draw routine follows: the finish leaves DrawTask idle.
    ASSERT_EQ(StartColourFade(nullptr, FADE_OUT, colour, 600, &ScreenSurface, nullptr), 1);
    // The level runs from 0 to 255 over 600 ms, so at 304 ms it is 304 * 27852 / 65536, which is
    // 129 after rounding down.
    auto frames = RunFrames(19);  // 304 ms
    EXPECT_EQ(TransitionActive, 1u);
    if (GetParam() == 32) {
        // Level 129: each channel moves 129/256 of the way to the colour.
        auto blend = [](uint32_t s, uint32_t c, int shift) {
            int sv = (s >> shift) & 0xFF, cv = (c >> shift) & 0xFF;
            // The difference may be negative, and the shift then rounds down: a channel going from
            // 200 to 102 gives 200 + (-12642 >> 8) = 200 - 50 = 150. Dividing by 256 instead would
            // give 151 and miss the exact comparison.
            return static_cast<uint32_t>(sv + (((cv - sv) * 129) >> 8)) << shift;
        };
        uint32_t s = Old(10, 200);
        uint32_t expected = blend(s, cover, 16) | blend(s, cover, 8) | blend(s, cover, 0);
        ExpectProbes(frames.back(), {{10, 200, expected, "halfway"}}, "fade_out_half");
    }
    // 37 frames make 592 ms, so the 38th, at 608 ms, is the one that reaches the end of a 600 ms
    // fade. The cover flag and colour are checked only after the next frame, when the finish has
    // run.
    frames = RunFrames(19);
    EXPECT_EQ(DrawTask.Routine, FinishColourFade);
    frames = RunFrames(1);
    EXPECT_EQ(TransitionActive, 0u);
    EXPECT_EQ(ScreenCovered, 1u);
    EXPECT_EQ(CoverColour, cover);
    EXPECT_EQ(DrawTask.Routine, nullptr);
    EXPECT_EQ(DrawTask.Object, nullptr);
    ExpectProbes(frames.back(), {{0, 0, cover, "corner"}, {639, 479, cover, "corner"}, {320, 240, cover, "centre"}},
                 "fade_out_end_" + std::to_string(GetParam()));

    ASSERT_EQ(StartColourFade(nullptr, FADE_IN, colour, 600, &newPicture, DrawNext), 1);
    // 38 frames to complete the fade and one for the finish, which clears the cover and calls
    // DrawNext in that same frame.
    frames = RunFrames(39);
    EXPECT_EQ(ScreenCovered, 0u);
    EXPECT_EQ(DrawNextCalls, 1);
    ExpectProbes(frames.back(), {{0, 0, New(0, 0), "top"}, {320, 479, New(320, 479), "bottom"}},
                 "fade_in_end_" + std::to_string(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Depths, TransitionDepthTest, ::testing::Values(16u, 24u, 32u), DepthName);

// ---------------------------------------------------------------- cross-fade

// The screen-change pattern: draw, start, wait in WaitTransitionTask.
int32_t StartZeroCrossFadeScene(CTask* task) {
    CDDS7* picture = static_cast<CDDS7*>(task->Object);
    if (!StartCrossFade(nullptr, 0, &ScreenSurface, picture, nullptr, DrawNext)) return 0;
    task->Routine = WaitTransitionTask;
    task->Next = SceneNext;
    return 1;
}

TEST_F(TransitionTest, ZeroMsCrossFadeDrawsAtOnceAndMovesOnInTheFollowingFrame) {
    StartDisplay(32);
    SceneTask.Object = &newPicture;
    SceneTask.Routine = StartZeroCrossFadeScene;

    // One frame covers both the start and the complete drawing, because the scene runs before
    // DrawTask. Even at 0 ms the finish waits for the following frame, so the transition still
    // counts as active here.
    auto frames = RunFrames(1);
    EXPECT_EQ(DrawTask.Routine, FinishCrossFade);
    EXPECT_EQ(TransitionActive, 1u);
    EXPECT_EQ(DrawNextCalls, 0);
    ExpectProbes(frames.back(), {{0, 0, New(0, 0), "top"}, {639, 479, New(639, 479), "bottom"}}, "cross_fade_0ms");

    // The finish runs the draw routine in its own frame; the scene, which ran
    // first and still saw the transition, goes on one frame later.
    RunFrames(1);
    EXPECT_EQ(DrawNextCalls, 1);
    EXPECT_EQ(DrawTask.Routine, DrawNext);
    EXPECT_EQ(TransitionActive, 0u);
    EXPECT_EQ(SceneTask.Routine, WaitTransitionTask);
    RunFrames(1);
    EXPECT_EQ(SceneTask.Routine, SceneNext);
    EXPECT_EQ(SceneTask.Next, nullptr);
    // The pointer leads to a member of this fixture, which is gone once the test ends.
    SceneTask.Object = nullptr;
}

TEST_F(TransitionTest, CrossFadeBlendsOverTheRectangleOnly) {
    StartDisplay(32);
    // Right and bottom lie outside the rectangle: x = 99 and x = 300 are both expected to keep the
    // old picture.
    const plat::Rect rect{100, 50, 300, 250};
    ASSERT_EQ(StartCrossFade(nullptr, 600, &ScreenSurface, &newPicture, &rect, DrawNext), 1);
    auto frames = RunFrames(19);  // 304 ms: alpha 129
    uint32_t o = Old(150, 100), n = New(150, 100);
    // Moves each channel 129/256 of the way from b to a and accepts a difference of 1 either way.
    // At (150, 100) red goes from 73 towards 201: 73 + (128 * 129 >> 8) = 137, so 136 to 138 pass.
    // Green and blue are equal in both pictures and must stay put.
    auto near = [](uint32_t got, uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16}) {
            int av = (a >> shift) & 0xFF, bv = (b >> shift) & 0xFF, gv = (got >> shift) & 0xFF;
            int want = bv + (((av - bv) * 129) >> 8);
            if (gv < want - 1 || gv > want + 1) return false;
        }
        return true;
    };
    uint32_t inside = FramePixel(frames.back(), 150, 100);
    EXPECT_TRUE(near(inside, n, o)) << std::hex << inside;
    ExpectProbes(frames.back(), {{99, 100, Old(99, 100), "left of the rectangle"}, {300, 100, Old(300, 100), "right of it"}},
                 "cross_fade_rect");
    RunFrames(20);
    EXPECT_EQ(DrawNextCalls, 1);
    ExpectProbes(headless::LastFrame(), {{150, 100, New(150, 100), "the rectangle shows the new picture"}},
                 "cross_fade_rect_end");
}

// A timed sequence holds the fade still in DrawTask and steps it itself.
int32_t StepScene(CTask*) { return StepCrossFade(); }

TEST_F(TransitionTest, SequenceModeHoldsACrossFadeUntilStepped) {
    StartDisplay(32);
    SequenceMode = 1;
    ASSERT_EQ(StartCrossFade(nullptr, 100, &ScreenSurface, &newPicture, nullptr, DrawNext), 1);
    // Valid only while the fade runs, since the state goes with the transition; it is read before
    // the steps that end it.
    auto* fade = static_cast<CrossFadeState*>(DrawTask.Object);
    RunFrames(10);
    EXPECT_EQ(fade->Alpha.Remaining, 100) << "DrawTask alone does not advance it";

    SceneTask.Routine = StepScene;
    // Six steps make 96 of the 100 ms, so the seventh ends the fade. It does so from SceneTask,
    // ahead of DrawTask's turn, which is why DrawTask then runs the freshly installed DrawNext a
    // second time in that frame.
    RunFrames(6);  // 96 ms
    EXPECT_EQ(TransitionActive, 1u);
    RunFrames(1);
    EXPECT_EQ(TransitionActive, 0u);
    EXPECT_EQ(DrawNextCalls, 2) << "once from the finish, once as DrawTask's routine in the same frame";
    EXPECT_EQ(DrawTask.Routine, DrawNext);
    SequenceMode = 0;
}

TEST_F(TransitionTest, EndCrossFadeNowInstallsTheNextRoutineWithoutRunningIt) {
    StartDisplay(32);
    ASSERT_EQ(StartCrossFade(nullptr, 1200, &ScreenSurface, &newPicture, nullptr, DrawNext), 1);
    RunFrames(3);
    // Counted with the fade's snapshot already alive, 48 ms into 1200, so ending it early must
    // bring the count down by exactly one.
    const int live = MemSurface::LiveCount();
    EXPECT_EQ(EndCrossFadeNow(&ScreenSurface, &oldPicture, nullptr), 1);
    EXPECT_EQ(MemSurface::LiveCount(), live - 1) << "the snapshot is released";
    EXPECT_EQ(TransitionActive, 0u);
    EXPECT_EQ(ScreenCovered, 0u);
    EXPECT_EQ(DrawTask.Routine, DrawNext);
    EXPECT_EQ(DrawNextCalls, 0);
    // With nothing running it only draws; DrawTask keeps its routine.
    EXPECT_EQ(EndCrossFadeNow(nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(DrawTask.Routine, DrawNext);
}

TEST_F(TransitionTest, SheetPicturesShowWholeIgnoringTheirColourKey) {
    StartDisplay(32);
    CSpriteSheet sheet;
    ASSERT_EQ(sheet.CreateSurface(640, 480, SURFACE_SYSTEM_MEMORY), 1);
    CDDS7 view;
    // The view borrows the sheet's surface so that the picture can be copied in with CDDS7's Draw.
    // It is detached right after the copy, because the surface stays the sheet's.
    view.Attach(sheet.Surface);
    newPicture.Draw(view, 0, 0, nullptr);
    view.Detach();
    // The key becomes the colour of pixel (0, 0), which no other pixel of the picture shares at
    // this depth. Only a probe at that spot can therefore tell whether the key was ignored: keyed
    // drawing would leave a hole there.
    ASSERT_EQ(sheet.SetColorKeyFromPixel(0, 0), 1);

    ASSERT_EQ(CrossFadeTo(160, &ScreenSurface, &sheet, nullptr, DrawNext), 1);
    // Ten frames make the 160 ms and the eleventh runs the finish.
    RunFrames(11);
    EXPECT_EQ(DrawNextCalls, 1);
    ExpectProbes(headless::LastFrame(), {{0, 0, New(0, 0), "the key pixel too"}, {600, 400, New(600, 400), "inside"}},
                 "cross_fade_sheet");

    ASSERT_EQ(FadeBlackSheet(FADE_IN, 160, &sheet, DrawNext), 1);
    RunFrames(11);
    EXPECT_EQ(DrawNextCalls, 2);
    ExpectProbes(headless::LastFrame(), {{0, 0, New(0, 0), "the key pixel too"}}, "fade_in_sheet");

    CSpriteSheet empty;
    // A sheet without a surface has nothing to show, so the start reports failure with 0.
    EXPECT_EQ(FadeBlackSheet(FADE_IN, 160, &empty, DrawNext), 0);
}

// ---------------------------------------------------------------- slide

TEST_F(TransitionTest, SlidesPushTheOldPictureOutHalfwayThrough) {
    StartDisplay(32);
    struct Case {
        // As the probes show, both pictures move up for 0, down for 1, left for 2 and right for 3.
        // With 0 at offset 240, screen row 0 shows old row 240 and screen row 240 shows new row 0.
        int direction;
        std::vector<Probe> probes;
    };
    // At half time (offset 240 or 320) every direction shows half of each.
    const Case cases[] = {
        {0, {{10, 0, Old(10, 240), "old bottom half at the top"}, {10, 240, New(10, 0), "new top half below"}}},
        {1, {{10, 0, New(10, 240), "new bottom half at the top"}, {10, 240, Old(10, 0), "old top half below"}}},
        {2, {{0, 10, Old(320, 10), "old right half at the left"}, {320, 10, New(0, 10), "new left half at the right"}}},
        {3, {{0, 10, New(320, 10), "new right half at the left"}, {320, 10, Old(0, 10), "old left half at the right"}}},
    };
    for (const Case& c : cases) {
        // Each round begins with the old picture back on the screen, because the round before
        // ended on the new one.
        oldPicture.Draw(ScreenSurface, 0, 0, nullptr);
        ASSERT_EQ(StartSlide(nullptr, c.direction, 512, &oldPicture, &newPicture, DrawNext), 1);
        auto frames = RunFrames(16);  // 256 ms of 512
        ExpectProbes(frames.back(), c.probes, "slide_" + std::to_string(c.direction));
        frames = RunFrames(16);
        EXPECT_EQ(DrawTask.Routine, FinishSlide);
        ExpectProbes(frames.back(), {{0, 0, New(0, 0), "new whole"}, {639, 479, New(639, 479), "new whole"}},
                     "slide_end_" + std::to_string(c.direction));
        // The slide's finish leaves the next routine to the following frame.
        const int calls = DrawNextCalls;
        // Unlike the finishes of the wipe and the fades, this one only installs DrawNext, so its
        // first call comes a frame later. The count is compared with a saved value because it
        // grows over the four rounds.
        RunFrames(1);
        EXPECT_EQ(DrawNextCalls, calls);
        EXPECT_EQ(DrawTask.Routine, DrawNext);
        RunFrames(1);
        EXPECT_EQ(DrawNextCalls, calls + 1);
        // Leaves DrawTask idle, so each direction starts from the same state.
        DrawTask.Routine = nullptr;
    }
}

// ---------------------------------------------------------------- plumbing

int32_t FadeScene(CTask* task) {
    if (!FadeBlack(FADE_OUT, 600, &ScreenSurface, nullptr)) return 0;
    task->Routine = WaitTransitionTask;
    task->Next = SceneNext;
    return 1;
}

TEST_F(TransitionTest, AClickDuringATransitionOnlyStopsAutoAndSkipModes) {
    StartDisplay(32);
    // The flags are set again between the steps below, so each check shows the effect of a single
    // input: left press, release, right press, button held.
    MessageFlags = 3;  // auto and skip
    SceneTask.Routine = FadeScene;
    RunFrames(4);
    EXPECT_EQ(MessageFlags, 3u);
    headless::SetMouseButtons(plat::MOUSE_LEFT);
    RunFrames(1);
    EXPECT_EQ(MessageFlags, 0u);
    headless::SetMouseButtons(0);
    MessageFlags = 2;
    RunFrames(1);
    EXPECT_EQ(MessageFlags, 2u);
    headless::SetMouseButtons(plat::MOUSE_RIGHT);
    RunFrames(1);
    EXPECT_EQ(MessageFlags, 0u) << "a right click stops them too";
    MessageFlags = 1;
    RunFrames(1);
    EXPECT_EQ(MessageFlags, 1u) << "a button held down is no new click";
    headless::SetMouseButtons(0);

    auto* fade = static_cast<ColourFadeState*>(DrawTask.Object);
    ASSERT_NE(fade, nullptr);
    // Eight frames have run since the fade began, and the first counts too, because the scene
    // starts the fade before DrawTask's turn: 600 - 128 = 472 ms remain.
    EXPECT_EQ(fade->Level.Remaining, 600 - 8 * 16) << "the clicks did not shorten the fade";
    EXPECT_EQ(SceneTask.Routine, WaitTransitionTask);
    EXPECT_EQ(SceneNextCalls, 0);
    // The remaining 472 ms take 30 frames, then the finish and the waiting scene need one each, so
    // 40 are enough.
    RunFrames(40);
    EXPECT_EQ(SceneTask.Routine, SceneNext);
    EXPECT_EQ(ScreenCovered, 1u);
}

TEST_F(TransitionTest, ATransitionStartedWhileAnotherRunsEndsItAndKeepsItsOwnNextRoutine) {
    StartDisplay(32);
    int object = 0;
    DrawTask.Object = &object;
    DrawTask.Exit = ForeignExit;
    // Taken before either transition, as the baseline: one surface more while a snapshot exists,
    // and the same number again at the end.
    const int live = MemSurface::LiveCount();
    ASSERT_EQ(StartCrossFade(nullptr, 1200, &ScreenSurface, &newPicture, nullptr, OtherDrawNext), 1);
    RunFrames(5);
    EXPECT_EQ(MemSurface::LiveCount(), live + 1);

    // Starting the wipe must first end the cross-fade, which releases its snapshot and runs the
    // exit it had put aside. The wipe's own DrawNext must then survive, not the cross-fade's
    // OtherDrawNext.
    ASSERT_EQ(StripWipeTo(320, &ScreenSurface, &oldPicture, DrawNext), 1);
    EXPECT_EQ(ForeignExitCalls, 1) << "the exit put aside by the first transition runs once";
    EXPECT_EQ(MemSurface::LiveCount(), live + 1) << "the first snapshot is gone, the second made";
    EXPECT_EQ(DrawTask.Routine, UpdateStripWipe);

    // 320 ms take 20 frames, and one more runs the finish. Exit is null afterwards because the
    // foreign exit has already run and must not be put back.
    RunFrames(21);
    EXPECT_EQ(DrawNextCalls, 1);
    EXPECT_EQ(DrawTask.Routine, DrawNext);
    EXPECT_EQ(DrawTask.Exit, nullptr);
    EXPECT_EQ(DrawTask.Object, nullptr);
    EXPECT_EQ(TransitionActive, 0u);
    EXPECT_EQ(MemSurface::LiveCount(), live);
    EXPECT_EQ(ForeignExitCalls, 1);
    ExpectProbes(headless::LastFrame(), {{0, 0, Old(0, 0), "the second wipe's picture"}}, "second_transition_end");
}

TEST_F(TransitionTest, AbortAtShutDownFreesTheStateAndRunsTheSavedExitOnce) {
    StartDisplay(32);
    int object = 0;
    DrawTask.Object = &object;
    DrawTask.Exit = ForeignExit;
    DrawTask.Routine = OtherDrawNext;
    const int live = MemSurface::LiveCount();
    ASSERT_EQ(FadeWhite(FADE_OUT, 600, &ScreenSurface, DrawNext), 1);
    RunFrames(3);
    // While a transition runs, its abort function takes the place of the task's exit, so calling
    // Exit as below cleans up without knowing which transition it is.
    ASSERT_EQ(DrawTask.Exit, AbortColourFade);
    DrawTask.Exit(&DrawTask);
    EXPECT_EQ(MemSurface::LiveCount(), live);
    EXPECT_EQ(ForeignExitCalls, 1);
    EXPECT_EQ(DrawTask.Exit, nullptr);
    EXPECT_EQ(DrawTask.Routine, DrawNext) << "the routine restored is the transition's next";
    EXPECT_EQ(TransitionActive, 0u);
    DrawTask.Exit = nullptr;
    AbortColourFade(&DrawTask);  // a second abort finds nothing to do
    EXPECT_EQ(ForeignExitCalls, 1);
}

TEST_F(TransitionTest, AStarterWithoutAPictureFailsWithNothingLeftRunning) {
    StartDisplay(32);
    CDDS7 empty;
    // The two starters fail in different ways: here the picture object has no surface, in the next
    // call the pointer itself is null.
    EXPECT_EQ(StartStripWipe(nullptr, 600, &empty, &newPicture, DrawNext), 0);
    EXPECT_EQ(FadeBlack(FADE_IN, 600, nullptr, DrawNext), 0);
    EXPECT_EQ(TransitionActive, 0u);
    EXPECT_EQ(DrawTask.Exit, nullptr);
    EXPECT_EQ(DrawTask.Object, nullptr);
    // Running frames shows that the failed starts left no routine behind that would set a
    // transition going later.
    RunFrames(2);
    EXPECT_EQ(TransitionActive, 0u);
}

}  // namespace
