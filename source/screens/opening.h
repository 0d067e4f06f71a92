// The opening sequence: the command list of game/opening.h played by
// elapsed time, a slideshow of cross-fading, slowly scrolling pictures with
// narration and one piece of music. A click or Enter skips it; at its end
// the new game starts. It is a timed sequence: its frames run while the
// window is inactive too, and it steps its cross-fades itself. A frame that
// took long is caught up: the lateness shortens the next fade and text and
// passes over pictures that would already be gone, but never the music.
#pragma once

#include <cstdint>

#include "game/opening.h"
#include "graphics/mask.h"
#include "graphics/spritesheet.h"
#include "graphics/surface.h"
#include "graphics/timedlerp.h"
#include "shell/tasks.h"

constexpr int32_t OPENING_SKIP_PICTURE = 247;  // the town, where the story starts

struct COpening {
    CSpriteSheet Picture;
    int32_t TextCount = 0;
    CAlphaMask Texts[OPENING_MAX_TEXTS];
    int32_t TextX[OPENING_MAX_TEXTS] = {};
    int32_t TextY[OPENING_MAX_TEXTS] = {};
    int32_t Rest = 0;      // ms until the next row
    int32_t Pending = 0;   // the row's time still to wait once its cross-fade is over
    const EventCommand* Command = nullptr;
    int32_t Overshoot = 0;  // ms by which the current row started late
    CTimedLerp ScrollX, ScrollY, TextFade, TextHold, Echo;
    int32_t TextFadeMs = 0;  // the text row's fade, for its fade-out
    CDDS7 FadeTarget;        // the new picture's window at its scroll start
};

// Null when the first picture cannot be loaded.
COpening* BuildOpening();
int32_t EnterOpening(CTask* task);
int32_t StartOpening(CTask* task);
int32_t RunOpening(CTask* task);
// One frame of the command list on the raw milliseconds; 0 when a picture
// or a transition cannot be had.
int32_t StepOpening(CTask* task, COpening& opening);
int32_t OpeningChangePicture(CTask* task, COpening& opening, int32_t overshoot);
int32_t OpeningLoadPicture(CTask* task);
int32_t RunOpeningTransition(CTask* task);
int32_t OpeningAfterPicture(CTask* task);
int OpeningDrawStrings(COpening& opening);
int32_t DrawOpening(CTask* task);
int32_t SkipOpening(CTask* task);
int32_t EndOpening(CTask* task);
void ExitOpening(CTask* task);
