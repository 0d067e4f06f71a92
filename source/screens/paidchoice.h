// The paid choice the scenario opens over its scene: three panels, the one
// picked slides to the right edge, and a yes/no box asks whether to pay.
// The answer goes to variable 0: the panel's number from 1, or 0 when the
// player cancelled with a right click. Yes always costs the price; scripts
// test the money before they open the screen.
#pragma once

#include <cstdint>

#include "graphics/surface.h"
#include "graphics/timedlerp.h"
#include "screens/screen.h"
#include "shell/input.h"
#include "shell/tasks.h"

constexpr int32_t PAID_CHOICE_PRICE = 10000;
// The money strip has room for seven digits: more is cut down to this.
constexpr int32_t PAID_CHOICE_MONEY_MAX = 9999999;
constexpr int PAID_CHOICE_PANELS = 3;
constexpr int PAID_CHOICE_SLIDE_END = 446;  // the x the chosen panel slides to
extern const HitRect PAID_CHOICE_PANEL_RECTS[PAID_CHOICE_PANELS];
extern const HitRect PAID_CHOICE_BUTTON_RECTS[2];  // yes, no

struct CPaidChoice {
    CDDS7 Snapshot;  // first: the screen as the scene left it
    CDDS7 Panels, ConfirmBox, Highlights, Strips;
    int32_t Chosen = -1;
    int32_t Hovered = -1;
    CTimedLerp Slide;  // the chosen panel's x
    HeldDrawSlot Below;
};

// Null when the snapshot or an image cannot be made; the money is capped and
// drawn into the strip.
CPaidChoice* BuildPaidChoice();

int32_t EnterPaidChoice(CTask* task);
int32_t RunPaidChoice(CTask* task);
int32_t RunPaidChoiceSlide(CTask* task);
int32_t RunPaidChoiceConfirm(CTask* task);
int32_t LeavePaidChoice(CTask* task);
int32_t DrawPaidChoice(CTask* task);
int32_t DrawPaidChoiceSlide(CTask* task);
int32_t DrawPaidChoiceConfirm(CTask* task);
void ExitPaidChoice(CTask* task);
