#include "app/frame.h"

#include "graphics/display.h"
#include "platform/platform.h"
#include "shell/input.h"
#include "shell/tasks.h"
#include "shell/window.h"

namespace {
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
