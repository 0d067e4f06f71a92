// Screen transitions: cross-fade, strip wipe, colour fade and slide. Each runs
// as the routine of DrawTask, one step per frame on the capped frame
// milliseconds, and at its end installs in DrawTask the draw routine its
// starter was given. The scene slot meanwhile waits in WaitTransitionTask.
// Only one transition runs at a time; starting one while another runs ends
// the running one first.
#pragma once

#include <cstdint>

#include "graphics/surface.h"
#include "graphics/timedlerp.h"
#include "platform/platform.h"
#include "shell/tasks.h"

class CSpriteSheet;

extern uint32_t TransitionActive;  // 1 while a transition runs in DrawTask
extern uint32_t ScreenCovered;     // 1 while a finished fade-out leaves one plain colour
extern uint32_t CoverColour;       // display format, of the last finished fade-out

// The DrawTask fields a transition puts aside when it begins and gives back
// (Next as the routine) when it ends.
struct SavedDrawFields {
    void* Object = nullptr;
    TaskRoutine Routine = nullptr;
    TaskRoutine Next = nullptr;
    ExitRoutine Exit = nullptr;
};
extern SavedDrawFields SavedDrawTask;

// The running transition's state record (DrawTask's object). It owns the
// snapshot of the old picture and wraps, without owning, the new one.
struct TransitionState {
    CDDS7* Screen = nullptr;
    CDDS7 Snapshot;  // system memory, the old picture's size, no colour key
    CDDS7 Target;    // attached to the caller's new picture
    virtual ~TransitionState();
};
struct CrossFadeState : TransitionState {
    plat::Rect Rect{0, 0, 640, 480};
    CTimedLerp Alpha;  // 0 -> 255
};
constexpr int STRIP_BANDS = 30;
constexpr int STRIP_BAND_ROWS = 16;
struct StripWipeState : TransitionState {
    CTimedLerp Bands[STRIP_BANDS];  // band b: its start s -> s + 16
    CTimedLerp Master;              // 0 -> 16, decides the end
};
struct ColourFadeState : TransitionState {
    int Kind = 0;
    uint32_t Colour = 0;         // 0x00BBGGRR
    uint32_t DisplayColour = 0;  // the same in display format
    CTimedLerp Level;            // out 0 -> 255, in 255 -> 0
};
struct SlideState : TransitionState {
    CDDS7* Moving = nullptr;  // the snapshot or the target
    CDDS7* Other = nullptr;
    CTimedLerp Progress;  // 0 -> 100, decides the end
    CTimedLerp OffsetX;
    CTimedLerp OffsetY;
};

// Colour fade kinds; any kind but 0 fades in.
enum : int { FADE_OUT = 0, FADE_IN = 1 };

// Starters. A null screen is ScreenSurface; `next` is what DrawTask runs once
// the transition ends (may be null). 1, or 0 when the snapshot of the old
// picture cannot be made. The new picture's surface must live until the end.
int StartCrossFade(CDDS7* screen, int32_t duration, CDDS7* oldPicture, CDDS7* newPicture, const plat::Rect* rect,
                   TaskRoutine next);
// The new picture as a sprite sheet's whole surface, on ScreenSurface.
int CrossFadeTo(int32_t duration, CDDS7* oldPicture, CSpriteSheet* newPicture, const plat::Rect* rect,
                TaskRoutine next);
int StartStripWipe(CDDS7* screen, int32_t duration, CDDS7* oldPicture, CDDS7* newPicture, TaskRoutine next);
int StripWipeTo(int32_t duration, CDDS7* oldPicture, CDDS7* newPicture, TaskRoutine next);
// colour is 0x00BBGGRR.
int StartColourFade(CDDS7* screen, int kind, uint32_t colour, int32_t duration, CDDS7* picture, TaskRoutine next);
int FadeBlack(int kind, int32_t duration, CDDS7* picture, TaskRoutine next);
int FadeBlackSheet(int kind, int32_t duration, CSpriteSheet* picture, TaskRoutine next);
int FadeWhite(int kind, int32_t duration, CDDS7* picture, TaskRoutine next);
// direction 0 up, 1 down, 2 left, 3 right (where the old picture goes).
int StartSlide(CDDS7* screen, int direction, int32_t duration, CDDS7* oldPicture, CDDS7* newPicture,
               TaskRoutine next);

// Plumbing shared by the starters.
int BeginTransition(CDDS7*& screen);
void EndTransition();

// SceneTask routine while a transition runs: goes on with Next once it ends.
int32_t WaitTransitionTask(CTask* task);
// For timed sequences, whose frames hold a cross-fade still: advances it by
// the capped milliseconds and finishes it when it has run out.
int32_t StepCrossFade();
// Ends a running cross-fade at once, drawing `source` onto `dest` over the
// rectangle first when both are given; the next routine is installed, not run.
int32_t EndCrossFadeNow(CDDS7* dest, CDDS7* source, const plat::Rect* rect);

// The routines each transition puts into DrawTask.
int32_t UpdateCrossFade(CTask* task);
int32_t FinishCrossFade(CTask* task);
void AbortCrossFade(CTask* task);
int32_t UpdateStripWipe(CTask* task);
int32_t FinishStripWipe(CTask* task);
void AbortStripWipe(CTask* task);
int32_t UpdateColourFade(CTask* task);
int32_t FinishColourFade(CTask* task);
void AbortColourFade(CTask* task);
int32_t UpdateSlideVertical(CTask* task);
int32_t UpdateSlideHorizontal(CTask* task);
int32_t FinishSlide(CTask* task);
void AbortSlide(CTask* task);

// Where band b of the strip wipe starts: the top of the screen runs ahead.
int StripBandStart(int band);
