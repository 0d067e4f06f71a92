/*
 * Tests the frame loop on a headless platform whose clock, keys, mouse and window events are set
 * by hand. Most tests put small logging routines into the task slots, or count keyboard reads and
 * presented frames, to see which parts of a frame ran. The fixture starts the real program, swaps
 * its first scene for one that does nothing, and handles the queued window events before the test
 * body runs.
 */
#include "app/frame.h"
#include "support/harness.h"

#include "shell/input.h"
#include "app/startup.h"
#include "shell/tasks.h"
#include "shell/window.h"

#include <string>
#include <vector>

namespace {

// Shared by all the task routines below, which are plain functions or lambdas without captures;
// SetUp empties it for each test.
std::vector<std::string> Log;

int32_t KeepGoing(CTask*) { return 1; }
// Returning 0 from a task routine asks the loop to end the program, while 1 lets it go on.
int32_t EndProgram(CTask*) {
    Log.push_back("scene ends");
    return 0;
}
int32_t LogDraw(CTask*) {
    Log.push_back("draw");
    return 1;
}
int32_t LogBgm(CTask*) {
    Log.push_back("bgm");
    return 1;
}

class FrameLoopTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Log.clear();
        ASSERT_EQ(StartUp(), 1);
        // Set after StartUp, which installs a scene routine of its own.
        SceneTask.Routine = KeepGoing;
        PumpEvents();
    }
    // Handles the events the window's creation queued (activation) without
    // running a frame.
    void PumpEvents() {
        plat::Event event;
        while (plat::PollEvent(event)) HandleWindowEvent(event);
    }
};

TEST_F(FrameLoopTest, ClockCapsLongPausesAndCtrlTriplesTheFollowingFrame) {
    headless::SetFrameStep(16);
    RunFrame();
    // A five-second pause (a minimised window): raw time passes whole, the
    // capped value stops at 100.
    headless::AdvanceClock(5000 - 16);
    RunFrame();
    EXPECT_EQ(FrameClock.RawMs, 5000u);
    EXPECT_EQ(FrameClock.Ms, 100u);
    EXPECT_EQ(LastFrameMs, 16u);

    // Ctrl is seen through the previous frame's poll: the frame that polls it
    // runs at normal speed, the one after it is tripled.
    headless::SetKey(DIK_LCONTROL, true);
    RunFrame();
    EXPECT_EQ(FrameClock.Ms, 16u);
    RunFrame();
    // The raw time is tripled too: 16 × 3 = 48. The cap is not reached, so both values agree.
    EXPECT_EQ(FrameClock.RawMs, 48u);
    EXPECT_EQ(FrameClock.Ms, 48u);
    EXPECT_EQ(LastFrameMs, 16u) << "the frame's own work time is never tripled";

    headless::AdvanceClock(500);
    RunFrame();
    EXPECT_EQ(FrameClock.Ms, 300u) << "capped at 100, then tripled";
}

// Plain unsigned subtraction would give 25 - 0xFFFFFFF0 = 41. The expected 25 shows that a tick
// value below the last one is taken as the elapsed time itself.
TEST_F(FrameLoopTest, ClockWrapCountsFromZero) {
    RunFrame();
    headless::SetTicks(0xFFFFFFF0u);
    RunFrame();
    headless::SetTicks(25);
    RunFrame();
    EXPECT_EQ(FrameClock.RawMs, 25u);
}

TEST_F(FrameLoopTest, SequenceModeAdmitsOneFramePerTenMilliseconds) {
    SequenceMode = 1;
    headless::SetFrameStep(0);
    headless::SetTicks(1000);
    RunFrame();
    // A frame that runs polls the keyboard once, so this count tells whether the next call was
    // dropped.
    uint32_t reads = headless::KeyboardReads();
    headless::SetTicks(1009);
    RunFrame();
    EXPECT_EQ(headless::KeyboardReads(), reads) << "a frame 9 ms later is dropped whole";
    headless::SetTicks(1010);
    headless::SetKey(DIK_LCONTROL, true);
    RunFrame();
    EXPECT_EQ(headless::KeyboardReads(), reads + 1);
    // Measured from 1000, not from the dropped call at 1009, so a dropped frame leaves the clock's
    // base alone.
    EXPECT_EQ(FrameClock.RawMs, 10u);
    // Ctrl was polled in the frame before, so outside a sequence these 20 ms would be tripled to
    // 60.
    headless::SetTicks(1030);
    RunFrame();
    EXPECT_EQ(FrameClock.RawMs, 20u) << "Ctrl speeds nothing up during a sequence";
}

TEST_F(FrameLoopTest, InactiveSequenceRunsLogicButDrawsNothing) {
    SequenceMode = 1;
    BgmTask.Routine = LogBgm;
    DrawTask.Routine = LogDraw;
    HandleWindowEvent({plat::EventKind::Deactivate});
    uint32_t presented = headless::PresentedFrames();
    // Twenty milliseconds clear the ten-millisecond gate of sequence mode; otherwise the frame
    // could be dropped and the log stay empty.
    headless::AdvanceClock(20);
    ASSERT_TRUE(PumpOnce());
    EXPECT_EQ(Log, std::vector<std::string>{"bgm"});
    EXPECT_EQ(headless::PresentedFrames(), presented);
}

