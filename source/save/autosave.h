// The two saves that scripts ask for: the automatic save into its own slot,
// and the start-over save that turns the finished story into a new start
// at the opening and offers it to the save screen.
#pragma once

#include "shell/tasks.h"

constexpr uint32_t START_OVER_SCENE = 400501;  // the town picture
constexpr int16_t START_OVER_STAGE = 1;
constexpr int32_t START_OVER_SCENARIO = 10;

// 1 when slot 50 was written. The list's top row and last slot stay.
int AutoSave();
// A task routine: the start-over state, then the save screen over the
// current picture, which closes into the title whether the player saves or
// not.
int32_t OfferStartOverSave(CTask* task);
