// Task slots and the frame loop. Everything runs as short routines called
// once per frame; a routine does one step and returns 1 to go on, or below 1
// to end the program.
#pragma once

#include <cstdint>

struct CTask;
using TaskRoutine = int32_t (*)(CTask* task);
using ExitRoutine = void (*)(CTask* task);

struct CTask {
    TaskRoutine Routine = nullptr;
    TaskRoutine SavedRoutine = nullptr;
    TaskRoutine Next = nullptr;
    TaskRoutine SavedNext = nullptr;
    ExitRoutine Exit = nullptr;
    ExitRoutine SavedExit = nullptr;
    uint32_t Timer = 0;
    int32_t CursorX = 0;
    int32_t CursorY = 0;
    void* Object = nullptr;
    void* SavedObject = nullptr;
    int32_t Param[10] = {};

    CTask() = default;
    CTask(const CTask&) = delete;
    CTask& operator=(const CTask&) = delete;
    // At program end each slot runs what is still set: Exit, then SavedExit.
    ~CTask();
};

extern CTask SpareTask;
extern CTask SceneTask;
extern CTask DrawTask;
extern CTask WindowTask;
extern CTask BgmTask;

struct FrameClockRecord {
    uint32_t LastTick = 0;
    uint32_t RawMs = 0;  // tripled under fast-forward
    uint32_t Ms = 0;     // capped at 100 before fast-forward
};
extern FrameClockRecord FrameClock;
extern uint32_t LastFrameMs;
extern double AnimPhase;
extern uint32_t SequenceMode;
extern uint32_t FrameGuard;
extern uint32_t LimiterTick;

// The frame's clock update, after the sequence pacing and before the Ctrl
// fast-forward: the raw and the capped milliseconds since the previous
// update (a wrapped counter counts from 0). Start-up calls it once too, so
// that the first frame measures from there.
void UpdateFrameClock();
// While a timed sequence plays: 1 once 10 ms have passed since the last frame.
int CheckFrameInterval(uint32_t now);

// Every game start measures the frame time anew.
void ResetFrameTime();
