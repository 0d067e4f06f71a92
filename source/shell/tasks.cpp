#include "shell/tasks.h"

#include "platform/platform.h"
#include "shell/window.h"
#include "shell/input.h"
#include "graphics/display.h"

CTask::~CTask() {
    if (Exit) {
        ExitRoutine exit = Exit;
        exit(this);
        Exit = nullptr;
    }
    if (SavedExit) {
        ExitRoutine exit = SavedExit;
        exit(this);
        SavedExit = nullptr;
    }
}

// Construction order matters: destruction runs in reverse at program end.
CTask SpareTask;
CTask SceneTask;
CTask DrawTask;
CTask WindowTask;
CTask BgmTask;

FrameClockRecord FrameClock;
uint32_t LastFrameMs = 0;
double AnimPhase = 0.0;
uint32_t SequenceMode = 0;
uint32_t FrameGuard = 0;
uint32_t LimiterTick = 0;

namespace {
constexpr uint32_t FRAME_CAP_MS = 100;
constexpr uint32_t SEQUENCE_INTERVAL_MS = 10;

// True when the routine ended the program; the window is then gone.
bool RunSlot(CTask& task) {
    task.CursorX = MouseX;
    task.CursorY = MouseY;
    if (!task.Routine) return false;
    if (task.Routine(&task) < 1) {
        CloseMainWindow();
        return true;
    }
    return false;
}
}  // namespace

void UpdateFrameClock() {
    uint32_t now = plat::Ticks();
    uint32_t last = FrameClock.LastTick > now ? 0 : FrameClock.LastTick;
    FrameClock.RawMs = now - last;
    FrameClock.Ms = FrameClock.RawMs > FRAME_CAP_MS ? FRAME_CAP_MS : FrameClock.RawMs;
    FrameClock.LastTick = now;
}

int CheckFrameInterval(uint32_t now) {
    if (now - LimiterTick < SEQUENCE_INTERVAL_MS) return 0;
    LimiterTick = now;
    return 1;
}

void RunFrame() {
    if (FrameGuard) return;
    FrameGuard = 1;
    if (SequenceMode && !CheckFrameInterval(plat::Ticks())) {
        FrameGuard = 0;
        return;
    }
    UpdateFrameClock();
    // The key state read here is still the previous frame's poll.
    if (!SequenceMode && ((KeyState[0x1D] & 0x80) || (KeyState[0x9D] & 0x80))) {
        FrameClock.RawMs *= 3;
        FrameClock.Ms *= 3;
    }
    uint32_t t0 = plat::Ticks();
    AnimPhase += LastFrameMs * 0.007;
    if (AnimPhase >= 8.0) AnimPhase = 0.0;
    PollInput();

    // A routine that ends the program leaves FrameGuard set: no frame runs on
    // what the shut-down released.
    if (RunSlot(SceneTask) || RunSlot(BgmTask)) return;
    if (AppActive) {
        if (RunSlot(DrawTask) || RunSlot(WindowTask)) return;
        PresentFrame();
    }
    plat::SleepMs(1);
    LastFrameMs = plat::Ticks() - t0;
    if (LastFrameMs == 0) LastFrameMs = 1;
    FrameGuard = 0;
}

void ResetFrameTime() { LastFrameMs = 0; }
