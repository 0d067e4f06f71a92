// Entries of screens the menus lead to that are not built yet. Each does
// the least that keeps the game going and goes when its screen lands.
#pragma once

#include "shell/tasks.h"

// The opening sequence ends in the new game; until it exists the new game
// starts at once.
int32_t EnterOpening(CTask* task);
// The music room and the scene replay selection go back to the extra menu.
int32_t EnterMusicRoom(CTask* task);
int32_t EnterRecollection(CTask* task);
