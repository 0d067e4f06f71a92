/*
 * Holds the task slots and the frame timing state. UpdateFrameClock measures the time between
 * frames, CheckFrameInterval paces timed sequences, and a slot's destructor runs the exits still
 * set.
 */
#include "shell/tasks.h"

#include "platform/platform.h"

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
}  // namespace

void UpdateFrameClock() {
    uint32_t now = plat::Ticks();
    uint32_t last = FrameClock.LastTick > now ? 0 : FrameClock.LastTick;
    FrameClock.RawMs = now - last;
    // After a 250 ms stall RawMs is 250 but Ms is 100, so code using Ms sees no larger jump.
    FrameClock.Ms = FrameClock.RawMs > FRAME_CAP_MS ? FRAME_CAP_MS : FrameClock.RawMs;
    FrameClock.LastTick = now;
}

int CheckFrameInterval(uint32_t now) {
    // Unsigned subtraction survives a counter wrap: from 0xFFFFFFFA to 4 is 10, which passes. A
    // refusal leaves LimiterTick alone, so the wait adds up.
    if (now - LimiterTick < SEQUENCE_INTERVAL_MS) return 0;
    LimiterTick = now;
    return 1;
}

void ResetFrameTime() { LastFrameMs = 0; }
