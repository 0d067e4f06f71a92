// Event backgrounds: full-screen pictures from the numbered background
// archives, kept in ScratchScreens[0] and copied to the screen every frame,
// or looping frame animations; the loader of one archive picture into a
// surface; and the music start that sets the volume one frame later.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/surface.h"
#include "graphics/timedlerp.h"
#include "shell/tasks.h"

// One picture of an image archive into `target`. With `recreate` the target
// is made anew at the picture's size (in system memory when `systemMemory`),
// else the picture is decoded into the surface it has, cut to its size. 1/0;
// diagnostics go to the debugger only.
int mcrLoadMask(const char* file, int32_t index, CDDS7& target, int recreate, int systemMemory);

// Background `number` into ScratchScreens[0]; DrawTask then runs
// DrawBackground. 0 for a number without a picture or an unreadable archive.
int LoadBackground(int32_t number);
// DrawTask's routine of event scenes.
int32_t DrawBackground(CTask* task);

struct BgAnimationRow {
    uint32_t Frames;
    uint32_t MsPerFrame;
    uint32_t FirstPosition;  // of frame 0 in the BGAni archives
};
constexpr int BGANI_ROWS = 31;
extern const std::array<BgAnimationRow, BGANI_ROWS> BGANI_TABLE;

struct CBgAnimation {
    std::vector<std::unique_ptr<CDDS7>> Frames;
    int32_t TotalMs = 0;
    int32_t FrameCount = 0;
    CTimedLerp Clock;  // 0 to the frame count over the total time

    // The frame the clock shows now.
    CDDS7* Current() const;
};

// Null when the row does not exist or a frame cannot be loaded.
std::unique_ptr<CBgAnimation> LoadBgAnimation(int32_t number);
int StartBgAnimation(int32_t number);
void StopBgAnimation();
int32_t BgAnimationFrame(CTask* task);
void ReleaseBgAnimation(CTask* task);

// Starts music `number` silently; BgmTask sets its volume in the next frame.
// 0 or less stops the music.
void SetBgm(int32_t number, uint32_t loop);
int32_t ApplyBgmVolume(CTask* task);
// The music stops and its thread is waited for; the music numbers are 0.
void StopBgm();