TEST_F(FrameLoopTest, InactiveWindowWaitsForEventsInsteadOfRunningFrames) {
    HandleWindowEvent({plat::EventKind::Deactivate});
    int waits = 0;
    headless::OnIdle([&] {
        // The loop has no other way to end here, so the third idle wait queues the close event.
        if (++waits == 3) headless::PushEvent({plat::EventKind::Close});
    });
    uint32_t reads = headless::KeyboardReads();
    EXPECT_EQ(MessageLoop(), 0);
    EXPECT_EQ(headless::KeyboardReads(), reads);
    EXPECT_EQ(waits, 3);
}

// The scene runs before the music and drawing slots, so its 0 keeps both out of the log. The exits
// then follow in slot order. The music task's exit is set as well but is not expected, because
// this shut-down does not call it.
TEST_F(FrameLoopTest, RoutineEndingTheProgramStopsTheFrameAndRunsTheShutDownInOrder) {
    SceneTask.Routine = EndProgram;
    BgmTask.Routine = LogBgm;
    DrawTask.Routine = LogDraw;
    SpareTask.Exit = [](CTask*) { Log.push_back("exit spare"); };
    SceneTask.Exit = [](CTask*) { Log.push_back("exit scene"); };
    DrawTask.Exit = [](CTask*) { Log.push_back("exit draw"); };
    WindowTask.Exit = [](CTask*) { Log.push_back("exit window"); };
    BgmTask.Exit = [](CTask*) { Log.push_back("exit bgm"); };
    uint32_t presented = headless::PresentedFrames();

    EXPECT_EQ(MessageLoop(), 0);
    EXPECT_EQ(Log, (std::vector<std::string>{"scene ends", "exit spare", "exit scene", "exit draw", "exit window"}));
    EXPECT_EQ(headless::PresentedFrames(), presented);
    EXPECT_FALSE(headless::WindowExists());
    EXPECT_EQ(AppFlags, 0u);
    EXPECT_EQ(FrameGuard, 1u) << "no frame may run after the shut-down";
    // Not consumed by the shut-down above, so it is cleared by hand to keep it out of later tests.
    BgmTask.Exit = nullptr;
}

// The cursor position reaches the window task through the mouse event, and that task logs after
// the drawing one.
TEST_F(FrameLoopTest, FrameRunsSlotsInOrderAndPresentsWhileActive) {
    BgmTask.Routine = LogBgm;
    DrawTask.Routine = LogDraw;
    WindowTask.Routine = [](CTask* t) {
        Log.push_back("window at " + std::to_string(t->CursorX) + "," + std::to_string(t->CursorY));
        return 1;
    };
    HandleWindowEvent({plat::EventKind::MouseMove, 12, 34});
    uint32_t presented = headless::PresentedFrames();
    RunFrame();
    EXPECT_EQ(Log, (std::vector<std::string>{"bgm", "draw", "window at 12,34"}));
    EXPECT_EQ(headless::PresentedFrames(), presented + 1);
}

TEST_F(FrameLoopTest, AnimationPhaseGrowsWithFrameTimeAndWrapsAtEight) {
    headless::SetFrameStep(100);
    RunFrame();  // LastFrameMs becomes 100
    AnimPhase = 7.0;
    // The phase grows by 0.007 per millisecond: 7.0 + 100 × 0.007 = 7.7. The next frame would make
    // 8.4, which restarts at 0 and does not keep the 0.4 left over.
    RunFrame();
    EXPECT_DOUBLE_EQ(AnimPhase, 7.7);
    RunFrame();
    EXPECT_DOUBLE_EQ(AnimPhase, 0.0);
}

TEST_F(FrameLoopTest, ClicksAreFreshOnlyInTheirFirstFrame) {
    headless::SetMouseButtons(plat::MOUSE_LEFT);
    RunFrame();
    EXPECT_TRUE(LeftClicked());
    RunFrame();
    EXPECT_FALSE(LeftClicked()) << "a held button is a click once";
    // Replaces the whole button state, so the left button is released in the same step.
    headless::SetMouseButtons(plat::MOUSE_RIGHT);
    RunFrame();
    EXPECT_TRUE(RightClicked());
    EXPECT_FALSE(LeftClicked());
}

TEST_F(FrameLoopTest, KeyboardKeepsItsStateWhileTheWindowHasNoFocus) {
    headless::SetKey(DIK_SPACE, true);
    RunFrame();
    EXPECT_TRUE(KeyDown(DIK_SPACE));
    headless::SetFocus(false);
    // The key goes up while the focus is away. KeyDown still reports it, because the frame does
    // not take in the new state.
    headless::SetKey(DIK_SPACE, false);
    RunFrame();
    EXPECT_TRUE(KeyDown(DIK_SPACE));
}

}  // namespace
